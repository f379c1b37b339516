/*
 * Provides the sign-in page's dialogs as coroutines, each awaiting the dialog it opens.
 * LoginDialogs::standard() gathers them into the set of functions that the controller calls
 * without knowing any widgets.
 */
#include "ui/page/login/login_dialogs.h"

#include "ui/l18n/app_localization.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "ui/widget/dialogs/app_exception_dialog.h"
#include "ui/widget/help/help_dialog.h"
#include "utils/assets/asset_store.h"

#include <QColor>

namespace vm {
namespace {

QCoro::Task<> showDuplicatePreset(int preset)
{
    AppAlertDialog dialog = AppAlertDialog::titledMessage(
        l10n::text(l10n::key::exception_errorWithNum, {{QStringLiteral("@num"), QStringLiteral("000001")}}),
        QColor::fromRgba(0xFFF44336), l10n::text(l10n::key::exception_duplicateOfThePresetTitle),
        l10n::text(l10n::key::exception_duplicateOfThePresetSubtitle,
                   {{QStringLiteral("@preset"), QString::number(preset)}}));
    co_await dialog.show();
}

QCoro::Task<> showAdministratorRequired()
{
    AppAlertDialog dialog =
        AppAlertDialog::titledMessage(l10n::text(l10n::key::glabels_attention), QColor::fromRgba(0xFFFFA000),
                                      l10n::text(l10n::key::exception_setupUserIsNotAnAdministrator));
    co_await dialog.show();
}

QCoro::Task<> showSupportWithContainerGroups()
{
    AppAlertDialog dialog = AppAlertDialog::attention(QStringLiteral(
        "При входе пользователя с признаком «Технической поддержки»:\r\n1. Будет отключена резервация номеров "
        "«Приёмки партий группы контейнеров»;"));
    co_await dialog.show();
}

QCoro::Task<> showFailure(std::exception_ptr error, QString logMessage)
{
    // Logged before the dialog is awaited, so the record does not depend on the user closing it.
    if (!logMessage.isEmpty())
        AppExceptionDialog::logFailure(error, logMessage);
    co_await AppExceptionDialog::from(error);
}

QCoro::Task<> showMigrationInfo(std::optional<int> previousBuild, std::shared_ptr<const AssetStore> assets)
{
    // The dialog takes the store by reference; the shared pointer, held by value in the coroutine,
    // keeps it alive for the whole wait.
    co_await AppMigrationInfoDialog::show(previousBuild, *assets);
}

} // namespace

LoginDialogs LoginDialogs::standard()
{
    // The initialisation goes by position, so this order has to match the order of the members in
    // LoginDialogs.
    return LoginDialogs{&showDuplicatePreset, &showAdministratorRequired, &showSupportWithContainerGroups, &showFailure,
                        &showMigrationInfo};
}

} // namespace vm
