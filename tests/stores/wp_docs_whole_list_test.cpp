// Only a whole list tells that the server no longer holds a document: one
// whose answer says something went wrong ("errorMessage"), or one cut short,
// settles no deletion whose answer was lost, and a hard download removes no
// row by it.

#include "domain/enums/periodicity.h"
#include "domain/store/wp_store/outbox.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_store/wp_store.h"

#include "stores_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace vm::test {
namespace {

class WpDocsWholeListTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        server.store().now = [this] { return clock.now().toQDateTime(); };
        server.store().listsSinceStartDate = true;
        settings.m_global.docsBaseFullSyncTimestamp = clock.now().addSeconds(-60);
        settings.m_connection.docsBaseFullSyncPeriodicity = Periodicity::daily;
        runVoid(settingsStore->realoadSettings({.all = true}));
        ASSERT_NO_FATAL_FAILURE(signInAsAdministrator());
    }

    bool send() { return valueOf(run(store->docsShortSendingSynchronize())); }
    qint64 sent(qint64 id)
    {
        EXPECT_TRUE(send()) << qPrintable(errDescription(store->docsSender().exception()));
        return id;
    }
    bool download(bool hard = false)
    {
        return valueOf(run(store->docsBaseSynchronize(hard, hard)));
    }
    int count(const QString &operation) const { return int(operations().count(operation)); }
    Json *serverRecord(const char *list, qint64 serverId)
    {
        for (Json &record : server.store().value(QString::fromLatin1(list))) {
            if (record["_0"] == serverId)
                return &record;
        }
        return nullptr;
    }
    // The next answer of the list, with the record of `serverId` left out and
    // the answer marred as `mar` does it.
    void marNextList(const char *list, qint64 serverId, std::function<StandInReply(Json answer)> mar)
    {
        const QString operation = QString::fromLatin1(list);
        server.wrap(operation, [operation, serverId, mar](const Json &body, CentralServerStandIn &s,
                                                          const CentralServerStandIn::Handler &take,
                                                          CentralServerStandIn::Responder answer) {
            s.unwrap(operation);
            Json whole = Json::parse(take(body, s).body.toStdString());
            Json &docs = whole[operation == QStringLiteral("get_inmove_list_box") ? "inmove_box" : "docs"];
            docs.erase(std::remove_if(docs.begin(), docs.end(), [&](const Json &r) { return r["_0"] == serverId; }),
                       docs.end());
            answer(mar(std::move(whole)));
        });
    }
};

struct Mar {
    const char *what;
    std::function<StandInReply(Json answer)> apply;
};

// The ways an answer is not whole: the server says something went wrong
// beside its records, or the answer stops before its end.
const Mar kMars[] = {
    {"an error text beside the records",
     [](Json answer) {
         answer["errorMessage"] = "ORA-01013: пользователь запросил отмену текущей операции";
         return StandInReply::json(answer);
     }},
    {"an error text beside no record",
     [](Json answer) {
         answer["docs"] = Json::array();
         answer["errorMessage"] = "Превышено время ожидания";
         return StandInReply::json(answer);
     }},
    {"cut short before its closing brace",
     [](Json answer) {
         StandInReply reply = StandInReply::json(answer);
         reply.cutAt = reply.body.size() - 1;
         return reply;
     }},
    {"cut short in its list",
     [](Json answer) {
         StandInReply reply = StandInReply::json(answer);
         reply.cutAt = reply.body.indexOf('[') + 1;
         return reply;
     }},
};

// A deletion of each kind the point deletes never reached the server (its
// request was lost on the way), so the server still holds the document. The
// next download asks the kind whole, and the answer lacks the document but is
// not whole: the deletion still waits and the document is not taken as gone.
// The download after it, whole, lists the document: the deletion goes again
// and reaches the server once.
TEST_F(WpDocsWholeListTest, deletionWhoseRequestWasLost_isNotSettledByAListThatIsNotWhole)
{
    struct Kind {
        const char *what;
        IDocumentType type;
        const char *list;
        std::function<qint64(qint64 number)> make;   // sent, its local id
        std::function<void(qint64 id)> remove;
        std::function<std::optional<qint64>(qint64 id)> serverId;
    };
    const Kind kinds[] = {
        {"shipment", IDocumentType::outcome, "get_outcome_list",
         [this](qint64 n) { return sent(repo->addDocOutcome(closedShipment(n))); },
         [this](qint64 id) { repo->removeDocOutcomeList(QList<qint64>{id}); },
         [this](qint64 id) { return repo->getDocOutcome(id)->serverId; }},
        {"receipt", IDocumentType::prodIncome, "get_prod_income_list",
         [this](qint64 n) {
             ProdIncomeModel receipt = closedReceipt(n);
             receipt.id = repo->addDocProdIncome(receipt);
             repo->updateDocProdIncome(receipt, true);
             return sent(receipt.id);
         },
         [this](qint64 id) { repo->removeDocProdIncomeList(QList<qint64>{id}); },
         [this](qint64 id) { return repo->getDocProdIncome(id)->serverId; }},
        {"movement", IDocumentType::inmove, "get_inmove_list",
         [this](qint64 n) { return sent(repo->addDocInmove(closedMovement(n))); },
         [this](qint64 id) { repo->removeDocInmoveList(QList<qint64>{id}); },
         [this](qint64 id) { return repo->getDocInmove(id)->serverId; }},
        {"harvest trip", IDocumentType::hreestrReis, "get_harv_party_list",
         [this](qint64 n) {
             const qint64 journal = sent(repo->addDocHreestr(shiftHarvestRegistry()));
             return sent(repo->addDocHreestrReis(closedTripIn(journal, 30000 + double(n))));
         },
         [this](qint64 id) { repo->removeDocHreestrReisList(QList<qint64>{id}); },
         [this](qint64 id) { return repo->getDocHreestrReis(id)->serverId; }},
    };
    const QString deletion = QStringLiteral("delete_doc");
    qint64 number = 500;
    for (const Mar &mar : kMars) {
        for (const Kind &kind : kinds) {
            SCOPED_TRACE(std::string(kind.what) + ", " + mar.what);
            const qint64 id = kind.make(++number);
            const std::optional<qint64> serverId = kind.serverId(id);
            ASSERT_TRUE(serverId);
            clock.advanceMs(60000);
            ASSERT_TRUE(download()) << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
            clock.advanceMs(60000);
            kind.remove(id);
            const int before = count(deletion);
            server.wrap(deletion, [deletion](const Json &, CentralServerStandIn &s, const CentralServerStandIn::Handler &,
                                             CentralServerStandIn::Responder answer) {
                s.unwrap(deletion);
                answer(StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out")));
            });
            EXPECT_FALSE(send());
            ASSERT_EQ((*serverRecord(kind.list, *serverId))["_"], "I") << "the server never took the deletion";

            clock.advanceMs(60000);
            marNextList(kind.list, *serverId, mar.apply);
            run(store->docsBaseSynchronize());
            EXPECT_TRUE(store->outbox().deletionWaits(kind.type)) << "settled by a list that is not whole";
            EXPECT_TRUE(repo->getModDocDeleteFromDoc(id, kind.type));

            clock.advanceMs(60000);
            ASSERT_TRUE(download()) << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
            clock.advanceMs(1000);
            EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
                << qPrintable(errDescription(store->docsSender().exception()));
            EXPECT_TRUE(send()) << qPrintable(errDescription(store->docsSender().exception()));
            EXPECT_EQ(count(deletion), before + 2) << "the deletion went again, once";
            EXPECT_EQ((*serverRecord(kind.list, *serverId))["_"], "D") << "the server holds the document no more";
            EXPECT_FALSE(store->outbox().deletionWaits(kind.type));
            EXPECT_EQ(repo->getSendingShortQueue().size() + repo->getSendingQueue().size(), 0);
        }
    }
}

// A hard download whose shipments' answer is not whole removes no shipment
// it lacks: the server still holds it. The administrators' log names the
// server's words where it gave some.
TEST_F(WpDocsWholeListTest, hardDownloadOfAListThatIsNotWhole_removesNoRowItLacks)
{
    qint64 number = 600;
    for (const Mar &mar : kMars) {
        SCOPED_TRACE(mar.what);
        const qint64 id = sent(repo->addDocOutcome(closedShipment(++number)));
        const qint64 serverId = *repo->getDocOutcome(id)->serverId;
        clock.advanceMs(60000);
        ASSERT_TRUE(download()) << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
        clock.advanceMs(60000);
        marNextList("get_outcome_list", serverId, mar.apply);
        const qsizetype logBefore = store->admLog().size();
        run(store->docsBaseSynchronize(true, true));
        EXPECT_TRUE(repo->getDocOutcome(id)) << "removed by a list that is not whole";
        const QString log = store->admLog().mid(logBefore).join(u'\n');
        if (std::string_view(mar.what).starts_with("an error text")) {
            EXPECT_TRUE(log.contains(QString::fromUtf8("outcome: сервер сообщил об ошибке (")))
                << qPrintable(log);
        }
    }
}

} // namespace
} // namespace vm::test
