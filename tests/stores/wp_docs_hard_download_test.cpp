// A hard download ("ПЕРЕЗАПИСЬ ДОКУМЕНТОВ С СЕРВЕРА") rewrites each row the
// server still holds in place, under its local id: what a page, a list or a
// child read before it still names the same row afterwards.

#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/repository/documents/document_members.h"

#include "stores_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace vm::test {
namespace {

class WpDocsHardDownloadTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        server.store().now = [this] { return clock.now().toQDateTime(); };
        // A driver registry's record comes back without a legal person: the
        // point has the one it was made with.
        WeightZoneModel wp = *store->currentWp.value();
        wp.jurpersonId = 5;
        store->currentWp.set(wp);
        addContainerType();
        docs = std::make_shared<WpDocsStore>(settingsStore, collections(), sharedClock());
    }

    // Sends until nothing waits (parts wait for their parents' server ids).
    void sendAll()
    {
        for (int i = 0; i < 4 && repo->getSendingShortQueue().size() + repo->getSendingQueue().size() > 0; ++i) {
            clock.advanceMs(1000);
            run(store->docsLongtermSendingSynchronize());
            run(store->docsShortSendingSynchronize());
        }
        ASSERT_EQ(repo->getSendingShortQueue().size() + repo->getSendingQueue().size(), 0)
            << qPrintable(errDescription(store->docsSender().exception()));
    }
    void download(bool hard)
    {
        clock.advanceMs(1000);
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(hard, hard))))
            << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
    }
    qint64 sent(qint64 id)
    {
        sendAll();
        return id;
    }
    qint64 receiptIn(std::optional<qint64> journal, qint64 number)
    {
        ProdIncomeModel m = closedReceipt(number);
        m.ireestrLocalId = journal;
        m.id = repo->addDocProdIncome(m);
        repo->updateDocProdIncome(m, true);
        return m.id;
    }
    qint64 movementIn(std::optional<qint64> journal, qint64 number)
    {
        InmoveModel m = closedMovement(number);
        m.ireestrLocalId = journal;
        return repo->addDocInmove(m);
    }
    qint64 tripIn(qint64 registry, double brutto) { return repo->addDocHreestrReis(closedTripIn(registry, brutto)); }

    // The server's record of that id in a list, or null.
    Json *serverRecord(const char *list, qint64 serverId)
    {
        for (Json &record : server.store().value(QString::fromLatin1(list))) {
            if (record.value("_0", Json()) == serverId)
                return &record;
        }
        return nullptr;
    }

    // Local id by server id of every row of each kind the downloads bring.
    std::map<int, std::map<qint64, qint64>> rowsByKind()
    {
        std::map<int, std::map<qint64, qint64>> out;
        const auto add = [&](IDocumentType kind, const auto &list) {
            std::map<qint64, qint64> &rows = out[kind.value()];
            for (const auto &m : list)
                rows[m.serverId.value_or(-m.id)] = m.id;
        };
        using T = IDocumentType;
        add(T::hreestr, repo->getDocHreestrList());
        add(T::ireestr, repo->getDocIreestrList());
        add(T::dreestr, repo->getDocDreestrList(std::nullopt));
        add(T::outcomeTask, repo->getDocOutcomeTaskList());
        add(T::prodIncome, repo->getDocProdIncomeList());
        add(T::prodincomeBox, repo->getDocProdincomeBoxList());
        add(T::inmove, repo->getDocInmoveList());
        add(T::inmoveBox, repo->getDocInmoveBoxList());
        add(T::outcome, repo->getDocOutcomeList());
        add(T::hreestrReis, repo->getDocHreestrReisList());
        add(T::hreestrTicket, repo->getDocHreestrTicketList());
        add(T::hreestrConGroup, repo->getDocHreestrConGroupList());
        add(T::hreestrBox, repo->getDocHreestrBoxList());
        return out;
    }

    // Every row of each kind the downloads bring, field for field, by server
    // id; without the time of its last write here, which each write moves.
    std::map<int, std::map<qint64, Json>> rowsInFull()
    {
        std::map<int, std::map<qint64, Json>> out;
        const auto add = [&](IDocumentType kind, const auto &list) {
            std::map<qint64, Json> &rows = out[kind.value()];
            for (const auto &m : list) {
                Json row = m.toJson();
                row.erase("changeTimestamp");
                rows[m.serverId.value_or(-m.id)] = std::move(row);
            }
        };
        using T = IDocumentType;
        add(T::hreestr, repo->getDocHreestrList());
        add(T::ireestr, repo->getDocIreestrList());
        add(T::dreestr, repo->getDocDreestrList(std::nullopt));
        add(T::outcomeTask, repo->getDocOutcomeTaskList());
        add(T::prodIncome, repo->getDocProdIncomeList());
        add(T::prodincomeBox, repo->getDocProdincomeBoxList());
        add(T::inmove, repo->getDocInmoveList());
        add(T::inmoveBox, repo->getDocInmoveBoxList());
        add(T::outcome, repo->getDocOutcomeList());
        add(T::hreestrReis, repo->getDocHreestrReisList());
        add(T::hreestrTicket, repo->getDocHreestrTicketList());
        add(T::hreestrConGroup, repo->getDocHreestrConGroupList());
        add(T::hreestrBox, repo->getDocHreestrBoxList());
        return out;
    }

    // The next request of an operation is held until released.
    using Held = HeldRequest;
    std::shared_ptr<Held> holdNext(const QString &operation) { return holdNextRequest(server, operation); }
    bool waitHeld(const Held &held) { return QTest::qWaitFor([&] { return held.body.has_value(); }, 10000); }
    void release(Held &held) { held.answer(held.take(*held.body, server)); }

    std::shared_ptr<WpDocsStore> docs;
};

// Two documents of every kind the downloads bring, sent (the second of each
// with its own parents, so that rows of a kind are not one alone); a hard
// download keeps every row under its local id, rewritten with what the
// server changed, and removes only the row the server no longer holds.
TEST_F(WpDocsHardDownloadTest, hardDownloadOfEveryKind_keepsEveryLocalIdTheServerStillHolds)
{
    for (int round = 0; round < 2; ++round) {
        const qint64 journal = repo->addDocIreestr(shiftJournal());
        repo->addDocDreestr(closedDriverRegistry(900 + round));
        OutcomeModel shipment = closedShipment(70 + round);
        shipment.taskLocalId = repo->addDocOutcomeTask(shipmentOrder());
        repo->addDocOutcome(shipment);
        repo->addDocProdincomeBox(receiptBoxOf(receiptIn(journal, 80 + round)));
        repo->addDocInmoveBox(movementBoxOf(movementIn(journal, 90 + round)));
        const qint64 trip = tripIn(repo->addDocHreestr(shiftHarvestRegistry()), 30000 + round);
        repo->addOldDocHreestrTicket(ticketOf(trip));
        repo->addDocHreestrConGroup(conGroupOf(trip));
        repo->addDocHreestrBox(tripBoxOf(trip));
        ASSERT_NO_FATAL_FAILURE(sendAll());
    }
    ASSERT_NO_FATAL_FAILURE(download(false));
    const std::map<int, std::map<qint64, qint64>> before = rowsByKind();
    for (const auto &[kind, rows] : before) {
        EXPECT_EQ(rows.size(), 2u) << "kind " << kind;
        for (const auto &[serverId, localId] : rows)
            EXPECT_GT(serverId, 0) << "kind " << kind << " row " << localId << " was not sent";
    }
    // The office changes a shipment; the server no longer holds another
    // shipment this computer once had.
    const qint64 changedServerId = before.at(IDocumentType::outcome.value()).begin()->first;
    (*serverRecord("get_outcome_list", changedServerId))["_43"] = "ТТН-77";
    OutcomeModel gone = closedShipment(79);
    gone.serverId = 7777;
    gone.sendingTimestamp = clock.now();
    const qint64 goneId = repo->addDocOutcome(gone);
    repo->removeSendingShortQueueElementList([&] {
        QList<qint64> ids;
        for (const SendingQueueElementModel &entry : repo->getSendingShortQueue())
            ids.append(entry.id);
        return ids;
    }());

    ASSERT_NO_FATAL_FAILURE(download(true));
    EXPECT_EQ(rowsByKind(), before);
    EXPECT_EQ(repo->getDocOutcome(before.at(IDocumentType::outcome.value()).at(changedServerId))->ttnNumber,
              QStringLiteral("ТТН-77"));
    EXPECT_FALSE(repo->getDocOutcome(goneId)) << "the server no longer holds it and nothing waits for it";
}

// What only this computer knows of a document is in no record of the
// server's: the GUID its waybill prints, the site and the legal person it was
// made with, its posting record. A hard download of a server that changed
// nothing leaves every row of every kind as it was, field for field.
TEST_F(WpDocsHardDownloadTest, hardDownloadOfAnUnchangedServer_leavesEveryRowAsItWas)
{
    const qint64 journal = repo->addDocIreestr(shiftJournal());
    repo->addDocDreestr(closedDriverRegistry(900));
    OutcomeModel shipment = closedShipment(70);
    shipment.taskLocalId = repo->addDocOutcomeTask(shipmentOrder());
    shipment.barcode = QStringLiteral("5f0c2a8e-1d3b-4c6a-9e7f-2b4d6f8a0c1e");
    repo->addDocOutcome(shipment);
    repo->addDocProdincomeBox(receiptBoxOf(receiptIn(journal, 80)));
    repo->addDocInmoveBox(movementBoxOf(movementIn(journal, 90)));
    HreestrReisModel tripModel = closedTripIn(repo->addDocHreestr(shiftHarvestRegistry()), 30000);
    tripModel.barcode = QStringLiteral("8a1b3c5d-7e9f-4a2b-8c4d-6e8f0a2b4c6d");
    const qint64 trip = repo->addDocHreestrReis(tripModel);
    repo->addOldDocHreestrTicket(ticketOf(trip));
    repo->addDocHreestrConGroup(conGroupOf(trip));
    repo->addDocHreestrBox(tripBoxOf(trip));
    ASSERT_NO_FATAL_FAILURE(sendAll());
    ASSERT_NO_FATAL_FAILURE(download(false));
    ASSERT_EQ(repo->getDocOutcomeList().constFirst().barcode, shipment.barcode);
    ASSERT_EQ(repo->getDocHreestrReis(trip)->barcode, tripModel.barcode);
    const std::map<int, std::map<qint64, Json>> before = rowsInFull();

    ASSERT_NO_FATAL_FAILURE(download(true));
    const std::map<int, std::map<qint64, Json>> after = rowsInFull();
    for (const auto &[kind, rows] : before) {
        for (const auto &[serverId, row] : rows) {
            ASSERT_GT(serverId, 0) << "kind " << kind << " was not sent";
            const Json &now = after.at(kind).at(serverId);
            for (auto field = row.begin(); field != row.end(); ++field)
                EXPECT_EQ(now.value(field.key(), Json()), field.value()) << "kind " << kind << ", " << field.key();
        }
    }
}

// A page, a list or a child holds a local id it read before the hard
// download ran past its kind's step: a document saved from it afterwards
// reaches the server whatever names it, parent or its own row.
class HardDownloadSaveTest;
struct SavedFromAPage {
    const char *what;
    // Makes and sends what the page shows (its parents too); the local id it holds.
    std::function<qint64(HardDownloadSaveTest &)> make;
    // Reads what the page holds before the download; the save it makes later.
    std::function<std::function<void()>(HardDownloadSaveTest &, qint64 held)> readThenSave;
    // Checks that what was saved is on the server.
    std::function<void(HardDownloadSaveTest &, qint64 held)> reachedTheServer;
};

void PrintTo(const SavedFromAPage &c, std::ostream *os) { *os << c.what; }

class HardDownloadSaveTest : public WpDocsHardDownloadTest, public testing::WithParamInterface<SavedFromAPage> {
public:
    using WpDocsHardDownloadTest::docs;
    using WpDocsHardDownloadTest::movementIn;
    using WpDocsHardDownloadTest::receiptIn;
    using WpDocsHardDownloadTest::repo;
    using WpDocsHardDownloadTest::sent;
    using WpDocsHardDownloadTest::serverRecord;
    using WpDocsHardDownloadTest::tripIn;
    using StoresTest::conGroupOf;
    using StoresTest::movementBoxOf;
    using StoresTest::receiptBoxOf;
    using StoresTest::shiftHarvestRegistry;
    using StoresTest::shiftJournal;
    using StoresTest::shipmentOrder;
    using StoresTest::ticketOf;
    using StoresTest::tripBoxOf;
    // The saved document's record in the server's list names `value` under `key`.
    void expectOnServer(const char *list, std::optional<qint64> serverId, const char *key, const Json &value)
    {
        ASSERT_TRUE(serverId) << "the saved document never reached the server";
        const Json *record = serverRecord(list, *serverId);
        ASSERT_TRUE(record) << "no record " << *serverId << " in " << list;
        EXPECT_EQ(record->value(key, Json()), value) << record->dump();
    }
};

TEST_P(HardDownloadSaveTest, savedFromWhatWasReadBeforeAHardDownload_reachesTheServer)
{
    const SavedFromAPage &c = GetParam();
    const qint64 held = c.make(*this);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(download(false));
    const std::function<void()> save = c.readThenSave(*this, held);

    // The download runs past every document kind: its last list is held.
    const std::shared_ptr<Held> last = holdNext(QStringLiteral("get_harv_box_list"));
    auto hard = start(store->docsBaseSynchronize(true, true));
    ASSERT_TRUE(waitHeld(*last));
    clock.advanceMs(1000);
    save();
    release(*last);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hard->done; }, kTaskLimitMs));
    ASSERT_TRUE(valueOf(hard)) << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
    ASSERT_NO_FATAL_FAILURE(sendAll());
    c.reachedTheServer(*this, held);
}

using H = HardDownloadSaveTest;
std::string caseName(const testing::TestParamInfo<SavedFromAPage> &info)
{
    std::string name = info.param.what;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

// An edit of the row itself, from the model its page read: the comment of a
// weighing document, the receiving agent of an order, the stoper of a registry.
const SavedFromAPage kEdits[] = {
    {"shipment", [](H &t) { return t.sent(t.repo->addDocOutcome(closedShipment(61))); },
     [](H &t, qint64 id) -> std::function<void()> {
         OutcomeModel page = *t.repo->getDocOutcome(id);
         return [&t, page]() mutable {
             page.weightComment = QStringLiteral("после перезаписи");
             t.docs->updateDocOutcome(page, true, 1001, QStringLiteral("test"));
         };
     },
     [](H &t, qint64 id) {
         t.expectOnServer("get_outcome_list", t.repo->getDocOutcome(id)->serverId, "_57", "после перезаписи");
     }},
    {"receipt", [](H &t) { return t.sent(t.receiptIn(std::nullopt, 62)); },
     [](H &t, qint64 id) -> std::function<void()> {
         ProdIncomeModel page = *t.repo->getDocProdIncome(id);
         return [&t, page]() mutable {
             page.weightComment = QStringLiteral("после перезаписи");
             t.docs->updateDocProdIncome(page, true, 1001, QStringLiteral("test"));
         };
     },
     [](H &t, qint64 id) {
         t.expectOnServer("get_prod_income_list", t.repo->getDocProdIncome(id)->serverId, "_45", "после перезаписи");
     }},
    {"trip", [](H &t) { return t.sent(t.tripIn(t.repo->addDocHreestr(H::shiftHarvestRegistry()), 33000)); },
     [](H &t, qint64 id) -> std::function<void()> {
         HreestrReisModel page = *t.repo->getDocHreestrReis(id);
         return [&t, page]() mutable {
             page.weightComment = QStringLiteral("после перезаписи");
             t.docs->updateDocHreestrReis(page, true, 1001, QStringLiteral("test"));
         };
     },
     [](H &t, qint64 id) {
         t.expectOnServer("get_harv_party_list", t.repo->getDocHreestrReis(id)->serverId, "_37", "после перезаписи");
     }},
    {"shipment order", [](H &t) { return t.sent(t.repo->addDocOutcomeTask(H::shipmentOrder())); },
     [](H &t, qint64 id) -> std::function<void()> {
         OutcomeTaskModel page = *t.repo->getDocOutcomeTask(id);
         return [&t, page]() mutable {
             page.agnToId = 804;
             t.docs->updateDocOutcomeTask(page, 1001, QStringLiteral("test"));
         };
     },
     [](H &t, qint64 id) {
         t.expectOnServer("get_outcome_task_list_v2", t.repo->getDocOutcomeTask(id)->serverId, "_8", 804);
     }},
    {"harvest registry", [](H &t) { return t.sent(t.repo->addDocHreestr(H::shiftHarvestRegistry())); },
     [](H &t, qint64 id) -> std::function<void()> {
         HreestrModel page = *t.repo->getDocHreestr(id);
         return [&t, page]() mutable {
             page.stoperId = 805;
             t.docs->updateDocHreestr(page, 1001, QStringLiteral("test"));
         };
     },
     [](H &t, qint64 id) { t.expectOnServer("get_hreestr_list_v2", t.repo->getDocHreestr(id)->serverId, "_9", 805); }},
};
INSTANTIATE_TEST_SUITE_P(EditsOfEachKind, HardDownloadSaveTest, testing::ValuesIn(kEdits), caseName);

// A new child named by the parent's local id its page held, for every pair
// of the links table whose child is made here: the child's record names the
// parent's server id under `parentKey`.
SavedFromAPage childOf(const char *what, std::function<qint64(H &)> parent,
                       std::function<qint64(H &, qint64 parent)> addChild, const char *list, const char *parentKey,
                       std::function<std::optional<qint64>(H &, qint64 child)> childServerId,
                       std::function<std::optional<qint64>(H &, qint64 parent)> parentServerId)
{
    auto child = std::make_shared<qint64>(0);
    return {what, std::move(parent),
            [addChild, child](H &t, qint64 parentId) -> std::function<void()> {
                return [&t, addChild, child, parentId] { *child = addChild(t, parentId); };
            },
            [child, list, parentKey, childServerId, parentServerId](H &t, qint64 parentId) {
                const std::optional<qint64> named = parentServerId(t, parentId);
                ASSERT_TRUE(named);
                t.expectOnServer(list, childServerId(t, *child), parentKey, *named);
            }};
}

const SavedFromAPage kChildren[] = {
    childOf(
        "trip of a harvest registry", [](H &t) { return t.sent(t.repo->addDocHreestr(H::shiftHarvestRegistry())); },
        [](H &t, qint64 registry) { return t.tripIn(registry, 34000); }, "get_harv_party_list", "_1",
        [](H &t, qint64 id) { return t.repo->getDocHreestrReis(id)->serverId; },
        [](H &t, qint64 id) { return t.repo->getDocHreestr(id)->serverId; }),
    childOf(
        "shipment of an order", [](H &t) { return t.sent(t.repo->addDocOutcomeTask(H::shipmentOrder())); },
        [](H &t, qint64 order) {
            OutcomeModel m = closedShipment(63);
            m.taskLocalId = order;
            return t.repo->addDocOutcome(m);
        },
        "get_outcome_list", "_4", [](H &t, qint64 id) { return t.repo->getDocOutcome(id)->serverId; },
        [](H &t, qint64 id) { return t.repo->getDocOutcomeTask(id)->serverId; }),
    childOf(
        "receipt of a shift journal", [](H &t) { return t.sent(t.repo->addDocIreestr(H::shiftJournal())); },
        [](H &t, qint64 journal) { return t.receiptIn(journal, 64); }, "get_prod_income_list", "_33",
        [](H &t, qint64 id) { return t.repo->getDocProdIncome(id)->serverId; },
        [](H &t, qint64 id) { return t.repo->getDocIreestr(id)->serverId; }),
    childOf(
        "movement of a shift journal", [](H &t) { return t.sent(t.repo->addDocIreestr(H::shiftJournal())); },
        [](H &t, qint64 journal) { return t.movementIn(journal, 65); }, "get_inmove_list", "_33",
        [](H &t, qint64 id) { return t.repo->getDocInmove(id)->serverId; },
        [](H &t, qint64 id) { return t.repo->getDocIreestr(id)->serverId; }),
    childOf(
        "box of a trip", [](H &t) { return t.sent(t.tripIn(t.repo->addDocHreestr(H::shiftHarvestRegistry()), 35000)); },
        [](H &t, qint64 trip) { return t.repo->addDocHreestrBox(H::tripBoxOf(trip)); }, "get_harv_box_list", "_1",
        [](H &t, qint64 id) { return t.repo->getDocHreestrBox(id)->serverId; },
        [](H &t, qint64 id) { return t.repo->getDocHreestrReis(id)->serverId; }),
    childOf(
        "ticket of a trip", [](H &t) { return t.sent(t.tripIn(t.repo->addDocHreestr(H::shiftHarvestRegistry()), 36000)); },
        [](H &t, qint64 trip) { return t.repo->addOldDocHreestrTicket(H::ticketOf(trip)); }, "get_harv_ticket_list", "_1",
        [](H &t, qint64 id) { return t.repo->getDocHreestrTicket(id)->serverId; },
        [](H &t, qint64 id) { return t.repo->getDocHreestrReis(id)->serverId; }),
    childOf(
        "container group of a trip",
        [](H &t) { return t.sent(t.tripIn(t.repo->addDocHreestr(H::shiftHarvestRegistry()), 37000)); },
        [](H &t, qint64 trip) { return t.repo->addDocHreestrConGroup(H::conGroupOf(trip)); }, "get_harv_con_group_list",
        "_1", [](H &t, qint64 id) { return t.repo->getDocHreestrConGroup(id)->serverId; },
        [](H &t, qint64 id) { return t.repo->getDocHreestrReis(id)->serverId; }),
    childOf(
        "box of a receipt", [](H &t) { return t.sent(t.receiptIn(std::nullopt, 66)); },
        [](H &t, qint64 receipt) { return t.repo->addDocProdincomeBox(H::receiptBoxOf(receipt)); },
        "get_prodincome_box_list", "_1", [](H &t, qint64 id) { return t.repo->getDocProdincomeBox(id)->serverId; },
        [](H &t, qint64 id) { return t.repo->getDocProdIncome(id)->serverId; }),
    childOf(
        "box of a movement", [](H &t) { return t.sent(t.movementIn(std::nullopt, 67)); },
        [](H &t, qint64 movement) { return t.repo->addDocInmoveBox(H::movementBoxOf(movement)); }, "get_inmove_list_box",
        "_1", [](H &t, qint64 id) { return t.repo->getDocInmoveBox(id)->serverId; },
        [](H &t, qint64 id) { return t.repo->getDocInmove(id)->serverId; }),
};
INSTANTIATE_TEST_SUITE_P(ChildrenOfEachPair, HardDownloadSaveTest, testing::ValuesIn(kChildren), caseName);

// A document the server no longer holds and nothing here waits for goes
// with a hard download; a save from a page that read it before fails with
// words that say so, and writes nothing.
TEST_F(WpDocsHardDownloadTest, saveOfADocumentAHardDownloadRemoved_failsLoudly)
{
    const qint64 id = sent(repo->addDocOutcome(closedShipment(68)));
    ASSERT_NO_FATAL_FAILURE(download(false));
    const OutcomeModel page = *repo->getDocOutcome(id);
    Json &records = server.store().value(QStringLiteral("get_outcome_list"));
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&](const Json &r) { return r.value("_0", Json()) == *page.serverId; }),
                  records.end());
    ASSERT_NO_FATAL_FAILURE(download(true));
    ASSERT_FALSE(repo->getDocOutcome(id));

    OutcomeModel edited = page;
    edited.weightComment = QStringLiteral("после удаления");
    try {
        docs->updateDocOutcome(edited, true, 1001, QStringLiteral("test"));
        ADD_FAILURE() << "the save of a row that is gone said nothing";
    } catch (const DocumentGoneError &e) {
        EXPECT_EQ(e.kind(), IDocumentType::outcome.value());
        EXPECT_EQ(e.localId(), id);
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Документа нет на этом компьютере")))
            << e.what();
    }
    EXPECT_FALSE(repo->getDocOutcome(id));
    EXPECT_TRUE(repo->getSendingShortQueue().isEmpty());
    EXPECT_FALSE(repo->getModDocUpdateFromDoc(id, IDocumentType::outcome));
}

// How the newest driver registry goes: the office deletes it and a download
// takes that, or the server no longer lists it and a hard download takes
// that, or a draft of it is deleted here.
enum class RegistryGone { download, hardDownload, draftDeleted };

// The next registry made here takes an id never given before, and reaches the
// server; a save from a page that still holds the removed one finds it gone
// and leaves the new one as it is.
TEST_F(WpDocsHardDownloadTest, registryMadeAfterTheNewestWent_takesANewIdThatAPageOfTheOldOneNeverWrites)
{
    qint64 number = 10;
    for (const RegistryGone way : {RegistryGone::download, RegistryGone::hardDownload, RegistryGone::draftDeleted}) {
        SCOPED_TRACE(int(way));
        sent(repo->addDocDreestr(closedDriverRegistry(++number)));
        DreestrModel held;
        if (way == RegistryGone::draftDeleted) {
            DreestrModel draft = closedDriverRegistry(++number);
            draft.status = DocStatuses::draft;
            held = *repo->getDocDreestr(repo->addDocDreestr(draft));
            docs->removeDocDreestrList({held.id});
        } else {
            held = *repo->getDocDreestr(sent(repo->addDocDreestr(closedDriverRegistry(++number))));
            ASSERT_TRUE(held.serverId);
            ASSERT_NO_FATAL_FAILURE(download(false));
            Json &records = server.store().value(QStringLiteral("get_driver_reestr_list"));
            const auto record = std::find_if(records.begin(), records.end(),
                                             [&](const Json &r) { return r.value("_0", Json()) == *held.serverId; });
            ASSERT_NE(record, records.end());
            if (way == RegistryGone::download)
                (*record)["_"] = "D";
            else
                records.erase(record);
            ASSERT_NO_FATAL_FAILURE(download(way == RegistryGone::hardDownload));
        }
        ASSERT_FALSE(repo->getDocDreestr(held.id));

        const qint64 next = sent(repo->addDocDreestr(closedDriverRegistry(++number)));
        EXPECT_GT(next, held.id);
        const DreestrModel fresh = *repo->getDocDreestr(next);
        EXPECT_TRUE(fresh.serverId);

        DreestrModel edited = held;
        edited.docNum = 999;
        EXPECT_THROW(docs->updateDocDreestr(edited, 1001, QStringLiteral("test")), DocumentGoneError);
        EXPECT_EQ(*repo->getDocDreestr(next), fresh);
        EXPECT_FALSE(repo->getDocDreestr(held.id));
    }
}

} // namespace
} // namespace vm::test
