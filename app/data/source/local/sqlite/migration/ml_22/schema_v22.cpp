/*
 * Describes the whole version-22 database as constant data, and hands it out as a single schema
 * version made up of table additions alone. Each table is an array of columns plus a declaration
 * that joins the array to the table's name; the declarations are then listed once, in creation
 * order, and that list becomes the content of version 22. The step to version 22 takes its
 * definitions from here, both for the tables and columns it adds and for the cells it reads and
 * writes by column name. Nothing here runs SQL or holds state that changes.
 */
#include "data/source/local/sqlite/migration/history_versions.h"

// Schema version 22 in full: 46 tables, no index, in creation order. Every
// later version is told as its changes against this one. Frozen: a later
// change of the schema never edits this file.

namespace vm::db {
// Named, not anonymous: the build joins several files into one unit.
namespace v22 {

using enum ValueType;

// Each entry gives the column's name in the database, a camel-case name, the value type and the
// constraint text for SQL. An empty constraint means that the column accepts null, as dicmount_id
// does here; the other columns of this table demand a value.
constexpr ColumnDecl kCollsWPointsColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"name", "name", Text, "NOT NULL"},
    {"description", "description", Text, "NOT NULL"},
    {"zsk_id", "zskId", Int, "NOT NULL"},
    {"zsk_name", "zskName", Text, "NOT NULL"},
    {"jurperson_id", "jurpersonId", Int, "NOT NULL"},
    {"jurperson_code", "jurpersonCode", Text, "NOT NULL"},
    {"jurperson_name", "jurpersonName", Text, "NOT NULL"},
    {"dicmount_id", "dicmountId", Int, ""},
    {"dept_code", "deptCode", Text, "NOT NULL"},
    {"dept_name", "deptName", Text, "NOT NULL"},
    {"agn_id", "agnId", Int, "NOT NULL"},
};
constexpr TableDecl kCollsWPoints{"colls_w_points", kCollsWPointsColumns, {}, {}};

// crop_zsk is the column that block 2 casts to its declared type, and dept_name is added by block
// 15. Both accept null, so dept_name needs no default and rows older than version 15 simply hold
// null in it.
constexpr ColumnDecl kCollsHarvPlansColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"field_id", "fieldId", Int, "NOT NULL"},
    {"field_num", "fieldNum", Text, "NOT NULL"},
    {"crop_zsk", "cropZsk", Int, ""},
    {"dept_name", "deptName", Text, ""},
    {"harv_material", "harvMaterial", Int, ""},
};
constexpr TableDecl kCollsHarvPlans{"colls_harv_plans", kCollsHarvPlansColumns, {}, {}};

// All three columns are required, ks_id included, whereas the column of the same name in
// colls_mat_groups may be null.
constexpr ColumnDecl kCollsCropsColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"name", "name", Text, "NOT NULL"},
    {"ks_id", "ksId", Int, "NOT NULL"},
};
constexpr TableDecl kCollsCrops{"colls_crops", kCollsCropsColumns, {}, {}};

// doc_open and fac_name are the columns that block 3 rebuilds the table for, one rebuild each. The
// casts go to the type given here, so this Text decides what the copied values become.
constexpr ColumnDecl kCollsFaceaccColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"agent_id", "agentId", Int, "NOT NULL"},
    {"fac_num", "facNum", Int, "NOT NULL"},
    {"open_date", "openDate", DateTime, "NOT NULL"},
    {"doc_open", "docOpen", Text, ""},
    {"fac_name", "facName", Text, ""},
};
constexpr TableDecl kCollsFaceacc{"colls_faceacc", kCollsFaceaccColumns, {}, {}};

// mast_dicn and reculc_coef may be null while the rest are required. The spelling havest_use is
// the column's name in the database, so SQL has to use it letter for letter.
constexpr ColumnDecl kCollsDicmountsColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"dmcode", "dmcode", Text, "NOT NULL"},
    {"sign_main", "signMain", Int, "NOT NULL"},
    {"mast_dicn", "mastDicn", Int, ""},
    {"reculc_coef", "reculcCoef", Int, ""},
    {"dicn_categ", "dicnCateg", Int, "NOT NULL"},
    {"havest_use", "havestUse", Int, "NOT NULL"},
};
constexpr TableDecl kCollsDicmounts{"colls_dicmounts", kCollsDicmountsColumns, {}, {}};

// is_from_field joins this table in block 18. It is NOT NULL, so it needs its DEFAULT 0: a
// material stored by version 17 reads 0 after the upgrade instead of making the ALTER TABLE fail.
constexpr ColumnDecl kCollsMaterialsColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"material_grp", "materialGrp", Int, "NOT NULL"},
    {"matname", "matname", Text, "NOT NULL"},
    {"dicmnt_id", "dicmntId", Int, "NOT NULL"},
    {"dmcode", "dmcode", Text, "NOT NULL"},
    {"crop_id", "cropId", Int, "NOT NULL"},
    {"is_from_field", "isFromField", Int, "NOT NULL DEFAULT 0"},
};
constexpr TableDecl kCollsMaterials{"colls_materials", kCollsMaterialsColumns, {}, {}};

// ks_id and ch_date accept null, so a group can be stored with just its id and name.
constexpr ColumnDecl kCollsMatGroupsColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"name", "name", Text, "NOT NULL"},
    {"ks_id", "ksId", Int, ""},
    {"ch_date", "chDate", DateTime, ""},
};
constexpr TableDecl kCollsMatGroups{"colls_mat_groups", kCollsMatGroupsColumns, {}, {}};

// timefrom and timeto are Text, not DateTime, so SQLite compares them as strings. The table does
// not check their format or that one precedes the other.
constexpr ColumnDecl kCollsWorkShiftsColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"zsk_id", "zskId", Int, "NOT NULL"},
    {"shift_numb", "shiftNumb", Int, "NOT NULL"},
    {"timefrom", "timefrom", Text, "NOT NULL"},
    {"timeto", "timeto", Text, "NOT NULL"},
    {"sign_night", "signNight", Int, "NOT NULL"},
};
constexpr TableDecl kCollsWorkShifts{"colls_work_shifts", kCollsWorkShiftsColumns, {}, {}};

// prodName is camel case in the database too, unlike its neighbours, and prod_name would not find
// it. Block 4 rebuilds the table to cast sdept_name and adds agn_id, which accepts null and so
// needs no default for older rows.
constexpr ColumnDecl kCollsTechListColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"classname", "classname", Text, "NOT NULL"},
    {"regnumb", "regnumb", Text, "NOT NULL"},
    {"tech_model_name", "techModelName", Text, "NOT NULL"},
    {"prodName", "prodName", Text, ""},
    {"rfid", "rfid", Text, ""},
    {"inv_numb", "invNumb", Text, ""},
    {"sdept_name", "sdeptName", Text, ""},
    {"form_unit", "formUnit", Int, "NOT NULL"},
    {"is_field_work", "isFieldWork", Int, "NOT NULL"},
    {"is_transport", "isTransport", Int, "NOT NULL"},
    {"harvbunk_vol", "harvbunkVol", Real, ""},
    {"agn_id", "agnId", Int, ""},
};
constexpr TableDecl kCollsTechList{"colls_tech_list", kCollsTechListColumns, {}, {}};

// lic, lic_date and agn_id may be null here, while doc_new_drivers demands lic_ser, lic_number,
// lic_date and agn_id. A row from this table may therefore lack values that a row there must have.
constexpr ColumnDecl kCollsDriversColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"driverfio", "driverfio", Text, "NOT NULL"},
    {"drv_tabnumb", "drvTabnumb", Text, ""},
    {"key_numb", "keyNumb", Text, ""},
    {"sign_fired", "signFired", Int, "NOT NULL"},
    {"lic", "lic", Text, ""},
    {"lic_date", "licDate", DateTime, ""},
    {"agn_id", "agnId", Int, ""},
};
constexpr TableDecl kCollsDrivers{"colls_drivers", kCollsDriversColumns, {}, {}};

// address comes with block 4 and dept_id with block 18, both open to null. Of the columns inn,
// kpp, ogrn and okpo, ogrn alone is required, so an insert without it fails.
constexpr ColumnDecl kCollsAgnlistColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"agn_name", "agnName", Text, "NOT NULL"},
    {"agn_fullname", "agnFullname", Text, "NOT NULL"},
    {"address", "address", Text, ""},
    {"inn", "inn", Text, ""},
    {"kpp", "kpp", Text, ""},
    {"ogrn", "ogrn", Text, "NOT NULL"},
    {"okpo", "okpo", Text, ""},
    {"sign_carrier", "signCarrier", Int, "NOT NULL"},
    {"phone", "phone", Text, ""},
    {"orgid", "orgid", Int, "NOT NULL"},
    {"dept_id", "deptId", Int, ""},
};
constexpr TableDecl kCollsAgnlist{"colls_agnlist", kCollsAgnlistColumns, {}, {}};

// tech_id has no REFERENCES clause, so SQLite neither checks that its target exists nor removes
// these rows when the target goes.
constexpr ColumnDecl kCollsEquipmentColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"tech_id", "techId", Int, "NOT NULL"},
    {"equip_note", "equipNote", Text, ""},
};
constexpr TableDecl kCollsEquipment{"colls_equipment", kCollsEquipmentColumns, {}, {}};

// Several blocks widened this table: description comes from block 3, type_name, type and
// harv_income from block 6, cell_control from block 11. The two required ones among them,
// harv_income and cell_control, carry DEFAULT 0 for the rows that were there before; the others
// are null in such rows.
constexpr ColumnDecl kCollsStoresColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"sign_lock", "signLock", Int, "NOT NULL"},
    {"tech_id", "techId", Int, ""},
    {"st_num", "stNum", Text, "NOT NULL"},
    {"description", "description", Text, ""},
    {"type_name", "typeName", Text, ""},
    {"type", "type", Int, ""},
    {"cell_control", "cellControl", Int, "NOT NULL DEFAULT 0"},
    {"harv_income", "harvIncome", Int, "NOT NULL DEFAULT 0"},
};
constexpr TableDecl kCollsStores{"colls_stores", kCollsStoresColumns, {}, {}};

// parentId is written in camel case in the database itself, so a query for parent_id fails. It has
// no REFERENCES clause, and therefore deleting its target leaves these rows in place. Block 11
// creates the table whole, which is why its required columns need no defaults.
constexpr ColumnDecl kCollsStoreplacesColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"parentId", "parentId", Int, "NOT NULL"},
    {"num", "num", Int, "NOT NULL"},
    {"vol", "vol", Int, "NOT NULL"},
    {"description", "description", Text, ""},
};
constexpr TableDecl kCollsStoreplaces{"colls_storeplaces", kCollsStoreplacesColumns, {}, {}};

// sign_ext and sign_inc are required and have no default, so an insert has to name both even when
// their value is 0.
constexpr ColumnDecl kCollsStoreOperColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"opername", "opername", Text, "NOT NULL"},
    {"sign_ext", "signExt", Int, "NOT NULL"},
    {"sign_inc", "signInc", Int, "NOT NULL"},
};
constexpr TableDecl kCollsStoreOper{"colls_store_oper", kCollsStoreOperColumns, {}, {}};

// stoper_id may be null and is not a declared foreign key, so a value in it can point to a row
// that does not exist.
constexpr ColumnDecl kCollsTechOperColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"opername", "opername", Text, "NOT NULL"},
    {"stoper_id", "stoperId", Int, ""},
};
constexpr TableDecl kCollsTechOper{"colls_tech_oper", kCollsTechOperColumns, {}, {}};

// Block 18 adds year_str and is_from_field. Older rows then hold null in the first and 0 in the
// second, so a missing year can be told from a given one, but a 0 that was filled in looks the
// same as a stored 0.
constexpr ColumnDecl kCollsFondsColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"fnd_name", "fndName", Text, "NOT NULL"},
    {"fnd_num", "fndNum", Int, "NOT NULL"},
    {"year_str", "yearStr", Text, ""},
    {"is_from_field", "isFromField", Int, "NOT NULL DEFAULT 0"},
};
constexpr TableDecl kCollsFonds{"colls_fonds", kCollsFondsColumns, {}, {}};

// The columns are all required. The agent column is called agn here and agn_id in doc_new_parties,
// so SQL written for one table does not fit the other unchanged.
constexpr ColumnDecl kCollsPartiesColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"jurperson", "jurperson", Int, "NOT NULL"},
    {"numb", "numb", Int, "NOT NULL"},
    {"income_date", "incomeDate", DateTime, "NOT NULL"},
    {"agn", "agn", Int, "NOT NULL"},
    {"fond", "fond", Int, "NOT NULL"},
};
constexpr TableDecl kCollsParties{"colls_parties", kCollsPartiesColumns, {}, {}};

// next_num is required while reserved_num may be null. The table sets no UNIQUE rule on doctype
// with docpref, so two rows for the same pair are accepted by the database and code that expects
// one has to see to it itself.
constexpr ColumnDecl kCollsDocsColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"doctype", "doctype", Int, "NOT NULL"},
    {"docpref", "docpref", Text, "NOT NULL"},
    {"next_num", "nextNum", Int, "NOT NULL"},
    {"reserved_num", "reservedNum", Int, ""},
    {"main_table", "mainTable", Text, "NOT NULL"},
    {"unit_name", "unitName", Text, "NOT NULL"},
    {"unit_id", "unitId", Int, "NOT NULL"},
};
constexpr TableDecl kCollsDocs{"colls_docs", kCollsDocsColumns, {}, {}};

// A row ties a min and a max to a document type and prefix. Nothing in the table demands that min
// is not above max, or that two ranges of the same pair do not overlap. AUTOINCREMENT keeps an id
// from being used again after its row is deleted.
constexpr ColumnDecl kSysDocnumReserveColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"doctype", "doctype", Int, "NOT NULL"},
    {"docpref", "docpref", Text, "NOT NULL"},
    {"min", "min", Int, "NOT NULL"},
    {"max", "max", Int, "NOT NULL"},
};
constexpr TableDecl kSysDocnumReserve{"sys_docnum_reserve", kSysDocnumReserveColumns, {}, {}};

// Carries the same doctype and docpref columns as sys_docnum_reserve plus one number, cur. The two
// tables are not linked by a foreign key, so deleting a range leaves the matching cursor row
// behind.
constexpr ColumnDecl kSysDocnumCursorColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"doctype", "doctype", Int, "NOT NULL"},
    {"docpref", "docpref", Text, "NOT NULL"},
    {"cur", "cur", Int, "NOT NULL"},
};
constexpr TableDecl kSysDocnumCursor{"sys_docnum_cursor", kSysDocnumCursorColumns, {}, {}};

// server_id is UNIQUE yet accepts null, and SQLite treats nulls as different from one another. Any
// number of rows can thus wait without a server id, while the same id given to two rows is
// refused. The same pattern returns in the document tables below.
constexpr ColumnDecl kDocNewDriversColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"server_id", "serverId", Int, "UNIQUE"},
    {"sending_timestamp", "sendingTimestamp", DateTime, ""},
    {"status", "status", Int, "NOT NULL"},
    {"zsk_id", "zskId", Int, ""},
    {"fio", "fio", Text, "NOT NULL"},
    {"fname", "fname", Text, ""},
    {"lname", "lname", Text, ""},
    {"sname", "sname", Text, ""},
    {"agn_id", "agnId", Int, "NOT NULL"},
    {"lic_ser", "licSer", Text, "NOT NULL"},
    {"lic_number", "licNumber", Text, "NOT NULL"},
    {"lic_date", "licDate", DateTime, "NOT NULL"},
    {"sign_fired", "signFired", Int, "NOT NULL"},
    {"key_numb", "keyNumb", Text, ""},
    {"error", "error", Text, ""},
};
constexpr TableDecl kDocNewDrivers{"doc_new_drivers", kDocNewDriversColumns, {}, {}};

// zsk_id is required here though doc_new_drivers leaves it open. sending_timestamp and error have
// no default, so they read null until a value is written.
constexpr ColumnDecl kDocNewPartiesColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"server_id", "serverId", Int, "UNIQUE"},
    {"sending_timestamp", "sendingTimestamp", DateTime, ""},
    {"status", "status", Int, "NOT NULL"},
    {"zsk_id", "zskId", Int, "NOT NULL"},
    {"jurperson", "jurperson", Int, "NOT NULL"},
    {"agn_id", "agnId", Int, "NOT NULL"},
    {"fond", "fond", Int, "NOT NULL"},
    {"income_date", "incomeDate", DateTime, "NOT NULL"},
    {"error", "error", Text, ""},
};
constexpr TableDecl kDocNewParties{"doc_new_parties", kDocNewPartiesColumns, {}, {}};

// driver and driver_local both accept null, and no rule asks for one of them to be filled. There
// is no error column, unlike in doc_new_parties, so shared code must not count on finding one.
// hide falls back to 0 when an insert leaves it out.
constexpr ColumnDecl kDocNewTaraWeightJurnColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"server_id", "serverId", Int, "UNIQUE"},
    {"sending_timestamp", "sendingTimestamp", DateTime, ""},
    {"status", "status", Int, "NOT NULL"},
    {"zsk_id", "zskId", Int, "NOT NULL"},
    {"wshift", "wshift", Int, "NOT NULL"},
    {"userid", "userid", Int, "NOT NULL"},
    {"transport", "transport", Int, "NOT NULL"},
    {"trailer", "trailer", Int, ""},
    {"driver", "driver", Int, ""},
    {"driver_local", "driverLocal", Int, ""},
    {"wdate", "wdate", DateTime, "NOT NULL"},
    {"wval", "wval", Real, "NOT NULL"},
    {"whift_date", "whiftDate", DateTime, ""},
    {"scomment", "scomment", Text, ""},
    {"hide", "hide", Int, "NOT NULL DEFAULT 0"},
};
constexpr TableDecl kDocNewTaraWeightJurn{"doc_new_tara_weight_jurn", kDocNewTaraWeightJurnColumns, {}, {}};

// Neither zsk_id nor error exists in this table. Both weights are Real and required, and
// save_timestamp has no default, so the writer has to supply the time itself.
constexpr ColumnDecl kDocNewWeightCorrectionsColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"server_id", "serverId", Int, "UNIQUE"},
    {"sending_timestamp", "sendingTimestamp", DateTime, ""},
    {"status", "status", Int, "NOT NULL"},
    {"t_weight", "tWeight", Real, "NOT NULL"},
    {"ch_weight", "chWeight", Real, "NOT NULL"},
    {"save_timestamp", "saveTimestamp", DateTime, "NOT NULL"},
};
constexpr TableDecl kDocNewWeightCorrections{"doc_new_weight_corrections", kDocNewWeightCorrectionsColumns, {}, {}};

// The order here is that of a newly created table. ALTER TABLE puts an added column last, so in a
// file upgraded from version 21 sign_del follows change_timestamp, though it stands before
// create_timestamp here. SQL must therefore name its columns and not count positions.
// create_timestamp, change_timestamp and sign_del have defaults because blocks 6, 18 and 22 add
// them to tables that may hold rows.
constexpr ColumnDecl kDocNewProdIncomeColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"server_id", "serverId", Int, "UNIQUE"},
    {"sending_timestamp", "sendingTimestamp", DateTime, ""},
    {"status", "status", Int, "NOT NULL"},
    {"doc_type", "docType", Int, "NOT NULL"},
    {"doc_date", "docDate", DateTime, "NOT NULL"},
    {"doc_pref", "docPref", Text, "NOT NULL"},
    {"doc_num", "docNum", Int, "NOT NULL"},
    {"techlist", "techlist", Int, ""},
    {"material", "material", Int, ""},
    {"dicmount", "dicmount", Int, ""},
    {"p_store", "pStore", Int, ""},
    {"h_store", "hStore", Int, ""},
    {"p_stoper_in", "pStoperIn", Int, ""},
    {"p_stoper_out", "pStoperOut", Int, ""},
    {"h_stoper_in", "hStoperIn", Int, ""},
    {"jurperson", "jurperson", Int, "NOT NULL"},
    {"zsk", "zsk", Int, "NOT NULL"},
    {"transport", "transport", Int, ""},
    {"trailer", "trailer", Int, ""},
    {"driver", "driver", Int, ""},
    {"driver_local", "driverLocal", Int, ""},
    {"brutto", "brutto", Real, ""},
    {"tara", "tara", Real, ""},
    {"tara_jrn", "taraJrn", Int, ""},
    {"tara_jrn_local", "taraJrnLocal", Int, ""},
    {"netto", "netto", Real, ""},
    {"brutto_date", "bruttoDate", DateTime, ""},
    {"tara_date", "taraDate", DateTime, ""},
    {"techoper", "techoper", Int, ""},
    {"party", "party", Int, ""},
    {"party_local", "partyLocal", Int, ""},
    {"work_shift", "workShift", Int, "NOT NULL"},
    {"user_id", "userId", Int, "NOT NULL"},
    {"prod_order_id", "prodOrderId", Int, ""},
    {"dreestr_local_id", "dreestrLocalId", Int, ""},
    {"ireestr_local_id", "ireestrLocalId", Int, ""},
    {"error", "error", Text, ""},
    {"lock_date", "lockDate", DateTime, ""},
    {"sign_del", "signDel", Int, "NOT NULL DEFAULT 0"},
    {"create_timestamp", "createTimestamp", DateTime, "NOT NULL DEFAULT 1657007850"},
    {"change_timestamp", "changeTimestamp", DateTime, "NOT NULL DEFAULT 1657007850"},
};
constexpr TableDecl kDocNewProdIncome{"doc_new_prod_income", kDocNewProdIncomeColumns, {}, {}};

// The id is a plain primary key without AUTOINCREMENT, and the table has no server_id,
// sending_timestamp or error, unlike the doc_new tables around it. Block 5 creates it in this
// form, so its required columns need no defaults for older rows.
constexpr ColumnDecl kDocProdOrderColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"zsk_id", "zskId", Int, "NOT NULL"},
    {"tech_id", "techId", Int, "NOT NULL"},
    {"tech_oper_id", "techOperId", Int, "NOT NULL"},
    {"date_from", "dateFrom", DateTime, ""},
    {"date_to", "dateTo", DateTime, ""},
    {"plan_val", "planVal", Int, ""},
    {"crop_id", "cropId", Int, "NOT NULL"},
    {"close_date", "closeDate", DateTime, ""},
    {"open_date", "openDate", DateTime, ""},
    {"order_num", "orderNum", Int, "NOT NULL"},
    {"order_status", "orderStatus", Int, ""},
    {"agn_id", "agnId", Int, ""},
    {"fond_id", "fondId", Int, ""},
    {"def_prod_store", "defProdStore", Int, ""},
    {"def_out_store", "defOutStore", Int, ""},
    {"drf_stoper", "drfStoper", Int, ""},
};
constexpr TableDecl kDocProdOrder{"doc_prod_order", kDocProdOrderColumns, {}, {}};

// doc_type, doc_pref and doc_num accept null here, while doc_new_prod_income requires them. Block
// 12 adds them without a default, so older rows have none of the three and readers must cope with
// a document that has no number.
constexpr ColumnDecl kDocNewHreestrColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"server_id", "serverId", Int, "UNIQUE"},
    {"sending_timestamp", "sendingTimestamp", DateTime, ""},
    {"status", "status", Int, "NOT NULL"},
    {"zsk_id", "zskId", Int, "NOT NULL"},
    {"wshift", "wshift", Int, "NOT NULL"},
    {"doc_type", "docType", Int, ""},
    {"doc_pref", "docPref", Text, ""},
    {"doc_num", "docNum", Int, ""},
    {"whift_date", "whiftDate", DateTime, "NOT NULL"},
    {"weight_user", "weightUser", Int, "NOT NULL"},
    {"stoper", "stoper", Int, "NOT NULL"},
    {"error", "error", Text, ""},
    {"change_timestamp", "changeTimestamp", DateTime, "NOT NULL DEFAULT 1657007850"},
};
constexpr TableDecl kDocNewHreestr{"doc_new_hreestr", kDocNewHreestrColumns, {}, {}};

// Among the doc_new tables this one alone has an id without AUTOINCREMENT. SQLite may then give
// the id of a deleted last row to a new one. Three doc_mod tables below refer to this id with ON
// DELETE CASCADE, so with foreign keys enforced their rows go with the old document and do not
// attach to its successor. reestr_type has DEFAULT 0 because block 7 adds it to existing rows.
constexpr ColumnDecl kDocNewDreestrColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY"},
    {"server_id", "serverId", Int, "UNIQUE"},
    {"sending_timestamp", "sendingTimestamp", DateTime, ""},
    {"status", "status", Int, "NOT NULL"},
    {"zsk_id", "zskId", Int, "NOT NULL"},
    {"jurperson", "jurperson", Int, "NOT NULL"},
    {"doc_type", "docType", Int, "NOT NULL"},
    {"doc_date", "docDate", DateTime, "NOT NULL"},
    {"doc_pref", "docPref", Text, "NOT NULL"},
    {"doc_num", "docNum", Int, "NOT NULL"},
    {"doc_status", "docStatus", Int, "NOT NULL"},
    {"reestr_type", "reestrType", Int, "NOT NULL DEFAULT 0"},
    {"error", "error", Text, ""},
    {"lock_date", "lockDate", DateTime, ""},
    {"change_timestamp", "changeTimestamp", DateTime, "NOT NULL DEFAULT 1657007850"},
    {"create_timestamp", "createTimestamp", DateTime, "NOT NULL DEFAULT 1657007850"},
};
constexpr TableDecl kDocNewDreestr{"doc_new_dreestr", kDocNewDreestrColumns, {}, {}};

// Both id and server_id serve as parent keys for doc_new_hreestr_ticket. SQLite demands that a
// parent key be a primary key or unique, so the UNIQUE on server_id is needed for that reference
// and not just against duplicates. dicmount is required here though the income, inmove and outcome
// tables let it be null.
constexpr ColumnDecl kDocNewHreestrReisColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"server_id", "serverId", Int, "UNIQUE"},
    {"sending_timestamp", "sendingTimestamp", DateTime, ""},
    {"status", "status", Int, "NOT NULL"},
    {"zsk_id", "zskId", Int, "NOT NULL"},
    {"jurperson", "jurperson", Int, "NOT NULL"},
    {"pid", "pid", Int, ""},
    {"pid_local", "pidLocal", Int, ""},
    {"fond", "fond", Int, ""},
    {"agn", "agn", Int, ""},
    {"transport", "transport", Int, ""},
    {"trailer", "trailer", Int, ""},
    {"driver", "driver", Int, ""},
    {"driver_local", "driverLocal", Int, ""},
    {"storage", "storage", Int, ""},
    {"brutto", "brutto", Real, ""},
    {"brutto_date", "bruttoDate", DateTime, ""},
    {"tara", "tara", Real, ""},
    {"tara_date", "taraDate", DateTime, ""},
    {"netto", "netto", Real, ""},
    {"material", "material", Int, ""},
    {"dicmount", "dicmount", Int, "NOT NULL"},
    {"sign_auto_ststus", "signAutoStstus", Int, "NOT NULL"},
    {"dreestr_id", "dreestrId", Int, ""},
    {"dreestr_local_id", "dreestrLocalId", Int, ""},
    {"sign_night", "signNight", Int, "NOT NULL"},
    {"error", "error", Text, ""},
    {"lock_date", "lockDate", DateTime, ""},
    {"sign_del", "signDel", Int, "NOT NULL DEFAULT 0"},
    {"create_timestamp", "createTimestamp", DateTime, "NOT NULL DEFAULT 1657007850"},
    {"change_timestamp", "changeTimestamp", DateTime, "NOT NULL DEFAULT 1657007850"},
};
constexpr TableDecl kDocNewHreestrReis{"doc_new_hreestr_reis", kDocNewHreestrReisColumns, {}, {}};

// A ticket can hang on its parent by pid, the parent's server id, or by pid_local, its local id.
// Deleting the parent removes the ticket through whichever link is set; a link that is null is not
// checked. SQLite enforces these clauses only on a connection that has foreign keys switched on.
constexpr ColumnDecl kDocNewHreestrTicketColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"server_id", "serverId", Int, "UNIQUE"},
    {"sending_timestamp", "sendingTimestamp", DateTime, ""},
    {"status", "status", Int, "NOT NULL"},
    {"zsk_id", "zskId", Int, "NOT NULL"},
    {"jurperson", "jurperson", Int, "NOT NULL"},
    {"pid", "pid", Int, "REFERENCES doc_new_hreestr_reis(server_id)ON DELETE CASCADE"},
    {"pid_local", "pidLocal", Int, "REFERENCES doc_new_hreestr_reis(id)ON DELETE CASCADE"},
    {"field_id", "fieldId", Int, "NOT NULL"},
    {"tech_id", "techId", Int, "NOT NULL"},
    {"driver", "driver", Int, ""},
    {"driver_local", "driverLocal", Int, ""},
    {"bunker_fill", "bunkerFill", Real, "NOT NULL"},
    {"culc_weight", "culcWeight", Real, "NOT NULL"},
    {"talon_numb", "talonNumb", Int, "NOT NULL"},
    {"unload_date", "unloadDate", DateTime, ""},
    {"snote", "snote", Text, ""},
    {"b_driver", "bDriver", Int, ""},
    {"b_driver_local", "bDriverLocal", Int, ""},
    {"error", "error", Text, ""},
    {"lock_date", "lockDate", DateTime, ""},
    {"sign_del", "signDel", Int, "NOT NULL DEFAULT 0"},
    {"change_timestamp", "changeTimestamp", DateTime, "NOT NULL DEFAULT 1657007850"},
};
constexpr TableDecl kDocNewHreestrTicket{"doc_new_hreestr_ticket", kDocNewHreestrTicketColumns, {}, {}};

// change_timestamp is required but has no default, unlike in the tables that got it through an
// added column. Block 19 creates this table whole, so there were no rows to fill; an insert that
// leaves the time out fails.
constexpr ColumnDecl kDocIreestrColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"server_id", "serverId", Int, "UNIQUE"},
    {"sending_timestamp", "sendingTimestamp", DateTime, ""},
    {"status", "status", Int, "NOT NULL"},
    {"zsk_id", "zskId", Int, "NOT NULL"},
    {"wshift_id", "wshiftId", Int, "NOT NULL"},
    {"doc_date", "docDate", DateTime, "NOT NULL"},
    {"weight_user_id", "weightUserId", Int, "NOT NULL"},
    {"error", "error", Text, ""},
    {"change_timestamp", "changeTimestamp", DateTime, "NOT NULL"},
};
constexpr TableDecl kDocIreestr{"doc_ireestr", kDocIreestrColumns, {}, {}};

// zsk_from and zsk_to are both required, whereas doc_new_outcome lets either be null. Block 6 adds
// create_timestamp and dreestr_local_id, block 18 change_timestamp, block 19 ireestr_local_id,
// block 20 lock_date and block 22 sign_del. The ones marked NOT NULL carry the default that this
// needs.
constexpr ColumnDecl kDocNewInmoveColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"server_id", "serverId", Int, "UNIQUE"},
    {"sending_timestamp", "sendingTimestamp", DateTime, ""},
    {"status", "status", Int, "NOT NULL"},
    {"doc_type", "docType", Int, "NOT NULL"},
    {"doc_date", "docDate", DateTime, "NOT NULL"},
    {"doc_pref", "docPref", Text, "NOT NULL"},
    {"doc_num", "docNum", Int, "NOT NULL"},
    {"material", "material", Int, ""},
    {"dicmount", "dicmount", Int, ""},
    {"st_from", "stFrom", Int, ""},
    {"st_to", "stTo", Int, ""},
    {"stoper_from", "stoperFrom", Int, ""},
    {"stoper_to", "stoperTo", Int, ""},
    {"jurperson", "jurperson", Int, "NOT NULL"},
    {"zsk_from", "zskFrom", Int, "NOT NULL"},
    {"zsk_to", "zskTo", Int, "NOT NULL"},
    {"cell_from", "cellFrom", Int, ""},
    {"cell_to", "cellTo", Int, ""},
    {"transport", "transport", Int, ""},
    {"trailer", "trailer", Int, ""},
    {"driver", "driver", Int, ""},
    {"driver_local", "driverLocal", Int, ""},
    {"brutto", "brutto", Real, ""},
    {"brutto_date", "bruttoDate", DateTime, ""},
    {"tara", "tara", Real, ""},
    {"tara_jrn", "taraJrn", Int, ""},
    {"tara_jrn_local", "taraJrnLocal", Int, ""},
    {"tara_date", "taraDate", DateTime, ""},
    {"netto", "netto", Real, ""},
    {"party_fond", "partyFond", Int, ""},
    {"party_agn", "partyAgn", Int, ""},
    {"party", "party", Int, ""},
    {"party_local", "partyLocal", Int, ""},
    {"work_shift", "workShift", Int, "NOT NULL"},
    {"user_id", "userId", Int, "NOT NULL"},
    {"dreestr_local_id", "dreestrLocalId", Int, ""},
    {"ireestr_local_id", "ireestrLocalId", Int, ""},
    {"error", "error", Text, ""},
    {"lock_date", "lockDate", DateTime, ""},
    {"sign_del", "signDel", Int, "NOT NULL DEFAULT 0"},
    {"create_timestamp", "createTimestamp", DateTime, "NOT NULL DEFAULT 1657007850"},
    {"change_timestamp", "changeTimestamp", DateTime, "NOT NULL DEFAULT 1657007850"},
};
constexpr TableDecl kDocNewInmove{"doc_new_inmove", kDocNewInmoveColumns, {}, {}};

// There is no create_timestamp here, although doc_new_inmove and doc_new_prod_income have one, so
// a query shared by the three must not ask for it. Block 22 rebuilds the table to cast zsk_from,
// which leaves the columns in this order even in an upgraded file, whatever order earlier
// additions gave them.
constexpr ColumnDecl kDocNewOutcomeColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"server_id", "serverId", Int, "UNIQUE"},
    {"sending_timestamp", "sendingTimestamp", DateTime, ""},
    {"status", "status", Int, "NOT NULL"},
    {"doc_type", "docType", Int, "NOT NULL"},
    {"doc_date", "docDate", DateTime, "NOT NULL"},
    {"doc_pref", "docPref", Text, "NOT NULL"},
    {"doc_num", "docNum", Int, "NOT NULL"},
    {"material", "material", Int, ""},
    {"dicmount", "dicmount", Int, ""},
    {"st_from", "stFrom", Int, ""},
    {"stoper", "stoper", Int, ""},
    {"agn_to", "agnTo", Int, ""},
    {"jurperson_from", "jurpersonFrom", Int, "NOT NULL"},
    {"zsk_from", "zskFrom", Int, ""},
    {"zsk_to", "zskTo", Int, ""},
    {"cell_from", "cellFrom", Int, ""},
    {"transport", "transport", Int, ""},
    {"trailer", "trailer", Int, ""},
    {"driver", "driver", Int, ""},
    {"driver_local", "driverLocal", Int, ""},
    {"brutto", "brutto", Real, ""},
    {"brutto_date", "bruttoDate", DateTime, ""},
    {"tara", "tara", Real, ""},
    {"tara_jrn", "taraJrn", Int, ""},
    {"tara_jrn_local", "taraJrnLocal", Int, ""},
    {"tara_date", "taraDate", DateTime, ""},
    {"netto", "netto", Real, ""},
    {"party_fond", "partyFond", Int, ""},
    {"party_agn", "partyAgn", Int, ""},
    {"party", "party", Int, ""},
    {"party_local", "partyLocal", Int, ""},
    {"faceacc", "faceacc", Int, ""},
    {"wshift_id", "wshiftId", Int, ""},
    {"parent_id", "parentId", Int, ""},
    {"task_id", "taskId", Int, ""},
    {"task_local_id", "taskLocalId", Int, ""},
    {"w_user_id", "wUserId", Int, ""},
    {"declaration_numb", "declarationNumb", Text, ""},
    {"error", "error", Text, ""},
    {"lock_date", "lockDate", DateTime, ""},
    {"sign_del", "signDel", Int, "NOT NULL DEFAULT 0"},
    {"change_timestamp", "changeTimestamp", DateTime, "NOT NULL DEFAULT 1657007850"},
};
constexpr TableDecl kDocNewOutcome{"doc_new_outcome", kDocNewOutcomeColumns, {}, {}};

// Block 13 creates the table, blocks 15, 16 and 18 add declaration_numb, the document number
// columns and change_timestamp, and block 22 rebuilds it for zsk_from_id. doc_type, doc_pref and
// doc_num came late and may be null, while locked is required and has no default.
constexpr ColumnDecl kDocOutcomeTaskColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"server_id", "serverId", Int, "UNIQUE"},
    {"sending_timestamp", "sendingTimestamp", DateTime, ""},
    {"status", "status", Int, "NOT NULL"},
    {"doc_type", "docType", Int, ""},
    {"doc_date", "docDate", DateTime, "NOT NULL"},
    {"doc_pref", "docPref", Text, ""},
    {"doc_num", "docNum", Int, ""},
    {"material_id", "materialId", Int, "NOT NULL"},
    {"party_fond_id", "partyFondId", Int, "NOT NULL"},
    {"party_agn_id", "partyAgnId", Int, "NOT NULL"},
    {"zsk_from_id", "zskFromId", Int, ""},
    {"agn_to_id", "agnToId", Int, ""},
    {"zsk_to_id", "zskToId", Int, ""},
    {"faceacc_id", "faceaccId", Int, ""},
    {"declaration_numb", "declarationNumb", Text, ""},
    {"locked", "locked", Int, "NOT NULL"},
    {"error", "error", Text, ""},
    {"change_timestamp", "changeTimestamp", DateTime, "NOT NULL DEFAULT 1657007850"},
};
constexpr TableDecl kDocOutcomeTask{"doc_outcome_task", kDocOutcomeTaskColumns, {}, {}};

// Names a document by type and local id instead of a foreign key, since one column cannot refer to
// a different table for each type. There is no UNIQUE rule on the pair, so the same document can
// be queued twice. AUTOINCREMENT gives a later row a higher id than earlier ones when ids are left
// to SQLite.
constexpr ColumnDecl kSysSendingQueueColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"doc_type", "docType", Int, "NOT NULL"},
    {"doc_local_id", "docLocalId", Int, "NOT NULL"},
    {"create_timestamp", "createTimestamp", DateTime, "NOT NULL"},
};
constexpr TableDecl kSysSendingQueue{"sys_sending_queue", kSysSendingQueueColumns, {}, {}};

// Has the same columns as sys_sending_queue but is a table of its own, with its own ids, so ids
// from the two must not be mixed. Block 22 creates it, so it starts empty in an upgraded file.
constexpr ColumnDecl kSysSendingShortQueueColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"doc_type", "docType", Int, "NOT NULL"},
    {"doc_local_id", "docLocalId", Int, "NOT NULL"},
    {"create_timestamp", "createTimestamp", DateTime, "NOT NULL"},
};
constexpr TableDecl kSysSendingShortQueue{"sys_sending_short_queue", kSysSendingShortQueueColumns, {}, {}};

// Each of the two local ids refers to its document with ON DELETE CASCADE, so losing either
// document removes the row. The ids without local in their name have no such clause. The time
// column is called timestamp here but create_timestamp in the two tables that follow. Block 8
// gives the table this name.
constexpr ColumnDecl kDocModHreestrreisSetDreestrColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"hreestr_reis_id", "hreestrReisId", Int, ""},
    {"hreestr_reis_local_id", "hreestrReisLocalId", Int, "REFERENCES doc_new_hreestr_reis(id)ON DELETE CASCADE"},
    {"dreestr_id", "dreestrId", Int, ""},
    {"dreestr_local_id", "dreestrLocalId", Int, "REFERENCES doc_new_dreestr(id)ON DELETE CASCADE"},
    {"timestamp", "timestamp", DateTime, "NOT NULL"},
    {"error", "error", Text, ""},
};
constexpr TableDecl kDocModHreestrreisSetDreestr{
    "doc_mod_hreestrreis_set_dreestr", kDocModHreestrreisSetDreestrColumns, {}, {}};

// doc_local_id is both required and a foreign key, so a row cannot be written before its income
// document exists when foreign keys are enforced. dreestr_local_id may be null, and then it is not
// checked; block 10 rebuilds the table to cast it.
constexpr ColumnDecl kDocModProdIncomeSetDreestrColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"doc_local_id", "docLocalId", Int, "NOT NULL REFERENCES doc_new_prod_income(id)ON DELETE CASCADE"},
    {"dreestr_local_id", "dreestrLocalId", Int, "REFERENCES doc_new_dreestr(id)ON DELETE CASCADE"},
    {"create_timestamp", "createTimestamp", DateTime, "NOT NULL"},
    {"error", "error", Text, ""},
};
constexpr TableDecl kDocModProdIncomeSetDreestr{
    "doc_mod_prod_income_set_dreestr", kDocModProdIncomeSetDreestrColumns, {}, {}};

// Same shape as the table above, but doc_local_id refers to doc_new_inmove. The same number can be
// a valid local id in both document tables, so a row must be written to the table that fits its
// document.
constexpr ColumnDecl kDocModInmoveSetDreestrColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"doc_local_id", "docLocalId", Int, "NOT NULL REFERENCES doc_new_inmove(id)ON DELETE CASCADE"},
    {"dreestr_local_id", "dreestrLocalId", Int, "REFERENCES doc_new_dreestr(id)ON DELETE CASCADE"},
    {"create_timestamp", "createTimestamp", DateTime, "NOT NULL"},
    {"error", "error", Text, ""},
};
constexpr TableDecl kDocModInmoveSetDreestr{"doc_mod_inmove_set_dreestr", kDocModInmoveSetDreestrColumns, {}, {}};

// moveStatusRows reads the old rows through this description, so it has to list the columns that
// the function asks for: ststus, timestamp, error and the local id. The local id is open to null
// here but required in doc_mod_introduce, and that difference is what makes a move fail for a row
// without one.
constexpr ColumnDecl kDocModInmoveModStstusColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"inmove_id", "inmoveId", Int, ""},
    {"inmove_local_id", "inmoveLocalId", Int, "REFERENCES doc_new_inmove(id)ON DELETE CASCADE"},
    {"ststus", "ststus", Int, "NOT NULL"},
    {"timestamp", "timestamp", DateTime, "NOT NULL"},
    {"error", "error", Text, ""},
};
constexpr TableDecl kDocModInmoveModStstus{
    "doc_mod_inmove_mod_ststus", kDocModInmoveModStstusColumns, "DocModInmoveModStstu", {}};

// Differs from the inmove table in the names of its id columns, doc_id and doc_local_id, and in
// the document table it refers to. Its rows become kind 13 when they are moved.
constexpr ColumnDecl kDocModOutcomeModStstusColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"doc_id", "docId", Int, ""},
    {"doc_local_id", "docLocalId", Int, "REFERENCES doc_new_outcome(id)ON DELETE CASCADE"},
    {"ststus", "ststus", Int, "NOT NULL"},
    {"timestamp", "timestamp", DateTime, "NOT NULL"},
    {"error", "error", Text, ""},
};
constexpr TableDecl kDocModOutcomeModStstus{
    "doc_mod_outcome_mod_ststus", kDocModOutcomeModStstusColumns, "DocModOutcomeModStstu", {}};

// Rows from here become kind 3 in doc_mod_introduce. timestamp is required, which matters to the
// move: it fills the required create_timestamp there, so that cell is not null for a row which
// keeps to this definition.
constexpr ColumnDecl kDocModProdIncomeModStstusColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"doc_id", "docId", Int, ""},
    {"doc_local_id", "docLocalId", Int, "REFERENCES doc_new_prod_income(id)ON DELETE CASCADE"},
    {"ststus", "ststus", Int, "NOT NULL"},
    {"timestamp", "timestamp", DateTime, "NOT NULL"},
    {"error", "error", Text, ""},
};
constexpr TableDecl kDocModProdIncomeModStstus{
    "doc_mod_prod_income_mod_ststus", kDocModProdIncomeModStstusColumns, "DocModProdIncomeModStstu", {}};

// Takes in the rows of the three ststus tables, told apart by doc_type. One doc_local_id column
// serves several kinds of document and so has no REFERENCES clause; the cascade those tables had
// is gone, and deleting a document leaves its rows here. A null sending_timestamp is allowed,
// which the move relies on for rows with an error.
constexpr ColumnDecl kDocModIntroduceColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"doc_type", "docType", Int, "NOT NULL"},
    {"doc_local_id", "docLocalId", Int, "NOT NULL"},
    {"introduce_direction", "introduceDirection", Int, "NOT NULL"},
    {"error", "error", Text, ""},
    {"sending_timestamp", "sendingTimestamp", DateTime, ""},
    {"create_timestamp", "createTimestamp", DateTime, "NOT NULL"},
};
constexpr TableDecl kDocModIntroduce{
    "doc_mod_introduce", kDocModIntroduceColumns, "DocModIntroduceData", "DocModIntroduceCompanion"};

// The server id is required and the local id optional. Block 22 adds doc_local_id without a
// default, so deletion records from version 21 or before hold null there and can be matched by
// server id alone.
constexpr ColumnDecl kDocModDocDeleteColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"doc_type", "docType", Int, "NOT NULL"},
    {"doc_server_id", "docServerId", Int, "NOT NULL"},
    {"doc_local_id", "docLocalId", Int, ""},
    {"error", "error", Text, ""},
    {"create_timestamp", "createTimestamp", DateTime, "NOT NULL"},
};
constexpr TableDecl kDocModDocDelete{"doc_mod_doc_delete", kDocModDocDeleteColumns, "DocModDocDeleteData", {}};

// The reverse of doc_mod_doc_delete: here the local id is required and no server id is stored.
// Several rows for one document are allowed, since doc_type with doc_local_id is not unique.
constexpr ColumnDecl kDocModDocUpdateColumns[] = {
    {"id", "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
    {"doc_type", "docType", Int, "NOT NULL"},
    {"doc_local_id", "docLocalId", Int, "NOT NULL"},
    {"error", "error", Text, ""},
    {"create_timestamp", "createTimestamp", DateTime, "NOT NULL"},
};
constexpr TableDecl kDocModDocUpdate{"doc_mod_doc_update", kDocModDocUpdateColumns, {}, {}};

// A table described above belongs to version 22 only through its entry here, and the order of
// entries is the order of creation. Tables named in a REFERENCES clause stand before those that
// refer to them, such as doc_new_hreestr_reis before doc_new_hreestr_ticket; keep it so, because
// rows inserted in the same order then find their parents.
constexpr SchemaChange kChanges[] = {
    change::addTable(kCollsWPoints),
    change::addTable(kCollsHarvPlans),
    change::addTable(kCollsCrops),
    change::addTable(kCollsFaceacc),
    change::addTable(kCollsDicmounts),
    change::addTable(kCollsMaterials),
    change::addTable(kCollsMatGroups),
    change::addTable(kCollsWorkShifts),
    change::addTable(kCollsTechList),
    change::addTable(kCollsDrivers),
    change::addTable(kCollsAgnlist),
    change::addTable(kCollsEquipment),
    change::addTable(kCollsStores),
    change::addTable(kCollsStoreplaces),
    change::addTable(kCollsStoreOper),
    change::addTable(kCollsTechOper),
    change::addTable(kCollsFonds),
    change::addTable(kCollsParties),
    change::addTable(kCollsDocs),
    change::addTable(kSysDocnumReserve),
    change::addTable(kSysDocnumCursor),
    change::addTable(kDocNewDrivers),
    change::addTable(kDocNewParties),
    change::addTable(kDocNewTaraWeightJurn),
    change::addTable(kDocNewWeightCorrections),
    change::addTable(kDocNewProdIncome),
    change::addTable(kDocProdOrder),
    change::addTable(kDocNewHreestr),
    change::addTable(kDocNewDreestr),
    change::addTable(kDocNewHreestrReis),
    change::addTable(kDocNewHreestrTicket),
    change::addTable(kDocIreestr),
    change::addTable(kDocNewInmove),
    change::addTable(kDocNewOutcome),
    change::addTable(kDocOutcomeTask),
    change::addTable(kSysSendingQueue),
    change::addTable(kSysSendingShortQueue),
    change::addTable(kDocModHreestrreisSetDreestr),
    change::addTable(kDocModProdIncomeSetDreestr),
    change::addTable(kDocModInmoveSetDreestr),
    change::addTable(kDocModInmoveModStstus),
    change::addTable(kDocModOutcomeModStstus),
    change::addTable(kDocModProdIncomeModStstus),
    change::addTable(kDocModIntroduce),
    change::addTable(kDocModDocDelete),
    change::addTable(kDocModDocUpdate),
};

// One entry is enough because its changes are additions alone: the version can be built from an
// empty schema, without an earlier one to start from.
constexpr SchemaVersionDecl kVersions[] = {{22, kChanges}};

} // namespace v22

// Returns a view of constant data with static storage, so callers may keep the span for as long as
// the program runs and have nothing to free.
std::span<const SchemaVersionDecl> schemaVersions22() { return v22::kVersions; }

} // namespace vm::db
