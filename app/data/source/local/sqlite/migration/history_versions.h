#pragma once
// The frozen versions of each range and their steps, each range defined in
// its own .cpp under ml_NN/. schemaHistory() and makeMigrationSteps() join
// them in order.

#include "data/source/local/sqlite/migration/migration_logic.h"
#include "data/source/local/sqlite/migration/schema_history.h"

#include <span>

namespace vm::db {

std::span<const SchemaVersionDecl> schemaVersions22();
std::span<const SchemaVersionDecl> schemaVersions23To26();
void addMigrationSteps23To26(MigrationSteps &steps);
std::span<const SchemaVersionDecl> schemaVersions27To32();
void addMigrationSteps27To32(MigrationSteps &steps);
std::span<const SchemaVersionDecl> schemaVersions33To38();
void addMigrationSteps33To38(MigrationSteps &steps);
std::span<const SchemaVersionDecl> schemaVersions39To50();
void addMigrationSteps39To50(MigrationSteps &steps);
// The step to 51 is MigrationLogic51.
std::span<const SchemaVersionDecl> schemaVersions51();
std::span<const SchemaVersionDecl> schemaVersions52();
void addMigrationSteps52(MigrationSteps &steps);
std::span<const SchemaVersionDecl> schemaVersions53();
void addMigrationSteps53(MigrationSteps &steps);
std::span<const SchemaVersionDecl> schemaVersions54();
void addMigrationSteps54(MigrationSteps &steps);
std::span<const SchemaVersionDecl> schemaVersions55();
void addMigrationSteps55(MigrationSteps &steps);
std::span<const SchemaVersionDecl> schemaVersions56();
void addMigrationSteps56(MigrationSteps &steps);
std::span<const SchemaVersionDecl> schemaVersions57();
void addMigrationSteps57(MigrationSteps &steps);

} // namespace vm::db
