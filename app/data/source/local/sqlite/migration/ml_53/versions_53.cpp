#include "data/source/local/sqlite/migration/history_versions.h"
#include "data/source/local/sqlite/migration/migration_ops.h"
#include "data/source/local/sqlite/migration/schema_migrator.h"

// Schema version 53 as its changes against 52, and its step. Frozen: a later
// change of the schema never edits this file.

namespace vm::db {

// Named, not anonymous: the build joins several files into one unit.
namespace v53 {

using enum ValueType;

// Beside its mark, each sending-queue entry keeps what the requests of its
// document that may have reached the server carried: the server's record of
// a lost create is known by what was sent, not by the row as it is now.
constexpr ColumnDecl kAttemptBodies{"attempt_bodies", "attemptBodies", Text, ""};
constexpr SchemaChange kV53[] = {
    change::addColumn("sys_sending_queue", {}, kAttemptBodies),
    change::addColumn("sys_sending_short_queue", {}, kAttemptBodies),
};
constexpr SchemaVersionDecl kVersions[] = {{53, kV53}};

// An entry marked by an older build has no bodies: the row it is of stands
// for what was sent, as that build took it.
constexpr StepOp kStep53[] = {
    op::createTableIfMissing("sys_sending_queue"),
    op::createTableIfMissing("sys_sending_short_queue"),
    op::addColumnIfMissing("sys_sending_queue", "attempt_bodies"),
    op::addColumnIfMissing("sys_sending_short_queue", "attempt_bodies"),
};
constexpr ScriptedStep kSteps[] = {{53, kStep53}};

} // namespace v53

std::span<const SchemaVersionDecl> schemaVersions53() { return v53::kVersions; }

void addMigrationSteps53(MigrationSteps &steps) { addScriptedSteps(steps, v53::kSteps); }

} // namespace vm::db
