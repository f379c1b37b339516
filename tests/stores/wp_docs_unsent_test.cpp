// Saves, sends and downloads against each other on a real database file and
// the stand-in server: an edit of the weigher is either on the server or
// still waiting to be sent, never lost.

#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_store/wp_store.h"

#include "log_capture.h"
#include "stores_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace vm::test {
namespace {

class WpDocsUnsentTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        // The server stamps its records with the same standing clock as the
        // program, so that change times compare as they would in the field.
        server.store().now = [this] { return clock.now().toQDateTime(); };
    }

    qsizetype shortQueue() { return repo->getSendingShortQueue().size(); }
    qsizetype longQueue() { return repo->getSendingQueue().size(); }

    // The server's record of a shipment (in its list), or null.
    Json *serverShipment(qint64 serverId)
    {
        for (Json &record : server.store().value(QStringLiteral("get_outcome_list"))) {
            if (record["_0"] == serverId)
                return &record;
        }
        return nullptr;
    }
    static double nettoOf(const Json &record) { return record["_29"].get<double>(); }

    qint64 sentShipment(qint64 number)
    {
        const qint64 id = repo->addDocOutcome(closedShipment(number));
        EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        return id;
    }
    // The weigher changes the net weight of a shipment and saves it.
    void editNetto(qint64 id, double netto)
    {
        OutcomeModel m = *repo->getDocOutcome(id);
        m.netto = netto;
        repo->updateDocOutcome(m, true);
    }
    static QString isoText(const DateTime &at) { return at.toQDateTime().toString(Qt::ISODate); }
    static bool logged(const LogCapture &log, const char *part)
    {
        for (const LogCapture::Entry &e : log.entries()) {
            if (e.message.contains(QString::fromUtf8(part)))
                return true;
        }
        return false;
    }
};

TEST_F(WpDocsUnsentTest, saveWhileTheCreateIsOnTheWire_isKeptAndSentNext)
{
    const qint64 id = repo->addDocOutcome(closedShipment(40));
    server.delayNext(200);
    auto sending = start(store->docsShortSendingSynchronize());
    ASSERT_TRUE(QTest::qWaitFor([&] { return operations().contains(QStringLiteral("create_outcome")); }, 10000));
    ASSERT_FALSE(sending->done);
    editNetto(id, 26000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sending->done; }, 10000));

    const OutcomeModel local = *repo->getDocOutcome(id);
    EXPECT_EQ(local.netto, 26000);
    ASSERT_TRUE(local.serverId);
    EXPECT_EQ(local.sendingTimestamp, clock.now());
    EXPECT_EQ(shortQueue(), 1);   // the save's own entry

    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
    ASSERT_TRUE(serverShipment(*local.serverId));
    EXPECT_EQ(nettoOf(*serverShipment(*local.serverId)), 26000);
    EXPECT_EQ(shortQueue(), 0);
}

TEST_F(WpDocsUnsentTest, saveWhileTheUpdateIsOnTheWire_isKeptAndSentNext)
{
    const qint64 id = sentShipment(41);
    const qint64 serverId = *repo->getDocOutcome(id)->serverId;
    editNetto(id, 24000);
    server.delayNext(200);
    auto sending = start(store->docsShortSendingSynchronize());
    ASSERT_TRUE(QTest::qWaitFor([&] { return operations().contains(QStringLiteral("update_outcome")); }, 10000));
    editNetto(id, 23000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sending->done; }, 10000));

    EXPECT_EQ(repo->getDocOutcome(id)->netto, 23000);
    EXPECT_EQ(nettoOf(*serverShipment(serverId)), 24000);
    ASSERT_TRUE(repo->getModDocUpdateFromDoc(id, IDocumentType::outcome));
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
    EXPECT_EQ(nettoOf(*serverShipment(serverId)), 23000);
    EXPECT_FALSE(repo->getModDocUpdateFromDoc(id, IDocumentType::outcome));
}

TEST_F(WpDocsUnsentTest, download_replacesAnUnsentEditOnlyWithANewerServerVersion)
{
    const qint64 edited = sentShipment(42);
    const qint64 untouched = sentShipment(43);
    const qint64 editedServerId = *repo->getDocOutcome(edited)->serverId;
    const qint64 untouchedServerId = *repo->getDocOutcome(untouched)->serverId;
    // The first download (a hard one) is behind us.
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
    clock.advanceMs(60 * 1000);
    editNetto(edited, 21000);
    const DateTime editTime = clock.now();

    struct Case {
        const char *what;
        qint64 secondsAfterEdit;
        double expectedEdited;
        bool recordStays;
    };
    const Case cases[] = {
        {"older server version", -30, 21000, true},
        {"same change time", 0, 21000, true},
        {"newer server version", 30, 19000, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (qint64 serverId : {editedServerId, untouchedServerId}) {
            Json &record = *serverShipment(serverId);
            record["_29"] = 19000.0;
            record["_47"] = isoText(editTime.addSeconds(c.secondsAfterEdit)).toStdString();
            record["_"] = "U";
        }
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())))
            << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
        EXPECT_EQ(repo->getDocOutcome(edited)->netto, c.expectedEdited);
        EXPECT_EQ(bool(repo->getModDocUpdateFromDoc(edited, IDocumentType::outcome)), c.recordStays);
        // Nothing unsent: the server's version is taken whatever its time.
        ASSERT_TRUE(repo->getDocOutcomeFromServerId(untouchedServerId));
        EXPECT_EQ(repo->getDocOutcomeFromServerId(untouchedServerId)->netto, 19000);
        EXPECT_EQ(repo->getDocOutcomeList().size(), 2);
    }
}

TEST_F(WpDocsUnsentTest, hardDownload_keepsUnsentChangesAndTheParentsOfUnsentDocuments)
{
    const qint64 edited = sentShipment(44);
    const qint64 plain = sentShipment(45);
    const qint64 plainServerId = *repo->getDocOutcome(plain)->serverId;

    HreestrModel registry;
    registry.zskId = 3;
    registry.wshiftId = 1;
    registry.whiftDate = DateTime::fromParts(2024, 5, 10);
    registry.weightUserId = 1001;
    registry.stoperId = 802;
    const qint64 registryId = repo->addDocHreestr(registry);
    HreestrReisModel trip;
    trip.status = DocStatuses::closed;
    trip.zskId = 3;
    trip.jurpersonId = 5;
    trip.parentLocalId = registryId;
    trip.partyFondId = 41;
    trip.partyAgnId = 42;
    trip.transportId = 501;
    trip.driverId = 601;
    trip.brutto = 30000;
    trip.bruttoDate = DateTime::fromParts(2024, 5, 10, 10);
    trip.materialId = 701;
    trip.dicmountId = 1;
    trip.createTimestamp = clock.now();
    const qint64 tripId = repo->addDocHreestrReis(trip);
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    const qint64 tripServerId = *repo->getDocHreestrReis(tripId)->serverId;
    // A ticket of the sent trip, not sent yet.
    HreestrTicketModel ticket;
    ticket.zskId = 3;
    ticket.jurpersonId = 5;
    ticket.parentLocalId = tripId;
    ticket.fieldId = 9;
    ticket.driverId = 601;
    ticket.talonNumb = 78;
    const qint64 ticketId = repo->addOldDocHreestrTicket(ticket);
    editNetto(edited, 22000);

    LogCapture log;
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(true, true))))
        << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
    EXPECT_TRUE(logged(log, "kept documents with unsent changes"));

    // The edited shipment is the same row with its edit and its record.
    ASSERT_TRUE(repo->getDocOutcome(edited));
    EXPECT_EQ(repo->getDocOutcome(edited)->netto, 22000);
    EXPECT_TRUE(repo->getModDocUpdateFromDoc(edited, IDocumentType::outcome));
    // The plain one was deleted and downloaded again: still one of it.
    EXPECT_EQ(repo->getDocOutcomeList().size(), 2);
    EXPECT_TRUE(repo->getDocOutcomeFromServerId(plainServerId));
    // The trip stays for its unsent ticket, once, under its registry.
    ASSERT_TRUE(repo->getDocHreestrReis(tripId));
    ASSERT_EQ(repo->getDocHreestrReisList().size(), 1);
    ASSERT_TRUE(repo->getDocHreestrReis(tripId)->parentLocalId);
    EXPECT_TRUE(repo->getDocHreestr(*repo->getDocHreestrReis(tripId)->parentLocalId));
    EXPECT_EQ(repo->getDocHreestrTicket(ticketId)->parentLocalId, tripId);

    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    EXPECT_EQ(nettoOf(*serverShipment(*repo->getDocOutcome(edited)->serverId)), 22000);
    bool ticketSent = false;
    for (int i = 0; i < server.requests().size(); ++i)
        ticketSent = ticketSent
                     || (server.body(i)["method"] == "create_hreestr_ticket" && server.body(i)["pid"] == tripServerId);
    EXPECT_TRUE(ticketSent);
}

TEST_F(WpDocsUnsentTest, pairOfNewShipmentsInOneAnswer_keepsItsOverloadLink)
{
    ASSERT_TRUE(seedShipmentRecords(1));
    Json &records = server.store().value(QStringLiteral("get_outcome_list"));
    Json first = records[0];
    records = Json::array();
    first["_0"] = 9101;
    first["_42"] = 9102;
    first["_59"] = 1;
    Json second = first;
    second["_0"] = 9102;
    second["_10"] = 2;
    second["_42"] = 9101;
    records.push_back(first);
    records.push_back(second);

    for (const bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "hard download" : "full download");
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(true, hard))))
            << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
        const std::optional<OutcomeModel> a = repo->getDocOutcomeFromServerId(9101);
        const std::optional<OutcomeModel> b = repo->getDocOutcomeFromServerId(9102);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->overloadLocalId, b->id);
        EXPECT_EQ(b->overloadLocalId, a->id);
        EXPECT_EQ(repo->getDocOutcomeList().size(), 2);
    }
}

TEST_F(WpDocsUnsentTest, shipment_carriesTheDepartmentOfItsPersonalStorageAccount)
{
    PersonalStorageFaceaccModel account;
    account.id = 55;
    account.zskId = 3;
    account.agnId = 803;
    account.deptId = 66;
    account.fondId = 1;
    account.materialId = 701;
    repo->addPersonalStorageFaceaccList({account});
    store->reloadAll();
    OutcomeModel shipment = closedShipment(46);
    shipment.personalStorageFaceaccId = 55;
    repo->addDocOutcome(shipment);
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
    ASSERT_EQ(server.body()["method"], "create_outcome");
    EXPECT_EQ(server.body()["stock_fac"], 55);
    EXPECT_EQ(server.body()["stock_dept"], 66);
}

TEST_F(WpDocsUnsentTest, updateRecordMadeInTheClosedPeriod_leavesTheQueueWithALogLine)
{
    const qint64 id = sentShipment(47);
    editNetto(id, 20000);   // made on the lock day itself
    settings.m_global.outcomeLockDate = DateTime::fromParts(2024, 5, 10);
    runVoid(settingsStore->realoadSettings({.all = true}));

    LogCapture log;
    EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
    EXPECT_TRUE(logged(log, "период закрыт"));
    EXPECT_FALSE(operations().contains(QStringLiteral("update_outcome")));
    EXPECT_FALSE(repo->getModDocUpdateFromDoc(id, IDocumentType::outcome));
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_EQ(longQueue(), 0);

    // A change made after the lock day goes, although the shipment is dated in it.
    clock.advanceMs(24 * 3600 * 1000);
    editNetto(id, 19500);
    EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
    EXPECT_TRUE(operations().contains(QStringLiteral("update_outcome")));
    EXPECT_EQ(nettoOf(*serverShipment(*repo->getDocOutcome(id)->serverId)), 19500);
}

// Sends and downloads run while the weigher keeps saving shipments (new ones
// and edits of sent ones, some while an answer is on its way). At the end
// every shipment holds its last edit, locally and on the server.
TEST_F(WpDocsUnsentTest, sendsDownloadsAndSavesAgainstEachOther_loseNoEdit)
{
    std::mt19937 random(20240510);
    // A hard download gives the shipments it deletes and takes again new
    // local ids: they are known by their numbers.
    std::map<qint64, double> lastEdit;   // number -> the netto last saved
    double nextNetto = 10000;
    const auto localOf = [&](qint64 number) {
        for (const OutcomeModel &m : repo->getDocOutcomeList()) {
            if (m.docNum == number)
                return std::optional<OutcomeModel>(m);
        }
        return std::optional<OutcomeModel>();
    };
    const auto saveSomething = [&] {
        if (lastEdit.empty() || random() % 4 == 0) {
            const qint64 number = qint64(lastEdit.size()) + 100;
            OutcomeModel m = closedShipment(number);
            m.netto = ++nextNetto;
            repo->addDocOutcome(m);
            lastEdit[number] = nextNetto;
            return;
        }
        auto it = lastEdit.begin();
        std::advance(it, random() % lastEdit.size());
        const std::optional<OutcomeModel> local = localOf(it->first);
        ASSERT_TRUE(local) << "shipment " << it->first << " is gone";
        editNetto(local->id, ++nextNetto);
        it->second = nextNetto;
    };

    constexpr int kRounds = 100;
    for (int round = 0; round < kRounds; ++round) {
        clock.advanceMs(1000);
        saveSomething();
        if (random() % 3 == 0)
            server.delayNext(int(random() % 15));
        auto sending = start(store->docsShortSendingSynchronize());
        // A download is some fifteen exchanges: one round in six has one.
        std::shared_ptr<Outcome<bool>> download;
        if (random() % 6 == 0)
            download = start(store->docsBaseSynchronize(random() % 4 == 0, random() % 8 == 0));
        while (!sending->done || (download && !download->done)) {
            QTest::qWait(int(random() % 3));
            if (random() % 16 == 0) {
                clock.advanceMs(1000);
                saveSomething();
            }
        }
        if (HasFatalFailure())
            return;
    }
    // What is still queued goes now.
    for (int i = 0; i < 3 && (shortQueue() || longQueue()); ++i) {
        run(store->docsLongtermSendingSynchronize());
        run(store->docsShortSendingSynchronize());
    }
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_EQ(longQueue(), 0);

    ASSERT_GT(lastEdit.size(), 20u);
    for (const auto &[number, netto] : lastEdit) {
        const std::optional<OutcomeModel> local = localOf(number);
        ASSERT_TRUE(local) << "shipment " << number << " is gone";
        EXPECT_EQ(local->netto, netto) << "shipment " << number;
        ASSERT_TRUE(local->serverId) << "shipment " << number;
        const Json *onServer = serverShipment(*local->serverId);
        ASSERT_TRUE(onServer) << "shipment " << number;
        EXPECT_EQ(nettoOf(*onServer), netto) << "shipment " << number;
    }
    EXPECT_EQ(repo->getDocOutcomeList().size(), qsizetype(lastEdit.size()));
}

} // namespace
} // namespace vm::test
