/*
 * Pins the JSON form of the registry and of the trips that belong to it. Each model is written and
 * compared with a hand-made golden text, once fully filled and once with few fields set, and the
 * text is read back into an equal model. The samples mix local and UTC times with milliseconds and
 * microseconds, so the time format is covered along the way. Compile-time checks fix whether zskId
 * may be changed through each model's Patch.
 */
#include "domain/model/registry/hreestr_model.h"
#include "domain/model/registry/hreestr_reis_model.h"
#include "model_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// The last argument marks the time as UTC, which the JSON shows with a trailing Z; local times
// carry no suffix.
DateTime utc(int mo, int d, int h, int mi) { return DateTime::fromParts(2024, mo, d, h, mi, 0, 0, 0, true); }


// The times cover three forms. Whole seconds end in .000, the creation time with 250 ms ends in
// .250, and the change time with 120 microseconds in UTC ends in .000120Z. All 16 fields are set.
HreestrModel fullRegistry()
{
    return HreestrModel{.id = 12,
                        .serverId = 3400,
                        .sendingTimestamp = in2024(8, 1, 18),
                        .status = DocStatuses::closed,
                        .zskId = 7,
                        .wshiftId = 2,
                        .docType = 41,
                        .docPref = QString::fromUtf8("ХР"),
                        .docNum = 105,
                        .whiftDate = in2024(8, 1),
                        .weightUserId = 55,
                        .stoperId = 9,
                        .locked = true,
                        .error = QString::fromUtf8("Нет связи"),
                        .createTimestamp = in2024(8, 1, 8, 15, 30, 250),
                        .changeTimestamp = DateTime::fromParts(2024, 8, 1, 9, 0, 0, 0, 120, true)};
}

// Written by hand from the field table.
const std::string kFullRegistryJson =
    R"({"id":12,"serverId":3400,"sendingTimestamp":"2024-08-01T18:00:00.000","status":"3","zskId":7,)"
    R"("wshiftId":2,"docType":41,"docPref":"ХР","docNum":105,"whiftDate":"2024-08-01T00:00:00.000",)"
    R"("weightUserId":55,"stoperId":9,"locked":true,"error":"Нет связи",)"
    R"("createTimestamp":"2024-08-01T08:15:30.250","changeTimestamp":"2024-08-01T09:00:00.000120Z"})";

// A registry made here: in work, unlocked, no server number; read back from
// the table it has no creation time.
const std::string kLocalRegistryJson =
    R"({"id":-1,"serverId":null,"sendingTimestamp":null,"status":"1","zskId":7,"wshiftId":2,)"
    R"("docType":null,"docPref":null,"docNum":null,"whiftDate":"2024-08-01T00:00:00.000","weightUserId":55,)"
    R"("stoperId":9,"locked":false,"error":null,"createTimestamp":null,"changeTimestamp":null})";

TEST(HreestrModel, json_matchesGoldenTextsAndReadsBack)
{
    // The constant and the number of keys written must agree with the same literal, so adding a
    // field means updating both checks, the builder and the golden texts.
    EXPECT_EQ(HreestrModel::kFieldCount, 16);
    EXPECT_EQ(fullRegistry().toJson().size(), 16u);
    expectGolden(fullRegistry(), kFullRegistryJson);
    // The creation time is left out on purpose: it must come out as null and not be filled with
    // the current time. The id stays at its default of -1.
    const HreestrModel madeHere{.status = DocStatuses::inWork, .zskId = 7, .wshiftId = 2, .whiftDate = in2024(8, 1),
                             .weightUserId = 55, .stoperId = 9};
    expectGolden(madeHere, kLocalRegistryJson);
}

// HreestrModel: fields that are no copy argument.
static_assert(!TakesZskId<HreestrModel::Patch>);
// The positive counterpart of the check above. It shows that the concept can hold at all, so the
// negative result for the registry does not come from a concept that rejects every type.
static_assert(TakesZskId<HreestrReisModel::Patch>);

// All 47 fields are set. The parent ids 3400 and 12 match the server and local id of the sample
// registry. Neighbouring input types alternate between automatic and manual, so a mix-up between,
// say, transport and trailer changes the text. The netto agrees with the weights, 25340.0 -
// 10250.5 = 15089.5, but it is given as a literal and not computed by the model here.
HreestrReisModel fullTrip()
{
    return HreestrReisModel{.id = 101,
                            .serverId = 90001,
                            .sendingTimestamp = in2024(8, 1, 15),
                            .status = DocStatuses::laboratory,
                            .barcode = QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"),
                            .zskId = 7,
                            .jurpersonId = 3,
                            .parentId = 3400,
                            .parentLocalId = 12,
                            .partyId = 501,
                            .partyFondId = 11,
                            .partyAgnId = 21,
                            .transportId = 301,
                            .transportInputType = InputType::automatic,
                            .trailerId = 302,
                            .trailerInputType = InputType::manual,
                            .driverId = 401,
                            .driverInputType = InputType::automatic,
                            .driverLocalId = 5,
                            .storageId = 61,
                            .cellToId = 62,
                            .brutto = 25340.0,
                            .bruttoInputType = InputType::manual,
                            .bruttoDate = in2024(8, 1, 14, 5, 9, 120),
                            .taraLocalId = 8,
                            .tara = 10250.5,
                            .taraInputType = InputType::automatic,
                            .taraDate = in2024(8, 1, 14, 35),
                            .netto = 15089.5,
                            .materialId = 71,
                            .harvLotId = 81,
                            .dicmountId = 1,
                            .introduceStatus = true,
                            .introduceTimestamp = in2024(8, 2, 10),
                            .dreestrId = 6001,
                            .dreestrLocalId = 14,
                            .signNight = true,
                            .prodOrderId = 91,
                            .error = QString::fromUtf8("Ошибка отправки"),
                            .lockDate = in2024(9, 1),
                            .signDel = true,
                            .createTimestamp = in2024(8, 1, 14, 0, 0, 0, 123),
                            .changeTimestamp = utc(8, 1, 14, 40),
                            .wpId = 4,
                            .switchToBox = true,
                            .weightComment = QString::fromUtf8("Весы на поверке"),
                            .chUserWeightCommentId = 55};
}

const std::string kFullTripJson =
    R"({"id":101,"serverId":90001,"sendingTimestamp":"2024-08-01T15:00:00.000","status":"2",)"
    R"("barcode":"3f2504e0-4f89-11d3-9a0c-0305e82c3301","zskId":7,"jurpersonId":3,"parentId":3400,)"
    R"("parentLocalId":12,"partyId":501,"partyFondId":11,"partyAgnId":21,"transportId":301,)"
    R"("transportInputType":"1","trailerId":302,"trailerInputType":"0","driverId":401,"driverInputType":"1",)"
    R"("driverLocalId":5,"storageId":61,"cellToId":62,"brutto":25340.0,"bruttoInputType":"0",)"
    R"("bruttoDate":"2024-08-01T14:05:09.120","taraLocalId":8,"tara":10250.5,"taraInputType":"1",)"
    R"("taraDate":"2024-08-01T14:35:00.000","netto":15089.5,"materialId":71,"harvLotId":81,"dicmountId":1,)"
    R"("introduceStatus":true,"introduceTimestamp":"2024-08-02T10:00:00.000","dreestrId":6001,)"
    R"("dreestrLocalId":14,"signNight":true,"prodOrderId":91,"error":"Ошибка отправки",)"
    R"("lockDate":"2024-09-01T00:00:00.000","signDel":true,"createTimestamp":"2024-08-01T14:00:00.000123",)"
    R"("changeTimestamp":"2024-08-01T14:40:00.000Z","wpId":4,"switchToBox":true,)"
    R"("weightComment":"Весы на поверке","chUserWeightCommentId":55})";

// A trip without a barcode carries the empty text, never null.
const std::string kBareTripJson =
    R"({"id":-1,"serverId":null,"sendingTimestamp":null,"status":"1","barcode":"","zskId":7,)"
    R"("jurpersonId":3,"parentId":null,"parentLocalId":null,"partyId":null,"partyFondId":null,)"
    R"("partyAgnId":null,"transportId":null,"transportInputType":null,"trailerId":null,)"
    R"("trailerInputType":null,"driverId":null,"driverInputType":null,"driverLocalId":null,)"
    R"("storageId":null,"cellToId":null,"brutto":null,"bruttoInputType":null,"bruttoDate":null,)"
    R"("taraLocalId":null,"tara":null,"taraInputType":null,"taraDate":null,"netto":null,)"
    R"("materialId":null,"harvLotId":null,"dicmountId":1,"introduceStatus":false,)"
    R"("introduceTimestamp":null,"dreestrId":null,"dreestrLocalId":null,"signNight":false,)"
    R"("prodOrderId":null,"error":null,"lockDate":null,"signDel":false,)"
    R"("createTimestamp":"2024-08-01T14:00:00.000","changeTimestamp":null,"wpId":null,)"
    R"("switchToBox":false,"weightComment":null,"chUserWeightCommentId":null})";

// Beyond the two golden texts this also checks the barcode, which is plain text and not optional
// like most of its neighbours.
TEST(HreestrReisModel, json_matchesGoldenTextsAndReadsBack)
{
    // The trip has by far the longest key list here, so the count catches a key that was forgotten
    // in toJson.
    EXPECT_EQ(HreestrReisModel::kFieldCount, 47);
    EXPECT_EQ(fullTrip().toJson().size(), 47u);
    expectGolden(fullTrip(), kFullTripJson);
    // Designated initialisers leave the other fields at their defaults: absent optionals, false
    // flags and id -1. The value 1 for dicmountId is passed in, so the text does not show what its
    // default is.
    const HreestrReisModel bare{.status = DocStatuses::inWork, .zskId = 7, .jurpersonId = 3, .dicmountId = 1,
                                .createTimestamp = in2024(8, 1, 14)};
    // A default QString is null as well as empty, and isEmpty accepts both. The golden text below
    // then requires "" in the JSON.
    EXPECT_TRUE(bare.barcode.isEmpty());
    expectGolden(bare, kBareTripJson);
}

} // namespace
} // namespace vm::test
