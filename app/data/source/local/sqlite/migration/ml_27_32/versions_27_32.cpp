#include "data/source/local/sqlite/migration/history_versions.h"
#include "data/source/local/sqlite/migration/migration_ops.h"

// Schema versions 27 to 32, each as its changes against the version before,
// and the steps that bring a file from one to the next. Frozen: a later
// change of the schema never edits this file.

namespace vm::db {
// Named, not anonymous: the build joins several files into one unit.
namespace v27_32 {

using enum ValueType;

// 27: the veterinary certificate of an outcome and the marks that it was repaid.
constexpr ColumnDecl kDocFgisMercuryColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"outcome_id", "outcomeId", Int, "NOT NULL REFERENCES doc_new_outcome(id)ON DELETE CASCADE"},
    {"regionalization_status", "regionalizationStatus", Int, "NOT NULL"},
    {"vsd_uuid", "vsdUuid", Text, ""},
    {"vsd_doc_date", "vsdDocDate", DateTime, ""},
    {"prodaction_cargo_point_id", "prodactionCargoPointId", Int, ""},
    {"prodaction_date", "prodactionDate", DateTime, ""},
    {"material_articul_number", "materialArticulNumber", Int, ""},
    {"vsd_status", "vsdStatus", Int, ""},
};
constexpr TableDecl kDocFgisMercury{"doc_fgis_mercury", kDocFgisMercuryColumns, {}, {}};

constexpr ColumnDecl kDocModRepaidVsdColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"doc_local_id", "docLocalId", Int, "NOT NULL"},
    {"error", "error", Text, ""},
    {"sending_timestamp", "sendingTimestamp", DateTime, ""},
    {"create_timestamp", "createTimestamp", DateTime, "NOT NULL"},
};
constexpr TableDecl kDocModRepaidVsd{"doc_mod_repaid_vsd", kDocModRepaidVsdColumns, {}, {}};

constexpr SchemaChange kV27[] = {
    change::addTable(kDocFgisMercury, "doc_outcome_task"),
    change::addTable(kDocModRepaidVsd, "doc_fgis_mercury"),
};

// 28: a payer on outcomes and outcome tasks; the certificate's article number becomes text.
constexpr SchemaChange kV28[] = {
    change::addColumn("doc_new_outcome", "faceacc", {"payer_id", "payerId", Int, ""}),
    change::addColumn("doc_outcome_task", "faceacc_id", {"payer_id", "payerId", Int, ""}),
    change::redefineColumn("doc_fgis_mercury", {"material_articul_number", "materialArticulNumber", Text, ""}),
};

// 29: the lock of a site and of a harvest registry.
constexpr SchemaChange kV29[] = {
    change::addColumn("colls_w_points", "agn_id", {"zsk_lock", "zskLock", Int, ""}),
    change::addColumn("doc_new_hreestr", "stoper", {"locked", "locked", Int, ""}),
};

// 30: the cell of the harvest store of a production income.
constexpr SchemaChange kV30[] = {
    change::addColumn("doc_new_prod_income", "h_store", {"h_cell", "hCell", Int, ""}),
};

// 31: stock remainders and the storing type of a store.
constexpr ColumnDecl kCollsStockRemaindersColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"store_id", "storeId", Int, "NOT NULL"},
    {"cell_id", "cellId", Int, ""},
    {"material_id", "materialId", Int, "NOT NULL"},
    {"party_fond_id", "partyFondId", Int, "NOT NULL"},
    {"party_agn_id", "partyAgnId", Int, "NOT NULL"},
    {"value", "value", Real, "NOT NULL"},
};
constexpr TableDecl kCollsStockRemainders{"colls_stock_remainders", kCollsStockRemaindersColumns, {}, {}};

constexpr SchemaChange kV31[] = {
    change::addTable(kCollsStockRemainders, "colls_stores"),
    change::addColumn("colls_stores", "harv_income", {"storing_type", "storingType", Int, ""}),
};

// 32: the change log of documents.
constexpr ColumnDecl kDocChangeLogColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"build_number", "buildNumber", Int, "NOT NULL"},
    {"user_id", "userId", Int, "NOT NULL"},
    {"description", "description", Text, "NOT NULL"},
    {"doc_id", "docId", Int, "NOT NULL"},
    {"doc_server_id", "docServerId", Int, ""},
    {"doc_type", "docType", Int, "NOT NULL"},
    {"create_timestamp", "createTimestamp", DateTime, "NOT NULL"},
    {"prev_doc_json", "prevDocJson", Text, "NOT NULL"},
    {"new_doc_json", "newDocJson", Text, "NOT NULL"},
};
constexpr TableDecl kDocChangeLog{"doc_change_log", kDocChangeLogColumns, {}, {}};

constexpr SchemaChange kV32[] = {change::addTable(kDocChangeLog)};

constexpr SchemaVersionDecl kVersions[] = {{27, kV27}, {28, kV28}, {29, kV29}, {30, kV30}, {31, kV31}, {32, kV32}};

constexpr StepOp kStep27[] = {op::createTable("doc_fgis_mercury"), op::createTable("doc_mod_repaid_vsd")};
constexpr StepOp kStep28[] = {
    op::rebuild("doc_fgis_mercury", "material_articul_number"),
    op::addColumn("doc_outcome_task", "payer_id"),
    op::addColumn("doc_new_outcome", "payer_id"),
};
constexpr StepOp kStep29[] = {op::addColumn("doc_new_hreestr", "locked"), op::addColumn("colls_w_points", "zsk_lock")};
constexpr StepOp kStep30[] = {op::addColumn("doc_new_prod_income", "h_cell")};
constexpr StepOp kStep31[] = {op::addColumn("colls_stores", "storing_type"), op::createTable("colls_stock_remainders")};
constexpr StepOp kStep32[] = {op::createTable("doc_change_log")};

constexpr ScriptedStep kSteps[] = {
    {27, kStep27}, {28, kStep28}, {29, kStep29},
    {30, kStep30}, {31, kStep31}, {32, kStep32},
};

} // namespace v27_32

std::span<const SchemaVersionDecl> schemaVersions27To32() { return v27_32::kVersions; }

void addMigrationSteps27To32(MigrationSteps &steps) { addScriptedSteps(steps, v27_32::kSteps); }

} // namespace vm::db
