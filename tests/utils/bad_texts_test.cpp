// Damaged date, duration and number texts: the fault random input once found,
// and bounded, seeded random damage to valid texts that every reader must end
// in a value or in "no value", never a crash, an overflow or a hang.
#include "utils/date_format.h"
#include "utils/date_time.h"
#include "utils/duration_format.h"
#include "utils/number_text.h"

#include "fuzz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace vm::test {
namespace {

// The ISO form takes six-digit years; past the range of instants (100,000,000
// days from the epoch either way) a text is no date, and the calendar fields
// give none either.
TEST(BadDateTexts, datesBeyondTheRangeOfInstants_areNoDates)
{
    for (const char *text : {"294248-01-01", "+999999-12-31T23:59:59Z", "-294248-01-01", "275760-09-14T00:00:00Z",
                             "-271823-01-01T00:00:00Z", "0000-01-01"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(DateTime::parse(QString::fromLatin1(text)).has_value());
        EXPECT_FALSE(tryParseDateTimeFromFormatters(QString::fromLatin1(text)).has_value());
    }
    const std::optional<DateTime> last = DateTime::parse(u"275760-09-13T00:00:00Z");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->microsecondsSinceEpoch(), DateTime::kMaxSecondsFromEpoch * 1000000);
    EXPECT_TRUE(DateTime::parse(u"-271820-01-01T00:00:00Z"));

    EXPECT_FALSE(DateTime::tryFromParts(294248));
    EXPECT_THROW(DateTime::fromParts(294248), std::out_of_range);
    EXPECT_THROW(DateTime::fromParts(2024, 1, std::numeric_limits<int>::max()), std::out_of_range);
    EXPECT_EQ(DateTime::fromParts(2024, 13, 32).toIso8601String(), QStringLiteral("2025-02-01T00:00:00.000"));
}

// The fields of an instant at the ends of 64 bits come from the remainder
// alone; the old product overflowed (seen by the sanitizers' build).
TEST(BadDateTexts, instantsAtTheEndsOfSixtyFourBits_giveTheirFieldsWithoutOverflow)
{
    const DateTime lowest = DateTime::fromMicrosecondsSinceEpoch(std::numeric_limits<qint64>::min(), true);
    EXPECT_EQ(lowest.microsecond(), 192);
    EXPECT_EQ(lowest.millisecondsSinceEpoch(), -9223372036854776);
    EXPECT_FALSE(lowest.toIso8601String().isEmpty());
    const DateTime highest = DateTime::fromMicrosecondsSinceEpoch(std::numeric_limits<qint64>::max(), true);
    EXPECT_EQ(highest.microsecond(), 807);
    EXPECT_FALSE(highest.toIso8601String().isEmpty());
}

TEST(BadDateTexts, randomDamageToDateTexts_endsInADateOrNone)
{
    const QList<QByteArray> texts = {
        "2024-03-05T14:07:09.120", "2024-03-05 14:07:09.120456Z", "+275760-09-13", "-271821-04-20T00:00:00Z",
        "2024-03-05T14:07:09+03:00", "20240305T140709", "05.03.2024 14:07:09.120", "05.03.2024 14:07:09",
        "05.03.2024", "14:07:09 05.03.2024",
    };
    Mutator mutator(0xDA7E, texts);
    fuzzCases(mutator, 100000, [](const QByteArray &bytes) {
        const QString text = QString::fromUtf8(bytes);
        for (const std::optional<DateTime> &value : {DateTime::parse(text), tryParseDateTimeFromFormatters(text)}) {
            if (!value)
                continue;
            const qint64 us = value->microsecondsSinceEpoch();
            if (us > DateTime::kMaxSecondsFromEpoch * 1000000 || us < -DateTime::kMaxSecondsFromEpoch * 1000000)
                ADD_FAILURE() << "an instant outside the range";
            // What is written reads back.
            if (DateTime::parse(value->toIso8601String()) != value)
                ADD_FAILURE() << "written as " << value->toIso8601String().toStdString() << ", not read back";
            (void)kDateFullTimeFormatter.format(*value);
        }
    });
}

TEST(BadNumberTexts, randomDamageToNumberAndDurationTexts_endsInAValueOrNone)
{
    const QList<QByteArray> texts = {"25340.0", "-0.00001", "1e21", "9223372036854775807", " +12 ", "0x1F", "1,5"};
    Mutator mutator(0x7E47, texts);
    fuzzCases(mutator, 100000, [](const QByteArray &bytes) {
        const QString text = QString::fromUtf8(bytes);
        if (const std::optional<double> real = parseReal(text); real && std::isfinite(*real)) {
            const std::optional<double> back = parseReal(realToText(*real));
            if (!back || *back != *real)
                ADD_FAILURE() << "the real text does not read back: " << realToText(*real).toStdString();
        }
        if (const std::optional<qint64> whole = parseInt(text)) {
            const Duration d = Duration(*whole);
            (void)DurationFormat::formatHHMMSS(d);
            (void)DateTime::fromMicrosecondsSinceEpoch(*whole).toIso8601String();
        }
    });
}

} // namespace
} // namespace vm::test
