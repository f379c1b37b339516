#include "data/source/local/sqlite/migration/ml_22/migration_logic_22.h"
#include "data/source/local/sqlite/migration/schema_history.h"
#include "data/source/local/sqlite/migration/ml_57/schema_v57.h"
#include "upgrade_fixture.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

class UpgradeMatrixTest : public UpgradeTest {
protected:
    void SetUp() override
    {
        UpgradeTest::SetUp();
        const QString fresh = path(QStringLiteral("new.sqlite"));
        db::Database(fresh).connection();
        m_current = readShape(fresh);
    }

    // A file of `from` whose rows were `before`, upgraded by the application's
    // own opening, is what a new file is: the same tables, columns (by name),
    // definitions and indexes, every row kept as the steps transform it (new
    // columns take their defaults, rebuilds cast their columns, dropped
    // columns go), and a file SQLite finds sound. A column stands elsewhere
    // than in a new file only where a step added it to a table that was
    // there already, from `addedSince` on.
    void expectACurrentFileWithItsRows(const QString &file, const FileData &before, int from, int addedSince)
    {
        const FileShape upgraded = readShape(file);
        EXPECT_EQ(shapeDifferences(upgraded, m_current), QStringList());
        EXPECT_EQ(orderDifferences(upgraded, m_current, columnsAddedBetween(addedSince, db::Database::kSchemaVersion)),
                  QStringList());
        const ColumnSet casts = castColumnsBetween(from, db::Database::kSchemaVersion);
        EXPECT_EQ(dataDifferences(readData(file), projectData(before, m_current, casts)), QStringList());
        auto conn = db::SqliteConnection::open(file);
        EXPECT_EQ(std::get<QString>(conn->scalar("PRAGMA integrity_check")), QStringLiteral("ok"));
        EXPECT_TRUE(db::isNull(conn->scalar("PRAGMA foreign_key_check")));
    }

    const int m_last = db::lastFrozenVersion();
    FileShape m_current;
};

// Each step, run on a file of the version before it, gives exactly the
// tables, columns and indexes that its version describes: the changes and the
// steps tell the same history.
TEST_F(UpgradeMatrixTest, eachStep_turnsItsPreviousVersionIntoItsOwn)
{
    for (int from = db::MigrationLogic22::kOldestUpgradable; from < m_last; ++from) {
        SCOPED_TRACE(from);
        const QString file = path(QStringLiteral("from_%1.sqlite").arg(from));
        createSchemaFile(file, from);
        const int reached = std::max(from + 1, 22);
        upgrade(file, reached);
        EXPECT_EQ(shapeDifferences(readShape(file), describedShape(reached)), QStringList());
    }
}

// The tables, columns and indexes of each version, as the history states them
// and as a file grown from version 22 through the real steps has them.
TEST_F(UpgradeMatrixTest, controlFiguresOfEachVersion_holdForTheDescriptionAndAGrownFile)
{
    struct Figures {
        int version;
        int tables;
        int columns;   // -1 where only the tables are stated
        int indexes;
    };
    const Figures stated[] = {
        {22, 46, 504, 0}, {24, 44, 499, 3}, {25, 44, 501, 3}, {26, 45, 508, 3}, {27, 47, 522, 3},
        {28, 47, 524, 3}, {31, 48, 535, 3}, {32, 49, 545, 3}, {33, 58, -1, 6},  {36, 59, 656, 6},
        {37, 59, 657, 6}, {38, 60, 664, 6}, {39, 61, -1, 6},  {40, 63, -1, 7},  {41, 63, -1, 7},
        {42, 63, -1, 7},  {43, 63, -1, 7},  {44, 63, -1, 7},  {45, 63, -1, 7},  {46, 63, 728, 7},
        {50, 63, 738, 7},
    };
    for (const Figures f : stated) {
        if (f.version > m_last)
            continue;
        SCOPED_TRACE(f.version);
        const db::FrozenSchema schema = db::materialiseSchema(f.version);
        EXPECT_EQ(schema.tableCount(), f.tables);
        EXPECT_EQ(schema.indexCount(), f.indexes);
        if (f.columns >= 0) {
            EXPECT_EQ(schema.columnCount(), f.columns);
        }

        const QString grown = path(QStringLiteral("grown_%1.sqlite").arg(f.version));
        createSchemaFile(grown, f.version, FileLayout::Grown);
        const FileShape shape = readShape(grown);
        std::size_t columns = 0;
        for (const auto &[name, table] : shape.tables)
            columns += table.columns.size();
        std::size_t indexes = 0;
        for (const auto &[name, index] : shape.indexes)
            indexes += name.startsWith(QLatin1String("ix_")) ? 1 : 0;
        EXPECT_EQ(int(shape.tables.size()), schema.tableCount());
        EXPECT_EQ(int(columns), schema.columnCount());
        EXPECT_EQ(int(indexes), schema.indexCount());
        EXPECT_EQ(shapeDifferences(shape, describedShape(f.version)), QStringList());
    }
}

// Every version from 13 on, seeded and upgraded by the application's own
// opening, becomes what a new file is, with every seeded row.
TEST_F(UpgradeMatrixTest, seededFilesOfEveryVersion_becomeACurrentFileWithTheirRows)
{
    // A row that a later version would refuse is not a row an upgrade can keep
    // in the later form; the seeds hold none (tested apart, see step 43).
    const ColumnSet required = notNullColumns(m_current);
    std::vector<int> versions = {13};
    for (int v = 20; v < db::Database::kSchemaVersion; ++v)
        versions.push_back(v);
    for (int from : versions) {
        for (FileLayout layout : {FileLayout::FromDescription, FileLayout::Grown}) {
            if (layout == FileLayout::Grown && from <= 22)
                continue;
            SCOPED_TRACE(testing::Message() << "from " << from << (layout == FileLayout::Grown ? " grown" : ""));
            const QString file = path(QStringLiteral("seeded_%1_%2.sqlite").arg(from).arg(int(layout)));
            createSchemaFile(file, from, layout);
            seedRows(file, castColumnsBetween(from, db::Database::kSchemaVersion), required);
            const FileData before = readData(file);

            db::Database(file).connection();

            // (The seeded deletion records are of other kinds than the 8 that
            // the step to 22 clears; that is tested on its own.)
            expectACurrentFileWithItsRows(file, before, from, layout == FileLayout::Grown ? 22 : from);
        }
    }
    // No step failed or passed anything over.
    for (const LogCapture::Entry &e : m_log.entries())
        EXPECT_TRUE(e.type != QtCriticalMsg && e.type != QtWarningMsg) << e.message;
}

// The files of versions 13 to 15 were kept as a site would have them, not
// made from what the step to 22 says it adds: an upgrade that forgets a
// column of that history leaves such a file short of it.
TEST_F(UpgradeMatrixTest, storedFilesOfVersions13To15_becomeACurrentFileWithEveryRow)
{
    for (int from : {13, 14, 15}) {
        SCOPED_TRACE(from);
        const QString file = path(QStringLiteral("stored_%1.sqlite").arg(from));
        loadStoredFile(file, from);
        ASSERT_EQ(readShape(file).userVersion, from);
        const FileData before = readData(file);
        for (const auto &[table, rows] : before) {
            if (table != QLatin1String("sqlite_sequence")) {
                EXPECT_EQ(rows.size(), 3u) << table.toStdString();
            }
        }

        db::Database(file).connection();

        expectACurrentFileWithItsRows(file, before, from, from);
    }
    for (const LogCapture::Entry &e : m_log.entries())
        EXPECT_TRUE(e.type != QtCriticalMsg && e.type != QtWarningMsg) << e.message;
}

} // namespace
} // namespace vm::test
