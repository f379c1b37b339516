/*
 * Brings the user's data up to the running build by awaiting, one at a time and in ascending
 * version order, the steps newer than the stored build. The build number in the global settings
 * decides what runs, and run() replaces it after the last step.
 */
#include "domain/service/app_data_migrator/app_migrator.h"

#include "domain/service/app_data_migrator/migrations/app_migration_logics.h"
#include "domain/store/settings/settings_store.h"

namespace vm {

AppMigrator::AppMigrator(SettingsStore &settings, AppMigrationDocumentStore &documents, const Clock &clock,
                         int runningBuild)
    : m_settings(settings), m_runningBuild(runningBuild)
{
    m_steps.push_back(std::make_unique<AppMigrationLogic50>(settings, documents, clock));
    m_steps.push_back(std::make_unique<AppMigrationLogic56>(settings));
    m_steps.push_back(std::make_unique<AppMigrationLogic61>(settings));
}

AppMigrator::AppMigrator(SettingsStore &settings, std::vector<std::unique_ptr<AppMigrationLogic>> steps,
                         int runningBuild)
    : m_settings(settings), m_steps(std::move(steps)), m_runningBuild(runningBuild)
{
}

AppMigrator::~AppMigrator() = default;

QCoro::Task<> AppMigrator::run()
{
    const int stored = m_settings.global().buildVersion;
    if (stored >= m_runningBuild)
        co_return;
    m_previousBuildVersion = stored;
    co_await onUpgrade(stored, m_runningBuild);
    // A named argument: g++ 12 destroys braced temporaries of an awaited call twice.
    SettingsStore::GlobalArgs args{.buildVersion = m_runningBuild};
    // Not reached when a step throws: this write is then skipped, and a later run can repeat steps
    // that had already finished.
    co_await m_settings.setGlobal(std::move(args));
}

QCoro::Task<> AppMigrator::onUpgrade(int from, int to)
{
    qCInfo(lcAppMigrator).noquote()
        << QStringLiteral("Application migration from version %1 to %2 -> START .. ").arg(from).arg(to);
    int current = from;
    // Excludes `from`, includes `to`: with steps 50, 56 and 61, going from 50 to 60 runs 56 alone.
    for (int v = from + 1; v <= to; ++v) {
        for (const auto &step : m_steps) {
            if (step->version() != v)
                continue;
            co_await step->go(current);
            current = step->version();
            // One step per version: a second one with the same number would not run.
            break;
        }
    }
    qCInfo(lcAppMigrator).noquote()
        << QStringLiteral("Application migration from version %1 to %2 -> .. END").arg(from).arg(to);
}

} // namespace vm
