// The generic insert under every table: values in any order, and the statement
// text it keeps per table and column set never mixed up between them.

#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/table_engine.h"
#include "data/source/local/sqlite/table_ops.h"
#include "data/source/local/sqlite/tables/colls_crops.h"
#include "data/source/local/sqlite/tables/colls_mat_groups.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

using db::ColumnValues;
using db::DbValue;
using db::SqliteConnection;

// Gives each test a fresh file holding two empty tables, crops and material groups, created from
// the same descriptors the inserts are handed later. The tests write through the insert engine and
// read back through the same connection, so a value bound to the wrong column or table shows up as
// a wrong row or count.
class InsertEngineTest : public TempDirTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because path() on the next line comes from it.
        TempDirTest::SetUp();
        m_conn = SqliteConnection::open(path(QStringLiteral("engine.sqlite")));
        m_conn->exec(db::createTableSql(CollsCrops::kDecl).toStdString());
        m_conn->exec(db::createTableSql(CollsMatGroups::kDecl).toStdString());
    }
    std::unique_ptr<SqliteConnection> m_conn;
};

// The list breaks the column order, names a column the table lacks and gives the name twice. The
// engine has to match values by name: the unknown entry is dropped without an error, and of the
// two names the earlier one is stored.
TEST_F(InsertEngineTest, valuesOutOfColumnOrder_landInTheirColumns)
{
    const ColumnValues values = {{"ks_id", DbValue(qint64(900))},
                                 {"no_such_column", DbValue(qint64(1))},
                                 {"name", DbValue(QStringLiteral("Пшеница"))},
                                 {"id", DbValue(qint64(4))},
                                 {"name", DbValue(QStringLiteral("ignored, the first name wins"))}};
    // The result is the new row's id, here the 4 passed in, because id is the table's key.
    EXPECT_EQ(db::insertColumns(*m_conn, CollsCrops::kDecl, values), 4);
    const auto crop = db::selectOne<CollsCrops>(*m_conn, "WHERE id = 4");
    // Stops the test before the empty optional would be dereferenced below.
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->name, QStringLiteral("Пшеница"));
    EXPECT_EQ(crop->ksId, 900);
}

// The four inserts use three column sets: id, name and chDate; id, name and ksId; the first set
// again; then the name alone. Text kept per table only would write the second row's 77 under the
// wrong column.
TEST_F(InsertEngineTest, alternatingColumnSets_eachWriteOnlyTheirOwnColumns)
{
    const DateTime changed = DateTime::fromParts(2024, 2, 3, 4, 5, 6);
    db::insert(*m_conn, CollsMatGroupsCompanion::insert({.id = 1, .name = QStringLiteral("a"), .chDate = changed}));
    db::insert(*m_conn, CollsMatGroupsCompanion::insert({.id = 2, .name = QStringLiteral("b"), .ksId = 77}));
    db::insert(*m_conn, CollsMatGroupsCompanion::insert({.id = 3, .name = QStringLiteral("c"), .chDate = changed}));
    // With no id given, SQLite takes the highest id plus one, so this row becomes 4.
    db::insert(*m_conn, CollsMatGroupsCompanion::insert({.name = QStringLiteral("d")}));

    const auto rows = db::select<CollsMatGroups>(*m_conn, "ORDER BY id");
    ASSERT_EQ(rows.size(), 4u);
    // Whole rows are compared, so a column that was not given has to read back as empty too.
    EXPECT_EQ(rows[0], (CollsMatGroup{.id = 1, .name = QStringLiteral("a"), .chDate = changed}));
    EXPECT_EQ(rows[1], (CollsMatGroup{.id = 2, .name = QStringLiteral("b"), .ksId = 77}));
    EXPECT_EQ(rows[2], (CollsMatGroup{.id = 3, .name = QStringLiteral("c"), .chDate = changed}));
    EXPECT_EQ(rows[3], (CollsMatGroup{.id = 4, .name = QStringLiteral("d")}));
}

// Both tables share one column list, so text kept by columns alone would send the second insert to
// colls_crops. The counts tell the cases apart: one row there and two in the copy.
TEST_F(InsertEngineTest, sameColumnsUnderAnotherTableName_goToThatTable)
{
    // A descriptor made on the spot, over the crop columns, for a second table.
    const db::TableDecl copy{"colls_crops_copy", CollsCrops::kDecl.columns, "CollsCrop", "CollsCropsCompanion"};
    m_conn->exec(db::createTableSql(copy).toStdString());
    const ColumnValues values = {{"id", DbValue(qint64(1))}, {"name", DbValue(QStringLiteral("x"))},
                                 {"ks_id", DbValue(qint64(2))}};
    db::insertColumns(*m_conn, CollsCrops::kDecl, values);
    db::insertColumns(*m_conn, copy, values);
    // Repeats a table and column set already used, now with new values. The new id 2 keeps it
    // clear of the row with key 1.
    db::insertColumns(*m_conn, copy, {{"id", DbValue(qint64(2))}, {"name", DbValue(QStringLiteral("y"))},
                                      {"ks_id", DbValue(qint64(3))}});
    EXPECT_EQ(std::get<qint64>(m_conn->scalar("SELECT count(*) FROM colls_crops")), 1);
    EXPECT_EQ(std::get<qint64>(m_conn->scalar("SELECT count(*) FROM colls_crops_copy")), 2);
}

TEST_F(InsertEngineTest, refusedInsert_namesTheChangeSetAndWritesNothing)
{
    try {
        // The change-set is filled field by field and leaves ksId absent, which the message prints
        // as Value.absent(), unlike a value that is present.
        db::insert(*m_conn, CollsCropsCompanion{.id = 5, .name = QStringLiteral("Ячмень")});
        FAIL() << "an insert without ks_id was accepted";
    } catch (const db::InvalidDataException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sorry, CollsCropsCompanion(id: Value(5), name: Value(Ячмень), "
                                              "ksId: Value.absent()) cannot be used for that because: \n"
                                              "• ksId: This value was required, but isn't present\n"));
    }
    EXPECT_EQ(std::get<qint64>(m_conn->scalar("SELECT count(*) FROM colls_crops")), 0);
}

// A download's batch: a row bound from its fields and written at once with
// its new id; change-sets queued and written in their order, many to a
// statement (more than one statement holds here, the rest on flush), one of
// other columns writing only its own after what was queued before it.
TEST_F(InsertEngineTest, aBatch_writesRowsAtOnce_andQueuedChangeSetsInTheirOrderOnFlush)
{
    const DateTime changed = DateTime::fromParts(2024, 2, 3, 4, 5, 6);
    // One flag per column in table order: id, name, ks_id, ch_date. The false leaves the key out
    // of the statement, so SQLite assigns it.
    const std::vector<bool> allButKey{false, true, true, true};
    std::vector<CollsMatGroup> expected{{.id = 1, .name = QStringLiteral("a"), .ksId = 7, .chDate = changed},
                                        {.id = 2, .name = QStringLiteral("b")}};
    db::InsertBatch rows(*m_conn, CollsMatGroups::kDecl, allButKey);
    // The row's own id of 0 is masked out, so the call returns the assigned 1, not 0.
    EXPECT_EQ(rows.insert(CollsMatGroup{.id = 0, .name = QStringLiteral("a"), .ksId = 7, .chDate = changed}), 1);
    EXPECT_EQ(rows.insert(CollsMatGroup{.id = 0, .name = QStringLiteral("b")}), 2);

    db::InsertBatch later(*m_conn, CollsMatGroups::kDecl, allButKey);
    // Queues change-sets and records the rows they should become. For i = 3 the ksId is null and
    // chDate is three seconds after the base time; for i = 4 ksId is 4 and chDate is null. A null
    // slot still counts as given, so these change-sets share one column set.
    const auto queue = [&](int from, int count) {
        for (int i = from; i < from + count; ++i) {
            const QString name = QStringLiteral("q%1").arg(i);
            const bool odd = i % 2 != 0;
            later.insertLater(CollsMatGroupsCompanion{
                .name = name,
                .ksId = odd ? db::Slot<qint64>::null() : db::Slot<qint64>(i),
                .chDate = odd ? db::Slot<DateTime>(changed.addSeconds(i)) : db::Slot<DateTime>::null()}
                                  .slots());
            // Ids are predicted as the last one plus one: 3 to 102 for the first hundred, 501 to
            // 600 for the second, after the row with id 500.
            expected.push_back({.id = qint64(expected.back().id + 1),
                                .name = name,
                                .ksId = odd ? std::nullopt : std::optional<qint64>(i),
                                .chDate = odd ? std::optional<DateTime>(changed.addSeconds(i)) : std::nullopt});
        }
    };
    const auto stored = [&] { return db::select<CollsMatGroups>(*m_conn, "ORDER BY id"); };
    queue(0, 100);
    later.insertLater(CollsMatGroupsCompanion::insert({.id = 500, .name = QStringLiteral("own"), .ksId = 1}).slots());
    expected.push_back({.id = 500, .name = QStringLiteral("own"), .ksId = 1});
    // Read before any flush: 2 direct rows, 100 queued ones and the one with its own columns make
    // 103.
    EXPECT_EQ(stored().size(), 103u) << "the change-set of other columns and what was queued before it";
    queue(100, 100);
    later.flush();
    EXPECT_EQ(stored(), expected);
}

// A row the batch cannot write (a required column it leaves out) is refused
// with the text the single insert's check gives, and nothing is written.
TEST_F(InsertEngineTest, aBatchRowThatDoesNotVerify_isRefusedAsTheSingleInsertRefusesIt)
{
    // The mask leaves out id and ks_id. The row below does carry ksId 3, but a column outside the
    // mask is not written, so it counts as missing.
    db::InsertBatch rows(*m_conn, CollsCrops::kDecl, {false, true, false});
    const CollsCrop crop{.id = 0, .name = QStringLiteral("Ячмень"), .ksId = 3};
    try {
        rows.insert(crop);
        FAIL() << "a row without its required ks_id was written";
    } catch (const db::InvalidDataException &e) {
        // Rebuilds the same situation for the single insert's check: a null slot for each masked
        // column. The missing id is no failure, hence exactly one is expected.
        const db::VerificationResult failures =
            db::verify(CollsCrops::kDecl, {std::nullopt, DbValue(QStringLiteral("Ячмень")), std::nullopt});
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(e.message(), db::invalidDataText(crop.toString(), failures));
    }
    EXPECT_EQ(std::get<qint64>(m_conn->scalar("SELECT count(*) FROM colls_crops")), 0);
}

} // namespace
} // namespace vm::test
