#pragma once

#include "vorn_widgets/core/completion.h"
#include "vorn_widgets/core/icons.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <optional>
#include <vector>

class QScrollArea;

namespace vw {

class OverlayLayer;

struct DialogSetup {
    QString title;
    std::vector<QWidget *> children;   // the body, stacked and stretched to the width
    std::vector<QWidget *> actions;    // the footer's buttons, at its right end
    bool buildVersionShow = false;
    bool intrinsic = true;    // only as wide as the content needs
    bool scrollable = true;
    Icon titlePrefix = Icon::None;
    QColor titlePrefixColor;   // invalid: the title's colour
    QWidget *titleSuffix = nullptr;
};

// The frame of every modal dialog: a title bar with a close button, a
// scrolling body and a footer with the build version and the actions. It is
// shown on the overlay layer of a window and awaited: show() completes when
// the dialog closes, with the value it was closed with or with none (close
// button, a click outside, Esc). Never a nested event loop.
class AppDialog final : public QWidget {
public:
    explicit AppDialog(DialogSetup setup);
    // A dialog destroyed without closing (its window went) completes with no result.
    ~AppDialog() override;

    // Opens over the window of `over` (the main window when null) and
    // completes when the dialog is closed. Call once.
    QCoro::Task<std::optional<QVariant>> show(QWidget *over = nullptr);
    // Closes with a result; none is the same as the close button.
    void close(std::optional<QVariant> result = std::nullopt);
    bool isOpen() const;

    // The dialog a control of its body or footer belongs to.
    static AppDialog *enclosing(QWidget *widget);

    QScrollArea *scrollArea() const { return m_scroll; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTitleBar();
    QWidget *buildFooter();

    DialogSetup m_setup;
    QWidget *m_titleBar = nullptr;
    QWidget *m_bodyContent = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_footer = nullptr;
    Completion<std::optional<QVariant>> m_completion;
    QPointer<OverlayLayer> m_layer;
};

} // namespace vw
