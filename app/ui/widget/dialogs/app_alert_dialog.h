#pragma once

#include "vorn_widgets/core/icons.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vm {

// The standard message dialog: a message with cancel and accept, or with a
// single continue button, and optionally an "Advanced" section of extra text.
class AppAlertDialog final {
public:
    struct Setup {
        QWidget *content = nullptr;   // owned by the dialog from here on
        QString title;
        std::vector<QWidget *> actions;   // placed before the standard buttons
        std::optional<QString> extraContent;
        bool isOnlyContinue = false;
        // Runs when accept is pressed, before the dialog closes with true.
        std::function<QCoro::Task<>()> onAcceptPressed;
        vw::Icon titlePrefix = vw::Icon::None;
        QColor titlePrefixColor;
    };
    explicit AppAlertDialog(Setup setup);
    AppAlertDialog(AppAlertDialog &&) noexcept;
    AppAlertDialog &operator=(AppAlertDialog &&) noexcept;
    ~AppAlertDialog();

    // True when accepted; false for continue, cancel, the close button, a
    // click outside or Esc. Over the main window unless `over` is given.
    QCoro::Task<bool> show(bool onTapEnabled = true, QWidget *over = nullptr);

    // "Внимание!" with an amber warning sign; only a continue button.
    static AppAlertDialog attention(const QString &message, std::optional<QString> description = std::nullopt);
    // A message under its own title with a warning sign of the given colour; only a continue button.
    static AppAlertDialog titledMessage(const QString &title, QColor signColor, const QString &message,
                                        std::optional<QString> description = std::nullopt);
    // "Ошибка!" with a red warning sign; only a continue button.
    static AppAlertDialog error(const QString &message, std::optional<QString> description = std::nullopt);

private:
    Setup m_setup;
    std::vector<QPointer<QWidget>> m_owned;   // deleted when never shown
};

} // namespace vm
