/*
 * Warns the user which account they are working under and completes once the warning is dismissed.
 * The body, an icon beside two lines of text, is assembled by hand and passed to an AppAlertDialog
 * with a single continue choice; one colour serves both the body icon and the title icon.
 */
#include "ui/widget/dialogs/support_reminder_dialog.h"

#include "ui/widget/dialogs/app_alert_dialog.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vm {

QCoro::Task<> showSupportReminderDialog()
{
    const vw::AppThemeI &theme = vw::theme();
    // Amber in the dark theme, red otherwise.
    const QColor sign = QColor::fromRgba(theme.theme().dark ? 0xFFFFC107 : 0xFFF44336);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto *icon = new QLabel;
    // The device pixel ratio goes along so that the icon can be drawn for the density of the
    // screen.
    icon->setPixmap(vw::iconPixmap(vw::Icon::Warning, sign, 42, content->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    auto *first = new QLabel(QStringLiteral("Вы работаете под учётной записью:"));
    first->setFont(theme.theme().titleMedium.font());
    auto *second = new QLabel(QStringLiteral("СПЕЦИАЛИСТ ТЕХНИЧЕСКОЙ ПОДДЕРЖКИ!"));
    second->setFont(theme.theme().titleLarge.font());
    for (QLabel *label : {first, second}) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(label);
    }
    row->addLayout(lines, 1);
    // The dialog is a local of the coroutine, so it lives in the frame across the wait below and
    // is destroyed when the task ends.
    AppAlertDialog dialog(AppAlertDialog::Setup{.content = content,
                                               .title = QStringLiteral("Внимание!"),
                                               .isOnlyContinue = true,
                                               .titlePrefix = vw::Icon::Warning,
                                               .titlePrefixColor = sign});
    co_await dialog.show(false);
}

} // namespace vm
