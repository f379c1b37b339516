#include "data/source/local/sqlite/migration/history_versions.h"
#include "data/source/local/sqlite/migration/migration_ops.h"
#include "data/source/local/sqlite/migration/schema_migrator.h"

// Schema version 55 as its changes against 54, and its step. Frozen: a later
// change of the schema never edits this file.

namespace vm::db {

// Named, not anonymous: the build joins several files into one unit.
namespace v55 {

using enum ValueType;

// An entry waiting with a create or an update of a document keeps when the
// latest request of another change of that document ended, so that a
// download does not take the server's stamp of that change for a change
// made elsewhere, after a restart too.
constexpr ColumnDecl kOtherChangeEnd{"other_change_end_timestamp", "otherChangeEnd", DateTime, ""};
constexpr SchemaChange kV55[] = {
    change::addColumn("sys_sending_queue", {}, kOtherChangeEnd),
    change::addColumn("sys_sending_short_queue", {}, kOtherChangeEnd),
};
constexpr SchemaVersionDecl kVersions[] = {{55, kV55}};

// An entry stored by an older build has none: the changes of its document
// sent before the upgrade are not known.
constexpr StepOp kStep55[] = {
    op::createTableIfMissing("sys_sending_queue"),
    op::createTableIfMissing("sys_sending_short_queue"),
    op::addColumnIfMissing("sys_sending_queue", "other_change_end_timestamp"),
    op::addColumnIfMissing("sys_sending_short_queue", "other_change_end_timestamp"),
};
constexpr ScriptedStep kSteps[] = {{55, kStep55}};

} // namespace v55

std::span<const SchemaVersionDecl> schemaVersions55() { return v55::kVersions; }

void addMigrationSteps55(MigrationSteps &steps) { addScriptedSteps(steps, v55::kSteps); }

} // namespace vm::db
