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
    const DateTime local = DateTime::fromParts(2024, 8, 1, 14, 5, 9, 0, 7);
    EXPECT_EQ(DateTime::parse(local.toIso8601String()), local);
    EXPECT_EQ(DateTime::parse(local.toString()), local);
    const DateTime utc = local.toUtc();
    EXPECT_EQ(DateTime::parse(utc.toIso8601String()), utc);

    const auto withOffset = DateTime::parse(u"2024-08-01T14:05:09+03:00");
    ASSERT_TRUE(withOffset);
    EXPECT_TRUE(withOffset->isUtc());
    EXPECT_EQ(withOffset->hour(), 11);
    EXPECT_EQ(DateTime::parse(u"2024-08-01"), DateTime::fromParts(2024, 8, 1));
    EXPECT_EQ(DateTime::parse(u"2024-08-01T14:05:09.1234567")->microsecond(), 456);

    for (const char16_t *bad : {u"", u"2024-13-01", u"01.08.2024", u"2024-08-01T14:05:09 junk"})
        EXPECT_FALSE(DateTime::parse(bad)) << QString::fromUtf16(bad).toStdString();
}

TEST(DateTime, truncationToSecondsGoesTowardsZero)
{
    EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(-1500000).truncatedToSeconds().microsecondsSinceEpoch(), -1000000);
    EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(1999999).truncatedToSeconds().microsecondsSinceEpoch(), 1000000);
    EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(-1500).millisecondsSinceEpoch(), -2);
}

TEST(DateTime, equalityNeedsTheSameZone_orderingOnlyTheInstant)
{
    const DateTime a = DateTime::fromMillisecondsSinceEpoch(1000);
    EXPECT_NE(a, a.toUtc());
    EXPECT_TRUE(a.isAtSameMomentAs(a.toUtc()));
    EXPECT_LT(a, a.addMicroseconds(1));
}

} // namespace
} // namespace vm
