#include "data/source/local/sqlite/migration/history_versions.h"
#include "data/source/local/sqlite/migration/migration_ops.h"

// Schema versions 33 to 38, each as its changes against the version before,
// and the steps that bring a file from one to the next. Frozen: a later
// change of the schema never edits this file.
//
// Version 35 never had a frozen schema of its own: its step added three
// columns from the live tables, defined as every later version defines them.
// Here it is the version-34 schema with those three columns, so that 36 is
// told against it like any other version.

namespace vm::db {
// Named, not anonymous: the build joins several files into one unit.
namespace v33_38 {

using enum ValueType;

// 33: boxes (of harvest trips, internal movements and production receipts,
// and the local box register), harvest lots, package types, personal storage
// accounts and the global document-number reserve and cursor.
constexpr ColumnDecl kCollsPersonalStorageFaceaccColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"zsk_id", "zskId", Int, "NOT NULL"},
    {"agn_id", "agnId", Int, "NOT NULL"},
    {"dept_id", "deptId", Int, ""},
    {"dept_code", "deptCode", Text, ""},
    {"fond_id", "fondId", Int, "NOT NULL"},
    {"material_id", "materialId", Int, "NOT NULL"},
    {"remainder", "remainder", Real, "NOT NULL"},
};
constexpr TableDecl kCollsPersonalStorageFaceacc{
    "colls_personal_storage_faceacc", kCollsPersonalStorageFaceaccColumns, {}, {}};

constexpr ColumnDecl kCollsHarvLotsColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"material_id", "materialId", Int, "NOT NULL"},
    {"field_id", "fieldId", Int, "NOT NULL"},
    {"harv_date", "harvDate", DateTime, "NOT NULL"},
    {"number", "number", Int, "NOT NULL"},
    {"description", "description", Text, ""},
    {"create_timestamp", "createTimestamp", DateTime, "NOT NULL"},
    {"change_timestamp", "changeTimestamp", DateTime, "NOT NULL"},
};
constexpr TableDecl kCollsHarvLots{"colls_harv_lots", kCollsHarvLotsColumns, {}, {}};

constexpr ColumnDecl kCollsPackageTypesColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"short_name", "shortName", Text, "NOT NULL"},
    {"height", "height", Real, "NOT NULL"},
    {"width", "width", Real, "NOT NULL"},
    {"length", "length", Real, "NOT NULL"},
    {"weight", "weight", Real, "NOT NULL"},
};
constexpr TableDecl kCollsPackageTypes{"colls_package_types", kCollsPackageTypesColumns, {}, {}};

constexpr ColumnDecl kSysGlobalDocnumReserveColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"doctype", "doctype", Int, "NOT NULL"},
    {"min", "min", Int, "NOT NULL"},
    {"max", "max", Int, "NOT NULL"},
};
constexpr TableDecl kSysGlobalDocnumReserve{"sys_global_docnum_reserve", kSysGlobalDocnumReserveColumns, {}, {}};

constexpr ColumnDecl kSysGlobalDocnumCursorColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"doctype", "doctype", Int, "NOT NULL"},
    {"cur", "cur", Int, "NOT NULL"},
};
constexpr TableDecl kSysGlobalDocnumCursor{"sys_global_docnum_cursor", kSysGlobalDocnumCursorColumns, {}, {}};

// The box lines of production receipts and of harvest trips.
constexpr ColumnDecl kBoxLineColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"server_id", "serverId", Int, "UNIQUE"},
    {"sending_timestamp", "sendingTimestamp", DateTime, ""},
    {"status", "status", Int, "NOT NULL"},
    {"zsk_id", "zskId", Int, "NOT NULL"},
    {"jurperson_id", "jurpersonId", Int, "NOT NULL"},
    {"parent_local_id", "parentLocalId", Int, "NOT NULL"},
    {"number", "number", Int, "NOT NULL"},
    {"harv_lot_id", "harvLotId", Int, "NOT NULL"},
    {"type_id", "typeId", Int, "NOT NULL"},
    {"weight", "weight", Real, ""},
    {"percent", "percent", Int, ""},
    {"party_id", "partyId", Int, ""},
    {"error", "error", Text, ""},
    {"sign_del", "signDel", Int, "NOT NULL"},
    {"create_timestamp", "createTimestamp", DateTime, "NOT NULL"},
    {"change_timestamp", "changeTimestamp", DateTime, "NOT NULL"},
};
constexpr TableDecl kDocProdincomeBoxes{"doc_prodincome_boxes", kBoxLineColumns, {}, {}};

constexpr TableDecl kDocHreestrBoxes{"doc_hreestr_boxes", kBoxLineColumns, {}, {}};

constexpr ColumnDecl kCollsBoxesColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"zsk_id", "zskId", Int, "NOT NULL"},
    {"number", "number", Int, "NOT NULL"},
    {"type_id", "typeId", Int, "NOT NULL"},
    {"weight", "weight", Real, "NOT NULL"},
    {"brutto_date", "bruttoDate", DateTime, "NOT NULL"},
    {"storage_id", "storageId", Int, "NOT NULL"},
    {"material_id", "materialId", Int, "NOT NULL"},
    {"harv_lot_id", "harvLotId", Int, "NOT NULL"},
    {"agn_id", "agnId", Int, "NOT NULL"},
    {"fond_id", "fondId", Int, "NOT NULL"},
};
constexpr TableDecl kCollsBoxes{"colls_boxes", kCollsBoxesColumns, {}, {}};

constexpr ColumnDecl kDocInmoveBoxesColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"server_id", "serverId", Int, "UNIQUE"},
    {"sending_timestamp", "sendingTimestamp", DateTime, ""},
    {"status", "status", Int, "NOT NULL"},
    {"parent_local_id", "parentLocalId", Int, "NOT NULL"},
    {"party_id", "partyId", Int, ""},
    {"box_number", "boxNumber", Int, "NOT NULL"},
    {"error", "error", Text, ""},
    {"sign_del", "signDel", Int, "NOT NULL"},
    {"create_timestamp", "createTimestamp", DateTime, "NOT NULL"},
    {"change_timestamp", "changeTimestamp", DateTime, "NOT NULL"},
};
constexpr TableDecl kDocInmoveBoxes{"doc_inmove_boxes", kDocInmoveBoxesColumns, {}, {}};

constexpr SchemaChange kV33[] = {
    change::addTable(kCollsPersonalStorageFaceacc, "colls_faceacc"),
    change::addTable(kCollsHarvLots, "colls_cargo_points"),
    change::addTable(kCollsPackageTypes, "colls_harv_lots"),
    change::addTable(kSysGlobalDocnumReserve, "sys_docnum_cursor"),
    change::addTable(kSysGlobalDocnumCursor, "sys_global_docnum_reserve"),
    change::addTable(kDocProdincomeBoxes, "doc_new_prod_income"),
    change::addIndex("ix_doc_prodincome_boxes_pid_local", "doc_prodincome_boxes",
                     "CREATE INDEX IF NOT EXISTS ix_doc_prodincome_boxes_pid_local ON doc_prodincome_boxes "
                     "(parent_local_id)"),
    change::addTable(kDocHreestrBoxes, "ix_doc_new_hreestr_ticket_pid_local"),
    change::addIndex("ix_doc_hreestr_boxes_pid_local", "doc_hreestr_boxes",
                     "CREATE INDEX IF NOT EXISTS ix_doc_hreestr_boxes_pid_local ON doc_hreestr_boxes "
                     "(parent_local_id)"),
    change::addTable(kCollsBoxes, "ix_doc_hreestr_boxes_pid_local"),
    change::addTable(kDocInmoveBoxes, "colls_boxes"),
    change::addIndex("ix_doc_inmove_boxes_pid_local", "doc_inmove_boxes",
                     "CREATE INDEX IF NOT EXISTS ix_doc_inmove_boxes_pid_local ON doc_inmove_boxes "
                     "(parent_local_id)"),
    change::addColumn("colls_w_points", "id", {"number", "number", Int, "NOT NULL DEFAULT (-1)"}),
    change::addColumn("colls_w_points", "zsk_lock", {"use_lots", "useLots", Int, "NOT NULL DEFAULT 0"}),
    change::addColumn("colls_fonds", "is_from_field", {"type", "type", Int, ""}),
    change::addColumn("doc_prod_order", "drf_stoper", {"dept_id", "deptId", Int, ""}),
    change::addColumn("doc_prod_order", "dept_id", {"dept_code", "deptCode", Text, ""}),
    change::addColumn("doc_new_hreestr_reis", "brutto_date", {"tara_local_id", "taraLocalId", Int, ""}),
    change::addColumn("doc_new_hreestr_reis", "material", {"harv_lot_id", "harvLotId", Int, ""}),
    change::addColumn("doc_new_hreestr_reis", "sign_night", {"prod_order_id", "prodOrderId", Int, ""}),
    change::addColumn("doc_new_inmove", "ireestr_local_id", {"prod_order_id", "prodOrderId", Int, ""}),
    change::addColumn("doc_new_inmove", "prod_order_id", {"harv_lot_id", "harvLotId", Int, ""}),
    change::addColumn("doc_new_outcome", "overload_local_id",
                      {"personal_storage_faceacc_id", "personalStorageFaceaccId", Int, ""}),
    change::addColumn("doc_new_outcome", "personal_storage_faceacc_id", {"prod_order_id", "prodOrderId", Int, ""}),
};

// 34: materials of production orders; the navigation code of a harvest lot.
constexpr ColumnDecl kCollsProdOrderMaterialsColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"parent_id", "parentId", Int, "NOT NULL"},
    {"material_id", "materialId", Int, "NOT NULL"},
    {"direction", "direction", Int, "NOT NULL"},
    {"remainder", "remainder", Real, "NOT NULL"},
    {"personal_storage_faceacc_id", "personalStorageFaceaccId", Int, ""},
    {"change_timestamp", "changeTimestamp", DateTime, ""},
};
constexpr TableDecl kCollsProdOrderMaterials{
    "colls_prod_order_materials", kCollsProdOrderMaterialsColumns, {}, {}};

constexpr SchemaChange kV34[] = {
    change::addTable(kCollsProdOrderMaterials, "colls_package_types"),
    change::addColumn("colls_harv_lots", "material_id", {"nav_code", "navCode", Text, ""}),
};

// 35: the barcode of a harvest trip and of an outcome, the lock date of an outcome task.
constexpr SchemaChange kV35[] = {
    change::addColumn("doc_new_hreestr_reis", "status", {"barcode", "barcode", Text, ""}),
    change::addColumn("doc_new_outcome", "doc_num", {"barcode", "barcode", Text, ""}),
    change::addColumn("doc_outcome_task", "locked", {"lock_date", "lockDate", DateTime, ""}),
};

// 36: the incoming type of a store; production orders out of a movement and into a receipt.
constexpr SchemaChange kV36[] = {
    change::addColumn("colls_stores", "harv_income", {"in_type", "inType", Int, "NOT NULL DEFAULT 0"}),
    change::addColumn("doc_new_prod_income", "prod_order_id", {"prod_order_in_id", "prodOrderInId", Int, ""}),
    change::addColumn("doc_new_inmove", "prod_order_id", {"prod_order_out_id", "prodOrderOutId", Int, ""}),
};

// 37: the department of a harvest plan row.
constexpr SchemaChange kV37[] = {
    change::addColumn("colls_harv_plans", "dept_name", {"dept_id", "deptId", Int, ""}),
};

// 38: ticket number series of drivers; a driver's birthday and dismissal.
constexpr ColumnDecl kCollsDriverTiketSeriesColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"driver_id", "driverId", Int, "NOT NULL"},
    {"issued_date", "issuedDate", DateTime, "NOT NULL"},
    {"min", "min", Int, "NOT NULL"},
    {"max", "max", Int, "NOT NULL"},
};
constexpr TableDecl kCollsDriverTiketSeries{
    "colls_driver_tiket_series", kCollsDriverTiketSeriesColumns, {}, {}};

constexpr SchemaChange kV38[] = {
    change::addTable(kCollsDriverTiketSeries, "colls_drivers"),
    change::addColumn("colls_drivers", "agn_id", {"short_birthday", "shortBirthday", Text, ""}),
    change::addColumn("colls_drivers", "short_birthday", {"dismissed", "dismissed", Int, "NOT NULL DEFAULT 0"}),
};

constexpr SchemaVersionDecl kVersions[] = {
    {33, kV33}, {34, kV34}, {35, kV35}, {36, kV36}, {37, kV37}, {38, kV38},
};

constexpr StepOp kStep33[] = {
    op::createTable("colls_personal_storage_faceacc"),
    op::addColumn("doc_new_outcome", "personal_storage_faceacc_id"),
    op::addColumn("colls_fonds", "type"),
    op::addColumn("colls_w_points", "use_lots"),
    op::addColumn("doc_new_hreestr_reis", "tara_local_id"),
    op::addColumn("doc_new_hreestr_reis", "harv_lot_id"),
    op::createTable("colls_harv_lots"),
    op::createTable("colls_package_types"),
    op::createTable("doc_hreestr_boxes"),
    op::addColumn("colls_w_points", "number"),
    op::createTable("sys_global_docnum_reserve"),
    op::createTable("sys_global_docnum_cursor"),
    op::addColumn("doc_prod_order", "dept_id"),
    op::addColumn("doc_prod_order", "dept_code"),
    op::addColumn("doc_new_inmove", "prod_order_id"),
    op::createIndex("ix_doc_hreestr_boxes_pid_local"),
    op::createTable("colls_boxes"),
    op::createTable("doc_inmove_boxes"),
    op::createIndex("ix_doc_inmove_boxes_pid_local"),
    op::addColumn("doc_new_inmove", "harv_lot_id"),
    op::addColumn("doc_new_hreestr_reis", "prod_order_id"),
    op::addColumn("doc_new_outcome", "prod_order_id"),
    op::createTable("doc_prodincome_boxes"),
    op::createIndex("ix_doc_prodincome_boxes_pid_local"),
};

// Steps 34 to 38 make only the changes the file still lacks. (Steps 35 to
// 38 used to stop at the first addition that failed and carry on with the
// upgrade, leaving a file without the columns after it; now an addition that
// is already there is passed over and any other failure fails the upgrade.)
constexpr StepOp kStep34[] = {
    op::createTableIfMissing("colls_prod_order_materials"),
    op::addColumnIfMissing("colls_harv_lots", "nav_code"),
};
constexpr StepOp kStep35[] = {
    op::addColumnIfMissing("doc_new_hreestr_reis", "barcode"),
    op::addColumnIfMissing("doc_new_outcome", "barcode"),
    op::addColumnIfMissing("doc_outcome_task", "lock_date"),
};
constexpr StepOp kStep36[] = {
    op::addColumnIfMissing("colls_stores", "in_type"),
    op::addColumnIfMissing("doc_new_inmove", "prod_order_out_id"),
    op::addColumnIfMissing("doc_new_prod_income", "prod_order_in_id"),
};
constexpr StepOp kStep37[] = {op::addColumnIfMissing("colls_harv_plans", "dept_id")};
constexpr StepOp kStep38[] = {
    op::addColumnIfMissing("colls_drivers", "short_birthday"),
    op::createTable("colls_driver_tiket_series"),
    op::addColumnIfMissing("colls_drivers", "dismissed"),
};

constexpr ScriptedStep kSteps[] = {
    {33, kStep33}, {34, kStep34}, {35, kStep35},
    {36, kStep36}, {37, kStep37}, {38, kStep38},
};

} // namespace v33_38

std::span<const SchemaVersionDecl> schemaVersions33To38() { return v33_38::kVersions; }

void addMigrationSteps33To38(MigrationSteps &steps) { addScriptedSteps(steps, v33_38::kSteps); }

} // namespace vm::db
