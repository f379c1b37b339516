// Randomly damaged answers of the central server, read as the server client
// reads them: each ends in models or in the documented failure, never in a
// crash, a wrapped number or a value nested past reading.

#include "data/source/remote/network/ks/api_model_converter.h"
#include "domain/enums/range_error.h"
#include "utils/http_error.h"
#include "utils/json.h"
#include "utils/json_depth.h"

#include "fuzz.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// A whole shipment record; it and the trip record below are the undamaged texts the mutator starts
// from.
const QByteArray kShipmentAnswer =
    R"({"docs": [{"_0": 501, "_1": 11, "_3": 13, "_7": 17, "_8": "2024-03-05", "_9": "ОТ", "_10": 1, "_13": 23,
        "_16": 26, "_20": 30, "_21": 31, "_22": 32, "_23": 0, "_24": 40000.0, "_25": "2024-03-05T10:00:00",
        "_29": 25000.5, "_42": 502, "_44": 1, "_46": "", "_47": "2024-03-05T11:00:00+03:00", "_": "I"}]})";
const QByteArray kTripAnswer =
    R"({"docs": [{"_0": 7001, "_1": 70, "_3": 501, "_5": 601, "_6": 30000, "_7": "2024-05-10T10:00:00",
        "_11": 701, "_12": 1, "_16": 0, "_22": "2024-05-10T10:00:00", "_23": "2024-05-10T10:00:00", "_25": 1,
        "_": "U"}]})";
const QByteArray kFailureAnswer = R"({"errorCode": -20100, "errorMessage": "Склад закрыт"})";

TEST(BadServerAnswers, randomDamageToDocumentLists_endsInModelsOrTheAnswerFailure)
{
    // 18446744073709551615 is 2^64 - 1, beyond the greatest signed 64-bit number, and the next
    // text is the least one, so a conversion that does not check its range meets both ends.
    Mutator mutator(0x5E7A, {kShipmentAnswer, kTripAnswer},
                    {"18446744073709551615", "-9223372036854775808", "\"_\": 5", "275760-09-13T00:00-23:59",
                     "-0001-01-01", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["});
    fuzzCases(mutator, 20000, [](const QByteArray &bytes) {
        // As the client: nested past any answer, or no JSON, is the answer failure.
        if (!withinServerAnswerDepth(bytes))
            return;
        // With exceptions switched off, a text that is no JSON gives a discarded value instead of
        // throwing.
        const Json answer = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
        // The order matters: on a const Json, `[]` with a missing key is undefined, so `contains`
        // has to come first.
        if (answer.is_discarded() || !answer.is_object() || !answer.contains("docs") || !answer["docs"].is_array())
            return;
        for (const Json &record : answer["docs"]) {
            try {
                const OutcomeModel shipment = ApiModelConverter::toDomainOutcome(record);
                // The parser stores a whole number without a minus as unsigned, so a negative id
                // from such a member can only have wrapped: 2^64 - 1 would become -1.
                if (shipment.serverId && *shipment.serverId < 0 && record.value("_0", Json()).is_number_unsigned())
                    ADD_FAILURE() << "a server id past 64 bits wrapped: " << describeInput(bytes);
                if (shipment.changeTimestamp)
                    (void)shipment.changeTimestamp->toIso8601String();
            } catch (const KsAnswerError &) {
            } catch (const RangeError &) {
            }
            // Each record goes through both converters, whichever list it came from, and a failure
            // of the first does not skip the second. Exceptions of other types are not caught here
            // and fail the test.
            try {
                (void)ApiModelConverter::toDomainHreestrReis(record);
            } catch (const KsAnswerError &) {
            } catch (const RangeError &) {
            }
        }
    });
}

TEST(BadServerAnswers, randomDamageToFailureAnswers_givesAnErrorText)
{
    // The three seeds differ in the message: a text, absent, and null.
    Mutator mutator(0xFA11, {kFailureAnswer, R"({"errorCode": 500})", R"({"errorCode": -20002, "errorMessage": null})"});
    fuzzCases(mutator, 20000, [](const QByteArray &bytes) {
        for (const int status : {401, 500}) {
            const HttpError error = HttpError::badResponse(
                HttpResponse::fromReceived(status, QStringLiteral("application/json"), bytes));
            if (errDescription(error).isEmpty())
                ADD_FAILURE() << "no error text: " << describeInput(bytes);
            (void)error.serverErrorCode();
            (void)error.serverErrorMessage();
        }
    });
}

TEST(BadServerAnswers, nestingDepth_countsBracketsOutsideTexts)
{
    EXPECT_EQ(jsonNestingDepth("{}"), 1);
    // The object, the outer array and the inner array make 3; the four brackets inside the text
    // add nothing.
    EXPECT_EQ(jsonNestingDepth(R"({"a": [[1], {"b": "[[[["}]})"), 3);
    EXPECT_EQ(jsonNestingDepth(R"(["\"[[", [[]]])"), 3);
    EXPECT_TRUE(withinServerAnswerDepth(kShipmentAnswer));
    // The brackets are never closed, so the depth is counted without needing valid JSON.
    EXPECT_FALSE(withinServerAnswerDepth(QByteArray(kMaxServerAnswerDepth + 1, '[')));
}

} // namespace
} // namespace vm::test
