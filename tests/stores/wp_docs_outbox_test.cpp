// Every change the point sends of a document the server knows (its posting
// and withdrawal, its link to a driver registry, its deletion, the repayment
// of its certificate) whose answer is lost after the server took it: the
// server gets it once, this computer ends where the server is, and nothing
// waits after the next send. A download in between never drops what waits.

#include "domain/enums/periodicity.h"
#include "domain/store/store_error.h"
#include "domain/store/wp_store/outbox.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_store/wp_store.h"

#include "stores_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <utility>

namespace vm::test {
namespace {

class WpDocsOutboxTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        server.store().now = [this] { return clock.now().toQDateTime(); };
        server.store().seed(R"({"get_drivers": [], "get_parties": []})");
    }

    qsizetype shortQueue() { return repo->getSendingShortQueue().size(); }
    qsizetype longQueue() { return repo->getSendingQueue().size(); }
    int count(const QString &operation) const { return int(operations().count(operation)); }
    // The body of the last request of `method`.
    Json lastBodyOf(const char *method) const
    {
        for (int i = int(server.requests().size()) - 1; i >= 0; --i) {
            const Json body = server.body(i);
            if (body.value("method", std::string()) == method)
                return body;
        }
        return Json::object();
    }
    bool send() { return valueOf(run(store->docsShortSendingSynchronize())); }

    // A document sent the ordinary way.
    qint64 sent(qint64 id)
    {
        EXPECT_TRUE(send()) << qPrintable(errDescription(store->docsSender().exception()));
        return id;
    }
    Json *serverRecord(const char *list, qint64 serverId)
    {
        for (Json &record : server.store().value(QString::fromLatin1(list))) {
            if (record["_0"] == serverId)
                return &record;
        }
        return nullptr;
    }
    // The next request of `operation` is answered as `lost`, the server
    // taking it first when `taken`.
    void loseNext(const QString &operation, bool taken, const StandInReply &lost)
    {
        server.wrap(operation, [operation, taken, lost](const Json &body, CentralServerStandIn &s,
                                                        const CentralServerStandIn::Handler &take,
                                                        CentralServerStandIn::Responder answer) {
            s.unwrap(operation);
            if (taken)
                take(body, s);
            answer(lost);
        });
    }
    // The server's registry a document is linked to.
    static constexpr qint64 kRegistry = 8001;

    // The program ends; the file is made what a build of schema `version`
    // (53 or 54) left, the queues' later columns gone with what they held;
    // the program starts again and upgrades it.
    void reopenAsOlderBuildLeftIt(int version)
    {
        store.reset();
        const QString file = *repo->dbPath();
        repo.reset();
        {
            const std::unique_ptr<db::SqliteConnection> conn = db::SqliteConnection::open(file);
            for (const char *queue : {"sys_sending_queue", "sys_sending_short_queue"}) {
                std::vector<std::string> gone = {"other_change_end_timestamp"};
                if (version < 54)
                    gone.insert(gone.end(), {"attempt_sequence", "refusal"});
                for (const std::string &column : gone)
                    conn->exec(std::string("ALTER TABLE ") + queue + " DROP COLUMN " + column);
            }
            conn->exec("PRAGMA user_version = " + std::to_string(version));
        }
        repo = std::make_unique<WpCollectionsRepositorySqliteImpl>(settings, &clock);
        repo->init();
        weigherIsAdministrator();
        ASSERT_NO_FATAL_FAILURE(startStore());
    }

    static StandInReply gatewayTimeOut()
    {
        return StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out"));
    }
};

// One change of a document the server knows: made, then checked once the
// server took it and its answer was lost.
struct Change {
    const char *what;
    const char *operation;
    std::function<void()> check;
};

TEST_F(WpDocsOutboxTest, changeTakenAndItsAnswerLost_reachesTheServerOnceAndNothingWaits)
{
    enum class What { posting, withdrawal, receiptLink, movementLink, tripLink, deletion, repayment };
    const std::pair<What, const char *> whats[] = {
        {What::posting, "introduce_doc"},
        {What::withdrawal, "introduce_doc"},
        {What::receiptLink, "link_prdincome_to_reestr"},
        {What::movementLink, "link_inmove_to_reestr"},
        {What::tripLink, "link_party_to_reestr"},
        {What::deletion, "delete_doc"},
        {What::repayment, "repaid_vsd"},
    };
    const std::pair<const char *, StandInReply> losses[] = {
        {"a gateway time-out", gatewayTimeOut()},
        {"closed before the header", StandInReply::dropped()},
    };
    const qint64 registry = repo->addDocDreestr(knownDriverRegistry(kRegistry));
    qint64 number = 60;
    for (const auto &[what, operation] : whats) {
        for (const auto &[loss, reply] : losses) {
            SCOPED_TRACE(std::string(operation) + ", " + loss + ", case " + std::to_string(int(what)));
            ++number;
            std::function<void()> check;
            const QString op = QString::fromLatin1(operation);
            switch (what) {
            case What::posting:
            case What::withdrawal:
            case What::deletion:
            case What::repayment: {
                const qint64 id = sent(repo->addDocOutcome(closedShipment(number)));
                const qint64 serverId = *repo->getDocOutcome(id)->serverId;
                if (what == What::withdrawal) {
                    repo->addModIntroduce({.docType = IDocumentType::outcome, .docLocalId = id, .introduceDirection = true});
                    ASSERT_TRUE(send());
                }
                if (what == What::repayment) {
                    Json certificate = Json::object();
                    certificate["_0"] = serverId;
                    certificate["_1"] = 1;
                    certificate["_2"] = "u-" + std::to_string(number);
                    certificate["_7"] = 0;
                    certificate["_"] = "I";
                    server.store().value(QStringLiteral("get_vsd_list_v2")).push_back(certificate);
                    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
                }
                const int before = count(op);
                if (what == What::posting || what == What::withdrawal)
                    repo->addModIntroduce({.docType = IDocumentType::outcome,
                                           .docLocalId = id,
                                           .introduceDirection = what == What::posting});
                else if (what == What::deletion)
                    repo->removeDocOutcomeList(QList<qint64>{id});
                else
                    repo->addModRepaidVsd({.docLocalId = id});
                check = [=, this] {
                    EXPECT_EQ(count(op) - before, 1);
                    const Json *record = serverRecord("get_outcome_list", serverId);
                    ASSERT_TRUE(record);
                    if (what == What::deletion) {
                        EXPECT_EQ((*record)["_"], "D");
                        EXPECT_FALSE(repo->getDocOutcome(id));
                        EXPECT_FALSE(repo->getModDocDeleteFromDoc(id, IDocumentType::outcome));
                    } else if (what == What::repayment) {
                        EXPECT_EQ((*serverRecord("get_vsd_list_v2", serverId))["_7"], 1);
                        ASSERT_TRUE(repo->getModRepaidVsdFromDoc(id));
                        EXPECT_TRUE(repo->getModRepaidVsdFromDoc(id)->sendingTimestamp);
                    } else {
                        const bool posted = what == What::posting;
                        EXPECT_EQ((*record)["_23"], posted ? 1 : 0);
                        const std::optional<ModIntroduceModel> posting =
                            repo->getModIntroduceFromDoc(id, IDocumentType::outcome);
                        EXPECT_EQ(posting && posting->introduceDirection, posted);
                        if (posting) {
                            EXPECT_TRUE(posting->sendingTimestamp);
                        }
                    }
                };
                break;
            }
            case What::receiptLink: {
                ProdIncomeModel receipt = closedReceipt(number);
                receipt.id = repo->addDocProdIncome(receipt);
                repo->updateDocProdIncome(receipt, true);
                const qint64 id = sent(receipt.id);
                ASSERT_TRUE(repo->getDocProdIncome(id)->serverId);
                ASSERT_EQ(repo->getDocDreestr(registry)->serverId, kRegistry);
                const qint64 serverId = *repo->getDocProdIncome(id)->serverId;
                const int before = count(op);
                repo->addModProdIncomeSetDreestr({.docLocalId = id, .dreestrLocalId = registry});
                check = [=, this] {
                    EXPECT_EQ(count(op) - before, 1);
                    EXPECT_EQ((*serverRecord("get_prod_income_list", serverId))["_32"], kRegistry);
                    EXPECT_TRUE(repo->getModProdIncomeSetDreestrList().isEmpty());
                    EXPECT_EQ(repo->getDocProdIncome(id)->dreestrLocalId, registry);
                };
                break;
            }
            case What::movementLink: {
                const qint64 id = sent(repo->addDocInmove(closedMovement(number)));
                const qint64 serverId = *repo->getDocInmove(id)->serverId;
                const int before = count(op);
                repo->addModInmoveSetDreestr({.docLocalId = id, .dreestrLocalId = registry});
                check = [=, this] {
                    EXPECT_EQ(count(op) - before, 1);
                    EXPECT_EQ((*serverRecord("get_inmove_list", serverId))["_32"], kRegistry);
                    EXPECT_TRUE(repo->getModInmoveSetDreestrList().isEmpty());
                    EXPECT_EQ(repo->getDocInmove(id)->dreestrLocalId, registry);
                };
                break;
            }
            case What::tripLink: {
                const qint64 journal = sent(repo->addDocHreestr(shiftHarvestRegistry()));
                const qint64 id = sent(repo->addDocHreestrReis(closedTripIn(journal, 30000 + double(number))));
                const qint64 serverId = *repo->getDocHreestrReis(id)->serverId;
                const int before = count(op);
                HreestrReisModDreestrModel link;
                link.hreestrReisLocalId = id;
                link.dreestrLocalId = registry;
                repo->addModHreestrReisModDreestr(link);
                check = [=, this] {
                    EXPECT_EQ(count(op) - before, 1);
                    EXPECT_EQ((*serverRecord("get_harv_party_list", serverId))["_18"], kRegistry);
                    EXPECT_TRUE(repo->getModHreestrReisModDreestrList().isEmpty());
                    EXPECT_EQ(repo->getDocHreestrReis(id)->dreestrLocalId, registry);
                    EXPECT_EQ(repo->getDocHreestrReis(id)->dreestrId, kRegistry);
                };
                break;
            }
            }
            ASSERT_TRUE(check);

            loseNext(op, true, reply);
            EXPECT_FALSE(send());
            // The next send asks the server first: what it holds is done.
            EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
                << qPrintable(errDescription(store->docsSender().exception()));
            check();
            EXPECT_EQ(shortQueue(), 0);
            EXPECT_EQ(longQueue(), 0);
        }
    }
}

// The server's deletion leaves the record's change time as it was, so a list
// asked since a time says nothing of it. A deletion of each kind the point
// deletes, taken by the server and its answer lost, with the downloads
// incremental: the next download asks the kind whole, finds the record
// deleted (or, from a server whose whole list leaves deleted records out,
// finds none), and the deletion is done; it reaches the server once.
TEST_F(WpDocsOutboxTest, deletionWhoseAnswerIsLost_withListsSinceATime_reachesTheServerOnce)
{
    server.store().listsSinceStartDate = true;
    settings.m_global.docsBaseFullSyncTimestamp = clock.now().addSeconds(-60);
    settings.m_connection.docsBaseFullSyncPeriodicity = Periodicity::daily;
    runVoid(settingsStore->realoadSettings({.all = true}));
    struct Kind {
        const char *what;
        IDocumentType type;
        const char *list;
        std::function<qint64(qint64 number)> make;   // sent, its local id
        std::function<void(qint64 id)> remove;
        std::function<bool(qint64 id)> heldHere;
        std::function<std::optional<qint64>(qint64 id)> serverId;
    };
    const Kind kinds[] = {
        {"shipment", IDocumentType::outcome, "get_outcome_list", [this](qint64 n) { return sent(repo->addDocOutcome(closedShipment(n))); },
         [this](qint64 id) { repo->removeDocOutcomeList(QList<qint64>{id}); },
         [this](qint64 id) { return repo->getDocOutcome(id).has_value(); },
         [this](qint64 id) { return repo->getDocOutcome(id)->serverId; }},
        {"receipt", IDocumentType::prodIncome, "get_prod_income_list",
         [this](qint64 n) {
             ProdIncomeModel receipt = closedReceipt(n);
             receipt.id = repo->addDocProdIncome(receipt);
             repo->updateDocProdIncome(receipt, true);
             return sent(receipt.id);
         },
         [this](qint64 id) { repo->removeDocProdIncomeList(QList<qint64>{id}); },
         [this](qint64 id) { return repo->getDocProdIncome(id).has_value(); },
         [this](qint64 id) { return repo->getDocProdIncome(id)->serverId; }},
        {"movement", IDocumentType::inmove, "get_inmove_list", [this](qint64 n) { return sent(repo->addDocInmove(closedMovement(n))); },
         [this](qint64 id) { repo->removeDocInmoveList(QList<qint64>{id}); },
         [this](qint64 id) { return repo->getDocInmove(id).has_value(); },
         [this](qint64 id) { return repo->getDocInmove(id)->serverId; }},
        {"harvest trip", IDocumentType::hreestrReis, "get_harv_party_list",
         [this](qint64 n) {
             const qint64 journal = sent(repo->addDocHreestr(shiftHarvestRegistry()));
             return sent(repo->addDocHreestrReis(closedTripIn(journal, 30000 + double(n))));
         },
         [this](qint64 id) { repo->removeDocHreestrReisList(QList<qint64>{id}); },
         [this](qint64 id) { return repo->getDocHreestrReis(id).has_value(); },
         [this](qint64 id) { return repo->getDocHreestrReis(id)->serverId; }},
    };
    const QString deletion = QStringLiteral("delete_doc");
    qint64 number = 400;
    for (const bool leftOut : {false, true})
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(std::string(kind.what) + (leftOut ? ", the whole list leaving it out" : ""));
        const qint64 id = kind.make(++number);
        const std::optional<qint64> serverId = kind.serverId(id);
        ASSERT_TRUE(serverId);
        clock.advanceMs(60000);
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())))
            << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
        clock.advanceMs(60000);
        kind.remove(id);
        const int before = count(deletion);
        loseNext(deletion, true, gatewayTimeOut());
        EXPECT_FALSE(send());
        ASSERT_EQ(count(deletion), before + 1);
        ASSERT_EQ((*serverRecord(kind.list, *serverId))["_"], "D");
        if (leftOut) {
            Json &records = server.store().value(QString::fromLatin1(kind.list));
            records.erase(std::ranges::find_if(records, [&](const Json &r) { return r["_0"] == *serverId; }));
        }
        // A list of the kind since a time, begun after the request ended,
        // cannot tell; only the whole list can.
        QList<SendingQueueElementModel> queued = repo->getSendingShortQueue() + repo->getSendingQueue();
        const auto entry = std::ranges::find(queued, IDocumentType::modDocDelete, &SendingQueueElementModel::docType);
        ASSERT_NE(entry, queued.end());
        store->outbox().listed(kind.type, store->outbox().downloadBegins());
        EXPECT_FALSE(store->outbox().changeMayGo(*entry, kind.type));
        EXPECT_TRUE(store->outbox().deletionWaits(kind.type));
        clock.advanceMs(60000);
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())))
            << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
        clock.advanceMs(1000);
        EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        EXPECT_EQ(count(deletion), before + 1) << "deleted a second time";
        EXPECT_FALSE(kind.heldHere(id));
        EXPECT_FALSE(repo->getModDocDeleteFromDoc(id, kind.type));
        EXPECT_EQ(shortQueue() + longQueue(), 0);
        // Nothing waits: the download after asks since a time again.
        clock.advanceMs(60000);
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
        EXPECT_EQ(lastBodyOf(kind.list).value("signfull", Json()), 0);
    }
}

// A harvest trip's update taken by the server, its answer lost, at a
// weighing point whose server id is 12 or 0: the client writes the session's
// point over the trip's own, so the record holds what the trip holds here
// with the session's point, and the update is done after the next download;
// it reaches the server once.
TEST_F(WpDocsOutboxTest, tripUpdateWhoseAnswerIsLost_isFoundDoneAtAWeighingPointOfAnyServerId)
{
    const QString update = QStringLiteral("update_hreestr_reis");
    for (const qint64 point : {qint64(12), qint64(0)}) {
        SCOPED_TRACE(testing::Message() << "weighing point " << point);
        settings.m_global.wpId = point;
        runVoid(settingsStore->realoadSettings({.all = true}));
        if (point != 12) {
            WeightZoneModel wp;
            wp.id = point;
            wp.zskId = 3;
            repo->addWPoints({wp});
        }
        ASSERT_NO_FATAL_FAILURE(startStore());
        ASSERT_TRUE(store->currentWp());
        const qint64 journal = sent(repo->addDocHreestr(shiftHarvestRegistry()));
        const qint64 id = sent(repo->addDocHreestrReis(closedTripIn(journal, 30000 + double(point))));
        const std::optional<qint64> serverId = repo->getDocHreestrReis(id)->serverId;
        ASSERT_TRUE(serverId);
        EXPECT_EQ((*serverRecord("get_harv_party_list", *serverId))["_30"], point);
        clock.advanceMs(2000);
        HreestrReisModel trip = *repo->getDocHreestrReis(id);
        trip.tara = 12100;
        trip.netto = trip.brutto.value_or(0) - 12100;
        repo->updateDocHreestrReis(trip, true);
        const int before = count(update);
        loseNext(update, true, gatewayTimeOut());
        EXPECT_FALSE(send());
        ASSERT_EQ(count(update), before + 1);
        clock.advanceMs(2000);
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())))
            << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
        clock.advanceMs(1000);
        EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        EXPECT_EQ(count(update), before + 1) << "sent a second time";
        EXPECT_EQ((*serverRecord("get_harv_party_list", *serverId))["_8"].get<double>(), 12100);
        EXPECT_FALSE(repo->getDocHreestrReis(id)->error);
        EXPECT_EQ(shortQueue() + longQueue(), 0);
    }
}

// A posted shipment or receipt is posted again on purpose ("Отработать"
// pressed again, or a shipment's posting posting its receipt), then withdrawn
// before that went. The server holds it posted, so the withdrawal goes, and a
// download leaves it withdrawn here too.
TEST_F(WpDocsOutboxTest, withdrawalSavedAfterAPostingAskedForAgain_reachesTheServerAndStays)
{
    struct Posted {
        IDocumentType kind;
        const char *list;
        const char *flag;
    };
    const Posted kinds[] = {{IDocumentType::outcome, "get_outcome_list", "_23"},
                            {IDocumentType::prodIncome, "get_prod_income_list", "_14"}};
    qint64 number = 120;
    for (const Posted &posted : kinds) {
        SCOPED_TRACE(posted.list);
        qint64 id = 0;
        qint64 serverId = 0;
        if (posted.kind == IDocumentType::outcome) {
            id = sent(repo->addDocOutcome(closedShipment(++number)));
            serverId = *repo->getDocOutcome(id)->serverId;
        } else {
            ProdIncomeModel receipt = closedReceipt(++number);
            receipt.id = repo->addDocProdIncome(receipt);
            repo->updateDocProdIncome(receipt, true);
            id = sent(receipt.id);
            serverId = *repo->getDocProdIncome(id)->serverId;
        }
        const auto flag = [&] { return (*serverRecord(posted.list, serverId))[posted.flag]; };
        repo->addModIntroduce({.docType = posted.kind, .docLocalId = id, .introduceDirection = true});
        ASSERT_TRUE(send()) << qPrintable(errDescription(store->docsSender().exception()));
        ASSERT_EQ(flag(), 1);

        repo->addModIntroduce({.docType = posted.kind, .docLocalId = id, .introduceDirection = true});
        repo->addModIntroduce({.docType = posted.kind, .docLocalId = id, .introduceDirection = false});
        const int before = count(QStringLiteral("introduce_doc"));
        EXPECT_TRUE(send()) << qPrintable(errDescription(store->docsSender().exception()));
        EXPECT_EQ(count(QStringLiteral("introduce_doc")) - before, 1);
        EXPECT_EQ(flag(), 0);

        clock.advanceMs(1000);
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
        const std::optional<ModIntroduceModel> record = repo->getModIntroduceFromDoc(id, posted.kind);
        EXPECT_FALSE(record && record->introduceDirection);
        EXPECT_EQ(flag(), 0);
        EXPECT_EQ(shortQueue() + longQueue(), 0);
    }
}

// A shipment posted and sent, then a run of postings and withdrawals saved
// before the next send ("posted again" is a posting of a document posted
// there, asked for on purpose). What reaches the server is each run's one
// change, once: a posting asked for again goes even after a withdrawal saved
// and then undone; a withdrawal undone with nothing asked again sends
// nothing. A download after changes nothing, and nothing waits.
TEST_F(WpDocsOutboxTest, postingsAndWithdrawalsSavedBeforeASend_reachTheServerAsTheirLastChangeOnce)
{
    struct Run {
        const char *saves;   // P a posting, W a withdrawal
        std::vector<int> sent;   // the directions the server is sent, in order
        bool postedAfter;
    };
    const Run runs[] = {
        {"P", {1}, true},
        {"W", {0}, false},
        {"PW", {0}, false},
        {"PWP", {1}, true},
        {"PWPW", {0}, false},
        {"PWPWP", {1}, true},
        {"PWW", {0}, false},
        {"PWWP", {1}, true},
        {"WP", {}, true},
    };
    qint64 number = 150;
    for (const Run &r : runs) {
        SCOPED_TRACE(r.saves);
        const qint64 id = sent(repo->addDocOutcome(closedShipment(++number)));
        const qint64 serverId = *repo->getDocOutcome(id)->serverId;
        repo->addModIntroduce({.docType = IDocumentType::outcome, .docLocalId = id, .introduceDirection = true});
        ASSERT_TRUE(send()) << qPrintable(errDescription(store->docsSender().exception()));
        const std::size_t before = server.store().value(QStringLiteral("introduce_doc")).size();

        for (const char *save = r.saves; *save; ++save)
            repo->addModIntroduce({.docType = IDocumentType::outcome, .docLocalId = id, .introduceDirection = *save == 'P'});
        EXPECT_TRUE(send()) << qPrintable(errDescription(store->docsSender().exception()));
        std::vector<int> directions;
        const auto &requests = server.store().value(QStringLiteral("introduce_doc"));
        for (std::size_t i = before; i < requests.size(); ++i)
            directions.push_back(requests[i].value("direction", -1));
        EXPECT_EQ(directions, r.sent);
        EXPECT_EQ((*serverRecord("get_outcome_list", serverId))["_23"], r.postedAfter ? 1 : 0);

        clock.advanceMs(1000);
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
        EXPECT_TRUE(send());
        EXPECT_EQ(server.store().value(QStringLiteral("introduce_doc")).size(), before + r.sent.size());
        const std::optional<ModIntroduceModel> record = repo->getModIntroduceFromDoc(id, IDocumentType::outcome);
        EXPECT_EQ(record && record->introduceDirection, r.postedAfter);
        EXPECT_EQ(shortQueue() + longQueue(), 0);
    }
}

// A posted shipment is posted again on purpose and that request is cut, the
// server taking it or not. The download that follows (the send's own, a
// plain one or a hard one) finds the shipment posted either way, which tells
// nothing of the request: it goes again, and nothing waits after.
TEST_F(WpDocsOutboxTest, postingAskedForAgainAndCut_goesAgainAfterTheDownload)
{
    enum class Download { theSendsOwn, plain, hard };
    qint64 number = 130;
    const std::pair<Download, bool> cases[] = {{Download::theSendsOwn, false}, {Download::theSendsOwn, true},
                                               {Download::plain, false},       {Download::plain, true},
                                               {Download::hard, false},        {Download::hard, true}};
    for (const auto &[download, taken] : cases) {
        SCOPED_TRACE(std::string(taken ? "taken before the cut" : "cut before the server took it") + ", download "
                     + std::to_string(int(download)));
        const qint64 id = sent(repo->addDocOutcome(closedShipment(++number)));
        repo->addModIntroduce({.docType = IDocumentType::outcome, .docLocalId = id, .introduceDirection = true});
        ASSERT_TRUE(send()) << qPrintable(errDescription(store->docsSender().exception()));
        const std::size_t postings = server.store().value(QStringLiteral("introduce_doc")).size();

        repo->addModIntroduce({.docType = IDocumentType::outcome, .docLocalId = id, .introduceDirection = true});
        loseNext(QStringLiteral("introduce_doc"), taken, StandInReply::dropped());
        EXPECT_FALSE(send());
        EXPECT_EQ(server.store().value(QStringLiteral("introduce_doc")).size(), postings + (taken ? 1 : 0));

        clock.advanceMs(1000);
        if (download != Download::theSendsOwn) {
            ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(download == Download::hard, download == Download::hard))));
            clock.advanceMs(1000);
        }
        EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        EXPECT_EQ(server.store().value(QStringLiteral("introduce_doc")).size(), postings + (taken ? 2 : 1));
        const std::optional<ModIntroduceModel> record = repo->getModIntroduceFromDoc(id, IDocumentType::outcome);
        ASSERT_TRUE(record);
        EXPECT_TRUE(record->introduceDirection);
        EXPECT_FALSE(record->error);
        EXPECT_EQ(shortQueue() + longQueue(), 0);
    }
}

// A posting or an update of a shipment taken by the server, its answer lost;
// the shipments' list then fails (503) for two sends in a row. Nothing has
// told what the server holds, so the change is not sent again by either;
// once the list answers, it is settled without going again.
TEST_F(WpDocsOutboxTest, changeWhoseAnswerIsLost_waitsWhileItsListFailsAndIsSettledOnceItAnswers)
{
    const char *const operations[] = {"introduce_doc", "update_outcome"};
    qint64 number = 140;
    for (const char *operation : operations) {
        SCOPED_TRACE(operation);
        const QString op = QString::fromLatin1(operation);
        const bool posting = op == QStringLiteral("introduce_doc");
        const qint64 id = sent(repo->addDocOutcome(closedShipment(++number)));
        const qint64 serverId = *repo->getDocOutcome(id)->serverId;
        if (posting) {
            repo->addModIntroduce({.docType = IDocumentType::outcome, .docLocalId = id, .introduceDirection = true});
        } else {
            OutcomeModel edited = *repo->getDocOutcome(id);
            edited.netto = 21000;
            repo->updateDocOutcome(edited, true);
        }
        loseNext(op, true, gatewayTimeOut());
        EXPECT_FALSE(send());
        const int requests = count(op);

        const QString list = QStringLiteral("get_outcome_list");
        int refused = 0;
        server.wrap(list, [&refused](const Json &, CentralServerStandIn &, const CentralServerStandIn::Handler &,
                                     CentralServerStandIn::Responder answer) {
            ++refused;
            answer(StandInReply::failure(503, std::nullopt, QStringLiteral("Service Unavailable")));
        });
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt);
            clock.advanceMs(1000);
            const int refusedBefore = refused;
            EXPECT_FALSE(valueOf(run(store->docsLongtermSendingSynchronize())));
            EXPECT_GT(refused, refusedBefore) << "the send's download did not ask for the list";
            EXPECT_EQ(count(op), requests) << "sent again before a download told";
            EXPECT_EQ(shortQueue() + longQueue(), 1);
        }
        server.unwrap(list);

        clock.advanceMs(1000);
        EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        EXPECT_EQ(count(op), requests);
        const Json *record = serverRecord("get_outcome_list", serverId);
        ASSERT_TRUE(record);
        if (posting) {
            EXPECT_EQ(server.store().value(op).size(), 1u);
            EXPECT_EQ((*record)["_23"], 1);
            const std::optional<ModIntroduceModel> stored = repo->getModIntroduceFromDoc(id, IDocumentType::outcome);
            ASSERT_TRUE(stored);
            EXPECT_TRUE(stored->introduceDirection);
            EXPECT_TRUE(stored->sendingTimestamp);
        } else {
            EXPECT_EQ((*record)["_29"].get<double>(), 21000);
            EXPECT_FALSE(repo->getModDocUpdateFromDoc(id, IDocumentType::outcome));
            EXPECT_FALSE(repo->getDocOutcome(id)->error);
        }
        EXPECT_EQ(shortQueue() + longQueue(), 0);
    }
}

// A sent shipment's net weight is edited; its update reaches the server (or,
// in the last row, is cut before it does) and the answer is lost: a gateway
// time-out, a cut before the header, an answer no one can read. Then a
// download (after a restart with either clock moved, or a hard one) and a
// send: an update the server holds is done and does not go again; one it
// never took goes once more. Either way the server ends with the edit and
// nothing waits.
TEST_F(WpDocsOutboxTest, updateWhoseAnswerIsLost_goesAgainOnlyWhereTheServerLacksIt)
{
    enum class Then {
        aDownload,
        restartWithThisClockBack,
        restartWithTheServersClockAhead,
        anUpgradeFromSchema53,
        anUpgradeFromSchema54,
        aHardDownload
    };
    struct Loss {
        const char *what;
        StandInReply reply;
        bool taken;
    };
    StandInReply unreadable;
    unreadable.body = QByteArrayLiteral("<html>Bad gateway</html>");
    unreadable.contentType = QByteArrayLiteral("text/html");
    const Loss losses[] = {
        {"a gateway time-out", gatewayTimeOut(), true},
        {"closed before the header", StandInReply::dropped(), true},
        {"an unreadable answer", unreadable, true},
        {"cut before the server took it", StandInReply::dropped(), false},
    };
    const QString update = QStringLiteral("update_outcome");
    qint64 number = 150;
    double netto = 20000;
    for (const Then then : {Then::aDownload, Then::restartWithThisClockBack, Then::restartWithTheServersClockAhead,
                            Then::anUpgradeFromSchema53, Then::anUpgradeFromSchema54, Then::aHardDownload}) {
        for (const Loss &loss : losses) {
            SCOPED_TRACE(std::string(loss.what) + ", then case " + std::to_string(int(then)));
            server.store().now = [this] { return clock.now().toQDateTime(); };
            const qint64 id = sent(repo->addDocOutcome(closedShipment(++number)));
            const qint64 serverId = *repo->getDocOutcome(id)->serverId;
            clock.advanceMs(2000);
            OutcomeModel edited = *repo->getDocOutcome(id);
            edited.netto = ++netto;
            repo->updateDocOutcome(edited, true);
            const int before = count(update);
            loseNext(update, loss.taken, loss.reply);
            EXPECT_FALSE(send());
            ASSERT_EQ(count(update), before + 1);
            clock.advanceMs(2000);

            switch (then) {
            case Then::aDownload: ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize()))); break;
            case Then::restartWithThisClockBack:
                clock.set(clock.now().addSeconds(-3600));
                weigherIsAdministrator();
                ASSERT_NO_FATAL_FAILURE(startStore());
                break;
            case Then::restartWithTheServersClockAhead:
                server.store().now = [this] { return clock.now().addSeconds(5 * 60).toQDateTime(); };
                weigherIsAdministrator();
                ASSERT_NO_FATAL_FAILURE(startStore());
                break;
            case Then::anUpgradeFromSchema53:
            case Then::anUpgradeFromSchema54:
                ASSERT_NO_FATAL_FAILURE(reopenAsOlderBuildLeftIt(then == Then::anUpgradeFromSchema53 ? 53 : 54));
                break;
            case Then::aHardDownload: ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(true, true)))); break;
            }
            clock.advanceMs(1000);
            EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
                << qPrintable(errDescription(store->docsSender().exception()));
            EXPECT_EQ(count(update), before + (loss.taken ? 1 : 2));
            const Json *record = serverRecord("get_outcome_list", serverId);
            ASSERT_TRUE(record);
            EXPECT_EQ((*record)["_29"].get<double>(), netto);
            const std::optional<OutcomeModel> local = repo->getDocOutcome(id);
            ASSERT_TRUE(local);
            EXPECT_EQ(local->netto, netto);
            EXPECT_FALSE(local->error) << qPrintable(local->error.value_or(QString()));
            EXPECT_FALSE(repo->getModDocUpdateFromDoc(id, IDocumentType::outcome));
            EXPECT_EQ(shortQueue() + longQueue(), 0);
        }
    }
}

// A repayment of a shipment's certificate that the server confirms repays
// the certificate here at once, not only once a download brings the
// certificates' list (the shipment's page and the certificate's print read
// it): the shipment's own certificate, or, for a shipment received from
// another site, the certificate of the shipment it came as.
TEST_F(WpDocsOutboxTest, repaymentTheServerConfirmed_repaysTheCertificateHereAtOnce)
{
    qint64 number = 170;
    for (const bool received : {false, true}) {
        SCOPED_TRACE(received ? "a shipment received from another site" : "the shipment's own certificate");
        const qint64 shipped = sent(repo->addDocOutcome(closedShipment(++number)));
        FgisMercuryModel certificate = FgisMercuryModel::emptyFor(shipped);
        certificate.vsdUuid = QStringLiteral("u-%1").arg(number);
        certificate.vsdStatus = FgisMercVsdStatuses::accepted;
        const qint64 certificateId = repo->addDocFgisMercury(certificate);
        qint64 repaid = shipped;
        if (received) {
            OutcomeModel incoming = closedShipment(++number);
            incoming.parentId = repo->getDocOutcome(shipped)->serverId;
            repaid = sent(repo->addDocOutcome(incoming));
        }
        const QString repayment = QStringLiteral("repaid_vsd");
        const int before = count(repayment);
        repo->addModRepaidVsd({.docLocalId = repaid});
        ASSERT_TRUE(send()) << qPrintable(errDescription(store->docsSender().exception()));
        EXPECT_EQ(count(repayment) - before, 1);
        EXPECT_EQ(repo->getDocFgisMercury(certificateId)->vsdStatus, FgisMercVsdStatuses::completed);
        ASSERT_TRUE(repo->getModRepaidVsdFromDoc(repaid));
        EXPECT_TRUE(repo->getModRepaidVsdFromDoc(repaid)->sendingTimestamp);
    }
}

// A damaged cell in a row of the sending queue: a place in the sequence no run
// reaches, a text where the time a request left belongs, a kind or a local
// id no build gives, an id of the row's own beyond any run's (the largest,
// at which the table could number no entry more). That row is left as it
// stands, its shipment not sent, and the download names it in Russian among
// the records that need attention; the rest of the queue goes, and so do
// the shipments saved after it.
TEST_F(WpDocsOutboxTest, damagedQueueRow_isLeftAsItIsAndNamed_andTheRestOfTheQueueGoes)
{
    struct Damage {
        const char *column;
        const char *field;   // as the text names it
        db::DbValue value;
    };
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    const Damage damages[] = {
        {"attempt_sequence", "порядок отправки", kMax},
        {"attempt_timestamp", "начало отправки", QStringLiteral("вчера")},
        {"doc_type", "вид документа", kMax},
        {"doc_type", "вид документа", kMin},
        {"doc_local_id", "номер документа", kMax},
        {"doc_local_id", "номер документа", kMin},
        {"id", "номер записи", kMax},
    };
    qint64 number = 180;
    for (const auto &[column, field, value] : damages) {
        SCOPED_TRACE(column);
        const qint64 damaged = repo->addDocOutcome(closedShipment(++number));
        qint64 row = std::get<qint64>(
            raw().scalar("SELECT id FROM sys_sending_short_queue WHERE doc_type = 13 AND doc_local_id = ?", {damaged}));
        raw().exec(std::string("UPDATE sys_sending_short_queue SET ") + column + " = ? WHERE id = ?", {value, row});
        const std::string damagedColumn = column;
        if (damagedColumn == "id")
            row = std::get<qint64>(value);
        const auto stored = [&] {
            const db::DbValue cells = raw().scalar("SELECT quote(doc_type) || quote(doc_local_id) || "
                                                   "quote(attempt_timestamp) || quote(attempt_sequence) "
                                                   "FROM sys_sending_short_queue WHERE id = ?",
                                                   {row});
            const QString *text = std::get_if<QString>(&cells);
            return text ? *text : QStringLiteral("(the row is gone)");
        };
        const QString before = stored();
        const qint64 other = repo->addDocOutcome(closedShipment(++number));

        EXPECT_TRUE(send()) << qPrintable(errDescription(store->docsSender().exception()));
        EXPECT_TRUE(repo->getDocOutcome(other)->serverId);
        EXPECT_FALSE(repo->getDocOutcome(damaged)->serverId);
        EXPECT_EQ(stored(), before);
        // A shipment saved after the download still goes.
        const qint64 later = repo->addDocOutcome(closedShipment(++number));
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())))
            << qPrintable(errDescription(store->docsLoader().docBaseSyncException.value()));
        EXPECT_TRUE(send()) << qPrintable(errDescription(store->docsSender().exception()));
        EXPECT_TRUE(repo->getDocOutcome(later)->serverId);
        const qint64 kind = damagedColumn == "doc_type" ? std::get<qint64>(value) : 13;
        const qint64 localId = damagedColumn == "doc_local_id" ? std::get<qint64>(value) : damaged;
        const QString named = QString::fromUtf8("Запись очереди на отправку № %1 (вид документа %2, №%3) не читается: "
                                                "повреждено поле «%4» (%5); она оставлена как есть и не отправляется")
                                  .arg(row)
                                  .arg(kind)
                                  .arg(localId)
                                  .arg(QString::fromUtf8(field), QString::fromLatin1(column));
        EXPECT_TRUE(store->docsLoader().unstoredRecords.value().contains(named))
            << qPrintable(store->docsLoader().unstoredRecords.value().join(u'\n'));
        EXPECT_EQ(stored(), before);
        raw().exec("DELETE FROM sys_sending_short_queue WHERE id = ?", {row});
    }
}

// A shipment closed with its posting: the server takes the create, answers
// the posting 503 untaken; a plain download, then a send. The posting waits
// through the download and reaches the server once.
TEST_F(WpDocsOutboxTest, postingRefusedThenADownload_isKeptAndSentOnce)
{
    const qint64 id = repo->addDocOutcome(closedShipment(90));
    repo->addModIntroduce({.docType = IDocumentType::outcome, .docLocalId = id, .introduceDirection = true});
    loseNext(QStringLiteral("introduce_doc"), false,
             StandInReply::failure(503, std::nullopt, QStringLiteral("Service Unavailable")));
    EXPECT_FALSE(send());
    const qint64 serverId = *repo->getDocOutcome(id)->serverId;
    ASSERT_TRUE(repo->getModIntroduceFromDoc(id, IDocumentType::outcome));

    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
    const std::optional<ModIntroduceModel> waiting = repo->getModIntroduceFromDoc(id, IDocumentType::outcome);
    ASSERT_TRUE(waiting);
    EXPECT_TRUE(waiting->introduceDirection);
    EXPECT_FALSE(waiting->sendingTimestamp);

    EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    EXPECT_EQ(server.store().value(QStringLiteral("introduce_doc")).size(), 1u);
    EXPECT_EQ((*serverRecord("get_outcome_list", serverId))["_23"], 1);
    ASSERT_TRUE(repo->getModIntroduceFromDoc(id, IDocumentType::outcome));
    EXPECT_TRUE(repo->getModIntroduceFromDoc(id, IDocumentType::outcome)->sendingTimestamp);
    EXPECT_EQ(shortQueue() + longQueue(), 0);
}

// A receipt put in a driver registry whose link the server refuses untaken;
// a download brings the receipt's record, which names no registry yet. The
// receipt stays in the registry it was put in, and the link goes once.
TEST_F(WpDocsOutboxTest, linkRefusedThenADownload_keepsTheRegistryAndIsSentOnce)
{
    const qint64 registry = repo->addDocDreestr(knownDriverRegistry(kRegistry));
    ProdIncomeModel receipt = closedReceipt(91);
    receipt.id = repo->addDocProdIncome(receipt);
    repo->updateDocProdIncome(receipt, true);
    const qint64 id = sent(receipt.id);
    const qint64 serverId = *repo->getDocProdIncome(id)->serverId;
    repo->addModProdIncomeSetDreestr({.docLocalId = id, .dreestrLocalId = registry});
    ASSERT_EQ(repo->getDocProdIncome(id)->dreestrLocalId, registry);
    const QString link = QStringLiteral("link_prdincome_to_reestr");
    loseNext(link, false, StandInReply::failure(503, std::nullopt, QStringLiteral("Service Unavailable")));
    EXPECT_FALSE(send());
    // The server's record says it is in no registry.
    (*serverRecord("get_prod_income_list", serverId))["_32"] = Json();

    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(true))));
    EXPECT_EQ(repo->getDocProdIncome(id)->dreestrLocalId, registry);
    EXPECT_EQ(repo->getModProdIncomeSetDreestrList().size(), 1);

    const int before = count(link);
    EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    EXPECT_EQ(count(link) - before, 1);
    EXPECT_EQ((*serverRecord("get_prod_income_list", serverId))["_32"], kRegistry);
    EXPECT_EQ(repo->getDocProdIncome(id)->dreestrLocalId, registry);
    EXPECT_TRUE(repo->getModProdIncomeSetDreestrList().isEmpty());
    EXPECT_EQ(shortQueue() + longQueue(), 0);
}

// A create the server never took, its answer lost, then this computer's clock
// set back an hour: the next send's download settles it whatever the clocks
// say, and the create goes.
TEST_F(WpDocsOutboxTest, createNeverTakenThenTheClockSetBack_goesWithTheNextSend)
{
    const qint64 id = repo->addDocOutcome(closedShipment(95));
    loseNext(QStringLiteral("create_outcome"), false, gatewayTimeOut());
    EXPECT_FALSE(send());
    ASSERT_FALSE(repo->getDocOutcome(id)->serverId);

    clock.set(clock.now().addSeconds(-3600));
    EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    EXPECT_TRUE(repo->getDocOutcome(id)->serverId);
    EXPECT_EQ(server.store().value(QStringLiteral("get_outcome_list")).size(), 1u);
    EXPECT_EQ(shortQueue() + longQueue(), 0);
}

// The server answers the create of a tare entry with the server id another
// entry here holds: the entry waits with that refusal, and after a restart
// it is still not created again (the server keeps no list of tare entries
// that would tell it again).
TEST_F(WpDocsOutboxTest, tareEntryRefusedForAServerIdAnotherHolds_isNotCreatedAgainAfterARestart)
{
    settings.m_global.collectionsSyncTimestamp = clock.now();
    const qint64 first = repo->addDocTara(tareEntry(clock.now()), settingsStore->docs().taraMaxAge);
    ASSERT_TRUE(send()) << qPrintable(errDescription(store->docsSender().exception()));
    const qint64 held = *repo->getDocTara(first)->serverId;
    const qint64 second = repo->addDocTara(tareEntry(clock.now().addSeconds(60)), settingsStore->docs().taraMaxAge);
    const QString create = QStringLiteral("create_tw");
    server.wrap(create, [create, held](const Json &body, CentralServerStandIn &s,
                                       const CentralServerStandIn::Handler &take,
                                       CentralServerStandIn::Responder answer) {
        s.unwrap(create);
        take(body, s);
        answer(StandInReply::json(Json{{"ids", Json::array({held})}}));
    });
    EXPECT_FALSE(send());
    const int creates = count(create);

    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "after a restart" : "in the same session");
        if (restart) {
            weigherIsAdministrator();
            ASSERT_NO_FATAL_FAILURE(startStore());
        }
        clock.advanceMs(1000);
        EXPECT_FALSE(valueOf(run(store->docsLongtermSendingSynchronize())));
        EXPECT_TRUE(errDescription(store->docsSender().exception())
                        .contains(QString::fromUtf8("тот же код здесь у другого документа")))
            << qPrintable(errDescription(store->docsSender().exception()));
        EXPECT_EQ(count(create), creates);
        EXPECT_FALSE(repo->getDocTara(second)->serverId);
        EXPECT_EQ(repo->getDocTara(first)->serverId, held);
    }
}

// A shipment order's create is taken and its answer lost; the server holds
// besides a second record that gives back the same (the office keyed the
// same order in). The order made here takes one of them, and the other is a
// row of its own: a document takes one server record, a record one document.
TEST_F(WpDocsOutboxTest, lostCreateBesideATwinRecord_takesOneRecordAndTheTwinStaysItsOwn)
{
    OutcomeTaskModel order;
    order.docDate = DateTime::fromParts(2024, 5, 10);
    order.materialId = 701;
    order.partyFondId = 41;
    order.partyAgnId = 42;
    order.agnToId = 803;
    const qint64 id = repo->addDocOutcomeTask(order);
    loseNext(QStringLiteral("create_outcome_task"), true, gatewayTimeOut());
    EXPECT_FALSE(send());
    Json &records = server.store().value(QStringLiteral("get_outcome_task_list_v2"));
    ASSERT_EQ(records.size(), 1u);
    Json twin = records[0];
    twin["_0"] = records[0]["_0"].get<qint64>() + 1000;
    records.push_back(twin);

    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
    const QList<OutcomeTaskModel> orders = repo->getDocOutcomeTaskList();
    ASSERT_EQ(orders.size(), 2);
    ASSERT_TRUE(repo->getDocOutcomeTask(id)->serverId);
    EXPECT_NE(orders[0].serverId, orders[1].serverId);
    EXPECT_TRUE(orders[0].serverId && orders[1].serverId);
}

// A shipment order's create is taken and its answer lost (a gateway
// time-out, or the connection closed before the header); before the next
// download the office changes its receiver, so no record gives back what was
// sent, and orders carry no point. The order is not created again: it waits
// (after a restart too) among the orders a person decides, with the server's
// record beside it. Taking the record folds the record's row into the order
// (a shipment made on either points to it); sending it as new creates it.
TEST_F(WpDocsOutboxTest, orderChangedOnTheServerAfterItsLostCreate_waitsForAPersonAndIsNeverCreatedTwice)
{
    const std::pair<const char *, StandInReply> losses[] = {
        {"a gateway time-out", gatewayTimeOut()},
        {"closed before the header", StandInReply::dropped()},
    };
    const QString create = QStringLiteral("create_outcome_task");
    qint64 material = 700;
    for (const auto &[loss, reply] : losses) {
        for (const bool takeRecord : {true, false}) {
            SCOPED_TRACE(std::string(loss) + (takeRecord ? ", the server's record taken" : ", sent as a new one"));
            OutcomeTaskModel order = shipmentOrder();
            order.materialId = ++material;
            const qint64 id = repo->addDocOutcomeTask(order);
            loseNext(create, true, reply);
            const int creates = count(create);
            EXPECT_FALSE(send());
            ASSERT_EQ(count(create), creates + 1);
            Json &records = server.store().value(QStringLiteral("get_outcome_task_list_v2"));
            const qint64 serverId = records.back()["_0"].get<qint64>();
            records.back()["_8"] = 804;   // the office's new receiver
            clock.advanceMs(60000);

            ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())))
                << qPrintable(errDescription(store->docsLoader().docBaseSyncException.value()));
            weigherIsAdministrator();
            ASSERT_NO_FATAL_FAILURE(startStore());
            clock.advanceMs(1000);
            EXPECT_FALSE(valueOf(run(store->docsLongtermSendingSynchronize())));
            EXPECT_EQ(count(create), creates + 1) << "created a second time";
            EXPECT_FALSE(repo->getDocOutcomeTask(id)->serverId);
            EXPECT_TRUE(repo->getDocOutcomeTask(id)->error.value_or(QString()).contains(
                QString::fromUtf8("ожидает решения")))
                << qPrintable(repo->getDocOutcomeTask(id)->error.value_or(QString()));

            store->docsLoader().readOrdersInDoubt();
            const QList<WpDocsLoader::OrderInDoubt> doubts = store->docsLoader().ordersInDoubt.value();
            ASSERT_EQ(doubts.size(), 1);
            EXPECT_EQ(doubts[0].order.id, id);
            ASSERT_EQ(doubts[0].records.size(), 1);
            EXPECT_EQ(doubts[0].records[0].serverId, serverId);
            EXPECT_EQ(doubts[0].records[0].agnToId, 804);
            EXPECT_EQ(doubts[0].order.agnToId, 803);
            const qint64 recordRow = doubts[0].records[0].id;
            OutcomeModel onRecord = closedShipment(material);
            onRecord.taskLocalId = recordRow;
            const qint64 shipment = repo->addDocOutcome(onRecord);

            // Only a record it may be.
            EXPECT_THROW(store->docsLoader().takeServerRecord(id, serverId + 5000), StoreError);
            if (takeRecord) {
                store->docsLoader().takeServerRecord(id, serverId);
                EXPECT_EQ(repo->getDocOutcomeTask(id)->serverId, serverId);
                EXPECT_EQ(repo->getDocOutcomeTask(id)->agnToId, 804);
                EXPECT_FALSE(repo->getDocOutcomeTask(recordRow));
                EXPECT_EQ(repo->getDocOutcome(shipment)->taskLocalId, id);
            } else {
                store->docsLoader().sendAsNew(id);
            }
            EXPECT_TRUE(store->docsLoader().ordersInDoubt.value().isEmpty());
            clock.advanceMs(1000);
            EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
                << qPrintable(errDescription(store->docsSender().exception()));
            EXPECT_EQ(count(create), creates + (takeRecord ? 1 : 2));
            ASSERT_TRUE(repo->getDocOutcomeTask(id)->serverId);
            EXPECT_EQ(repo->getDocOutcomeTask(id)->serverId == serverId, takeRecord);
            // What the office changed stays on the server.
            const Json *record = serverRecord("get_outcome_task_list_v2", serverId);
            ASSERT_TRUE(record);
            EXPECT_EQ((*record)["_8"], 804);
            repo->removeDocOutcomeList(QList<qint64>{shipment});
        }
    }
}

// The same lost create of an order, with the server's clock moved between
// the request, the office's change and the download: forward or back, by
// seconds or by minutes. Whatever the server's clock did, the record may be
// the order: the order waits for a person with it and is never created a
// second time.
TEST_F(WpDocsOutboxTest, orderChangedAfterItsLostCreate_theServersClockMoved_waitsForAPersonWithTheRecord)
{
    using std::chrono::seconds;
    struct Moves {
        const char *what;
        seconds beforeTheChange;     // the server's clock moved after the request, before the office's change
        seconds beforeTheDownload;   // and moved again after it, before the download
    };
    const Moves moves[] = {
        {"2 s forward before the download", seconds(0), seconds(2)},
        {"5 min forward before the download", seconds(0), seconds(300)},
        {"2 s forward before the change", seconds(2), seconds(0)},
        {"3 s back before the download", seconds(0), seconds(-3)},
        {"5 min back before the change", seconds(-300), seconds(0)},
        {"5 min forward, then 5 min back", seconds(300), seconds(-300)},
        {"5 min back, then 10 min forward", seconds(-300), seconds(600)},
    };
    const QString create = QStringLiteral("create_outcome_task");
    qint64 material = 900;
    for (const Moves &m : moves) {
        SCOPED_TRACE(m.what);
        server.store().clockOffset = seconds(0);
        OutcomeTaskModel order = shipmentOrder();
        order.materialId = ++material;
        const qint64 id = repo->addDocOutcomeTask(order);
        loseNext(create, true, gatewayTimeOut());
        const int creates = count(create);
        EXPECT_FALSE(send());
        ASSERT_EQ(count(create), creates + 1);
        clock.advanceMs(1000);
        server.store().clockOffset += m.beforeTheChange;
        Json &records = server.store().value(QStringLiteral("get_outcome_task_list_v2"));
        const qint64 serverId = records.back()["_0"].get<qint64>();
        records.back()["_8"] = 804;   // the office's new receiver
        records.back()["_22"] = server.store().serverNow().toString(Qt::ISODate).toStdString();
        clock.advanceMs(1000);
        server.store().clockOffset += m.beforeTheDownload;

        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())))
            << qPrintable(errDescription(store->docsLoader().docBaseSyncException.value()));
        clock.advanceMs(1000);
        EXPECT_FALSE(valueOf(run(store->docsLongtermSendingSynchronize())));
        EXPECT_EQ(count(create), creates + 1) << "created a second time";
        EXPECT_FALSE(repo->getDocOutcomeTask(id)->serverId);
        const QList<Outbox::InDoubt> doubts = store->outbox().inDoubt(IDocumentType::outcomeTask);
        const auto doubt = std::ranges::find(doubts, id, &Outbox::InDoubt::localId);
        ASSERT_NE(doubt, doubts.end());
        EXPECT_EQ(doubt->serverIds, QList<qint64>{serverId});
    }
}

// A hard download while such an order waits takes every record again, the
// one the order may be too: the order still waits with that one alone, not
// with every record the point held before.
TEST_F(WpDocsOutboxTest, orderWaitingForAPerson_throughAHardDownload_waitsWithItsRecordAlone)
{
    OutcomeTaskModel earlier = shipmentOrder();
    earlier.materialId = 950;
    const qint64 earlierId = sent(repo->addDocOutcomeTask(earlier));
    ASSERT_TRUE(repo->getDocOutcomeTask(earlierId)->serverId);
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));

    OutcomeTaskModel order = shipmentOrder();
    order.materialId = 951;
    const qint64 id = repo->addDocOutcomeTask(order);
    loseNext(QStringLiteral("create_outcome_task"), true, gatewayTimeOut());
    EXPECT_FALSE(send());
    Json &records = server.store().value(QStringLiteral("get_outcome_task_list_v2"));
    const qint64 serverId = records.back()["_0"].get<qint64>();
    records.back()["_8"] = 804;
    clock.advanceMs(60000);
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())));
    ASSERT_EQ(store->outbox().inDoubt(IDocumentType::outcomeTask).size(), 1);

    clock.advanceMs(60000);
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(false, true))))
        << qPrintable(errDescription(store->docsLoader().docBaseSyncException.value()));
    const QList<Outbox::InDoubt> doubts = store->outbox().inDoubt(IDocumentType::outcomeTask);
    ASSERT_EQ(doubts.size(), 1);
    EXPECT_EQ(doubts[0].localId, id);
    EXPECT_EQ(doubts[0].serverIds, QList<qint64>{serverId});
    EXPECT_FALSE(repo->getDocOutcomeTask(id)->serverId);
}

} // namespace
} // namespace vm::test
