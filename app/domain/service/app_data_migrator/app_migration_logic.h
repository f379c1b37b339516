#pragma once

#include <QCoro/QCoroTask>
#include <QLoggingCategory>

namespace vm {

Q_DECLARE_LOGGING_CATEGORY(lcAppMigrator)

// One change of the user's data that a build introduced, run once when a
// newer build first starts over data of an older one.
class AppMigrationLogic {
public:
    virtual ~AppMigrationLogic() = default;
    // The build the step belongs to.
    virtual int version() const = 0;
    virtual QCoro::Task<> execute() = 0;

    // Runs the step over data of build `fromBuild`, between two log lines.
    QCoro::Task<> go(int fromBuild);
};

} // namespace vm
