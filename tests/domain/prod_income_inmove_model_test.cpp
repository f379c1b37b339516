/*
 * Pins the JSON texts of receipts, movements and the boxes that belong to each, along with the
 * field counts of these records and of production orders. Builder functions make one sample per
 * record, a hand-written constant holds the text it must give, and the tests hand both to
 * expectGolden. The samples refer to each other by id, so they read like one small chain of
 * documents. Key order differs between the records, mainly around the creation and change times,
 * so a text can't be copied from one to another unchecked.
 */
#include "domain/model/docs/inmove_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "model_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// Together with movement() this covers both sides of several id pairs. Here the tare and the party
// are known by local id only (taraLocalId 23, partyLocalId 24) and the driver by driverId 22; the
// movement has it the other way round, with taraId 41, partyId 51 and driverLocalId 2.
ProdIncomeModel receipt()
{
    // The weights are consistent: 30000 - 12000.25 = 17999.75. The change time has 0 ms but 1 us,
    // the smallest value that forces six fraction digits, and is expected as "01.000001".
    return ProdIncomeModel{
        .id = 5,
        .status = DocStatuses::inWork,
        .docType = 3,
        .docDate = local(2024, 5, 10),
        .docPref = QString::fromUtf8("ПП"),
        .docNum = 44,
        .techId = 11,
        .techoperId = 12,
        .materialId = 13,
        .dicmountId = 14,
        .pStoreId = 15,
        .hStoreId = 16,
        .hCellId = 17,
        .pStoperInId = 18,
        .pStoperOutId = 19,
        .hStoperInId = 20,
        .jurpersonId = 7,
        .zskId = 3,
        .transportId = 21,
        .transportInputType = InputType::manual,
        .driverId = 22,
        .driverInputType = InputType::automatic,
        .brutto = 30000,
        .bruttoInputType = InputType::automatic,
        .bruttoDate = local(2024, 5, 10, 9, 15, 0, 250),
        .tara = 12000.25,
        .taraInputType = InputType::manual,
        .taraLocalId = 23,
        .taraDate = local(2024, 5, 10, 8),
        .netto = 17999.75,
        .partyLocalId = 24,
        .dreestrLocalId = 25,
        .ireestrLocalId = 26,
        .wshiftId = 27,
        .userId = 28,
        .prodOrderId = 29,
        .error = QString::fromUtf8("Сервер недоступен"),
        .switchToBox = true,
        .createTimestamp = local(2024, 5, 10, 8),
        .changeTimestamp = local(2024, 5, 10, 9, 15, 1, 0, 1),
    };
}

// brutto is given as the whole number 30000 but must come out as 30000.0, because the field is a
// real. Ids and docNum stay without a fraction. Inputs that were not set, like the trailer pair,
// are written as null and not left out.
const std::string kReceiptJson =
    R"({"id":5,"serverId":null,"sendingTimestamp":null,"status":"1","docType":3,)"
    R"("docDate":"2024-05-10T00:00:00.000","docPref":"ПП","docNum":44,"techId":11,"techoperId":12,)"
    R"("materialId":13,"dicmountId":14,"pStoreId":15,"hStoreId":16,"hCellId":17,"pStoperInId":18,)"
    R"("pStoperOutId":19,"hStoperInId":20,"jurpersonId":7,"zskId":3,"transportId":21,"transportInputType":"0",)"
    R"("trailerId":null,"trailerInputType":null,"driverId":22,"driverInputType":"1","driverLocalId":null,)"
    R"("brutto":30000.0,"bruttoInputType":"1","bruttoDate":"2024-05-10T09:15:00.250","tara":12000.25,)"
    R"("taraInputType":"0","taraId":null,"taraLocalId":23,"taraDate":"2024-05-10T08:00:00.000",)"
    R"("netto":17999.75,"partyId":null,"partyLocalId":24,"dreestrLocalId":25,"ireestrLocalId":26,)"
    R"("wshiftId":27,"userId":28,"prodOrderId":29,"prodOrderInId":null,"introduceStatus":false,)"
    R"("introduceTimestamp":null,"error":"Сервер недоступен","lockDate":null,"signDel":false,)"
    R"("switchToBox":true,"weightComment":null,"chUserWeightCommentId":null,)"
    R"("createTimestamp":"2024-05-10T08:00:00.000","changeTimestamp":"2024-05-10T09:15:01.000001"})";

// The parent link 5 is the id of receipt(), which ties the box to that document locally. The
// sending time is built as UTC while the creation time is local, so one record carries both kinds
// of time.
ProdincomeBoxModel receiptBox()
{
    return ProdincomeBoxModel{
        .id = 40,
        .serverId = 700,
        .sendingTimestamp = DateTime::fromParts(2024, 5, 10, 10, 0, 0, 0, 0, true),
        .status = DocStatuses::closed,
        .zskId = 3,
        .jurpersonId = 7,
        .parentLocalId = 5,
        .number = 100245,
        .harvLotId = 8,
        .typeId = 2,
        .weight = 450.5,
        .percent = 100,
        .createTimestamp = local(2024, 5, 10, 9, 20),
    };
}

// Only the UTC time ends in Z; losing that mark would shift the moment when the text is read back.
// percent is written as 100 and weight as 450.5, so percent is a whole-number field and must not
// gain ".0". changeTimestamp stands before createTimestamp, the reverse of the order in the
// receipt.
const std::string kReceiptBoxJson =
    R"({"id":40,"serverId":700,"sendingTimestamp":"2024-05-10T10:00:00.000Z","status":"3","zskId":3,)"
    R"("jurpersonId":7,"parentLocalId":5,"number":100245,"harvLotId":8,"typeId":2,"weight":450.5,)"
    R"("percent":100,"partyId":null,"error":null,"signDel":false,"changeTimestamp":null,)"
    R"("createTimestamp":"2024-05-10T09:20:00.000"})";

// Sets flags that the receipt leaves at false or null: introduceStatus is true and has its time.
// In turn switchToBox, true in the receipt, keeps its default here, so both values of each flag
// are covered between the two samples. The weights again add up: 24000 - 9000 = 15000.
InmoveModel movement()
{
    return InmoveModel{
        .id = 9,
        .serverId = 5501,
        .sendingTimestamp = local(2024, 5, 11, 12, 30),
        .status = DocStatuses::closed,
        .docType = 4,
        .docDate = local(2024, 5, 11),
        .docPref = QString::fromUtf8("ВП"),
        .docNum = 8,
        .materialId = 13,
        .dicmountId = 1,
        .stFromId = 15,
        .cellFrom = 151,
        .stoperFromId = 152,
        .stToId = 16,
        .cellTo = 161,
        .stoperToId = 162,
        .jurpersonId = 7,
        .zskFromId = 3,
        .zskToId = 3,
        .transportId = 21,
        .transportInputType = InputType::automatic,
        .trailerId = 31,
        .trailerInputType = InputType::automatic,
        .driverLocalId = 2,
        .brutto = 24000,
        .bruttoInputType = InputType::manual,
        .bruttoDate = local(2024, 5, 11, 12),
        .tara = 9000,
        .taraInputType = InputType::automatic,
        .taraId = 41,
        .taraDate = local(2024, 5, 11, 11, 40),
        .netto = 15000,
        .partyId = 51,
        .partyFondId = 52,
        .partyAgnId = 53,
        .ireestrLocalId = 26,
        .wshiftId = 27,
        .userId = 28,
        .prodOrderOutId = 61,
        .harvLotId = 8,
        .introduceStatus = true,
        .introduceTimestamp = local(2024, 5, 11, 13),
        .lockDate = local(2024, 6, 1),
        .weightComment = QString::fromUtf8("ввод вручную"),
        .chUserWeightCommentId = 28,
        .createTimestamp = local(2024, 5, 11, 11, 40),
        .changeTimestamp = local(2024, 5, 11, 12, 0, 0, 5),
    };
}

// Stores, cells and stopers come in from/to pairs with distinct numbers (15 and 16, 151 and 161,
// 152 and 162), so swapped fields show up in the text. zskFromId and zskToId are both 3 and
// wouldn't reveal a swap. In the change time, 5 ms is padded to ".005".
const std::string kMovementJson =
    R"({"id":9,"serverId":5501,"sendingTimestamp":"2024-05-11T12:30:00.000","status":"3","docType":4,)"
    R"("docDate":"2024-05-11T00:00:00.000","docPref":"ВП","docNum":8,"materialId":13,"dicmountId":1,)"
    R"("stFromId":15,"cellFrom":151,"stoperFromId":152,"stToId":16,"cellTo":161,"stoperToId":162,)"
    R"("jurpersonId":7,"zskFromId":3,"zskToId":3,"transportId":21,"transportInputType":"1","trailerId":31,)"
    R"("trailerInputType":"1","driverId":null,"driverInputType":null,"driverLocalId":2,"brutto":24000.0,)"
    R"("bruttoInputType":"0","bruttoDate":"2024-05-11T12:00:00.000","tara":9000.0,"taraInputType":"1",)"
    R"("taraId":41,"taraLocalId":null,"taraDate":"2024-05-11T11:40:00.000","netto":15000.0,"partyId":51,)"
    R"("partyLocalId":null,"partyFondId":52,"partyAgnId":53,"dreestrLocalId":null,"ireestrLocalId":26,)"
    R"("wshiftId":27,"userId":28,"prodOrderId":null,"prodOrderOutId":61,"harvLotId":8,"introduceStatus":true,)"
    R"("introduceTimestamp":"2024-05-11T13:00:00.000","error":null,"lockDate":"2024-06-01T00:00:00.000",)"
    R"("signDel":false,"switchToBox":false,"weightComment":"ввод вручную","chUserWeightCommentId":28,)"
    R"("createTimestamp":"2024-05-11T11:40:00.000","changeTimestamp":"2024-05-11T12:00:00.005"})";

// A box stored locally and not yet sent.
InmoveBoxModel movementBox()
{
    // parentLocalId 9 is the id of movement(), and boxNumber 100245 is the number that
    // receiptBox() carries, so the same box can be followed from receipt to movement. Status
    // closed doesn't mean sent: serverId and sendingTimestamp are still empty.
    return InmoveBoxModel{.id = 3,
                          .status = DocStatuses::closed,
                          .parentLocalId = 9,
                          .boxNumber = 100245,
                          .changeTimestamp = local(2024, 5, 11, 12)};
}

// createTimestamp comes last and is null, since the sample sets only the change time. InmoveModel
// writes these two keys in the opposite order.
const std::string kMovementBoxJson =
    R"({"id":3,"serverId":null,"sendingTimestamp":null,"status":"3","parentLocalId":9,"partyId":null,)"
    R"("boxNumber":100245,"error":null,"signDel":false,"changeTimestamp":"2024-05-11T12:00:00.000",)"
    R"("createTimestamp":null})";

// The count is checked in the constant and in the JSON object before the texts are compared, so a
// forgotten field shows as a wrong number and not only as a long text difference.
TEST(ProdIncomeModel, goldenJson_54Keys)
{
    EXPECT_EQ(ProdIncomeModel::kFieldCount, 54);
    EXPECT_EQ(receipt().toJson().size(), 54u);
    expectGolden(receipt(), kReceiptJson);
}

// Only the constant is compared here; the number of keys actually written is covered by the golden
// text, which lists 17.
TEST(ProdincomeBoxModel, goldenJson_17Keys)
{
    EXPECT_EQ(ProdincomeBoxModel::kFieldCount, 17);
    expectGolden(receiptBox(), kReceiptBoxJson);
}

TEST(InmoveModel, goldenJson_56Keys)
{
    EXPECT_EQ(InmoveModel::kFieldCount, 56);
    EXPECT_EQ(movement().toJson().size(), 56u);
    expectGolden(movement(), kMovementJson);
}

TEST(InmoveBoxModel, goldenJson_11KeysChangeTimeBeforeCreation)
{
    EXPECT_EQ(InmoveBoxModel::kFieldCount, 11);
    expectGolden(movementBox(), kMovementBoxJson);
}

// These two records are checked for counts and defaults only, with no golden text.
TEST(ProdOrderModels, fieldCountsAndOptionalOrderParts)
{
    EXPECT_EQ(ProdOrderModel::kFieldCount, 19);
    EXPECT_EQ(ProdOrderMaterialModel::kFieldCount, 7);
    const ProdOrderModel order{.id = 1, .zskId = 3, .techId = 4, .techOperId = 5, .cropId = 6, .orderNum = 7};
    // One check covers all five parts: it fails as soon as one of them has a value, but doesn't
    // tell which.
    EXPECT_FALSE(order.dateFrom || order.dateTo || order.planVal || order.closeDate || order.openDate);
    const ProdOrderMaterialModel line{.id = 2,
                                      .parentId = 1,
                                      .materialId = 13,
                                      .direction = ProdOrderMaterialDirectionals::direction1,
                                      .remainder = 12.5};
    // The direction's numeric code is pinned, so renumbering the enumeration fails here.
    EXPECT_EQ(line.direction.value(), 1);
}

} // namespace
} // namespace vm::test
