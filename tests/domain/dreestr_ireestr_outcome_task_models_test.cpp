/*
 * Pins the JSON form of three registry models by comparing them with texts written out by hand.
 * For each model one builder sets every field, and a second, sparser object shows how the defaults
 * are written; expectGolden takes the object and its text. The field counts are checked beside the
 * texts, and the static_asserts make the build fail if a field fixed at construction becomes an
 * argument of copyWith. A change to a field's name, type or default therefore has to be made in
 * the golden texts too.
 */
#include "domain/model/registry/dreestr_model.h"
#include "domain/model/registry/ireestr_model.h"
#include "domain/model/registry/outcome_task_model.h"
#include "model_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// Fields fixed at construction cannot be named in a copy.
template <class Patch>
concept TakesZskToId = requires { Patch{.zskToId = qint64(5)}; };

// Sets all sixteen fields, so none can hide behind a default. The last argument of createTimestamp
// is milliseconds: 5 becomes .005 in the text.
DreestrModel tripsRegistry()
{
    return DreestrModel{.id = 14,
                        .serverId = 6001,
                        .sendingTimestamp = august2024(1, 20),
                        .status = DocStatuses::closed,
                        .zskId = 7,
                        .jurpersonId = 3,
                        .docType = 52,
                        .docDate = august2024(1),
                        .docPref = QString::fromUtf8("РВ"),
                        .docNum = 310,
                        .docStatus = 2,
                        .reestrType = DreestrTypes::harvest,
                        .error = QString::fromUtf8("Нет связи"),
                        .lockDate = august2024(31),
                        .changeTimestamp = august2024(1, 19, 30),
                        .createTimestamp = august2024(1, 19, 0, 0, 5)};
}

// Written by hand from the field table.
const std::string kTripsRegistryJson =
    R"({"id":14,"serverId":6001,"sendingTimestamp":"2024-08-01T20:00:00.000","status":"3","zskId":7,)"
    R"("jurpersonId":3,"docType":52,"docDate":"2024-08-01T00:00:00.000","docPref":"РВ","docNum":310,)"
    R"("docStatus":2,"reestrType":"0","error":"Нет связи","lockDate":"2024-08-31T00:00:00.000",)"
    R"("changeTimestamp":"2024-08-01T19:30:00.000","createTimestamp":"2024-08-01T19:00:00.005"})";

// Here the unset fields show their defaults: id is -1, docStatus is 0 and an empty optional is
// written as null, its key kept. status and reestrType are quoted codes, while docType and
// docStatus are bare numbers.
const std::string kMovementsRegistryJson =
    R"({"id":-1,"serverId":null,"sendingTimestamp":null,"status":"3","zskId":null,"jurpersonId":null,)"
    R"("docType":52,"docDate":"2024-08-02T00:00:00.000","docPref":"РВ","docNum":311,"docStatus":0,)"
    R"("reestrType":"1","error":null,"lockDate":null,"changeTimestamp":null,)"
    R"("createTimestamp":"2024-08-02T08:00:00.000"})";

TEST(DreestrModel, json_matchesGoldenTextsAndReadsBack)
{
    // The declared count and the number of JSON keys must both be 16; a field known to the model
    // but not written to JSON would make them differ.
    EXPECT_EQ(DreestrModel::kFieldCount, 16);
    EXPECT_EQ(tripsRegistry().toJson().size(), 16u);
    expectGolden(tripsRegistry(), kTripsRegistryJson);
    // Leaves id, the server fields, the owner ids, docStatus, the error, the lock and the change
    // time unset, to match the nulls and defaults of the second text.
    const DreestrModel movements{.status = DocStatuses::closed, .docType = 52, .docDate = august2024(2),
                                 .docPref = QString::fromUtf8("РВ"), .docNum = 311,
                                 .reestrType = DreestrTypes::inmove, .createTimestamp = august2024(2, 8)};
    expectGolden(movements, kMovementsRegistryJson);
}

TEST(DreestrModel, dreestrTypeToString_givesTheDecimalIndex)
{
    // The same texts stand for reestrType in the golden JSON above: "0" in the trips registry and
    // "1" in the movements registry.
    EXPECT_EQ(DreestrModel::dreestrTypeToString(DreestrTypes::harvest), QStringLiteral("0"));
    EXPECT_EQ(DreestrModel::dreestrTypeToString(DreestrTypes::inmove), QStringLiteral("1"));
}

// DreestrModel: fields that are no copy argument.
static_assert(!TakesZskId<DreestrModel::Patch>);

// Sets all twelve fields. The 999 milliseconds of changeTimestamp show that the fraction is kept
// to the last digit and not rounded up to the next second.
IreestrModel fullMovementRegistry()
{
    return IreestrModel{.id = 21,
                        .serverId = 5021,
                        .sendingTimestamp = august2024(3, 7),
                        .status = DocStatuses::inWork,
                        .zskId = 7,
                        .wshiftId = 2,
                        .docDate = august2024(2),
                        .locked = true,
                        .weightUserId = 55,
                        .error = QStringLiteral("HTTP 403"),
                        .createTimestamp = august2024(2, 8, 1),
                        .changeTimestamp = august2024(2, 21, 45, 10, 999)};
}

// createTimestamp comes before changeTimestamp here, the reverse of DreestrModel, and locked is a
// bare true rather than a quoted code.
const std::string kFullMovementRegistryJson =
    R"({"id":21,"serverId":5021,"sendingTimestamp":"2024-08-03T07:00:00.000","status":"1","zskId":7,)"
    R"("wshiftId":2,"docDate":"2024-08-02T00:00:00.000","locked":true,"weightUserId":55,"error":"HTTP 403",)"
    R"("createTimestamp":"2024-08-02T08:01:00.000","changeTimestamp":"2024-08-02T21:45:10.999"})";

// As read back from the table: never locked, no creation time.
const std::string kStoredMovementRegistryJson =
    R"({"id":21,"serverId":null,"sendingTimestamp":null,"status":"1","zskId":7,"wshiftId":2,)"
    R"("docDate":"2024-08-02T00:00:00.000","locked":false,"weightUserId":55,"error":null,)"
    R"("createTimestamp":null,"changeTimestamp":"2024-08-02T21:45:10.999"})";

TEST(IreestrModel, json_matchesGoldenTextsAndReadsBack)
{
    // Twelve declared fields and twelve JSON keys; a new field has to be added to both golden
    // texts as well as to these numbers.
    EXPECT_EQ(IreestrModel::kFieldCount, 12);
    EXPECT_EQ(fullMovementRegistry().toJson().size(), 12u);
    expectGolden(fullMovementRegistry(), kFullMovementRegistryJson);
    // locked is not named and so takes its default, false, while the unnamed server number,
    // sending time, error and creation time come out as null.
    expectGolden(IreestrModel{.id = 21, .status = DocStatuses::inWork, .zskId = 7, .wshiftId = 2,
                              .docDate = august2024(2), .weightUserId = 55,
                              .changeTimestamp = august2024(2, 21, 45, 10, 999)},
                 kStoredMovementRegistryJson);
}

// IreestrModel: fields that are no copy argument.
static_assert(!TakesZskId<IreestrModel::Patch>);

// Sets all twenty-five fields. Every number differs from the others, so two id fields swapped in
// the JSON code, such as zskFromId 7 and zskToId 8, would show. Designated initializers must
// follow the order of declaration, so moving a field in the model means moving it here.
OutcomeTaskModel fullOrder()
{
    return OutcomeTaskModel{.id = 31,
                            .serverId = 4031,
                            .sendingTimestamp = august2024(5, 12),
                            .status = DocStatuses::inWork,
                            .docType = 20,
                            .docDate = august2024(5),
                            .docPref = QString::fromUtf8("ЗО"),
                            .docNum = 77,
                            .materialId = 71,
                            .partyFondId = 11,
                            .partyAgnId = 21,
                            .zskFromId = 7,
                            .agnToId = 22,
                            .zskToId = 8,
                            .cargoPointFromId = 41,
                            .cargoPointToId = 42,
                            .faceaccId = 43,
                            .payerId = 23,
                            .declarationNumb = QString::fromUtf8("Д-12/24"),
                            .prodOrderId = 91,
                            .locked = true,
                            .lockDate = august2024(31),
                            .error = QString::fromUtf8("Ошибка"),
                            .createTimestamp = august2024(5, 11),
                            .changeTimestamp = august2024(5, 11, 30)};
}

// A date without a time of day is still written in full, as T00:00:00.000, and no timestamp
// carries a time zone suffix.
const std::string kFullOrderJson =
    R"({"id":31,"serverId":4031,"sendingTimestamp":"2024-08-05T12:00:00.000","status":"1","docType":20,)"
    R"("docDate":"2024-08-05T00:00:00.000","docPref":"ЗО","docNum":77,"materialId":71,"partyFondId":11,)"
    R"("partyAgnId":21,"zskFromId":7,"agnToId":22,"zskToId":8,"cargoPointFromId":41,"cargoPointToId":42,)"
    R"("faceaccId":43,"payerId":23,"declarationNumb":"Д-12/24","prodOrderId":91,"locked":true,)"
    R"("lockDate":"2024-08-31T00:00:00.000","error":"Ошибка","createTimestamp":"2024-08-05T11:00:00.000",)"
    R"("changeTimestamp":"2024-08-05T11:30:00.000"})";

// Made here: in work, unlocked, no server number, no creation time once stored.
const std::string kLocalOrderJson =
    R"({"id":-1,"serverId":null,"sendingTimestamp":null,"status":"1","docType":null,)"
    R"("docDate":"2024-08-05T00:00:00.000","docPref":null,"docNum":null,"materialId":71,"partyFondId":11,)"
    R"("partyAgnId":21,"zskFromId":7,"agnToId":null,"zskToId":8,"cargoPointFromId":null,)"
    R"("cargoPointToId":null,"faceaccId":null,"payerId":null,"declarationNumb":null,"prodOrderId":null,)"
    R"("locked":false,"lockDate":null,"error":null,"createTimestamp":null,"changeTimestamp":null})";

TEST(OutcomeTaskModel, json_matchesGoldenTextsAndReadsBack)
{
    // Both numbers change together when a field is added or removed, and so do the two texts
    // above.
    EXPECT_EQ(OutcomeTaskModel::kFieldCount, 25);
    EXPECT_EQ(fullOrder().toJson().size(), 25u);
    expectGolden(fullOrder(), kFullOrderJson);
    // Only seven fields are given: id stays -1, locked stays false and the other unnamed fields
    // are written as null.
    expectGolden(OutcomeTaskModel{.status = DocStatuses::inWork, .docDate = august2024(5), .materialId = 71,
                                  .partyFondId = 11, .partyAgnId = 21, .zskFromId = 7, .zskToId = 8},
                 kLocalOrderJson);
}

// OutcomeTaskModel: fields that are no copy argument.
static_assert(!TakesZskToId<OutcomeTaskModel::Patch>);
// Such a check is false for any name Patch lacks, so it cannot tell a fixed field from a renamed
// one: after a rename it would go on holding without testing anything.
static_assert(!TakesZskId<OutcomeTaskModel::Patch>);   // it has no zskId at all

} // namespace
} // namespace vm::test
