// Creates of every kind the point makes whose connection closes before the
// answer's header after the server took them: the client never sends the
// create again, its queue entry keeps the mark that it may have reached the
// server, and the sender's next steps leave one server record, one local row
// holding its server id and its posting sent once.

#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_store/wp_store.h"

#include "stores_test_support.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <functional>

namespace vm::test {
namespace {

class WpDocsCutConnectionTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        server.store().now = [this] { return clock.now().toQDateTime(); };
        // Where the stand-in lists the drivers and parties made here.
        server.store().seed(R"({"get_drivers": [], "get_parties": []})");
        addDreestrNumbering();
    }

    qsizetype shortQueue() { return repo->getSendingShortQueue().size(); }
    qsizetype longQueue() { return repo->getSendingQueue().size(); }

    // A document sent the ordinary way, as the parent of the one under test.
    qint64 sent(qint64 id)
    {
        EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        return id;
    }
    // A closed trip of a registry sent first.
    qint64 closedTrip(double brutto)
    {
        return repo->addDocHreestrReis(closedTripIn(sent(repo->addDocHreestr(shiftHarvestRegistry())), brutto));
    }
    qint64 sentTrip(double brutto) { return sent(closedTrip(brutto)); }
    // The drivers (or parties) this computer knows: those made here, and the
    // listed ones no row made here is.
    template <class MadeHere, class Listed>
    static qsizetype madeHereAndListed(const QList<MadeHere> &madeHere, const QList<Listed> &listed)
    {
        QSet<qint64> sent;
        for (const MadeHere &m : madeHere) {
            if (m.serverId)
                sent.insert(*m.serverId);
        }
        return madeHere.size()
               + std::count_if(listed.cbegin(), listed.cend(), [&](const Listed &l) { return !sent.contains(l.id); });
    }
    qint64 receipt(qint64 number)
    {
        ProdIncomeModel m = closedReceipt(number);
        m.id = repo->addDocProdIncome(m);
        repo->updateDocProdIncome(m, true);
        return m.id;
    }
};

TEST_F(WpDocsCutConnectionTest, createTakenAndItsConnectionCut_isNeverSentTwice_andEndsOneDocument)
{
    struct Kind {
        const char *what;
        IDocumentType kind;
        const char *create;
        // Where the server keeps what the create made.
        const char *list;
        // Makes the document, its parents sent first; its local id.
        std::function<qint64()> make;
        std::function<std::optional<qint64>(qint64 id)> serverId;
        std::function<qsizetype()> localCount;
        // The member of the server's record that shows the posting, for a
        // kind the weigher posts on closing.
        const char *posted = nullptr;
        // A driver or party made here: once the references list it, its own
        // row goes and the listed one is it.
        bool listedOnceSent = false;
    };
    const Kind kinds[] = {
        {"shipment", IDocumentType::outcome, "create_outcome", "get_outcome_list",
         [this] { return repo->addDocOutcome(closedShipment(31)); },
         [this](qint64 id) { return repo->getDocOutcome(id)->serverId; },
         [this] { return repo->getDocOutcomeList().size(); }, "_23"},
        {"receipt", IDocumentType::prodIncome, "create_prod_income", "get_prod_income_list",
         [this] { return receipt(32); }, [this](qint64 id) { return repo->getDocProdIncome(id)->serverId; },
         [this] { return repo->getDocProdIncomeList().size(); }, "_14"},
        {"movement", IDocumentType::inmove, "create_inmove", "get_inmove_list",
         [this] { return repo->addDocInmove(closedMovement(33)); },
         [this](qint64 id) { return repo->getDocInmove(id)->serverId; },
         [this] { return repo->getDocInmoveList().size(); }, "_19"},
        {"harvest trip", IDocumentType::hreestrReis, "create_hreestr_reis", "get_harv_party_list",
         [this] { return closedTrip(30000); },
         [this](qint64 id) { return repo->getDocHreestrReis(id)->serverId; },
         [this] { return repo->getDocHreestrReisList().size(); }, "_16"},
        {"ticket", IDocumentType::hreestrTicket, "create_hreestr_ticket", "get_harv_ticket_list",
         [this] { return repo->addOldDocHreestrTicket(ticketOf(sentTrip(31000))); },
         [this](qint64 id) { return repo->getDocHreestrTicket(id)->serverId; },
         [this] { return repo->getDocHreestrTicketList().size(); }},
        {"trip box", IDocumentType::hreestrBox, "create_hreestr_box", "get_harv_box_list",
         [this] { return repo->addDocHreestrBox(tripBoxOf(sentTrip(32000))); },
         [this](qint64 id) { return repo->getDocHreestrBox(id)->serverId; },
         [this] { return repo->getDocHreestrBoxList().size(); }},
        {"container group", IDocumentType::hreestrConGroup, "create_hreestr_con_group", "get_harv_con_group_list",
         [this] {
             addContainerType();
             return repo->addDocHreestrConGroup(conGroupOf(sentTrip(33000)));
         },
         [this](qint64 id) { return repo->getDocHreestrConGroup(id)->serverId; },
         [this] { return repo->getDocHreestrConGroupList().size(); }},
        {"receipt box", IDocumentType::prodincomeBox, "create_prodincome_box", "get_prodincome_box_list",
         [this] { return repo->addDocProdincomeBox(receiptBoxOf(sent(receipt(34)))); },
         [this](qint64 id) { return repo->getDocProdincomeBox(id)->serverId; },
         [this] { return repo->getDocProdincomeBoxList().size(); }},
        {"movement box", IDocumentType::inmoveBox, "create_inmove_box", "get_inmove_list_box",
         [this] { return repo->addDocInmoveBox(movementBoxOf(sent(repo->addDocInmove(closedMovement(35))))); },
         [this](qint64 id) { return repo->getDocInmoveBox(id)->serverId; },
         [this] { return repo->getDocInmoveBoxList().size(); }},
        {"harvest registry", IDocumentType::hreestr, "create_hreestr", "get_hreestr_list_v2",
         [this] { return repo->addDocHreestr(shiftHarvestRegistry()); },
         [this](qint64 id) { return repo->getDocHreestr(id)->serverId; },
         [this] { return repo->getDocHreestrList().size(); }},
        {"driver registry", IDocumentType::dreestr, "create_driver_reestr", "get_driver_reestr_list",
         [this] {
             DreestrModel m = knownDriverRegistry(0);
             m.serverId = std::nullopt;
             m.docType = kDreestrKind;
             m.docNum = 501;
             // An open registry goes once it is closed.
             m.id = repo->addDocDreestr(m);
             m.status = DocStatuses::closed;
             repo->updateDocDreestr(m);
             return m.id;
         },
         [this](qint64 id) { return repo->getDocDreestr(id)->serverId; },
         [this] { return repo->getDocDreestrList(std::nullopt).size(); }},
        {"shift registry", IDocumentType::ireestr, "create_inmove_reestr", "get_ireestr_list_v2",
         [this] { return repo->addDocIreestr(shiftJournal()); },
         [this](qint64 id) { return repo->getDocIreestr(id)->serverId; },
         [this] { return repo->getDocIreestrList().size(); }},
        {"shipment order", IDocumentType::outcomeTask, "create_outcome_task", "get_outcome_task_list_v2",
         [this] { return repo->addDocOutcomeTask(shipmentOrder()); },
         [this](qint64 id) { return repo->getDocOutcomeTask(id)->serverId; },
         [this] { return repo->getDocOutcomeTaskList().size(); }},
        {"new driver", IDocumentType::newDriver, "create_driver", "get_drivers",
         [this] {
             NewDriverModel m;
             m.fio = QStringLiteral("Сидоров С.С.");
             m.agnId = 6;
             m.licSer = QStringLiteral("61 12");
             m.licNumber = QStringLiteral("345678");
             m.licDate = DateTime::fromParts(2019, 4, 12);
             return repo->addNewDriver(m);
         },
         [this](qint64 id) { return repo->getNewDriver(id)->serverId; },
         [this] { return madeHereAndListed(repo->getNewDrivers(), repo->getDrivers()); }, nullptr, true},
        {"new party", IDocumentType::newParty, "create_party", "get_parties",
         [this] {
             NewPartyModel m;
             m.jurpersonId = 5;
             m.agnId = 6;
             m.fondId = 7;
             m.incomeDate = DateTime::fromParts(2024, 5, 10);
             return repo->addNewParty(m);
         },
         [this](qint64 id) { return repo->getNewParty(id)->serverId; },
         [this] { return madeHereAndListed(repo->getNewParties(), repo->getParties()); }, nullptr, true},
    };
    // One kind at a time: a failed check ends its own case, not the table.
    const auto cutAndSettled = [&](const Kind &kind) {
        const QString create = QString::fromLatin1(kind.create);
        const QString list = QString::fromLatin1(kind.list);
        const qint64 id = kind.make();
        if (kind.posted) {
            repo->addModIntroduce(ModIntroduceModel{.docType = kind.kind,
                                                    .docLocalId = id,
                                                    .introduceDirection = true,
                                                    .createTimestamp = clock.now()});
        }
        const qsizetype recordsBefore = qsizetype(server.store().value(list).size());
        const qsizetype rowsBefore = kind.localCount();
        const qsizetype createsBefore = operations().count(create);
        const qsizetype postingsBefore = operations().count(QStringLiteral("introduce_doc"));

        server.cutAfterTaking(create);
        EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
        EXPECT_EQ(operations().count(create) - createsBefore, 1) << "the client sent the create again";
        ASSERT_EQ(qsizetype(server.store().value(list).size()), recordsBefore + 1);
        ASSERT_FALSE(kind.serverId(id));
        const QList<SendingAttemptModel> marks = repo->getSendingAttempts(kind.kind);
        const auto mark = std::find_if(marks.cbegin(), marks.cend(),
                                       [&](const SendingAttemptModel &m) { return m.docLocalId == id; });
        ASSERT_NE(mark, marks.cend()) << "the queue entry lost the mark that the create may have reached the server";
        EXPECT_TRUE(mark->endTimestamp);
        EXPECT_EQ(mark->bodies.size(), 1) << "the mark keeps what the create carried";

        clock.advanceMs(1000);
        EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        const std::optional<qint64> serverId = kind.serverId(id);
        ASSERT_TRUE(serverId);
        clock.advanceMs(1000);
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())))
            << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));

        EXPECT_EQ(operations().count(create) - createsBefore, 1);
        EXPECT_EQ(qsizetype(server.store().value(list).size()), recordsBefore + 1);
        EXPECT_EQ(kind.localCount(), rowsBefore);
        if (!kind.listedOnceSent) {
            EXPECT_EQ(kind.serverId(id), serverId);
        }
        const Json &record = server.store().value(list).back();
        EXPECT_EQ(record["_0"], *serverId);
        if (kind.posted) {
            EXPECT_EQ(operations().count(QStringLiteral("introduce_doc")) - postingsBefore, 1);
            EXPECT_EQ(record[kind.posted], 1);
            const std::optional<ModIntroduceModel> posting = repo->getModIntroduceFromDoc(id, kind.kind);
            ASSERT_TRUE(posting);
            EXPECT_TRUE(posting->sendingTimestamp);
            EXPECT_FALSE(posting->error);
        }
        EXPECT_EQ(shortQueue(), 0);
        EXPECT_EQ(longQueue(), 0);
        EXPECT_TRUE(repo->getSendingAttempts(kind.kind).isEmpty());
    };
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.what);
        cutAndSettled(kind);
    }
}

// A tare entry has no list on the server that a download could search: the
// client still never sends its create again when the connection is cut after
// the server took it, the entry keeps its mark, and the sender's next step
// creates it again, the one way it reaches the server known here.
TEST_F(WpDocsCutConnectionTest, tareEntryTakenAndItsConnectionCut_isNotSentAgainByTheClient)
{
    const qint64 id = repo->addDocTara(tareEntry(clock.now()), settingsStore->docs().taraMaxAge);
    const QString create = QStringLiteral("create_tw");

    server.cutAfterTaking(create);
    EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize())));
    EXPECT_EQ(operations().count(create), 1) << "the client sent the create again";
    ASSERT_EQ(server.store().value(create).size(), 1u);
    ASSERT_FALSE(repo->getDocTara(id)->serverId);
    const QList<SendingAttemptModel> marks = repo->getSendingAttempts(IDocumentType::tara);
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks.front().docLocalId, id);
    EXPECT_TRUE(marks.front().endTimestamp);

    clock.advanceMs(1000);
    EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    EXPECT_EQ(operations().count(create), 2);
    ASSERT_TRUE(repo->getDocTara(id)->serverId);
    EXPECT_EQ(server.store().value(create).back()["id"], *repo->getDocTara(id)->serverId);
    EXPECT_EQ(repo->getDocTaraAllList().size(), 1);
    EXPECT_EQ(shortQueue(), 0);
    EXPECT_EQ(longQueue(), 0);
    EXPECT_TRUE(repo->getSendingAttempts(IDocumentType::tara).isEmpty());
}

} // namespace
} // namespace vm::test
