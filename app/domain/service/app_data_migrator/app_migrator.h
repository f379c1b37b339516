#pragma once

#include "domain/service/app_data_migrator/app_migration_logic.h"
#include "utils/build_version.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace vm {

class AppMigrationDocumentStore;
class Clock;
class SettingsStore;

// Brings the user's settings and modification records in line with the
// running build, once, the first time a newer build starts. The stored build
// is the global setting buildVersion; it is advanced only after every step
// has succeeded, so a failed run is repeated at the next start.
class AppMigrator final {
public:
    AppMigrator(SettingsStore &settings, AppMigrationDocumentStore &documents, const Clock &clock,
                int runningBuild = kAppBuildVersion.build);
    // With the steps given (tests).
    AppMigrator(SettingsStore &settings, std::vector<std::unique_ptr<AppMigrationLogic>> steps, int runningBuild);
    ~AppMigrator();
    AppMigrator(const AppMigrator &) = delete;
    AppMigrator &operator=(const AppMigrator &) = delete;

    QCoro::Task<> run();
    // The stored build a migration of this start began from; none when none ran.
    std::optional<int> previousBuildVersion() const { return m_previousBuildVersion; }

private:
    QCoro::Task<> onUpgrade(int from, int to);

    SettingsStore &m_settings;
    std::vector<std::unique_ptr<AppMigrationLogic>> m_steps;
    int m_runningBuild;
    std::optional<int> m_previousBuildVersion;
};

} // namespace vm
