#include "data/source/local/sqlite/migration/history_versions.h"
#include "data/source/local/sqlite/migration/migration_ops.h"
#include "data/source/local/sqlite/migration/schema_migrator.h"

// Schema version 54 as its changes against 53, and its step. Frozen: a later
// change of the schema never edits this file.

namespace vm::db {

// Named, not anonymous: the build joins several files into one unit.
namespace v54 {

using enum ValueType;

// Beside its mark, each sending-queue entry keeps where the end of its
// requests stands among the requests and downloads (a counter no clock
// moves), and why its create is not sent again, so that both survive a
// restart.
constexpr ColumnDecl kAttemptSequence{"attempt_sequence", "attemptSequence", Int, ""};
constexpr ColumnDecl kRefusal{"refusal", "refusal", Text, ""};
constexpr SchemaChange kV54[] = {
    change::addColumn("sys_sending_queue", {}, kAttemptSequence),
    change::addColumn("sys_sending_short_queue", {}, kAttemptSequence),
    change::addColumn("sys_sending_queue", {}, kRefusal),
    change::addColumn("sys_sending_short_queue", {}, kRefusal),
};
constexpr SchemaVersionDecl kVersions[] = {{54, kV54}};

// An entry marked by an older build has no place in the sequence: its
// requests ended before this build first ran, so before any download it makes.
constexpr StepOp kStep54[] = {
    op::createTableIfMissing("sys_sending_queue"),
    op::createTableIfMissing("sys_sending_short_queue"),
    op::addColumnIfMissing("sys_sending_queue", "attempt_sequence"),
    op::addColumnIfMissing("sys_sending_short_queue", "attempt_sequence"),
    op::addColumnIfMissing("sys_sending_queue", "refusal"),
    op::addColumnIfMissing("sys_sending_short_queue", "refusal"),
};
constexpr ScriptedStep kSteps[] = {{54, kStep54}};

} // namespace v54

std::span<const SchemaVersionDecl> schemaVersions54() { return v54::kVersions; }

void addMigrationSteps54(MigrationSteps &steps) { addScriptedSteps(steps, v54::kSteps); }

} // namespace vm::db
