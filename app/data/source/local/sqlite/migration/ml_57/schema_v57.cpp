/*
 * Gives the schema of version 57 as one constant list that can be walked from front to back to
 * create a new file. Each table entry pairs a field name with the `kDecl` of its table class, so
 * the description of a table lives in that class and a change there shows here without an edit.
 * The index entries are different: their names and statements are written out in the list itself
 * and must be kept in step with the tables and columns they name. The list is built at compile
 * time, and callers get a view of it through one function.
 */
#include "data/source/local/sqlite/migration/ml_57/schema_v57.h"

#include "data/source/local/sqlite/tables/colls_agnlist.h"
#include "data/source/local/sqlite/tables/colls_boxes.h"
#include "data/source/local/sqlite/tables/colls_cargo_points.h"
#include "data/source/local/sqlite/tables/colls_crops.h"
#include "data/source/local/sqlite/tables/colls_dicmounts.h"
#include "data/source/local/sqlite/tables/colls_docs.h"
#include "data/source/local/sqlite/tables/colls_driver_tiket_series.h"
#include "data/source/local/sqlite/tables/colls_drivers.h"
#include "data/source/local/sqlite/tables/colls_equipment.h"
#include "data/source/local/sqlite/tables/colls_faceacc.h"
#include "data/source/local/sqlite/tables/colls_fonds.h"
#include "data/source/local/sqlite/tables/colls_harv_lots.h"
#include "data/source/local/sqlite/tables/colls_harv_plans.h"
#include "data/source/local/sqlite/tables/colls_mat_groups.h"
#include "data/source/local/sqlite/tables/colls_material_sort_list.h"
#include "data/source/local/sqlite/tables/colls_materials.h"
#include "data/source/local/sqlite/tables/colls_max_vehile_weight.h"
#include "data/source/local/sqlite/tables/colls_package_types.h"
#include "data/source/local/sqlite/tables/colls_parties.h"
#include "data/source/local/sqlite/tables/colls_personal_storage_faceacc.h"
#include "data/source/local/sqlite/tables/colls_prod_order_materials.h"
#include "data/source/local/sqlite/tables/colls_stock_remainders.h"
#include "data/source/local/sqlite/tables/colls_store_oper.h"
#include "data/source/local/sqlite/tables/colls_storeplaces.h"
#include "data/source/local/sqlite/tables/colls_stores.h"
#include "data/source/local/sqlite/tables/colls_tech_list.h"
#include "data/source/local/sqlite/tables/colls_tech_oper.h"
#include "data/source/local/sqlite/tables/colls_w_points.h"
#include "data/source/local/sqlite/tables/colls_work_shifts.h"
#include "data/source/local/sqlite/tables/doc_change_log.h"
#include "data/source/local/sqlite/tables/doc_fgis_mercury.h"
#include "data/source/local/sqlite/tables/doc_hreestr_boxes.h"
#include "data/source/local/sqlite/tables/doc_hreestr_con_groups.h"
#include "data/source/local/sqlite/tables/doc_inmove_boxes.h"
#include "data/source/local/sqlite/tables/doc_ireestr.h"
#include "data/source/local/sqlite/tables/doc_mod_set_dreestr.h"
#include "data/source/local/sqlite/tables/doc_mod_tables.h"
#include "data/source/local/sqlite/tables/doc_new_dreestr.h"
#include "data/source/local/sqlite/tables/doc_new_drivers.h"
#include "data/source/local/sqlite/tables/doc_new_hreestr.h"
#include "data/source/local/sqlite/tables/doc_new_hreestr_reis.h"
#include "data/source/local/sqlite/tables/doc_new_hreestr_ticket.h"
#include "data/source/local/sqlite/tables/doc_new_inmove.h"
#include "data/source/local/sqlite/tables/doc_new_outcome.h"
#include "data/source/local/sqlite/tables/doc_new_parties.h"
#include "data/source/local/sqlite/tables/doc_new_prod_income.h"
#include "data/source/local/sqlite/tables/doc_new_tara_weight_jurn.h"
#include "data/source/local/sqlite/tables/doc_new_weight_corrections.h"
#include "data/source/local/sqlite/tables/doc_outcome_task.h"
#include "data/source/local/sqlite/tables/doc_prod_order.h"
#include "data/source/local/sqlite/tables/doc_prodincome_boxes.h"
#include "data/source/local/sqlite/tables/sys_docnum_tables.h"
#include "data/source/local/sqlite/tables/sys_sending_queue.h"

namespace vm::db {
namespace {

// Shortens a table's entry: `VM_TABLE("docNewDreestr", DocNewDreestr)` becomes
// `tableEntity("docNewDreestr", DocNewDreestr::kDecl)`. The field name is typed by hand and the
// macro does not compare it with the class, so check both when copying a line. `kDecl` has to be
// usable in a constant expression, because the array below is constexpr. Order matters most for
// indexes: SQLite refuses CREATE INDEX on a table that does not exist yet, so `ixDocModUpdateDoc`
// must stay below `docModDocUpdate`. The macro is undefined again after the list, so that it does
// not reach code that follows in the same unit.
#define VM_TABLE(field, Class) tableEntity(field, Class::kDecl)

// Creation order of a new file; an index follows the table it is on.
constexpr SchemaEntity kEntities[] = {
    VM_TABLE("collsWPoints", CollsWPoints),
    VM_TABLE("collsHarvPlans", CollsHarvPlans),
    VM_TABLE("collsCrops", CollsCrops),
    VM_TABLE("collsFaceacc", CollsFaceacc),
    VM_TABLE("collsPersonalStorageFaceacc", CollsPersonalStorageFaceacc),
    VM_TABLE("collsDicmounts", CollsDicmounts),
    VM_TABLE("collsMaterials", CollsMaterials),
    VM_TABLE("collsMaterialSortList", CollsMaterialSortList),
    VM_TABLE("collsMatGroups", CollsMatGroups),
    VM_TABLE("collsWorkShifts", CollsWorkShifts),
    VM_TABLE("collsTechList", CollsTechList),
    VM_TABLE("collsMaxVehileWeight", CollsMaxVehileWeight),
    VM_TABLE("collsDrivers", CollsDrivers),
    VM_TABLE("collsDriverTiketSeries", CollsDriverTiketSeries),
    VM_TABLE("collsAgnlist", CollsAgnlist),
    VM_TABLE("collsEquipment", CollsEquipment),
    VM_TABLE("collsStores", CollsStores),
    VM_TABLE("collsStockRemainders", CollsStockRemainders),
    VM_TABLE("collsStoreplaces", CollsStoreplaces),
    VM_TABLE("collsStoreOper", CollsStoreOper),
    VM_TABLE("collsTechOper", CollsTechOper),
    VM_TABLE("collsFonds", CollsFonds),
    VM_TABLE("collsParties", CollsParties),
    VM_TABLE("collsCargoPoints", CollsCargoPoints),
    VM_TABLE("collsHarvLots", CollsHarvLots),
    VM_TABLE("collsPackageTypes", CollsPackageTypes),
    VM_TABLE("collsProdOrderMaterials", CollsProdOrderMaterials),
    VM_TABLE("collsDocs", CollsDocs),
    VM_TABLE("sysDocnumReserve", SysDocnumReserve),
    VM_TABLE("sysDocnumCursor", SysDocnumCursor),
    VM_TABLE("sysGlobalDocnumReserve", SysGlobalDocnumReserve),
    VM_TABLE("sysGlobalDocnumCursor", SysGlobalDocnumCursor),
    VM_TABLE("docNewDrivers", DocNewDrivers),
    VM_TABLE("docNewParties", DocNewParties),
    VM_TABLE("docNewTaraWeightJurn", DocNewTaraWeightJurn),
    VM_TABLE("docNewWeightCorrections", DocNewWeightCorrections),
    VM_TABLE("docNewProdIncome", DocNewProdIncome),
    VM_TABLE("docProdincomeBoxes", DocProdincomeBoxes),
    indexEntity("ixDocProdincomeBoxesPidLocal", "ix_doc_prodincome_boxes_pid_local",
                "CREATE INDEX IF NOT EXISTS ix_doc_prodincome_boxes_pid_local ON doc_prodincome_boxes (parent_local_id)"),
    VM_TABLE("docProdOrder", DocProdOrder),
    VM_TABLE("docNewHreestr", DocNewHreestr),
    VM_TABLE("docNewDreestr", DocNewDreestr),
    VM_TABLE("docNewHreestrReis", DocNewHreestrReis),
    VM_TABLE("docNewHreestrTicket", DocNewHreestrTicket),
    indexEntity("ixDocNewHreestrTicketPidLocal", "ix_doc_new_hreestr_ticket_pid_local",
                "CREATE INDEX IF NOT EXISTS ix_doc_new_hreestr_ticket_pid_local ON doc_new_hreestr_ticket (pid_local)"),
    VM_TABLE("docHreestrBoxes", DocHreestrBoxes),
    indexEntity("ixDocHreestrBoxesPidLocal", "ix_doc_hreestr_boxes_pid_local",
                "CREATE INDEX IF NOT EXISTS ix_doc_hreestr_boxes_pid_local ON doc_hreestr_boxes (parent_local_id)"),
    VM_TABLE("docHreestrConGroups", DocHreestrConGroups),
    indexEntity("ixDocHreestrConGroupsPidLocal", "ix_doc_hreestr_con_groups_pid_local",
                "CREATE INDEX IF NOT EXISTS ix_doc_hreestr_con_groups_pid_local ON doc_hreestr_con_groups (parent_local_id)"),
    VM_TABLE("collsBoxes", CollsBoxes),
    VM_TABLE("collsFullBoxList", CollsFullBoxList),
    VM_TABLE("docInmoveBoxes", DocInmoveBoxes),
    indexEntity("ixDocInmoveBoxesPidLocal", "ix_doc_inmove_boxes_pid_local",
                "CREATE INDEX IF NOT EXISTS ix_doc_inmove_boxes_pid_local ON doc_inmove_boxes (parent_local_id)"),
    VM_TABLE("docIreestr", DocIreestr),
    VM_TABLE("docNewInmove", DocNewInmove),
    VM_TABLE("docNewOutcome", DocNewOutcome),
    VM_TABLE("docOutcomeTask", DocOutcomeTask),
    VM_TABLE("docFgisMercury", DocFgisMercury),
    VM_TABLE("docModRepaidVsd", DocModRepaidVsd),
    VM_TABLE("sysSendingQueue", SysSendingQueue),
    VM_TABLE("sysSendingShortQueue", SysSendingShortQueue),
    VM_TABLE("docModHreestrreisSetDreestr", DocModHreestrreisSetDreestr),
    VM_TABLE("docModProdIncomeSetDreestr", DocModProdIncomeSetDreestr),
    VM_TABLE("docModInmoveSetDreestr", DocModInmoveSetDreestr),
    VM_TABLE("docModIntroduce", DocModIntroduce),
    indexEntity("ixDocModIntroduceDoc", "ix_doc_mod_introduce_doc",
                "CREATE INDEX IF NOT EXISTS ix_doc_mod_introduce_doc ON doc_mod_introduce (doc_type, doc_local_id)"),
    VM_TABLE("docModDocDelete", DocModDocDelete),
    VM_TABLE("docModDocUpdate", DocModDocUpdate),
    indexEntity("ixDocModUpdateDoc", "ix_doc_mod_update_doc",
                "CREATE INDEX IF NOT EXISTS ix_doc_mod_update_doc ON doc_mod_doc_update (doc_type, doc_local_id)"),
    VM_TABLE("docChangeLog", DocChangeLog),
};

#undef VM_TABLE

} // namespace

// The span looks straight into the constant array, so nothing is copied or allocated, it stays
// valid for the whole run, and it can be asked for even while other statics are being initialised.
// Its order is the creation order and has to be kept by whoever runs it: taken out of order, the
// statement for `ix_doc_hreestr_boxes_pid_local` could come before `doc_hreestr_boxes` exists and
// fail. The index statements say IF NOT EXISTS, which goes by the name alone: where an index of
// that name is already present, SQLite leaves it as it is, even if its columns differ.
std::span<const SchemaEntity> schemaV57Entities() { return kEntities; }

} // namespace vm::db
