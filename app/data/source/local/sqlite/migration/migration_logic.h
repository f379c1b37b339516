#pragma once
// One schema step: brings the file to `version()`. Steps to 22..51 exist; the
// step to 22 also brings a file of version 13 to 21 up to 22 by itself and
// refuses older ones.

#include <memory>
#include <vector>

namespace vm::db {

class Database;
class SchemaMigrator;

class MigrationLogic {
public:
    virtual ~MigrationLogic() = default;
    virtual int version() const = 0;
    // `oldVersion` is the version the file had before the whole upgrade began.
    // Throws to fail the step (and the whole upgrade).
    virtual void execute(SchemaMigrator &migrator, int oldVersion, Database &db) = 0;

    // Throws when the step cannot bring a file of `oldVersion` up; asked of
    // every step of an upgrade before the first one runs. Takes any by default.
    virtual void checkUpgradable(int /*oldVersion*/, const Database & /*db*/) const {}

    void go(SchemaMigrator &migrator, int oldVersion, Database &db) { execute(migrator, oldVersion, db); }
};

using MigrationSteps = std::vector<std::unique_ptr<MigrationLogic>>;

// The lowest version with a step of its own; older versions are brought up to
// it by that step alone.
inline constexpr int kFirstMigrationStep = 22;

// The registered steps, in ascending version order.
MigrationSteps makeMigrationSteps();

} // namespace vm::db
