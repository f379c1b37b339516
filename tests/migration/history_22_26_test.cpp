/*
 * Upgrades files from several starting versions to 22 or 26 and checks what happens to their rows,
 * tables and indexes. Most tests build a file with createSchemaFile, fill it, note its data or
 * bytes, upgrade it and compare. After a refused or failed upgrade the file must be the same byte
 * for byte, so connections used for preparation are closed before the bytes are read. The
 * StatusRowsTest cases skip the upgrade and run the custom operations of one block directly on a
 * version 22 file, over a connection they keep open.
 */
#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/migration/migration_ops.h"
#include "data/source/local/sqlite/migration/ml_22/migration_logic_22.h"
#include "data/source/local/sqlite/migration/schema_migrator.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/table_engine.h"
#include "file_bytes.h"
#include "upgrade_fixture.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

using db::Database;
using db::DbValue;
using db::SqliteConnection;

// Upgrades stop at this version, so steps added after it do not alter the shapes and rows expected
// here.
constexpr int kUpTo26 = 26;

class History22To26Test : public UpgradeTest {};

TEST_F(History22To26Test, castCandidates_areConvertedByTheStepTo22)
{
    const QString file = path(QStringLiteral("v21.sqlite"));
    createSchemaFile(file, 21);
    const ColumnSet casts = castColumnsBetween(21, kUpTo26);
    EXPECT_EQ(casts, (ColumnSet{{QStringLiteral("doc_new_outcome"), QStringLiteral("zsk_from")},
                                {QStringLiteral("doc_outcome_task"), QStringLiteral("zsk_from_id")}}));
    seedRows(file, casts);
    // Makes sure the seeded value really is text with a numeric start; otherwise the 12 expected
    // after the upgrade would prove nothing about the conversion.
    ASSERT_EQ(std::get<QString>(SqliteConnection::open(file)->scalar("SELECT zsk_from FROM doc_new_outcome WHERE id = 4")),
              QStringLiteral("12abc"));
    upgrade(file, 22);
    auto conn = SqliteConnection::open(file);
    // SQLite's cast to integer keeps the leading digits, so '12abc' becomes 12. std::get also
    // checks the type: a value still stored as text would throw here.
    EXPECT_EQ(std::get<qint64>(conn->scalar("SELECT zsk_from FROM doc_new_outcome WHERE id = 4")), 12);
    EXPECT_EQ(std::get<qint64>(conn->scalar("SELECT zsk_from_id FROM doc_outcome_task WHERE id = 4")), 12);
    // Added to existing rows with their defaults.
    EXPECT_EQ(std::get<qint64>(conn->scalar("SELECT sign_del FROM doc_new_inmove WHERE id = 1")), 0);
    EXPECT_EQ(std::get<qint64>(conn->scalar("SELECT change_timestamp FROM doc_new_dreestr WHERE id = 10")),
              1657007850);
    // The count proves that the new table exists as well as that it is empty, since the query
    // fails on a missing table.
    EXPECT_EQ(std::get<qint64>(conn->scalar("SELECT count(*) FROM sys_sending_short_queue")), 0);
}

TEST_F(History22To26Test, fileOfVersion20_losesOnlyItsFailedKind8DeletionRecords)
{
    const QString file = path(QStringLiteral("v20.sqlite"));
    createSchemaFile(file, 20);
    seedRows(file);
    // Builds a deletion record whose server id follows from its own id, for example 110 for id 11,
    // so the three records below differ in more than their key.
    const auto deletion = [](qint64 id, qint64 kind, DbValue error) {
        return Row{{QStringLiteral("id"), id},
                   {QStringLiteral("doc_type"), kind},
                   {QStringLiteral("doc_server_id"), id * 10},
                   {QStringLiteral("error"), error},
                   {QStringLiteral("create_timestamp"), qint64(1657007850)}};
    };
    // A record is dropped only if it is of kind 8 and also has an error. Record 11 meets both
    // conditions, 12 lacks the error and 13 has another kind, so a step that tested just one
    // condition would lose a row too many.
    insertRow(file, QStringLiteral("doc_mod_doc_delete"), deletion(11, 8, QStringLiteral("refused")));
    insertRow(file, QStringLiteral("doc_mod_doc_delete"), deletion(12, 8, DbValue{}));
    insertRow(file, QStringLiteral("doc_mod_doc_delete"), deletion(13, 5, QStringLiteral("refused")));
    const FileData before = readData(file);

    upgrade(file, 22);

    const FileShape v22 = describedShape(22);
    // The expected data comes from the rows read before the upgrade, fitted to the version 22
    // shape with the cast columns converted. Record 11 is then taken out by hand, as the
    // projection knows nothing of that deletion.
    FileData expected = projectData(before, v22, castColumnsBetween(20, 22));
    auto &deletions = expected[QStringLiteral("doc_mod_doc_delete")];
    deletions.erase(std::remove_if(deletions.begin(), deletions.end(),
                                   [](const Row &r) { return r.at(QStringLiteral("id")) == DbValue(qint64(11)); }),
                    deletions.end());
    // Records 12 and 13 remain beside three seeded rows. The count guards the expectation itself:
    // had the erase matched nothing, there would be six.
    EXPECT_EQ(deletions.size(), 5u);
    EXPECT_EQ(dataDifferences(readData(file), expected), QStringList());
}

// Files below version 13 are turned away whatever they contain; 12 is the highest refused version
// and so tests the boundary.
TEST_F(History22To26Test, fileOfVersion12OrOlder_isRefusedAndLeftAsItWas)
{
    for (int version : {1, 7, 12}) {
        SCOPED_TRACE(version);
        const QString file = path(QStringLiteral("v%1.sqlite").arg(version));
        {
            auto conn = SqliteConnection::open(file);
            conn->exec("CREATE TABLE colls_harv_plans (id INTEGER NOT NULL PRIMARY KEY, field_id INTEGER, crop_zsk TEXT)");
            conn->exec("INSERT INTO colls_harv_plans VALUES (1, 2, '3x')");
            conn->setUserVersion(version);
        }
        const QByteArray bytes = readFileBytes(file);
        Database database(file);
        // The target has to be set before connection(), because that call opens the file and
        // starts the upgrade.
        database.setUpgradeTarget(kUpTo26);
        try {
            database.connection();
            ADD_FAILURE() << "an old file was opened";
        } catch (const db::DatabaseOpenError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("версию %1").arg(version))) << e.message();
            EXPECT_TRUE(e.message().contains(QStringLiteral("начиная с версии 13"))) << e.message();
        }
        // The refusal is logged as a failure of the step to 22, even for a file of version 1.
        EXPECT_TRUE(loggedFailureAt(22));
        EXPECT_EQ(readFileBytes(file), bytes);
    }
}

TEST_F(History22To26Test, failureInStep24_leavesTheFileAsItWas_andTheNextOpeningCompletes)
{
    const QString file = path(QStringLiteral("v22.sqlite"));
    createSchemaFile(file, 22);
    seedRows(file);
    const QByteArray bytes = readFileBytes(file);

    // The real step to 24 runs, then fails: nothing it did may stay.
    EXPECT_THROW(upgrade(file, kUpTo26, failingAfter(24)), db::SqliteError);
    EXPECT_TRUE(loggedFailureAt(24));
    // Step 23 succeeded, yet its changes must vanish together with those of step 24: the file goes
    // back to version 22 and does not stay at 23. The steps of one opening stand or fall together.
    EXPECT_FALSE(loggedFailureAt(23));
    EXPECT_EQ(readFileBytes(file), bytes);

    const FileData before = readData(file);
    // The same file is upgraded again without any repair in between, so a failed attempt must
    // leave nothing that blocks the next one.
    upgrade(file, kUpTo26);
    EXPECT_EQ(readShape(file).userVersion, kUpTo26);
    EXPECT_EQ(dataDifferences(readData(file), projectData(before, describedShape(kUpTo26))), QStringList());
}

// One ticket without pid_local is enough to stop the whole upgrade. The error names the column,
// which lets a user's log point to the cause.
TEST_F(History22To26Test, ticketWithoutItsTripsLocalId_failsStep23AndKeepsTheFile)
{
    const QString file = path(QStringLiteral("v22.sqlite"));
    createSchemaFile(file, 22);
    seedRows(file);
    {
        auto conn = SqliteConnection::open(file);
        conn->exec("UPDATE doc_new_hreestr_ticket SET pid_local = NULL WHERE id = 4");
    }
    const QByteArray bytes = readFileBytes(file);
    try {
        upgrade(file, kUpTo26);
        ADD_FAILURE() << "a ticket without pid_local was upgraded";
    } catch (const db::SqliteError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("pid_local"))) << e.message();
    }
    EXPECT_TRUE(loggedFailureAt(23));
    EXPECT_EQ(readFileBytes(file), bytes);
}

TEST_F(History22To26Test, stepsTolerateWhatTheirStatementsAllow)
{
    // Status tables already gone, an index of that name already there, a
    // table of version 26 already present in another shape: all passed over.
    const QString file = path(QStringLiteral("v23.sqlite"));
    createSchemaFile(file, 23);
    {
        auto conn = SqliteConnection::open(file);
        conn->exec("DROP TABLE doc_mod_inmove_mod_ststus");
        conn->exec("DROP TABLE doc_mod_outcome_mod_ststus");
        // The index has the name that the upgrade uses but covers another column. It must still
        // cover error afterwards, which shows that it was neither replaced nor treated as a
        // conflict.
        conn->exec("CREATE INDEX ix_doc_mod_update_doc ON doc_mod_doc_update (error)");
        conn->exec("CREATE TABLE colls_max_vehile_weight (id INTEGER PRIMARY KEY, note TEXT)");
        conn->exec("INSERT INTO colls_max_vehile_weight VALUES (1, 'kept')");
    }
    upgrade(file, kUpTo26);
    const FileShape shape = readShape(file);
    EXPECT_EQ(shape.userVersion, kUpTo26);
    // This status table was not dropped beforehand, so its absence shows that the step still
    // removes what is there while passing over the two missing ones.
    EXPECT_FALSE(shape.tables.count(QStringLiteral("doc_mod_prod_income_mod_ststus")));
    EXPECT_EQ(shape.indexes.at(QStringLiteral("ix_doc_mod_update_doc")), QStringLiteral("doc_mod_doc_update(error)"));
    // Two columns are those of the table made above; version 26 describes four. A table already
    // present is thus neither rebuilt nor extended.
    EXPECT_EQ(shape.tables.at(QStringLiteral("colls_max_vehile_weight")).columns.size(), 2u);
}

// Unlike tables and indexes, an added column has no "if not exists" form in SQLite, so a column
// that is already there ends the upgrade and the file stays at version 25.
TEST_F(History22To26Test, columnAlreadyThere_failsItsStepWithSqlitesError)
{
    const QString file = path(QStringLiteral("v25.sqlite"));
    createSchemaFile(file, 25);
    SqliteConnection::open(file)->exec("ALTER TABLE doc_new_outcome ADD COLUMN ttn_number TEXT");
    const QByteArray bytes = readFileBytes(file);
    try {
        upgrade(file, kUpTo26);
        ADD_FAILURE() << "the step added a column twice";
    } catch (const db::SqliteError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("duplicate column name: ttn_number"))) << e.message();
    }
    EXPECT_TRUE(loggedFailureAt(26));
    EXPECT_EQ(readFileBytes(file), bytes);
}

// Block 8 of the step to 22, which only a file older than version 8 reaches:
// its three copies run on the version-22 tables.
class StatusRowsTest : public History22To26Test {
protected:
    void SetUp() override
    {
        History22To26Test::SetUp();
        m_file = path(QStringLiteral("status.sqlite"));
        createSchemaFile(m_file, 22);
        m_database = std::make_unique<Database>(m_file);
        m_conn = SqliteConnection::open(m_file);
        // The status rows name documents that are never inserted, which enforced foreign keys
        // could reject.
        m_conn->setForeignKeys(false);
        // Record 7 is there first, so the copies must take new ids from 8 on, and introduced() can
        // leave this row out by its id.
        m_conn->exec("INSERT INTO doc_mod_introduce (id, doc_type, doc_local_id, introduce_direction, "
                     "create_timestamp) VALUES (7, 4, 1, 1, 100)");
    }

    // Table and column names cannot be bound as SQL parameters and are joined into the text; the
    // values are bound. The column name is an argument because the inmove table calls it
    // inmove_local_id and the others doc_local_id.
    void status(const char *table, const char *localColumn, qint64 id, DbValue local, qint64 ststus, qint64 time,
                DbValue error)
    {
        m_conn->exec(std::string("INSERT INTO ") + table + " (id, " + localColumn
                         + ", ststus, timestamp, error) VALUES (?, ?, ?, ?, ?)",
                     {id, local, ststus, time, error});
    }

    // Runs just the custom operations of the block, in their listed order, and skips its other
    // kinds. No transaction is opened here, so when an operation throws, the later ones do not run
    // and the work of the earlier ones stays.
    void moveAll()
    {
        db::SchemaMigrator migrator(*m_conn);
        const db::FrozenSchema v22 = db::materialiseSchema(22);
        db::StepContext context{migrator, v22, 7, *m_database};
        for (const db::StepOp &o : db::MigrationLogic22::blocks()[6].ops)
            if (o.kind == db::StepOpKind::Custom)
                o.custom(context);
    }

    // Returns the records added after the one from SetUp, in the order of their ids and so in the
    // order the copies wrote them. The loop bound of 7 is the number of selected columns and has
    // to change with the list.
    std::vector<std::vector<DbValue>> introduced()
    {
        std::vector<std::vector<DbValue>> rows;
        db::Query q = m_conn->query("SELECT id, doc_type, doc_local_id, introduce_direction, error, "
                                    "sending_timestamp, create_timestamp FROM doc_mod_introduce WHERE id > 7 ORDER BY id");
        while (q.next()) {
            std::vector<DbValue> row;
            for (int i = 0; i < 7; ++i)
                row.push_back(q.value(i));
            rows.push_back(std::move(row));
        }
        return rows;
    }

    QString m_file;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<SqliteConnection> m_conn;
};

TEST_F(StatusRowsTest, statusRows_becomeIntroduceRecords_aFailedOneWithoutSendingTime)
{
    // moveAll() picks the block by position, so this stops the test if index 6 no longer holds the
    // block of version 8.
    ASSERT_EQ(db::MigrationLogic22::blocks()[6].version, 8);
    status("doc_mod_outcome_mod_ststus", "doc_local_id", 1, qint64(31), 1, 3000, DbValue{});
    status("doc_mod_inmove_mod_ststus", "inmove_local_id", 5, qint64(11), 1, 1000, DbValue{});
    status("doc_mod_inmove_mod_ststus", "inmove_local_id", 6, qint64(12), 0, 1001, QStringLiteral("Нет связи"));
    status("doc_mod_prod_income_mod_ststus", "doc_local_id", 2, qint64(21), 1, 2000, QStringLiteral("отказ"));

    moveAll();

    const DbValue null;
    // Ids follow the order of the copies, inmove, prod_income, outcome, and not that of the
    // inserts above. Status row 6 becomes record 9: ststus 0 turns into the direction, and 1001
    // into the creation time. Because it has an error, its sending time is null; row 5 has none,
    // so 1000 fills both times.
    EXPECT_EQ(introduced(), (std::vector<std::vector<DbValue>>{
                                {qint64(8), qint64(4), qint64(11), qint64(1), null, qint64(1000), qint64(1000)},
                                {qint64(9), qint64(4), qint64(12), qint64(0), QStringLiteral("Нет связи"), null, qint64(1001)},
                                {qint64(10), qint64(3), qint64(21), qint64(1), QStringLiteral("отказ"), null, qint64(2000)},
                                {qint64(11), qint64(13), qint64(31), qint64(1), null, qint64(3000), qint64(3000)},
                            }));
    db::SchemaMigrator m(*m_conn);
    EXPECT_FALSE(m.tableExists("doc_mod_inmove_mod_ststus"));
    EXPECT_FALSE(m.tableExists("doc_mod_prod_income_mod_ststus"));
    EXPECT_FALSE(m.tableExists("doc_mod_outcome_mod_ststus"));
}

// Each copy is all or nothing. Row 2 of prod_income is valid, but row 3 without a document id
// undoes the whole copy, so both rows stay in their table. The exception also ends moveAll()
// before the outcome table is reached.
TEST_F(StatusRowsTest, statusRowWithoutLocalId_failsItsCopyAndKeepsBothTables)
{
    status("doc_mod_inmove_mod_ststus", "inmove_local_id", 5, qint64(11), 1, 1000, DbValue{});
    status("doc_mod_prod_income_mod_ststus", "doc_local_id", 2, qint64(21), 1, 2000, DbValue{});
    status("doc_mod_prod_income_mod_ststus", "doc_local_id", 3, DbValue{}, 1, 2001, DbValue{});
    try {
        moveAll();
        ADD_FAILURE() << "a status row without its document was moved";
    } catch (const db::InvalidDataException &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("docLocalId"))) << e.message();
    }
    // The first copy stands; the failed one left its table and doc_mod_introduce alone.
    EXPECT_EQ(introduced().size(), 1u);
    db::SchemaMigrator m(*m_conn);
    EXPECT_FALSE(m.tableExists("doc_mod_inmove_mod_ststus"));
    EXPECT_EQ(std::get<qint64>(m_conn->scalar("SELECT count(*) FROM doc_mod_prod_income_mod_ststus")), 2);
    EXPECT_TRUE(m.tableExists("doc_mod_outcome_mod_ststus"));
}

TEST_F(StatusRowsTest, statusRows_readAndPrintThroughTheirVersion22Description)
{
    status("doc_mod_inmove_mod_ststus", "inmove_local_id", 5, DbValue{}, 1, 1657007850, DbValue{});
    const db::FrozenSchema v22 = db::materialiseSchema(22);
    const db::TableDecl table = v22.table("doc_mod_inmove_mod_ststus").decl();
    // The row is declared outside the block so that it outlives the query. The query has to end
    // there, since SQLite refuses to drop a table while a statement is still reading it.
    db::RowCells row;
    {
        db::Query q = m_conn->query(db::selectSql(table, {}));
        ASSERT_TRUE(q.next());
        row = db::readRow(table, q.row());
    }
    const QString text = db::rowText(table, row);
    // Only the text around the timestamp is compared; its printed form is left open.
    EXPECT_TRUE(text.startsWith(QStringLiteral("DocModInmoveModStstu(id: 5, inmoveId: null, inmoveLocalId: null, "
                                               "ststus: 1, timestamp: ")))
        << text;
    EXPECT_TRUE(text.endsWith(QStringLiteral(", error: null)"))) << text;
    // The column stores seconds and the JSON gives milliseconds, so 1657007850 becomes
    // 1657007850000. The keys are the column names, unlike the camel-case names in the printed
    // text.
    EXPECT_EQ(db::rowJson(table, row).dump(),
              R"({"id":5,"inmove_id":null,"inmove_local_id":null,"ststus":1,"timestamp":1657007850000,"error":null})");

    // An older file that let a status go missing: such a row cannot be read.
    m_conn->exec("DROP TABLE doc_mod_inmove_mod_ststus");
    // The table is made again without constraints, so that a null ststus can be stored at all.
    // Nulls in inmove_id and error were read without trouble above, which leaves ststus as the
    // cause of the read error.
    m_conn->exec("CREATE TABLE doc_mod_inmove_mod_ststus (id INTEGER, inmove_id INTEGER, inmove_local_id INTEGER, "
                 "ststus INTEGER, timestamp INTEGER, error TEXT)");
    m_conn->exec("INSERT INTO doc_mod_inmove_mod_ststus VALUES (5, NULL, 3, NULL, 1657007850, NULL)");
    db::Query broken = m_conn->query(db::selectSql(table, {}));
    ASSERT_TRUE(broken.next());
    EXPECT_THROW(db::readRow(table, broken.row()), db::RowReadError);
}

// With no rows to move, nothing is added, but the tables still go. The outcome table is handled
// last, so its absence shows that the run reached the end.
TEST_F(StatusRowsTest, emptyStatusTables_areDroppedAll)
{
    moveAll();
    EXPECT_TRUE(introduced().empty());
    EXPECT_FALSE(db::SchemaMigrator(*m_conn).tableExists("doc_mod_outcome_mod_ststus"));
}

} // namespace
} // namespace vm::test
