// A download over documents this computer made, closed and sent: the server's
// records change what they carry and leave the rest of each document as it is
// here (its GUID, its posting, its site and legal person, its driver
// registry, its tickets' shares).

#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_store/wp_store.h"

#include "stores_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

class WpDocsDownloadMergeTest : public SignedInStoresTest {
protected:
    void sendAll()
    {
        ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        ASSERT_EQ(repo->getSendingShortQueue().size() + repo->getSendingQueue().size(), 0);
    }
    void download()
    {
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(true))))
            << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
    }
    bool posted(qint64 localId, IDocumentType kind)
    {
        const std::optional<ModIntroduceModel> record = repo->getModIntroduceFromDoc(localId, kind);
        return record && record->introduceDirection;
    }
    Json *serverRecord(const char *list, qint64 serverId)
    {
        for (Json &record : server.store().value(QString::fromLatin1(list))) {
            if (record.value("_0", Json()) == serverId)
                return &record;
        }
        return nullptr;
    }

    // A closed harvest trip of a registry, put in a driver registry, with one
    // ticket holding its share of the net weight.
    struct Trip {
        qint64 id, registry, dreestr, ticket;
    };
    Trip closedTripInADriverRegistry()
    {
        HreestrModel registry;
        registry.zskId = 3;
        registry.wshiftId = 1;
        registry.whiftDate = DateTime::fromParts(2024, 5, 10);
        registry.weightUserId = 1001;
        registry.stoperId = 802;
        const qint64 registryId = repo->addDocHreestr(registry);
        DreestrModel dreestr = knownDriverRegistry(0);
        dreestr.serverId.reset();
        dreestr.reestrType = DreestrTypes::fromValue(0);
        dreestr.status = DocStatuses::closed;
        const qint64 dreestrId = repo->addDocDreestr(dreestr);
        HreestrReisModel trip = grossWeighedTrip(registryId, DocStatuses::closed, 21460);
        trip.barcode = QStringLiteral("6f1c2a9e-8d3b-4c51-9a7e-2b4d5e6f7a80");
        trip.tara = 8120;
        trip.taraDate = DateTime::fromParts(2024, 5, 10, 11);
        trip.netto = 13340;
        const qint64 tripId = repo->addDocHreestrReis(trip);
        HreestrTicketModel ticket;
        ticket.zskId = 3;
        ticket.jurpersonId = 5;
        ticket.parentLocalId = tripId;
        ticket.fieldId = 9;
        ticket.driverId = 601;
        ticket.talonNumb = 1001;
        ticket.bunkerFill = 1;
        ticket.culcWeight = 13340;
        const qint64 ticketId = repo->addOldDocHreestrTicket(ticket);
        HreestrReisModDreestrModel link;
        link.hreestrReisLocalId = tripId;
        link.dreestrLocalId = dreestrId;
        repo->addModHreestrReisModDreestr(link);
        return {tripId, registryId, dreestrId, ticketId};
    }
};

TEST_F(WpDocsDownloadMergeTest, closedDocuments_keepWhatTheServersRecordsDoNotCarry_andTakeWhatTheyDo)
{
    const QString guid = QStringLiteral("0b5e7c3a-1f2d-4e6a-8b9c-0d1e2f3a4b5c");
    OutcomeModel shipment = closedShipment(71);
    shipment.barcode = guid;
    const qint64 shipmentId = repo->addDocOutcome(shipment);
    const Trip trip = closedTripInADriverRegistry();
    ModIntroduceModel posting;
    posting.docType = IDocumentType::outcome;
    posting.docLocalId = shipmentId;
    posting.introduceDirection = true;
    repo->addModIntroduce(posting);
    ASSERT_NO_FATAL_FAILURE(sendAll());
    const qint64 shipmentServerId = *repo->getDocOutcome(shipmentId)->serverId;
    const qint64 tripServerId = *repo->getDocHreestrReis(trip.id)->serverId;
    ASSERT_EQ(repo->getDocHreestrReis(trip.id)->dreestrLocalId, trip.dreestr);

    // The server holds what it was sent: the posting, the trip's driver
    // registry, the ticket's share; the GUIDs it was never sent.
    const Json *sentShipment = serverRecord("get_outcome_list", shipmentServerId);
    ASSERT_TRUE(sentShipment);
    EXPECT_EQ(sentShipment->value("_23", Json()), 1) << sentShipment->dump();
    EXPECT_FALSE(sentShipment->contains("_50")) << sentShipment->dump();
    const Json *sentTrip = serverRecord("get_harv_party_list", tripServerId);
    ASSERT_TRUE(sentTrip);
    EXPECT_EQ(sentTrip->value("_18", Json()), *repo->getDocDreestr(trip.dreestr)->serverId) << sentTrip->dump();
    const Json ticketRecord = server.store().value(QStringLiteral("get_harv_ticket_list")).at(0);
    EXPECT_DOUBLE_EQ(ticketRecord.value("_6", Json(0.0)).get<double>(), 13340.0) << ticketRecord.dump();

    // What the server changes on its side comes down.
    (*serverRecord("get_outcome_list", shipmentServerId))["_43"] = "ТТН-71";
    (*serverRecord("get_harv_party_list", tripServerId))["_15"] = 77;

    ASSERT_NO_FATAL_FAILURE(download());
    ASSERT_EQ(repo->getDocOutcomeList().size(), 1);
    const OutcomeModel downloaded = *repo->getDocOutcome(shipmentId);
    EXPECT_EQ(downloaded.barcode, guid);
    EXPECT_EQ(downloaded.ttnNumber, QStringLiteral("ТТН-71"));
    EXPECT_EQ(downloaded.status, DocStatuses::closed);
    EXPECT_TRUE(downloaded.sendingTimestamp);
    EXPECT_TRUE(posted(shipmentId, IDocumentType::outcome)) << "the posting stays";

    ASSERT_EQ(repo->getDocHreestrReisList().size(), 1);
    const HreestrReisModel tripAfter = *repo->getDocHreestrReis(trip.id);
    EXPECT_EQ(tripAfter.barcode, QStringLiteral("6f1c2a9e-8d3b-4c51-9a7e-2b4d5e6f7a80"));
    EXPECT_EQ(tripAfter.zskId, 3);
    EXPECT_EQ(tripAfter.jurpersonId, 5);
    EXPECT_EQ(tripAfter.dreestrLocalId, trip.dreestr);
    EXPECT_EQ(tripAfter.parentLocalId, trip.registry);
    EXPECT_EQ(tripAfter.storageId, 77);
    EXPECT_EQ(tripAfter.netto, 13340);

    ASSERT_EQ(repo->getDocHreestrTicketList().size(), 1);
    const HreestrTicketModel ticket = *repo->getDocHreestrTicket(trip.ticket);
    EXPECT_EQ(ticket.culcWeight, 13340);
    EXPECT_EQ(ticket.zskId, 3);
    EXPECT_EQ(ticket.jurpersonId, 5);
    EXPECT_EQ(ticket.parentLocalId, trip.id);
    EXPECT_EQ(ticket.talonNumb, 1001);
}

// A member the record has, even null, is what the server holds and replaces
// the local value; a member the record leaves out keeps it.
TEST_F(WpDocsDownloadMergeTest, aMemberTheRecordHasReplaces_evenNull_aMemberItLeavesOutKeeps)
{
    OutcomeModel shipment = closedShipment(72);
    shipment.barcode = QStringLiteral("3c4d5e6f-7a8b-4c9d-8e0f-1a2b3c4d5e6f");
    shipment.declarationNumb = QStringLiteral("Д-1");
    shipment.ttnNumber = QStringLiteral("ТТН-1");
    const qint64 id = repo->addDocOutcome(shipment);
    ASSERT_NO_FATAL_FAILURE(sendAll());
    const qint64 serverId = *repo->getDocOutcome(id)->serverId;
    Json &record = *serverRecord("get_outcome_list", serverId);
    record["_37"] = nullptr;      // the declaration number: none on the server
    record.erase("_43");          // the waybill number: not in the record
    record["_50"] = "";           // the GUID: the server holds an empty one

    ASSERT_NO_FATAL_FAILURE(download());
    const OutcomeModel after = *repo->getDocOutcome(id);
    EXPECT_FALSE(after.declarationNumb);
    EXPECT_EQ(after.ttnNumber, QStringLiteral("ТТН-1"));
    EXPECT_EQ(after.barcode, QString());
}

} // namespace
} // namespace vm::test
