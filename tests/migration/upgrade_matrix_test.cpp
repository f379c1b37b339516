#include "data/source/local/sqlite/migration/ml_22/migration_logic_22.h"
#include "data/source/local/sqlite/migration/schema_history.h"
#include "data/source/local/sqlite/migration/ml_55/schema_v55.h"
#include "upgrade_fixture.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

class UpgradeMatrixTest : public UpgradeTest {
protected:
    const int m_last = db::lastFrozenVersion();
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
// opening, becomes what a new file is: the same tables, columns (by name),
// definitions and indexes, every seeded row kept as the steps transform it
// (new columns take their defaults, rebuilds cast their columns, dropped
// columns go), and a file SQLite finds sound.
TEST_F(UpgradeMatrixTest, seededFilesOfEveryVersion_becomeACurrentFileWithTheirRows)
{
    const QString fresh = path(QStringLiteral("new.sqlite"));
    db::Database(fresh).connection();
    const FileShape current = readShape(fresh);
    // A row that a later version would refuse is not a row an upgrade can keep
    // in the later form; the seeds hold none (tested apart, see step 43).
    const ColumnSet required = notNullColumns(current);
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
            const ColumnSet casts = castColumnsBetween(from, db::Database::kSchemaVersion);
            seedRows(file, casts, required);
            const FileData before = readData(file);

            db::Database(file).connection();

            const FileShape upgraded = readShape(file);
            EXPECT_EQ(shapeDifferences(upgraded, current), QStringList());
            // A column stands elsewhere than in a new file only where a step
            // added it to a table that was there already (in a grown file, from 22 on).
            const int addedSince = layout == FileLayout::Grown ? 22 : from;
            EXPECT_EQ(orderDifferences(upgraded, current,
                                       columnsAddedBetween(addedSince, db::Database::kSchemaVersion)),
                      QStringList());
            // (The seeded deletion records are of other kinds than the 8 that
            // the step to 22 clears; that is tested on its own.)
            EXPECT_EQ(dataDifferences(readData(file), projectData(before, current, casts)), QStringList());
            auto conn = db::SqliteConnection::open(file);
            EXPECT_EQ(std::get<QString>(conn->scalar("PRAGMA integrity_check")), QStringLiteral("ok"));
            EXPECT_TRUE(db::isNull(conn->scalar("PRAGMA foreign_key_check")));
        }
    }
    // No step failed or passed anything over.
    for (const LogCapture::Entry &e : m_log.entries())
        EXPECT_TRUE(e.type != QtCriticalMsg && e.type != QtWarningMsg) << e.message;
}

} // namespace
} // namespace vm::test
