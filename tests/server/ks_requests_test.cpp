/*
 * Pins the exact JSON text of the bodies that ApiModelConverter and KsRequestBodies build for the
 * KS server. Most tests take a filled model from ksample, hand it to a builder and compare dump()
 * with a literal, so the order of members, the explicit nulls and the number format matter as much
 * as the values. Nothing is sent: the builders turn a model into JSON or throw KsRequestError when
 * a required value is absent. Each test works on its own copies of the models, so the tests share
 * only constants and can run in any order.
 */
#include "data/source/remote/network/ks/api_model_converter.h"
#include "data/source/remote/network/ks/ks_request_bodies.h"
#include "utils/json.h"

#include "ks_sample_models.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

using ksample::kDay;
using ksample::kGross;
using ksample::kTare;

// The tail that a shipment's update and create have in common: it has no opening brace but does
// close the object, so a caller must put a head such as {"method":"create_outcome", before it. It
// follows ksample::shipment() member by member: status closed goes as mobile_status 3, an
// automatic input as 1 and a manual one as 0, and members the sample leaves unset go as null
// instead of being dropped. The sample's local id 4 appears nowhere.
constexpr const char *kShipmentMembers =
    R"("mobile_status":3,"doc_type":17,"doc_date":"05.03.2024","doc_pref":"ОТ","doc_num":1024,"ttn_numb":null,)"
    R"("material":31,"material_is_gost":0,"dicmount":32,"st_from":28,"parent_id":null,"task_id":880,"overload_id":null,)"
    R"("is_overloaded":0,"stoper":30,"agn_from":null,"agn_to":26,"jurperson_from":23,"zsk_from":null,"zsk_to":null,)"
    R"("cargp_from":null,"cargp_to":null,"st_place":null,"transport":11,"sign_input_type_transport":1,"trailer":null,)"
    R"("sign_input_type_trailer":null,"driver":13,"sign_input_type_driver":0,"brutto":25340.0,)"
    R"("brutto_date":"05.03.2024 07:05:09","tara":12100.0,"tara_jrn":null,"tara_date":"05.03.2024 18:30:00",)"
    R"("netto":13240.0,"party":null,"party_fond":null,"party_agn":null,"faceacc":null,"payer_id":null,)"
    R"("work_shift":null,"wt_user":null,"sdecnumb":null,"stock_fac":null,"stock_dept":5,"prod_order":null,)"
    R"("brutto_input_type":1,"tara_input_type":null,"weight_comment":"весы 2","ch_user_weight_comment":null})";

// The two bodies may differ only in the method name and in outcome_id, which the update takes from
// serverId (501). Sharing one tail means a member added to one builder but not to the other fails
// here.
TEST(KsRequestBodiesTest, shipment_updateAndCreate)
{
    EXPECT_EQ(ApiModelConverter::toApiUpdateOutcome(ksample::shipment()).dump(),
              std::string(R"({"method":"update_outcome","outcome_id":501,)") + kShipmentMembers);
    EXPECT_EQ(KsRequestBodies::createOutcome(ksample::shipment()).dump(),
              std::string(R"({"method":"create_outcome",)") + kShipmentMembers);

    // Both flags travel as the numbers 0 and 1. The sample does not set them, so the shared tail
    // covers the 0 and this copy covers the 1.
    OutcomeModel flags = ksample::shipment();
    flags.materialIsGOST = true;
    flags.isOverloaded = true;
    const Json body = ApiModelConverter::toApiUpdateOutcome(flags);
    EXPECT_EQ(body["material_is_gost"], 1);
    EXPECT_EQ(body["is_overloaded"], 1);
}

// A missing required value must stop the request while its body is being built. Each case below
// leaves out one thing at a time where it can, so that a refusal can be traced to that member.
TEST(KsRequestBodiesTest, requiredFieldsWithoutValue_failBeforeSending)
{
    // Runs a builder and turns its outcome into text: the message of the KsRequestError, or a null
    // string when the body was built. Any other exception passes through and fails the test.
    // QString treats null and empty as equal, so the EXPECT_NE checks below also demand a message
    // that is not empty.
    auto fails = [](auto build) {
        try {
            build();
        } catch (const KsRequestError &e) {
            // The message holds Cyrillic text in UTF-8, so it is decoded explicitly before being
            // compared with a QString.
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    // A shipment's update needs the tare time even though the tare weight itself is there. The
    // message has to name the request and the JSON member, tara_date, not the model's field.
    OutcomeModel noTareDate = ksample::shipment();
    noTareDate.taraDate.reset();
    EXPECT_EQ(fails([&] { ApiModelConverter::toApiUpdateOutcome(noTareDate); }),
              QStringLiteral("Запрос \"update_outcome\" не составлен: нет значения для \"tara_date\""));
    // The update has no outcome_id to send without serverId, while the same model still makes a
    // valid create.
    OutcomeModel noServerId = ksample::shipment();
    noServerId.serverId.reset();
    EXPECT_NE(fails([&] { ApiModelConverter::toApiUpdateOutcome(noServerId); }), QString());
    EXPECT_EQ(fails([&] { KsRequestBodies::createOutcome(noServerId); }), QString()) << "a create sends no server id";

    // Filled by hand instead of taken from ksample::trip(), to hold little more than what the
    // update insists on. Only bruttoDate is held back for the first check.
    HreestrReisModel trip;
    trip.serverId = 9;
    trip.parentId = 1;
    trip.partyFondId = 2;
    trip.partyAgnId = 3;
    trip.transportId = 4;
    trip.driverId = 5;
    trip.brutto = 100.0;
    trip.materialId = 6;
    EXPECT_NE(fails([&] { ApiModelConverter::toApiUpdateHreestrReis(trip); }), QString()) << "no gross time";
    // This is the one change between the refusal above and the success below, which ties the
    // refusal to the gross time. Tare weight and tare time are still unset, so a trip can be
    // updated after its first weighing.
    trip.bruttoDate = kGross;
    EXPECT_EQ(fails([&] { ApiModelConverter::toApiUpdateHreestrReis(trip); }), QString()) << "tare may be absent";

    // With neither the trip nor the registry set, the link is refused. The movement's link in the
    // links test behaves otherwise: there an unset registry goes as null.
    HreestrReisModDreestrModel link;
    EXPECT_NE(fails([&] { ApiModelConverter::toApiLinkPartyToReestr(link); }), QString());
}

// An order's create drops two members of the update, id and status, and keeps the others in the
// same order. Here too, an unset member such as payer_id is written as null.
TEST(KsRequestBodiesTest, shipmentOrder_updateAndCreate)
{
    OutcomeTaskModel order = ksample::order();
    EXPECT_EQ(ApiModelConverter::toApiUpdateOutcomeTask(order).dump(),
              R"({"method":"update_outcome_task","id":880,"task_date":"05.03.2024","material":31,"party_fond":36,)"
              R"("party_agn":37,"zsk_from":null,"agn_to":26,"zsk_to":8,"cargp_from":null,"cargp_to":null,"facc":null,)"
              R"("payer_id":null,"status":1,"sdecnumb":"Д-1","from_prod":0,"prod_order":null})");
    EXPECT_EQ(ApiModelConverter::toApiCreateOutcomeTask(order).dump(),
              R"({"method":"create_outcome_task","task_date":"05.03.2024","material":31,"party_fond":36,)"
              R"("party_agn":37,"zsk_from":null,"agn_to":26,"zsk_to":8,"cargp_from":null,"cargp_to":null,"facc":null,)"
              R"("payer_id":null,"sdecnumb":"Д-1","from_prod":0,"prod_order":null})");
    // Only inWork, which the sample has, gives status 1 in these checks; the four statuses listed
    // here all collapse to 0. An order's status is therefore not coded as a shipment's
    // mobile_status is, where closed goes as 3.
    for (DocStatuses other :
         {DocStatuses::draft, DocStatuses::laboratory, DocStatuses::closed, DocStatuses::receivingVSD}) {
        order.status = other;
        EXPECT_EQ(ApiModelConverter::toApiUpdateOutcomeTask(order)["status"], 0);
    }
    // from_prod has no field of its own in the sample and follows prodOrderId: unset gives
    // from_prod 0 with prod_order null, and 44 gives from_prod 1 with prod_order 44.
    order.prodOrderId = 44;
    EXPECT_EQ(ApiModelConverter::toApiUpdateOutcomeTask(order)["from_prod"], 1);
    EXPECT_EQ(ApiModelConverter::toApiUpdateOutcomeTask(order)["prod_order"], 44);
}

// For both registries the create is the update without the server's id, and it keeps
// mobile_status: inWork gives 1 for the journal, draft gives 0 for the harvest registry.
TEST(KsRequestBodiesTest, registries_updateAndCreate)
{
    IreestrModel journal = ksample::journal();
    EXPECT_EQ(ApiModelConverter::toApiUpdateIreestr(journal).dump(),
              R"({"method":"update_inmove_reestr","reestr_id":70,"zsk":3,"doc_date":"05.03.2024","work_shift":2,)"
              R"("weight_user":7,"mobile_status":1})");
    EXPECT_EQ(ApiModelConverter::toApiCreateIreestr(journal).dump(),
              R"({"method":"create_inmove_reestr","zsk":3,"doc_date":"05.03.2024","work_shift":2,"weight_user":7,)"
              R"("mobile_status":1})");

    // This model sends two ids that must not be swapped: id is the server's (90) and mobid is the
    // local one (12). The create has no server id yet but still carries mobid. The same
    // weightUserId field goes as user_id here and as weight_user in the journal above.
    HreestrModel registry = ksample::harvestRegistry();
    EXPECT_EQ(ApiModelConverter::toApiUpdateHreestr(registry).dump(),
              R"({"method":"update_hreestr","id":90,"mobid":12,"zsk_id":3,"whift_date":"05.03.2024","wshift":2,)"
              R"("user_id":7,"stoper":30,"mobile_status":0})");
    EXPECT_EQ(KsRequestBodies::createHreestr(registry).dump(),
              R"({"method":"create_hreestr","mobid":12,"zsk_id":3,"whift_date":"05.03.2024","wshift":2,)"
              R"("user_id":7,"stoper":30,"mobile_status":0})");
}

TEST(KsRequestBodiesTest, trip_update)
{
    // The trip has a gross weighing and no tare of its own: tara, tara_date and netto go as null
    // while taraw_id carries 600 from taraLocalId. The registry it belongs to, parentId 90, goes
    // as pid. signNight set to true gives 1, and switch_to_box, which the sample does not set,
    // gives 0.
    HreestrReisModel trip = ksample::trip();
    EXPECT_EQ(ApiModelConverter::toApiUpdateHreestrReis(trip).dump(),
              R"({"method":"update_hreestr_reis","reis_id":9,"mobile_status":3,"zsk_id":3,"jurperson":23,"pid":90,)"
              R"("fond":36,"agn":37,"transport":11,"sign_input_type_transport":null,"trailer":null,)"
              R"("sign_input_type_trailer":null,"driver":13,"sign_input_type_driver":null,"storage":null,)"
              R"("brutto":30000.0,"brutto_date":"05.03.2024 07:05:09","taraw_id":600,"tara":null,"tara_date":null,)"
              R"("netto":null,"material":31,"harv_lot":null,"dicmount":32,"sign_night":1,"prod_order":null,"wp_id":4,)"
              R"("brutto_input_type":null,"tara_input_type":null,"switch_to_box":0,"weight_comment":null,)"
              R"("ch_user_weight_comment":null})");
}

TEST(KsRequestBodiesTest, productionReceipt_update)
{
    // Unlike the shipment and the trip, a receipt's update carries no mobile_status. Two similar
    // fields go to different members: techId (1) to techlist and techoperId (2) to techoper.
    ProdIncomeModel receipt = ksample::receipt();
    EXPECT_EQ(ApiModelConverter::toApiUpdateProdIncome(receipt).dump(),
              R"({"method":"update_prod_income","income_id":300,"doc_type":5,"doc_date":"05.03.2024","doc_pref":"ПР",)"
              R"("doc_num":77,"techlist":1,"material":31,"dicmount":32,"p_store":40,"h_store":41,"h_place":null,)"
              R"("p_stoper_in":null,"p_stoper_out":null,"h_stoper_in":null,"jurperson":23,"zsk":3,"transport":11,)"
              R"("sign_input_type_transport":null,"trailer":null,"sign_input_type_trailer":null,"driver":13,)"
              R"("sign_input_type_driver":null,"brutto":20000.0,"tara":8000.0,"tara_jrn":null,"netto":12000.0,)"
              R"("brutto_date":"05.03.2024 07:05:09","tara_date":"05.03.2024 18:30:00","techoper":2,"party":null,)"
              R"("work_shift":2,"user_id":7,"prod_order":null,"prod_order_in":null,"ireestr_id":70,)"
              R"("brutto_input_type":null,"tara_input_type":null,"switch_to_box":1,"weight_comment":null,)"
              R"("ch_user_weight_comment":null})");
}

// The ids are copied into the body as they stand, even from fields named as local ids, so the
// caller must have put server ids there before building the link.
TEST(KsRequestBodiesTest, links)
{
    ModProdIncomeSetDreestrModel receipt;
    receipt.docLocalId = 300;
    receipt.dreestrLocalId = 55;
    EXPECT_EQ(ApiModelConverter::toApiLinkProdIncomeToReestr(receipt).dump(),
              R"({"method":"link_prdincome_to_reestr","reestr_id":55,"prodincome_id":300})");
    // dreestrLocalId stays unset on purpose: the link is still built, with reestr_id null.
    ModInmoveSetDreestrModel movement;
    movement.docLocalId = 400;
    EXPECT_EQ(ApiModelConverter::toApiLinkInmoveToReestr(movement).dump(),
              R"({"method":"link_inmove_to_reestr","reestr_id":null,"inmove_id":400})");
    // The member is called party_id, yet the value comes from hreestrReisId, the trip's id.
    HreestrReisModDreestrModel trip;
    trip.hreestrReisId = 9;
    trip.dreestrId = 56;
    EXPECT_EQ(ApiModelConverter::toApiLinkPartyToReestr(trip).dump(),
              R"({"method":"link_party_to_reestr","reestr_id":56,"party_id":9})");
}

TEST(KsRequestBodiesTest, tareJournalEntry)
{
    // The entry holds two dates with different forms: w_date is the moment of weighing, with its
    // time, and whift_date is the day alone.
    TaraModel tare = ksample::tareEntry();
    EXPECT_EQ(
        KsRequestBodies::createTw(tare).dump(),
        R"({"method":"create_tw","zsk":3,"work_shift":2,"user_id":7,"transport":11,"sign_input_type_transport":1,)"
        R"("trailer":null,"sign_input_type_trailer":null,"driver":13,"sign_input_type_driver":null,)"
        R"("w_date":"05.03.2024 18:30:00","w_val":12100.0,"weight_input_type":1,"whift_date":"05.03.2024",)"
        R"("scomment":null})");
}

TEST(KsRequestBodiesTest, ownCreates_ofMovementsBoxesTicketsGroupsAndRegistries)
{
    // The sample has no server id, and the create asks for none. Cell 5 is set only for the
    // receiving side, so st_place_to is 5 and st_place_from is null; a swap of the two sides would
    // show here and in the stores 40 and 41.
    InmoveModel movement = ksample::movement();
    EXPECT_EQ(KsRequestBodies::createInmove(movement).dump(),
              R"({"method":"create_inmove","mobile_status":3,"doc_type":6,"doc_date":"05.03.2024","doc_pref":"ВП",)"
              R"("doc_num":12,"material":31,"dicmount":32,"st_from":40,"st_place_from":null,"stoper_from":null,)"
              R"("st_to":41,"st_place_to":5,"stoper_to":null,"jurperson":23,"zsk_from":3,"zsk_to":3,"transport":11,)"
              R"("sign_input_type_transport":null,"trailer":null,"sign_input_type_trailer":null,"driver":null,)"
              R"("sign_input_type_driver":null,"brutto":20000.0,"brutto_date":"05.03.2024 07:05:09","tara":8000.0,)"
              R"("tara_jrn":null,"tara_date":"05.03.2024 18:30:00","netto":12000.0,"party":null,"party_fond":null,)"
              R"("party_agn":null,"dreestr_id":55,"ireestr_id":null,"work_shift":2,"user_id":7,"prod_order":null,)"
              R"("prod_order_out":null,"harv_lot":null,"brutto_input_type":null,"tara_input_type":null,)"
              R"("switch_to_box":0,"weight_comment":null,"ch_user_weight_comment":null})");

    // The movement's box has a body of its own, with box_number where the other boxes have number,
    // and without weight or percent.
    InmoveBoxModel movementBox = ksample::movementBox();
    EXPECT_EQ(KsRequestBodies::createInmoveBox(movementBox).dump(),
              R"({"method":"create_inmove_box","pid":400,"party":null,"box_number":77})");

    // The trip's boxes and the receipt's boxes share one body.
    const char *box = R"("pid":9,"number":3,"harv_lot":14,"type":2,"weight":512.5,"percent":100,"party":null})";
    EXPECT_EQ(KsRequestBodies::createHreestrBox(ksample::box<HreestrBoxModel>()).dump(),
              std::string(R"({"method":"create_hreestr_box",)") + box);
    EXPECT_EQ(KsRequestBodies::createProdincomeBox(ksample::box<ProdincomeBoxModel>()).dump(),
              std::string(R"({"method":"create_prodincome_box",)") + box);

    // The ticket's weight is unset in the sample and goes as 0.0, not as null like its other unset
    // members.
    HreestrTicketModel ticket = ksample::ticket();
    EXPECT_EQ(
        KsRequestBodies::createHreestrTicket(ticket).dump(),
        R"({"method":"create_hreestr_ticket","pid":9,"field":null,"tech":null,"driver":13,"bunker_fill":null,)"
        R"("culc_weight":0.0,"talon_numb":null,"snote":null,"unload_date":"05.03.2024 07:05:09","b_driver":null})");
    ticket.parentLocalId.reset();
    EXPECT_THROW(KsRequestBodies::createHreestrTicket(ticket), KsRequestError) << "a ticket needs its trip's server id";

    // In a group the unset weights do go as null, unlike the ticket's weight.
    HreestrConGroupModel group = ksample::group();
    EXPECT_EQ(KsRequestBodies::createHreestrConGroup(group).dump(),
              R"({"method":"create_hreestr_con_group","pid":9,"field":null,"harv_lot":null,"sort":null,"type":4,)"
              R"("count":2,"brutto":null,"netto":null,"purt_number":null})");

    // doc_status is 0 although the sample sets no status, and the registry type made from the
    // value 1 goes back out as 1.
    DreestrModel registry = ksample::driverRegistry();
    EXPECT_EQ(KsRequestBodies::createDreestr(registry).dump(),
              R"({"method":"create_driver_reestr","zsk":3,"doc_type":8,"doc_date":"05.03.2024","doc_pref":"РВ",)"
              R"("doc_num":4,"doc_status":0,"reestr_type":1})");
    // A registry of site -1 (this system's "none") is no registry the server
    // can keep: it is refused before anything is sent, naming the member.
    DreestrModel siteless{.zskId = -1};
    // The date is filled in so that its absence cannot be what gets the registry refused.
    siteless.docDate = kDay;
    // Written out instead of using EXPECT_THROW because the text of the error is checked as well.
    try {
        KsRequestBodies::createDreestr(siteless);
        // Reached only when nothing was thrown; without it the test would pass silently if the
        // check of the site were lost.
        ADD_FAILURE() << "a registry of site -1 was built";
    } catch (const KsRequestError &e) {
        // The message must quote both the JSON member and the refused value, so that a log line
        // alone shows which one was wrong.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("\"zsk\" = -1"))) << e.what();
    }
}

TEST(KsRequestBodiesTest, ownCreates_ofDriversAndParties_andModificationRecords)
{
    // Name parts the sample leaves out go as null while the full name is sent separately, so the
    // builder does not split one to fill the other.
    NewDriverModel driver = ksample::newDriver();
    EXPECT_EQ(
        KsRequestBodies::createDriver(driver).dump(),
        R"({"method":"create_driver","zsk":3,"fio":"Сидоров С. С.","fname":null,"lname":"Сидоров","sname":null,)"
        R"("agn":26,"sign_fired":0,"lic_ser":"77 01","lic_number":"123456","lic_date":"05.03.2024","key_numb":null})");

    NewPartyModel party = ksample::newParty();
    EXPECT_EQ(KsRequestBodies::createParty(party).dump(),
              R"({"method":"create_party","zsk":3,"jurperson":23,"agn":26,"fond":36,"income_date":"05.03.2024"})");

    // The kind of document is sent as a number of IDocumentType: outcome gives 13. That is not the
    // doc_type inside a shipment's own body, which is 17 in the sample. The flag true goes as
    // direction 1.
    EXPECT_EQ(KsRequestBodies::introduceDoc(IDocumentType::outcome, 501, true).dump(),
              R"({"method":"introduce_doc","doc_type":13,"doc_id":501,"direction":1})");
    // A deletion needs just the kind and the server's id: hreestrReis gives doc_type 7, and 9 is
    // the id of the sample trip.
    ModDocDeleteModel removal;
    removal.docType = IDocumentType::hreestrReis;
    removal.docServerId = 9;
    EXPECT_EQ(KsRequestBodies::deleteDoc(removal).dump(), R"({"method":"delete_doc","doc_type":7,"doc_id":9})");
    // A request for a list is its method name alone, with no other member at this stage.
    EXPECT_EQ(KsRequestBodies::collection(QStringLiteral("get_agnlist")).dump(), R"({"method":"get_agnlist"})");
}

}   // namespace
}   // namespace vm::test
