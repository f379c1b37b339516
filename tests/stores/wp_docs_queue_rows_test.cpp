// What the document downloads and sends do with sending-queue rows this
// build cannot take as they stand (a newer build's changes, damaged request
// bodies) and with the search for creates whose answer was lost: such a row
// is left as it is and named, and nothing of it stops the rest.

#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_store/wp_store.h"

#include "stores_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vm::test {
namespace {

class WpDocsQueueRowsTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        server.store().now = [this] { return clock.now().toQDateTime(); };
        server.store().seed(R"({"get_drivers": [], "get_parties": []})");
    }

    qsizetype shortQueue() { return repo->getSendingShortQueue().size(); }
    qsizetype longQueue() { return repo->getSendingQueue().size(); }
    bool send() { return valueOf(run(store->docsShortSendingSynchronize())); }
    bool download()
    {
        const bool ok = valueOf(run(store->docsBaseSynchronize()));
        EXPECT_TRUE(ok) << qPrintable(errDescription(store->docsLoader().docBaseSyncException.value()));
        return ok;
    }
};

// Changes of kinds this build does not know, queued by a newer build that
// wrote the file (kinds 27 and 40, in either queue): every send and download
// passes them by and leaves them as they are, for the build that knows them,
// and the download names each among the records that need attention; the
// shipments around them go.
TEST_F(WpDocsQueueRowsTest, queuedChangesOfKindsThisBuildDoesNotKnow_areLeftForTheBuildThatKnowsThemAndNamed)
{
    const qint64 before = repo->addDocOutcome(closedShipment(201));
    raw().exec("INSERT INTO sys_sending_short_queue (doc_type, doc_local_id, create_timestamp) VALUES (27, 5, 0)");
    raw().exec("INSERT INTO sys_sending_queue (doc_type, doc_local_id, create_timestamp, attempt_timestamp) "
               "VALUES (40, 8, 0, 100)");
    const auto rows = [&] {
        QStringList out;
        for (const char *table : {"sys_sending_short_queue", "sys_sending_queue"}) {
            db::Query q = raw().query(std::string("SELECT id, quote(doc_local_id) || quote(create_timestamp) || "
                                                  "quote(attempt_timestamp) FROM ")
                                          + table + " WHERE doc_type IN (27, 40) ORDER BY id",
                                      {});
            while (q.next())
                out.append(QString::number(q.int64(0)) + u' ' + q.text(1));
        }
        return out;
    };
    const QStringList kept = rows();
    ASSERT_EQ(kept.size(), 2);
    const qint64 after = repo->addDocOutcome(closedShipment(202));

    EXPECT_TRUE(send()) << qPrintable(errDescription(store->docsSender().exception()));
    EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize())))
        << qPrintable(errDescription(store->docsLoader().docBaseSyncException.value()));
    EXPECT_TRUE(repo->getDocOutcome(before)->serverId);
    EXPECT_TRUE(repo->getDocOutcome(after)->serverId);
    ASSERT_EQ(rows(), kept);
    const QStringList named = store->docsLoader().unstoredRecords.value();
    const auto ids = [&](const char *table) {
        return std::get<qint64>(
            raw().scalar((std::string("SELECT id FROM ") + table + " WHERE doc_type IN (27, 40)").c_str()));
    };
    for (const QString &text :
         {QString::fromUtf8("Запись очереди на отправку № %1 (документ №5): изменение вида 27 этой сборке "
                            "неизвестно; она оставлена как есть для сборки, которая его знает")
              .arg(ids("sys_sending_short_queue")),
          QString::fromUtf8("Запись долгосрочной очереди на отправку № %1 (документ №8): изменение вида 40 этой "
                            "сборке неизвестно; она оставлена как есть для сборки, которая его знает")
              .arg(ids("sys_sending_queue"))})
        EXPECT_TRUE(named.contains(text)) << qPrintable(named.join(u'\n'));
    EXPECT_EQ(shortQueue() + longQueue(), 0);
}

// A shipment order whose create the server took without its answer
// arriving, the request body kept with its mark damaged (a cell of the
// queue's bodies that is no list, a body that is no JSON or not the order's,
// one nested past any reader): the download passes that body by in the
// search for lost creates and names it, the rest of the download goes, and
// the order, still as it was sent, takes the server's record.
TEST_F(WpDocsQueueRowsTest, aKeptRequestBodyThatDoesNotRead_isPassedByInTheSearchForLostCreatesAndNamed)
{
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    struct Damage {
        const char *what;
        QString cell;
    };
    const Damage damages[] = {
        {"no JSON", QStringLiteral("{не JSON")},
        {"no list", QStringLiteral("{\"a\": 1}")},
        {"a body that is a number", QStringLiteral("[5]")},
        {"a body that is no JSON", QStringLiteral("[\"{\\\"_1\\\": \"]")},
        {"a body that is a list", QStringLiteral("[\"[1, 2]\"]")},
        {"a body that is null", QStringLiteral("[\"null\"]")},
        {"a body whose member is of another type", QStringLiteral("[\"{\\\"materialId\\\": \\\"семьсот\\\"}\"]")},
        {"a body nested past any reader", QString::fromStdString("[\"{\\\"materialId\\\": " + deep + "}\"]")},
        {"a cell nested past any reader", QString::fromStdString(deep)},
    };
    qint64 material = 960;
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        OutcomeTaskModel order = shipmentOrder();
        order.materialId = ++material;
        const qint64 id = repo->addDocOutcomeTask(order);
        const QString create = QStringLiteral("create_outcome_task");
        server.wrap(create, [create](const Json &body, CentralServerStandIn &s, const CentralServerStandIn::Handler &take,
                                     CentralServerStandIn::Responder answer) {
            s.unwrap(create);
            take(body, s);
            answer(StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out")));
        });
        EXPECT_FALSE(send());
        const qint64 serverId =
            server.store().value(QStringLiteral("get_outcome_task_list_v2")).back()["_0"].get<qint64>();
        ASSERT_EQ(raw().exec("UPDATE sys_sending_queue SET attempt_bodies = ? WHERE doc_type = 20 AND doc_local_id = ?",
                             {d.cell, id})
                      + raw().exec("UPDATE sys_sending_short_queue SET attempt_bodies = ? WHERE doc_type = 20 AND "
                                   "doc_local_id = ?",
                                   {d.cell, id}),
                  1);

        clock.advanceMs(60000);
        ASSERT_TRUE(download());
        EXPECT_EQ(repo->getDocOutcomeTask(id)->serverId, serverId);
        const QString named = QString::fromUtf8("Отправленные данные документа (вид документа 20, №%1) не читаются и "
                                                "не учтены при поиске его записи на сервере")
                                  .arg(id);
        const QStringList attention = store->docsLoader().unstoredRecords.value();
        EXPECT_TRUE(std::ranges::any_of(attention, [&](const QString &t) { return t.startsWith(named); }))
            << qPrintable(attention.join(u'\n'));
        EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        EXPECT_EQ(shortQueue() + longQueue(), 0);
        EXPECT_EQ(server.store().value(QStringLiteral("get_outcome_task_list_v2")).back()["_0"], serverId)
            << "the order is not created again";
    }
}

// Two parties made here alike in all their create sends (two lots of one
// farm on one day): the first sent, and then still marked as a kill between
// storing its server id and removing its entry leaves it; the second's
// create taken and its answer lost. The reference lists give the second its
// record, and the first keeps its own.
TEST_F(WpDocsQueueRowsTest, aPartyMadeHereThatHoldsItsServerId_takesNoOtherListedRecord)
{
    NewPartyModel party;
    party.jurpersonId = 5;
    party.agnId = 6;
    party.fondId = 7;
    party.incomeDate = DateTime::fromParts(2024, 5, 3);
    const qint64 first = repo->addNewParty(party);
    EXPECT_TRUE(send()) << qPrintable(errDescription(store->docsSender().exception()));
    const std::optional<qint64> firstServerId = repo->getNewParty(first)->serverId;
    ASSERT_TRUE(firstServerId);

    const qint64 second = repo->addNewParty(party);
    const QString create = QStringLiteral("create_party");
    server.wrap(create, [create](const Json &body, CentralServerStandIn &s, const CentralServerStandIn::Handler &take,
                                 CentralServerStandIn::Responder answer) {
        s.unwrap(create);
        take(body, s);
        answer(StandInReply::failure(504, std::nullopt, QStringLiteral("Gateway Time-out")));
    });
    EXPECT_FALSE(send());
    ASSERT_FALSE(repo->getNewParty(second)->serverId);
    const Json &listed = server.store().value(QStringLiteral("get_parties"));
    ASSERT_EQ(listed.size(), 2u);
    const qint64 secondServerId = listed.back()["_0"].get<qint64>();
    ASSERT_NE(secondServerId, *firstServerId);
    raw().exec("INSERT INTO sys_sending_short_queue (doc_type, doc_local_id, create_timestamp, attempt_timestamp) "
               "VALUES (1, ?, 0, 100)",
               {first});
    ASSERT_EQ(repo->getSendingAttempts(IDocumentType::newParty).size(), 2);

    clock.advanceMs(1000);
    EXPECT_TRUE(valueOf(run(store->docsLongtermSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    EXPECT_EQ(repo->getNewParty(first)->serverId, firstServerId);
    EXPECT_EQ(repo->getNewParty(second)->serverId, secondServerId);
    EXPECT_EQ(server.store().value(QStringLiteral("get_parties")).size(), 2u);
}

} // namespace
} // namespace vm::test
