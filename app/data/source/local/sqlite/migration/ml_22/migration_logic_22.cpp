/*
 * Upgrades a file of version 13 to 21 to version 22 in one step, by running the change lists of
 * the former versions that the file has not yet been through. Execution first refuses a file that
 * is too old, then loads the version-22 schema once and hands it in a context to each list, so
 * what a list creates or adds comes from that one description. Most lists are pure data; where
 * rows have to move or be deleted, a custom operation calls a function with the same context.
 * Moving status rows is done in a transaction of its own.
 */
#include "data/source/local/sqlite/migration/ml_22/migration_logic_22.h"

#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/migration/schema_migrator.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/table_engine.h"

namespace vm::db {
// Named, not anonymous: the build joins several files into one unit.
namespace step22 {

// The last argument becomes doc_type in doc_mod_introduce: 4 here, 3 and 13 below. The local id
// column is passed by name because this table calls it inmove_local_id while the other two call it
// doc_local_id.
void moveInmoveStatus(StepContext &c) { moveStatusRows(c, "doc_mod_inmove_mod_ststus", "inmove_local_id", 4); }
void moveProdIncomeStatus(StepContext &c) { moveStatusRows(c, "doc_mod_prod_income_mod_ststus", "doc_local_id", 3); }
void moveOutcomeStatus(StepContext &c) { moveStatusRows(c, "doc_mod_outcome_mod_ststus", "doc_local_id", 13); }

// Deletion records of kind 8 that failed to send are given up.
void dropFailedKind8Deletions(StepContext &c)
{
    // Filters on doc_type and error alone, so it can run in block 21, before block 22 adds
    // doc_local_id to this table. Kind 8 rows without an error stay, and so do failed rows of
    // other kinds.
    c.db.connection().exec(R"(DELETE FROM "doc_mod_doc_delete" WHERE "doc_type" = ? AND "error" IS NOT NULL)",
                           {qint64(8)});
}

constexpr StepOp kBlock2[] = {op::rebuild("colls_harv_plans", "crop_zsk")};
// A rebuild operation names one column to cast, so colls_faceacc is rebuilt twice, once for
// doc_open and once for fac_name.
constexpr StepOp kBlock3[] = {
    op::rebuild("colls_faceacc", "doc_open"),
    op::rebuild("colls_faceacc", "fac_name"),
    op::addColumn("doc_new_dreestr", "create_timestamp"),
    op::addColumn("doc_new_hreestr_reis", "create_timestamp"),
    op::addColumn("colls_stores", "description"),
};
constexpr StepOp kBlock4[] = {
    op::rebuild("colls_tech_list", "sdept_name"),
    op::addColumn("colls_agnlist", "address"),
    op::addColumn("colls_tech_list", "agn_id"),
    op::addColumn("colls_drivers", "agn_id"),
};
constexpr StepOp kBlock5[] = {
    op::addColumn("doc_new_prod_income", "prod_order_id"),
    op::createTable("doc_prod_order"),
};
constexpr StepOp kBlock6[] = {
    op::addColumn("doc_new_hreestr_ticket", "snote"),
    op::addColumn("colls_stores", "type_name"),
    op::addColumn("colls_stores", "type"),
    op::addColumn("colls_stores", "harv_income"),
    op::addColumn("doc_new_inmove", "create_timestamp"),
    op::addColumn("doc_new_inmove", "dreestr_local_id"),
    op::addColumn("doc_new_prod_income", "create_timestamp"),
    op::addColumn("doc_new_prod_income", "dreestr_local_id"),
};
constexpr StepOp kBlock7[] = {
    op::addColumn("doc_new_dreestr", "reestr_type"),
    op::createTable("doc_mod_inmove_set_dreestr"),
    op::createTable("doc_mod_prod_income_set_dreestr"),
};
constexpr StepOp kBlock8[] = {
    op::custom(moveInmoveStatus),
    op::custom(moveProdIncomeStatus),
    op::custom(moveOutcomeStatus),
    op::renameTable("doc_mod_hreestrreis_mod_dreestr", "doc_mod_hreestrreis_set_dreestr"),
    op::renameTable("mod_prod_income_set_dreestr", "doc_mod_prod_income_set_dreestr"),
    op::renameTable("mod_inmove_set_dreestr", "doc_mod_inmove_set_dreestr"),
};
constexpr StepOp kBlock9[] = {
    op::addColumn("doc_new_hreestr_ticket", "b_driver"),
    op::addColumn("doc_new_hreestr_ticket", "b_driver_local"),
};
constexpr StepOp kBlock10[] = {
    op::dropTable("doc_mod_set_harv_party_close"),
    op::rebuild("doc_mod_inmove_set_dreestr", "dreestr_local_id"),
    op::rebuild("doc_mod_prod_income_set_dreestr", "dreestr_local_id"),
};
constexpr StepOp kBlock11[] = {
    op::addColumn("colls_stores", "cell_control"),
    op::createTable("colls_storeplaces"),
};
constexpr StepOp kBlock12[] = {
    op::addColumn("doc_new_hreestr", "doc_type"),
    op::addColumn("doc_new_hreestr", "doc_pref"),
    op::addColumn("doc_new_hreestr", "doc_num"),
    op::dropTable("doc_hreestr"),
    op::dropTable("doc_dreestr"),
};
// Creates doc_outcome_task in its version-22 form, which already has declaration_numb; block 15
// would then add that column a second time. A file of version 12 would need both blocks, while a
// file of version 13 starts at block 14 and meets no such clash.
constexpr StepOp kBlock13[] = {
    op::createTable("doc_outcome_task"),
    op::addColumn("doc_new_outcome", "wshift_id"),
    op::addColumn("doc_new_outcome", "parent_id"),
    op::addColumn("doc_new_outcome", "task_id"),
    op::addColumn("doc_new_outcome", "task_local_id"),
    op::addColumn("doc_new_outcome", "w_user_id"),
};
constexpr StepOp kBlock14[] = {op::addColumn("doc_new_outcome", "declaration_numb")};
constexpr StepOp kBlock15[] = {
    op::addColumn("doc_outcome_task", "declaration_numb"),
    op::addColumn("colls_harv_plans", "dept_name"),
};
constexpr StepOp kBlock16[] = {
    op::addColumn("doc_outcome_task", "doc_type"),
    op::addColumn("doc_outcome_task", "doc_pref"),
    op::addColumn("doc_outcome_task", "doc_num"),
};
constexpr StepOp kBlock17[] = {op::addColumn("doc_new_outcome", "change_timestamp")};
// SQLite adds a NOT NULL column to an existing table only with a default that is not null. The
// version-22 schema therefore gives change_timestamp and is_from_field a default, which rows
// already in the file take on.
constexpr StepOp kBlock18[] = {
    op::addColumn("doc_new_hreestr_reis", "change_timestamp"),
    op::addColumn("doc_new_hreestr_ticket", "change_timestamp"),
    op::addColumn("doc_new_prod_income", "change_timestamp"),
    op::addColumn("doc_new_inmove", "change_timestamp"),
    op::addColumn("doc_new_hreestr", "change_timestamp"),
    op::addColumn("doc_outcome_task", "change_timestamp"),
    op::addColumn("colls_materials", "is_from_field"),
    op::addColumn("colls_fonds", "year_str"),
    op::addColumn("colls_fonds", "is_from_field"),
    op::addColumn("colls_agnlist", "dept_id"),
};
constexpr StepOp kBlock19[] = {
    op::createTable("doc_ireestr"),
    op::addColumn("doc_new_inmove", "ireestr_local_id"),
    op::addColumn("doc_new_prod_income", "ireestr_local_id"),
};
constexpr StepOp kBlock20[] = {
    op::addColumn("doc_new_prod_income", "lock_date"),
    op::addColumn("doc_new_dreestr", "lock_date"),
    op::addColumn("doc_new_hreestr_reis", "lock_date"),
    op::addColumn("doc_new_hreestr_ticket", "unload_date"),
    op::addColumn("doc_new_hreestr_ticket", "lock_date"),
    op::addColumn("doc_new_inmove", "lock_date"),
    op::addColumn("doc_new_outcome", "lock_date"),
};
constexpr StepOp kBlock21[] = {op::custom(dropFailedKind8Deletions)};
// doc_new_outcome gets sign_del before it is rebuilt, because the rebuild gives it the version-22
// form, which includes that column.
constexpr StepOp kBlock22[] = {
    op::addColumn("doc_new_dreestr", "change_timestamp"),
    op::addColumn("doc_new_hreestr_reis", "sign_del"),
    op::addColumn("doc_new_hreestr_ticket", "sign_del"),
    op::addColumn("doc_new_inmove", "sign_del"),
    op::addColumn("doc_new_prod_income", "sign_del"),
    op::addColumn("doc_new_outcome", "sign_del"),
    op::addColumn("doc_mod_doc_delete", "doc_local_id"),
    op::rebuild("doc_outcome_task", "zsk_from_id"),
    op::rebuild("doc_new_outcome", "zsk_from"),
    op::createTable("sys_sending_short_queue"),
};

// Each number must belong to the list beside it and the entries must ascend: execute walks them in
// this order and decides by the number alone.
constexpr StepBlock kBlocks[] = {
    {2, kBlock2},   {3, kBlock3},   {4, kBlock4},   {5, kBlock5},   {6, kBlock6},   {7, kBlock7},
    {8, kBlock8},   {9, kBlock9},   {10, kBlock10}, {11, kBlock11}, {12, kBlock12}, {13, kBlock13},
    {14, kBlock14}, {15, kBlock15}, {16, kBlock16}, {17, kBlock17}, {18, kBlock18}, {19, kBlock19},
    {20, kBlock20}, {21, kBlock21}, {22, kBlock22},
};

} // namespace step22

std::span<const StepBlock> MigrationLogic22::blocks() { return step22::kBlocks; }

// Version 12 throws, version 13 passes. The message tells the user that the file was not changed,
// so this has to run before any write.
void MigrationLogic22::checkUpgradable(int oldVersion, const Database &db) const
{
    if (oldVersion < kOldestUpgradable)
        throw DatabaseOpenError(QStringLiteral("Файл базы данных %1 имеет версию %2: эта сборка программы "
                                               "обновляет файлы начиная с версии %3. Файл не изменён.")
                                    .arg(db.path())
                                    .arg(oldVersion)
                                    .arg(kOldestUpgradable));
}

void MigrationLogic22::execute(SchemaMigrator &migrator, int oldVersion, Database &db)
{
    // Comes first, so that even a direct call to execute stops before an operation has run on a
    // file below version 13.
    checkUpgradable(oldVersion, db);
    const FrozenSchema schema = materialiseSchema(22);
    // Keeps a reference to the local schema, which therefore has to outlive the loop below.
    StepContext context{migrator, schema, oldVersion, db};
    // oldVersion stays what the file had before the upgrade and is not raised between blocks: a
    // file of version 19 runs blocks 20, 21 and 22, a file of version 21 just block 22.
    for (const StepBlock &block : step22::kBlocks)
        if (oldVersion < block.version)
            runStepOps(context, block.ops);
}

void moveStatusRows(StepContext &context, std::string_view table, std::string_view localIdColumn, qint64 docType)
{
    SqliteConnection &conn = context.migrator.connection();
    const TableDecl status = context.schema.table(table).decl();
    const TableDecl introduce = context.schema.table("doc_mod_introduce").decl();
    // Cells are found by column name in either description, so the two tables need not share an
    // order of columns.
    const auto at = [](const TableDecl &t, std::string_view column) { return std::size_t(t.indexOf(column)); };

    Transaction tx(conn);
    // The rows are held in memory and the query ends with its scope, since SQLite refuses to drop
    // a table that a statement is still reading.
    std::vector<RowCells> rows;
    {
        Query q = conn.query(selectSql(status, {}));
        while (q.next())
            rows.push_back(readRow(status, q.row()));
    }
    // For example, an inmove row with ststus 2, timestamp 100 and no error becomes doc_type 4 and
    // introduce_direction 2, with 100 as both sending and creation time. With an error the sending
    // time is null instead.
    for (const RowCells &row : rows) {
        const DbValue &timestamp = row[at(status, "timestamp")];
        const DbValue &error = row[at(status, "error")];
        SlotCells values(introduce.columns.size());   // the id is left to AUTOINCREMENT
        values[at(introduce, "doc_type")] = docType;
        values[at(introduce, "doc_local_id")] = row[at(status, localIdColumn)];
        values[at(introduce, "introduce_direction")] = row[at(status, "ststus")];
        values[at(introduce, "error")] = error;
        // A record that failed to send keeps its error and has no sending time.
        values[at(introduce, "sending_timestamp")] = isNull(error) ? timestamp : DbValue{};
        values[at(introduce, "create_timestamp")] = timestamp;
        // Has to come before the insert, which is given the cells by move.
        verifyOrThrow(introduce, values, slotText(introduce, values));
        insertSlots(conn, introduce, std::move(values));
    }
    // Dropped inside the transaction, so the old table goes only together with the committed copy
    // of its rows.
    context.migrator.dropTable(table);
    tx.commit();
}

} // namespace vm::db
