#include "utils/date_format.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

// Tests run with TZ=Europe/Moscow (UTC+3, no daylight saving).

TEST(DateFormat, everyFormatWritesLocalFieldsWithLeadingZeros)
{
    const DateTime value = DateTime::fromParts(2024, 3, 5, 7, 8, 9, 45, 600);
    struct Case {
        const DateFormat &format;
        const char *text;
    };
    const Case cases[] = {
        {kDateFormatter, "05.03.2024"},
        {kDateTimeFormatter, "05.03.2024 07:08:09"},
        {kDateFullTimeFormatter, "05.03.2024 07:08:09.045"},
        {kTimeDateFormatter, "07:08:09 05.03.2024"},
        {kDateToTimeStringFormatter, "07:08:09.045"},
        {kDateMonthStringFormatter, "03"},
        {kDateDayStringFormatter, "05"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.format.format(value), QString::fromLatin1(c.text)) << c.format.pattern().toStdString();

    // A UTC value is shown as the local clock reads it.
    EXPECT_EQ(kDateTimeFormatter.format(DateTime::fromParts(2024, 12, 31, 22, 30, 0, 0, 0, true)),
              QStringLiteral("01.01.2025 01:30:00"));
    EXPECT_EQ(kDateFormatter.format(DateTime::fromParts(5, 1, 2)), QStringLiteral("02.01.0005"));
    EXPECT_EQ(DateFormat(u"yyyy-MM-dd'S").format(value), QStringLiteral("2024-03-05'0"));
}

TEST(DateFormat, minDateTimeIsTheEpochInLocalTime)
{
    EXPECT_EQ(kMinDateTime, DateTime::fromMillisecondsSinceEpoch(0));
    EXPECT_FALSE(kMinDateTime.isUtc());
    EXPECT_EQ(kDateTimeFormatter.format(kMinDateTime), QStringLiteral("01.01.1970 03:00:00"));
}

TEST(DateFormat, formatAndParseRoundTrip)
{
    const DateTime value = DateTime::fromParts(1999, 12, 31, 23, 59, 58, 7);
    for (const DateFormat *format : {&kDateFullTimeFormatter, &kDateToTimeStringFormatter}) {
        const auto back = format->tryParse(format->format(value));
        ASSERT_TRUE(back);
        EXPECT_EQ(format->format(*back), format->format(value));
    }
    EXPECT_EQ(kDateFullTimeFormatter.tryParse(kDateFullTimeFormatter.format(value)), value);
    EXPECT_EQ(kDateFormatter.tryParse(u"31.12.1999"), DateTime::fromParts(1999, 12, 31));
    EXPECT_EQ(kDateToTimeStringFormatter.tryParse(u"10:11:12.013"), DateTime::fromParts(1970, 1, 1, 10, 11, 12, 13));
}

TEST(DateFormat, parsingIsLenientAboutDigitsButNotAboutDates)
{
    struct Case {
        const char16_t *text;
        std::optional<DateTime> expected;
    };
    const Case cases[] = {
        {u"1.2.2024", DateTime::fromParts(2024, 2, 1)},
        {u"  01.02.2024\r", DateTime::fromParts(2024, 2, 1)},
        {u"29.02.2024", DateTime::fromParts(2024, 2, 29)},
        {u"29.02.2023", std::nullopt},
        {u"32.01.2024", std::nullopt},
        {u"01.13.2024", std::nullopt},
        {u"01.02.24", std::nullopt},
        {u"01.02.20245", std::nullopt},
        {u"001.02.2024", std::nullopt},
        {u"01-02-2024", std::nullopt},
        {u"01.02.2024 x", std::nullopt},
        {u"", std::nullopt},
        {u"٠١.٠٢.٢٠٢٤", std::nullopt},   // digits of another script are no digits here
    };
    for (const auto &c : cases)
        EXPECT_EQ(kDateFormatter.tryParse(c.text), c.expected) << QString::fromUtf16(c.text).toStdString();

    EXPECT_FALSE(kDateTimeFormatter.tryParse(u"01.02.2024 24:00:00"));
    EXPECT_FALSE(kDateTimeFormatter.tryParse(u"01.02.2024 23:60:00"));
    EXPECT_FALSE(kDateTimeFormatter.tryParse(u"01.02.2024 23:00:60"));
    // A short fraction is a fraction: ".5" is half a second.
    EXPECT_EQ(kDateFullTimeFormatter.tryParse(u"01.02.2024 10:00:00.5"), DateTime::fromParts(2024, 2, 1, 10, 0, 0, 500));
    EXPECT_FALSE(kDateFullTimeFormatter.tryParse(u"01.02.2024 10:00:00.1234"));
}

TEST(DateFormat, tolerantParserTriesIsoThenTheFourPatternsInOrder)
{
    struct Case {
        const char16_t *text;
        std::optional<DateTime> expected;
    };
    const Case cases[] = {
        {u"2024-08-01T14:05:09.123", DateTime::fromParts(2024, 8, 1, 14, 5, 9, 123)},
        {u"2024-08-01 14:05:09.123456", DateTime::fromParts(2024, 8, 1, 14, 5, 9, 123, 456)},
        {u"2024-08-01", DateTime::fromParts(2024, 8, 1)},
        {u"2024-08-01T11:05:09Z", DateTime::fromParts(2024, 8, 1, 11, 5, 9, 0, 0, true)},
        {u"01.08.2024 14:05:09.123", DateTime::fromParts(2024, 8, 1, 14, 5, 9, 123)},
        {u"01.08.2024 14:05:09", DateTime::fromParts(2024, 8, 1, 14, 5, 9)},
        {u"01.08.2024", DateTime::fromParts(2024, 8, 1)},
        {u"14:05:09 01.08.2024", DateTime::fromParts(2024, 8, 1, 14, 5, 9)},
        {u"1 августа 2024", std::nullopt},
        {u"Aug 1, 2024", std::nullopt},
        {u"14:05 01.08.2024", std::nullopt},
        {u"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tryParseDateTimeFromFormatters(c.text), c.expected) << QString::fromUtf16(c.text).toStdString();

    const auto withMs = tryParseDateTimeFromFormatters(u"01.08.2024 14:05:09.007");
    ASSERT_TRUE(withMs);
    EXPECT_EQ(withMs->millisecond(), 7);
}

TEST(DateFormat, singleFormatParseGivesNothingForAnotherPattern)
{
    EXPECT_EQ(tryParseDateTimeFromFormat(kTimeDateFormatter, u"14:05:09 01.08.2024"),
              DateTime::fromParts(2024, 8, 1, 14, 5, 9));
    EXPECT_FALSE(tryParseDateTimeFromFormat(kTimeDateFormatter, u"01.08.2024 14:05:09"));
    EXPECT_FALSE(tryParseDateTimeFromFormat(kDateFormatter, u"2024-08-01"));
}

TEST(DateTimeOperations, durationTimeIsTheTimeOfDayInWholeSeconds)
{
    using namespace std::chrono;
    EXPECT_EQ(DateTimeOperations::toDurationTime(DateTime::fromParts(2024, 8, 1, 14, 5, 9, 999, 999)),
              hours(14) + minutes(5) + seconds(9));
    EXPECT_EQ(DateTimeOperations::toDurationTime(DateTime::fromParts(2024, 8, 1)), Duration(0));
    // A UTC value gives its own clock's time of day.
    EXPECT_EQ(DateTimeOperations::toDurationTime(DateTime::fromParts(2024, 8, 1, 23, 0, 0, 0, 0, true)), hours(23));
}

} // namespace
} // namespace vm
