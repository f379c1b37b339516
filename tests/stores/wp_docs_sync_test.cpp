#include "full_disk.h"
#include "log_capture.h"
#include "data/repository/collections/reference_rows_converter_impl.h"
#include "domain/store/wp_store/wp_colls_loader.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_docs_inmove_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_sys_store.h"

#include "stores_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

class WpDocsSyncTest : public SignedInStoresTest {
protected:
    qsizetype shortQueue() { return repo->getSendingShortQueue().size(); }
    qsizetype longQueue() { return repo->getSendingQueue().size(); }
    int count(const char *operation) const { return int(operations().count(QString::fromLatin1(operation))); }

    // A shift journal of internal works of the test site, made here.
    qint64 addShiftJournal()
    {
        IreestrModel journal;
        journal.zskId = 3;
        journal.wshiftId = 2;
        journal.docDate = DateTime::fromParts(2024, 5, 10);
        return repo->addDocIreestr(journal);
    }
    // The error texts the pages of the documents and records would show.
    static void addError(QStringList &errors, const char *what, const std::optional<QString> &error)
    {
        if (error)
            errors << QString::fromLatin1(what) + QStringLiteral(": ") + *error;
    }
};

TEST_F(WpDocsSyncTest, closedShipment_isSentAndGetsItsServerIdAndSendingTime)
{
    const qint64 id = repo->addDocOutcome(closedShipment(17));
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
    EXPECT_EQ(progress.front(), 0) << "the sign-in: a run under way";
    EXPECT_EQ(progress.at(1), 1);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_FALSE(store->docsSender().exception());
}

TEST_F(WpDocsSyncTest, refusedShipment_movesToTheLongTermQueueWithItsErrorAndIsRetriedThere)
{
    const qint64 id = repo->addDocOutcome(closedShipment(18));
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

// The welcome screen's rows read the sender's and the loader's last outcome
// and time. After a restart they are those of the runs before it: a failed
// download is no success and still names the kinds it did not receive, and the send row keeps the end of the last send of
// either queue, not the older end of the last long-term one.
TEST_F(WpDocsSyncTest, afterARestart_theLastSendAndDownloadKeepTheirOutcomeAndTheSendItsEnd)
{
    const auto restart = [this] {
        // The outcome is written as the run ends, while the program goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const GlobalSettingsModel &stored = settingsStore->global();
            return stored.docsSendLastRunEnd == store->docsSender().lastRunEnd()
                   && stored.docsSendFailed == (store->docsSender().progress() < 0)
                   && stored.docsBaseSyncFailed == (store->docsLoader().docBaseSyncProgress() < 0);
        }, kTaskLimitMs));
        store.reset();
        runVoid(settingsStore->realoadSettings({.all = true}));
        store = std::make_shared<WpStore>(storeLinks());
        store->reloadAll();
    };
    EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())));
    clock.advanceMs(600 * 1000);
    repo->addDocOutcome(closedShipment(40));
    EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
    const DateTime shortEnd = clock.now();
    ASSERT_EQ(store->docsSender().lastRunEnd(), shortEnd);
    ASSERT_TRUE(store->docsSender().timestamp()->isBefore(shortEnd));

    // A whole download, then one that fails on one list: the time stays the
    // whole one's, before the restart and after it.
    clock.advanceMs(60 * 1000);
    EXPECT_TRUE(valueOf(run(store->docsBaseSynchronize(false))));
    const DateTime whole = clock.now();
    server.on(QStringLiteral("get_prod_income_list"), [](const Json &, CentralServerStandIn &) {
        return StandInReply::failure(500, -20100, QStringLiteral("Сбой списка"));
    });
    clock.advanceMs(60 * 1000);
    EXPECT_FALSE(valueOf(run(store->docsBaseSynchronize(false))));
    ASSERT_EQ(store->docsLoader().docBaseSyncProgress(), -100);
    EXPECT_EQ(store->docsLoader().docsBaseSyncTimestamp(), whole) << "the failed kind was not received then";
    const QStringList failedKinds = store->docsLoader().docBaseSyncFailedKinds();
    ASSERT_EQ(failedKinds, QStringList{QStringLiteral("prod_income")});
    restart();
    EXPECT_EQ(store->docsLoader().docBaseSyncProgress(), -100) << "a failed download is no success";
    EXPECT_EQ(store->docsLoader().docBaseSyncFailedKinds(), failedKinds) << "its row still names the kind not received";
    EXPECT_EQ(store->docsLoader().docsBaseSyncTimestamp(), whole);
    EXPECT_EQ(store->docsSender().progress(), 100);
    EXPECT_EQ(store->docsSender().lastRunEnd(), shortEnd) << "the short send's end, not the long-term one's";

    // A download that goes through, and a send that fails.
    installDefaultOperations(server);
    ASSERT_TRUE(valueOf(run(store->auth(QStringLiteral("ivanov"), QStringLiteral("42")))));
    EXPECT_TRUE(valueOf(run(store->docsBaseSynchronize(false))));
    repo->addDocOutcome(closedShipment(41));
    server.on(QStringLiteral("create_outcome"), [](const Json &, CentralServerStandIn &) {
        return StandInReply::failure(500, -20100, QStringLiteral("Склад закрыт"));
    });
    clock.advanceMs(60 * 1000);
    EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
    restart();
    EXPECT_EQ(store->docsLoader().docBaseSyncProgress(), 100);
    EXPECT_TRUE(store->docsLoader().docBaseSyncFailedKinds().isEmpty());
    EXPECT_EQ(store->docsSender().progress(), -100) << "a failed send is no success";
    EXPECT_EQ(store->docsSender().lastRunEnd(), clock.now());
}

TEST_F(WpDocsSyncTest, entryOfAVanishedDocument_isDroppedNotRetried)
{
    const qint64 id = repo->addDocOutcome(closedShipment(19));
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
    OutcomeModel outcome = closedShipment(20);
    outcome.taskLocalId = taskId;
    const qint64 id = repo->addDocOutcome(outcome);
    EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
    EXPECT_EQ(count("create_outcome"), 0);
    // The order's failure is the error; the shipment only waits for it.
    EXPECT_TRUE(repo->getDocOutcomeTask(taskId)->error);
    EXPECT_FALSE(repo->getDocOutcome(id)->error);
    EXPECT_EQ(shortQueue(), 1);
    EXPECT_EQ(longQueue(), 1);

    // Once the order is on the server, the shipment carries its server id.
    // (The order's refusal may have followed its taking: the send after it
    // downloads first, a moment later.)
    installDefaultOperations(server);
    clock.advanceMs(1000);
    EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())));
    const qint64 taskServerId = *repo->getDocOutcomeTask(taskId)->serverId;
    bool carried = false;
    for (int i = 0; i < server.requests().size(); ++i)
        carried = carried || (server.body(i)["method"] == "create_outcome" && server.body(i)["task_id"] == taskServerId);
    EXPECT_TRUE(carried);

    // A shipment dated in the site's closed period is not sent.
    settings.m_global.outcomeLockDate = DateTime::fromParts(2024, 5, 31);
    runVoid(settingsStore->realoadSettings({.all = true}));
    const qint64 locked = repo->addDocOutcome(closedShipment(21));
    EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
    EXPECT_TRUE(repo->getDocOutcome(locked)->error->contains(QString::fromUtf8("закрытому периоду")));
}

TEST_F(WpDocsSyncTest, updateAndDeleteRecords_reachTheServerAndDeletedDocumentsGo)
{
    const qint64 id = repo->addDocOutcome(closedShipment(22));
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
    const qint64 sentId = repo->addDocOutcome(closedShipment(30));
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

// A download whose shipments do not fit on the disk: that kind is not
// received, the others are; the administrators' log says why in Russian
// before SQLite's words, the loader names the kind, and the time of the last
// download that received every kind stays.
TEST_F(WpDocsSyncTest, download_aKindTheDiskHasNoRoomFor_isNamedAndSaidSo_andTheLastWholeTimeStays)
{
    weigherIsAdministrator();
    startStore();
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
    const std::optional<DateTime> whole = store->docsLoader().docsBaseSyncTimestamp();
    ASSERT_TRUE(whole);
    ASSERT_TRUE(seedShipmentRecords(40));
    clock.advanceMs(60 * 1000);

    const qsizetype logBefore = store->admLog().size();
    {
        FullDisk full;
        EXPECT_FALSE(valueOf(run(store->docsBaseSynchronize())));
    }
    const QStringList log = store->admLog().mid(logBefore);
    const QString said = QStringLiteral(
        "outcome ОШИБКА: Диск заполнен: документ не сохранён. Освободите место и повторите. (database or disk is full)");
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString &line) { return line.endsWith(said); }))
        << qPrintable(log.join(u'\n'));
    EXPECT_EQ(store->docsLoader().docBaseSyncFailedKinds(), QStringList{QStringLiteral("outcome")});
    EXPECT_EQ(store->docsLoader().docsBaseSyncTimestamp(), whole);
    EXPECT_TRUE(repo->getDocOutcomeList().isEmpty()) << "nothing of the kind was taken";

    // With room again the kind comes, and the time is this download's.
    clock.advanceMs(60 * 1000);
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
    EXPECT_TRUE(store->docsLoader().docBaseSyncFailedKinds().isEmpty());
    EXPECT_EQ(store->docsLoader().docsBaseSyncTimestamp(), clock.now());
    EXPECT_EQ(repo->getDocOutcomeList().size(), 40);
}

// The value of a member of the last body the stand-in received for an operation.
Json lastBodyMember(const CentralServerStandIn &server, const char *operation, const char *member)
{
    for (int i = int(server.requests().size()) - 1; i >= 0; --i) {
        if (server.requests()[i].operation == QLatin1String(operation))
            return server.body(i).value(member, Json());
    }
    return Json();
}

TEST_F(WpDocsSyncTest, harvestFamily_isSentWithItsParentsServerIds_andComesBackWithoutCopies)
{
    const qint64 registryId = repo->addDocHreestr(shiftHarvestRegistry());
    HreestrReisModel trip = grossWeighedTrip(registryId, DocStatuses::closed, 30000);
    const qint64 tripId = repo->addDocHreestrReis(trip);
    HreestrTicketModel ticket;
    ticket.zskId = 3;
    ticket.jurpersonId = 5;
    ticket.parentLocalId = tripId;
    ticket.fieldId = 9;
    ticket.driverId = 601;
    ticket.talonNumb = 77;
    const qint64 ticketId = repo->addOldDocHreestrTicket(ticket);
    ASSERT_EQ(shortQueue(), 3);
    server.store().value(QStringLiteral("get_docs")) = Json::parse(
        R"([{"_0": 4, "_1": 5, "_2": "РП", "_3": 1, "_5": "doc_hreestr", "_6": "Реестр приемки зерна весовщиком", "_7": 1},
            {"_0": 5, "_1": 10, "_2": "РУ", "_3": 1, "_5": "doc_hreestr", "_6": "Реестр прихода урожая", "_7": 1}])");

    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    const HreestrModel sentRegistry = *repo->getDocHreestr(registryId);
    const HreestrReisModel sentTrip = *repo->getDocHreestrReis(tripId);
    const HreestrTicketModel sentTicket = *repo->getDocHreestrTicket(ticketId);
    ASSERT_TRUE(sentRegistry.serverId && sentTrip.serverId && sentTicket.serverId);
    EXPECT_EQ(sentTicket.sendingTimestamp, clock.now());
    // Each went with its parent's server id, the local links stay local.
    EXPECT_EQ(lastBodyMember(server, "create_hreestr_reis", "pid"), *sentRegistry.serverId);
    EXPECT_EQ(lastBodyMember(server, "create_hreestr_ticket", "pid"), *sentTrip.serverId);
    EXPECT_EQ(sentTrip.parentLocalId, registryId);
    EXPECT_EQ(sentTicket.parentLocalId, tripId);

    // The full download brings all three back: matched by server id, the
    // parents' server ids turned into the local ids.
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(true))))
        << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
    ASSERT_EQ(repo->getDocHreestrList().size(), 1);
    ASSERT_EQ(repo->getDocHreestrReisList().size(), 1);
    ASSERT_EQ(repo->getDocHreestrTicketList().size(), 1);
    EXPECT_EQ(repo->getDocHreestrReisList()[0].id, tripId);
    EXPECT_EQ(repo->getDocHreestrReisList()[0].parentLocalId, registryId);
    EXPECT_EQ(repo->getDocHreestrTicketList()[0].id, ticketId);
    EXPECT_EQ(repo->getDocHreestrTicketList()[0].parentLocalId, tripId);
    // The server numbers the registry it was sent in the site's series of
    // harvest registries, not in the driver registries' ("РП"); the download
    // is how the number reaches this computer.
    const HreestrModel numbered = repo->getDocHreestrList()[0];
    EXPECT_EQ(numbered.docType, 10);
    EXPECT_EQ(numbered.docPref, QString::fromUtf8("РУ"));
    EXPECT_EQ(numbered.docNum, 1);
}

TEST_F(WpDocsSyncTest, modificationRecords_reachTheServerWithTheirDocumentsServerIds)
{
    // A shipment sent in the same run, and a driver registry, a trip, a
    // receipt and a movement the server already knows.
    const qint64 outcomeId = repo->addDocOutcome(closedShipment(50));
    const qint64 dreestrId = repo->addDocDreestr(knownDriverRegistry(8001));
    HreestrReisModel trip;
    trip.serverId = 8002;
    trip.createTimestamp = clock.now();
    const qint64 tripId = repo->addDocHreestrReis(trip);
    ProdIncomeModel receipt;
    receipt.serverId = 8003;
    const qint64 receiptId = repo->addDocProdIncome(receipt);
    InmoveModel movement;
    movement.serverId = 8004;
    const qint64 movementId = repo->addDocInmove(movement);
    ASSERT_EQ(shortQueue(), 1);   // the shipment

    HreestrReisModDreestrModel tripLink;
    tripLink.hreestrReisLocalId = tripId;
    tripLink.dreestrLocalId = dreestrId;
    repo->addModHreestrReisModDreestr(tripLink);
    ModProdIncomeSetDreestrModel receiptLink;
    receiptLink.docLocalId = receiptId;
    receiptLink.dreestrLocalId = dreestrId;
    repo->addModProdIncomeSetDreestr(receiptLink);
    ModInmoveSetDreestrModel movementLink;
    movementLink.docLocalId = movementId;
    movementLink.dreestrLocalId = dreestrId;
    repo->addModInmoveSetDreestr(movementLink);
    ModIntroduceModel posting;
    posting.docType = IDocumentType::outcome;
    posting.docLocalId = outcomeId;
    posting.introduceDirection = true;
    const qint64 postingId = repo->addModIntroduce(posting);
    ModRepaidVsdModel repaid;
    repaid.docLocalId = outcomeId;
    const qint64 repaidId = repo->addModRepaidVsd(repaid);
    ASSERT_EQ(shortQueue(), 6);

    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    const qint64 outcomeServerId = *repo->getDocOutcome(outcomeId)->serverId;
    EXPECT_EQ(lastBodyMember(server, "link_party_to_reestr", "party_id"), 8002);
    EXPECT_EQ(lastBodyMember(server, "link_party_to_reestr", "reestr_id"), 8001);
    EXPECT_EQ(lastBodyMember(server, "link_prdincome_to_reestr", "prodincome_id"), 8003);
    EXPECT_EQ(lastBodyMember(server, "link_prdincome_to_reestr", "reestr_id"), 8001);
    EXPECT_EQ(lastBodyMember(server, "link_inmove_to_reestr", "inmove_id"), 8004);
    EXPECT_EQ(lastBodyMember(server, "link_inmove_to_reestr", "reestr_id"), 8001);
    EXPECT_EQ(lastBodyMember(server, "introduce_doc", "doc_id"), outcomeServerId);
    EXPECT_EQ(lastBodyMember(server, "repaid_vsd", "outcome_id"), outcomeServerId);

    // Accepted links are done with; the trip now names its registry itself.
    EXPECT_TRUE(repo->getModHreestrReisModDreestrList().isEmpty());
    EXPECT_TRUE(repo->getModProdIncomeSetDreestrList().isEmpty());
    EXPECT_TRUE(repo->getModInmoveSetDreestrList().isEmpty());
    EXPECT_EQ(repo->getDocHreestrReis(tripId)->dreestrLocalId, dreestrId);
    EXPECT_EQ(repo->getDocHreestrReis(tripId)->dreestrId, 8001);
    // Postings and repayments stay as the record of what was sent.
    EXPECT_EQ(repo->getModIntroduce(postingId)->sendingTimestamp, clock.now());
    EXPECT_EQ(repo->getModRepaidVsd(repaidId)->sendingTimestamp, clock.now());
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_EQ(longQueue(), 0);

    // A link to a registry the server does not know yet (one still open)
    // waits quietly in the short queue: no failure, no error in the record.
    DreestrModel unsent = knownDriverRegistry(8001);
    unsent.id = -1;
    unsent.serverId = std::nullopt;
    unsent.docNum = 2;
    const qint64 unsentId = repo->addDocDreestr(unsent);
    receiptLink.dreestrLocalId = unsentId;
    const qint64 waitingId = repo->addModProdIncomeSetDreestr(receiptLink);
    EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
    EXPECT_EQ(shortQueue(), 1);
    EXPECT_EQ(longQueue(), 0);
    ASSERT_TRUE(repo->getModProdIncomeSetDreestr(waitingId));
    EXPECT_FALSE(repo->getModProdIncomeSetDreestr(waitingId)->error);
    EXPECT_EQ(store->docsSender().progress(), 100);
    EXPECT_FALSE(store->docsSender().exception());

    // Closed, the registry goes, and the link with it in the same run.
    unsent = *repo->getDocDreestr(unsentId);
    unsent.status = DocStatuses::closed;
    repo->updateDocDreestr(unsent);
    const int linksBefore = count("link_prdincome_to_reestr");
    EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
    EXPECT_EQ(count("link_prdincome_to_reestr"), linksBefore + 1);
    EXPECT_EQ(lastBodyMember(server, "link_prdincome_to_reestr", "reestr_id"), *repo->getDocDreestr(unsentId)->serverId);
    EXPECT_FALSE(repo->getModProdIncomeSetDreestr(waitingId));
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_EQ(longQueue(), 0);
}

// When a download is full and when it is hard: what the caller asks for,
// what the settings say, and how long ago the last full download was.
struct DownloadModeCase {
    const char *name;
    bool full, hard, light;            // asked
    std::optional<int> lastFullHoursAgo;
    bool dataUpdateIsRequired;
    bool lightMode;                    // docsBaseFullSyncLightMode
    bool expectFull, expectHard;
};

class DownloadModeTest : public WpDocsSyncTest, public testing::WithParamInterface<DownloadModeCase> {};

TEST_P(DownloadModeTest, fullAndHardRuns)
{
    const DownloadModeCase &c = GetParam();
    const DateTime started = clock.now();
    if (c.lastFullHoursAgo)
        settings.m_global.docsBaseFullSyncTimestamp = started.addSeconds(-3600LL * *c.lastFullHoursAgo);
    // Shipments were downloaded before, in this start of the computer, by a
    // download that stored the server's clock's lead (a kind never
    // downloaded, or a download with no lead or no start of the computer to
    // measure a set-back by, asks for all).
    settings.m_global.docsBaseOutcomeSyncTimestamp = started.addSeconds(-600);
    settings.m_global.docsBaseSyncTimestamp = started.addSeconds(-600);
    settings.m_global.docsBaseServerSyncTimestamp = started.addSeconds(-600);
    settings.m_global.docsBaseSyncSteadyUs = clock.steadyUs() - 600LL * 1000000;
    settings.m_global.docsBaseSyncBootId = QString::fromLatin1(clock.bootId());
    settings.m_global.dataUpdateIsRequired = c.dataUpdateIsRequired;
    settings.m_connection.docsBaseFullSyncPeriodicity = Periodicity::daily;
    settings.m_connection.docsBaseFullSyncLightMode = c.lightMode;
    runVoid(settingsStore->realoadSettings({.all = true}));
    // A shipment the server knows but no longer lists, and one never sent.
    OutcomeModel known = closedShipment(60);
    known.serverId = 7777;
    known.sendingTimestamp = started;
    const qint64 knownId = repo->addDocOutcome(known);
    OutcomeModel draft = closedShipment(61);
    draft.status = DocStatuses::draft;
    const qint64 draftId = repo->addDocOutcome(draft);

    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(c.full, c.hard, c.light))));
    EXPECT_EQ(lastBodyMember(server, "get_outcome_list", "signfull"), c.expectFull ? 1 : 0);
    // A hard run deletes what the server knows before it merges the full set.
    EXPECT_EQ(repo->getDocOutcome(knownId).has_value(), !c.expectHard);
    EXPECT_TRUE(repo->getDocOutcome(draftId));
    if (c.expectFull) {
        EXPECT_EQ(settings.global().docsBaseFullSyncTimestamp, clock.now());
        EXPECT_FALSE(settings.global().dataUpdateIsRequired);
    } else {
        EXPECT_EQ(settings.global().docsBaseFullSyncTimestamp, started.addSeconds(-3600LL * *c.lastFullHoursAgo));
    }
    EXPECT_EQ(settings.global().docsBaseSyncTimestamp, clock.now());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DownloadModeTest,
    testing::Values(
        //              name                     full   hard   light  last  required lightMode full   hard
        DownloadModeCase{"nothingDue",            false, false, false, 1,    false,   false,    false, false},
        DownloadModeCase{"askedFull",             true,  false, false, 1,    false,   false,    true,  false},
        DownloadModeCase{"askedHard",             false, true,  false, 1,    false,   true,     true,  true},
        DownloadModeCase{"askedLight",            false, false, true,  1,    false,   false,    true,  false},
        DownloadModeCase{"dataMustBeUpdated",     false, false, false, 1,    true,    false,    true,  false},
        DownloadModeCase{"neverFull",             false, false, false, {},   false,   false,    true,  true},
        DownloadModeCase{"neverFull_lightMode",   false, false, false, {},   false,   true,     true,  false},
        DownloadModeCase{"periodPassed",          false, false, false, 25,   false,   false,    true,  true},
        DownloadModeCase{"periodPassed_lightMode", false, false, false, 25,  false,   true,     true,  false},
        // The last full download's time later than this computer's clock:
        // it was taken before the clock was set back, and when it ran is not
        // known.
        DownloadModeCase{"lastFullAheadOfTheClock", false, false, false, -15, false,  false,    true,  true}),
    [](const testing::TestParamInfo<DownloadModeCase> &info) { return std::string(info.param.name); });

TEST_F(WpDocsSyncTest, requestsDuringARun_waitForItsEnd)
{
    repo->addDocOutcome(closedShipment(40));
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
    repo->addDocOutcome(closedShipment(41));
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

// The scheduler's long-term send comes while a page's short send is on the
// wire: the call answers false at once, and the long-term queue goes once the
// running send has ended.
TEST_F(WpDocsSyncTest, longTermSendAskedForWhileASendRuns_goesRightAfterIt)
{
    const qint64 retried = repo->addDocOutcome(closedShipment(71));
    for (const SendingQueueElementModel &entry : repo->getSendingShortQueue()) {
        repo->removeSendingShortQueueElementList({entry.id});
        repo->addSendingQueueElement(entry);
    }
    const qint64 closed = repo->addDocOutcome(closedShipment(70));
    ASSERT_EQ(longQueue(), 1);
    ASSERT_EQ(shortQueue(), 1);
    const std::optional<DateTime> longtermBefore = store->docsSender().timestamp();

    // The short send's create is held on the server until the test lets it go.
    std::function<void()> answerHeld;
    std::optional<Json> heldBody;
    server.wrap(QStringLiteral("create_outcome"),
                [&](const Json &body, CentralServerStandIn &s, const CentralServerStandIn::Handler &take,
                    CentralServerStandIn::Responder answer) {
                    heldBody = body;
                    answerHeld = [&s, take, body, answer] { answer(take(body, s)); };
                    s.unwrap(QStringLiteral("create_outcome"));
                });
    auto sending = start(store->docsShortSendingSynchronize());
    ASSERT_TRUE(QTest::qWaitFor([&] { return heldBody.has_value(); }, kTaskLimitMs));
    EXPECT_EQ((*heldBody)["doc_num"], 70);

    EXPECT_FALSE(valueOf(run(store->docsLongtermSendingSynchronize())));
    EXPECT_TRUE(store->isLongtermPending());
    EXPECT_EQ(store->docsSender().timestamp(), longtermBefore) << "nothing of the long-term send ran yet";
    const qsizetype requestsWhileHeld = server.requests().size();

    answerHeld();
    // The remembered long-term send runs within the short one's call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sending->done; }, kTaskLimitMs));
    EXPECT_FALSE(store->isDocsSyncBusy());
    EXPECT_FALSE(store->isLongtermPending());
    EXPECT_EQ(longQueue(), 0);
    EXPECT_TRUE(repo->getDocOutcome(closed)->serverId);
    EXPECT_TRUE(repo->getDocOutcome(retried)->serverId);
    EXPECT_EQ(store->docsSender().timestamp(), clock.now());
    // The retried shipment went after the held one was answered, and once.
    EXPECT_EQ(count("create_outcome"), 2);
    EXPECT_EQ(lastBodyMember(server, "create_outcome", "doc_num"), 71);
    for (qsizetype i = 0; i < requestsWhileHeld; ++i)
        EXPECT_NE(server.body(int(i))["doc_num"], 71) << "request " << i << " went before the held one ended";
    EXPECT_EQ(shortQueue(), 0);
}

TEST_F(WpDocsSyncTest, failedSignIn_beforeASend_isTheSendersError)
{
    server.store().seed(R"({"users": []})");
    EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
    ASSERT_TRUE(store->docsSender().exception());
    EXPECT_EQ(errDescription(store->docsSender().exception()),
              QString::fromUtf8("wp_store : docsSynchronize-Short (Сбой авториации)"));
    EXPECT_LT(store->docsSender().progress(), 0) << "a send that could not start is no success";
    EXPECT_FALSE(valueOf(run(store->docsBaseSynchronize())));
    EXPECT_TRUE(isServerAuthorizationFailure(store->docsLoader().docBaseSyncException()));
    EXPECT_LT(store->docsLoader().docBaseSyncProgress(), 0);
}

// A long-term send is followed by a short one whether or not its own
// entries went; only the short run's progress takes the caller's wish to
// hide its notice.
struct LongtermThenShortCase {
    const char *name;
    bool hideShort;
    bool longtermRefused;
};

class LongtermThenShortTest : public WpDocsSyncTest, public testing::WithParamInterface<LongtermThenShortCase> {};

TEST_P(LongtermThenShortTest, shortRunFollows_andOnlyItsNoticeIsHiddenAsAsked)
{
    const LongtermThenShortCase &c = GetParam();
    // Dated in the site's closed period, the first shipment fails in the
    // short run and waits in the long-term queue.
    settings.m_global.outcomeLockDate = DateTime::fromParts(2024, 5, 31);
    runVoid(settingsStore->realoadSettings({.all = true}));
    const qint64 waiting = repo->addDocOutcome(closedShipment(1));
    ASSERT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
    ASSERT_EQ(longQueue(), 1);
    if (!c.longtermRefused) {
        settings.m_global.outcomeLockDate = std::nullopt;
        runVoid(settingsStore->realoadSettings({.all = true}));
    }
    OutcomeModel later = closedShipment(2);
    later.docDate = DateTime::fromParts(2024, 6, 3);
    const qint64 fresh = repo->addDocOutcome(later);
    ASSERT_EQ(shortQueue(), 1);

    // What a watcher of the progress sees, and whether it is to be hidden then.
    std::vector<std::pair<int, bool>> notices;
    WpDocsSender &sender = store->docsSender();
    auto watch = sender.progress.subscribe([&](int p) { notices.emplace_back(p, sender.isHideMessage()); });
    const int sentBefore = count("create_outcome");
    EXPECT_EQ(valueOf(run(store->docsLongtermSendingSynchronize(false, c.hideShort))), !c.longtermRefused);

    // Two runs, each starting at 1 after its sign-in (0): the long-term one always shown.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < notices.size(); ++i) {
        if (notices[i].first == 1)
            starts.push_back(i);
    }
    ASSERT_EQ(starts.size(), 2u);
    ASSERT_GE(starts[1], 2u);
    EXPECT_EQ(notices.front().first, 0);
    EXPECT_EQ(notices[starts[1] - 1].first, 0);
    EXPECT_EQ(notices[starts[1] - 2].first, c.longtermRefused ? -100 : 100);
    // The short run sent all of its own; after a refused long-term part the
    // pair still ends as a failure (a report, not a notice), with the refusal
    // as its error.
    const std::size_t shortEnd = c.longtermRefused ? notices.size() - 1 : notices.size();
    EXPECT_EQ(notices[shortEnd - 1].first, 100);
    for (std::size_t i = 0; i < shortEnd; ++i)
        EXPECT_EQ(notices[i].second, i >= starts[1] && c.hideShort) << "notice " << i << ": " << notices[i].first;
    EXPECT_EQ(notices.back().first, c.longtermRefused ? -100 : 100);
    EXPECT_EQ(bool(sender.exception()), c.longtermRefused);
    if (c.longtermRefused) {
        EXPECT_TRUE(errDescription(sender.exception()).contains(QString::fromUtf8("закрытому периоду")))
            << qPrintable(errDescription(sender.exception()));
    }
    EXPECT_FALSE(sender.isHideMessage());

    // The long-term entry was tried before the short one was sent.
    QList<qint64> sentNumbers;
    for (int i = 0; i < server.requests().size(); ++i) {
        if (server.requests()[i].operation == QLatin1String("create_outcome"))
            sentNumbers.append(server.body(i)["doc_num"].get<qint64>());
    }
    const QList<qint64> expectedNumbers = c.longtermRefused ? QList<qint64>{2} : QList<qint64>{1, 2};
    EXPECT_EQ(sentNumbers.mid(sentBefore), expectedNumbers);
    EXPECT_TRUE(repo->getDocOutcome(fresh)->serverId);
    EXPECT_EQ(repo->getDocOutcome(waiting)->serverId.has_value(), !c.longtermRefused);
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_EQ(longQueue(), c.longtermRefused ? 1 : 0);
    EXPECT_EQ(settings.global().docsSyncTimestamp, clock.now());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, LongtermThenShortTest,
    testing::Values(LongtermThenShortCase{"shortHidden", true, false},
                    LongtermThenShortCase{"shortShown", false, false},
                    LongtermThenShortCase{"longtermRefused_shortHidden", true, true},
                    LongtermThenShortCase{"longtermRefused_shortShown", false, true}),
    [](const testing::TestParamInfo<LongtermThenShortCase> &info) { return std::string(info.param.name); });

// A harvest trip with tickets, sent in the laboratory and then closed as its
// page closes it: closing spreads the net weight over the tickets. The
// server takes no change of a ticket it has, so the tickets wait, quietly,
// until the trip is closed, and then each goes once with its
// share: the server ends with the shares the trip's page shows, and nothing
// is left in the queues.
TEST_F(WpDocsSyncTest, closedTripWithTickets_sendsEachTicketOnceWithItsShare_andEndsWithAnEmptyQueue)
{
    ASSERT_NO_FATAL_FAILURE(signInAsAdministrator());
    TechModel combine{};
    combine.id = 31;
    combine.techModelName = QStringLiteral("КЗС-10");
    combine.harvbunkVol = 10;
    repo->addTechlist({combine});
    WpDocsStore docs(settingsStore, collections(), sharedClock());

    HreestrModel registry;
    registry.zskId = 3;
    registry.wshiftId = 1;
    registry.whiftDate = DateTime::fromParts(2024, 5, 10);
    const qint64 registryId = repo->addDocHreestr(registry);
    // In the laboratory the trip is sent; its tickets have no share yet.
    HreestrReisModel trip = grossWeighedTrip(registryId, DocStatuses::laboratory, 30000);
    const qint64 tripId = repo->addDocHreestrReis(trip);
    QList<qint64> ticketIds;
    for (const double fill : {1.0, 0.5}) {
        HreestrTicketModel ticket;
        ticket.zskId = 3;
        ticket.parentLocalId = tripId;
        ticket.techId = combine.id;
        ticket.bunkerFill = fill;
        ticket.talonNumb = 1000 + ticketIds.size();
        ticket.culcWeight = 0.0;
        ticketIds << repo->addOldDocHreestrTicket(ticket);
    }
    EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    EXPECT_EQ(count("create_hreestr_reis"), 1);
    EXPECT_EQ(count("create_hreestr_ticket"), 0) << "a ticket without its share waits";
    EXPECT_EQ(shortQueue(), 2);
    EXPECT_EQ(longQueue(), 0);
    EXPECT_EQ(store->docsSender().progress(), 100);
    EXPECT_FALSE(store->docsSender().exception());
    for (const qint64 id : ticketIds)
        EXPECT_FALSE(repo->getDocHreestrTicket(id)->error);
    // A long-term run leaves them waiting in the short queue as well.
    EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())));
    EXPECT_EQ(count("create_hreestr_ticket"), 0);
    EXPECT_EQ(shortQueue() + longQueue(), 2);

    // Weighed empty and closed.
    trip = *repo->getDocHreestrReis(tripId);
    trip.status = DocStatuses::closed;
    trip.tara = 12000;
    trip.taraDate = DateTime::fromParts(2024, 5, 10, 11);
    trip.netto = 18000;
    docs.updateDocHreestrReis(trip, true, 1001, QStringLiteral("docs_hreestr_reis_page (1), onSaveTap (close)"));
    const qsizetype logBefore = store->admLog().size();

    EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    EXPECT_EQ(count("update_hreestr_reis"), 1);
    EXPECT_EQ(count("create_hreestr_ticket"), 2);
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_EQ(longQueue(), 0);
    EXPECT_EQ(store->docsSender().progress(), 100);
    EXPECT_FALSE(store->docsSender().exception());
    EXPECT_EQ(store->admLog().size(), logBefore) << qPrintable(store->admLog().mid(logBefore).join(u'\n'));
    // The shares the page shows are the ones the server holds: 12000 and 6000.
    const qint64 tripServerId = *repo->getDocHreestrReis(tripId)->serverId;
    QList<double> local;
    for (const qint64 id : ticketIds) {
        const HreestrTicketModel ticket = *repo->getDocHreestrTicket(id);
        ASSERT_TRUE(ticket.serverId);
        ASSERT_TRUE(ticket.culcWeight);
        EXPECT_FALSE(ticket.error);
        local << *ticket.culcWeight;
        bool found = false;
        for (const Json &record : server.store().value(QStringLiteral("get_harv_ticket_list"))) {
            if (record.value("_0", Json()) != *ticket.serverId)
                continue;
            found = true;
            EXPECT_EQ(record.value("_1", Json()), tripServerId);
            EXPECT_DOUBLE_EQ(record.value("_6", Json(-1.0)).get<double>(), *ticket.culcWeight) << record.dump();
        }
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(local, (QList<double>{12000.0, 6000.0}));
    // Nothing is left for a later run either.
    EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())));
    EXPECT_EQ(count("create_hreestr_ticket"), 2);
}

// Left over from a build that retried such records: the record failed on
// every run and its failure stood in the ticket. The next long-term run
// drops it and takes the failure off the ticket.
TEST_F(WpDocsSyncTest, updateRecordOfAKindTheServerTakesNoChangesOf_isDroppedAndItsOldErrorCleared)
{
    const QString failure = QString::fromUtf8("Изменения документов вида 8 не передаются на сервер");
    HreestrTicketModel known;
    known.serverId = 9100;
    known.talonNumb = 5;
    repo->addDocHreestrTicketList({known});
    HreestrTicketModel ticket = repo->getDocHreestrTicketList().front();
    ticket.culcWeight = 700;
    repo->updateDocHreestrTicket(ticket, true);
    ModDocUpdateModel record = *repo->getModDocUpdateFromDoc(ticket.id, IDocumentType::hreestrTicket);
    record.error = failure;
    repo->updateModDocUpdate(record);
    ticket = *repo->getDocHreestrTicket(ticket.id);
    ticket.error = failure;
    repo->updateDocHreestrTicket(ticket, false);
    for (const SendingQueueElementModel &entry : repo->getSendingShortQueue()) {
        repo->removeSendingShortQueueElementList({entry.id});
        repo->addSendingQueueElement(entry);
    }
    ASSERT_EQ(longQueue(), 1);

    EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())));
    EXPECT_EQ(longQueue(), 0);
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_FALSE(repo->getModDocUpdateFromDoc(ticket.id, IDocumentType::hreestrTicket));
    EXPECT_FALSE(repo->getDocHreestrTicket(ticket.id)->error);
    EXPECT_EQ(repo->getDocHreestrTicket(ticket.id)->culcWeight, 700);
    // Nothing but the sign-ins went to the server.
    EXPECT_EQ(operations().count(QStringLiteral("auth")), operations().size()) << qPrintable(operations().join(u' '));
}

// Boxes added to a receipt still in work wait for it quietly: no error in
// the box, no failed run; once the receipt is closed the next short send
// takes the receipt and then its boxes. A box that an earlier build moved to
// the long-term queue waits in the short queue from its next run on.
TEST_F(WpDocsSyncTest, boxesOfAReceiptInWork_waitQuietlyAndGoWithTheReceipt)
{
    ProdIncomeModel receipt;
    receipt.status = DocStatuses::inWork;
    receipt.docDate = DateTime::fromParts(2024, 5, 10);
    receipt.docNum = 1;
    receipt.techId = 31;
    receipt.materialId = 701;
    receipt.dicmountId = 1;
    receipt.pStoreId = 75;
    receipt.techoperId = 95;
    receipt.transportId = 501;
    receipt.brutto = 12400;
    receipt.bruttoDate = DateTime::fromParts(2024, 5, 10, 9);
    receipt.id = repo->addDocProdIncome(receipt);
    QList<qint64> boxes;
    for (int i = 0; i < 2; ++i) {
        ProdincomeBoxModel box;
        box.parentLocalId = receipt.id;
        box.number = 100 + i;
        boxes << repo->addDocProdincomeBox(box);
    }
    ASSERT_EQ(shortQueue(), 2);

    EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
    EXPECT_EQ(shortQueue(), 2);
    EXPECT_EQ(longQueue(), 0);
    EXPECT_EQ(store->docsSender().progress(), 100);
    EXPECT_FALSE(store->docsSender().exception());
    for (const qint64 id : boxes)
        EXPECT_FALSE(repo->getDocProdincomeBox(id)->error);
    EXPECT_EQ(count("create_prodincome_box"), 0);

    // As an earlier build left it: one box in the long-term queue.
    const SendingQueueElementModel moved = repo->getSendingShortQueue().front();
    repo->removeSendingShortQueueElementList({moved.id});
    repo->addSendingQueueElement(moved);
    EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())));
    EXPECT_EQ(shortQueue(), 2);
    EXPECT_EQ(longQueue(), 0);

    receipt = *repo->getDocProdIncome(receipt.id);
    receipt.status = DocStatuses::closed;
    receipt.tara = 9400;
    receipt.taraDate = DateTime::fromParts(2024, 5, 10, 10);
    receipt.netto = 3000;
    repo->updateDocProdIncome(receipt, true);
    EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    EXPECT_EQ(count("create_prod_income"), 1);
    EXPECT_EQ(count("create_prodincome_box"), 2);
    ASSERT_TRUE(repo->getDocProdIncome(receipt.id)->serverId);
    const qint64 receiptServerId = *repo->getDocProdIncome(receipt.id)->serverId;
    for (int i = 0; i < server.requests().size(); ++i) {
        if (server.requests()[i].operation == QLatin1String("create_prodincome_box")) {
            EXPECT_EQ(server.body(i)["pid"], receiptServerId);
        }
    }
    for (const qint64 id : boxes)
        EXPECT_TRUE(repo->getDocProdincomeBox(id)->serverId);
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_EQ(longQueue(), 0);
}

// A new shift journal, a movement in it closed as its page closes it (the
// movement, its driver's registry made for the journal, the link between
// them and the posting), then one short send: all of it reaches the server
// in that run, parents first, and nothing shows an error.
TEST_F(WpDocsSyncTest, movementClosedInANewShiftJournal_goesWithItsJournalAndRegistryInOneShortSend)
{
    addDreestrNumbering();
    auto sys = std::make_shared<WpSysStore>(collections(), ks, nullptr, sharedClock());
    sys->reload();
    WpDocsStore docs(settingsStore, collections(), sharedClock());
    WpDocsInmoveStore inmoves(collections(), store, sys, settingsStore);

    const qint64 journalId = addShiftJournal();
    inmoves.serIreestr(repo->getDocIreestr(journalId));

    InmoveModel movement = weighedMovement(DocStatuses::inWork);
    movement.ireestrLocalId = journalId;
    movement.driverId = 601;
    movement.id = repo->addDocInmove(movement);
    const InmoveModel closed = weighedMovement(DocStatuses::closed);
    movement.status = closed.status;
    movement.tara = closed.tara;
    movement.taraDate = closed.taraDate;
    movement.netto = closed.netto;
    docs.updateDocInmove(movement, true, 1001, QStringLiteral("close"));
    inmoves.addInmove(movement.id);
    runVoid(docs.addModIntroduce(ModIntroduceModel{.docType = IDocumentType::inmove,
                                                   .docLocalId = movement.id,
                                                   .introduceDirection = true,
                                                   .createTimestamp = clock.now()}));
    const std::optional<ModInmoveSetDreestrModel> link = repo->getModInmoveSetDreestrFromDoc(movement.id);
    ASSERT_TRUE(link && link->dreestrLocalId);

    EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));

    const IreestrModel sentJournal = *repo->getDocIreestr(journalId);
    const DreestrModel sentRegistry = *repo->getDocDreestr(*link->dreestrLocalId);
    const InmoveModel sentMovement = *repo->getDocInmove(movement.id);
    ASSERT_TRUE(sentJournal.serverId && sentRegistry.serverId && sentMovement.serverId);
    EXPECT_EQ(lastBodyMember(server, "create_inmove", "ireestr_id"), *sentJournal.serverId);
    EXPECT_EQ(lastBodyMember(server, "link_inmove_to_reestr", "inmove_id"), *sentMovement.serverId);
    EXPECT_EQ(lastBodyMember(server, "link_inmove_to_reestr", "reestr_id"), *sentRegistry.serverId);
    EXPECT_EQ(lastBodyMember(server, "introduce_doc", "doc_id"), *sentMovement.serverId);
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_EQ(longQueue(), 0);
    EXPECT_EQ(store->docsSender().progress(), 100);
    EXPECT_FALSE(store->docsSender().exception());
    // The lines the movement's page and the journal would show.
    QStringList errors;
    addError(errors, "movement", sentMovement.error);
    addError(errors, "journal", sentJournal.error);
    addError(errors, "registry", sentRegistry.error);
    if (const auto posting = repo->getModIntroduceFromDoc(movement.id, IDocumentType::inmove))
        addError(errors, "posting", posting->error);
    if (const auto pending = repo->getModInmoveSetDreestrFromDoc(movement.id))
        addError(errors, "registry link", pending->error);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(u'\n'));
}

// Closing a receipt or a movement of a shift journal puts its tare into the
// tare journal. Once that entry is on the server, the document names it by its
// server id too, as the download would; an entry the server had already is
// named so at the close.
TEST_F(WpDocsSyncTest, tareEntryOfAClose_isNamedByItsServerIdOnTheDocument_onceTheServerHasIt)
{
    WpDocsStore docs(settingsStore, collections(), sharedClock());
    const qint64 journalId = addShiftJournal();
    const auto closeReceipt = [&](qint64 number, double tare) {
        ProdIncomeModel receipt = closedReceipt(number);
        receipt.status = DocStatuses::inWork;
        receipt.ireestrLocalId = journalId;
        receipt.id = repo->addDocProdIncome(receipt);
        receipt.status = DocStatuses::closed;
        receipt.tara = tare;
        receipt.netto = *receipt.brutto - tare;
        docs.updateDocProdIncome(receipt, true, 1001, QStringLiteral("close"));
        return *repo->getDocProdIncome(receipt.id);
    };

    const ProdIncomeModel closed = closeReceipt(71, 9400);
    ASSERT_TRUE(closed.taraLocalId);
    EXPECT_FALSE(closed.taraId) << "the entry is not on the server yet";
    EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    const std::optional<qint64> entryServerId = repo->getDocTara(*closed.taraLocalId)->serverId;
    ASSERT_TRUE(entryServerId);
    const ProdIncomeModel sent = *repo->getDocProdIncome(closed.id);
    ASSERT_TRUE(sent.serverId);
    EXPECT_EQ(sent.taraId, entryServerId);
    EXPECT_EQ(sent.taraLocalId, closed.taraLocalId);
    EXPECT_EQ(lastBodyMember(server, "create_prod_income", "tara_jrn"), *entryServerId);

    // The same vehicle and tare again: the sent entry is taken, by both ids.
    const ProdIncomeModel again = closeReceipt(72, 9400);
    EXPECT_EQ(again.taraLocalId, closed.taraLocalId);
    EXPECT_EQ(again.taraId, entryServerId);
}

TEST_F(WpDocsSyncTest, sentNewDriverAndParty_theirServerIdsReachTheDocumentsThatNameThem)
{
    const qint64 driverLocal = repo->addNewDriver(NewDriverModel{.fio = QStringLiteral("Сидоров С.С."), .agnId = 6});
    NewPartyModel party;
    party.jurpersonId = 5;
    party.agnId = 6;
    party.fondId = 7;
    const qint64 partyLocal = repo->addNewParty(party);

    OutcomeModel closed = closedShipment(61);
    closed.driverId = std::nullopt;
    closed.driverLocalId = driverLocal;
    closed.partyLocalId = partyLocal;
    const qint64 closedId = repo->addDocOutcome(closed);
    // A shipment still being weighed, not queued: it is sent later, maybe
    // after the reference download has dropped the new driver's row.
    OutcomeModel draft = closed;
    draft.status = DocStatuses::inWork;
    draft.docNum = 62;
    const qint64 draftId = repo->addDocOutcome(draft);
    HreestrReisModel trip;
    trip.status = DocStatuses::inWork;
    trip.zskId = 3;
    trip.jurpersonId = 5;
    trip.transportId = 501;
    trip.driverLocalId = driverLocal;
    trip.dicmountId = 1;
    trip.createTimestamp = clock.now();
    const qint64 tripId = repo->addDocHreestrReis(trip);
    TaraModel tare;
    tare.zskId = 3;
    tare.wshiftId = 1;
    tare.userId = 1001;
    tare.transportId = 501;
    tare.driverLocalId = driverLocal;
    tare.wDate = clock.now();
    tare.wVal = 15000;
    const auto maxAge = settingsStore->docs().taraMaxAge;
    const qint64 tareId = repo->addDocTara(tare, maxAge);
    // A shipment of another driver keeps its own.
    const qint64 otherId = repo->addDocOutcome(closedShipment(63));
    // A document as the weigher names the new driver (and party) on it.
    const auto namingTheNewOnes = [&](auto m) {
        m.driverId = std::nullopt;
        m.driverLocalId = driverLocal;
        if constexpr (requires { m.partyLocalId; })
            m.partyLocalId = partyLocal;
        return m;
    };
    // A movement and a receipt still being weighed.
    InmoveModel movement;
    movement.status = DocStatuses::inWork;
    movement.docDate = DateTime::fromParts(2024, 5, 10);
    movement.transportId = 501;
    const qint64 movementId = repo->addDocInmove(namingTheNewOnes(movement));
    ProdIncomeModel receipt = closedReceipt(66);
    receipt.status = DocStatuses::inWork;
    const qint64 receiptId = repo->addDocProdIncome(namingTheNewOnes(receipt));
    // Documents the server has, edited here to name them: the change is not sent yet.
    OutcomeModel knownShipment = closedShipment(64);
    knownShipment.serverId = 9001;
    const qint64 knownShipmentId = repo->addDocOutcome(knownShipment);
    repo->updateDocOutcome(namingTheNewOnes(*repo->getDocOutcome(knownShipmentId)), true);
    movement.serverId = 9002;
    const qint64 knownMovementId = repo->addDocInmove(movement);
    repo->updateDocInmove(namingTheNewOnes(*repo->getDocInmove(knownMovementId)), true);
    ProdIncomeModel knownReceipt = closedReceipt(65);
    knownReceipt.serverId = 9003;
    const qint64 knownReceiptId = repo->addDocProdIncome(knownReceipt);
    repo->updateDocProdIncome(namingTheNewOnes(*repo->getDocProdIncome(knownReceiptId)), true);
    HreestrReisModel knownTrip = grossWeighedTrip(0, DocStatuses::closed, 30000);
    knownTrip.parentLocalId = std::nullopt;
    knownTrip.parentId = 8100;
    knownTrip.serverId = 9004;
    const qint64 knownTripId = repo->addDocHreestrReis(knownTrip);
    repo->updateDocHreestrReis(namingTheNewOnes(*repo->getDocHreestrReis(knownTripId)), true);
    for (const auto &[kind, id] : {std::pair{IDocumentType::outcome, knownShipmentId},
                                   {IDocumentType::inmove, knownMovementId},
                                   {IDocumentType::prodIncome, knownReceiptId},
                                   {IDocumentType::hreestrReis, knownTripId}})
        ASSERT_TRUE(repo->getModDocUpdateFromDoc(id, kind)) << "kind " << kind.value();

    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    const std::optional<qint64> driverServer = repo->getNewDriver(driverLocal)->serverId;
    const std::optional<qint64> partyServer = repo->getNewParty(partyLocal)->serverId;
    ASSERT_TRUE(driverServer && partyServer);

    struct Row {
        const char *what;
        std::optional<qint64> driver;
        std::optional<qint64> party;
        std::optional<qint64> expectedParty;
    };
    const Row rows[] = {
        {"closed shipment", repo->getDocOutcome(closedId)->driverId, repo->getDocOutcome(closedId)->partyId, partyServer},
        {"shipment in work", repo->getDocOutcome(draftId)->driverId, repo->getDocOutcome(draftId)->partyId, partyServer},
        {"trip in work", repo->getDocHreestrReis(tripId)->driverId, std::nullopt, std::nullopt},
        {"tare entry", repo->getDocTara(tareId)->driverId, std::nullopt, std::nullopt},
        {"movement in work", repo->getDocInmove(movementId)->driverId, repo->getDocInmove(movementId)->partyId, partyServer},
        {"receipt in work", repo->getDocProdIncome(receiptId)->driverId, repo->getDocProdIncome(receiptId)->partyId,
         partyServer},
        {"shipment on the server, changed here", repo->getDocOutcome(knownShipmentId)->driverId,
         repo->getDocOutcome(knownShipmentId)->partyId, partyServer},
        {"movement on the server, changed here", repo->getDocInmove(knownMovementId)->driverId,
         repo->getDocInmove(knownMovementId)->partyId, partyServer},
        {"receipt on the server, changed here", repo->getDocProdIncome(knownReceiptId)->driverId,
         repo->getDocProdIncome(knownReceiptId)->partyId, partyServer},
        {"trip on the server, changed here", repo->getDocHreestrReis(knownTripId)->driverId, std::nullopt, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.driver, driverServer);
        EXPECT_EQ(row.party, row.expectedParty);
    }
    EXPECT_EQ(repo->getDocOutcome(otherId)->driverId, 601);
    // The local links stay as they were.
    EXPECT_EQ(repo->getDocOutcome(draftId)->driverLocalId, driverLocal);
    EXPECT_EQ(repo->getDocTara(tareId)->driverLocalId, driverLocal);
    // The shipment went with both, and so did the changes of the documents
    // the server has; the draft stays unsent and unqueued.
    EXPECT_EQ(lastBodyMember(server, "create_tw", "driver"), *driverServer);
    EXPECT_EQ(count("create_outcome"), 2);
    EXPECT_EQ(lastBodyMember(server, "update_outcome", "driver"), *driverServer);
    EXPECT_EQ(lastBodyMember(server, "update_outcome", "party"), *partyServer);
    EXPECT_EQ(lastBodyMember(server, "update_prod_income", "driver"), *driverServer);
    EXPECT_EQ(lastBodyMember(server, "update_hreestr_reis", "driver"), *driverServer);
    EXPECT_FALSE(repo->getDocOutcome(draftId)->serverId);
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_EQ(longQueue(), 0);

    // The tare is found by the driver the way a later weighing looks for it.
    const std::optional<TaraModel> found = repo->getDocTaraFromParams(501, std::nullopt, *driverServer, maxAge);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, tareId);
}

TEST_F(WpDocsSyncTest, sessionRefusedAfterTheServerCameBack_signsInAgainAndTheQueueGoesOnByItself)
{
    // The session store on timers this test moves: the site status read
    // every five minutes is the first request after the server is back.
    store.reset();
    auto timers = std::make_shared<FakeTimerFactory>(&clock);
    WpStoreLinks links = storeLinks();
    links.timers = timers;
    store = std::make_shared<WpStore>(links);
    store->reloadAll();
    ASSERT_TRUE(valueOf(run(store->auth(QStringLiteral("ivanov"), QStringLiteral("42")))));

    // A shipment closed while the server is away: its page's send fails.
    server.stop();
    const qint64 id = repo->addDocOutcome(closedShipment(70));
    EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
    EXPECT_LT(store->docsSender().progress(), 0);
    // Back, with the sessions it had forgotten: the token held here is refused.
    ASSERT_TRUE(server.resume());
    server.acceptToken(QStringLiteral("forgotten-sessions"));
    const qsizetype before = server.requests().size();
    LogCapture log;

    timers->advanceMs(WpStore::kZskStatusPeriodMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return operations().mid(before).count(QStringLiteral("get_zsk_stat")) == 2; },
                                kTaskLimitMs))
        << "the refused read did not go once more";
    const QStringList renewal = operations().mid(before);
    EXPECT_EQ(renewal, (QStringList{QStringLiteral("get_zsk_stat"), QStringLiteral("auth"), QStringLiteral("get_zsk_stat")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->exchangesInFlight() == 0; }, kTaskLimitMs));
    EXPECT_EQ(server.requests().back().headers.value("token"), token->value.toUtf8());
    EXPECT_FALSE(repo->getDocOutcome(id)->serverId);

    // No send button: the queue goes on by itself.
    timers->advanceMs(WpStore::kResumeSendAfterRenewalMs);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return repo->getDocOutcome(id)->serverId && !store->isDocsSyncBusy(); }, kTaskLimitMs))
        << "the queue did not go on";
    EXPECT_EQ(count("create_outcome"), 1);
    EXPECT_EQ(server.requests().back().headers.value("token"), token->value.toUtf8());
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_EQ(longQueue(), 0);
    EXPECT_EQ(store->docsSender().progress(), 100);
    EXPECT_FALSE(store->docsSender().exception());
    EXPECT_TRUE(store->isAuthenticated());
    // The general log tells the weigher in Russian what happened.
    EXPECT_TRUE(log.has(QtInfoMsg, QString::fromUtf8("wp_store : renewSession - сервер отклонил сеанс, вход выполнен заново")));
    EXPECT_TRUE(log.has(QtInfoMsg, QString::fromUtf8("Сервер отклонил сеанс, вход выполнен заново; запрос отправляется ещё раз")));
}

TEST_F(WpDocsSyncTest, tripDeleteTakenByTheServer_givesItsServerKnownBoxesAndGroupsDeleteRecordsOfTheirOwn)
{
    HreestrReisModel trip = grossWeighedTrip(0, DocStatuses::closed, 30000);
    trip.parentLocalId = std::nullopt;
    trip.parentId = 8100;
    trip.serverId = 9004;
    const qint64 tripId = repo->addDocHreestrReis(trip);
    HreestrBoxModel box;
    box.parentLocalId = tripId;
    box.number = 700;
    box.serverId = 9101;
    const qint64 knownBox = repo->addDocHreestrBox(box);
    HreestrConGroupModel group;
    group.parentLocalId = tripId;
    group.count = 4;
    group.serverId = 9201;
    const qint64 knownGroup = repo->addDocHreestrConGroup(group);
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
    ASSERT_EQ(count("delete_doc"), 0);

    repo->removeDocHreestrReisList(QList<qint64>{tripId});
    ASSERT_TRUE(repo->getDocHreestrReis(tripId)->signDel);
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
    if (shortQueue() > 0) {
        ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
    }

    QMap<qint64, qint64> deleted;   // by server id: the kind the server was told
    for (int i = 0; i < int(server.requests().size()); ++i) {
        if (server.requests()[i].operation == QLatin1String("delete_doc"))
            deleted.insert(server.body(i)["doc_id"].get<qint64>(), server.body(i)["doc_type"].get<qint64>());
    }
    EXPECT_EQ(deleted.keys(), (QList<qint64>{9004, 9101, 9201}));
    EXPECT_EQ(deleted.value(9101), qint64(IDocumentType::hreestrBox.value()));
    EXPECT_EQ(deleted.value(9201), qint64(IDocumentType::hreestrConGroup.value()));
    EXPECT_FALSE(repo->getDocHreestrReis(tripId));
    EXPECT_FALSE(repo->getDocHreestrBox(knownBox));
    EXPECT_FALSE(repo->getDocHreestrConGroup(knownGroup));
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_EQ(longQueue(), 0);
}

TEST_F(WpDocsSyncTest, movementNamingASentDriverByItsLocalIdOnly_goesWithTheDriversServerId)
{
    const qint64 driverLocal = repo->addNewDriver(NewDriverModel{.fio = QStringLiteral("Сидоров С.С."), .agnId = 6});
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
    const std::optional<qint64> driverServer = repo->getNewDriver(driverLocal)->serverId;
    ASSERT_TRUE(driverServer);

    // Saved after the driver went and before a reference download replaced
    // the driver's row: the weigher picked the driver from the new ones.
    InmoveModel movement = weighedMovement(DocStatuses::closed);
    movement.driverLocalId = driverLocal;
    const qint64 movementId = repo->addDocInmove(movement);
    ASSERT_FALSE(repo->getDocInmove(movementId)->driverId);

    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    EXPECT_EQ(count("create_inmove"), 1);
    EXPECT_EQ(lastBodyMember(server, "create_inmove", "driver"), *driverServer);
    EXPECT_TRUE(repo->getDocInmove(movementId)->serverId);
    EXPECT_EQ(shortQueue(), 0);
}

} // namespace
} // namespace vm::test
