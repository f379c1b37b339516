/*
 * Drives WpDocsStore directly and reads the outcome back through the repository of the shared
 * fixture, without sending anything to a server. The tests cover three jobs of the store: writing
 * a change entry for a user's edit, finding or making the tare journal entry a weighing refers to,
 * and serving the migration that marks postings as sent. What an edit logs depends on a setting,
 * so the logging tests set it before they touch a document. Queue sizes are compared before and
 * after where an operation must not add anything to send.
 */
#include "domain/service/app_data_migrator/migrations/app_migration_logics.h"
#include "domain/store/wp_docs_store.h"

#include "stores_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

using namespace std::chrono_literals;

class WpDocsStoreTest : public StoresTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, since the store is built from the fixture's settings store,
        // collections and clock.
        StoresTest::SetUp();
        store = std::make_unique<WpDocsStore>(settingsStore, collections(), sharedClock());
    }
    // Changes the fixture's settings and then reloads the settings store, which is the object the
    // document store was given.
    void setChangeLogging(bool repositoryLogs)
    {
        settings.m_docs.baseDocChangeLogging = repositoryLogs;
        runVoid(settingsStore->realoadSettings({.all = true}));
    }
    // Matches the whole description, so entries the repository writes under its own wording are
    // left out; an empty list means the store logged nothing for that reason.
    QList<DocChangeModel> entriesOf(const QString &description)
    {
        QList<DocChangeModel> found;
        for (const DocChangeModel &e : repo->getDocChangeList()) {
            if (e.description == description)
                found.append(e);
        }
        return found;
    }

    std::unique_ptr<WpDocsStore> store;
};

TEST_F(WpDocsStoreTest, userUpdate_isLoggedByTheStoreOnlyWhileTheRepositoryDoesNotLog)
{
    setChangeLogging(false);
    OutcomeModel outcome;
    outcome.docNum = 5;
    outcome.id = repo->addDocOutcome(outcome);
    OutcomeModel changed = outcome;
    changed.docNum = 6;
    const QString reason = QStringLiteral("docs_outcome_page (3), onSaveTap (close)");
    // The call gets only the new version, so the 5 expected in prevDocJson has to come from the
    // stored document, read before 6 replaces it.
    store->updateDocOutcome(changed, false, 77, reason);

    QList<DocChangeModel> entries = entriesOf(reason);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].userId, 77);
    EXPECT_EQ(entries[0].docId, outcome.id);
    EXPECT_EQ(entries[0].docType, IDocumentType::outcome);
    EXPECT_EQ(entries[0].createTimestamp, clock.now());
    EXPECT_TRUE(entries[0].prevDocJson.contains(QStringLiteral("\"docNum\":5")));
    EXPECT_TRUE(entries[0].newDocJson.contains(QStringLiteral("\"docNum\":6")));
    EXPECT_EQ(repo->getDocOutcome(outcome.id)->docNum, 6);
    EXPECT_EQ(repo->getDocChangeList().size(), 1);

    // With the setting on the repository writes its own entry and the store none.
    setChangeLogging(true);
    // Puts docNum 5 back over 6 under the same reason. Had the store logged too, entriesOf would
    // give 2; instead it stays at 1 while the whole list grows from 1 to 2.
    store->updateDocOutcome(outcome, false, 77, reason);
    EXPECT_EQ(entriesOf(reason).size(), 1);
    EXPECT_EQ(repo->getDocChangeList().size(), 2);
}

TEST_F(WpDocsStoreTest, inmoveBoxCorrection_isLoggedWithItsTagAndNotQueued)
{
    setChangeLogging(false);
    InmoveModel inmove;
    inmove.id = repo->addDocInmove(inmove);
    InmoveBoxModel box;
    box.parentLocalId = inmove.id;
    box.boxNumber = 700;
    box = *repo->getDocInmoveBox(repo->addDocInmoveBox(box));
    // Counted after both adds, so that whatever they queue is not taken for an effect of the
    // correction.
    const qsizetype queued = repo->getSendingShortQueue().size();

    box.boxNumber = 701;
    store->updateDocInmoveBox(box, 9);
    // The caller passes no reason here: the store supplies this tag itself.
    const QList<DocChangeModel> entries = entriesOf(QString::fromLatin1(WpDocsStore::kInmoveBoxReason));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].docType, IDocumentType::inmoveBox);
    EXPECT_EQ(repo->getDocInmoveBox(box.id)->boxNumber, 701);
    EXPECT_EQ(repo->getSendingShortQueue().size(), queued);
}

TEST_F(WpDocsStoreTest, linkTare_takesTheMatchingJournalEntryOrMakesOne)
{
    TaraModel weighed;
    weighed.transportId = 11;
    weighed.trailerId = 12;
    weighed.driverId = 13;
    // An hour older than source.taraDate, so the match below cannot depend on equal times. It also
    // has no zskId or wshiftId, while the source has both.
    weighed.wDate = clock.now().addSeconds(-3600);
    weighed.wVal = 14500;
    const qint64 existing = store->addDocTare(weighed);

    WpDocsStore::TareSource source;
    source.zskId = 3;
    source.wshiftId = 2;
    source.shiftDate = DateTime::fromParts(2024, 5, 10);
    source.userId = 7;
    source.transportId = 11;
    source.trailerId = 12;
    source.driverId = 13;
    source.taraDate = clock.now();
    source.tara = 14500;
    source.taraInputType = InputType::automatic;
    EXPECT_EQ(store->linkTare(source, true), existing);

    // Another tare weight: a new closed entry of the journal.
    source.tara = 14800;
    // Vehicle, trailer and driver still agree; the 300 between 14500 and 14800 alone rules the
    // existing entry out.
    const std::optional<qint64> made = store->linkTare(source, true);
    ASSERT_TRUE(made);
    EXPECT_NE(*made, existing);
    const std::optional<TaraModel> tare = repo->getDocTara(*made);
    ASSERT_TRUE(tare);
    EXPECT_EQ(tare->wVal, 14800);
    EXPECT_EQ(tare->zskId, 3);
    EXPECT_EQ(tare->wshiftId, 2);
    EXPECT_EQ(tare->whiftDate, DateTime::fromParts(2024, 5, 10));
    EXPECT_EQ(tare->weightInputType, InputType::automatic);
    EXPECT_EQ(tare->scomment, QString::fromUtf8("Автогенерация"));
    EXPECT_EQ(DocStatuses(tare->status), DocStatuses::closed);

    // Not looking for one: always a new entry; nothing to give: none.
    source.tara = 14500;
    // 14500 matched the existing entry above, so only the false argument keeps it from being taken
    // again.
    EXPECT_NE(store->linkTare(source, false), existing);
    source.tara.reset();
    EXPECT_FALSE(store->linkTare(source, true));
}

// The application-data migrator works on the document store: postings of
// unfinished shipments that are not this site's own count as sent.
TEST_F(WpDocsStoreTest, migration_marksPendingPostingsOfOtherSitesShipmentsSentWithoutQueueing)
{
    runVoid(settingsStore->realoadSettings({.all = true}));
    // Both shipments go to site 98 and are in work, so the sending site, 99 or the test site's 3,
    // is all that decides whether the posting is marked.
    auto shipmentWithPosting = [&](qint64 number, qint64 fromSite) {
        OutcomeModel outcome = closedShipment(number);
        outcome.status = DocStatuses::inWork;
        outcome.zskFromId = fromSite;
        outcome.zskToId = 98;
        const qint64 id = repo->addDocOutcome(outcome);
        ModIntroduceModel posting;
        posting.docType = IDocumentType::outcome;
        posting.docLocalId = id;
        posting.introduceDirection = true;
        repo->addModIntroduce(posting);
        return id;
    };
    const qint64 foreign = shipmentWithPosting(70, 99);
    const qint64 own = shipmentWithPosting(71, 3);
    const qsizetype queued = repo->getSendingShortQueue().size();

    AppMigrationLogic50 logic(*settingsStore, *store, clock);
    runVoid(logic.execute());

    ASSERT_TRUE(repo->getModIntroduceFromDoc(foreign, IDocumentType::outcome));
    EXPECT_EQ(repo->getModIntroduceFromDoc(foreign, IDocumentType::outcome)->sendingTimestamp, clock.now());
    // Marking a posting as sent must leave its direction as it was.
    EXPECT_TRUE(repo->getModIntroduceFromDoc(foreign, IDocumentType::outcome)->introduceDirection);
    ASSERT_TRUE(repo->getModIntroduceFromDoc(own, IDocumentType::outcome));
    EXPECT_FALSE(repo->getModIntroduceFromDoc(own, IDocumentType::outcome)->sendingTimestamp);
    EXPECT_EQ(repo->getModIntroduceList().size(), 2);
    // An upper bound: the migration may take entries out of the queue, but must not add one.
    EXPECT_LE(repo->getSendingShortQueue().size(), queued);
}

} // namespace
} // namespace vm::test
