#include "data/source/local/sqlite/migration/history_versions.h"
#include "data/source/local/sqlite/migration/migration_ops.h"

// Schema versions 23 to 26, each as its changes against the version before,
// and the steps that bring a file from one to the next. Frozen: a later
// change of the schema never edits this file.

namespace vm::db {
// Named, not anonymous: the build joins several files into one unit.
namespace v23_26 {

using enum ValueType;

// 23: cargo points; outcomes and outcome tasks get cargo points of departure
// and destination (outcomes also a counterparty of origin); a harvest ticket
// no longer cascades with its trip, and its trip's local id is required.
constexpr ColumnDecl kCollsCargoPointsColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"name", "name", Text, ""},
    {"address", "address", Text, "NOT NULL"},
    {"code", "code", Text, "NOT NULL"},
    {"agn_id", "agnId", Int, ""},
    {"zsk_id", "zskId", Int, ""},
    {"create_timestamp", "createTimestamp", DateTime, "NOT NULL"},
    {"change_timestamp", "changeTimestamp", DateTime, "NOT NULL"},
};
constexpr TableDecl kCollsCargoPoints{"colls_cargo_points", kCollsCargoPointsColumns, {}, {}};

constexpr SchemaChange kV23[] = {
    change::addTable(kCollsCargoPoints, "colls_parties"),
    change::addColumn("doc_new_outcome", "stoper", {"agn_from", "agnFrom", Int, ""}),
    change::addColumn("doc_new_outcome", "zsk_to", {"cargo_point_from_id", "cargoPointFromId", Int, ""}),
    change::addColumn("doc_new_outcome", "cargo_point_from_id", {"cargo_point_to_id", "cargoPointToId", Int, ""}),
    change::addColumn("doc_outcome_task", "zsk_to_id", {"cargo_point_from_id", "cargoPointFromId", Int, ""}),
    change::addColumn("doc_outcome_task", "cargo_point_from_id", {"cargo_point_to_id", "cargoPointToId", Int, ""}),
    change::redefineColumn("doc_new_hreestr_ticket", {"pid", "pid", Int, ""}),
    change::redefineColumn("doc_new_hreestr_ticket", {"pid_local", "pidLocal", Int, "NOT NULL"}),
};

// 24: the status-modification tables go; the first indexes.
constexpr SchemaChange kV24[] = {
    change::dropTable("doc_mod_inmove_mod_ststus"),
    change::dropTable("doc_mod_outcome_mod_ststus"),
    change::dropTable("doc_mod_prod_income_mod_ststus"),
    change::addIndex("ix_doc_new_hreestr_ticket_pid_local", "doc_new_hreestr_ticket",
                     "CREATE INDEX IF NOT EXISTS ix_doc_new_hreestr_ticket_pid_local ON doc_new_hreestr_ticket "
                     "(pid_local)"),
    change::addIndex("ix_doc_mod_introduce_doc", "doc_mod_introduce",
                     "CREATE INDEX IF NOT EXISTS ix_doc_mod_introduce_doc ON doc_mod_introduce (doc_type, "
                     "doc_local_id)"),
    change::addIndex("ix_doc_mod_update_doc", "doc_mod_doc_update",
                     "CREATE INDEX IF NOT EXISTS ix_doc_mod_update_doc ON doc_mod_doc_update (doc_type, "
                     "doc_local_id)"),
};

// 25: an outcome task names its production order, an outcome its production income.
constexpr SchemaChange kV25[] = {
    change::addColumn("doc_outcome_task", "faceacc_id", {"prod_order_id", "prodOrderId", Int, ""}),
    change::addColumn("doc_new_outcome", "declaration_numb", {"prod_income_local_id", "prodIncomeLocalId", Int, ""}),
};

// 26: maximum vehicle weights by axle count, the axle count of a vehicle, the
// waybill number of an outcome and the outcome an overload split came from.
constexpr ColumnDecl kCollsMaxVehileWeightColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"axes_count", "axesCount", Int, "NOT NULL"},
    {"sign_trailer", "signTrailer", Int, "NOT NULL"},
    {"value", "value", Real, "NOT NULL"},
};
constexpr TableDecl kCollsMaxVehileWeight{"colls_max_vehile_weight", kCollsMaxVehileWeightColumns, {}, {}};

constexpr SchemaChange kV26[] = {
    change::addTable(kCollsMaxVehileWeight, "colls_tech_list"),
    change::addColumn("colls_tech_list", "harvbunk_vol", {"axes_count", "axesCount", Int, ""}),
    change::addColumn("doc_new_outcome", "doc_num", {"ttn_number", "ttnNumber", Text, ""}),
    change::addColumn("doc_new_outcome", "prod_income_local_id", {"overload_local_id", "overloadLocalId", Int, ""}),
};

constexpr SchemaVersionDecl kVersions[] = {{23, kV23}, {24, kV24}, {25, kV25}, {26, kV26}};

constexpr StepOp kStep23[] = {
    op::createTable("colls_cargo_points"),
    op::addColumn("doc_new_outcome", "agn_from"),
    op::addColumn("doc_new_outcome", "cargo_point_from_id"),
    op::addColumn("doc_new_outcome", "cargo_point_to_id"),
    op::addColumn("doc_outcome_task", "cargo_point_from_id"),
    op::addColumn("doc_outcome_task", "cargo_point_to_id"),
    // Drops the ticket's references to its trip and makes pid_local required.
    op::rebuild("doc_new_hreestr_ticket"),
};

// Whatever the status tables still hold goes with them: since version 8
// nothing writes them.
constexpr StepOp kStep24[] = {
    op::dropTable("doc_mod_prod_income_mod_ststus"),
    op::dropTable("doc_mod_inmove_mod_ststus"),
    op::dropTable("doc_mod_outcome_mod_ststus"),
    op::createIndex("ix_doc_new_hreestr_ticket_pid_local"),
    op::createIndex("ix_doc_mod_introduce_doc"),
    op::createIndex("ix_doc_mod_update_doc"),
};

constexpr StepOp kStep25[] = {
    op::addColumn("doc_outcome_task", "prod_order_id"),
    op::addColumn("doc_new_outcome", "prod_income_local_id"),
};

constexpr StepOp kStep26[] = {
    op::addColumn("colls_tech_list", "axes_count"),
    op::addColumn("doc_new_outcome", "overload_local_id"),
    op::createTable("colls_max_vehile_weight"),
    op::addColumn("doc_new_outcome", "ttn_number"),
};

constexpr ScriptedStep kSteps[] = {{23, kStep23}, {24, kStep24}, {25, kStep25}, {26, kStep26}};

} // namespace v23_26

std::span<const SchemaVersionDecl> schemaVersions23To26() { return v23_26::kVersions; }

void addMigrationSteps23To26(MigrationSteps &steps) { addScriptedSteps(steps, v23_26::kSteps); }

} // namespace vm::db
