#include "data/source/local/sqlite/migration/history_versions.h"
#include "data/source/local/sqlite/migration/migration_ops.h"
#include "data/source/local/sqlite/migration/schema_migrator.h"

// Schema version 57 as its changes against 56, and its step. Frozen: a later
// change of the schema never edits this file.

namespace vm::db {

// Named, not anonymous: the build joins several files into one unit.
namespace v57 {

using enum ValueType;

// A waiting update keeps the fields it changed since the record last taken
// from or sent to the server, with each one's value in that record, so that
// a download keeps them and takes the server's other fields.
constexpr ColumnDecl kChangedFields{"changed_fields", "changedFields", Text, ""};
constexpr SchemaChange kV57[] = {
    change::addColumn("doc_mod_doc_update", {}, kChangedFields),
};
constexpr SchemaVersionDecl kVersions[] = {{57, kV57}};

// An update stored by an older build has none: which fields it changed is not
// known, and a download keeps it whole as that build did.
constexpr StepOp kStep57[] = {
    op::createTableIfMissing("doc_mod_doc_update"),
    op::addColumnIfMissing("doc_mod_doc_update", "changed_fields"),
};
constexpr ScriptedStep kSteps[] = {{57, kStep57}};

} // namespace v57

std::span<const SchemaVersionDecl> schemaVersions57() { return v57::kVersions; }

void addMigrationSteps57(MigrationSteps &steps) { addScriptedSteps(steps, v57::kSteps); }

} // namespace vm::db
