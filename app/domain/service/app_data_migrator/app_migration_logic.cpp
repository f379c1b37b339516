/*
 * Brackets a step's execute() with a START and an END log line; when execute() throws, the
 * exception goes on to the awaiting caller and END is never logged.
 */
#include "domain/service/app_data_migrator/app_migration_logic.h"

namespace vm {

Q_LOGGING_CATEGORY(lcAppMigrator, "vellmora.app_migrator")

QCoro::Task<> AppMigrationLogic::go(int fromBuild)
{
    const int to = version();
    qCInfo(lcAppMigrator).noquote()
        << QStringLiteral("         Application submigration from version %1 to %2 -> START .. ").arg(fromBuild).arg(to);
    co_await execute();
    qCInfo(lcAppMigrator).noquote()
        << QStringLiteral("         Application submigration from version %1 to %2 -> .. END").arg(fromBuild).arg(to);
}

} // namespace vm
