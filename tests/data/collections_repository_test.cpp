// The facade's life: opening, reopening on a path change, the start-up trim
// of the change log.

#include "data_test_support.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// Checks which database file the SQLite facade works on and what onLoad removes from the change
// log. RepositoryTest has already called init() on base.sqlite, but the file appears with the
// first statement. Tests change the in-memory settings directly, and a new path takes effect
// through realoadSettings(). Entries go in through addDocChange and are read back with
// getDocChangeList, so a row's presence shows which file is in use.
class FacadeLifeTest : public RepositoryTest {};

DocChangeModel entryAt(const DateTime &at)
{
    return DocChangeModel{.buildNumber = 1,
                          .userId = 2,
                          .description = QStringLiteral("d"),
                          .docId = 3,
                          .docType = IDocumentType::outcome,
                          .createTimestamp = at,
                          .prevDocJson = QStringLiteral("{}"),
                          .newDocJson = QStringLiteral("{}")};
}

// Uses a plain TEST because the fixture would already have called init(). The path is configured,
// yet dbPath() stays empty and the statement throws instead of opening the file by itself.
TEST(FacadeBeforeInit, operationFailsAtOnceWithoutTouchingAFile)
{
    QTemporaryDir dir;
    MemorySettingsRepository settings;
    settings.m_global.dataBasePath = QDir(dir.path()).filePath(QStringLiteral("x.sqlite"));
    WpCollectionsRepositorySqliteImpl repo(settings);
    EXPECT_THROW(repo.getDocChangeList(), DaoNotSetError);
    EXPECT_FALSE(repo.dbPath().has_value());
    EXPECT_FALSE(QFileInfo::exists(settings.m_global.dataBasePath));
}

TEST_F(FacadeLifeTest, initOpensLazily_fileAppearsAtFirstStatement)
{
    EXPECT_EQ(repo->dbPath(), path(QStringLiteral("base.sqlite")));
    EXPECT_FALSE(QFileInfo::exists(*repo->dbPath()));
    EXPECT_TRUE(repo->getDocChangeList().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(*repo->dbPath()));
}

TEST_F(FacadeLifeTest, reloadWithUnchangedPath_keepsTheOpenDatabase)
{
    // Also opens the connection, since init() alone does not; without this statement there would
    // be no open file to keep.
    repo->addDocChange(entryAt(clock.now()));
    // Another writer replaces the file under the same name: an open connection
    // still sees the old one, a reopened facade would see the new, empty one.
    QFile::rename(*repo->dbPath(), path(QStringLiteral("moved.sqlite")));
    settings.m_global.userId = 77;   // another global field changes
    repo->realoadSettings();
    EXPECT_EQ(repo->getDocChangeList().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("base.sqlite"))));
}

TEST_F(FacadeLifeTest, reloadAfterPathChange_usesTheNewFileFromThenOn)
{
    repo->addDocChange(entryAt(clock.now()));
    settings.m_global.dataBasePath = path(QStringLiteral("second.sqlite"));
    repo->realoadSettings();
    EXPECT_EQ(repo->dbPath(), path(QStringLiteral("second.sqlite")));
    EXPECT_TRUE(repo->getDocChangeList().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("second.sqlite"))));

    // Going back finds the entry written at the start: a change of path neither moves nor deletes
    // the rows of the file it leaves.
    settings.m_global.dataBasePath = path(QStringLiteral("base.sqlite"));
    repo->realoadSettings();
    EXPECT_EQ(repo->getDocChangeList().size(), 1);
}

// SQLite takes an empty file name as a private temporary database that disappears on closing, so
// the setting must not reach it as it is.
TEST_F(FacadeLifeTest, emptyPathSetting_fallsBackToThePresetsFileNotATemporaryOne)
{
    settings.m_global.dataBasePath.clear();
    EXPECT_TRUE(repo->configuredPath().endsWith(QStringLiteral("vellmora_1.sqlite")));
}

TEST_F(FacadeLifeTest, onLoadTrim_removesOnlyEntriesStrictlyOlderThanTheAge)
{
    settings.m_docs.maxChangeLoggingAge = 2;
    const DateTime now = clock.now();
    // The age is counted in days: 2 days are 172,800,000,000 microseconds. The entry exactly that
    // old stays, and the one a second older goes.
    const qint64 twoDaysUs = 2 * 86'400'000'000LL;
    // Stored to the second, so the boundary is tested on whole seconds.
    const qint64 exact = repo->addDocChange(entryAt(now.addMicroseconds(-twoDaysUs)));
    const qint64 older = repo->addDocChange(entryAt(now.addMicroseconds(-twoDaysUs - 1'000'000)));
    const qint64 young = repo->addDocChange(entryAt(now.addSeconds(-5)));

    repo->onLoad();

    QList<qint64> left;
    for (const DocChangeModel &e : repo->getDocChangeList())
        left.append(e.id);
    EXPECT_EQ(left, (QList<qint64>{exact, young}));
    Q_UNUSED(older);
}

// With age 0 the limit is the current moment itself. The comparison is strict, so the entry
// stamped exactly now survives; this can be tested because the clock stands still.
TEST_F(FacadeLifeTest, onLoadTrimWithAgeZero_removesEverythingCreatedBeforeNow)
{
    settings.m_docs.maxChangeLoggingAge = 0;
    repo->addDocChange(entryAt(clock.now().addSeconds(-1)));
    repo->addDocChange(entryAt(clock.now()));
    repo->onLoad();
    ASSERT_EQ(repo->getDocChangeList().size(), 1);
    EXPECT_EQ(repo->getDocChangeList().front().createTimestamp, clock.now());
}

TEST_F(FacadeLifeTest, onLoadOnAnEmptyLog_changesNothing)
{
    // No statement has run before this, so onLoad meets a database file that does not exist yet as
    // well as an empty log.
    repo->onLoad();
    EXPECT_TRUE(repo->getDocChangeList().isEmpty());
}

} // namespace
} // namespace vm::test
