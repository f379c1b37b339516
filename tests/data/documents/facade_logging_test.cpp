// The facade's single adds and updates of documents go through the change
// logger: an add is logged after it with the new id, an update before it
// with the stored document; other writes are not logged.

#include "documents_test_support.h"

namespace vm::test {
namespace {

class FacadeLoggingTest : public DocumentsTest {
protected:
    QList<DocChangeModel> log() { return repo->getDocChangeList(); }
};

TEST_F(FacadeLoggingTest, singleSavesOfEachFamilyAreLogged_listWritesAreNot)
{
    const qint64 outcome = repo->addDocOutcome(OutcomeModel{});
    OutcomeModel changed = *repo->getDocOutcome(outcome);
    changed.docNum = 12;
    repo->updateDocOutcome(changed, false);
    const qint64 trip = repo->addDocHreestrReis(HreestrReisModel{});
    repo->addDocOutcomeList({});
    repo->removeDocOutcomeList(QList<qint64>{outcome});

    const QList<DocChangeModel> entries = log();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].description,
              QStringLiteral("BaseChangeLog :: WpCollectionsRepositorySqliteImpl :: addNewOutcome"));
    EXPECT_EQ(entries[0].docId, outcome);
    EXPECT_EQ(entries[1].description,
              QStringLiteral("BaseChangeLog :: WpCollectionsRepositorySqliteImpl :: updateDocOutcome"));
    EXPECT_TRUE(entries[1].prevDocJson.contains(QStringLiteral("\"docNum\":0")));
    EXPECT_TRUE(entries[1].newDocJson.contains(QStringLiteral("\"docNum\":12")));
    EXPECT_EQ(entries[2].docType, IDocumentType::hreestrReis);
    EXPECT_EQ(entries[2].docId, trip);
}

TEST_F(FacadeLoggingTest, loggingOff_savesWithoutEntries)
{
    settings.m_docs.baseDocChangeLogging = false;
    repo->addDocInmove(InmoveModel{});
    EXPECT_TRUE(log().isEmpty());
}

} // namespace
} // namespace vm::test
