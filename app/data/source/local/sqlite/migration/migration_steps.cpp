/*
 * Builds the one ordered list of schema upgrade steps, from step objects made here and from
 * helpers that append theirs, and returns the list by value.
 */
#include "data/source/local/sqlite/migration/migration_logic.h"

#include "data/source/local/sqlite/migration/history_versions.h"
#include "data/source/local/sqlite/migration/ml_22/migration_logic_22.h"
#include "data/source/local/sqlite/migration/ml_51/migration_logic_51.h"

namespace vm::db {

MigrationSteps makeMigrationSteps()
{
    MigrationSteps steps;
    // In version order; each range of versions adds its own steps.
    steps.push_back(std::make_unique<MigrationLogic22>());
    addMigrationSteps23To26(steps);
    addMigrationSteps27To32(steps);
    addMigrationSteps33To38(steps);
    addMigrationSteps39To50(steps);
    // Version 51 has its own class, so it is pushed between the helpers for 39 to 50 and for 52.
    steps.push_back(std::make_unique<MigrationLogic51>());
    addMigrationSteps52(steps);
    addMigrationSteps53(steps);
    addMigrationSteps54(steps);
    addMigrationSteps55(steps);
    addMigrationSteps56(steps);
    addMigrationSteps57(steps);
    return steps;
}

} // namespace vm::db
