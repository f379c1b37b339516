#include "data/repository/collections/reference_rows_converter_impl.h"
#include "domain/store/wp_store/wp_colls_loader.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_store/wp_store.h"

#include "stores_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// The session store over a real file and the stand-in server, signed in, on a
// weighing point whose reference data were downloaded once.
class WpDocsSyncTest : public StoresTest {
protected:
    void SetUp() override
    {
        StoresTest::SetUp();
        server.store().seed(R"({"users": [{"login": "IVANOV", "pin": 42, "user_id": 1001}]})");
        settings.m_global.collectionsSyncTimestamp = clock.now().addSeconds(-600);
        runVoid(settingsStore->realoadSettings({.all = true}));
        WeightZoneModel wp;
        wp.id = 12;
        wp.zskId = 3;
        repo->addWPoints({wp});
        persons->addPersonList({PersonModel{.id = 1, .name = QStringLiteral("Иванов"), .userId = 1001,
                                            .login = QStringLiteral("ivanov"), .pin = QStringLiteral("42")}});
        WpStoreLinks links;
        links.server = ks;
        links.persons = persons;
        links.repository = collections();
        links.settings = settingsStore;
        links.token = token;
        links.rowsConverter = std::make_shared<ReferenceRowsConverterImpl>();
        links.clock = sharedClock();
        links.timers = std::make_shared<FakeTimerFactory>();
        store = std::make_shared<WpStore>(links);
        store->reloadAll();
        ASSERT_TRUE(valueOf(run(store->auth(QStringLiteral("ivanov"), QStringLiteral("42")))));
    }

    OutcomeModel closedOutcome(qint64 number)
    {
        OutcomeModel m;
        m.status = DocStatuses::closed;
        m.docDate = DateTime::fromParts(2024, 5, 10);
        m.docPref = QStringLiteral("ОТ");
        m.docNum = number;
        m.transportId = 501;
        m.driverId = 601;
        m.materialId = 701;
        m.dicmountId = 1;
        m.stFromId = 801;
        m.stoperId = 802;
        m.agnToId = 803;
        m.brutto = 40000;
        m.bruttoDate = DateTime::fromParts(2024, 5, 10, 9);
        m.tara = 15000;
        m.taraDate = DateTime::fromParts(2024, 5, 10, 8);
        m.netto = 25000;
        return m;
    }
    qsizetype shortQueue() { return repo->getSendingShortQueue().size(); }
    qsizetype longQueue() { return repo->getSendingQueue().size(); }
    int count(const char *operation) const { return int(operations().count(QString::fromLatin1(operation))); }

    std::shared_ptr<WpStore> store;
};

TEST_F(WpDocsSyncTest, closedShipment_isSentAndGetsItsServerIdAndSendingTime)
{
    const qint64 id = repo->addDocOutcome(closedOutcome(17));
    ASSERT_EQ(shortQueue(), 1);

    std::vector<int> progress;
    auto watch = store->docsSender().progress.subscribe([&](int p) { progress.push_back(p); });
    EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));

    EXPECT_EQ(count("create_outcome"), 1);
    EXPECT_EQ(server.body()["doc_num"], 17);
    const OutcomeModel sent = *repo->getDocOutcome(id);
    ASSERT_TRUE(sent.serverId);
    EXPECT_EQ(sent.sendingTimestamp, clock.now());
    EXPECT_FALSE(sent.error);
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_EQ(longQueue(), 0);
    EXPECT_EQ(progress.front(), 1);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_FALSE(store->docsSender().exception());
}

TEST_F(WpDocsSyncTest, refusedShipment_movesToTheLongTermQueueWithItsErrorAndIsRetriedThere)
{
    const qint64 id = repo->addDocOutcome(closedOutcome(18));
    server.on(QStringLiteral("create_outcome"), [](const Json &, CentralServerStandIn &) {
        return StandInReply::failure(500, -20100, QStringLiteral("Склад закрыт"));
    });
    EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_EQ(longQueue(), 1);
    const OutcomeModel refused = *repo->getDocOutcome(id);
    EXPECT_FALSE(refused.serverId);
    ASSERT_TRUE(refused.error);
    EXPECT_TRUE(refused.error->contains(QStringLiteral("Склад закрыт"))) << qPrintable(*refused.error);
    EXPECT_LT(store->docsSender().progress(), 0);
    EXPECT_TRUE(store->docsSender().exception());

    // Still refused: it stays in the long-term queue.
    EXPECT_FALSE(valueOf(run(store->docsLongtermSendingSynchronize())));
    EXPECT_EQ(longQueue(), 1);

    installDefaultOperations(server);
    clock.advanceMs(3 * 3600 * 1000);
    EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())));
    EXPECT_EQ(longQueue(), 0);
    const OutcomeModel sent = *repo->getDocOutcome(id);
    EXPECT_TRUE(sent.serverId);
    EXPECT_FALSE(sent.error);
    EXPECT_EQ(store->docsSender().timestamp(), clock.now());
    EXPECT_EQ(settings.global().docsSyncTimestamp, clock.now());
}

TEST_F(WpDocsSyncTest, entryOfAVanishedDocument_isDroppedNotRetried)
{
    const qint64 id = repo->addDocOutcome(closedOutcome(19));
    repo->removeDocOutcomeList(QList<qint64>{id});   // local only: the row goes, the queue entry stays
    ASSERT_EQ(shortQueue(), 1);
    EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_EQ(longQueue(), 0);
    EXPECT_EQ(count("create_outcome"), 0);
}

TEST_F(WpDocsSyncTest, linksAndLockDate_areCheckedBeforeSending)
{
    OutcomeTaskModel task;
    task.docNum = 5;
    const qint64 taskId = repo->addDocOutcomeTask(task);
    // The order cannot be sent, so the shipment that points to it cannot either.
    server.on(QStringLiteral("create_outcome_task"), [](const Json &, CentralServerStandIn &) {
        return StandInReply::failure(500, -20100, QStringLiteral("down"));
    });
    OutcomeModel outcome = closedOutcome(20);
    outcome.taskLocalId = taskId;
    const qint64 id = repo->addDocOutcome(outcome);
    EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
    EXPECT_EQ(count("create_outcome"), 0);
    EXPECT_TRUE(repo->getDocOutcome(id)->error->contains(QString::fromUtf8("ещё не отправлен")));

    // Once the order is on the server, the shipment carries its server id.
    installDefaultOperations(server);
    EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())));
    const qint64 taskServerId = *repo->getDocOutcomeTask(taskId)->serverId;
    bool carried = false;
    for (int i = 0; i < server.requests().size(); ++i)
        carried = carried || (server.body(i)["method"] == "create_outcome" && server.body(i)["task_id"] == taskServerId);
    EXPECT_TRUE(carried);

    // A shipment dated in the site's closed period is not sent.
    settings.m_global.outcomeLockDate = DateTime::fromParts(2024, 5, 31);
    runVoid(settingsStore->realoadSettings({.all = true}));
    const qint64 locked = repo->addDocOutcome(closedOutcome(21));
    EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
    EXPECT_TRUE(repo->getDocOutcome(locked)->error->contains(QString::fromUtf8("закрытому периоду")));
}

TEST_F(WpDocsSyncTest, updateAndDeleteRecords_reachTheServerAndDeletedDocumentsGo)
{
    const qint64 id = repo->addDocOutcome(closedOutcome(22));
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
    OutcomeModel known = *repo->getDocOutcome(id);

    known.netto = 24000;
    repo->updateDocOutcome(known, true);   // known to the server: an update record
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
    EXPECT_EQ(count("update_outcome"), 1);
    EXPECT_FALSE(repo->getModDocUpdateFromDoc(id, IDocumentType::outcome));

    repo->removeDocOutcomeList(QList<qint64>{id});   // marked deleted, a delete record queued
    ASSERT_TRUE(repo->getDocOutcome(id)->signDel);
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
    EXPECT_EQ(count("delete_doc"), 1);
    EXPECT_FALSE(repo->getDocOutcome(id));
    EXPECT_FALSE(repo->getModDocDeleteFromDoc(id, IDocumentType::outcome));
}

TEST_F(WpDocsSyncTest, download_insertsReplacesAndRemovesByServerId_andASentDocumentStaysOne)
{
    const qint64 sentId = repo->addDocOutcome(closedOutcome(30));
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
    const qint64 sentServerId = *repo->getDocOutcome(sentId)->serverId;

    // The server's list now holds the sent one (its "I"), a new one, and one
    // that is deleted; a local copy of the deleted one exists.
    Json &records = server.store().value(QStringLiteral("get_outcome_list"));
    ASSERT_EQ(records.size(), 1u);
    Json fresh = records[0];
    fresh["_0"] = 9001;
    fresh["_10"] = 31;
    records.push_back(fresh);
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
    EXPECT_EQ(repo->getDocOutcomeList().size(), 2);   // not three: the sent one was matched
    ASSERT_TRUE(repo->getDocOutcomeFromServerId(9001));
    EXPECT_EQ(repo->getDocOutcomeFromServerId(9001)->docNum, 31);
    EXPECT_EQ(repo->getDocOutcomeFromServerId(sentServerId)->id, sentId);

    // An incremental run: 9001 changed, the sent one deleted on the server.
    records = Json::array();
    fresh["_10"] = 32;
    fresh["_"] = "U";
    records.push_back(fresh);
    Json gone = fresh;
    gone["_0"] = sentServerId;
    gone["_"] = "D";
    records.push_back(gone);
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
    EXPECT_EQ(repo->getDocOutcomeList().size(), 1);
    EXPECT_EQ(repo->getDocOutcomeFromServerId(9001)->docNum, 32);
    EXPECT_FALSE(repo->getDocOutcome(sentId));
    EXPECT_EQ(server.body(-1)["method"], "get_harv_box_list");

    // The second run asked for the changes since the first.
    bool incremental = false;
    for (int i = 0; i < server.requests().size(); ++i)
        incremental = incremental || (server.body(i)["method"] == "get_outcome_list" && server.body(i)["signfull"] == 0);
    EXPECT_TRUE(incremental);
    EXPECT_EQ(store->docsLoader().docBaseSyncProgress(), 100);
    EXPECT_TRUE(settings.global().docsBaseOutcomeSyncTimestamp);
}

TEST_F(WpDocsSyncTest, requestsDuringARun_waitForItsEnd)
{
    repo->addDocOutcome(closedOutcome(40));
    // The long-term send is slow; a download asked for meanwhile is remembered.
    server.delayNext(300);
    auto longterm = start(store->docsLongtermSendingSynchronize());
    EXPECT_FALSE(valueOf(run(store->docsBaseSynchronize())));
    EXPECT_TRUE(store->isDocsBasePending());
    // A second send while one runs does nothing.
    EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return longterm->done; }, kTaskLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("get_harv_box_list") == 1; }, kTaskLimitMs));
    EXPECT_FALSE(store->isDocsBasePending());

    // Every send came before the first list download: never together.
    const QStringList ops = operations();
    const qsizetype firstList = ops.indexOf(QStringLiteral("get_outcome_task_list_v2"));
    ASSERT_GE(firstList, 0);
    EXPECT_LT(ops.indexOf(QStringLiteral("create_outcome")), firstList);

    // A send asked for while the download runs is run after it.
    repo->addDocOutcome(closedOutcome(41));
    server.delayNext(300);
    auto download = start(store->docsBaseSynchronize(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->docsLoader().isRunning(); }, kTaskLimitMs));
    EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
    EXPECT_TRUE(store->isShortPending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return download->done; }, kTaskLimitMs));
    EXPECT_FALSE(store->isShortPending());
    EXPECT_EQ(count("create_outcome"), 2);
    EXPECT_EQ(shortQueue(), 0);
}

TEST_F(WpDocsSyncTest, failedSignIn_beforeASend_isTheSendersError)
{
    server.store().seed(R"({"users": []})");
    EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
    ASSERT_TRUE(store->docsSender().exception());
    EXPECT_EQ(errDescription(store->docsSender().exception()),
              QString::fromUtf8("wp_store : docsSynchronize-Short (Сбой авториации)"));
    EXPECT_FALSE(valueOf(run(store->docsBaseSynchronize())));
    EXPECT_TRUE(isServerAuthorizationFailure(store->docsLoader().docBaseSyncException()));
}

} // namespace
} // namespace vm::test
