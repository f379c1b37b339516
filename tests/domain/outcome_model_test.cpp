/*
 * Pins the JSON form of OutcomeModel, the rules for reading it back, and the copy and date
 * behaviour around it. A sample with most fields set and a default object are each paired with a
 * hand-written text, and both halves go to expectGolden. The empty text is also the starting point
 * of the reading tests: a case parses it anew, alters what it is about and checks whether fromJson
 * throws or what it returns. A field added to the model therefore has to enter both texts and the
 * expected count of 65.
 */
#include "domain/model/docs/outcome_model.h"
#include "model_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// Fields not named here, such as driverLocalId, parentId and isOverloaded, keep their defaults and
// appear in the golden text as null or false. Designated initializers must follow the declaration
// order of the struct, so a field moved there has to move here too. The weights agree with each
// other: 25340.0 - 11020.5 = 14319.5.
OutcomeModel fullShipment()
{
    // The last two arguments of a full local() call are milliseconds and microseconds: 9, 120 ends
    // as "09.120" and 9, 120, 120 as "09.120120". The closing true in lockDate makes it a UTC
    // time, which is why its text alone ends in Z.
    return OutcomeModel{
        .id = 12,
        .serverId = 900123,
        .sendingTimestamp = local(2024, 3, 5, 14, 7, 9, 120),
        .status = DocStatuses::closed,
        .barcode = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"),
        .docType = 13,
        .docDate = local(2024, 3, 5),
        .docPref = QString::fromUtf8("ОТ"),
        .docNum = 157,
        .ttnNumber = QString::fromUtf8("ТТН-17"),
        .materialId = 501,
        .materialIsGOST = true,
        .dicmountId = 1,
        .stFromId = 31,
        .cellFromId = 32,
        .stoperId = 33,
        .agnFromId = 41,
        .agnToId = 42,
        .jurpersonFromId = 7,
        .zskFromId = 3,
        .zskToId = 4,
        .cargoPointFromId = 51,
        .cargoPointToId = 52,
        .transportId = 61,
        .transportInputType = InputType::automatic,
        .trailerId = 62,
        .trailerInputType = InputType::manual,
        .driverId = 63,
        .driverInputType = InputType::automatic,
        .brutto = 25340.0,
        .bruttoInputType = InputType::automatic,
        .bruttoDate = local(2024, 3, 5, 14, 7, 9, 120, 120),
        .tara = 11020.5,
        .taraInputType = InputType::manual,
        .taraId = 71,
        .taraLocalId = 72,
        .taraDate = local(2024, 3, 5, 13, 1, 2, 3),
        .netto = 14319.5,
        .partyId = 81,
        .partyFondId = 82,
        .partyAgnId = 83,
        .faceaccId = 84,
        .payerId = 85,
        .wshiftId = 86,
        .taskLocalId = 87,
        .weightUserId = 88,
        .declarationNumb = QString::fromUtf8("Д-5"),
        .personalStorageFaceaccId = 89,
        .prodOrderId = 90,
        .lockDate = DateTime::fromParts(2024, 3, 31, 23, 59, 59, 0, 0, true),
        .changeTimestamp = local(2024, 3, 5, 14, 8),
        .weightComment = QString::fromUtf8("весы сбоили"),
        .chUserWeightCommentId = 91,
    };
}

// Written from the field table, not produced by the code under test.
const std::string kFullShipmentJson =
    R"({"id":12,"serverId":900123,"sendingTimestamp":"2024-03-05T14:07:09.120","status":"3",)"
    R"("barcode":"0f8fad5b-d9cb-469f-a165-70867728950e","docType":13,"docDate":"2024-03-05T00:00:00.000",)"
    R"("docPref":"ОТ","docNum":157,"ttnNumber":"ТТН-17","materialId":501,"materialIsGOST":true,"dicmountId":1,)"
    R"("stFromId":31,"cellFromId":32,"stoperId":33,"agnFromId":41,"agnToId":42,"jurpersonFromId":7,)"
    R"("zskFromId":3,"zskToId":4,"cargoPointFromId":51,"cargoPointToId":52,"transportId":61,)"
    R"("transportInputType":"1","trailerId":62,"trailerInputType":"0","driverId":63,"driverInputType":"1",)"
    R"("driverLocalId":null,"brutto":25340.0,"bruttoInputType":"1","bruttoDate":"2024-03-05T14:07:09.120120",)"
    R"("tara":11020.5,"taraInputType":"0","taraId":71,"taraLocalId":72,"taraDate":"2024-03-05T13:01:02.003",)"
    R"("netto":14319.5,"introduceStatus":false,"introduceTimestamp":null,"partyId":81,"partyLocalId":null,)"
    R"("partyFondId":82,"partyAgnId":83,"faceaccId":84,"payerId":85,"wshiftId":86,"parentId":null,)"
    R"("taskLocalId":87,"weightUserId":88,"declarationNumb":"Д-5","prodIncomeLocalId":null,)"
    R"("overloadLocalId":null,"isOverloaded":false,"personalStorageFaceaccId":89,)"
    R"("personalStorageFaceaccDeptId":null,"prodOrderId":90,"error":null,"lockDate":"2024-03-31T23:59:59.000Z",)"
    R"("signDel":false,"changeTimestamp":"2024-03-05T14:08:00.000","isIncomingParentOverloadDoc":false,)"
    R"("weightComment":"весы сбоили","chUserWeightCommentId":91})";

// Shows which fields have no null form: id falls back to -1, status to "0", docType, docNum and
// jurpersonFromId to 0, the two plain texts to "". The docDate text reads as the epoch on a clock
// three hours ahead of UTC, so this default carries a local time and not midnight.
const std::string kEmptyShipmentJson =
    R"({"id":-1,"serverId":null,"sendingTimestamp":null,"status":"0","barcode":"","docType":0,)"
    R"("docDate":"1970-01-01T03:00:00.000","docPref":"","docNum":0,"ttnNumber":null,"materialId":null,)"
    R"("materialIsGOST":false,"dicmountId":null,"stFromId":null,"cellFromId":null,"stoperId":null,)"
    R"("agnFromId":null,"agnToId":null,"jurpersonFromId":0,"zskFromId":null,"zskToId":null,)"
    R"("cargoPointFromId":null,"cargoPointToId":null,"transportId":null,"transportInputType":null,)"
    R"("trailerId":null,"trailerInputType":null,"driverId":null,"driverInputType":null,"driverLocalId":null,)"
    R"("brutto":null,"bruttoInputType":null,"bruttoDate":null,"tara":null,"taraInputType":null,"taraId":null,)"
    R"("taraLocalId":null,"taraDate":null,"netto":null,"introduceStatus":false,"introduceTimestamp":null,)"
    R"("partyId":null,"partyLocalId":null,"partyFondId":null,"partyAgnId":null,"faceaccId":null,"payerId":null,)"
    R"("wshiftId":null,"parentId":null,"taskLocalId":null,"weightUserId":null,"declarationNumb":null,)"
    R"("prodIncomeLocalId":null,"overloadLocalId":null,"isOverloaded":false,"personalStorageFaceaccId":null,)"
    R"("personalStorageFaceaccDeptId":null,"prodOrderId":null,"error":null,"lockDate":null,"signDel":false,)"
    R"("changeTimestamp":null,"isIncomingParentOverloadDoc":false,"weightComment":null,)"
    R"("chUserWeightCommentId":null})";

TEST(OutcomeModel, fullShipment_matchesGoldenJsonAndReadsBack)
{
    expectGolden(fullShipment(), kFullShipmentJson);
}

TEST(OutcomeModel, emptyShipment_hasAll65KeysWithNullsAndTextStatus)
{
    // A const object without an initializer compiles only if its plain members have default values
    // in the class, so dropping one of those defaults breaks the build here.
    const OutcomeModel empty;
    // The constant and the number of keys really written are checked apart, since either can be
    // forgotten when a field is added.
    EXPECT_EQ(OutcomeModel::kFieldCount, 65);
    EXPECT_EQ(empty.toJson().size(), 65u);
    expectGolden(empty, kEmptyShipmentJson);
}

TEST(OutcomeModel, copyWithNoArguments_isAnEqualButSeparateValue)
{
    const OutcomeModel base = fullShipment();
    // Equality is checked before docNum changes; afterwards the base must still hold 157, which
    // shows that the two share no state.
    OutcomeModel copy = base.copyWith();
    EXPECT_TRUE(copy == base);
    copy.docNum = 1;
    EXPECT_EQ(base.docNum, 157);
}

TEST(OutcomeModel, dateTimesKeepThreeFractionDigitsOrSixWithMicroseconds)
{
    // Zero milliseconds are still written as ".000", so the text never shrinks to whole seconds. A
    // non-zero microsecond part widens the fraction to six digits: 120 ms and 120 us give
    // ".120120".
    const auto json = OutcomeModel{.bruttoDate = local(2024, 3, 5, 14, 7, 9, 0),
                                   .taraDate = local(2024, 3, 5, 14, 7, 9, 120, 120)}
                          .toJson();
    EXPECT_EQ(json["bruttoDate"], "2024-03-05T14:07:09.000");
    EXPECT_EQ(json["taraDate"], "2024-03-05T14:07:09.120120");
}

TEST(DocModel, inputTypeToString)
{
    // No input type stays no value and doesn't turn into "0", which would read back as manual.
    EXPECT_EQ(DocModel::inputTypeToString(std::nullopt), std::nullopt);
    EXPECT_EQ(DocModel::inputTypeToString(InputType::manual), QStringLiteral("0"));
    EXPECT_EQ(DocModel::inputTypeToString(InputType::automatic), QStringLiteral("1"));
}

TEST(ModelJson, readingRejectsMissingOrMistypedRequiredKeys)
{
    // The text is parsed again before each change, so exactly one defect is present and a throw
    // can't come from an earlier one.
    Json json = Json::parse(kEmptyShipmentJson);
    json.erase("docNum");
    EXPECT_THROW(OutcomeModel::fromJson(json), ModelJsonError);

    json = Json::parse(kEmptyShipmentJson);
    json["status"] = 3;   // a number where the text of the code belongs
    EXPECT_THROW(OutcomeModel::fromJson(json), ModelJsonError);

    json = Json::parse(kEmptyShipmentJson);
    // brutto may be null, yet text in its place is still refused: being optional doesn't loosen
    // the type.
    json["brutto"] = "25340";
    EXPECT_THROW(OutcomeModel::fromJson(json), ModelJsonError);

    json = Json::parse(kEmptyShipmentJson);
    json["docDate"] = "05.03.2024";
    EXPECT_THROW(OutcomeModel::fromJson(json), ModelJsonError);

    // The top level has to be an object; an empty array isn't taken for a record without keys.
    EXPECT_THROW(OutcomeModel::fromJson(Json::array()), ModelJsonError);
}

// Reals take the shared real-number text in both directions: the library's
// own form would write 1e-05 and 1e+15.
TEST(ModelJson, realsAreWrittenInTheSharedTextAndReadInAnyNumberForm)
{
    struct Case {
        double value;
        const char *text;
    };
    // Plain decimals are expected from 0.00001 up to 1e15, and an exponent for 1e-7 and 1e21, with
    // no padding zero in it. Whole values keep ".0", so they stay recognisable as reals.
    const Case cases[] = {
        {0.00001, "0.00001"}, {1e15, "1000000000000000.0"}, {25340.0, "25340.0"}, {0.1, "0.1"},
        {-250.5, "-250.5"},   {1e21, "1e+21"},              {1e-7, "1e-7"},      {0.0, "0.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = jsonToStdText(OutcomeModel{.brutto = c.value}.toJson());
        // The closing comma matters: without it the expected "0.0" would also match the start of
        // "0.00001". It works because brutto isn't the last key.
        EXPECT_NE(text.find(std::string("\"brutto\":") + c.text + ","), std::string::npos) << text;
        EXPECT_EQ(OutcomeModel::fromJson(Json::parse(text)).brutto, c.value);
    }
    for (const char *number : {"1e5", "1E5", "1.0e+05", "100000", "100000.0", "1e-5"}) {
        SCOPED_TRACE(number);
        Json json = Json::parse(kEmptyShipmentJson);
        // "100000" parses to an integer node and "1e5" to a floating one, so the reader has to
        // accept both kinds for a real field.
        json["brutto"] = Json::parse(number);
        EXPECT_EQ(OutcomeModel::fromJson(json).brutto, Json::parse(number).get<double>());
    }
}

TEST(ModelJson, optionalKeysMayBeAbsent)
{
    Json json = Json::parse(kEmptyShipmentJson);
    // Unlike docNum, these two may hold null, and a missing key reads the same as null. The result
    // therefore equals a default model.
    json.erase("serverId");
    json.erase("error");
    EXPECT_TRUE(OutcomeModel::fromJson(json) == OutcomeModel());
}

} // namespace
} // namespace vm::test
