/*
 * Checks the fixed date patterns in both directions, the tolerant parser that tries several
 * patterns, the time-of-day helper, and the conversion between instants and local clock time.
 * Expected texts are written for the process zone UTC+3, so a different TZ breaks most of them.
 * The later tests switch the zone through a scope object and compare the results with Qt's own
 * local time. That object changes the environment of the whole process, so these tests must not
 * run beside others in threads of the same process.
 */
#include "utils/date_format.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

namespace vm {
namespace {

// Tests run with TZ=Europe/Moscow (UTC+3, no daylight saving).

TEST(DateFormat, everyFormatWritesLocalFieldsWithLeadingZeros)
{
    // Every field below ten has one digit, so a missing leading zero shows in each pattern. The
    // 600 microseconds must be cut off, not rounded: the fraction stays .045 and does not become
    // .046.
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
    // Years are padded to four digits as well, so year 5 is written 0005.
    EXPECT_EQ(kDateFormatter.format(DateTime::fromParts(5, 1, 2)), QStringLiteral("02.01.0005"));
    // A quote with no partner is written as it stands and does not swallow the rest of the
    // pattern. The single S after it gives the first digit of the fraction 045, which is 0.
    EXPECT_EQ(DateFormat(u"yyyy-MM-dd'S").format(value), QStringLiteral("2024-03-05'0"));
}

TEST(DateFormat, minDateTimeIsTheEpochInLocalTime)
{
    // Equality of DateTime includes the zone flag, so this also requires a local value and not
    // merely the same instant.
    EXPECT_EQ(kMinDateTime, DateTime::fromMillisecondsSinceEpoch(0));
    EXPECT_FALSE(kMinDateTime.isUtc());
    EXPECT_EQ(kDateTimeFormatter.format(kMinDateTime), QStringLiteral("01.01.1970 03:00:00"));
}

TEST(DateFormat, formatAndParseRoundTrip)
{
    const DateTime value = DateTime::fromParts(1999, 12, 31, 23, 59, 58, 7);
    // The time-only pattern drops the date, so the value read back differs from the original.
    // Comparing the formatted texts works for both patterns.
    for (const DateFormat *format : {&kDateFullTimeFormatter, &kDateToTimeStringFormatter}) {
        const auto back = format->tryParse(format->format(value));
        ASSERT_TRUE(back);
        EXPECT_EQ(format->format(*back), format->format(value));
    }
    // The value itself can be compared here because the pattern keeps milliseconds and the value
    // has no microseconds to lose.
    EXPECT_EQ(kDateFullTimeFormatter.tryParse(kDateFullTimeFormatter.format(value)), value);
    EXPECT_EQ(kDateFormatter.tryParse(u"31.12.1999"), DateTime::fromParts(1999, 12, 31));
    // Fields the pattern does not mention take the values of 1 January 1970, so a bare time lands
    // on that day.
    EXPECT_EQ(kDateToTimeStringFormatter.tryParse(u"10:11:12.013"), DateTime::fromParts(1970, 1, 1, 10, 11, 12, 13));
}

TEST(DateFormat, parsingIsLenientAboutDigitsButNotAboutDates)
{
    struct Case {
        const char16_t *text;
        std::optional<DateTime> expected;
    };
    // Day and month take one or two digits, the year exactly four, and white space around the text
    // is skipped. The date must exist: 29.02.2023 is refused and not moved on to 1 March, which is
    // stricter than the ISO parser's handling of 2024-02-30.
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

    // Hour 24 is refused here, while DateTime::parse reads it as midnight of the next day.
    EXPECT_FALSE(kDateTimeFormatter.tryParse(u"01.02.2024 24:00:00"));
    EXPECT_FALSE(kDateTimeFormatter.tryParse(u"01.02.2024 23:60:00"));
    EXPECT_FALSE(kDateTimeFormatter.tryParse(u"01.02.2024 23:00:60"));
    // A short fraction is a fraction: ".5" is half a second.
    EXPECT_EQ(kDateFullTimeFormatter.tryParse(u"01.02.2024 10:00:00.5"), DateTime::fromParts(2024, 2, 1, 10, 0, 0, 500));
    // The fraction holds at most three digits. A fourth makes the whole text unreadable instead of
    // being cut off, unlike in ISO text.
    EXPECT_FALSE(kDateFullTimeFormatter.tryParse(u"01.02.2024 10:00:00.1234"));
}

TEST(DateFormat, tolerantParserTriesIsoThenTheFourPatternsInOrder)
{
    struct Case {
        const char16_t *text;
        std::optional<DateTime> expected;
    };
    // The rows follow the order of the attempts: ISO shapes first, then the dotted patterns from
    // the most detailed to the plain date, then time before date. Dotted text is no ISO text, so
    // it falls through to the patterns. Only the row ending in Z expects a UTC value. A time
    // without seconds fits none of the dotted patterns, so 14:05 01.08.2024 gives nothing.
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
    // ASSERT leaves the test here, so the empty optional is not dereferenced below.
    ASSERT_TRUE(withMs);
    // Leading zeros of the fraction count: .007 is 7 ms, not 700.
    EXPECT_EQ(withMs->millisecond(), 7);
}

TEST(DateFormat, singleFormatParseGivesNothingForAnotherPattern)
{
    EXPECT_EQ(tryParseDateTimeFromFormat(kTimeDateFormatter, u"14:05:09 01.08.2024"),
              DateTime::fromParts(2024, 8, 1, 14, 5, 9));
    // The same fields in the other order are refused, because a single format has no fallback to
    // the other patterns.
    EXPECT_FALSE(tryParseDateTimeFromFormat(kTimeDateFormatter, u"01.08.2024 14:05:09"));
    // The tolerant parser reads this text as ISO, but the single-format call does not try ISO.
    EXPECT_FALSE(tryParseDateTimeFromFormat(kDateFormatter, u"2024-08-01"));
}

TEST(DateTimeOperations, durationTimeIsTheTimeOfDayInWholeSeconds)
{
    using namespace std::chrono;
    // The fraction .999999 is dropped, so the result stays at 9 seconds and is not rounded up to
    // 10.
    EXPECT_EQ(DateTimeOperations::toDurationTime(DateTime::fromParts(2024, 8, 1, 14, 5, 9, 999, 999)),
              hours(14) + minutes(5) + seconds(9));
    EXPECT_EQ(DateTimeOperations::toDurationTime(DateTime::fromParts(2024, 8, 1)), Duration(0));
    // A UTC value gives its own clock's time of day.
    EXPECT_EQ(DateTimeOperations::toDurationTime(DateTime::fromParts(2024, 8, 1, 23, 0, 0, 0, 0, true)), hours(23));
}

// Puts the process in another zone for one test, and back into the fixed one.
class ZoneForTest final {
public:
    // The old value is read in the initializer list, before the body overwrites TZ.
    explicit ZoneForTest(const char *zone) : m_previous(qgetenv("TZ"))
    {
        // Changing the variable alone is not enough for the C library's local time functions:
        // tzset makes them read it again.
        qputenv("TZ", zone);
        tzset();
    }
    // Runs also when a failed ASSERT returns early from the test, so the next test finds the fixed
    // zone again.
    ~ZoneForTest()
    {
        qputenv("TZ", m_previous);
        tzset();
    }
    // A copy would put the old zone back a second time, at the end of its own life, so copying is
    // ruled out.
    ZoneForTest(const ZoneForTest &) = delete;
    ZoneForTest &operator=(const ZoneForTest &) = delete;

private:
    QByteArray m_previous;
};

// The local clock's text of an instant as Qt's own local time gives it.
QString qtLocalText(qint64 ms)
{
    // HH is the 24-hour clock and zzz always has three digits, so the text matches
    // kDateFullTimeFormatter character by character.
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz"));
}

TEST(DateFormat, datesOnBothSidesOfAClockChangeReadAsTheLocalClockShowsThem)
{
    ZoneForTest berlin("Europe/Berlin");
    // The first rows sit one second apart around each change. 1711846799 is 00:59:59 UTC, shown at
    // +1 as 01:59:59; one second later +2 applies and the clock reads 03:00:00. In October
    // 00:59:59 UTC at +2 is 02:59:59, and the next second at +1 reads 02:00:00.
    struct Case {
        qint64 utcSeconds;
        const char *text;
    };
    // Summer time from 31.03.2024 01:00 UTC to 27.10.2024 01:00 UTC.
    const Case cases[] = {
        {1711846799, "31.03.2024 01:59:59"}, {1711846800, "31.03.2024 03:00:00"},
        {1729990799, "27.10.2024 02:59:59"}, {1729990800, "27.10.2024 02:00:00"},
        {1704067200, "01.01.2024 01:00:00"}, {1719792000, "01.07.2024 02:00:00"},
    };
    // Each case after the others too, so that what the last one left behind
    // does not answer for the next.
    for (int pass = 0; pass < 2; ++pass) {
        // On the second pass the first case, at +1, comes straight after the July one at +2, a
        // sequence the first pass does not contain.
        for (const Case &c : cases) {
            const DateTime value = DateTime::fromMillisecondsSinceEpoch(c.utcSeconds * 1000);
            EXPECT_EQ(kDateTimeFormatter.format(value), QString::fromLatin1(c.text)) << c.utcSeconds;
            // The same instant flagged as UTC must give the same text, since formatting shows
            // local fields either way.
            EXPECT_EQ(kDateTimeFormatter.format(value.toUtc()), QString::fromLatin1(c.text)) << c.utcSeconds;
        }
    }
    // Wall-clock times read back to the instants Qt gives them, the skipped
    // hour and the repeated one included.
    for (const auto &[day, month] : {std::pair{31, 3}, std::pair{27, 10}, std::pair{15, 6}}) {
        // Quarter hours from 00:00 to 05:45 cover the gap from 02:00 to 03:00 in March and the
        // doubled hour in October. The June day has no change and serves as the plain case.
        for (int minute = 0; minute < 6 * 60; minute += 15) {
            const QDateTime qt(QDate(2024, month, day), QTime(minute / 60, minute % 60), Qt::LocalTime);
            EXPECT_EQ(DateTime::fromParts(2024, month, day, minute / 60, minute % 60).millisecondsSinceEpoch(),
                      qt.toMSecsSinceEpoch())
                << day << "." << month << " " << minute;
        }
    }
}

TEST(DateFormat, localTextsAreQtsAroundEveryClockChangeOfSeveralZones)
{
    struct Zone {
        const char *name;
        int fromYear;
        int toYear;
    };
    // Summer time north and south, a half-hour change, and Moscow's own
    // changes of 2011 and 2014.
    const Zone zones[] = {{"Europe/Berlin", 2023, 2025},
                          {"America/New_York", 2024, 2025},
                          {"Australia/Lord_Howe", 2024, 2025},
                          {"Europe/Moscow", 2010, 2015}};
    for (const Zone &zone : zones) {
        // Must come before any formatting in the loop body, because both sides of the comparison
        // use the process zone. The QTimeZone below only supplies the instants of the changes.
        ZoneForTest fixed(zone.name);
        const QTimeZone tz{QByteArray(zone.name)};
        ASSERT_TRUE(tz.isValid()) << zone.name;
        const auto changes = tz.transitions(QDateTime(QDate(zone.fromYear, 1, 1), QTime(0, 0), Qt::UTC),
                                            QDateTime(QDate(zone.toYear, 1, 1), QTime(0, 0), Qt::UTC));
        // With no changes found the loops below would not run and the zone would pass unchecked.
        ASSERT_FALSE(changes.isEmpty()) << zone.name;
        int checked = 0;
        for (const QTimeZone::OffsetData &change : changes) {
            const qint64 at = change.atUtc.toMSecsSinceEpoch();
            // Three hours either side, at steps that land on odd seconds and milliseconds.
            for (qint64 ms = at - 3 * 3600 * 1000; ms <= at + 3 * 3600 * 1000; ms += 61 * 1000 + 7) {
                const QString text = kDateFullTimeFormatter.format(DateTime::fromMillisecondsSinceEpoch(ms));
                // ASSERT stops at the first difference. The loop takes about 355 samples per
                // change, so EXPECT could flood the output.
                ASSERT_EQ(text, qtLocalText(ms)) << zone.name << " " << ms;
                ++checked;
            }
            // The step of 61007 ms does not land on the change itself, so the last millisecond
            // before it and the change are checked on their own.
            for (const qint64 ms : {at - 1, at}) {
                ASSERT_EQ(kDateFullTimeFormatter.format(DateTime::fromMillisecondsSinceEpoch(ms)), qtLocalText(ms))
                    << zone.name << " " << ms;
            }
        }
        EXPECT_GT(checked, 0);
    }
}

TEST(DateFormat, aZoneChangedWhileRunningIsFollowed)
{
    const DateTime value = DateTime::fromParts(2024, 7, 1, 12, 0, 0, 0, 0, true);
    EXPECT_EQ(kDateTimeFormatter.format(value), QStringLiteral("01.07.2024 15:00:00"));
    {
        // In July New York is at UTC-4, so noon UTC reads 08:00 there. An offset remembered from
        // the Moscow check above would give 15:00.
        ZoneForTest newYork("America/New_York");
        EXPECT_EQ(kDateTimeFormatter.format(value), QStringLiteral("01.07.2024 08:00:00"));
        // The way back from local fields to an instant must follow the new zone too, not just the
        // formatting.
        EXPECT_EQ(DateTime::fromParts(2024, 7, 1, 8).toUtc(), value);
    }
    // The inner block has ended, so the destructor has restored the zone and the first text must
    // come back.
    EXPECT_EQ(kDateTimeFormatter.format(value), QStringLiteral("01.07.2024 15:00:00"));
    EXPECT_EQ(DateTime::fromParts(2024, 7, 1, 15).toUtc(), value);
}

} // namespace
} // namespace vm
