#pragma once

#include "utils/obs.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/theme/app_theme.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace vw {

enum class MainAxisSize { Min, Max };

// Everything a button is made of. Named fields, so a caller writes only what
// differs: AppButton(ButtonSetup{.onPressed = ..., .text = ..., .textButton = true}).
struct ButtonSetup {
    std::function<void()> onPressed;   // not awaited
    QString text;
    bool autofocus = false;
    std::optional<QColor> backgroundColor;
    std::optional<QColor> disabledBackgroundColor;
    bool enabled = true;
    bool fromBaseline = false;
    bool isDense = true;
    bool isMaxDence = false;
    bool isPadding = true;
    bool isVeryMaxDence = false;
    std::optional<Qt::Alignment> mainAxisAlignment;
    std::optional<MainAxisSize> mainAxisSize;
    // Run when there is no onPressed; the button is busy until it completes.
    std::function<QCoro::Task<>()> onPressedAsync;
    bool onTapEnabled = true;
    Icon prefixIcon = Icon::None;
    Icon suffixIcon = Icon::None;
    std::optional<TextStyle> textStyle;
    bool textButton = false;
    QString tooltipMessage;
};

// Options of the standard buttons (AppButton::accept and the rest).
struct ButtonAcceptOpts {
    bool autofocus = false;
    bool enabled = true;
    Icon suffixIcon = Icon::None;
};
struct ButtonContinueOpts {
    bool autofocus = false;
    bool onTapEnabled = true;
};
struct ButtonOkOpts {
    bool enabled = true;
    bool isDense = true;
    std::function<QCoro::Task<>()> onPressedAsync;
};
struct ButtonSaveOpts {
    bool isDense = true;
    std::function<QCoro::Task<>()> onPressedAsync;
    Icon prefixIcon = Icon::None;
};

// The one push button of the program. Besides its look it guards an
// asynchronous action against a second start (busy until it ends), obeys the
// process-wide disable flag and calls the tap hook on every press.
class AppButton final : public QAbstractButton {
public:
    explicit AppButton(ButtonSetup setup, QWidget *parent = nullptr);
    ~AppButton() override;

    // True disables every button of the program (a long synchronisation runs).
    static vm::Obs<bool> &kButtonDisableRx();
    // Called before the action of every press of a button with onTapEnabled.
    static void setTapHook(std::function<void()> hook);
    static const std::function<void()> &tapHook();

    // The standard buttons of dialogs and forms; the label comes from the caller.
    static ButtonSetup accept(std::function<void()> onPressed, QString label, ButtonAcceptOpts opts = {});
    static ButtonSetup cancel(std::function<void()> onPressed, QString label, Icon prefixIcon = Icon::None);
    static ButtonSetup continue_(std::function<void()> onPressed, QString label, ButtonContinueOpts opts = {});
    static ButtonSetup ok(std::function<void()> onPressed, QString label, ButtonOkOpts opts = {});
    static ButtonSetup save(bool enabled, std::function<void()> onPressed, QString label, ButtonSaveOpts opts = {});
    static ButtonSetup add(std::function<void()> onPressed, QString label, ButtonOkOpts opts = {});
    static ButtonSetup apply(bool enabled, std::function<QCoro::Task<>()> action, QString label);

    const ButtonSetup &setup() const { return m_setup; }
    bool isBusy() const { return m_busy; }
    bool isGloballyDisabled() const { return m_globallyDisabled; }
    // Whether a press would run anything now.
    bool isActive() const;
    void setLabel(const QString &text);
    void setActionEnabled(bool enabled);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A press as the user makes it; what clicks run.
    void press();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Metrics;
    Metrics metrics() const;
    void updateActive();
    QCoro::Task<> runAsync();
    QColor fill() const;
    QColor foreground() const;

    ButtonSetup m_setup;
    bool m_busy = false;
    bool m_globallyDisabled = false;
    bool m_autofocusDone = false;
    bool m_keyboardFocus = false;
    vm::Subscription m_disableSubscription;
    vm::Subscription m_themeSubscription;
};

} // namespace vw
