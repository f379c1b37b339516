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

} // namespace
} // namespace vm::test
