/*
 * Runs the database command-line tool as a child process and checks its exit code, its printed
 * text and the SQLite files it leaves. The files are then opened in the test process, where
 * version, shape and data are compared with reference files made by createSchemaFile or with rows
 * read before the upgrade. The tool upgrades a file in place, so one file passes through several
 * stages of a test and the order of the calls matters.
 */
#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "schema_files.h"
#include "temp_dir.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// The default exit code of -1 matches none of the codes the tests expect, so a run without a
// usable result cannot pass for a success or an expected refusal.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Gives the default ToolRun, with -1 and empty texts, when the tool cannot be started or is still
// running after 60 seconds.
ToolRun runTool(const QStringList &args)
{
    QProcess tool;
    tool.start(QStringLiteral(VELLMORA_DB_TOOL), args);
    if (!tool.waitForFinished(60000))
        return {};
    // QProcess has a meaningful exit code only after a normal exit, so a crash is reported as -1.
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAllStandardOutput()), QString::fromUtf8(tool.readAllStandardError())};
}

int versionOf(const QString &file) { return db::SqliteConnection::open(file)->userVersion(); }

class DbToolTest : public TempDirTest {};

TEST_F(DbToolTest, createsCurrentAndFrozenVersions_andUpgradesAStretchOrAll)
{
    const QString current = path(QStringLiteral("current.sqlite"));
    ASSERT_EQ(runTool({QStringLiteral("create"), current}).exitCode, 0);
    EXPECT_EQ(versionOf(current), db::Database::kSchemaVersion);

    const QString old = path(QStringLiteral("v22.sqlite"));
    ASSERT_EQ(runTool({QStringLiteral("create"), old, QStringLiteral("--version"), QStringLiteral("22")}).exitCode, 0);
    EXPECT_EQ(versionOf(old), 22);
    const QString reference = path(QStringLiteral("reference.sqlite"));
    createSchemaFile(reference, 22);
    EXPECT_EQ(shapeDifferences(readShape(old), readShape(reference), true), QStringList());
    // These rows must survive the later upgrade to the current version too, so the seeding is told
    // which columns are NOT NULL there.
    seedRows(old, {}, notNullColumns(readShape(current)));
    const FileData before = readData(old);

    const ToolRun stretch = runTool({QStringLiteral("upgrade"), old, QStringLiteral("--to"), QStringLiteral("24")});
    EXPECT_EQ(stretch.exitCode, 0) << stretch.err;
    EXPECT_TRUE(stretch.out.contains(QStringLiteral("version 24"))) << stretch.out;
    EXPECT_EQ(versionOf(old), 24);
    const QString reference24 = path(QStringLiteral("reference24.sqlite"));
    createSchemaFile(reference24, 24);
    EXPECT_EQ(shapeDifferences(readShape(old), readShape(reference24)), QStringList());
    EXPECT_EQ(dataDifferences(readData(old), projectData(before, readShape(reference24))), QStringList());

    const ToolRun described = runTool({QStringLiteral("describe"), QStringLiteral("26")});
    EXPECT_EQ(described.exitCode, 0);
    EXPECT_TRUE(described.out.startsWith(QStringLiteral("version 26: 45 tables, 508 columns, 3 indexes\n")));
    EXPECT_TRUE(described.out.contains(QStringLiteral(
        "- `colls_max_vehile_weight` (4 columns): 1 `id` integer \"NOT NULL PRIMARY KEY\"; 2 `axes_count` integer "
        "\"NOT NULL\"; 3 `sign_trailer` integer \"NOT NULL\"; 4 `value` real \"NOT NULL\"\n")))
        << described.out;

    // Without --to the file becomes a current one.
    EXPECT_EQ(runTool({QStringLiteral("upgrade"), old}).exitCode, 0);
    EXPECT_EQ(versionOf(old), db::Database::kSchemaVersion);
    EXPECT_EQ(shapeDifferences(readShape(old), readShape(current)), QStringList());

    // A current file is opened and left at its version.
    EXPECT_EQ(runTool({QStringLiteral("upgrade"), current}).exitCode, 0);
    EXPECT_EQ(versionOf(current), db::Database::kSchemaVersion);
}

TEST_F(DbToolTest, failures_printTheErrorAndExitWithOne)
{
    const QString ancient = path(QStringLiteral("v12.sqlite"));
    // Opening creates the file, which then holds a version number and no tables. The refusal below
    // therefore rests on the number alone.
    db::SqliteConnection::open(ancient)->setUserVersion(12);
    const ToolRun refused = runTool({QStringLiteral("upgrade"), ancient, QStringLiteral("--to"), QStringLiteral("26")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("начиная с версии 13"))) << refused.err;
    EXPECT_EQ(versionOf(ancient), 12);

    // A mistyped path must end in an error and must not leave a new empty database behind.
    const ToolRun missing = runTool({QStringLiteral("upgrade"), path(QStringLiteral("none.sqlite"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("does not exist"))) << missing.err;
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("none.sqlite"))));

    // The path is taken by the version 12 file, and create does not replace it.
    EXPECT_EQ(runTool({QStringLiteral("create"), ancient}).exitCode, 1);
    EXPECT_EQ(runTool({QStringLiteral("create"), path(QStringLiteral("x.sqlite")), QStringLiteral("--version"),
                       QStringLiteral("5")}).exitCode, 1);
    // Exit code 2 stands for a wrong command line, here an unknown command and an option without
    // its value; 1 is for a request that was understood but failed.
    EXPECT_EQ(runTool({QStringLiteral("rebuild"), ancient}).exitCode, 2);
    EXPECT_EQ(runTool({QStringLiteral("upgrade"), ancient, QStringLiteral("--to")}).exitCode, 2);
}

} // namespace
} // namespace vm::test
