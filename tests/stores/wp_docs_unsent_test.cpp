// Saves, sends and downloads against each other on a real database file and
// the stand-in server: an edit of the weigher is either on the server or
// still waiting to be sent, never lost.

#include "domain/enums/periodicity.h"
#include "domain/store/store_error.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_store/wp_store.h"

#include "log_capture.h"
#include "stores_test_support.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <map>
#include <random>
#include <set>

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

    // A short send whose first `create` the server takes (only when `taken`)
    // and answers as `lost`, and every later one as `lost` untaken.
    void sendLosingTheAnswer(const QString &create, bool taken, const StandInReply &lost)
    {
        auto seen = std::make_shared<int>(0);
        server.wrap(create, [taken, lost, seen](const Json &body, CentralServerStandIn &s,
                                                const CentralServerStandIn::Handler &take,
                                                CentralServerStandIn::Responder answer) {
            if (++*seen == 1 && taken)
                take(body, s);
            answer(lost);
        });
        EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
        server.unwrap(create);
    }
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
    // The server's records of shipments with that number.
    int serverShipmentsNumbered(qint64 number)
    {
        int count = 0;
        for (const Json &record : server.store().value(QStringLiteral("get_outcome_list")))
            count += record["_10"] == number ? 1 : 0;
        return count;
    }
    qsizetype localShipmentsNumbered(qint64 number)
    {
        qsizetype count = 0;
        for (const OutcomeModel &m : repo->getDocOutcomeList())
            count += m.docNum == number ? 1 : 0;
        return count;
    }

    // The next request of an operation is held: the server has neither taken
    // it nor answered, until the test lets it (release).
    using Held = HeldRequest;
    std::shared_ptr<Held> holdNext(const QString &operation) { return holdNextRequest(server, operation); }
    bool waitHeld(const Held &held) { return QTest::qWaitFor([&] { return held.body.has_value(); }, 10000); }
    // The server takes the held request now (stamping it with its clock) and
    // answers with its own reply, or with `reply` in its place.
    void release(Held &held, std::optional<StandInReply> reply = std::nullopt)
    {
        const StandInReply own = held.take(*held.body, server);
        held.answer(reply ? *reply : own);
    }

    // The shipment of that number here.
    std::optional<OutcomeModel> shipmentNumbered(qint64 number)
    {
        for (const OutcomeModel &m : repo->getDocOutcomeList()) {
            if (m.docNum == number)
                return m;
        }
        return std::nullopt;
    }
    // Checks that the shipment of that number holds `netto` here and on the
    // server, where it is once; its server record, null (and a failure) when
    // there is none to check further.
    const Json *holdsItsLastEdit(qint64 number, double netto)
    {
        const std::optional<OutcomeModel> local = shipmentNumbered(number);
        if (!local || !local->serverId) {
            ADD_FAILURE() << "shipment " << number << (local ? " has no server id" : " is gone");
            return nullptr;
        }
        EXPECT_EQ(local->netto, netto) << "shipment " << number;
        const Json *onServer = serverShipment(*local->serverId);
        if (!onServer) {
            ADD_FAILURE() << "shipment " << number << " is not on the server";
            return nullptr;
        }
        EXPECT_EQ(nettoOf(*onServer), netto) << "shipment " << number;
        EXPECT_EQ(serverShipmentsNumbered(number), 1) << "shipment " << number;
        return onServer;
    }
    // A hundred rounds of the race tests: each saves something, sometimes
    // slows the server's next answer, runs `beforeSend` (its draws come next),
    // starts a short send and, one round in six, a download beside it, and
    // saves more while they run. Stops at a fatal failure of a save.
    void race(std::mt19937 &random, const std::function<void()> &saveSomething,
              const std::function<void()> &beforeSend = {})
    {
        constexpr int kRounds = 100;
        for (int round = 0; round < kRounds; ++round) {
            clock.advanceMs(1000);
            saveSomething();
            if (HasFatalFailure())
                return;
            if (random() % 3 == 0)
                server.delayNext(int(random() % 15));
            if (beforeSend)
                beforeSend();
            auto sending = start(store->docsShortSendingSynchronize());
            // A download is some fifteen exchanges: one round in six has one.
            std::shared_ptr<Outcome<bool>> download;
            if (random() % 6 == 0) {
                // One draw per flag, in this order whatever the compiler's order of arguments.
                const bool full = random() % 4 == 0;
                const bool hard = random() % 8 == 0;
                download = start(store->docsBaseSynchronize(full, hard));
            }
            QElapsedTimer waited;
            waited.start();
            while (!sending->done || (download && !download->done)) {
                ASSERT_LT(waited.elapsed(), kTaskLimitMs) << "round " << round << " did not finish";
                QTest::qWait(int(random() % 3));
                if (random() % 16 == 0) {
                    clock.advanceMs(1000);
                    saveSomething();
                    if (HasFatalFailure())
                        return;
                }
            }
        }
    }
    // What is still queued goes, a moment later each time (a change whose
    // answer was lost waits for a download that starts after its request
    // ended), at most `tries` times.
    void sendWhatWaits(int tries)
    {
        for (int i = 0; i < tries && (shortQueue() || longQueue()); ++i) {
            clock.advanceMs(1000);
            run(store->docsLongtermSendingSynchronize());
            run(store->docsShortSendingSynchronize());
        }
    }

    // See the tests of that name below. `failure`, when given, is what the
    // send that lost the answer says.
    void lostCreateOfEveryKind_isFoundByWhatItSent(const StandInReply &lostAnswer, const char *failure = nullptr);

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

// The weigher edits a sent shipment while its posting is on the wire; the
// server takes the posting after the edit was saved, which moves its record's
// change time past the edit. The download after does not take that record
// for a newer version of the edit: the edit stays and reaches the server.
TEST_F(WpDocsUnsentTest, editSavedWhileThePostingIsOnTheWire_isKeptByTheNextDownloadAndSent)
{
    const qint64 id = sentShipment(48);
    const qint64 serverId = *repo->getDocOutcome(id)->serverId;
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
    clock.advanceMs(1000);
    repo->addModIntroduce(ModIntroduceModel{.docType = IDocumentType::outcome,
                                            .docLocalId = id,
                                            .introduceDirection = true,
                                            .createTimestamp = clock.now()});
    const std::shared_ptr<Held> posting = holdNext(QStringLiteral("introduce_doc"));
    auto sending = start(store->docsShortSendingSynchronize());
    ASSERT_TRUE(waitHeld(*posting));
    clock.advanceMs(1000);
    editNetto(id, 21000);
    clock.advanceMs(1000);
    release(*posting);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sending->done; }, 10000));
    ASSERT_EQ((*serverShipment(serverId))["_23"], 1);

    clock.advanceMs(1000);
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())))
        << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
    EXPECT_EQ(repo->getDocOutcome(id)->netto, 21000);
    clock.advanceMs(1000);
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    EXPECT_EQ(nettoOf(*serverShipment(serverId)), 21000);
    EXPECT_EQ(repo->getDocOutcome(id)->netto, 21000);
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_EQ(longQueue(), 0);
}

// A shipment deleted while its create is on the wire: the create's answer
// gives it its server id, and the deletion then goes to the server.
TEST_F(WpDocsUnsentTest, deletionSavedWhileTheCreateIsOnTheWire_reachesTheServer)
{
    const qint64 id = repo->addDocOutcome(closedShipment(49));
    const std::shared_ptr<Held> create = holdNext(QStringLiteral("create_outcome"));
    auto sending = start(store->docsShortSendingSynchronize());
    ASSERT_TRUE(waitHeld(*create));
    repo->removeDocOutcomeList(QList<qint64>{id});
    release(*create);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sending->done; }, 10000));
    ASSERT_EQ(server.store().value(QStringLiteral("get_outcome_list")).size(), 1u);
    const Json serverId = server.store().value(QStringLiteral("get_outcome_list")).back()["_0"];

    for (int i = 0; i < 2; ++i) {
        clock.advanceMs(1000);
        run(store->docsLongtermSendingSynchronize());
        run(store->docsShortSendingSynchronize());
    }
    const Json deletions = server.store().value(QStringLiteral("delete_doc"));
    ASSERT_EQ(deletions.size(), 1u) << deletions.dump();
    EXPECT_EQ(deletions.front()["doc_id"], serverId);
    EXPECT_EQ(server.store().value(QStringLiteral("get_outcome_list")).back()["_"], "D");
    EXPECT_FALSE(repo->getDocOutcome(id));
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_EQ(longQueue(), 0);
}

// A posting whose answer was lost after the server took it, then withdrawn,
// posted and withdrawn again before a download told: the server ends
// withdrawn, given the posting once and the withdrawal once.
TEST_F(WpDocsUnsentTest, lostPostingWithdrawnPostedAndWithdrawnAgain_endsWithdrawnOnTheServer)
{
    const qint64 id = sentShipment(50);
    const qint64 serverId = *repo->getDocOutcome(id)->serverId;
    const auto post = [&](bool direction) {
        clock.advanceMs(1000);
        repo->addModIntroduce(ModIntroduceModel{.docType = IDocumentType::outcome,
                                                .docLocalId = id,
                                                .introduceDirection = direction,
                                                .createTimestamp = clock.now()});
    };
    post(true);
    sendLosingTheAnswer(QStringLiteral("introduce_doc"), true,
                        StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out")));
    post(false);
    post(true);
    post(false);
    for (int i = 0; i < 2; ++i) {
        clock.advanceMs(1000);
        run(store->docsLongtermSendingSynchronize());
        run(store->docsShortSendingSynchronize());
    }
    std::vector<int> taken;
    for (const Json &body : server.store().value(QStringLiteral("introduce_doc"))) {
        if (body["doc_id"] == serverId)
            taken.push_back(body["direction"].get<int>());
    }
    EXPECT_EQ(taken, (std::vector<int>{1, 0}));
    EXPECT_NE((*serverShipment(serverId))["_23"], 1);
    const std::optional<ModIntroduceModel> posting = repo->getModIntroduceFromDoc(id, IDocumentType::outcome);
    EXPECT_FALSE(posting && posting->introduceDirection);
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_EQ(longQueue(), 0);
}

// The weigher posts and withdraws a shipment again and again, between sends
// and while a posting is on the wire (its answer given, or lost after the
// server took it). The server ends as the last of them says, each state it
// was asked for once: what it took changes direction each time, nothing waits
// and the shipment here says the same. Steps: P posts, W withdraws, s sends,
// d downloads, h sends with the posting's request held on the wire, r lets
// the server take it and answer, l lets it take it and lose the answer, c
// cuts it before the server takes it; L runs a long-term send (and the short
// one it is followed by) whose download is held after the shipments' list,
// R lets it go on.
TEST_F(WpDocsUnsentTest, postingsAndWithdrawalsOneAfterAnother_endOnTheServerAsTheLastSaysEachTakenOnce)
{
    struct Case {
        const char *steps;
        std::vector<int> taken;
    };
    const Case cases[] = {
        {"P s W P W s s", {1, 0}},
        {"P s W P s d s", {1}},
        {"P s W P W P s d s", {1}},
        {"P h W P r s d s", {1}},
        {"P h W r s d s", {1, 0}},
        {"P h W P l s d s s", {1}},
        {"P h W l d s s", {1, 0}},
        {"P s W h P r s d s", {1, 0, 1}},
        // After a download, which settles nothing of what comes next.
        {"d P h W P r s s", {1}},
        {"d P h W P l s d s", {1}},
        {"d P h W r s s", {1, 0}},
        {"P s W h P c s d s", {1}},
        {"P s d W h P c s d s", {1}},
        {"P h W c s d s", {}},
        // The download tells the withdrawal was not taken before the next posting.
        {"P s W h c d P s d s", {1}},
        {"P s W h c d W s d s", {1, 0}},
        {"P s W h c L P R s d s", {1}},
    };
    qint64 number = 400;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.steps);
        const qint64 id = sentShipment(++number);
        const qint64 serverId = *repo->getDocOutcome(id)->serverId;
        bool last = false;
        std::shared_ptr<Held> held;
        std::shared_ptr<Outcome<bool>> sending;
        for (const QChar step : QString::fromLatin1(c.steps)) {
            clock.advanceMs(1000);
            switch (step.toLatin1()) {
            case 'P':
            case 'W':
                last = step == QLatin1Char('P');
                repo->addModIntroduce(ModIntroduceModel{.docType = IDocumentType::outcome,
                                                        .docLocalId = id,
                                                        .introduceDirection = last,
                                                        .createTimestamp = clock.now()});
                break;
            case 's':
                run(store->docsLongtermSendingSynchronize());
                run(store->docsShortSendingSynchronize());
                break;
            case 'd':
                ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
                break;
            case 'h':
                held = holdNext(QStringLiteral("introduce_doc"));
                sending = start(store->docsShortSendingSynchronize());
                ASSERT_TRUE(waitHeld(*held));
                break;
            case 'L':
                // The long-term send's download, held at the trips' list
                // after the shipments' list was merged.
                held = holdNext(QStringLiteral("get_harv_party_list"));
                sending = start(store->docsLongtermSendingSynchronize());
                ASSERT_TRUE(waitHeld(*held));
                break;
            case 'R':
                release(*held);
                ASSERT_TRUE(QTest::qWaitFor([&] { return sending->done; }, kTaskLimitMs));
                break;
            case 'c':
                held->answer(StandInReply::dropped());
                ASSERT_TRUE(QTest::qWaitFor([&] { return sending->done; }, kTaskLimitMs));
                break;
            case 'r':
            case 'l':
                release(*held, step == QLatin1Char('l') ? std::optional(StandInReply::failure(
                                                              504, std::nullopt, QStringLiteral("Gateway Time-out")))
                                                        : std::nullopt);
                ASSERT_TRUE(QTest::qWaitFor([&] { return sending->done; }, kTaskLimitMs));
                break;
            }
        }
        std::vector<int> taken;
        for (const Json &body : server.store().value(QStringLiteral("introduce_doc"))) {
            if (body["doc_id"] == serverId)
                taken.push_back(body["direction"].get<int>());
        }
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ((*serverShipment(serverId))["_23"] == 1, last);
        const std::optional<ModIntroduceModel> posting = repo->getModIntroduceFromDoc(id, IDocumentType::outcome);
        EXPECT_EQ(posting && posting->introduceDirection, last);
        int records = 0;
        for (const ModIntroduceModel &m : repo->getModIntroduceList())
            records += m.docLocalId == id && m.docType == IDocumentType::outcome ? 1 : 0;
        EXPECT_LE(records, 1);
        EXPECT_EQ(shortQueue(), 0);
        EXPECT_EQ(longQueue(), 0);
    }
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

// The weigher saves B while the previous version A is on the wire, and the
// server stamps A with the moment it takes it, clearly later than B's save
// (more than any margin of the clocks). What was asked for meanwhile (the
// page's own send, a download) runs after the send; B ends on the server and
// here.
TEST_F(WpDocsUnsentTest, saveWhileThePreviousVersionIsOnTheWire_endsOnTheServerAndHere)
{
    struct Case {
        const char *what;
        bool create;          // the version on the wire is the document's create, else an update
        bool pageSends;       // the page asks for its send after the save
        bool downloadAsked;   // a download is asked for while the send runs
    };
    const Case cases[] = {
        {"update on the wire, the page's send", false, true, false},
        {"update on the wire, a download", false, false, true},
        {"update on the wire, the page's send and a download", false, true, true},
        {"create on the wire, the page's send", true, true, false},
        {"create on the wire, a download", true, false, true},
        {"create on the wire, the page's send and a download", true, true, true},
    };
    qint64 number = 60;
    for (const qint64 takenAfterSaveMs : {3 * 1000, 60 * 1000})
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ", taken " << takenAfterSaveMs << " ms after the save");
        ++number;
        qint64 id = -1;
        std::shared_ptr<Held> held;
        if (c.create) {
            held = holdNext(QStringLiteral("create_outcome"));
            id = repo->addDocOutcome(closedShipment(number));
        } else {
            id = sentShipment(number);
            held = holdNext(QStringLiteral("update_outcome"));
            clock.advanceMs(1000);
            editNetto(id, 24000);   // A
        }
        clock.advanceMs(1000);
        auto sending = start(store->docsShortSendingSynchronize());
        ASSERT_TRUE(waitHeld(*held));
        clock.advanceMs(1000);
        editNetto(id, 23000);   // B
        std::shared_ptr<Outcome<bool>> pageSend, download;
        if (c.pageSends)
            pageSend = start(store->docsShortSendingSynchronize());
        if (c.downloadAsked)
            download = start(store->docsBaseSynchronize());
        clock.advanceMs(takenAfterSaveMs);
        release(*held);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sending->done && (!pageSend || pageSend->done)
                                                 && (!download || download->done); },
                                    kTaskLimitMs));
        const std::optional<qint64> serverId = repo->getDocOutcome(id)->serverId;
        ASSERT_TRUE(serverId);
        if (c.pageSends) {
            // The page's send was run after the one on the wire.
            ASSERT_TRUE(serverShipment(*serverId));
            EXPECT_EQ(nettoOf(*serverShipment(*serverId)), 23000);
        }
        EXPECT_EQ(repo->getDocOutcome(id)->netto, 23000);
        // Whatever is still queued goes; a download then reads the server's version back.
        clock.advanceMs(1000);
        EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
        clock.advanceMs(1000);
        EXPECT_TRUE(valueOf(run(store->docsBaseSynchronize())))
            << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
        ASSERT_TRUE(repo->getDocOutcome(id));
        EXPECT_EQ(repo->getDocOutcome(id)->netto, 23000);
        EXPECT_EQ(nettoOf(*serverShipment(*serverId)), 23000);
        EXPECT_EQ(localShipmentsNumbered(number), 1);
        EXPECT_EQ(serverShipmentsNumbered(number), 1);
        EXPECT_EQ(shortQueue(), 0);
        EXPECT_EQ(longQueue(), 0);
    }
}

// The server's clock runs five minutes ahead: every version it stamps looks
// newer than any save here. An edit not yet sent stays through a download
// and reaches the server with the next send.
TEST_F(WpDocsUnsentTest, serverClockAhead_anUnsentEditStaysThroughADownload)
{
    server.store().now = [this] { return clock.now().addSeconds(5 * 60).toQDateTime(); };
    const qint64 id = sentShipment(70);
    const qint64 serverId = *repo->getDocOutcome(id)->serverId;
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
    clock.advanceMs(1000);
    editNetto(id, 23000);
    clock.advanceMs(1000);
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())))
        << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
    EXPECT_EQ(repo->getDocOutcome(id)->netto, 23000);
    EXPECT_TRUE(repo->getModDocUpdateFromDoc(id, IDocumentType::outcome));

    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
    EXPECT_EQ(nettoOf(*serverShipment(serverId)), 23000);
    clock.advanceMs(1000);
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
    EXPECT_EQ(repo->getDocOutcome(id)->netto, 23000);
    EXPECT_EQ(localShipmentsNumbered(70), 1);

    // A change made on the server after the edit here is still taken.
    clock.advanceMs(60 * 1000);
    editNetto(id, 22000);
    Json &record = *serverShipment(serverId);
    record["_29"] = 19000.0;
    record["_47"] = isoText(clock.now().addSeconds(5 * 60 + 30)).toStdString();
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
    EXPECT_EQ(repo->getDocOutcome(id)->netto, 19000);
}

// The server takes the update A, stamping it clearly after the weigher saved
// B, and its answer is lost (a gateway time-out, or the connection dropped
// after the request left) or comes only after a download. That send may have
// reached the server, so the version A a download finds is no newer than
// what is kept here: B stays, also when the program started again in
// between, and the next send puts B on the server.
TEST_F(WpDocsUnsentTest, updateWhoseAnswerIsLost_keepsTheEditSavedMeanwhile)
{
    enum class Answer { gatewayTimeOut, connectionDrops, afterADownload };
    struct Case {
        const char *what;
        Answer answer;
        bool restart;   // the program starts again before the download
    };
    const Case cases[] = {
        {"504", Answer::gatewayTimeOut, false},
        {"504, then a restart", Answer::gatewayTimeOut, true},
        {"the connection drops", Answer::connectionDrops, false},
        {"the connection drops, then a restart", Answer::connectionDrops, true},
        // While the request is unanswered the server may stamp it at any moment.
        {"answered after a download", Answer::afterADownload, false},
    };
    qint64 number = 120;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ++number;
        const qint64 id = sentShipment(number);
        const qint64 serverId = *repo->getDocOutcome(id)->serverId;
        std::shared_ptr<Held> held = holdNext(QStringLiteral("update_outcome"));
        clock.advanceMs(1000);
        editNetto(id, 24000);   // A
        clock.advanceMs(1000);
        auto sending = start(store->docsShortSendingSynchronize());
        ASSERT_TRUE(waitHeld(*held));
        clock.advanceMs(1000);
        editNetto(id, 23000);   // B
        clock.advanceMs(60 * 1000);
        const StandInReply taken = held->take(*held->body, server);
        ASSERT_EQ(nettoOf(*serverShipment(serverId)), 24000);
        switch (c.answer) {
        case Answer::gatewayTimeOut:
            held->answer(StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out")));
            break;
        case Answer::connectionDrops:
            server.stop();
            break;
        case Answer::afterADownload:
            ASSERT_TRUE(valueOf(run(store->docsLoader().load())))
                << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
            EXPECT_EQ(repo->getDocOutcome(id)->netto, 23000);
            held->answer(taken);
            break;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return sending->done; }, kTaskLimitMs));
        EXPECT_EQ(valueOf(sending), c.answer == Answer::afterADownload);
        if (c.answer == Answer::connectionDrops) {
            ASSERT_TRUE(server.resume());
        }
        if (c.restart)
            startStore();

        clock.advanceMs(1000);
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())))
            << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
        EXPECT_EQ(repo->getDocOutcome(id)->netto, 23000);
        clock.advanceMs(1000);
        EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        EXPECT_EQ(nettoOf(*serverShipment(serverId)), 23000);
        clock.advanceMs(1000);
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
        EXPECT_EQ(repo->getDocOutcome(id)->netto, 23000);
        EXPECT_EQ(localShipmentsNumbered(number), 1);
        EXPECT_EQ(serverShipmentsNumbered(number), 1);
        EXPECT_EQ(shortQueue(), 0);
        EXPECT_EQ(longQueue(), 0);
        EXPECT_TRUE(repo->getSendingAttempts(IDocumentType::outcome).isEmpty());
    }
}

// Every kind the server takes changes of keeps an edit not yet sent through
// a download while the server's clock runs ahead, and sends it next.
TEST_F(WpDocsUnsentTest, serverClockAhead_anUnsentEditOfEveryKindTheServerChangesStays)
{
    server.store().now = [this] { return clock.now().addSeconds(5 * 60).toQDateTime(); };
    struct Kind {
        const char *what;
        const char *list;    // the server's list of the kind
        const char *field;   // where the edited id travels in its records
        std::function<qint64()> make;   // a document the next send creates
        std::function<void(qint64 id, qint64 value)> edit;
        std::function<qint64(qint64 id)> value;
        std::function<std::optional<qint64>(qint64 id)> serverId;
        // What the server's record holds that the create does not carry.
        Json completed = Json::object();
    };
    const auto registry = [this] {
        return repo->addDocHreestr(shiftHarvestRegistry());
    };
    const Kind kinds[] = {
        {"shipment", "get_outcome_list", "_1", [this] { return repo->addDocOutcome(closedShipment(80)); },
         [this](qint64 id, qint64 v) {
             OutcomeModel m = *repo->getDocOutcome(id);
             m.transportId = v;
             repo->updateDocOutcome(m, true);
         },
         [this](qint64 id) { return repo->getDocOutcome(id)->transportId.value_or(-1); },
         [this](qint64 id) { return repo->getDocOutcome(id)->serverId; }},
        {"shipment order", "get_outcome_task_list_v2", "_4",
         [this] {
             OutcomeTaskModel m;
             m.docNum = 81;
             m.docDate = DateTime::fromParts(2024, 5, 10);
             m.materialId = 701;
             return repo->addDocOutcomeTask(m);
         },
         [this](qint64 id, qint64 v) {
             OutcomeTaskModel m = *repo->getDocOutcomeTask(id);
             m.materialId = v;
             repo->updateDocOutcomeTask(m, true);
         },
         [this](qint64 id) { return repo->getDocOutcomeTask(id)->materialId; },
         [this](qint64 id) { return repo->getDocOutcomeTask(id)->serverId; },
         Json{{"_13", 1}}},
        {"production receipt", "get_prod_income_list", "_18",
         [this] {
             ProdIncomeModel m = closedReceipt(82);
             m.id = repo->addDocProdIncome(m);
             repo->updateDocProdIncome(m, true);
             return m.id;
         },
         [this](qint64 id, qint64 v) {
             ProdIncomeModel m = *repo->getDocProdIncome(id);
             m.transportId = v;
             repo->updateDocProdIncome(m, true);
         },
         [this](qint64 id) { return repo->getDocProdIncome(id)->transportId.value_or(-1); },
         [this](qint64 id) { return repo->getDocProdIncome(id)->serverId; }},
        {"harvest registry", "get_hreestr_list_v2", "_9", registry,
         [this](qint64 id, qint64 v) {
             HreestrModel m = *repo->getDocHreestr(id);
             m.stoperId = v;
             repo->updateDocHreestr(m, true);
         },
         [this](qint64 id) { return repo->getDocHreestr(id)->stoperId; },
         [this](qint64 id) { return repo->getDocHreestr(id)->serverId; }},
        {"internal-movement registry", "get_ireestr_list_v2", "_2",
         [this] {
             IreestrModel m;
             m.zskId = 3;
             m.wshiftId = 2;
             m.docDate = DateTime::fromParts(2024, 5, 10);
             return repo->addDocIreestr(m);
         },
         [this](qint64 id, qint64 v) {
             IreestrModel m = *repo->getDocIreestr(id);
             m.wshiftId = v;
             repo->updateDocIreestr(m, true);
         },
         [this](qint64 id) { return repo->getDocIreestr(id)->wshiftId; },
         [this](qint64 id) { return repo->getDocIreestr(id)->serverId; }},
        {"harvest trip", "get_harv_party_list", "_3",
         [this, registry] {
             HreestrReisModel m;
             m.status = DocStatuses::closed;
             m.zskId = 3;
             m.jurpersonId = 5;
             m.parentLocalId = registry();
             m.partyFondId = 41;
             m.partyAgnId = 42;
             m.transportId = 501;
             m.driverId = 601;
             m.brutto = 30000;
             m.bruttoDate = DateTime::fromParts(2024, 5, 10, 10);
             m.materialId = 701;
             m.dicmountId = 1;
             m.createTimestamp = clock.now();
             return repo->addDocHreestrReis(m);
         },
         [this](qint64 id, qint64 v) {
             HreestrReisModel m = *repo->getDocHreestrReis(id);
             m.transportId = v;
             repo->updateDocHreestrReis(m, true);
         },
         [this](qint64 id) { return repo->getDocHreestrReis(id)->transportId.value_or(-1); },
         [this](qint64 id) { return repo->getDocHreestrReis(id)->serverId; }},
    };
    const auto recordOf = [this](const Kind &kind, qint64 serverId) -> Json * {
        for (Json &record : server.store().value(QString::fromLatin1(kind.list))) {
            if (record["_0"] == serverId)
                return &record;
        }
        return nullptr;
    };
    const auto onServer = [&](const Kind &kind, qint64 serverId) -> Json {
        const Json *record = recordOf(kind, serverId);
        return record ? (*record)[kind.field] : Json();
    };
    qint64 edited = 9000;
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.what);
        const qint64 id = kind.make();
        ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        const std::optional<qint64> serverId = kind.serverId(id);
        ASSERT_TRUE(serverId);
        ASSERT_TRUE(recordOf(kind, *serverId));
        recordOf(kind, *serverId)->update(kind.completed);
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())))
            << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
        clock.advanceMs(1000);
        kind.edit(id, ++edited);
        clock.advanceMs(1000);
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())))
            << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
        EXPECT_EQ(kind.value(id), edited);

        ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        EXPECT_EQ(onServer(kind, *serverId), edited);
        clock.advanceMs(1000);
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
        EXPECT_EQ(kind.value(id), edited);
        EXPECT_EQ(kind.serverId(id), serverId);
    }
}

// The server takes a create and its answer never arrives (a gateway time-out).
// The download that brings the server's record links the row made here to it,
// and the create retried later goes as an update: one document, one row, one
// server record, holding what was saved last.
TEST_F(WpDocsUnsentTest, createWhoseAnswerIsLost_staysOneDocumentHereAndOnTheServer)
{
    struct Case {
        const char *what;
        bool editedAfter;   // the weigher saves it again before the download
        bool hard;          // the download takes the server's version of what it knows
        bool sentFirst;     // sent again by the page's send before any download
    };
    const Case cases[] = {
        {"as created", false, false, false},
        {"edited after the lost answer", true, false, false},
        {"a hard download", false, true, false},
        {"edited and sent again before a download", true, false, true},
        {"the long-term send before a download", false, false, true},
    };
    qint64 number = 90;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ++number;
        const qsizetype createsBefore = operations().count(QStringLiteral("create_outcome"));
        server.wrap(QStringLiteral("create_outcome"),
                    [](const Json &body, CentralServerStandIn &s, const CentralServerStandIn::Handler &take,
                       CentralServerStandIn::Responder answer) {
                        take(body, s);
                        answer(StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out")));
                        s.unwrap(QStringLiteral("create_outcome"));
                    });
        const qint64 id = repo->addDocOutcome(closedShipment(number));
        EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
        ASSERT_FALSE(repo->getDocOutcome(id)->serverId);
        ASSERT_EQ(serverShipmentsNumbered(number), 1);
        double netto = repo->getDocOutcome(id)->netto.value_or(0);
        if (c.editedAfter) {
            clock.advanceMs(1000);
            netto = 21500;
            editNetto(id, netto);
        }

        clock.advanceMs(1000);
        if (!c.sentFirst) {
            ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(c.hard, c.hard))))
                << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
            EXPECT_EQ(localShipmentsNumbered(number), 1);
            ASSERT_TRUE(repo->getDocOutcome(id));
            ASSERT_TRUE(repo->getDocOutcome(id)->serverId);
            ASSERT_TRUE(serverShipment(*repo->getDocOutcome(id)->serverId));
            EXPECT_EQ(repo->getDocOutcome(id)->netto, netto);
        }

        // An edit put the create back into the short queue; else it waits in the long-term one.
        EXPECT_TRUE(valueOf(run(c.editedAfter ? store->docsShortSendingSynchronize()
                                              : store->docsLongtermSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        const std::optional<qint64> serverId = repo->getDocOutcome(id)->serverId;
        ASSERT_TRUE(serverId);
        ASSERT_TRUE(serverShipment(*serverId));
        EXPECT_EQ(operations().count(QStringLiteral("create_outcome")) - createsBefore, 1);
        EXPECT_EQ(serverShipmentsNumbered(number), 1);
        EXPECT_EQ(nettoOf(*serverShipment(*serverId)), netto);
        clock.advanceMs(1000);
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
        EXPECT_EQ(localShipmentsNumbered(number), 1);
        EXPECT_EQ(repo->getDocOutcome(id)->serverId, serverId);
        EXPECT_EQ(repo->getDocOutcome(id)->netto, netto);
        EXPECT_FALSE(repo->getDocOutcome(id)->error);
        EXPECT_EQ(shortQueue(), 0);
        EXPECT_EQ(longQueue(), 0);
    }
}

// Of each kind the point creates, the server takes a create and its answer
// is lost: a gateway time-out (504 after the server stored it), or the
// connection closed before the answer's header. Before the send that retries
// it the weigher may save a member the create had sent. The send downloads
// first, and the record that no local row holds and that gives back what the
// create sent (its number, for a kind numbered here) is that document: one
// create, one server record, one local row holding the record's server id,
// and nothing left queued.
void WpDocsUnsentTest::lostCreateOfEveryKind_isFoundByWhatItSent(const StandInReply &lostAnswer, const char *failure)
{
    addContainerType();
    qint64 number = 300;   // each document numbered here its own number
    const auto registry = [this] {
        return repo->addDocHreestr(shiftHarvestRegistry());
    };
    const auto closedTrip = [this](qint64 registryId, double brutto) {
        return repo->addDocHreestrReis(closedTripIn(registryId, brutto));
    };
    // A parent on the server, sent the ordinary way.
    const auto sent = [this](qint64 id) {
        EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        return id;
    };
    const auto sentTrip = [&](double brutto) { return sent(closedTrip(sent(registry()), brutto)); };
    const auto receipt = [&, this] {
        ProdIncomeModel m = closedReceipt(++number);
        m.id = repo->addDocProdIncome(m);
        repo->updateDocProdIncome(m, true);
        return m.id;
    };
    const auto movement = [&, this] { return repo->addDocInmove(closedMovement(++number)); };
    // A driver made here, on the server already; a trip names it by its local id.
    const auto driverMadeHere = [&, this] {
        NewDriverModel driver;
        driver.fio = QStringLiteral("Фёдоров Ф.Ф. %1").arg(++number);
        driver.agnId = 6;
        driver.licSer = QStringLiteral("61 12");
        driver.licNumber = QString::number(number);
        driver.licDate = DateTime::fromParts(2019, 4, 12);
        const qint64 id = sent(repo->addNewDriver(driver));
        EXPECT_TRUE(repo->getNewDriver(id)->serverId);
        return id;
    };
    const auto tripOfDriverMadeHere = [&, this] {
        HreestrReisModel m = grossWeighedTrip(sent(registry()), DocStatuses::closed, 35000);
        m.driverId = std::nullopt;
        m.driverLocalId = driverMadeHere();
        m.tara = 12000;
        m.taraDate = DateTime::fromParts(2024, 5, 10, 10, 41);
        m.netto = 23000;
        m.wpId = 12;
        return repo->addDocHreestrReis(m);
    };
    const auto tripServerId = [this](qint64 id) { return repo->getDocHreestrReis(id)->serverId; };
    const auto tripCount = [this] { return repo->getDocHreestrReisList().size(); };
    const auto editTripDriver = [this](qint64 id) {
        HreestrReisModel m = *repo->getDocHreestrReis(id);
        m.driverId = 602;
        m.driverLocalId = std::nullopt;
        repo->updateDocHreestrReis(m, true);
    };
    struct Kind {
        const char *what;
        const char *create;
        const char *list;
        // Makes the document (its parents sent first); its local id.
        std::function<qint64()> make;
        std::function<std::optional<qint64>(qint64 id)> serverId;
        std::function<qsizetype()> localCount;
        // The weigher saves a member the create sent, after the lost answer.
        std::function<void(qint64 id)> editSent;
        // What the server's record holds that the create does not carry.
        Json completed = Json::object();
        // What the weigher does after the lost create, before it is sent again.
        std::function<void(qint64 id)> editAfter = {};
        // Checks of the server's record and the row once it is sent again.
        std::function<void(qint64 id, const Json &record)> check = {};
        // The marks were stored by an older build, which kept no bodies.
        bool markedByAnOlderBuild = false;
    };
    const Kind kinds[] = {
        {"shipment", "create_outcome", "get_outcome_list", [&, this] { return repo->addDocOutcome(closedShipment(++number)); },
         [this](qint64 id) { return repo->getDocOutcome(id)->serverId; },
         [this] { return repo->getDocOutcomeList().size(); },
         [this](qint64 id) { editNetto(id, 24800); }},
        {"receipt", "create_prod_income", "get_prod_income_list", receipt,
         [this](qint64 id) { return repo->getDocProdIncome(id)->serverId; },
         [this] { return repo->getDocProdIncomeList().size(); },
         [this](qint64 id) {
             ProdIncomeModel m = *repo->getDocProdIncome(id);
             m.netto = 3100;
             m.tara = 9300;
             repo->updateDocProdIncome(m, true);
         }},
        {"movement", "create_inmove", "get_inmove_list", movement,
         [this](qint64 id) { return repo->getDocInmove(id)->serverId; },
         [this] { return repo->getDocInmoveList().size(); },
         [this](qint64 id) {
             InmoveModel m = *repo->getDocInmove(id);
             m.stoperToId = 805;
             repo->updateDocInmove(m, true);
         }},
        {"driver registry", "create_driver_reestr", "get_driver_reestr_list",
         [&, this] {
             DreestrModel m = closedDriverRegistry(++number);
             return repo->addDocDreestr(m);
         },
         [this](qint64 id) { return repo->getDocDreestr(id)->serverId; },
         [this] { return repo->getDocDreestrList(std::nullopt).size(); },
         [this](qint64 id) {
             DreestrModel m = *repo->getDocDreestr(id);
             m.docStatus = 1;
             repo->updateDocDreestr(m);
         }},
        {"harvest registry", "create_hreestr", "get_hreestr_list_v2", registry,
         [this](qint64 id) { return repo->getDocHreestr(id)->serverId; },
         [this] { return repo->getDocHreestrList().size(); },
         [this](qint64 id) {
             HreestrModel m = *repo->getDocHreestr(id);
             m.stoperId = 803;
             repo->updateDocHreestr(m, true);
         }},
        {"harvest trip", "create_hreestr_reis", "get_harv_party_list", [&] { return closedTrip(sent(registry()), 30000); },
         tripServerId, tripCount, editTripDriver},
        {"harvest trip of another weighing point's number (the session's is sent)", "create_hreestr_reis",
         "get_harv_party_list",
         [&, this] {
             const qint64 id = closedTrip(sent(registry()), 30500);
             HreestrReisModel m = *repo->getDocHreestrReis(id);
             m.wpId = 99;
             repo->updateDocHreestrReis(m, false, {.updateOnly = true});
             return id;
         },
         tripServerId, tripCount, editTripDriver, Json::object(), {},
         [](qint64, const Json &record) { EXPECT_EQ(record["_30"], 12); }},
        {"harvest trip of another weighing point's number, marked by an older build", "create_hreestr_reis",
         "get_harv_party_list",
         [&, this] {
             const qint64 id = closedTrip(sent(registry()), 30700);
             HreestrReisModel m = *repo->getDocHreestrReis(id);
             m.wpId = 99;
             repo->updateDocHreestrReis(m, false, {.updateOnly = true});
             return id;
         },
         tripServerId, tripCount, {}, Json::object(), {},
         [](qint64, const Json &record) { EXPECT_EQ(record["_30"], 12); }, true},
        {"harvest trip naming a driver made here", "create_hreestr_reis", "get_harv_party_list", tripOfDriverMadeHere,
         tripServerId, tripCount, editTripDriver},
        {"harvest trip naming a driver made here, marked by an older build", "create_hreestr_reis",
         "get_harv_party_list", tripOfDriverMadeHere, tripServerId, tripCount, {}, Json::object(), {}, {}, true},
        {"harvest trip closed after its create went from the laboratory", "create_hreestr_reis",
         "get_harv_party_list",
         [&, this] {
             HreestrReisModel m = grossWeighedTrip(sent(registry()), DocStatuses::laboratory, 34000);
             m.bruttoDate = DateTime::fromParts(2024, 5, 10, 10, 21, 5).addMilliseconds(700);
             m.wpId = 12;
             return repo->addDocHreestrReis(m);
         },
         tripServerId, tripCount, editTripDriver, Json::object(),
         [this](qint64 id) {
             HreestrReisModel m = *repo->getDocHreestrReis(id);
             m.status = DocStatuses::closed;
             m.tara = 12500;
             m.taraDate = DateTime::fromParts(2024, 5, 10, 10, 50);
             m.netto = 21500;
             m.storageId = 71;
             repo->updateDocHreestrReis(m, true);
         },
         [this](qint64 id, const Json &record) {
             EXPECT_EQ(record["_10"], 21500.0);
             EXPECT_EQ(repo->getDocHreestrReis(id)->netto, 21500.0);
         }},
        {"ticket", "create_hreestr_ticket", "get_harv_ticket_list",
         [&, this] { return repo->addOldDocHreestrTicket(ticketOf(sentTrip(31000))); },
         [this](qint64 id) { return repo->getDocHreestrTicket(id)->serverId; },
         [this] { return repo->getDocHreestrTicketList().size(); },
         [this](qint64 id) {
             HreestrTicketModel m = *repo->getDocHreestrTicket(id);
             m.fieldId = 10;
             repo->updateDocHreestrTicket(m, true);
         }},
        {"trip box", "create_hreestr_box", "get_harv_box_list",
         [&, this] { return repo->addDocHreestrBox(tripBoxOf(sentTrip(32000))); },
         [this](qint64 id) { return repo->getDocHreestrBox(id)->serverId; },
         [this] { return repo->getDocHreestrBoxList().size(); },
         [this](qint64 id) {
             HreestrBoxModel m = *repo->getDocHreestrBox(id);
             m.harvLotId = 5;
             repo->updateDocHreestrBox(m, true);
         }},
        {"container group", "create_hreestr_con_group", "get_harv_con_group_list",
         [&, this] { return repo->addDocHreestrConGroup(conGroupOf(sentTrip(33000))); },
         [this](qint64 id) { return repo->getDocHreestrConGroup(id)->serverId; },
         [this] { return repo->getDocHreestrConGroupList().size(); },
         [this](qint64 id) {
             HreestrConGroupModel m = *repo->getDocHreestrConGroup(id);
             m.fieldId = 10;
             repo->updateDocHreestrConGroup(m, true);
         }},
        {"receipt box", "create_prodincome_box", "get_prodincome_box_list",
         [&, this] { return repo->addDocProdincomeBox(receiptBoxOf(sent(receipt()))); },
         [this](qint64 id) { return repo->getDocProdincomeBox(id)->serverId; },
         [this] { return repo->getDocProdincomeBoxList().size(); },
         [this](qint64 id) {
             ProdincomeBoxModel m = *repo->getDocProdincomeBox(id);
             m.number = 9012;
             repo->updateDocProdincomeBox(m, true);
         }},
        {"movement box", "create_inmove_box", "get_inmove_list_box",
         [&, this] { return repo->addDocInmoveBox(movementBoxOf(sent(movement()))); },
         [this](qint64 id) { return repo->getDocInmoveBox(id)->serverId; },
         [this] { return repo->getDocInmoveBoxList().size(); },
         [this](qint64 id) {
             InmoveBoxModel m = *repo->getDocInmoveBox(id);
             m.boxNumber = 9013;
             repo->updateDocInmoveBox(m);
         }},
        {"movement registry", "create_inmove_reestr", "get_ireestr_list_v2",
         [this] { return repo->addDocIreestr(shiftJournal()); },
         [this](qint64 id) { return repo->getDocIreestr(id)->serverId; },
         [this] { return repo->getDocIreestrList().size(); },
         [this](qint64 id) {
             IreestrModel m = *repo->getDocIreestr(id);
             m.wshiftId = 3;
             repo->updateDocIreestr(m, true);
         }},
        {"shipment order", "create_outcome_task", "get_outcome_task_list_v2",
         [this] { return repo->addDocOutcomeTask(shipmentOrder()); },
         [this](qint64 id) { return repo->getDocOutcomeTask(id)->serverId; },
         [this] { return repo->getDocOutcomeTaskList().size(); },
         [this](qint64 id) {
             OutcomeTaskModel m = *repo->getDocOutcomeTask(id);
             m.agnToId = 804;
             repo->updateDocOutcomeTask(m, true);
         }},
    };
    for (const Kind &kind : kinds) {
        {
            // The weigher's edit is what hides the record from a search by the row.
            for (const bool edited : {bool(kind.editSent)}) {
                SCOPED_TRACE(std::string(kind.what) + (edited ? ", edited" : ""));
                const QString create = QString::fromLatin1(kind.create);
                const QString list = QString::fromLatin1(kind.list);
                const qint64 id = kind.make();
                const qsizetype recordsBefore = qsizetype(server.store().value(list).size());
                const qsizetype rowsBefore = kind.localCount();
                const qsizetype createsBefore = operations().count(create);
                // The server takes the first; a request sent again on a closed
                // connection is closed on too, untaken.
                auto seen = std::make_shared<int>(0);
                server.wrap(create, [list, &kind, lostAnswer, seen](const Json &body, CentralServerStandIn &s,
                                                                    const CentralServerStandIn::Handler &take,
                                                                    CentralServerStandIn::Responder answer) {
                    if (++*seen == 1) {
                        take(body, s);
                        s.store().value(list).back().update(kind.completed);
                    }
                    answer(lostAnswer);
                });
                EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
                server.unwrap(create);
                if (failure) {
                    EXPECT_EQ(errDescription(store->docsSender().exception()), QString::fromUtf8(failure));
                }
                ASSERT_FALSE(kind.serverId(id));
                ASSERT_EQ(qsizetype(server.store().value(list).size()), recordsBefore + 1);
                if (kind.markedByAnOlderBuild) {
                    for (const char *queue : {"sys_sending_queue", "sys_sending_short_queue"})
                        raw().exec(std::string("UPDATE ") + queue + " SET attempt_bodies = NULL");
                }

                EXPECT_GE(operations().count(create) - createsBefore, 1);

                clock.advanceMs(1000);
                if (kind.editAfter)
                    kind.editAfter(id);
                if (edited)
                    kind.editSent(id);
                const qsizetype createsBeforeRetry = operations().count(create);
                EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
                    << qPrintable(errDescription(store->docsSender().exception()));
                // An edit put the document back into the short queue, which the long-term send runs after it.
                // The retry creates nothing: what changed goes as an update.
                EXPECT_EQ(operations().count(create), createsBeforeRetry);
                EXPECT_EQ(qsizetype(server.store().value(list).size()), recordsBefore + 1);
                EXPECT_EQ(kind.localCount(), rowsBefore);
                ASSERT_TRUE(kind.serverId(id));
                EXPECT_EQ(server.store().value(list).back()["_0"], *kind.serverId(id));
                if (kind.check)
                    kind.check(id, server.store().value(list).back());
                EXPECT_EQ(shortQueue(), 0);
                EXPECT_EQ(longQueue(), 0);
                clock.advanceMs(1000);
                ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())))
                    << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
                EXPECT_EQ(kind.localCount(), rowsBefore);
                EXPECT_EQ(qsizetype(server.store().value(list).size()), recordsBefore + 1);
            }
        }
    }
}

TEST_F(WpDocsUnsentTest, createWhoseAnswerIsLost_toAGatewayTimeOut_ofEveryKindIsFoundByWhatItSent)
{
    lostCreateOfEveryKind_isFoundByWhatItSent(StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out")));
}

TEST_F(WpDocsUnsentTest, createWhoseAnswerIsLost_toAClosedConnection_ofEveryKindIsFoundByWhatItSent)
{
    lostCreateOfEveryKind_isFoundByWhatItSent(StandInReply::dropped());
}

// The server took the create and answered with a number that is no server
// id: a failed answer, said so, and a create it may have taken.
TEST_F(WpDocsUnsentTest, createAnsweredWithAnIdThatIsNoServerId_ofEveryKindIsFoundByWhatItSent)
{
    lostCreateOfEveryKind_isFoundByWhatItSent(StandInReply::json(Json{{"ids", Json::array({-5})}}),
                                              "Сервер вернул неверный код документа: -5");
}

// A new driver and a new party whose creates the server takes without its
// answer arriving: the send that retries them downloads the reference lists
// first, where the server lists them, and they take the listed ones' server
// ids; a shipment naming both by their local ids goes with those ids.
TEST_F(WpDocsUnsentTest, createOfANewDriverOrPartyWhoseAnswerIsLost_isFoundInTheReferenceLists)
{
    server.store().seed(R"({"get_drivers": [{"_0": 41, "_1": "Петров П.П.", "_4": 0, "_9": 0}],
                            "get_parties": [{"_0": 121, "_1": 5, "_2": 1, "_3": "2024-05-01T00:00:00", "_4": 6, "_5": 7}]})");
    struct Case {
        const char *what;
        StandInReply lost;
        bool edited;   // the weigher corrects the driver's name and the party's date before the retry
    };
    const Case cases[] = {
        {"a gateway time-out", StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out")), false},
        {"a gateway time-out, edited", StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out")),
         true},
        {"the connection closed, edited", StandInReply::dropped(), true},
    };
    qint64 number = 62;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ++number;
        NewDriverModel driver;
        driver.fio = QStringLiteral("Сидоров С.С. %1").arg(number);
        driver.agnId = 6;
        driver.licSer = QStringLiteral("61 12");
        driver.licNumber = QString::number(345600 + number);
        driver.licDate = DateTime::fromParts(2019, 4, 12);
        const qint64 driverLocal = repo->addNewDriver(driver);
        NewPartyModel party;
        party.jurpersonId = 5;
        party.agnId = 6;
        party.fondId = 7;
        party.incomeDate = DateTime::fromParts(2024, 5, int(number - 52));
        const qint64 partyLocal = repo->addNewParty(party);
        OutcomeModel shipment = closedShipment(number);
        shipment.driverId = std::nullopt;
        shipment.driverLocalId = driverLocal;
        shipment.partyLocalId = partyLocal;
        const qint64 shipmentId = repo->addDocOutcome(shipment);
        const std::size_t drivers = server.store().value(QStringLiteral("get_drivers")).size();
        const std::size_t parties = server.store().value(QStringLiteral("get_parties")).size();
        const qsizetype driverCreates = operations().count(QStringLiteral("create_driver"));
        const qsizetype partyCreates = operations().count(QStringLiteral("create_party"));
        for (const char *create : {"create_driver", "create_party"}) {
            auto seen = std::make_shared<int>(0);
            server.wrap(QString::fromLatin1(create),
                        [c, seen](const Json &body, CentralServerStandIn &s, const CentralServerStandIn::Handler &take,
                                  CentralServerStandIn::Responder answer) {
                            if (++*seen == 1)
                                take(body, s);
                            answer(c.lost);
                        });
        }
        EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
        server.unwrap(QStringLiteral("create_driver"));
        server.unwrap(QStringLiteral("create_party"));
        ASSERT_FALSE(repo->getNewDriver(driverLocal)->serverId);
        ASSERT_FALSE(repo->getNewParty(partyLocal)->serverId);
        ASSERT_EQ(server.store().value(QStringLiteral("get_drivers")).size(), drivers + 1);
        ASSERT_EQ(server.store().value(QStringLiteral("get_parties")).size(), parties + 1);
        const qint64 driverServerId = server.store().value(QStringLiteral("get_drivers")).back()["_0"].get<qint64>();
        const qint64 partyServerId = server.store().value(QStringLiteral("get_parties")).back()["_0"].get<qint64>();
        if (c.edited) {
            NewDriverModel d = *repo->getNewDriver(driverLocal);
            d.fio += QStringLiteral("ич");
            repo->updateNewDriver(d);
            NewPartyModel p = *repo->getNewParty(partyLocal);
            p.incomeDate = p.incomeDate.addSeconds(24 * 3600);
            repo->updateNewParty(p);
        }

        clock.advanceMs(1000);
        const qsizetype driverRetries = operations().count(QStringLiteral("create_driver"));
        const qsizetype partyRetries = operations().count(QStringLiteral("create_party"));
        EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        EXPECT_GE(driverRetries - driverCreates, 1);
        EXPECT_GE(partyRetries - partyCreates, 1);
        EXPECT_EQ(operations().count(QStringLiteral("create_driver")), driverRetries);
        EXPECT_EQ(operations().count(QStringLiteral("create_party")), partyRetries);
        EXPECT_EQ(server.store().value(QStringLiteral("get_drivers")).size(), drivers + 1);
        EXPECT_EQ(server.store().value(QStringLiteral("get_parties")).size(), parties + 1);
        EXPECT_EQ(repo->getNewDriver(driverLocal)->serverId, driverServerId);
        EXPECT_EQ(repo->getNewParty(partyLocal)->serverId, partyServerId);
        ASSERT_TRUE(repo->getDocOutcome(shipmentId)->serverId);
        ASSERT_TRUE(serverShipment(*repo->getDocOutcome(shipmentId)->serverId));
        EXPECT_EQ((*serverShipment(*repo->getDocOutcome(shipmentId)->serverId))["_3"], driverServerId);
        EXPECT_EQ((*serverShipment(*repo->getDocOutcome(shipmentId)->serverId))["_32"], partyServerId);
        EXPECT_EQ(shortQueue(), 0);
        EXPECT_EQ(longQueue(), 0);
    }
}

// Two boxes of one receipt alike in every member: the first's create is
// taken and its answer lost, the second's is refused. The one record the
// server has is given to one of them; the other is created again.
TEST_F(WpDocsUnsentTest, lostCreatesOfTwoDocumentsAlike_shareNoServerRecord)
{
    const qint64 trip = [this] {
        const qint64 registryId = repo->addDocHreestr(shiftHarvestRegistry());
        HreestrReisModel m = grossWeighedTrip(registryId, DocStatuses::closed, 30000);
        m.tara = 12000;
        m.taraDate = DateTime::fromParts(2024, 5, 10, 11);
        m.netto = 18000;
        return repo->addDocHreestrReis(m);
    }();
    EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
    ASSERT_TRUE(repo->getDocHreestrReis(trip)->serverId);
    HreestrBoxModel box;
    box.zskId = 3;
    box.jurpersonId = 5;
    box.parentLocalId = trip;
    box.number = 9001;
    box.harvLotId = 4;
    box.typeId = 2;
    box.weight = 500;
    const qint64 first = repo->addDocHreestrBox(box);
    const qint64 second = repo->addDocHreestrBox(box);
    const QString create = QStringLiteral("create_hreestr_box");
    auto creates = std::make_shared<int>(0);
    server.wrap(create, [creates](const Json &body, CentralServerStandIn &s, const CentralServerStandIn::Handler &take,
                                  CentralServerStandIn::Responder answer) {
        if (++*creates == 1)
            take(body, s);
        answer(StandInReply::failure(*creates == 1 ? 504 : 500, std::nullopt, QStringLiteral("Gateway Time-out")));
    });
    EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
    server.unwrap(create);
    ASSERT_EQ(server.store().value(QStringLiteral("get_harv_box_list")).size(), 1u);

    clock.advanceMs(1000);
    EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    const std::optional<qint64> firstId = repo->getDocHreestrBox(first)->serverId;
    const std::optional<qint64> secondId = repo->getDocHreestrBox(second)->serverId;
    ASSERT_TRUE(firstId && secondId);
    EXPECT_NE(*firstId, *secondId);
    EXPECT_EQ(server.store().value(QStringLiteral("get_harv_box_list")).size(), 2u);
    EXPECT_EQ(operations().count(create), 3);
    EXPECT_EQ(repo->getDocHreestrBoxList().size(), 2);
}

// A shipment closed with its posting ticked whose create the server takes
// without its answer arriving (a gateway time-out, or an answer that is no
// id): the next send finds it by the download and sends its posting too,
// once.
TEST_F(WpDocsUnsentTest, postingOfACreateWhoseAnswerIsLost_reachesTheServerOnce)
{
    const StandInReply lostAnswers[] = {
        StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out")),
        StandInReply::json(Json{{"ids", "abc"}}),
    };
    qint64 number = 60;
    for (const StandInReply &lost : lostAnswers) {
        SCOPED_TRACE(lost.body.toStdString());
        LogCapture log;
        const qsizetype postingsBefore = operations().count(QStringLiteral("introduce_doc"));
        const qint64 id = repo->addDocOutcome(closedShipment(++number));
        repo->addModIntroduce(ModIntroduceModel{.docType = IDocumentType::outcome,
                                                .docLocalId = id,
                                                .introduceDirection = true,
                                                .createTimestamp = clock.now()});
        server.wrap(QStringLiteral("create_outcome"),
                    [lost](const Json &body, CentralServerStandIn &s, const CentralServerStandIn::Handler &take,
                           CentralServerStandIn::Responder answer) {
                        take(body, s);
                        answer(lost);
                        s.unwrap(QStringLiteral("create_outcome"));
                    });
        EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
        ASSERT_FALSE(repo->getDocOutcome(id)->serverId);

        clock.advanceMs(1000);
        EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        const std::optional<qint64> serverId = repo->getDocOutcome(id)->serverId;
        ASSERT_TRUE(serverId);
        EXPECT_EQ(serverShipmentsNumbered(number), 1);
        EXPECT_EQ(operations().count(QStringLiteral("introduce_doc")) - postingsBefore, 1);
        EXPECT_EQ(server.body()["method"], "introduce_doc");
        EXPECT_EQ(server.body()["doc_id"], *serverId);
        EXPECT_EQ(server.body()["direction"], 1);
        ASSERT_TRUE(serverShipment(*serverId));
        EXPECT_EQ((*serverShipment(*serverId))["_23"], 1);
        const std::optional<ModIntroduceModel> posting = repo->getModIntroduceFromDoc(id, IDocumentType::outcome);
        ASSERT_TRUE(posting);
        EXPECT_TRUE(posting->introduceDirection);
        EXPECT_TRUE(posting->sendingTimestamp);
        EXPECT_FALSE(posting->error);
        EXPECT_FALSE(logged(log, "снята: отправлять нечего"));
        EXPECT_EQ(shortQueue(), 0);
        EXPECT_EQ(longQueue(), 0);

        // A download after it keeps the posting, as the journal and the page read it.
        clock.advanceMs(1000);
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
        EXPECT_TRUE(repo->getModIntroduceFromDoc(id, IDocumentType::outcome)->introduceDirection);
    }
}

// The server on this address was replaced: its record under the server id
// of a local shipment is another shipment (another number). The download
// leaves the local one as it was and says why, in Russian, where the
// synchronisation's failure is read.
TEST_F(WpDocsUnsentTest, recordOfAnotherDocumentUnderALocalServerId_leavesTheLocalOneAsItWas)
{
    // This point's numbers of shipments, which the two are numbered from.
    repo->addDocnumReserve({.doctype = 0, .docpref = QStringLiteral("ОТ"), .min = 1, .max = 100});
    const qint64 mine = sentShipment(3);
    const qint64 other = sentShipment(9);
    const qint64 serverId = *repo->getDocOutcome(mine)->serverId;
    const OutcomeModel before = *repo->getDocOutcome(mine);
    Json *record = serverShipment(serverId);
    ASSERT_TRUE(record);
    (*record)["_10"] = 9;
    (*record)["_29"] = 31000.0;
    (*record)["_24"] = 46000.0;
    (*record)["_"] = "U";
    (*record)["_47"] = isoText(clock.now().addSeconds(60));

    LogCapture log;
    clock.advanceMs(1000);
    EXPECT_FALSE(valueOf(run(store->docsBaseSynchronize(true))));
    const OutcomeModel after = *repo->getDocOutcome(mine);
    EXPECT_EQ(after.docNum, 3);
    EXPECT_EQ(after.netto, before.netto);
    EXPECT_EQ(after.brutto, before.brutto);
    EXPECT_EQ(after.barcode, before.barcode);
    EXPECT_EQ(after.serverId, serverId);
    EXPECT_EQ(repo->getDocOutcome(other)->docNum, 9);
    EXPECT_EQ(localShipmentsNumbered(9), 1);
    const QString said = errDescription(store->docsLoader().docBaseSyncException());
    EXPECT_TRUE(said.contains(QString::fromUtf8("другой документ"))) << qPrintable(said);
    EXPECT_TRUE(said.contains(QString::fromUtf8("№ ОТ-9"))) << qPrintable(said);
    EXPECT_TRUE(said.contains(QString::fromUtf8("№ ОТ-3"))) << qPrintable(said);
    EXPECT_FALSE(said.contains(QStringLiteral("UNIQUE"))) << qPrintable(said);
    EXPECT_TRUE(logged(log, "другой документ"));

    // The rest of the kind is still taken: a change of the other shipment arrives.
    (*serverShipment(*repo->getDocOutcome(other)->serverId))["_43"] = "ТТН-5";
    (*serverShipment(*repo->getDocOutcome(other)->serverId))["_"] = "U";
    clock.advanceMs(1000);
    EXPECT_FALSE(valueOf(run(store->docsBaseSynchronize(true))));
    EXPECT_EQ(repo->getDocOutcome(other)->ttnNumber, QStringLiteral("ТТН-5"));
    EXPECT_EQ(repo->getDocOutcome(mine)->netto, before.netto);
}

// Two records of one download that are other documents than the shipments
// here under their server ids (each numbered as another shipment here): both
// are said, in the order the server's list gave them, in the download's
// failure and in the administrators' log.
TEST_F(WpDocsUnsentTest, twoConflictsFoundByOneDownload_areSaidInTheOrderFound)
{
    signInAsAdministrator();
    repo->addDocnumReserve({.doctype = 0, .docpref = QStringLiteral("ОТ"), .min = 1, .max = 100});
    qint64 number = 10;
    for (const bool laterFirst : {true, false}) {
        SCOPED_TRACE(laterFirst ? "the later shipment's record first" : "the earlier shipment's record first");
        const qint64 a = sentShipment(++number);
        const qint64 b = sentShipment(++number);
        const qint64 aNumber = number - 1, bNumber = number;
        const qint64 aOther = sentShipment(number + 20), bOther = sentShipment(number + 21);
        ASSERT_TRUE(repo->getDocOutcome(aOther) && repo->getDocOutcome(bOther));
        Json &records = server.store().value(QStringLiteral("get_outcome_list"));
        const auto numbered = [&](qint64 id, qint64 as) {
            Json *record = serverShipment(*repo->getDocOutcome(id)->serverId);
            (*record)["_10"] = as;
            (*record)["_"] = "U";
            (*record)["_47"] = isoText(clock.now().addSeconds(60));
        };
        numbered(a, number + 20);
        numbered(b, number + 21);
        // The list gives the two in the row's order.
        const qint64 firstId = *repo->getDocOutcome(laterFirst ? b : a)->serverId;
        const auto at = std::ranges::find_if(records, [&](const Json &r) { return r["_0"] == firstId; });
        ASSERT_NE(at, records.end());
        Json moved = *at;
        records.erase(at);
        records.insert(records.begin(), moved);
        number += 21;

        clock.advanceMs(1000);
        const qsizetype logBefore = store->admLog().size();
        EXPECT_FALSE(valueOf(run(store->docsBaseSynchronize(true))));
        const QString first = QString::fromUtf8("№ ОТ-%1").arg(laterFirst ? bNumber : aNumber);
        const QString second = QString::fromUtf8("№ ОТ-%1").arg(laterFirst ? aNumber : bNumber);
        const QString said = errDescription(store->docsLoader().docBaseSyncException());
        const QString log = store->admLog().mid(logBefore).join(u'\n');
        for (const QString &text : {said, log}) {
            ASSERT_TRUE(text.contains(first) && text.contains(second)) << qPrintable(text);
            EXPECT_LT(text.indexOf(first), text.indexOf(second)) << qPrintable(text);
        }
        // Both stay as they were here; the next round's records are its own.
        EXPECT_EQ(repo->getDocOutcome(a)->docNum, aNumber);
        EXPECT_EQ(repo->getDocOutcome(b)->docNum, bNumber);
        numbered(a, aNumber);
        numbered(b, bNumber);
        clock.advanceMs(1000);
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(true))))
            << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
    }
}

// The server on this address was replaced: it takes the create of a new
// document and answers with the server id a document of the same kind here
// holds from the server before it. The server has the new document, so it is
// never created again: the conflict is said in Russian on its page and in the
// synchronisation log, and both documents stay as they were, through later
// sends and a restart (whose first send downloads the lists that tell it),
// until a hard download lets the new one take its record.
TEST_F(WpDocsUnsentTest, createAnsweredWithAServerIdAnotherDocumentHolds_isNeverCreatedAgainAndSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(signInAsAdministrator());
    struct Kind {
        const char *what;
        const char *create;
        // Makes a document of the kind, its members told apart by `variant`;
        // its local id.
        std::function<qint64(int variant)> make;
        std::function<std::optional<qint64>(qint64 id)> serverId;
        std::function<std::optional<QString>(qint64 id)> error;
        // What tells the two documents apart, as the row holds it.
        std::function<qint64(qint64 id)> telling;
        // The reference list that lists one made here, if any.
        const char *listed = nullptr;
        // A hard download of the documents lets the new one take its record.
        bool hardDownloadResolves = true;
    };
    server.store().seed(R"({"get_drivers": []})");
    const Kind kinds[] = {
        {"shipment", "create_outcome", [this](int v) { return repo->addDocOutcome(closedShipment(3 + v)); },
         [this](qint64 id) { return repo->getDocOutcome(id)->serverId; },
         [this](qint64 id) { return repo->getDocOutcome(id)->error; },
         [this](qint64 id) { return repo->getDocOutcome(id)->docNum; }},
        {"harvest registry", "create_hreestr",
         [this](int v) {
             HreestrModel m = shiftHarvestRegistry();
             m.stoperId = 802 + v;
             return repo->addDocHreestr(m);
         },
         [this](qint64 id) { return repo->getDocHreestr(id)->serverId; },
         [this](qint64 id) { return repo->getDocHreestr(id)->error; },
         [this](qint64 id) { return repo->getDocHreestr(id)->stoperId; }},
        {"shipment order", "create_outcome_task",
         [this](int v) {
             OutcomeTaskModel m;
             m.docDate = DateTime::fromParts(2024, 5, 10);
             m.materialId = 701;
             m.partyFondId = 41;
             m.partyAgnId = 42;
             m.agnToId = 803 + v;
             return repo->addDocOutcomeTask(m);
         },
         [this](qint64 id) { return repo->getDocOutcomeTask(id)->serverId; },
         [this](qint64 id) { return repo->getDocOutcomeTask(id)->error; },
         [this](qint64 id) { return repo->getDocOutcomeTask(id)->agnToId.value_or(0); }},
        {"new driver", "create_driver",
         [this](int v) {
             NewDriverModel m;
             m.fio = QStringLiteral("Сидоров С.С. %1").arg(v);
             m.agnId = 6;
             return repo->addNewDriver(m);
         },
         [this](qint64 id) { return repo->getNewDriver(id)->serverId; },
         [this](qint64 id) { return repo->getNewDriver(id)->error; },
         [this](qint64 id) { return repo->getNewDriver(id)->fio.right(1).toLongLong(); }, "get_drivers", false},
    };
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.what);
        const QString create = QString::fromLatin1(kind.create);
        const qint64 older = kind.make(0);
        ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        ASSERT_TRUE(kind.serverId(older));
        const qint64 held = *kind.serverId(older);
        const qint64 olderTelling = kind.telling(older);
        const qint64 made = kind.make(1);
        const qsizetype createsBefore = operations().count(create);
        // The replaced server keeps the new document under that id.
        QStringList lists{recordListOfSend(create)};
        if (kind.listed)
            lists << QString::fromLatin1(kind.listed);
        server.wrap(create, [create, lists, held](const Json &body, CentralServerStandIn &s,
                                                  const CentralServerStandIn::Handler &take,
                                                  CentralServerStandIn::Responder answer) {
            take(body, s);
            for (const QString &list : lists) {
                Json &records = s.store().value(list);
                Json record = records.back();
                records.erase(records.size() - 1);
                const char *idKey = record.contains("_0") ? "_0" : "id";
                for (std::size_t i = records.size(); i-- > 0;) {
                    if (records[i].value(idKey, Json()) == held)
                        records.erase(i);
                }
                record[idKey] = held;
                records.push_back(record);
            }
            answer(StandInReply::json(Json{{"ids", Json::array({held})}}));
            s.unwrap(create);
        });
        const qsizetype logBefore = store->admLog().size();
        EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
        const auto saysTheConflict = [&](const std::optional<QString> &text) {
            ASSERT_TRUE(text);
            EXPECT_TRUE(text->contains(QString::fromUtf8("тот же код здесь у другого документа"))) << qPrintable(*text);
            EXPECT_TRUE(text->contains(QString::number(held))) << qPrintable(*text);
            EXPECT_FALSE(text->contains(QStringLiteral("UNIQUE"))) << qPrintable(*text);
        };
        saysTheConflict(kind.error(made));
        saysTheConflict(errDescription(store->docsSender().exception()));
        saysTheConflict(store->admLog().mid(logBefore).join(u'\n'));
        EXPECT_FALSE(kind.serverId(made));
        EXPECT_EQ(kind.serverId(older), held);
        EXPECT_EQ(operations().count(create) - createsBefore, 1);

        // Later sends, and after a restart, create nothing again; the
        // download before them leaves the older document as it was.
        for (const bool restart : {false, true}) {
            SCOPED_TRACE(restart ? "after a restart" : "in the same session");
            if (restart) {
                // (A reference download took the crew from the server, which lists none.)
                weigherIsAdministrator();
                ASSERT_NO_FATAL_FAILURE(startStore());
            }
            clock.advanceMs(1000);
            EXPECT_FALSE(valueOf(run(store->docsLongtermSendingSynchronize())));
            EXPECT_EQ(operations().count(create) - createsBefore, 1);
            EXPECT_FALSE(kind.serverId(made));
            saysTheConflict(kind.error(made));
            EXPECT_EQ(kind.serverId(older), held);
            EXPECT_EQ(kind.telling(older), olderTelling);
            EXPECT_EQ(longQueue(), 1);
        }
        if (!kind.hardDownloadResolves) {
            repo->removeSendingQueueElementList({repo->getSendingQueue().front().id});
            continue;
        }

        // A person resolves it: the hard download lets the older document go
        // and the new one take its record; it is sent as an update then.
        clock.advanceMs(1000);
        run(store->docsBaseSynchronize(true, true));
        EXPECT_EQ(kind.serverId(made), held);
        clock.advanceMs(1000);
        EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        EXPECT_EQ(operations().count(create) - createsBefore, 1);
        EXPECT_FALSE(kind.error(made));
        EXPECT_EQ(longQueue(), 0);
        EXPECT_EQ(shortQueue(), 0);
    }
}

// The server's net weight replaces the one edited here only where the server
// changed it later than the edit: a value the server held before the edit,
// or one it holds since a record known here, leaves the edit as it is.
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
        double serverNetto;
        double expectedEdited;
        bool recordStays;
    };
    const Case cases[] = {
        {"older server version", -30, 19000, 21000, true},
        {"same change time", 0, 19000, 21000, true},
        {"newer server version of a net weight known here", 30, 19000, 21000, true},
        {"newer server version", 30, 18000, 18000, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (qint64 serverId : {editedServerId, untouchedServerId}) {
            Json &record = *serverShipment(serverId);
            record["_29"] = c.serverNetto;
            record["_47"] = isoText(editTime.addSeconds(c.secondsAfterEdit)).toStdString();
            record["_"] = "U";
        }
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())))
            << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
        EXPECT_EQ(repo->getDocOutcome(edited)->netto, c.expectedEdited);
        EXPECT_EQ(bool(repo->getModDocUpdateFromDoc(edited, IDocumentType::outcome)), c.recordStays);
        // Nothing unsent: the server's version is taken whatever its time.
        ASSERT_TRUE(repo->getDocOutcomeFromServerId(untouchedServerId));
        EXPECT_EQ(repo->getDocOutcomeFromServerId(untouchedServerId)->netto, c.serverNetto);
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
    HreestrReisModel trip = grossWeighedTrip(registryId, DocStatuses::closed, 30000);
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
    // The plain one took the server's version in place: still one of it, the same row.
    EXPECT_EQ(repo->getDocOutcomeList().size(), 2);
    ASSERT_TRUE(repo->getDocOutcomeFromServerId(plainServerId));
    EXPECT_EQ(repo->getDocOutcomeFromServerId(plainServerId)->id, plain);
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

// A posting and a registry link still waiting to go keep their documents
// through a hard download: the same rows go on to the server, each once.
TEST_F(WpDocsUnsentTest, hardDownload_keepsDocumentsWithAWaitingPostingOrRegistryLink)
{
    const qint64 shipment = sentShipment(49);
    const qint64 shipmentServerId = *repo->getDocOutcome(shipment)->serverId;
    ProdIncomeModel receipt = closedReceipt(83);
    receipt.id = repo->addDocProdIncome(receipt);
    repo->updateDocProdIncome(receipt, true);
    DreestrModel registry = closedDriverRegistry(901);
    const qint64 registryId = repo->addDocDreestr(registry);
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    ASSERT_TRUE(repo->getDocProdIncome(receipt.id)->serverId && repo->getDocDreestr(registryId)->serverId);
    const qint64 receiptServerId = *repo->getDocProdIncome(receipt.id)->serverId;
    const qint64 registryServerId = *repo->getDocDreestr(registryId)->serverId;

    repo->addModIntroduce(ModIntroduceModel{.docType = IDocumentType::outcome,
                                            .docLocalId = shipment,
                                            .introduceDirection = true,
                                            .createTimestamp = clock.now()});
    ModProdIncomeSetDreestrModel link;
    link.docLocalId = receipt.id;
    link.dreestrLocalId = registryId;
    link.createTimestamp = clock.now();
    repo->addModProdIncomeSetDreestr(link);

    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(true, true))))
        << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    // The next download tells the sent changes are on the server.
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())))
        << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));

    // The same rows, once each.
    ASSERT_TRUE(repo->getDocOutcome(shipment));
    EXPECT_EQ(repo->getDocOutcome(shipment)->serverId, shipmentServerId);
    EXPECT_EQ(repo->getDocOutcomeList().size(), 1);
    ASSERT_TRUE(repo->getDocProdIncome(receipt.id));
    EXPECT_EQ(repo->getDocProdIncome(receipt.id)->serverId, receiptServerId);
    EXPECT_EQ(repo->getDocProdIncomeList().size(), 1);
    ASSERT_TRUE(repo->getDocDreestr(registryId));
    EXPECT_EQ(repo->getDocDreestr(registryId)->serverId, registryServerId);
    // Each change reached the server once, and nothing waits.
    int postings = 0;
    for (const Json &body : server.store().value(QStringLiteral("introduce_doc")))
        postings += body.at("doc_id") == shipmentServerId && body.value("direction", Json(0)) == 1 ? 1 : 0;
    EXPECT_EQ(postings, 1);
    int links = 0;
    for (const Json &body : server.store().value(QStringLiteral("link_prdincome_to_reestr")))
        links += body.at("prodincome_id") == receiptServerId && body.at("reestr_id") == registryServerId ? 1 : 0;
    EXPECT_EQ(links, 1);
    EXPECT_EQ(serverShipment(shipmentServerId)->value("_23", Json()), 1);
    const std::optional<ModIntroduceModel> posting = repo->getModIntroduceFromDoc(shipment, IDocumentType::outcome);
    ASSERT_TRUE(posting);
    EXPECT_TRUE(posting->introduceDirection);
    EXPECT_TRUE(posting->sendingTimestamp);
    EXPECT_FALSE(posting->error);
    EXPECT_EQ(repo->getModIntroduceList().size(), 1);
    EXPECT_TRUE(repo->getModProdIncomeSetDreestrList().isEmpty());
}

// A hard download takes a parent kind (registries, orders) again before its
// children; an edit of a child saved after that step and before the child's
// own list is merged keeps the child, which must still name a parent row, so
// that the edit goes with the next send.
TEST_F(WpDocsUnsentTest, editSavedDuringAHardDownload_goesWithTheNextSend)
{
    struct Case {
        const char *what;
        const char *list;           // the child's list, held while the edit is saved
        const char *update;
        const char *parentKey;      // where the server's record names the parent
        const char *nettoKey;
        std::function<qint64()> make;                      // a sent child of a sent parent
        std::function<void(qint64 id, double netto)> edit;
        std::function<std::optional<qint64>(qint64 id)> serverId;
        std::function<std::optional<qint64>(qint64 id)> parentServerId;   // of the parent row it names
    };
    const Case cases[] = {
        {"the trip of a harvest registry", "get_harv_party_list", "update_hreestr_reis", "_1", "_10",
         [this] {
             const qint64 registry = repo->addDocHreestr(shiftHarvestRegistry());
             return repo->addDocHreestrReis(closedTripIn(registry, 36000));
         },
         [this](qint64 id, double netto) {
             HreestrReisModel m = *repo->getDocHreestrReis(id);
             m.netto = netto;
             repo->updateDocHreestrReis(m, true);
         },
         [this](qint64 id) { return repo->getDocHreestrReis(id)->serverId; },
         [this](qint64 id) -> std::optional<qint64> {
             const std::optional<qint64> parent = repo->getDocHreestrReis(id)->parentLocalId;
             const std::optional<HreestrModel> registry = parent ? repo->getDocHreestr(*parent) : std::nullopt;
             return registry ? registry->serverId : std::nullopt;
         }},
        {"the shipment of an order", "get_outcome_list", "update_outcome", "_4", "_29",
         [this] {
             OutcomeModel m = closedShipment(61);
             m.taskLocalId = repo->addDocOutcomeTask(shipmentOrder());
             return repo->addDocOutcome(m);
         },
         [this](qint64 id, double netto) { editNetto(id, netto); },
         [this](qint64 id) { return repo->getDocOutcome(id)->serverId; },
         [this](qint64 id) -> std::optional<qint64> {
             const std::optional<qint64> parent = repo->getDocOutcome(id)->taskLocalId;
             const std::optional<OutcomeTaskModel> order = parent ? repo->getDocOutcomeTask(*parent) : std::nullopt;
             return order ? order->serverId : std::nullopt;
         }},
    };
    // Each case on its own: a failed step of one leaves the other checked.
    const auto check = [&](const Case &c) {
        SCOPED_TRACE(c.what);
        const qint64 id = c.make();
        ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        const std::optional<qint64> serverId = c.serverId(id);
        const std::optional<qint64> parentServerId = c.parentServerId(id);
        ASSERT_TRUE(serverId && parentServerId);

        const std::shared_ptr<Held> held = holdNext(QString::fromLatin1(c.list));
        auto download = start(store->docsBaseSynchronize(true, true));
        ASSERT_TRUE(waitHeld(*held));
        clock.advanceMs(1000);
        c.edit(id, 21500);
        release(*held);
        ASSERT_TRUE(QTest::qWaitFor([&] { return download->done; }, kTaskLimitMs));
        ASSERT_TRUE(valueOf(download)) << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));

        // The kept child names its parent's row, as the server does.
        EXPECT_EQ(c.parentServerId(id), parentServerId);
        ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        EXPECT_EQ(shortQueue(), 0);
        EXPECT_EQ(longQueue(), 0);
        const Json *onServer = nullptr;
        for (const Json &record : server.store().value(QString::fromLatin1(c.list))) {
            if (record["_0"] == *serverId)
                onServer = &record;
        }
        ASSERT_TRUE(onServer);
        EXPECT_EQ((*onServer)[c.nettoKey].get<double>(), 21500);
        EXPECT_EQ((*onServer)[c.parentKey], *parentServerId);
        EXPECT_TRUE(operations().contains(QString::fromLatin1(c.update)));
    };
    for (const Case &c : cases)
        check(c);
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

// The server stamps a document's record when it takes a posting or a
// registry link of it. A download while the weigher's own edit of the
// document still waits to go must not take that stamp for a change made
// elsewhere: the edit stays and reaches the server. The edit waits because
// its update was cut before the server took it, or because it was saved
// while the change was on the wire; with a restart before the download too.
TEST_F(WpDocsUnsentTest, editWaitingWhileAPostingOrLinkIsTaken_staysThroughTheDownloadAndReachesTheServer)
{
    DreestrModel registry = closedDriverRegistry(900);
    registry.id = repo->addDocDreestr(registry);
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));

    enum class Waits { updateCut, savedOnTheWire };
    struct Case {
        const char *name;
        bool link;   // a receipt's link, else a shipment's posting
        Waits waits;
        bool restart;
    };
    const Case cases[] = {
        {"posting, update cut", false, Waits::updateCut, false},
        {"posting, update cut, restart", false, Waits::updateCut, true},
        {"posting, saved on the wire", false, Waits::savedOnTheWire, false},
        {"link, update cut", true, Waits::updateCut, false},
        {"link, update cut, restart", true, Waits::updateCut, true},
        {"link, saved on the wire", true, Waits::savedOnTheWire, false},
    };
    qint64 number = 300;
    double netto = 20000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString update = c.link ? QStringLiteral("update_prod_income") : QStringLiteral("update_outcome");
        const QString change = c.link ? QStringLiteral("link_prdincome_to_reestr") : QStringLiteral("introduce_doc");
        const QString list = c.link ? QStringLiteral("get_prod_income_list") : QStringLiteral("get_outcome_list");
        const char *nettoKey = c.link ? "_24" : "_29";
        qint64 id = 0;
        if (c.link) {
            ProdIncomeModel m = closedReceipt(++number);
            m.id = repo->addDocProdIncome(m);
            repo->updateDocProdIncome(m, true);
            id = m.id;
            ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
        } else {
            id = sentShipment(++number);
        }
        const auto serverId = [&] {
            return c.link ? repo->getDocProdIncome(id)->serverId : repo->getDocOutcome(id)->serverId;
        };
        ASSERT_TRUE(serverId());
        const auto edit = [&] {
            netto += 1;
            if (c.link) {
                ProdIncomeModel m = *repo->getDocProdIncome(id);
                m.netto = netto;
                repo->updateDocProdIncome(m, true);
            } else {
                editNetto(id, netto);
            }
        };
        const auto localNetto = [&] { return c.link ? repo->getDocProdIncome(id)->netto : repo->getDocOutcome(id)->netto; };
        const auto serverNetto = [&] {
            for (const Json &record : server.store().value(list)) {
                if (record["_0"] == *serverId())
                    return record[nettoKey].get<double>();
            }
            return -1.0;
        };
        const auto takenChanges = [&] {
            int taken = 0;
            for (const Json &body : server.store().value(change))
                taken += body.at(c.link ? "prodincome_id" : "doc_id") == *serverId() ? 1 : 0;
            return taken;
        };
        const auto queueChange = [&] {
            if (c.link) {
                ModProdIncomeSetDreestrModel link;
                link.docLocalId = id;
                link.dreestrLocalId = registry.id;
                link.createTimestamp = clock.now();
                repo->addModProdIncomeSetDreestr(link);
            } else {
                repo->addModIntroduce(ModIntroduceModel{.docType = IDocumentType::outcome,
                                                        .docLocalId = id,
                                                        .introduceDirection = true,
                                                        .createTimestamp = clock.now()});
            }
        };
        const auto download = [&] {
            ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())))
                << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
        };
        clock.advanceMs(60 * 1000);

        if (c.waits == Waits::updateCut) {
            edit();
            // The update is cut before the server takes it; the change goes
            // after it, taken by the server a minute later on its clock.
            server.wrap(update, [](const Json &, CentralServerStandIn &, const CentralServerStandIn::Handler &,
                                   const CentralServerStandIn::Responder &answer) { answer(StandInReply::dropped()); });
            queueChange();
            server.wrap(change, [this](const Json &body, CentralServerStandIn &s,
                                       const CentralServerStandIn::Handler &take,
                                       const CentralServerStandIn::Responder &answer) {
                clock.advanceMs(60 * 1000);
                answer(take(body, s));
            });
            for (int i = 0; i < 2; ++i)
                run(store->docsShortSendingSynchronize());
            server.unwrap(update);
            server.unwrap(change);
            ASSERT_EQ(takenChanges(), 1);
            if (c.restart)
                startStore();
            if (HasFatalFailure())
                return;
        } else {
            // The server takes the change a minute later and its answer is
            // held; meanwhile the weigher saves an edit.
            queueChange();
            const std::shared_ptr<Held> held = holdNext(change);
            auto sending = start(store->docsShortSendingSynchronize());
            ASSERT_TRUE(waitHeld(*held));
            clock.advanceMs(30 * 1000);
            edit();
            clock.advanceMs(30 * 1000);
            release(*held);
            ASSERT_TRUE(QTest::qWaitFor([&] { return sending->done; }, kTaskLimitMs));
        }
        download();
        EXPECT_EQ(localNetto(), netto);
        for (int i = 0; i < 3 && (shortQueue() || longQueue()); ++i) {
            clock.advanceMs(1000);
            run(store->docsLongtermSendingSynchronize());
            run(store->docsShortSendingSynchronize());
        }
        EXPECT_EQ(shortQueue(), 0);
        EXPECT_EQ(longQueue(), 0);
        EXPECT_EQ(localNetto(), netto);
        EXPECT_EQ(serverNetto(), netto);
        EXPECT_EQ(takenChanges(), 1);
    }
}

// Sends and downloads run while the weigher keeps saving shipments (new ones
// and edits of sent ones, some while an answer is on its way), and some
// creates and updates are taken by the server with their answer lost (a
// gateway time-out, or a connection cut before the answer's header), or
// lost with their connection before the server took them. At the end every
// shipment holds its last edit, locally and on the server, once each.
TEST_F(WpDocsUnsentTest, sendsDownloadsAndSavesAgainstEachOther_loseNoEdit)
{
    std::mt19937 random(20240510);
    // The shipments are known by their numbers.
    std::map<qint64, double> lastEdit;   // number -> the netto last saved
    double nextNetto = 10000;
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
        const std::optional<OutcomeModel> local = shipmentNumbered(it->first);
        ASSERT_TRUE(local) << "shipment " << it->first << " is gone";
        editNetto(local->id, ++nextNetto);
        it->second = nextNetto;
    };

    // How the next request of an operation is lost once it has left: taken
    // and answered with a gateway time-out, taken and its connection cut
    // before the answer's header, or its connection cut before the server
    // took it.
    enum class Loss { gatewayTimeOut, cutAfterTaking, cutUntaken };
    const QString lossy[] = {QStringLiteral("create_outcome"), QStringLiteral("update_outcome")};
    int lostAnswers[] = {0, 0};
    int losses[] = {0, 0, 0};   // by Loss
    // A loss waits for its operation's next request; the next loss of that
    // operation comes after it, and the ways take turns, so that each is met.
    bool pending[] = {false, false};
    int nextLoss = 0;
    const auto loseNextAnswer = [&](int which) {
        if (pending[which])
            return;
        pending[which] = true;
        const Loss loss = Loss(nextLoss++ % 3);
        const QString operation = lossy[which];
        int *lost = &lostAnswers[which];
        int *ofThisKind = &losses[int(loss)];
        bool *waiting = &pending[which];
        server.wrap(operation, [operation, lost, ofThisKind, waiting, loss](const Json &body, CentralServerStandIn &s,
                                                                            const CentralServerStandIn::Handler &take,
                                                                            const CentralServerStandIn::Responder &answer) {
            if (loss != Loss::cutUntaken)
                take(body, s);
            answer(loss == Loss::gatewayTimeOut
                       ? StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out"))
                       : StandInReply::dropped());
            ++*lost;
            ++*ofThisKind;
            *waiting = false;
            s.unwrap(operation);
        });
    };

    race(random, saveSomething, [&] {
        if (random() % 5 == 0)
            loseNextAnswer(int(random() % 2));
    });
    if (HasFatalFailure())
        return;
    // What is still queued goes now, a moment later each time: a create whose
    // answer was lost waits for a download that starts after its request ended.
    for (const QString &operation : lossy)
        server.unwrap(operation);
    sendWhatWaits(3);
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_EQ(longQueue(), 0);

    ASSERT_GT(lastEdit.size(), 20u);
    for (const auto &[number, netto] : lastEdit) {
        if (!holdsItsLastEdit(number, netto))
            return;
    }
    EXPECT_EQ(repo->getDocOutcomeList().size(), qsizetype(lastEdit.size()));
    // Answers were lost on the way, of creates and of updates, in each way.
    EXPECT_GT(lostAnswers[0], 0);
    EXPECT_GT(lostAnswers[1], 0);
    for (const int lost : losses)
        EXPECT_GT(lost, 0);
}

// Sends and downloads run while the weigher keeps saving shipments (new ones
// and edits of sent ones, some while an answer is on its way), posts and
// withdraws them, deletes some, and puts production receipts in a driver
// registry. Creates, updates, postings, deletions and links are taken by
// the server with their answer lost (a gateway time-out, or a connection
// cut before the answer's header), or lost with their connection before the
// server took them. At the end every shipment holds its last edit and its
// last posting, locally and on the server, once each; the server took no
// posting, deletion or link twice; a deleted shipment is gone here and
// deleted there; every receipt is in the registry on the server.
TEST_F(WpDocsUnsentTest, sendsDownloadsAndSavesPostingsDeletionsAndLinksAgainstEachOther_loseNoChange)
{
    std::mt19937 random(20240510);
    // The documents are known by their numbers.
    std::map<qint64, double> lastEdit;   // number -> the netto last saved
    std::map<qint64, bool> lastPosting;  // number -> posted or withdrawn last
    std::set<qint64> deleted;            // numbers of the shipments deleted
    std::set<qint64> receipts;           // numbers of the receipts, all linked in the end
    std::set<qint64> linked;             // numbers of the receipts whose link was saved
    std::map<qint64, int> postedAgain;   // number -> postings saved while it was posted
    qint64 nextNumber = 100;
    qint64 nextReceipt = 500;
    double nextNetto = 10000;
    const auto receiptOf = [&](qint64 number) {
        for (const ProdIncomeModel &m : repo->getDocProdIncomeList()) {
            if (m.docNum == number)
                return std::optional<ProdIncomeModel>(m);
        }
        return std::optional<ProdIncomeModel>();
    };
    // The driver registry the receipts are put in, on the server before the
    // race. Its record comes back without a legal person, so the point has
    // the one the registry was made with, as a point in the field has.
    WeightZoneModel wp = *store->currentWp.value();
    wp.jurpersonId = 5;
    store->currentWp.set(wp);
    constexpr qint64 kRegistryNumber = 900;
    {
        DreestrModel m = closedDriverRegistry(kRegistryNumber);
        repo->addDocDreestr(m);
        ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
    }
    const auto registry = [&] {
        for (const DreestrModel &m : repo->getDocDreestrList(std::nullopt)) {
            if (m.docNum == kRegistryNumber)
                return std::optional<DreestrModel>(m);
        }
        return std::optional<DreestrModel>();
    };
    ASSERT_TRUE(registry() && registry()->serverId);
    const qint64 registryServerId = *registry()->serverId;
    // The order every shipment is made for, on the server before the race,
    // known by its server id.
    repo->addDocOutcomeTask(shipmentOrder());
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    ASSERT_EQ(repo->getDocOutcomeTaskList().size(), 1);
    const qint64 orderServerId = *repo->getDocOutcomeTaskList().first().serverId;
    const auto orderRow = [&] { return repo->documentWithServerId(IDocumentType::outcomeTask, orderServerId); };

    const auto randomOf = [&](const auto &numbers) {
        auto it = numbers.begin();
        std::advance(it, random() % numbers.size());
        return *it;
    };
    const auto saveSomething = [&] {
        const unsigned what = random() % 20;
        if (lastEdit.empty() || what < 4) {
            const qint64 number = nextNumber++;
            OutcomeModel m = closedShipment(number);
            m.netto = ++nextNetto;
            m.taskLocalId = orderRow();
            repo->addDocOutcome(m);
            lastEdit[number] = nextNetto;
            return;
        }
        const qint64 number = randomOf(lastEdit).first;
        const std::optional<OutcomeModel> local = shipmentNumbered(number);
        ASSERT_TRUE(local) << "shipment " << number << " is gone";
        if (what < 7) {
            // Posted, or withdrawn when it was posted; now and then a posted
            // one is posted again on purpose (the first posted one picked
            // always, so that every run has one, whatever the interleaving
            // made of the draws).
            const bool post = !lastPosting[number] || postedAgain.empty() || random() % 4 == 0;
            const bool again = post && lastPosting[number];
            if (again)
                ++postedAgain[number];
            repo->addModIntroduce(ModIntroduceModel{.docType = IDocumentType::outcome,
                                                    .docLocalId = local->id,
                                                    .introduceDirection = post,
                                                    .createTimestamp = clock.now()});
            lastPosting[number] = post;
            // Withdrawn, at times, before the posting asked for again went.
            if (again && random() % 2 == 0) {
                repo->addModIntroduce(ModIntroduceModel{.docType = IDocumentType::outcome,
                                                        .docLocalId = local->id,
                                                        .introduceDirection = false,
                                                        .createTimestamp = clock.now()});
                lastPosting[number] = false;
            }
        } else if (what < 9 && lastEdit.size() > 3 && !lastPosting.contains(number)) {
            repo->removeDocOutcomeList(QList<qint64>{local->id});
            lastEdit.erase(number);
            lastPosting.erase(number);
            deleted.insert(number);
        } else if (what < 11) {
            const qint64 receipt = nextReceipt++;
            // Saved as its page saves it, which queues it.
            ProdIncomeModel m = closedReceipt(receipt);
            m.id = repo->addDocProdIncome(m);
            repo->updateDocProdIncome(m, true);
            receipts.insert(receipt);
        } else if (what < 13) {
            // A receipt the server knows is put in the registry.
            std::vector<qint64> unlinked;
            for (const qint64 receipt : receipts) {
                const std::optional<ProdIncomeModel> r = receiptOf(receipt);
                if (!linked.contains(receipt) && r && r->serverId)
                    unlinked.push_back(receipt);
            }
            if (unlinked.empty())
                return;
            const qint64 receipt = randomOf(unlinked);
            ModProdIncomeSetDreestrModel link;
            link.docLocalId = receiptOf(receipt)->id;
            link.dreestrLocalId = registry()->id;
            link.createTimestamp = clock.now();
            repo->addModProdIncomeSetDreestr(link);
            linked.insert(receipt);
        } else {
            editNetto(local->id, ++nextNetto);
            lastEdit[number] = nextNetto;
        }
    };

    // How a request of an operation is lost once it has left: taken and
    // answered with a gateway time-out, taken and its connection cut before
    // the answer's header, or its connection cut before the server took it.
    // Every `period`-th request of each operation is lost, the ways taking
    // turns, so that each operation meets each way in every run (every
    // deletion's: a run may have only a few).
    enum class Loss { gatewayTimeOut, cutAfterTaking, cutUntaken };
    struct Lossy {
        QString operation;
        int period;
        int requests = 0;
        int losses[3] = {0, 0, 0};   // by Loss
    };
    std::vector<Lossy> lossy = {
        {QStringLiteral("create_outcome"), 4},   {QStringLiteral("update_outcome"), 4},
        {QStringLiteral("introduce_doc"), 3},    {QStringLiteral("delete_doc"), 1},
        {QStringLiteral("link_prdincome_to_reestr"), 2},
    };
    for (Lossy &l : lossy) {
        Lossy *kind = &l;
        server.wrap(l.operation, [kind](const Json &body, CentralServerStandIn &s, const CentralServerStandIn::Handler &take,
                                        const CentralServerStandIn::Responder &answer) {
            if (++kind->requests % kind->period != 0) {
                answer(take(body, s));
                return;
            }
            const int lost = kind->losses[0] + kind->losses[1] + kind->losses[2];
            const Loss loss = Loss(lost % 3);
            ++kind->losses[int(loss)];
            if (loss != Loss::cutUntaken)
                take(body, s);
            answer(loss == Loss::gatewayTimeOut ? StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out"))
                                                : StandInReply::dropped());
        });
    }

    race(random, saveSomething);
    if (HasFatalFailure())
        return;
    // Every receipt the server knows goes in the registry too.
    for (const qint64 receipt : receipts) {
        const std::optional<ProdIncomeModel> r = receiptOf(receipt);
        if (linked.contains(receipt) || !r)
            continue;
        ModProdIncomeSetDreestrModel link;
        link.docLocalId = r->id;
        link.dreestrLocalId = registry()->id;
        link.createTimestamp = clock.now();
        repo->addModProdIncomeSetDreestr(link);
        linked.insert(receipt);
    }
    // What is still queued goes now, a moment later each time: a change whose
    // answer was lost waits for a download that starts after its request ended.
    for (const Lossy &l : lossy)
        server.unwrap(l.operation);
    sendWhatWaits(6);
    // Edits saved while a hard download holds the shipments' list, or its
    // last list (past the shipments' step), with nothing else waiting: the
    // download rewrote the order before, and a send runs beside it. Some are
    // saved from shipments read by their pages before the download began,
    // as a page that stays open saves what it holds.
    for (int round = 0; round < 4; ++round) {
        std::vector<OutcomeModel> pages;
        for (int i = 0; i < 2; ++i) {
            const std::optional<OutcomeModel> local = shipmentNumbered(randomOf(lastEdit).first);
            ASSERT_TRUE(local);
            pages.push_back(*local);
        }
        const std::shared_ptr<Held> held =
            holdNext(round % 2 == 0 ? QStringLiteral("get_outcome_list") : QStringLiteral("get_harv_box_list"));
        auto download = start(store->docsBaseSynchronize(true, true));
        ASSERT_TRUE(waitHeld(*held)) << "hard download " << round;
        for (int i = 0; i < 3; ++i) {
            clock.advanceMs(1000);
            const qint64 number = randomOf(lastEdit).first;
            const std::optional<OutcomeModel> local = shipmentNumbered(number);
            ASSERT_TRUE(local) << "shipment " << number << " is gone";
            editNetto(local->id, ++nextNetto);
            lastEdit[number] = nextNetto;
        }
        for (OutcomeModel &page : pages) {
            clock.advanceMs(1000);
            page.netto = ++nextNetto;
            repo->updateDocOutcome(page, true);
            lastEdit[page.docNum] = nextNetto;
        }
        auto sending = start(store->docsShortSendingSynchronize());
        release(*held);
        ASSERT_TRUE(QTest::qWaitFor([&] { return download->done && sending->done; }, kTaskLimitMs))
            << "hard download " << round;
    }
    sendWhatWaits(3);
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_EQ(longQueue(), 0);

    ASSERT_GT(nextNumber - 100, 20);
    for (const auto &[number, netto] : lastEdit) {
        const Json *onServer = holdsItsLastEdit(number, netto);
        if (!onServer)
            return;
        const std::optional<OutcomeModel> local = shipmentNumbered(number);
        // Its last posting or withdrawal, here and there.
        const bool posted = lastPosting.contains(number) && lastPosting.at(number);
        EXPECT_EQ(onServer->value("_23", Json()) == 1, posted) << "shipment " << number << " " << onServer->dump();
        const std::optional<ModIntroduceModel> posting = repo->getModIntroduceFromDoc(local->id, IDocumentType::outcome);
        EXPECT_EQ(posting && posting->introduceDirection, posted) << "shipment " << number;
        if (posting) {
            EXPECT_TRUE(posting->sendingTimestamp) << "shipment " << number;
        }
    }
    EXPECT_EQ(repo->getDocOutcomeList().size(), qsizetype(lastEdit.size()));
    // A posting or a withdrawal the server took is not taken again: what it
    // took for each document changes direction each time, but for a posting
    // asked for again, which the server may take twice (its answer lost, it
    // goes again: the server's flag cannot tell).
    std::map<Json, std::vector<int>> directions;   // server id -> taken directions in order
    for (const Json &body : server.store().value(QStringLiteral("introduce_doc")))
        directions[body.at("doc_id")].push_back(body.value("direction", Json(0)).get<int>());
    std::map<Json, qint64> numberOf;   // server id -> shipment number
    for (const Json &record : server.store().value(QStringLiteral("get_outcome_list")))
        numberOf[record.value("_0", Json())] = record.value("_10", Json(0)).get<qint64>();
    int allPostedAgain = 0;
    for (const auto &[serverId, taken] : directions) {
        int again = 0;
        for (std::size_t i = 1; i < taken.size(); ++i) {
            EXPECT_FALSE(taken[i] == 0 && taken[i - 1] == 0)
                << "shipment " << serverId.dump() << " was given posting " << testing::PrintToString(taken);
            again += taken[i] == 1 && taken[i - 1] == 1 ? 1 : 0;
        }
        const int saved = postedAgain.contains(numberOf[serverId]) ? postedAgain.at(numberOf[serverId]) : 0;
        EXPECT_LE(again, 2 * saved) << "shipment " << serverId.dump() << " was given posting "
                                    << testing::PrintToString(taken);
        allPostedAgain += saved;
    }
    EXPECT_GT(allPostedAgain, 0) << "no posting was asked for again";
    // A deleted shipment is gone here and deleted there, its deletion taken once.
    std::map<Json, int> deletions;   // server id -> deletions taken
    for (const Json &body : server.store().value(QStringLiteral("delete_doc")))
        ++deletions[body.at("doc_id")];
    for (const auto &[serverId, taken] : deletions)
        EXPECT_EQ(taken, 1) << "deleted " << taken << " times: " << serverId.dump();
    for (const qint64 number : deleted) {
        EXPECT_FALSE(shipmentNumbered(number)) << "deleted shipment " << number;
        for (const Json &record : server.store().value(QStringLiteral("get_outcome_list"))) {
            if (record.value("_10", Json()) == number) {
                EXPECT_EQ(record.value("_", Json()), "D") << "deleted shipment " << number << " " << record.dump();
            }
        }
    }
    // Each receipt is in the registry, here and there, its link taken once.
    std::map<Json, int> links;   // receipt server id -> links taken
    for (const Json &body : server.store().value(QStringLiteral("link_prdincome_to_reestr")))
        ++links[body.at("prodincome_id")];
    EXPECT_TRUE(repo->getModProdIncomeSetDreestrList().isEmpty());
    for (const qint64 number : receipts) {
        const std::optional<ProdIncomeModel> r = receiptOf(number);
        ASSERT_TRUE(r && r->serverId) << "receipt " << number;
        EXPECT_EQ(links[Json(*r->serverId)], 1) << "receipt " << number;
        bool inRegistry = false;
        for (const Json &record : server.store().value(QStringLiteral("get_prod_income_list"))) {
            if (record.value("_0", Json()) == *r->serverId)
                inRegistry = record.value("_32", Json()) == registryServerId;
        }
        EXPECT_TRUE(inRegistry) << "receipt " << number;
    }
    // Answers were lost on the way, of each kind of request, in each way.
    for (const Lossy &l : lossy) {
        for (const int lost : l.losses)
            EXPECT_GT(lost, 0) << l.operation.toStdString() << ": " << l.requests << " requests";
    }
    // Every shipment names the order, here and on the server.
    for (const auto &[number, netto] : lastEdit) {
        const std::optional<OutcomeModel> local = shipmentNumbered(number);
        ASSERT_TRUE(local && local->serverId) << "shipment " << number;
        EXPECT_EQ(local->taskLocalId, orderRow()) << "shipment " << number;
        const Json *onServer = serverShipment(*local->serverId);
        ASSERT_TRUE(onServer) << "shipment " << number;
        EXPECT_EQ(onServer->value("_4", Json()), orderServerId) << "shipment " << number;
    }
}


// The server's clock hours behind or ahead of this computer's, and its lists
// answering an incremental run with the changes after its "start_date" only,
// compared with the server's own change times.
class ServerClockOffsetTest : public WpDocsUnsentTest, public testing::WithParamInterface<int> {
protected:
    // Set-backs of a few seconds, a minute either side and an hour: each more
    // than the time since a download and less than the time until the next.
    static constexpr std::chrono::seconds jointSetBacks[] = {std::chrono::seconds(3), std::chrono::seconds(59),
                                                             std::chrono::seconds(61), std::chrono::seconds(3600)};

    void SetUp() override
    {
        WpDocsUnsentTest::SetUp();
        if (HasFatalFailure())
            return;
        server.store().clockOffset = offset;
        server.store().listsSinceStartDate = true;
        // Incremental runs: the last full one was a minute ago.
        settings.m_global.docsBaseFullSyncTimestamp = clock.now().addSeconds(-60);
        settings.m_connection.docsBaseFullSyncPeriodicity = Periodicity::daily;
        runVoid(settingsStore->realoadSettings({.all = true}));
        shipment = sentShipment(80);
        serverId = *repo->getDocOutcome(shipment)->serverId;
    }

    DateTime serverNow() const { return clock.now().addSeconds(std::chrono::seconds(offset).count()); }
    // Another point changes the shipment on the server, now.
    void changedElsewhere(const QString &ttn)
    {
        Json &record = *serverShipment(serverId);
        record["_43"] = ttn.toStdString();
        record["_"] = "U";
        record["_47"] = isoText(serverNow());
    }
    // The same, stamped on the server's clock as it was moved.
    void changedOnTheMovedClock(const QString &ttn)
    {
        Json &record = *serverShipment(serverId);
        record["_43"] = ttn.toStdString();
        record["_"] = "U";
        record["_47"] = server.store().serverNow().toString(Qt::ISODate).toStdString();
    }
    // A download; then both clocks set back together by `back`, the office
    // changes the shipment on the moved clock, and a new shipment order of
    // `material` is sent with its create's answer lost. Gives the order's
    // local id.
    qint64 bothClocksSetBackAfterADownload(std::chrono::seconds back, const QString &ttn, qint64 material)
    {
        clock.advanceMs(600000);
        EXPECT_TRUE(download());
        clock.advanceMs(1000);
        // The server's clock follows this computer's.
        clock.set(clock.now().addSeconds(-back.count()));
        changedOnTheMovedClock(ttn);
        OutcomeTaskModel order = shipmentOrder();
        order.materialId = material;
        const qint64 orderId = repo->addDocOutcomeTask(order);
        sendLosingTheAnswer(QStringLiteral("create_outcome_task"), true,
                            StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out")));
        return orderId;
    }
    bool download()
    {
        const bool ok = valueOf(run(store->docsBaseSynchronize()));
        EXPECT_TRUE(ok) << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
        return ok;
    }
    // The since-time the last run asked the shipments with, as the server reads it.
    std::optional<DateTime> askedSince() const
    {
        for (int i = int(server.requests().size()) - 1; i >= 0; --i) {
            const Json body = server.body(i);
            if (body.value("method", std::string()) == "get_outcome_list" && body["start_date"].is_string())
                return DateTime::fromQDateTime(QDateTime::fromString(
                    QString::fromStdString(body["start_date"].get<std::string>()), QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        }
        return std::nullopt;
    }
    // Asked since the server's moment `at`, less at most the exchange and the whole seconds.
    void expectAskedSince(const DateTime &at) const
    {
        const std::optional<DateTime> since = askedSince();
        ASSERT_TRUE(since);
        EXPECT_FALSE(since->isAfter(at)) << qPrintable(since->toQDateTime().toString(Qt::ISODate));
        EXPECT_FALSE(since->isBefore(at.addSeconds(-2))) << qPrintable(since->toQDateTime().toString(Qt::ISODate));
    }

    // The body of the last request of the shipments' list.
    Json lastShipmentListBody() const
    {
        for (int i = int(server.requests().size()) - 1; i >= 0; --i) {
            const Json body = server.body(i);
            if (body.value("method", std::string()) == "get_outcome_list")
                return body;
        }
        return Json::object();
    }
    // The server's shipment orders of that material.
    int serverOrdersOf(qint64 material)
    {
        int count = 0;
        for (const Json &record : server.store().value(QStringLiteral("get_outcome_task_list_v2")))
            count += record["_4"] == material ? 1 : 0;
        return count;
    }

    const std::chrono::hours offset{GetParam()};
    qint64 shipment = -1;
    qint64 serverId = -1;
};

// A change another point makes between two downloads arrives with the
// second, which asks for the changes since the server's moment of the first.
TEST_P(ServerClockOffsetTest, changeOfAnotherPointBetweenTwoDownloads_arrivesWithTheSecond)
{
    clock.advanceMs(60000);
    DateTime previous = serverNow();
    ASSERT_TRUE(download());
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        clock.advanceMs(60000);
        const QString ttn = QStringLiteral("ТТН-%1").arg(round);
        changedElsewhere(ttn);
        clock.advanceMs(60000);
        const DateTime thisRun = serverNow();
        ASSERT_TRUE(download());
        EXPECT_EQ(repo->getDocOutcome(shipment)->ttnNumber, ttn);
        expectAskedSince(previous);
        previous = thisRun;
    }
}

// A run that cannot read the server's clock leaves the since-times where
// they were: the next run asks for its changes again, and none is missed.
TEST_P(ServerClockOffsetTest, runWithoutTheServersClock_leavesTheSinceTimeAndMissesNothing)
{
    clock.advanceMs(60000);
    const DateTime first = serverNow();
    ASSERT_TRUE(download());
    clock.advanceMs(60000);
    changedElsewhere(QStringLiteral("ТТН-1"));
    clock.advanceMs(60000);
    server.wrap(QStringLiteral("get_time"), [](const Json &, CentralServerStandIn &s, const CentralServerStandIn::Handler &,
                                               CentralServerStandIn::Responder answer) {
        answer(StandInReply::failure(500, std::nullopt, QStringLiteral("Internal Server Error")));
        s.unwrap(QStringLiteral("get_time"));
    });
    ASSERT_TRUE(download());
    EXPECT_EQ(repo->getDocOutcome(shipment)->ttnNumber, QStringLiteral("ТТН-1"));
    clock.advanceMs(60000);
    changedElsewhere(QStringLiteral("ТТН-2"));
    clock.advanceMs(60000);
    ASSERT_TRUE(download());
    EXPECT_EQ(repo->getDocOutcome(shipment)->ttnNumber, QStringLiteral("ТТН-2"));
    expectAskedSince(first);
}

// The server's clock set back six hours between two downloads (corrected,
// say, from running ahead): the second asks from a moment that misses the
// change another point made in between, says in the log why, and the run
// after it asks from its own start again.
TEST_P(ServerClockOffsetTest, serverClockSetBackBetweenTwoDownloads_missesNoChangeAndSaysSo)
{
    signInAsAdministrator();
    clock.advanceMs(60000);
    ASSERT_TRUE(download());
    clock.advanceMs(60000);
    server.store().clockOffset = offset - std::chrono::hours(6);
    Json &record = *serverShipment(serverId);
    record["_43"] = "ТТН-1";
    record["_"] = "U";
    record["_47"] = server.store().serverNow().toString(Qt::ISODate).toStdString();
    clock.advanceMs(60000);
    const qsizetype logBefore = store->admLog().size();
    const DateTime thisRun = DateTime::fromQDateTime(server.store().serverNow());
    ASSERT_TRUE(download());
    EXPECT_EQ(repo->getDocOutcome(shipment)->ttnNumber, QStringLiteral("ТТН-1"));
    const QString log = store->admLog().mid(logBefore).join(u'\n');
    EXPECT_TRUE(log.contains(QString::fromUtf8("outcome: часы сервера переведены назад"))) << qPrintable(log);

    clock.advanceMs(60000);
    Json &again = *serverShipment(serverId);
    again["_43"] = "ТТН-2";
    again["_47"] = server.store().serverNow().toString(Qt::ISODate).toStdString();
    clock.advanceMs(60000);
    const qsizetype secondLogBefore = store->admLog().size();
    ASSERT_TRUE(download());
    EXPECT_EQ(repo->getDocOutcome(shipment)->ttnNumber, QStringLiteral("ТТН-2"));
    expectAskedSince(thisRun);
    EXPECT_FALSE(store->admLog().mid(secondLogBefore).join(u'\n').contains(QString::fromUtf8("часы сервера")));
}

// The server's clock set back right after a download, by a second, seconds or
// minutes, each less than the ten minutes until the next download: the change
// another point makes right after the set-back, stamped before the moment the
// first download asked from, arrives with the next incremental download.
TEST_P(ServerClockOffsetTest, serverClockSetBackByLessThanTheTimeBetweenDownloads_theChangeRightAfterArrivesWithTheNext)
{
    using std::chrono::seconds;
    const seconds backs[] = {seconds(1), seconds(3), seconds(30), seconds(120), seconds(540)};
    int round = 0;
    for (const seconds back : backs) {
        SCOPED_TRACE(testing::Message() << "set back " << back.count() << " s");
        clock.advanceMs(600000);
        ASSERT_TRUE(download());
        server.store().clockOffset -= back;
        changedOnTheMovedClock(QStringLiteral("ТТН-%1").arg(++round));
        clock.advanceMs(600000);
        ASSERT_TRUE(download());
        EXPECT_EQ(repo->getDocOutcome(shipment)->ttnNumber, QStringLiteral("ТТН-%1").arg(round));
    }
}

// The server's clock put forward two minutes before a download and set back
// as much right after it; the change another point makes then is stamped
// before the since-time that download took. The next download fails the
// shipments' list, which keeps that since-time; the one after brings the
// change all the same.
TEST_P(ServerClockOffsetTest, serverClockForwardThenBack_theChangeArrivesThoughADownloadBetweenFailedItsKind)
{
    using std::chrono::seconds;
    clock.advanceMs(600000);
    ASSERT_TRUE(download());
    server.store().clockOffset += seconds(120);
    clock.advanceMs(600000);
    ASSERT_TRUE(download());
    server.store().clockOffset -= seconds(120);
    changedOnTheMovedClock(QStringLiteral("ТТН-1"));
    clock.advanceMs(600000);
    const QString list = QStringLiteral("get_outcome_list");
    server.wrap(list, [list](const Json &, CentralServerStandIn &s, const CentralServerStandIn::Handler &,
                             CentralServerStandIn::Responder answer) {
        s.unwrap(list);
        answer(StandInReply::failure(500, std::nullopt, QStringLiteral("Internal Server Error")));
    });
    EXPECT_FALSE(valueOf(run(store->docsBaseSynchronize())));
    EXPECT_NE(repo->getDocOutcome(shipment)->ttnNumber, QStringLiteral("ТТН-1"));
    clock.advanceMs(600000);
    ASSERT_TRUE(download());
    EXPECT_EQ(repo->getDocOutcome(shipment)->ttnNumber, QStringLiteral("ТТН-1"));
}

// Both clocks set back together right after a download, by seconds, a
// minute either side or an hour: each more than the time since that download
// and less than the time until the next, so the server's clock's lead is
// what it was, and at the next download's start neither clock reads earlier
// than at the last one's end. The office's change made right after, and the
// create of a shipment order whose answer was lost, stamped before the moment
// the first download asked from, come with the next incremental download:
// the change is taken, the order is found on the server and never created a
// second time; also when the program started again in between.
TEST_P(ServerClockOffsetTest, bothClocksSetBackTogether_theChangeRightAfterArrivesAndTheLostCreateIsFound)
{
    using std::chrono::seconds;
    int round = 0;
    for (const bool restart : {false, true}) {
        for (const seconds back : jointSetBacks) {
            SCOPED_TRACE(testing::Message() << "set back " << back.count() << " s" << (restart ? ", restarted" : ""));
            const QString ttn = QStringLiteral("ТТН-%1").arg(++round);
            const qint64 material = 900 + round;
            const qint64 orderId = bothClocksSetBackAfterADownload(back, ttn, material);
            ASSERT_FALSE(HasFailure());
            ASSERT_EQ(serverOrdersOf(material), 1);
            ASSERT_FALSE(repo->getDocOutcomeTask(orderId)->serverId);
            clock.advanceMs((back.count() + 600) * 1000);
            if (restart) {
                ASSERT_NO_FATAL_FAILURE(startStore());
            }
            ASSERT_TRUE(download());
            EXPECT_EQ(repo->getDocOutcome(shipment)->ttnNumber, ttn);
            EXPECT_TRUE(repo->getDocOutcomeTask(orderId)->serverId);
            clock.advanceMs(1000);
            run(store->docsLongtermSendingSynchronize());
            EXPECT_EQ(serverOrdersOf(material), 1) << "created a second time";
            EXPECT_TRUE(repo->getDocOutcomeTask(orderId)->serverId);
        }
    }
}

// The same set-back, and the computer started again before the next
// download, which runs at once (the lost create's next send asks for it):
// its steady clock tells nothing now, but this computer's time is earlier
// than the last download's end. Each kind is asked whole, and the log says
// why.
TEST_P(ServerClockOffsetTest, bothClocksSetBackAndTheComputerStartedAgain_theNextDownloadAsksEachKindWhole)
{
    using std::chrono::seconds;
    signInAsAdministrator();
    int round = 0;
    for (const seconds back : jointSetBacks) {
        SCOPED_TRACE(testing::Message() << "set back " << back.count() << " s");
        const QString ttn = QStringLiteral("ТТН-%1").arg(++round);
        const qint64 material = 950 + round;
        const qint64 orderId = bothClocksSetBackAfterADownload(back, ttn, material);
        ASSERT_FALSE(HasFailure());
        clock.setSteadyUs(5 * 1000000);
        ASSERT_NO_FATAL_FAILURE(startStore());
        ASSERT_NO_FATAL_FAILURE(signInAsAdministrator());
        clock.advanceMs(1000);
        const qsizetype logBefore = store->admLog().size();
        run(store->docsLongtermSendingSynchronize());
        EXPECT_EQ(repo->getDocOutcome(shipment)->ttnNumber, ttn);
        EXPECT_EQ(serverOrdersOf(material), 1) << "created a second time";
        EXPECT_TRUE(repo->getDocOutcomeTask(orderId)->serverId);
        const QString log = store->admLog().mid(logBefore).join(u'\n');
        EXPECT_TRUE(log.contains(QString::fromUtf8("переведены назад"))) << qPrintable(log);
        EXPECT_TRUE(log.contains(QString::fromUtf8("outcome_task: "))) << qPrintable(log);
        EXPECT_TRUE(log.contains(QString::fromUtf8("документы запрошены полностью"))) << qPrintable(log);
    }
}

// No lead of the last download stored (a settings file of the build before
// the lead was kept; an unreadable key reads the same): the server's clock
// set back right after that download, by less than the time until the next,
// cannot be measured. The next download asks each kind whole, says why, and
// the change made right after the set-back arrives.
TEST_P(ServerClockOffsetTest, noServerClockLeadStored_theChangeRightAfterASetBackArrivesWithTheNext)
{
    using std::chrono::seconds;
    signInAsAdministrator();
    int round = 0;
    for (const seconds back : jointSetBacks) {
        SCOPED_TRACE(testing::Message() << "set back " << back.count() << " s");
        const QString ttn = QStringLiteral("ТТН-%1").arg(++round);
        clock.advanceMs(600000);
        ASSERT_TRUE(download());
        ASSERT_TRUE(settings.m_global.docsBaseServerSyncTimestamp);
        settings.m_global.docsBaseServerSyncTimestamp = std::nullopt;
        runVoid(settingsStore->realoadSettings({.all = true}));
        server.store().clockOffset -= back;
        changedOnTheMovedClock(ttn);
        clock.advanceMs((back.count() + 600) * 1000);
        const qsizetype logBefore = store->admLog().size();
        ASSERT_TRUE(download());
        EXPECT_EQ(repo->getDocOutcome(shipment)->ttnNumber, ttn);
        const QString log = store->admLog().mid(logBefore).join(u'\n');
        EXPECT_TRUE(log.contains(QString::fromUtf8("outcome: сдвиг часов сервера при прошлой загрузке не сохранён")))
            << qPrintable(log);
        // The lead is stored again: the next download asks since a time.
        EXPECT_TRUE(settings.m_global.docsBaseServerSyncTimestamp);
        clock.advanceMs(600000);
        ASSERT_TRUE(download());
        EXPECT_EQ(lastShipmentListBody().value("signfull", Json()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(HoursBehindAndAhead, ServerClockOffsetTest, testing::Values(-11, -3, 5),
                         [](const testing::TestParamInfo<int> &info) {
                             return (info.param < 0 ? std::string("behind") : std::string("ahead"))
                                    + std::to_string(std::abs(info.param)) + "h";
                         });


// A create the server may have taken is not sent again until a download of
// its kind, begun after the request ended, has told whether the server has
// it. While none could (the kind's list failed; the references are not
// synchronised, so no download runs), the create waits, and the document and
// the log say it waits for the server to be asked. The download that tells
// decides: the server has it, the row takes its server id; the server never
// took it, the create goes again. Either way one record, one row.
TEST_F(WpDocsUnsentTest, createThatMayHaveReachedTheServer_waitsUntilADownloadOfItsKindTells)
{
    struct Case {
        const char *what;
        bool taken;                // the server stored the create before its answer was lost
        bool listFails;            // the download of shipments answers 504
        bool referencesUnsynced;   // the references' synchronisation time is empty
        StandInReply lost;
    };
    const StandInReply timeOut = StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out"));
    const Case cases[] = {
        {"taken, the list fails, a gateway time-out", true, true, false, timeOut},
        {"taken, the list fails, the connection closed", true, true, false, StandInReply::dropped()},
        {"taken, the references not synchronised", true, false, true, timeOut},
        {"never taken, the list fails", false, true, false, timeOut},
    };
    qint64 number = 400;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ++number;
        const QString create = QStringLiteral("create_outcome");
        const QString list = QStringLiteral("get_outcome_list");
        auto seen = std::make_shared<int>(0);
        server.wrap(create, [c, seen](const Json &body, CentralServerStandIn &s, const CentralServerStandIn::Handler &take,
                                      CentralServerStandIn::Responder answer) {
            if (++*seen == 1 && c.taken)
                take(body, s);
            answer(c.lost);
        });
        const qint64 id = repo->addDocOutcome(closedShipment(number));
        EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
        server.unwrap(create);
        ASSERT_EQ(serverShipmentsNumbered(number), c.taken ? 1 : 0);

        clock.advanceMs(1000);
        if (c.listFails) {
            server.wrap(list, [](const Json &, CentralServerStandIn &, const CentralServerStandIn::Handler &,
                                 CentralServerStandIn::Responder answer) {
                answer(StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out")));
            });
        }
        if (c.referencesUnsynced)
            store->collsLoader().collectionsSyncTimestamp.set(std::nullopt);
        const qsizetype creates = operations().count(create);
        {
            LogCapture log;
            EXPECT_FALSE(valueOf(run(store->docsLongtermSendingSynchronize())));
            EXPECT_EQ(operations().count(create), creates);
            EXPECT_EQ(serverShipmentsNumbered(number), c.taken ? 1 : 0);
            const OutcomeModel waiting = *repo->getDocOutcome(id);
            EXPECT_FALSE(waiting.serverId);
            ASSERT_TRUE(waiting.error);
            EXPECT_TRUE(waiting.error->startsWith(QString::fromUtf8("Документ ожидает проверки на сервере")))
                << qPrintable(*waiting.error);
            EXPECT_TRUE(logged(log, "Документ ожидает проверки на сервере"));
            EXPECT_EQ(shortQueue() + longQueue(), 1);
        }

        // A download of shipments that succeeds tells.
        server.unwrap(list);
        if (c.referencesUnsynced)
            store->collsLoader().collectionsSyncTimestamp.set(clock.now());
        clock.advanceMs(1000);
        EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        EXPECT_EQ(operations().count(create) - creates, c.taken ? 0 : 1);
        EXPECT_EQ(serverShipmentsNumbered(number), 1);
        EXPECT_EQ(localShipmentsNumbered(number), 1);
        ASSERT_TRUE(repo->getDocOutcome(id)->serverId);
        EXPECT_TRUE(serverShipment(*repo->getDocOutcome(id)->serverId));
        EXPECT_FALSE(repo->getDocOutcome(id)->error);
        EXPECT_EQ(shortQueue(), 0);
        EXPECT_EQ(longQueue(), 0);
    }
}

// The weigher deletes a document whose create the server may have taken
// without its answer arriving. It stays, marked deleted (as a deletion not
// yet on the server shows), until a download tells: the server has it, and the deletion goes for that
// record, which never comes back as a live document here; the server never
// took it, and the row goes. Nothing is created again.
TEST_F(WpDocsUnsentTest, documentDeletedAfterItsCreatesAnswerWasLost_isDeletedOnTheServerOrNowhere)
{
    const StandInReply timeOut = StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out"));
    struct Case {
        const char *what;
        const char *create;
        const char *list;
        bool trip;   // a trip in the laboratory, else a closed shipment
        bool taken;
        StandInReply lost;
    };
    const Case cases[] = {
        {"a laboratory trip taken, a gateway time-out", "create_hreestr_reis", "get_harv_party_list", true, true, timeOut},
        {"a laboratory trip taken, the connection closed", "create_hreestr_reis", "get_harv_party_list", true, true,
         StandInReply::dropped()},
        {"a laboratory trip never taken", "create_hreestr_reis", "get_harv_party_list", true, false, timeOut},
        {"a shipment taken, a gateway time-out", "create_outcome", "get_outcome_list", false, true, timeOut},
    };
    qint64 number = 500;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ++number;
        const QString create = QString::fromLatin1(c.create);
        const QString list = QString::fromLatin1(c.list);
        qint64 id = 0;
        if (c.trip) {
            const qint64 registryId = repo->addDocHreestr(shiftHarvestRegistry());
            EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())));
            HreestrReisModel m = grossWeighedTrip(registryId, DocStatuses::laboratory, 30000 + double(number));
            m.wpId = 12;
            id = repo->addDocHreestrReis(m);
        } else {
            id = repo->addDocOutcome(closedShipment(number));
        }
        const auto row = [&]() -> std::optional<std::pair<bool, std::optional<qint64>>> {
            if (c.trip) {
                const std::optional<HreestrReisModel> m = repo->getDocHreestrReis(id);
                return m ? std::optional(std::pair(m->signDel, m->serverId)) : std::nullopt;
            }
            const std::optional<OutcomeModel> m = repo->getDocOutcome(id);
            return m ? std::optional(std::pair(m->signDel, m->serverId)) : std::nullopt;
        };
        const qsizetype recordsBefore = qsizetype(server.store().value(list).size());
        sendLosingTheAnswer(create, c.taken, c.lost);
        ASSERT_EQ(qsizetype(server.store().value(list).size()), recordsBefore + (c.taken ? 1 : 0));
        const std::optional<qint64> recordId =
            c.taken ? std::optional(server.store().value(list).back()["_0"].get<qint64>()) : std::nullopt;

        // The weigher deletes it from the journal.
        if (c.trip)
            repo->removeDocHreestrReisList(QList<qint64>{id});
        else
            repo->removeDocOutcomeList(QList<qint64>{id});
        // Kept as a deletion not yet on the server is: marked, never a live document.
        ASSERT_TRUE(row());
        EXPECT_TRUE(row()->first);

        const qsizetype creates = operations().count(create);
        const qsizetype deletions = operations().count(QStringLiteral("delete_doc"));
        clock.advanceMs(1000);
        EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        // The deletion a download brought on goes with the next send.
        clock.advanceMs(1000);
        EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        EXPECT_EQ(operations().count(create), creates);
        EXPECT_EQ(operations().count(QStringLiteral("delete_doc")) - deletions, c.taken ? 1 : 0);
        if (c.taken) {
            const Json &deletion = server.store().value(QStringLiteral("delete_doc")).back();
            EXPECT_EQ(deletion["doc_id"], *recordId);
        }
        EXPECT_FALSE(row());
        EXPECT_EQ(shortQueue(), 0);
        EXPECT_EQ(longQueue(), 0);

        // Downloads after it bring no live document back.
        clock.advanceMs(1000);
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(true))))
            << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
        if (recordId) {
            if (c.trip) {
                for (const HreestrReisModel &m : repo->getDocHreestrReisList())
                    EXPECT_NE(m.serverId, recordId);
            } else {
                for (const OutcomeModel &m : repo->getDocOutcomeList())
                    EXPECT_NE(m.serverId, recordId);
            }
        }
        EXPECT_EQ(shortQueue(), 0);
        EXPECT_EQ(longQueue(), 0);
    }
}

// The kinds without a deletion mark have nothing to wait under: the one of
// them the weigher deletes, a driver registry, is not deleted while its
// create's answer is lost (deleted outright, the next download would bring
// the server's record back as a live registry and no deletion would ever
// reach the server). The row and its queue entry stay; once a download has
// told (found, or sent again when the server never took it) there is one
// record on the server, the row is it, and the deletion goes through. The
// deletions come after every case: a download meeting a deleted registry's
// record is no part of this.
TEST_F(WpDocsUnsentTest, documentWithoutDeletionMarkDeletedAfterItsCreatesAnswerWasLost_waitsForTheServer)
{
    const StandInReply timeOut = StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out"));
    struct Case {
        const char *what;
        bool taken;
        StandInReply lost;
    };
    const Case cases[] = {
        {"a driver registry taken, a gateway time-out", true, timeOut},
        {"a driver registry taken, the connection closed", true, StandInReply::dropped()},
        {"a driver registry never taken, a gateway time-out", false, timeOut},
    };
    const QString create = QStringLiteral("create_driver_reestr");
    const QString list = QStringLiteral("get_driver_reestr_list");
    WpDocsStore docs(settingsStore, collections());
    const auto queued = [this](qint64 id) {
        const QList<SendingQueueElementModel> entries = repo->getSendingShortQueue() + repo->getSendingQueue();
        return std::ranges::any_of(entries, [id](const SendingQueueElementModel &e) {
            return e.docType == IDocumentType::dreestr && e.docId == id;
        });
    };
    const auto removal = [&docs](qint64 id) -> std::optional<QString> {
        try {
            docs.removeDocDreestrList(QList<qint64>{id});
        } catch (const StoreError &e) {
            return e.message();
        }
        return std::nullopt;
    };
    qint64 number = 700;
    QList<qint64> told;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DreestrModel m = closedDriverRegistry(++number);
        const qint64 id = repo->addDocDreestr(m);
        const qsizetype recordsBefore = qsizetype(server.store().value(list).size());
        sendLosingTheAnswer(create, c.taken, c.lost);
        ASSERT_EQ(qsizetype(server.store().value(list).size()), recordsBefore + (c.taken ? 1 : 0));
        ASSERT_FALSE(repo->getDocDreestr(id)->serverId);

        // The weigher deletes it: refused, and nothing of it goes.
        EXPECT_EQ(removal(id), WpDocsStore::kUnconfirmedDeletionText);
        ASSERT_TRUE(repo->getDocDreestr(id));
        EXPECT_TRUE(queued(id));

        clock.advanceMs(1000);
        EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        // One record on the server, and the row is it.
        ASSERT_EQ(qsizetype(server.store().value(list).size()), recordsBefore + 1);
        const qint64 recordId = server.store().value(list).back()["_0"].get<qint64>();
        ASSERT_TRUE(repo->getDocDreestr(id));
        EXPECT_EQ(repo->getDocDreestr(id)->serverId, recordId);
        qsizetype live = 0;
        for (const DreestrModel &r : repo->getDocDreestrList(std::nullopt))
            live += r.serverId == recordId ? 1 : 0;
        EXPECT_EQ(live, 1);
        EXPECT_FALSE(queued(id));
        told.append(id);
    }
    // The server has told of each: the deletions go through.
    for (qint64 id : told) {
        EXPECT_EQ(removal(id), std::nullopt);
        EXPECT_FALSE(repo->getDocDreestr(id));
    }
}

// The server keeps no list of tare entries to search: a tare entry whose
// create's answer was lost cannot be found by a download. Its create goes
// again at once (two entries there is the lesser harm: without one, the
// documents weighed on it could never be sent), and the log says it went
// again unchecked. The documents that name it go with it.
TEST_F(WpDocsUnsentTest, tareEntryWhoseAnswerIsLost_isSentAgainAndSaysSo)
{
    settings.m_global.collectionsSyncTimestamp = clock.now();
    struct Case {
        const char *what;
        StandInReply lost;
    };
    const Case cases[] = {
        {"a gateway time-out", StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out"))},
        {"the connection closed", StandInReply::dropped()},
        // A number that is no server id is no server id the shipment may name.
        {"answered with server id 0", StandInReply::json(Json{{"ids", Json::array({0})}})},
    };
    qint64 number = 600;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clock.advanceMs(60000);
        const qint64 tareId = repo->addDocTara(tareEntry(clock.now()), settingsStore->docs().taraMaxAge);
        OutcomeModel shipment = closedShipment(++number);
        shipment.taraLocalId = tareId;
        const qint64 shipmentId = repo->addDocOutcome(shipment);
        const QString create = QStringLiteral("create_tw");
        const qsizetype createsBefore = operations().count(create);
        auto seen = std::make_shared<int>(0);
        server.wrap(create, [c, seen](const Json &body, CentralServerStandIn &s, const CentralServerStandIn::Handler &take,
                                      CentralServerStandIn::Responder answer) {
            if (++*seen == 1)
                take(body, s);
            answer(c.lost);
        });
        EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
        server.unwrap(create);
        ASSERT_FALSE(repo->getDocTara(tareId)->serverId);
        EXPECT_FALSE(repo->getDocTara(tareId)->sendingTimestamp);
        ASSERT_FALSE(repo->getDocOutcome(shipmentId)->serverId);
        ASSERT_GE(operations().count(create) - createsBefore, 1);

        // No download is waited for: the next send sends it again, saying so.
        const qsizetype createsBeforeRetry = operations().count(create);
        {
            LogCapture log;
            EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
                << qPrintable(errDescription(store->docsSender().exception()));
            EXPECT_TRUE(
                logged(log, "отправлена снова: ответ на прошлую отправку не получен, а проверить её на сервере нельзя"));
        }
        EXPECT_EQ(operations().count(create), createsBeforeRetry + 1);
        ASSERT_TRUE(repo->getDocTara(tareId)->serverId);
        EXPECT_GT(*repo->getDocTara(tareId)->serverId, 0);
        ASSERT_TRUE(repo->getDocOutcome(shipmentId)->serverId);
        EXPECT_EQ((*serverShipment(*repo->getDocOutcome(shipmentId)->serverId))["_28"],
                  *repo->getDocTara(tareId)->serverId);
        EXPECT_EQ(shortQueue(), 0);
        EXPECT_EQ(longQueue(), 0);
    }
}

} // namespace
} // namespace vm::test
