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

class InsertEngineTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_conn = SqliteConnection::open(path(QStringLiteral("engine.sqlite")));
        m_conn->exec(db::createTableSql(CollsCrops::kDecl).toStdString());
        m_conn->exec(db::createTableSql(CollsMatGroups::kDecl).toStdString());
    }
    std::unique_ptr<SqliteConnection> m_conn;
};

TEST_F(InsertEngineTest, valuesOutOfColumnOrder_landInTheirColumns)
{
    const ColumnValues values = {{"ks_id", DbValue(qint64(900))},
                                 {"no_such_column", DbValue(qint64(1))},
                                 {"name", DbValue(QStringLiteral("Пшеница"))},
                                 {"id", DbValue(qint64(4))},
                                 {"name", DbValue(QStringLiteral("ignored, the first name wins"))}};
    EXPECT_EQ(db::insertColumns(*m_conn, CollsCrops::kDecl, values), 4);
    const auto crop = db::selectOne<CollsCrops>(*m_conn, "WHERE id = 4");
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->name, QStringLiteral("Пшеница"));
    EXPECT_EQ(crop->ksId, 900);
}

TEST_F(InsertEngineTest, alternatingColumnSets_eachWriteOnlyTheirOwnColumns)
{
    const DateTime changed = DateTime::fromParts(2024, 2, 3, 4, 5, 6);
    db::insert(*m_conn, CollsMatGroupsCompanion::insert({.id = 1, .name = QStringLiteral("a"), .chDate = changed}));
    db::insert(*m_conn, CollsMatGroupsCompanion::insert({.id = 2, .name = QStringLiteral("b"), .ksId = 77}));
    db::insert(*m_conn, CollsMatGroupsCompanion::insert({.id = 3, .name = QStringLiteral("c"), .chDate = changed}));
    db::insert(*m_conn, CollsMatGroupsCompanion::insert({.name = QStringLiteral("d")}));

    const auto rows = db::select<CollsMatGroups>(*m_conn, "ORDER BY id");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (CollsMatGroup{.id = 1, .name = QStringLiteral("a"), .chDate = changed}));
    EXPECT_EQ(rows[1], (CollsMatGroup{.id = 2, .name = QStringLiteral("b"), .ksId = 77}));
    EXPECT_EQ(rows[2], (CollsMatGroup{.id = 3, .name = QStringLiteral("c"), .chDate = changed}));
    EXPECT_EQ(rows[3], (CollsMatGroup{.id = 4, .name = QStringLiteral("d")}));
}

TEST_F(InsertEngineTest, sameColumnsUnderAnotherTableName_goToThatTable)
{
    // A descriptor made on the spot, over the crop columns, for a second table.
    const db::TableDecl copy{"colls_crops_copy", CollsCrops::kDecl.columns, "CollsCrop", "CollsCropsCompanion"};
    m_conn->exec(db::createTableSql(copy).toStdString());
    const ColumnValues values = {{"id", DbValue(qint64(1))}, {"name", DbValue(QStringLiteral("x"))},
                                 {"ks_id", DbValue(qint64(2))}};
    db::insertColumns(*m_conn, CollsCrops::kDecl, values);
    db::insertColumns(*m_conn, copy, values);
    db::insertColumns(*m_conn, copy, {{"id", DbValue(qint64(2))}, {"name", DbValue(QStringLiteral("y"))},
                                      {"ks_id", DbValue(qint64(3))}});
    EXPECT_EQ(std::get<qint64>(m_conn->scalar("SELECT count(*) FROM colls_crops")), 1);
    EXPECT_EQ(std::get<qint64>(m_conn->scalar("SELECT count(*) FROM colls_crops_copy")), 2);
}

TEST_F(InsertEngineTest, refusedInsert_namesTheChangeSetAndWritesNothing)
{
    try {
        db::insert(*m_conn, CollsCropsCompanion{.id = 5, .name = QStringLiteral("Ячмень")});
        FAIL() << "an insert without ks_id was accepted";
    } catch (const db::InvalidDataException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sorry, CollsCropsCompanion(id: Value(5), name: Value(Ячмень), "
                                              "ksId: Value.absent()) cannot be used for that because: \n"
                                              "• ksId: This value was required, but isn't present\n"));
    }
    EXPECT_EQ(std::get<qint64>(m_conn->scalar("SELECT count(*) FROM colls_crops")), 0);
}

// A download's batch: one statement for its columns, a change-set of other
// columns still writing only its own, and a row's check the single insert's.
TEST_F(InsertEngineTest, aBatch_writesItsColumns_andAChangeSetOfOtherColumnsOnlyItsOwn)
{
    const DateTime changed = DateTime::fromParts(2024, 2, 3, 4, 5, 6);
    // Every column but the key.
    db::InsertBatch rows(*m_conn, CollsMatGroups::kDecl, {false, true, true, true});
    const CollsMatGroup first{.id = 0, .name = QStringLiteral("a"), .ksId = 7, .chDate = changed};
    EXPECT_TRUE(rows.verify(first.cells()).empty());
    EXPECT_EQ(rows.insert(first.cells()), 1);
    EXPECT_EQ(rows.insert(CollsMatGroup{.id = 0, .name = QStringLiteral("b")}.cells()), 2);
    EXPECT_EQ(rows.insert(CollsMatGroupsCompanion::insert({.id = 9, .name = QStringLiteral("c"), .ksId = 77}).slots()), 9);
    EXPECT_EQ(rows.insert(CollsMatGroupsCompanion{.name = QStringLiteral("d"), .ksId = 5, .chDate = changed}.slots()),
              10);

    const auto stored = db::select<CollsMatGroups>(*m_conn, "ORDER BY id");
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0], (CollsMatGroup{.id = 1, .name = QStringLiteral("a"), .ksId = 7, .chDate = changed}));
    EXPECT_EQ(stored[1], (CollsMatGroup{.id = 2, .name = QStringLiteral("b")}));
    EXPECT_EQ(stored[2], (CollsMatGroup{.id = 9, .name = QStringLiteral("c"), .ksId = 77}));
    EXPECT_EQ(stored[3], (CollsMatGroup{.id = 10, .name = QStringLiteral("d"), .ksId = 5, .chDate = changed}));

    db::RowCells nameless = first.cells();
    nameless[1] = DbValue();
    EXPECT_EQ(rows.verify(nameless), db::verify(CollsMatGroups::kDecl, {std::nullopt, DbValue(), DbValue(qint64(7)),
                                                                        DbValue(changed)}));
    EXPECT_EQ(rows.verify(nameless).size(), 1u);
}

} // namespace
} // namespace vm::test
