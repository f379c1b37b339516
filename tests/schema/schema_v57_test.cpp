// The whole schema of version 57 as a new file gets it: every statement
// against the golden text, the counts, the foreign keys, and one table of cases
// over all 63 tables for defaults, required columns and key reuse.

#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/migration/ml_57/schema_v57.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/table_engine.h"
#include "temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace vm::test {
namespace {

using db::Database;
using db::DbValue;
using db::SqliteConnection;
using db::TableDecl;

// The golden statements, one per line, in creation order, as the schema
// states them ("CREATE TABLE IF NOT EXISTS ... ;", "CREATE INDEX IF NOT EXISTS ...").
QStringList goldenStatements()
{
    // The golden file is looked up beside this source file by its compile-time path, so the source
    // tree has to be present when the tests run.
    const QDir here = QFileInfo(QString::fromUtf8(__FILE__)).dir();
    QFile file(here.filePath(QStringLiteral("golden/create_v57.sql")));
    // An ASSERT cannot be used in a function that returns a value. If the file does not open, the
    // list comes back empty and the size checks in the callers stop those tests.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    // Skipping empty parts drops the piece after a final line break, which would otherwise count
    // as one more statement.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// What SQLite keeps of a statement in sqlite_master: no "IF NOT EXISTS", no ";".
QString asStored(QString statement)
{
    // SQLite rewrites just the beginning of a statement when storing it and keeps the rest as
    // written, so from the name onwards the golden text has to match character for character,
    // spaces and quotes included.
    statement.replace(QStringLiteral("CREATE TABLE IF NOT EXISTS "), QStringLiteral("CREATE TABLE "));
    statement.replace(QStringLiteral("CREATE INDEX IF NOT EXISTS "), QStringLiteral("CREATE INDEX "));
    if (statement.endsWith(QLatin1Char(';')))
        statement.chop(1);
    return statement;
}

// Looks a table up by its SQL name and returns the descriptor pointer held by the schema entity;
// the caller does not own it. An unknown name, or the name of an index, gives nullptr.
// insertMinimal and the cascade test dereference the result at once, so the names in
// kRequiredParents and kCascades must be tables of the schema.
const TableDecl *findTable(std::string_view sqlName)
{
    for (const auto &e : Database::allSchemaEntities())
        if (e.kind == db::SchemaEntity::Kind::Table && e.sqlName == sqlName)
            return e.table;
    return nullptr;
}

class SchemaV57Test : public TempDirTest {};

TEST_F(SchemaV57Test, newFile_storesEveryStatementOfTheGoldenTextInItsOrder)
{
    // Opening a path that does not exist yet is what creates the schema; the test runs no
    // statement of its own for it.
    Database database(path(QStringLiteral("v57.sqlite")));
    SqliteConnection &conn = database.connection();

    QStringList stored;
    // The name filter leaves out SQLite's own entries, such as the sqlite_sequence table that
    // AUTOINCREMENT brings with it. In a new file the rowid order is the order of creation.
    db::Query q = conn.query("SELECT sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid");
    while (q.next())
        stored.append(q.text(0));

    const QStringList golden = goldenStatements();
    // 63 tables and 7 indexes. Both size checks are fatal, because the loop indexes the two lists
    // in step.
    ASSERT_EQ(golden.size(), 70);
    ASSERT_EQ(stored.size(), golden.size());
    for (int i = 0; i < golden.size(); ++i)
        EXPECT_EQ(stored[i], asStored(golden[i])) << "entity " << i + 1;
}

// Needs no database: it checks the text the program composes, with IF NOT EXISTS and the semicolon
// still in place. The position matters as well, since entity i is compared with line i.
TEST_F(SchemaV57Test, entityList_composesExactlyTheGoldenStatements)
{
    const QStringList golden = goldenStatements();
    const auto entities = Database::allSchemaEntities();
    ASSERT_EQ(qsizetype(entities.size()), golden.size());
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const auto &e = entities[i];
        // A table's statement is built from its descriptor, while an index carries its statement
        // ready-made.
        const QString composed = e.kind == db::SchemaEntity::Kind::Table ? db::createTableSql(*e.table)
                                                                         : db::qstr(e.indexSql);
        EXPECT_EQ(composed, golden[qsizetype(i)]) << qPrintable(db::qstr(e.field));
    }
}

TEST_F(SchemaV57Test, newFile_has63Tables7IndexesAnd753Columns)
{
    Database database(path(QStringLiteral("counts.sqlite")));
    SqliteConnection &conn = database.connection();

    EXPECT_EQ(std::get<qint64>(conn.scalar(
                  "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")),
              63);
    EXPECT_EQ(std::get<qint64>(conn.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                                           "AND name NOT LIKE 'sqlite_%'")),
              7);
    EXPECT_EQ(std::get<qint64>(conn.scalar("SELECT count(*) FROM sqlite_master AS m, pragma_table_info(m.name) "
                                           "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%'")),
              753);
    // A new file has to carry the schema's version number from the start, just as its tables do.
    EXPECT_EQ(conn.userVersion(), 57);
}

// The seven delete cascades, and no other foreign key anywhere.
struct CascadeRule {
    // The table whose deleted row takes others with it.
    const char *parent;
    // The table that loses its rows.
    const char *child;
    // The child's column that holds the parent's id.
    const char *column;
};

// Serves both as the expected set of foreign keys and as the parameter list of the cascade tests.
// The three set_dreestr tables appear twice, once for each parent they link, so a child's name
// alone does not identify a rule.
const CascadeRule kCascades[] = {
    {"doc_new_outcome", "doc_fgis_mercury", "outcome_id"},
    {"doc_new_hreestr_reis", "doc_mod_hreestrreis_set_dreestr", "hreestr_reis_local_id"},
    {"doc_new_dreestr", "doc_mod_hreestrreis_set_dreestr", "dreestr_local_id"},
    {"doc_new_prod_income", "doc_mod_prod_income_set_dreestr", "doc_local_id"},
    {"doc_new_dreestr", "doc_mod_prod_income_set_dreestr", "dreestr_local_id"},
    {"doc_new_inmove", "doc_mod_inmove_set_dreestr", "doc_local_id"},
    {"doc_new_dreestr", "doc_mod_inmove_set_dreestr", "dreestr_local_id"},
};

TEST_F(SchemaV57Test, foreignKeys_areExactlyTheSevenCascades)
{
    Database database(path(QStringLiteral("fk.sqlite")));
    SqliteConnection &conn = database.connection();

    // Sets make the comparison independent of the order in which SQLite lists the keys.
    std::set<std::vector<QString>> found;
    // The columns named from, table and to are SQL keywords and have to be quoted. The delete
    // action is read instead of filtered on, so a key with another action would also show up and
    // fail the test.
    db::Query q = conn.query(
        "SELECT m.name, f.\"from\", f.\"table\", f.\"to\", f.on_delete FROM sqlite_master AS m, "
        "pragma_foreign_key_list(m.name) AS f WHERE m.type = 'table'");
    while (q.next())
        found.insert({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4)});

    std::set<std::vector<QString>> expected;
    // Each key has to point at the parent's id and cascade on delete, so those two parts are the
    // same for all the rules.
    for (const auto &r : kCascades)
        expected.insert({QString::fromLatin1(r.child), QString::fromLatin1(r.column), QString::fromLatin1(r.parent),
                         QStringLiteral("id"), QStringLiteral("CASCADE")});
    EXPECT_EQ(found, expected);
}

// ---- One case per table, written from the table descriptions: the columns an
// insert must give, the columns with a default and their value, and whether
// the key is AUTOINCREMENT. Every other column is NULL after a minimal insert.
struct TableCase {
    // The SQL name, which also becomes the name of the test. It must therefore be unique and
    // consist of letters, digits and underscores.
    const char *table;
    // Whether the id of a deleted newest row is never handed out again.
    bool autoincrement;
    // SQL names in the table's column order; the check of the empty change-set compares them as a
    // list, so a different order fails.
    std::vector<const char *> required;
    // Values by SQL name. For a date column the number is in seconds since the epoch;
    // minimalInsert_getsTheDefaultsAndNullElsewhere converts it before comparing.
    std::vector<std::pair<const char *, qint64>> defaults;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of TableCase. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const TableCase &c, std::ostream *os) { *os << c.table; }

// In the first row, colls_w_points, ten columns must be given, number falls back to -1 and
// use_lots to 0. The key is in neither list, because SQLite can assign it. A table added to the
// schema needs a row here, or caseTable_coversEveryTableOfTheSchema fails.
const TableCase kTableCases[] = {
    {"colls_w_points", false, {"name", "description", "zsk_id", "zsk_name", "jurperson_id", "jurperson_code", "jurperson_name", "dept_code", "dept_name", "agn_id"}, {{"number", -1}, {"use_lots", 0}}},
    {"colls_harv_plans", false, {"field_id", "field_num"}, {}},
    {"colls_crops", false, {"name", "ks_id"}, {}},
    {"colls_faceacc", false, {"agent_id", "fac_num", "open_date"}, {}},
    {"colls_personal_storage_faceacc", false, {"zsk_id", "agn_id", "fond_id", "material_id", "remainder"}, {}},
    {"colls_dicmounts", false, {"dmcode", "sign_main", "dicn_categ", "havest_use"}, {}},
    {"colls_materials", false, {"material_grp", "matname", "dicmnt_id", "dmcode", "crop_id"}, {{"is_from_field", 0}}},
    {"colls_material_sort_list", false, {"name"}, {}},
    {"colls_mat_groups", false, {"name"}, {}},
    {"colls_work_shifts", false, {"zsk_id", "shift_numb", "timefrom", "timeto", "sign_night"}, {}},
    {"colls_tech_list", false, {"classname", "regnumb", "tech_model_name", "form_unit", "is_field_work", "is_transport"}, {}},
    {"colls_max_vehile_weight", false, {"axes_count", "sign_trailer", "value"}, {}},
    {"colls_drivers", false, {"driverfio", "sign_fired"}, {{"dismissed", 0}}},
    {"colls_driver_tiket_series", false, {"driver_id", "issued_date", "min", "max"}, {}},
    {"colls_agnlist", false, {"agn_name", "agn_fullname", "ogrn", "sign_carrier", "orgid"}, {}},
    {"colls_equipment", false, {"tech_id"}, {}},
    {"colls_stores", false, {"sign_lock", "st_num"}, {{"cell_control", 0}, {"harv_income", 0}, {"in_type", 0}}},
    {"colls_stock_remainders", false, {"store_id", "material_id", "party_fond_id", "party_agn_id", "value"}, {}},
    {"colls_storeplaces", false, {"parentId", "num", "vol"}, {}},
    {"colls_store_oper", false, {"opername", "sign_ext", "sign_inc"}, {}},
    {"colls_tech_oper", false, {"opername"}, {}},
    {"colls_fonds", false, {"fnd_name", "fnd_num"}, {{"is_from_field", 0}}},
    {"colls_parties", false, {"jurperson", "numb", "income_date", "agn", "fond"}, {}},
    {"colls_cargo_points", false, {"address", "code", "create_timestamp", "change_timestamp"}, {}},
    {"colls_harv_lots", false, {"material_id", "field_id", "harv_date", "number", "create_timestamp", "change_timestamp"}, {}},
    {"colls_package_types", false, {"short_name", "height", "width", "length", "weight"}, {}},
    {"colls_prod_order_materials", false, {"parent_id", "material_id", "direction", "remainder"}, {}},
    {"colls_docs", false, {"doctype", "docpref", "next_num", "main_table", "unit_name", "unit_id"}, {{"sign_yearly", 0}}},
    {"sys_docnum_reserve", true, {"doctype", "docpref", "min", "max"}, {}},
    {"sys_docnum_cursor", true, {"doctype", "docpref", "cur"}, {}},
    {"sys_global_docnum_reserve", true, {"doctype", "min", "max"}, {}},
    {"sys_global_docnum_cursor", true, {"doctype", "cur"}, {}},
    {"doc_new_drivers", true, {"status", "fio", "agn_id", "lic_ser", "lic_number", "lic_date", "sign_fired"}, {}},
    {"doc_new_parties", true, {"status", "zsk_id", "jurperson", "agn_id", "fond", "income_date"}, {}},
    {"doc_new_tara_weight_jurn", true, {"status", "zsk_id", "wshift", "userid", "transport", "wdate", "wval"}, {{"hide", 0}}},
    {"doc_new_weight_corrections", true, {"status", "t_weight", "ch_weight", "save_timestamp"}, {}},
    {"doc_new_prod_income", true, {"status", "doc_type", "doc_date", "doc_pref", "doc_num", "jurperson", "zsk", "work_shift", "user_id"}, {{"sign_del", 0}, {"switch_to_box", 0}, {"create_timestamp", 1657007850}, {"change_timestamp", 1657007850}}},
    {"doc_prodincome_boxes", true, {"status", "zsk_id", "jurperson_id", "parent_local_id", "number", "harv_lot_id", "type_id", "sign_del", "create_timestamp", "change_timestamp"}, {}},
    {"doc_prod_order", false, {"zsk_id", "tech_id", "tech_oper_id", "crop_id", "order_num"}, {}},
    {"doc_new_hreestr", true, {"status", "zsk_id", "wshift", "whift_date", "weight_user", "stoper"}, {{"change_timestamp", 1657007850}}},
    {"doc_new_dreestr", true, {"status", "zsk_id", "jurperson", "doc_type", "doc_date", "doc_pref", "doc_num", "doc_status"}, {{"reestr_type", 0}, {"change_timestamp", 1657007850}, {"create_timestamp", 1657007850}}},
    {"doc_new_hreestr_reis", true, {"status", "zsk_id", "jurperson", "dicmount", "sign_auto_ststus", "sign_night"}, {{"sign_del", 0}, {"switch_to_box", 0}, {"create_timestamp", 1657007850}, {"change_timestamp", 1657007850}}},
    {"doc_new_hreestr_ticket", true, {"status", "zsk_id", "jurperson", "driver"}, {{"sign_del", 0}, {"change_timestamp", 1657007850}}},
    {"doc_hreestr_boxes", true, {"status", "zsk_id", "jurperson_id", "parent_local_id", "number", "harv_lot_id", "type_id", "sign_del", "create_timestamp", "change_timestamp"}, {}},
    {"doc_hreestr_con_groups", true, {"status", "parent_local_id", "type_id", "count", "sign_del", "create_timestamp", "change_timestamp"}, {}},
    {"colls_boxes", true, {"zsk_id", "number", "type_id", "weight", "brutto_date", "storage_id", "material_id", "harv_lot_id", "agn_id", "fond_id"}, {}},
    {"colls_full_box_list", true, {"zsk_id", "number", "type_id", "weight", "brutto_date", "storage_id", "material_id", "harv_lot_id", "agn_id", "fond_id"}, {}},
    {"doc_inmove_boxes", true, {"status", "parent_local_id", "box_number", "sign_del", "create_timestamp", "change_timestamp"}, {}},
    {"doc_ireestr", true, {"status", "zsk_id", "wshift_id", "doc_date", "weight_user_id", "change_timestamp"}, {}},
    {"doc_new_inmove", true, {"status", "doc_type", "doc_date", "doc_pref", "doc_num", "jurperson", "zsk_from", "zsk_to", "work_shift", "user_id"}, {{"sign_del", 0}, {"switch_to_box", 0}, {"create_timestamp", 1657007850}, {"change_timestamp", 1657007850}}},
    {"doc_new_outcome", true, {"status", "doc_type", "doc_date", "doc_pref", "doc_num", "jurperson_from"}, {{"material_is_gost", 0}, {"sign_del", 0}, {"change_timestamp", 1657007850}}},
    {"doc_outcome_task", true, {"status", "doc_date", "material_id", "party_fond_id", "party_agn_id", "locked"}, {{"change_timestamp", 1657007850}}},
    {"doc_fgis_mercury", true, {"outcome_id", "regionalization_status"}, {}},
    {"doc_mod_repaid_vsd", true, {"doc_local_id", "create_timestamp"}, {}},
    {"sys_sending_queue", true, {"doc_type", "doc_local_id", "create_timestamp"}, {}},
    {"sys_sending_short_queue", true, {"doc_type", "doc_local_id", "create_timestamp"}, {}},
    {"doc_mod_hreestrreis_set_dreestr", true, {"timestamp"}, {}},
    {"doc_mod_prod_income_set_dreestr", true, {"doc_local_id", "create_timestamp"}, {}},
    {"doc_mod_inmove_set_dreestr", true, {"doc_local_id", "create_timestamp"}, {}},
    {"doc_mod_introduce", true, {"doc_type", "doc_local_id", "introduce_direction", "create_timestamp"}, {}},
    {"doc_mod_doc_delete", true, {"doc_type", "doc_server_id", "create_timestamp"}, {}},
    {"doc_mod_doc_update", true, {"doc_type", "doc_local_id", "create_timestamp"}, {}},
    {"doc_change_log", true, {"build_number", "user_id", "description", "doc_id", "doc_type", "create_timestamp", "prev_doc_json", "new_doc_json"}, {}},
};

// A required column that is a foreign key needs an existing parent row.
const std::map<std::pair<std::string_view, std::string_view>, std::string_view> kRequiredParents = {
    {{"doc_fgis_mercury", "outcome_id"}, "doc_new_outcome"},
    {{"doc_mod_prod_income_set_dreestr", "doc_local_id"}, "doc_new_prod_income"},
    {{"doc_mod_inmove_set_dreestr", "doc_local_id"}, "doc_new_inmove"},
};

const DateTime kSampleTime = DateTime::fromParts(2024, 6, 1, 9, 30, 15);

// Picks a non-null value by the column's type. Rows made from it repeat the same values, apart
// from their ids and the parent ids that insertMinimal puts in.
DbValue sampleValue(const db::ColumnDecl &c)
{
    // No default branch, so that a compiler can warn when a new value type is left out. The return
    // after the switch covers a value outside the enum.
    switch (c.type) {
    case db::ValueType::Int: return qint64(7);
    case db::ValueType::Real: return 2.5;
    case db::ValueType::Text: return QStringLiteral("x");
    case db::ValueType::DateTime: return kSampleTime;
    }
    return {};
}

// Inserts the smallest row the table takes, through the table engine: the
// required columns only (a parent row first where one of them is a foreign
// key). Returns the new id.
qint64 insertMinimal(SqliteConnection &conn, const TableDecl &table,
                     const std::vector<std::pair<std::string_view, DbValue>> &extra = {})
{
    // One slot per column, each starting absent, which is different from a slot that holds null.
    db::SlotCells slots(table.columns.size());
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const db::ColumnDecl &c = table.columns[i];
        // Optional columns stay absent, so their defaults or NULL apply. An optional foreign key
        // stays NULL as well, and SQLite accepts that without a parent row.
        if (!c.requiredOnInsert())
            continue;
        // The sample integer 7 would normally name no existing parent and be refused. For
        // doc_fgis_mercury a doc_new_outcome row is inserted first, and its id goes into
        // outcome_id. The recursion ends after one step, because no parent table in the map is
        // itself a key of the map.
        const auto parent = kRequiredParents.find({table.sqlName, c.sqlName});
        slots[i] = parent == kRequiredParents.end() ? sampleValue(c)
                                                    : DbValue(insertMinimal(conn, *findTable(parent->second)));
    }
    // Applied last, so a value given by the caller replaces a sample or a parent id made above. A
    // parent row inserted for that column still stays in its table. The names must be columns of
    // the table, since the index is used as it comes.
    for (const auto &[name, value] : extra)
        slots[std::size_t(table.indexOf(name))] = value;
    // Throws before any SQL for this row runs if the slots do not satisfy the descriptor.
    db::verifyOrThrow(table, slots, db::qstr(table.companionClass));
    return db::insertColumns(conn, table, db::slotColumns(table, slots));
}

// Returns the cells in the order of table.columns, so callers can walk both by the same index. A
// missing row is reported with the table and the id; the check is not fatal, because the function
// has to return a value.
db::RowCells readById(SqliteConnection &conn, const TableDecl &table, qint64 id)
{
    db::Query q = conn.query(db::selectSql(table, "WHERE \"id\" = ?"), {id});
    EXPECT_TRUE(q.next()) << table.sqlName << " id " << id;
    return db::readRow(table, q.row());
}

// Runs its tests once per row of kTableCases, each on a newly created database, so ids and rows of
// one case cannot affect another.
class TableCaseTest : public TempDirTest, public ::testing::WithParamInterface<TableCase> {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_db = std::make_unique<Database>(path(QStringLiteral("cases.sqlite")));
        m_table = findTable(GetParam().table);
        // A fatal failure here keeps the test body from running, which is why the tests use
        // m_table without checking it.
        ASSERT_NE(m_table, nullptr) << GetParam().table;
    }
    SqliteConnection &conn() { return m_db->connection(); }

    std::unique_ptr<Database> m_db;
    // Points to the descriptor that findTable returned and is not owned here.
    const TableDecl *m_table = nullptr;
};

// Verifies a change-set with no column given. The case lists SQL names while failures carry field
// names, so the expectation is translated through the descriptor first.
TEST_P(TableCaseTest, emptyChangeSet_reportsExactlyTheRequiredColumns)
{
    const TableCase &c = GetParam();
    QStringList expected;
    for (const char *sql : c.required) {
        const int at = m_table->indexOf(sql);
        // indexOf gives a negative number for an unknown name, so a misspelt column in the case
        // table stops here, before it is used as an index.
        ASSERT_GE(at, 0) << sql;
        expected.append(db::qstr(m_table->columns[std::size_t(at)].fieldName));
    }
    QStringList reported;
    for (const auto &f : db::verify(*m_table, db::SlotCells(m_table->columns.size()))) {
        EXPECT_EQ(f.reason, db::kReasonRequired);
        reported.append(f.field);
    }
    // Compared as lists: an extra, a missing or a reordered column fails.
    EXPECT_EQ(reported, expected);
}

// Each column has to fall into one of four groups: the key, a listed default, a required column,
// or NULL. A default that the schema has but the case does not list therefore fails in the last
// group.
TEST_P(TableCaseTest, minimalInsert_getsTheDefaultsAndNullElsewhere)
{
    const TableCase &c = GetParam();
    const qint64 id = insertMinimal(conn(), *m_table);
    const db::RowCells row = readById(conn(), *m_table, id);

    std::map<std::string_view, qint64> defaults(c.defaults.begin(), c.defaults.end());
    std::set<std::string_view> required(c.required.begin(), c.required.end());
    for (std::size_t i = 0; i < m_table->columns.size(); ++i) {
        const db::ColumnDecl &col = m_table->columns[i];
        SCOPED_TRACE(std::string(col.sqlName));
        if (col.sqlName == "id") {
            EXPECT_EQ(row[i], DbValue(id));
        } else if (const auto d = defaults.find(col.sqlName); d != defaults.end()) {
            // A date default is listed in seconds and the constructor takes microseconds, so
            // 1657007850 becomes 1657007850000000. Other defaults are compared as plain integers.
            const DbValue expected = col.type == db::ValueType::DateTime
                                         ? DbValue(DateTime::fromMicrosecondsSinceEpoch(d->second * 1000000))
                                         : DbValue(d->second);
            EXPECT_EQ(row[i], expected);
        } else if (required.count(col.sqlName)) {
            // Just presence is checked, because the value may be a sample or the id of a parent
            // row made on the way.
            EXPECT_FALSE(db::isNull(row[i]));
        } else {
            EXPECT_TRUE(db::isNull(row[i]));
        }
    }
}

// Take ids 1 and 2 and delete 2. A plain integer key gets the highest existing id plus one, so 2
// comes back; AUTOINCREMENT remembers the highest id ever used and gives 3.
TEST_P(TableCaseTest, deletedNewestRow_itsIdComesBackOnlyWithoutAutoincrement)
{
    const qint64 first = insertMinimal(conn(), *m_table);
    const qint64 second = insertMinimal(conn(), *m_table);
    EXPECT_EQ(second, first + 1);
    conn().exec("DELETE FROM \"" + std::string(m_table->sqlName) + "\" WHERE id = ?", {second});
    const qint64 third = insertMinimal(conn(), *m_table);
    EXPECT_EQ(third, GetParam().autoincrement ? second + 1 : second);
    // The key is the first column of the descriptor, and its flag has to agree with what the file
    // just did.
    EXPECT_EQ(m_table->columns.front().autoincrement(), GetParam().autoincrement);
}

// Names each test after its table instead of its position, so a failure shows at once which table
// it is about.
INSTANTIATE_TEST_SUITE_P(AllTables, TableCaseTest, ::testing::ValuesIn(kTableCases),
                         [](const ::testing::TestParamInfo<TableCase> &info) { return std::string(info.param.table); });

// Compares in both directions: a table without a case fails, and so does a case whose table is not
// in the schema.
TEST_F(SchemaV57Test, caseTable_coversEveryTableOfTheSchema)
{
    std::set<std::string_view> cases;
    for (const auto &c : kTableCases)
        cases.insert(c.table);
    std::set<std::string_view> tables;
    for (const auto &e : Database::allSchemaEntities())
        if (e.kind == db::SchemaEntity::Kind::Table)
            tables.insert(e.sqlName);
    EXPECT_EQ(cases, tables);
}

// ---- Cascades: deleting the parent deletes exactly the children naming it.
class CascadeTest : public TempDirTest, public ::testing::WithParamInterface<CascadeRule> {};

// Shows a failing rule as parent -> child.column in the test output.
void PrintTo(const CascadeRule &r, std::ostream *os) { *os << r.parent << " -> " << r.child << '.' << r.column; }

// Two parents and three children: two children name the parent that is deleted and one names the
// other. Checking the third shows that the delete follows the column's value and does not empty
// the table.
TEST_P(CascadeTest, deletingTheParent_deletesTheChildrenThatNameIt)
{
    const CascadeRule &r = GetParam();
    Database database(path(QStringLiteral("cascade.sqlite")));
    SqliteConnection &conn = database.connection();
    const TableDecl &parent = *findTable(r.parent);
    const TableDecl &child = *findTable(r.child);

    const qint64 doomed = insertMinimal(conn, parent);
    const qint64 kept = insertMinimal(conn, parent);
    // Where the child has a second, required foreign key, insertMinimal gives each row a separate
    // parent for it. The delete below can then reach the child through the tested column alone.
    const qint64 gone1 = insertMinimal(conn, child, {{r.column, doomed}});
    const qint64 gone2 = insertMinimal(conn, child, {{r.column, doomed}});
    const qint64 stays = insertMinimal(conn, child, {{r.column, kept}});

    // With foreign keys on, a child cannot name a parent that is not there.
    EXPECT_THROW(insertMinimal(conn, child, {{r.column, qint64(9999)}}), db::SqliteError);

    // Only the parent is deleted by hand; the children have to go through SQLite's own cascade.
    conn.exec("DELETE FROM \"" + std::string(r.parent) + "\" WHERE id = ?", {doomed});
    // Looks children up by their own id, so each of the three rows is judged separately.
    const std::string count = "SELECT count(*) FROM \"" + std::string(r.child) + "\" WHERE id = ?";
    EXPECT_EQ(std::get<qint64>(conn.scalar(count, {gone1})), 0);
    EXPECT_EQ(std::get<qint64>(conn.scalar(count, {gone2})), 0);
    EXPECT_EQ(std::get<qint64>(conn.scalar(count, {stays})), 1);
}

INSTANTIATE_TEST_SUITE_P(SevenRules, CascadeTest, ::testing::ValuesIn(kCascades),
                         [](const ::testing::TestParamInfo<CascadeRule> &info) {
                             // The column is part of the name because a child can occur in two
                             // rules: doc_mod_inmove_set_dreestr is followed by doc_local_id in
                             // one and by dreestr_local_id in the other. Test names must not
                             // repeat.
                             return std::string(info.param.child) + "_" + info.param.column;
                         });

// The program's own list of delete rules is the one the created file enforces.
TEST_F(SchemaV57Test, deleteRulesOfTheSchema_areTheCascadesOfTheCreatedFile)
{
    Database database(path(QStringLiteral("rules.sqlite")));
    std::set<std::vector<QString>> enforced;
    // Reads parent, child and column in the order of a DeleteRule's fields as used below. Keys
    // with another delete action are filtered out, since the list is about cascades.
    db::Query q = database.connection().query(
        "SELECT f.\"table\", m.name, f.\"from\" FROM sqlite_master AS m, pragma_foreign_key_list(m.name) AS f "
        "WHERE m.type = 'table' AND f.on_delete = 'CASCADE'");
    while (q.next())
        enforced.insert({q.text(0), q.text(1), q.text(2)});

    std::set<std::vector<QString>> listed;
    for (const db::DeleteRule &r : db::kV57DeleteRules)
        listed.insert({db::qstr(r.parent), db::qstr(r.child), db::qstr(r.column)});
    // Equal sets mean that no rule is listed without being enforced, and none is enforced without
    // being listed.
    EXPECT_EQ(listed, enforced);
}

} // namespace
} // namespace vm::test
