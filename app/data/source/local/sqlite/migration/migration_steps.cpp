#include "data/source/local/sqlite/migration/migration_logic.h"

#include "data/source/local/sqlite/migration/ml_51/migration_logic_51.h"

namespace vm::db {

MigrationSteps makeMigrationSteps()
{
    MigrationSteps steps;
    // The steps to 22..50 are added here in version order as their frozen
    // schemas arrive under migration/ml_NN/.
    steps.push_back(std::make_unique<MigrationLogic51>());
    return steps;
}

} // namespace vm::db
