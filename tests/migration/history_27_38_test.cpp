/*
 * Exercises schema upgrades of SQLite files within the range from version 26 to 38. A test creates
 * a file at an old version, adds rows or puts a schema change in place early, runs the upgrade,
 * then reopens the file to check values, columns and counters. Where the upgrade must fail, the
 * file's bytes are taken just before it and compared afterwards, so all preparation has to come
 * before that reading. One helper goes around the upgrade and runs a single step, so that its
 * exact statements can be compared.
 */
#include "data/source/local/sqlite/migration/schema_migrator.h"
#include "file_bytes.h"
#include "statement_trace.h"
#include "upgrade_fixture.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

using db::DbValue;
using db::SqliteConnection;

constexpr int kUpTo38 = 38;

class History27To38Test : public UpgradeTest {
protected:
    static QStringList columns(const QString &file, std::string_view table)
    {
        auto conn = SqliteConnection::open(file);
        return db::SchemaMigrator(*conn).columnNames(table);
    }
    // Opens a connection for this one query, so the value comes from the file and not from a
    // connection that a test still holds.
    static DbValue scalar(const QString &file, std::string_view sql)
    {
        return SqliteConnection::open(file)->scalar(sql);
    }

    // Runs the registered step of `version` alone on `file`.
    std::vector<std::string> runStepTraced(const QString &file, int version)
    {
        auto conn = SqliteConnection::open(file);
        // A step's signature asks for a Database; this one is on a separate path, so the traced
        // connection stays the one on `file`.
        db::Database unused(path(QStringLiteral("unused.sqlite")));
        db::SchemaMigrator migrator(*conn);
        // Tracing starts after the file is open and the migrator exists, so the list holds what
        // the step issues and none of the statements that opening needed.
        StatementTrace trace(*conn);
        for (const auto &step : db::makeMigrationSteps())
            if (step->version() == version)
                step->execute(migrator, version - 1, unused);
        return trace.statements();
    }
};

TEST_F(History27To38Test, step28_turnsTheArticleNumberIntoText_keepingEveryRowAndTheCounter)
{
    const QString file = fileAt(27);
    {
        // The inner scope ends this connection before the upgrade starts on the file. Outcome 3
        // goes in first because the rows below refer to it.
        auto conn = SqliteConnection::open(file);
        conn->exec("INSERT INTO doc_new_outcome (id, status, doc_type, doc_date, doc_pref, doc_num, jurperson_from) "
                   "VALUES (3, 1, 13, 0, 'A', 1, 1)");
        conn->exec("INSERT INTO doc_fgis_mercury (id, outcome_id, regionalization_status, material_articul_number) "
                   "VALUES (5, 3, 1, 512), (6, 3, 2, NULL), (8, 3, 0, 7)");
        // Removing the highest id leaves 6 as the largest row while the counter stays at 8. A
        // rebuild that merely copied the rows would restart it at 6.
        conn->exec("DELETE FROM doc_fgis_mercury WHERE id = 8");
    }
    upgrade(file, 28);
    auto conn = SqliteConnection::open(file);
    // std::get also checks the stored type: a value still held as the integer 512 would throw
    // here.
    EXPECT_EQ(std::get<QString>(conn->scalar("SELECT material_articul_number FROM doc_fgis_mercury WHERE id = 5")),
              QStringLiteral("512"));
    EXPECT_TRUE(db::isNull(conn->scalar("SELECT material_articul_number FROM doc_fgis_mercury WHERE id = 6")));
    EXPECT_EQ(std::get<QString>(conn->scalar("SELECT type FROM pragma_table_info('doc_fgis_mercury') "
                                             "WHERE name = 'material_articul_number'")),
              QStringLiteral("TEXT"));
    EXPECT_EQ(std::get<qint64>(conn->scalar("SELECT seq FROM sqlite_sequence WHERE name = 'doc_fgis_mercury'")), 8);
    // The reference to the outcome survives the rebuild.
    conn->exec("DELETE FROM doc_new_outcome WHERE id = 3");
    // Rows 5 and 6 both belong to outcome 3, so a count of 0 shows that the delete still cascades
    // to them.
    EXPECT_EQ(std::get<qint64>(conn->scalar("SELECT count(*) FROM doc_fgis_mercury")), 0);
}

TEST_F(History27To38Test, step33_givesExistingSitesTheirNumberAndLotsDefaults)
{
    const QString file = fileAt(32);
    SqliteConnection::open(file)->exec(
        "INSERT INTO colls_w_points (id, name, description, zsk_id, zsk_name, jurperson_id, jurperson_code, "
        "jurperson_name, dept_code, dept_name, agn_id) VALUES (7, 'Весы 1', '', 1, '', 1, '', '', '', '', 1)");
    upgrade(file, 33);
    EXPECT_EQ(std::get<qint64>(scalar(file, "SELECT number FROM colls_w_points WHERE id = 7")), -1);
    EXPECT_EQ(std::get<qint64>(scalar(file, "SELECT use_lots FROM colls_w_points WHERE id = 7")), 0);
    // Also fails if the table is absent, since the query itself would then throw.
    EXPECT_EQ(std::get<qint64>(scalar(file, "SELECT count(*) FROM colls_boxes")), 0);
}

TEST_F(History27To38Test, step34_asksTheFileFirstAndMakesOnlyWhatIsMissing)
{
    const QString fresh = fileAt(33, "fresh.sqlite");
    const std::vector<std::string> issued = runStepTraced(fresh, 34);
    const std::vector<std::string> expected = {
        "SELECT name FROM sqlite_master WHERE type=?",
        "CREATE TABLE IF NOT EXISTS \"colls_prod_order_materials\" (\"id\" INTEGER NOT NULL PRIMARY KEY, "
        "\"parent_id\" INTEGER NOT NULL, \"material_id\" INTEGER NOT NULL, \"direction\" INTEGER NOT NULL, "
        "\"remainder\" REAL NOT NULL, \"personal_storage_faceacc_id\" INTEGER, \"change_timestamp\" INTEGER);",
        "pragma table_info(colls_harv_lots)",
        "ALTER TABLE \"colls_harv_lots\" ADD COLUMN \"nav_code\" TEXT;",
    };
    // Compares order as well as text: each lookup precedes the change that depends on it.
    EXPECT_EQ(issued, expected);

    // Both already there, the table in a shape of its own: nothing changes.
    const QString both = fileAt(33, "both.sqlite");
    {
        auto conn = SqliteConnection::open(both);
        conn->exec("CREATE TABLE colls_prod_order_materials (id INTEGER PRIMARY KEY, note TEXT)");
        conn->exec("ALTER TABLE colls_harv_lots ADD COLUMN nav_code TEXT");
    }
    const std::vector<std::string> none = runStepTraced(both, 34);
    // Just the two lookups remain, at positions 0 and 2; neither the CREATE nor the ALTER is
    // issued.
    EXPECT_EQ(none, (std::vector<std::string>{expected[0], expected[2]}));
    EXPECT_EQ(columns(both, "colls_prod_order_materials"), (QStringList{QStringLiteral("id"), QStringLiteral("note")}));

    // A column whose name differs only in letter case is not the column;
    // SQLite then refuses the addition and the upgrade fails as a whole.
    const QString otherCase = fileAt(33, "case.sqlite");
    SqliteConnection::open(otherCase)->exec("ALTER TABLE colls_harv_lots ADD COLUMN NAV_CODE TEXT");
    const QByteArray bytes = readFileBytes(otherCase);
    EXPECT_THROW(upgrade(otherCase, 34), db::SqliteError);
    EXPECT_TRUE(loggedFailureAt(34));
    EXPECT_EQ(readFileBytes(otherCase), bytes);
}

// Steps 35 to 38 add what is missing even when some of it is there already,
// where they used to stop at the first column that existed and carry on.
TEST_F(History27To38Test, guardedSteps_addEveryMissingColumn_whateverIsThereAlready)
{
    struct Case {
        int from;
        const char *present;   // statement that puts one of the step's changes in place beforehand
    };
    // `from` is the version before the step under test: 34 with `barcode` present exercises step
    // 35, and the upgrade then runs on through 38.
    for (const Case c : {Case{34, "ALTER TABLE doc_new_hreestr_reis ADD COLUMN barcode TEXT"},
                         Case{35, "ALTER TABLE colls_stores ADD COLUMN in_type INTEGER NOT NULL DEFAULT 0"},
                         Case{36, "ALTER TABLE colls_harv_plans ADD COLUMN dept_id INTEGER"},
                         Case{37, "ALTER TABLE colls_drivers ADD COLUMN short_birthday TEXT"}}) {
        SCOPED_TRACE(c.from);
        const QString file = fileAt(c.from, "guarded.sqlite");
        SqliteConnection::open(file)->exec(c.present);
        upgrade(file, kUpTo38);
        // Comparing the whole shape with the described version 38 catches a change skipped in any
        // step on the way, not just in the guarded one.
        EXPECT_EQ(shapeDifferences(readShape(file), describedShape(kUpTo38)), QStringList());
        EXPECT_FALSE(loggedFailureAt(c.from + 1));
    }
}

TEST_F(History27To38Test, guardedStep_failsTheUpgradeOnAnythingElse)
{
    const QString file = fileAt(36);
    // Step 37 adds to this table, so its absence is an error that the tolerance for existing
    // columns must not swallow.
    SqliteConnection::open(file)->exec("DROP TABLE colls_harv_plans");
    const QByteArray bytes = readFileBytes(file);
    // Caught by hand instead of with EXPECT_THROW because the message has to name the table.
    try {
        upgrade(file, kUpTo38);
        ADD_FAILURE() << "the step to 37 went on without its table";
    } catch (const db::SqliteError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("colls_harv_plans"))) << e.message();
    }
    EXPECT_TRUE(loggedFailureAt(37));
    EXPECT_EQ(readFileBytes(file), bytes);
}

TEST_F(History27To38Test, columnAlreadyThere_failsStep33AndKeepsTheFile)
{
    const QString file = fileAt(32);
    // Step 33 adds this column without looking for it first, unlike steps 35 to 38, so a duplicate
    // stops the upgrade.
    SqliteConnection::open(file)->exec("ALTER TABLE doc_new_outcome ADD COLUMN prod_order_id INTEGER");
    const QByteArray bytes = readFileBytes(file);
    EXPECT_THROW(upgrade(file, kUpTo38), db::SqliteError);
    EXPECT_TRUE(loggedFailureAt(33));
    EXPECT_EQ(readFileBytes(file), bytes);
}

TEST_F(History27To38Test, failureInOneStep_leavesTheFileAsItWas_andTheNextOpeningCompletes)
{
    // Starting from 26, each failure comes after at least one earlier step: 28 follows step 27,
    // and 36 follows steps 27 to 35. Their work must be undone too.
    for (int failing : {28, 33, 36}) {
        SCOPED_TRACE(failing);
        const QString file = fileAt(26, "failing.sqlite");
        seedRows(file, castColumnsBetween(26, kUpTo38));
        const QByteArray bytes = readFileBytes(file);
        const FileData before = readData(file);
        EXPECT_THROW(upgrade(file, kUpTo38, failingAfter(failing)), db::SqliteError);
        EXPECT_TRUE(loggedFailureAt(failing));
        EXPECT_EQ(readFileBytes(file), bytes);

        // The same file is upgraded again without the injected failure, as at a next opening.
        upgrade(file, kUpTo38);
        const FileShape target = describedShape(kUpTo38);
        EXPECT_EQ(shapeDifferences(readShape(file), target), QStringList());
        // The old rows are first projected onto the version 38 shape, with the same cast columns
        // as in seeding, because a direct comparison would report intended changes such as the
        // article number turning into text.
        EXPECT_EQ(dataDifferences(readData(file), projectData(before, target, castColumnsBetween(26, kUpTo38))),
                  QStringList());
    }
}

} // namespace
} // namespace vm::test
