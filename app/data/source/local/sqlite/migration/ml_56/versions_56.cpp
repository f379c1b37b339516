#include "data/source/local/sqlite/migration/history_versions.h"
#include "data/source/local/sqlite/migration/migration_ops.h"
#include "data/source/local/sqlite/migration/schema_migrator.h"
#include "data/source/local/sqlite/sqlite_connection.h"

#include <algorithm>
#include <string>

// Schema version 56 as its changes against 55, and its step. Frozen: a later
// change of the schema never edits this file.

namespace vm::db {

// Named, not anonymous: the build joins several files into one unit.
namespace v56 {

using enum ValueType;

// A driver registry's id is never given twice: its key becomes AUTOINCREMENT,
// as every other table's whose ids are made here (the reference lists and the
// production orders keep the server's ids).
constexpr SchemaChange kV56[] = {
    change::redefineColumn("doc_new_dreestr", {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"}),
};
constexpr SchemaVersionDecl kVersions[] = {{56, kV56}};

// The kind number of a driver registry in the queues, the change records and
// the change log.
constexpr int kRegistryKind = 6;

// Where an older file may still name a removed registry by its local id: the
// documents' links, the sending queues, the pending changes and the change
// log. (The pending link records go with their registry by a cascade.)
struct IdHolder {
    std::string_view table;
    std::string_view column;
    bool byKind;   // rows of every kind: only those of a registry count
};
constexpr IdHolder kHolders[] = {
    {"doc_new_dreestr", "id", false},
    {"doc_new_inmove", "dreestr_local_id", false},
    {"doc_new_prod_income", "dreestr_local_id", false},
    {"doc_new_hreestr_reis", "dreestr_local_id", false},
    {"sys_sending_queue", "doc_local_id", true},
    {"sys_sending_short_queue", "doc_local_id", true},
    {"doc_mod_doc_update", "doc_local_id", true},
    {"doc_mod_introduce", "doc_local_id", true},
    {"doc_change_log", "doc_id", true},
};

// The older file kept no counter: the ids of registries removed from it are
// not known. The next id is taken past every id the file still names, so
// that no page, link or queue entry that names a removed registry ever finds
// a new one under its id.
void counterPastEveryNamedId(StepContext &context)
{
    SqliteConnection &conn = context.migrator.connection();
    qint64 highest = 0;
    for (const IdHolder &h : kHolders) {
        if (!context.migrator.columnNames(h.table).contains(qstr(h.column)))
            continue;
        // The names are the program's own, never outside input. A value that
        // is no whole number names no row.
        const std::string column = "\"" + std::string(h.column) + "\"";
        std::string sql = "SELECT max(" + column + ") FROM \"" + std::string(h.table) + "\" WHERE typeof(" + column
                          + ") = 'integer'";
        if (h.byKind)
            sql += " AND doc_type = " + std::to_string(kRegistryKind);
        const DbValue value = conn.scalar(sql);
        if (!isNull(value))
            highest = std::max(highest, std::get<qint64>(value));
    }
    if (highest <= 0)
        return;
    if (conn.exec("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = 'doc_new_dreestr'", {highest}) == 0)
        conn.exec("INSERT INTO sqlite_sequence (name, seq) VALUES ('doc_new_dreestr', ?)", {highest});
}

constexpr StepOp kStep56[] = {
    op::createTableIfMissing("doc_new_dreestr"),
    op::rebuild("doc_new_dreestr"),
    op::custom(counterPastEveryNamedId),
};
constexpr ScriptedStep kSteps[] = {{56, kStep56}};

} // namespace v56

std::span<const SchemaVersionDecl> schemaVersions56() { return v56::kVersions; }

void addMigrationSteps56(MigrationSteps &steps) { addScriptedSteps(steps, v56::kSteps); }

} // namespace vm::db
