#include "data/source/local/sqlite/migration/history_versions.h"
#include "data/source/local/sqlite/migration/migration_ops.h"
#include "data/source/local/sqlite/migration/schema_migrator.h"
#include "data/source/local/sqlite/sqlite_connection.h"

// Schema version 52 as its changes against 51, and its step. Frozen: a later
// change of the schema never edits this file.

namespace vm::db {

// Named, not anonymous: the build joins several files into one unit.
namespace v52 {

using enum ValueType;

// Each sending-queue entry says whether a request of it may have reached the
// server since its last definite answer: when it left, and when it ended
// without a definite answer.
constexpr ColumnDecl kAttempt{"attempt_timestamp", "attemptTimestamp", DateTime, ""};
constexpr ColumnDecl kAttemptEnd{"attempt_end_timestamp", "attemptEndTimestamp", DateTime, ""};
constexpr SchemaChange kV52[] = {
    change::addColumn("sys_sending_queue", {}, kAttempt),
    change::addColumn("sys_sending_queue", {}, kAttemptEnd),
    change::addColumn("sys_sending_short_queue", {}, kAttempt),
    change::addColumn("sys_sending_short_queue", {}, kAttemptEnd),
};
constexpr SchemaVersionDecl kVersions[] = {{52, kV52}};

// An entry of the long-term queue is there because its send failed: an older
// build kept no mark, so its request is taken to have reached the server,
// ended when the entry was made.
void markTheFailedEntries(StepContext &context)
{
    context.migrator.connection().exec("UPDATE \"sys_sending_queue\" SET \"attempt_timestamp\" = "
                                       "\"create_timestamp\", \"attempt_end_timestamp\" = \"create_timestamp\" "
                                       "WHERE \"attempt_timestamp\" IS NULL");
}

// A file without a queue (none of this program's) gets it, so that the
// sender finds what it reads.
constexpr StepOp kStep52[] = {
    op::createTableIfMissing("sys_sending_queue"),
    op::createTableIfMissing("sys_sending_short_queue"),
    op::addColumnIfMissing("sys_sending_queue", "attempt_timestamp"),
    op::addColumnIfMissing("sys_sending_queue", "attempt_end_timestamp"),
    op::addColumnIfMissing("sys_sending_short_queue", "attempt_timestamp"),
    op::addColumnIfMissing("sys_sending_short_queue", "attempt_end_timestamp"),
    op::custom(markTheFailedEntries),
};
constexpr ScriptedStep kSteps[] = {{52, kStep52}};

} // namespace v52

std::span<const SchemaVersionDecl> schemaVersions52() { return v52::kVersions; }

void addMigrationSteps52(MigrationSteps &steps) { addScriptedSteps(steps, v52::kSteps); }

} // namespace vm::db
