/*
 * Builds a message dialog out of a Setup and tells the caller whether it was accepted. Until
 * show() runs, the object itself looks after the content and action widgets; show() hands them to
 * a vw::AppDialog and waits for its result. The buttons are made before that dialog exists, so
 * they reach it through a shared slot that is filled afterwards. The static helpers all go through
 * titled(), which leaves a continue button as the only standard one.
 */
#include "ui/widget/dialogs/app_alert_dialog.h"

#include "ui/l18n/app_localization.h"
#include "ui/widget/app_button_tr.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"

#include <QLabel>

namespace vm {

namespace {

using DialogSlot = std::shared_ptr<QPointer<vw::AppDialog>>;

// Kept apart from the button's lambda: the coroutine's frame holds its own copies.
QCoro::Task<> acceptThenClose(DialogSlot dialog, std::function<QCoro::Task<>()> onAccept)
{
    // An exception from onAccept leaves the coroutine here, before the close below, so the dialog
    // is not closed as accepted.
    if (onAccept)
        co_await onAccept();
    // The dialog may have been deleted while onAccept was running; the QPointer is then null and
    // there is nothing to close.
    if (*dialog)
        (*dialog)->close(QVariant(true));
}

QLabel *selectableLabel(const QString &text, const vw::TextStyle &style)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFont(style.font());
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, style.color);
    label->setPalette(pal);
    return label;
}

AppAlertDialog titled(const QString &title, QColor signColor, const QString &message,
                      const std::optional<QString> &description)
{
    const vw::ThemeData &d = vw::theme().theme();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(selectableLabel(message, d.titleMedium));
    // Only std::nullopt leaves the second label out; an empty description still adds one.
    if (description)
        column->addWidget(selectableLabel(*description, d.titleSmall.withColor(QColor::fromRgba(0xFF757575))));
    return AppAlertDialog(AppAlertDialog::Setup{.content = content,
                                               .title = title,
                                               .isOnlyContinue = true,
                                               .titlePrefix = vw::Icon::Warning,
                                               .titlePrefixColor = signColor});
}

} // namespace

AppAlertDialog::AppAlertDialog(Setup setup) : m_setup(std::move(setup))
{
    // Kept as QPointers, so a widget deleted elsewhere before the dialog is shown turns null here
    // and is not deleted twice.
    if (m_setup.content)
        m_owned.emplace_back(m_setup.content);
    for (QWidget *a : m_setup.actions)
        m_owned.emplace_back(a);
}

// Moving empties the source's m_owned, so the source's destructor deletes nothing that the new
// object now holds.
AppAlertDialog::AppAlertDialog(AppAlertDialog &&) noexcept = default;
AppAlertDialog &AppAlertDialog::operator=(AppAlertDialog &&) noexcept = default;

AppAlertDialog::~AppAlertDialog()
{
    for (const auto &w : m_owned) {
        // A widget that has a parent by now is left for that parent to delete.
        if (w && !w->parent())
            delete w.data();
    }
}

// Meant for one call: the widgets in m_setup pass to the dialog built here and are not made again.
// onTapEnabled reaches the continue button alone and has no effect on cancel and accept.
QCoro::Task<bool> AppAlertDialog::show(bool onTapEnabled, QWidget *over)
{
    // Shared with the button handlers, which keep it alive after this coroutine has ended. It
    // stays null until the dialog is made below.
    auto slot = std::make_shared<QPointer<vw::AppDialog>>();
    QWidget *body = m_setup.content ? m_setup.content : new QWidget;
    if (m_setup.extraContent) {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(body);
        auto *extra = new QLabel(*m_setup.extraContent);
        // Details (an error, a stack trace) are text, whatever tags they hold.
        extra->setTextFormat(Qt::PlainText);
        extra->setWordWrap(true);
        extra->setTextInteractionFlags(Qt::TextSelectableByMouse);
        extra->setObjectName(QStringLiteral("vm.alertExtra"));
        layout->addWidget(new vw::ExpansionWidget(
            {.title = l10n::text(l10n::key::buttons_advanced), .header = nullptr, .child = extra}));
        body = column;
    }
    // A copy, so the standard buttons follow the caller's own without changing m_setup.
    std::vector<QWidget *> actions = m_setup.actions;
    if (m_setup.isOnlyContinue) {
        auto *button = new vw::AppButton(AppButtonTr::continue_(
            [slot] {
                if (*slot)
                    (*slot)->close();
            },
            {.autofocus = true, .onTapEnabled = onTapEnabled}));
        button->setObjectName(QStringLiteral("vm.alertContinue"));
        actions.push_back(button);
    } else {
        // Closing without a value is what makes cancel, like continue, come out as false.
        auto *cancel = new vw::AppButton(AppButtonTr::cancel([slot] {
            if (*slot)
                (*slot)->close();
        }));
        cancel->setObjectName(QStringLiteral("vm.alertCancel"));
        // The plain handler stays empty because the press goes through onPressedAsync, which can
        // wait for onAcceptPressed before it closes the dialog.
        vw::ButtonSetup acceptSetup = AppButtonTr::accept({}, {.autofocus = true});
        acceptSetup.onPressedAsync = [slot, onAccept = m_setup.onAcceptPressed] {
            return acceptThenClose(slot, onAccept);
        };
        auto *accept = new vw::AppButton(std::move(acceptSetup));
        accept->setObjectName(QStringLiteral("vm.alertAccept"));
        actions.push_back(cancel);
        actions.push_back(accept);
    }
    auto *dialog = new vw::AppDialog(vw::DialogSetup{.title = m_setup.title,
                                                    .children = {body},
                                                    .actions = actions,
                                                    .buildVersionShow = true,
                                                    .titlePrefix = m_setup.titlePrefix,
                                                    .titlePrefixColor = m_setup.titlePrefixColor});
    *slot = dialog;
    m_owned.clear();   // the dialog owns them now
    const std::optional<QVariant> result = co_await dialog->show(over);
    // No result gives false, and so does an invalid QVariant; of the buttons made here only accept
    // closes with true.
    co_return result && result->toBool();
}

AppAlertDialog AppAlertDialog::titledMessage(const QString &title, QColor signColor, const QString &message,
                                             std::optional<QString> description)
{
    return titled(title, signColor, message, description);
}

AppAlertDialog AppAlertDialog::attention(const QString &message, std::optional<QString> description)
{
    return titled(QStringLiteral("Внимание!"), QColor::fromRgba(0xFFFFA000), message, description);
}

AppAlertDialog AppAlertDialog::error(const QString &message, std::optional<QString> description)
{
    return titled(QStringLiteral("Ошибка!"), QColor::fromRgba(0xFFF44336), message, description);
}

} // namespace vm
