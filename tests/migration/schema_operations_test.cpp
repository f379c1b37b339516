#include "data/source/local/sqlite/migration/schema_history.h"
#include "data/source/local/sqlite/migration/schema_migrator.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "statement_trace.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

using db::DbValue;
using db::SqliteConnection;

// Whether `wanted` appears within `all` in the same order.
::testing::AssertionResult inOrder(const std::vector<std::string> &all, const std::vector<std::string> &wanted)
{
    // The position only moves forward, so other statements may stand between the wanted ones, but
    // a wanted one found too early does not count. With A, B, C issued, wanting A, C passes: A
    // leaves the position at 1, and C is found at 2. Wanting C, A fails, because the position is
    // already 3 when A is looked for.
    std::size_t at = 0;
    for (const std::string &w : wanted) {
        while (at < all.size() && all[at] != w)
            ++at;
        if (at == all.size()) {
            std::string seen;
            for (const std::string &s : all)
                seen += "\n  " + s;
            return ::testing::AssertionFailure() << "not issued in order: " << w << "\nissued:" << seen;
        }
        // Steps past the match, so a statement wanted twice must have been issued twice.
        ++at;
    }
    return ::testing::AssertionSuccess();
}

bool issued(const std::vector<std::string> &all, std::string_view prefix)
{
    return std::any_of(all.begin(), all.end(), [prefix](const std::string &s) { return s.starts_with(prefix); });
}

class SchemaOperationsTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_conn = SqliteConnection::open(path(QStringLiteral("ops.sqlite")));
    }

    DbValue scalar(std::string_view sql) { return m_conn->scalar(sql); }
    // std::get throws if the value is not an integer, so a NULL or a text result fails the test
    // and does not pass for 0.
    qint64 count(std::string_view sql) { return std::get<qint64>(m_conn->scalar(sql)); }

    std::unique_ptr<SqliteConnection> m_conn;
    db::FrozenSchema m_v22 = db::materialiseSchema(22);
};

TEST_F(SchemaOperationsTest, singleOperations_issueTheirStatementsExactly)
{
    db::SchemaMigrator m(*m_conn);
    StatementTrace trace(*m_conn);
    m.createTable(m_v22.table("colls_crops").decl());
    // Needed for the index below, since SQLite refuses an index on a missing table. Its statement,
    // number 1, is only counted, not compared.
    m.createTable(m_v22.table("doc_new_outcome").decl());
    // SQLite adds a NOT NULL column only with a default that is not NULL. The second name,
    // signDel, does not appear in the SQL issued.
    m.addColumn("colls_crops", {"sign_del", "signDel", db::ValueType::Int, "NOT NULL DEFAULT 0"});
    m.renameTable("colls_crops", "colls_crops_old");
    m.dropTable("colls_crops_old");
    m.createIndex("CREATE INDEX IF NOT EXISTS ix_outcome_zsk ON doc_new_outcome (zsk_from)");
    EXPECT_EQ(trace.statements()[0], "CREATE TABLE IF NOT EXISTS \"colls_crops\" (\"id\" INTEGER NOT NULL PRIMARY "
                                     "KEY, \"name\" TEXT NOT NULL, \"ks_id\" INTEGER NOT NULL);");
    EXPECT_EQ(trace.statements()[2], "ALTER TABLE \"colls_crops\" ADD COLUMN \"sign_del\" INTEGER NOT NULL DEFAULT 0;");
    EXPECT_EQ(trace.statements()[3], "ALTER TABLE \"colls_crops\" RENAME TO \"colls_crops_old\";");
    EXPECT_EQ(trace.statements()[4], "DROP TABLE IF EXISTS \"colls_crops_old\";");
    // An index statement goes out exactly as given, without the semicolon that the statements
    // built by the migrator end with.
    EXPECT_EQ(trace.statements()[5], "CREATE INDEX IF NOT EXISTS ix_outcome_zsk ON doc_new_outcome (zsk_from)");
    // Six calls and six statements: no operation issues anything beside its own.
    EXPECT_EQ(trace.statements().size(), 6u);

    // Creating what exists and dropping what does not are no errors.
    m.createTable(m_v22.table("doc_new_outcome").decl());
    m.dropTable("colls_crops");
}

TEST_F(SchemaOperationsTest, addedColumns_giveExistingRowsTheirDefault)
{
    db::SchemaMigrator m(*m_conn);
    m.createTable(m_v22.table("colls_crops").decl());
    // The row is written while the table has three columns, so what the added ones show later can
    // only come from their declarations.
    m_conn->exec("INSERT INTO colls_crops (id, name, ks_id) VALUES (1, 'wheat', 7)");
    m.addColumn("colls_crops", {"sign_del", "signDel", db::ValueType::Int, "NOT NULL DEFAULT 0"});
    m.addColumn("colls_crops", {"change_timestamp", "changeTimestamp", db::ValueType::DateTime,
                                "NOT NULL DEFAULT 1657007850"});
    // With neither a constraint nor a default, the existing row reads NULL here.
    m.addColumn("colls_crops", {"note", "note", db::ValueType::Text, ""});
    EXPECT_EQ(count("SELECT sign_del FROM colls_crops"), 0);
    EXPECT_EQ(count("SELECT change_timestamp FROM colls_crops"), 1657007850);
    EXPECT_TRUE(db::isNull(scalar("SELECT note FROM colls_crops")));
    EXPECT_EQ(m.columnNames("colls_crops").last(), QStringLiteral("note"));
    // ALTER TABLE ADD COLUMN has no IF NOT EXISTS, so unlike createTable, adding the same column
    // twice is an error.
    EXPECT_THROW(m.addColumn("colls_crops", {"note", "note", db::ValueType::Text, ""}), db::SqliteError);
}

TEST_F(SchemaOperationsTest, rebuild_issuesItsStatementsInOrderAndKeepsEverything)
{
    db::SchemaMigrator m(*m_conn);
    // The table as an older build left it: crop_zsk as text, an index and a trigger of its own.
    m_conn->exec("CREATE TABLE colls_harv_plans (id INTEGER NOT NULL PRIMARY KEY, field_id INTEGER NOT NULL, "
                 "field_num TEXT NOT NULL, crop_zsk TEXT, dept_name TEXT, harv_material INTEGER)");
    m_conn->exec("CREATE INDEX ix_plans_field ON colls_harv_plans (field_id)");
    m_conn->exec("CREATE TABLE plan_log (n INTEGER)");
    // Created before the rows are inserted, so it fires for each of the five and plan_log starts
    // with five entries.
    m_conn->exec("CREATE TRIGGER tr_plans AFTER INSERT ON colls_harv_plans BEGIN INSERT INTO plan_log VALUES (1); END");
    // The last row gives the integer 8 to a TEXT column, which stores it as '8'; the cast has to
    // make it an integer again.
    m_conn->exec("INSERT INTO colls_harv_plans VALUES (1, 10, '1a', '12abc', 'north', 5), (2, 11, '2', NULL, NULL, "
                 "NULL), (3, 12, '3', '3.7', 'south', 6), (4, 13, '4', 'abc', NULL, NULL), (5, 14, '5', 8, NULL, "
                 "NULL)");
    // With foreign keys already off, the rebuild would issue neither the OFF nor the ON expected
    // below.
    ASSERT_EQ(count("PRAGMA foreign_keys"), 1);

    StatementTrace trace(*m_conn);
    const auto &plans = m_v22.table("colls_harv_plans");
    // Takes the place of the plain column name in the SELECT of the copy; columns without an
    // expression are copied by name.
    const db::ColumnExpression cast{"crop_zsk", db::SchemaMigrator::castExpression(plans.column("crop_zsk"))};
    m.rebuildTable(plans.decl(), {&cast, 1});

    // The order matters. SQLite ignores a change of foreign_keys inside a transaction, so OFF
    // comes before BEGIN and ON after COMMIT. Dropping a table also drops its indexes and
    // triggers, so their SQL is read from sqlite_master first, and it is run again only after the
    // rename, when the table they name exists once more.
    EXPECT_TRUE(inOrder(trace.statements(), {
        "PRAGMA foreign_keys",
        "PRAGMA legacy_alter_table",
        "PRAGMA foreign_keys = OFF;",
        "BEGIN",
        "SELECT type, name, sql FROM sqlite_master WHERE tbl_name = ?;",
        "CREATE TABLE IF NOT EXISTS \"tmp_for_copy_colls_harv_plans\" (\"id\" INTEGER NOT NULL PRIMARY KEY, "
        "\"field_id\" INTEGER NOT NULL, \"field_num\" TEXT NOT NULL, \"crop_zsk\" INTEGER, \"dept_name\" TEXT, "
        "\"harv_material\" INTEGER);",
        "INSERT INTO tmp_for_copy_colls_harv_plans (\"id\", \"field_id\", \"field_num\", \"crop_zsk\", \"dept_name\", "
        "\"harv_material\") SELECT \"id\", \"field_id\", \"field_num\", CAST(\"crop_zsk\" AS INTEGER), \"dept_name\", "
        "\"harv_material\" FROM \"colls_harv_plans\";",
        "DROP TABLE \"colls_harv_plans\"",
        "pragma legacy_alter_table = 1;",
        "ALTER TABLE \"tmp_for_copy_colls_harv_plans\" RENAME TO \"colls_harv_plans\"",
        "pragma legacy_alter_table = 0;",
        "CREATE INDEX ix_plans_field ON colls_harv_plans (field_id)",
        "CREATE TRIGGER tr_plans AFTER INSERT ON colls_harv_plans BEGIN INSERT INTO plan_log VALUES (1); END",
        "COMMIT",
        "PRAGMA foreign_keys = ON;",
    }));
    EXPECT_EQ(count("PRAGMA foreign_keys"), 1);
    EXPECT_EQ(count("PRAGMA legacy_alter_table"), 0);

    // SQLite's CAST: a leading integer, a real cut, other text 0, NULL stays.
    std::vector<DbValue> crops;
    db::Query q = m_conn->query("SELECT crop_zsk FROM colls_harv_plans ORDER BY id");
    while (q.next())
        crops.push_back(q.value(0));
    EXPECT_EQ(crops, (std::vector<DbValue>{qint64(12), DbValue{}, qint64(3), qint64(0), qint64(8)}));
    EXPECT_EQ(std::get<QString>(scalar("SELECT field_num FROM colls_harv_plans WHERE id = 1")), QStringLiteral("1a"));
    // SQLite keeps the text of the CREATE statement and changes the name in it on a rename, so
    // this also shows that nothing of the temporary name is left.
    EXPECT_EQ(std::get<QString>(scalar("SELECT sql FROM sqlite_master WHERE name = 'colls_harv_plans'")),
              QStringLiteral("CREATE TABLE \"colls_harv_plans\" (\"id\" INTEGER NOT NULL PRIMARY KEY, \"field_id\" "
                             "INTEGER NOT NULL, \"field_num\" TEXT NOT NULL, \"crop_zsk\" INTEGER, \"dept_name\" "
                             "TEXT, \"harv_material\" INTEGER)"));
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE name IN ('ix_plans_field', 'tr_plans')"), 2);
    // Taken afresh because the seeding has already logged rows. Exactly one more shows that the
    // trigger was put back and fires once.
    const qint64 logged = count("SELECT count(*) FROM plan_log");
    m_conn->exec("INSERT INTO colls_harv_plans (id, field_id, field_num) VALUES (6, 15, '6')");
    EXPECT_EQ(count("SELECT count(*) FROM plan_log"), logged + 1);
}

TEST_F(SchemaOperationsTest, rebuildWithForeignKeysOffAndLegacyAlterOn_setsNeither)
{
    db::SchemaMigrator m(*m_conn);
    m.createTable(m_v22.table("colls_crops").decl());
    m_conn->setForeignKeys(false);
    m_conn->exec("PRAGMA legacy_alter_table = 1");
    StatementTrace trace(*m_conn);
    m.rebuildTable(m_v22.table("colls_crops").decl());
    EXPECT_FALSE(issued(trace.statements(), "PRAGMA foreign_keys ="));
    EXPECT_FALSE(issued(trace.statements(), "pragma legacy_alter_table ="));
    EXPECT_EQ(count("PRAGMA legacy_alter_table"), 1);
    EXPECT_EQ(count("PRAGMA foreign_keys"), 0);
}

TEST_F(SchemaOperationsTest, rebuildInsideATransaction_isASavepointOfIt)
{
    db::SchemaMigrator m(*m_conn);
    m.createTable(m_v22.table("colls_crops").decl());
    // Has to come before the transaction, where SQLite would ignore it and the rebuild would
    // refuse to run.
    m_conn->setForeignKeys(false);
    {
        db::Transaction outer(*m_conn);
        m.rebuildTable(m_v22.table("colls_crops").decl());
        // Would be false if the rebuild had ended with a COMMIT of its own, which closes the outer
        // transaction.
        EXPECT_TRUE(m_conn->inTransaction());
        // Not committed: the outer transaction takes the rebuild back.
    }
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE name LIKE 'tmp_for_copy_%'"), 0);
}

TEST_F(SchemaOperationsTest, rebuildInsideATransactionWithForeignKeysOn_isRefusedBeforeItTouchesAnything)
{
    // There SQLite would ignore switching them off, and dropping the old
    // table would delete through every cascade that points at it.
    db::SchemaMigrator m(*m_conn);
    m.createTable(m_v22.table("doc_new_inmove").decl());
    m.createTable(m_v22.table("doc_mod_inmove_set_dreestr").decl());
    m.createTable(m_v22.table("doc_new_dreestr").decl());
    m_conn->exec("INSERT INTO doc_new_inmove (id, status, doc_type, doc_date, doc_pref, doc_num, jurperson, zsk_from, "
                 "zsk_to, work_shift, user_id) VALUES (1, 1, 4, 0, 'П', 1, 1, 1, 1, 1, 1)");
    // This row is the witness: it belongs to document 1 above, and a cascade from dropping
    // doc_new_inmove would delete it.
    m_conn->exec("INSERT INTO doc_mod_inmove_set_dreestr (doc_local_id, create_timestamp) VALUES (1, 0)");
    {
        db::Transaction tx(*m_conn);
        EXPECT_THROW(m.rebuildTable(m_v22.table("doc_new_inmove").decl()), std::logic_error);
    }
    EXPECT_EQ(count("SELECT count(*) FROM doc_mod_inmove_set_dreestr"), 1);

    // Outside a transaction the rebuild switches them off itself.
    m.rebuildTable(m_v22.table("doc_new_inmove").decl());
    EXPECT_EQ(count("SELECT count(*) FROM doc_mod_inmove_set_dreestr"), 1);
    EXPECT_EQ(count("PRAGMA foreign_keys"), 1);
}

TEST_F(SchemaOperationsTest, rebuild_keepsTheAutoincrementCounter)
{
    db::SchemaMigrator m(*m_conn);
    const auto &queue = m_v22.table("sys_sending_queue");
    m.createTable(queue.decl());
    for (int i = 0; i < 5; ++i)
        m_conn->exec("INSERT INTO sys_sending_queue (doc_type, doc_local_id, create_timestamp) VALUES (3, ?, 0)",
                     {qint64(i)});
    // Ids 1 to 5 were given out, and the highest left is 4. Copying the rows alone would set the
    // new counter to 4 and give out 5 again; the expected 6 shows that the old counter was carried
    // over.
    m_conn->exec("DELETE FROM sys_sending_queue WHERE id IN (3, 5)");
    m.rebuildTable(queue.decl());
    m_conn->exec("INSERT INTO sys_sending_queue (doc_type, doc_local_id, create_timestamp) VALUES (3, 9, 0)");
    EXPECT_EQ(count("SELECT max(id) FROM sys_sending_queue"), 6);
    // One entry only: the temporary table's counter must not end up beside the old one under the
    // same name.
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_sequence WHERE name = 'sys_sending_queue'"), 1);

    // An emptied table too: its ids must not come back either.
    m_conn->exec("DELETE FROM sys_sending_queue");
    // Without rows the copy itself sets no counter, so the 6 reached above must be carried over
    // for the next id to be 7.
    m.rebuildTable(queue.decl());
    m_conn->exec("INSERT INTO sys_sending_queue (doc_type, doc_local_id, create_timestamp) VALUES (3, 9, 0)");
    EXPECT_EQ(count("SELECT id FROM sys_sending_queue"), 7);
}

TEST_F(SchemaOperationsTest, rebuildOfATableLackingADescribedColumn_failsAndChangesNothing)
{
    db::SchemaMigrator m(*m_conn);
    // Lacks ks_id, which the description of version 22 has as NOT NULL.
    m_conn->exec("CREATE TABLE colls_crops (id INTEGER NOT NULL PRIMARY KEY, name TEXT NOT NULL)");
    m_conn->exec("INSERT INTO colls_crops VALUES (1, 'rye')");
    const auto before = std::get<QString>(scalar("SELECT sql FROM sqlite_master WHERE name = 'colls_crops'"));
    // Caught by hand and not with EXPECT_THROW, because the message must name the lacking column.
    try {
        m.rebuildTable(m_v22.table("colls_crops").decl());
        ADD_FAILURE() << "the rebuild succeeded";
    } catch (const db::SqliteError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ks_id"))) << e.message();
    }
    EXPECT_EQ(std::get<QString>(scalar("SELECT sql FROM sqlite_master WHERE name = 'colls_crops'")), before);
    EXPECT_EQ(count("SELECT count(*) FROM colls_crops"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE name LIKE 'tmp_for_copy_%'"), 0);
    // A transaction left open would keep later work on this connection uncommitted and make a
    // later BEGIN fail.
    EXPECT_FALSE(m_conn->inTransaction());
}

} // namespace
} // namespace vm::test
