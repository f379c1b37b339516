/*
 * Checks how DateTime values are written as ISO text and read back, which shapes of input are
 * accepted, and how values are rounded and compared. Most tests go through parse and
 * toIso8601String together, so a value must survive the trip with its microseconds and its UTC
 * flag. Local expectations rely on the process zone being UTC+3. Where input is refused, the
 * parser returns an empty optional.
 */
#include "utils/date_format.h"
#include "utils/date_time.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

// Tests run with TZ=Europe/Moscow (UTC+3, no daylight saving).

TEST(DateTime, isoTextShowsMicrosecondsOnlyWhenNotZero_andZOnlyForUtc)
{
    struct Case {
        DateTime value;
        const char *iso;
    };
    // Milliseconds always take three digits, and three more follow only when microseconds are not
    // zero. The last row lies 999 microseconds before the epoch: it must split into second 59 of
    // the previous day and a positive fraction .999001, which needs rounding down and not towards
    // zero.
    const Case cases[] = {
        {DateTime::fromParts(2024, 3, 5, 14, 7, 9, 120), "2024-03-05T14:07:09.120"},
        {DateTime::fromParts(2024, 3, 5, 14, 7, 9, 120, 120), "2024-03-05T14:07:09.120120"},
        {DateTime::fromParts(2024, 3, 5, 14, 7, 9, 0, 0, true), "2024-03-05T14:07:09.000Z"},
        {DateTime::fromParts(2024, 3, 5, 14, 7, 9, 0, 0, true).toLocal(), "2024-03-05T17:07:09.000"},
        {DateTime::fromParts(1969, 12, 31, 23, 59, 59, 999, 1, true), "1969-12-31T23:59:59.999001Z"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.value.toIso8601String(), QString::fromLatin1(c.iso));
    EXPECT_EQ(DateTime::fromParts(2024, 3, 5, 14, 7, 9, 120).toString(), QStringLiteral("2024-03-05 14:07:09.120"));
}

TEST(DateTime, parseReadsWhatItWrites_andOffsetsGiveUtc)
{
    // Seven microseconds force the six-digit fraction .000007, so a parser that stopped at
    // milliseconds would fail the round trip.
    const DateTime local = DateTime::fromParts(2024, 8, 1, 14, 5, 9, 0, 7);
    EXPECT_EQ(DateTime::parse(local.toIso8601String()), local);
    EXPECT_EQ(DateTime::parse(local.toString()), local);
    const DateTime utc = local.toUtc();
    // The Z in the text must bring back the UTC flag, because two values with the same instant but
    // different flags are not equal.
    EXPECT_EQ(DateTime::parse(utc.toIso8601String()), utc);

    // The offset is applied and then forgotten: 14:05:09 at +03:00 becomes 11:05:09 as a UTC
    // value.
    const auto withOffset = DateTime::parse(u"2024-08-01T14:05:09+03:00");
    ASSERT_TRUE(withOffset);
    EXPECT_TRUE(withOffset->isUtc());
    EXPECT_EQ(withOffset->hour(), 11);
    EXPECT_EQ(DateTime::parse(u"2024-08-01"), DateTime::fromParts(2024, 8, 1));
    // Digits past the sixth are cut off: .1234567 gives 123 ms and 456 microseconds, and the 7 is
    // lost.
    EXPECT_EQ(DateTime::parse(u"2024-08-01T14:05:09.1234567")->microsecond(), 456);

    for (const char16_t *bad : {u"", u"2024-13-01", u"01.08.2024", u"2024-08-01T14:05:09 junk"})
        EXPECT_FALSE(DateTime::parse(bad)) << QString::fromUtf16(bad).toStdString();
}

// A long year needs its separators: a run of digits typed into a date filter
// is no date, not some year far ahead.
TEST(DateTime, aDateWithoutSeparatorsHasAFourDigitYear)
{
    struct Case {
        const char16_t *text;
        std::optional<DateTime> read;
    };
    // Separators are all or nothing: 2024-0801 and 202408-01 are both refused. Without them the
    // date is exactly eight digits, so 1000001231 is not read as the last day of year 100000,
    // while 10000-01-01 is accepted with its five-digit year.
    const Case cases[] = {
        {u"20240801", DateTime::fromParts(2024, 8, 1)},
        {u"20240801T140509", DateTime::fromParts(2024, 8, 1, 14, 5, 9)},
        {u"10000-01-01", DateTime::fromParts(10000, 1, 1)},
        {u"+10000-01-01", DateTime::fromParts(10000, 1, 1)},
        {u"1111111111", std::nullopt},
        {u"111111111", std::nullopt},
        {u"1000001231", std::nullopt},
        {u"2024-0801", std::nullopt},
        {u"202408-01", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(DateTime::parse(c.text), c.read);
        // The tolerant parser tries ISO first, so it must give the same answer, and its dotted
        // patterns must not pick up what ISO refused.
        EXPECT_EQ(tryParseDateTimeFromFormatters(c.text), c.read);
    }
}

TEST(DateTime, isoTextsOfEveryShape_readToTheirValuesOrToNothing)
{
    // The server's form and its neighbours: what each reads as (ISO text of
    // the value read), or nothing.
    struct Case {
        const char16_t *text;
        // Null means that the text must be refused.
        const char16_t *read;
    };
    // Days are checked against 1 to 31, not against the length of the month, so 30 February 2024
    // rolls over to 1 March while day 32 is refused. Hour 24 carries into the next day, so 24:30
    // on 31 December is 00:30 on 1 January, but minute or second 60 is refused. The zone letter
    // may be z or Z and needs a time before it, whereas the T must be a capital. A fraction may
    // follow a comma and needs at least one digit. Year 0000 is refused, yet -0001 is read.
    const Case cases[] = {
        {u"2030-01-01T00:00:00", u"2030-01-01T00:00:00.000"},
        {u"2030-01-01", u"2030-01-01T00:00:00.000"},
        {u"2030-01-01Z", nullptr},
        {u"2030-01-01T10", u"2030-01-01T10:00:00.000"},
        {u"2030-01-01T10:11", u"2030-01-01T10:11:00.000"},
        {u"2024-02-30T00:00:00", u"2024-03-01T00:00:00.000"},
        {u"2024-13-01", nullptr},
        {u"2024-00-01", nullptr},
        {u"2024-01-00", nullptr},
        {u"2024-01-32", nullptr},
        {u"2024-12-31T24:00:00", u"2025-01-01T00:00:00.000"},
        {u"2024-12-31T24:30:00", u"2025-01-01T00:30:00.000"},
        {u"2024-12-31T23:60:00", nullptr},
        {u"2024-12-31T23:59:60", nullptr},
        {u"2024-03-05T14:07:09.120", u"2024-03-05T14:07:09.120"},
        {u"2024-03-05T14:07:09.1234567", u"2024-03-05T14:07:09.123456"},
        {u"2024-03-05T14:07:09.", nullptr},
        {u"2024-03-05T14:07:09,5Z", u"2024-03-05T14:07:09.500Z"},
        {u"2024-03-05 14:07:09z", u"2024-03-05T14:07:09.000Z"},
        {u"2024-03-05T14:07:09 Z", u"2024-03-05T14:07:09.000Z"},
        {u"  2024-03-05T14:07:09.000001  ", u"2024-03-05T14:07:09.000001"},
        {u"2024-03-05T14:07:09+03:00", u"2024-03-05T11:07:09.000Z"},
        {u"2024-03-05T14:07:09X", nullptr},
        {u"2024-03-05T14:07", u"2024-03-05T14:07:00.000"},
        {u"20240305T140709", u"2024-03-05T14:07:09.000"},
        {u"2024-03-05T14:07:09.5Zq", nullptr},
        {u"+2024-03-05", u"2024-03-05T00:00:00.000"},
        {u"-0001-01-01", u"-0001-01-01T00:00:00.000"},
        {u"2024-3-05", nullptr},
        {u"2024-03-05t14:07:09", nullptr},
        {u"0000-01-01", nullptr},
        {u"275760-09-13", u"275760-09-13T00:00:00.000"},
        {u"2024-03-05T14:07:09Zz", nullptr},
        {u"2024-03-05T1:07:09", nullptr},
        {u"2024-03-05T14:07:09.123Z", u"2024-03-05T14:07:09.123Z"},
        {u"2024-03-31T02:30:00", u"2024-03-31T02:30:00.000"},
        {u"2024-10-27T02:30:00", u"2024-10-27T02:30:00.000"},
    };
    for (const Case &c : cases) {
        const std::optional<DateTime> value = DateTime::parse(c.text);
        const QString text = QString::fromUtf16(c.text);
        if (!c.read) {
            EXPECT_FALSE(value) << text.toStdString();
            continue;
        }
        // Must stop the test on an empty result, since the next check dereferences it.
        ASSERT_TRUE(value) << text.toStdString();
        // Comparing the written text also checks the zone, because Z appears only for a UTC value.
        EXPECT_EQ(value->toIso8601String(), QString::fromUtf16(c.read)) << text.toStdString();
    }
}

TEST(DateTime, whatIsWrittenReadsBack_atTheEndsOfTheRange)
{
    // An offset that carries the last day past the range is no date.
    const qint64 maxUs = DateTime::kMaxSecondsFromEpoch * 1000000;
    // Offset -23:59 means the UTC time is 23 hours 59 minutes later than the text, which carries
    // this day past the end of the range.
    EXPECT_FALSE(DateTime::parse(u"275760-09-13T00:00-23:59"));
    QString first = DateTime::fromMicrosecondsSinceEpoch(-maxUs, true).toIso8601String();
    // The Z has to go so that a numeric offset can take its place.
    first.chop(1);   // "Z"
    EXPECT_TRUE(DateTime::parse(QString(first + QStringLiteral("+00:00"))));
    // Here the shift goes the other way: +23:59 puts the instant almost a day before the earliest
    // one allowed. With +00:00 the same text stays exactly on the limit and is accepted.
    EXPECT_FALSE(DateTime::parse(QString(first + QStringLiteral("+23:59")))) << first.toStdString();

    const DateTime yearMinusOne = DateTime::fromParts(-1, 1, 1, 0, 0, 0, 0, 0, true);
    EXPECT_EQ(yearMinusOne.toIso8601String(), QStringLiteral("-0001-01-01T00:00:00.000Z"));
    // Covers signed years, a five-digit year, a 29 February at its last microsecond and both ends
    // of the range, which are the values where a fixed four-digit year or an exclusive limit would
    // fail.
    const DateTime values[] = {
        yearMinusOne,
        DateTime::fromParts(-1, 6, 15, 12),
        DateTime::fromParts(-2024, 2, 29, 23, 59, 59, 999, 999, true),
        DateTime::fromParts(10000, 1, 1, 0, 0, 0, 0, 0, true),
        DateTime::fromMicrosecondsSinceEpoch(maxUs, true),
        DateTime::fromMicrosecondsSinceEpoch(-maxUs, true),
    };
    for (const DateTime &value : values)
        EXPECT_EQ(DateTime::parse(value.toIso8601String()), value) << value.toIso8601String().toStdString();
}

TEST(DateTime, truncationToSecondsGoesTowardsZero)
{
    // Minus 1.5 seconds becomes -1 second, not -2.
    EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(-1500000).truncatedToSeconds().microsecondsSinceEpoch(), -1000000);
    EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(1999999).truncatedToSeconds().microsecondsSinceEpoch(), 1000000);
    // Conversion to milliseconds rounds down instead: -1500 microseconds is -2 ms, where
    // truncation would give -1. The two roundings agree for instants after the epoch, so only
    // negative values tell them apart.
    EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(-1500).millisecondsSinceEpoch(), -2);
}

TEST(DateTime, equalityNeedsTheSameZone_orderingOnlyTheInstant)
{
    const DateTime a = DateTime::fromMillisecondsSinceEpoch(1000);
    // Code that cares only about the instant has to use isAtSameMomentAs, because equality also
    // compares the zone flag.
    EXPECT_NE(a, a.toUtc());
    EXPECT_TRUE(a.isAtSameMomentAs(a.toUtc()));
    EXPECT_LT(a, a.addMicroseconds(1));
}

} // namespace
} // namespace vm
