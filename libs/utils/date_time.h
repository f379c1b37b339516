#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <compare>
#include <optional>

namespace vm {

// An instant with microsecond resolution plus the zone it is held in (local or
// UTC). QDateTime keeps only milliseconds, and stored texts and sort orders of
// this system depend on the microseconds, so the value is ours.
class DateTime final {
public:
    constexpr DateTime() = default;

    static DateTime fromMicrosecondsSinceEpoch(qint64 us, bool utc = false) { return DateTime(us, utc); }
    static DateTime fromMillisecondsSinceEpoch(qint64 ms, bool utc = false) { return DateTime(ms * 1000, utc); }
    // Instants lie within 100,000,000 days of the epoch either way (years
    // -271821 to 275760), so that every one fits in microseconds.
    static constexpr qint64 kMaxSecondsFromEpoch = 8'640'000'000'000;

    // Calendar fields read in the local zone (utc = false) or in UTC; fields
    // out of their range roll over. Throws std::out_of_range for an instant
    // beyond kMaxSecondsFromEpoch and for a year the calendar lacks (year 0).
    static DateTime fromParts(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                              int millisecond = 0, int microsecond = 0, bool utc = false);
    // The same; none where fromParts throws.
    static std::optional<DateTime> tryFromParts(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                                                int second = 0, int millisecond = 0, int microsecond = 0,
                                                bool utc = false);
    static DateTime fromQDateTime(const QDateTime &dt);
    // The real wall clock; code under test takes its time from a Clock instead.
    static DateTime currentLocal();

    // ISO 8601 reader: "yyyy-MM-dd", then optionally "T" or a blank and
    // "HH:mm[:ss[.ffffff]]" and a "Z" or "+HH[:]MM" offset. Up to six fraction
    // digits are kept, further ones dropped. A text with a zone gives a UTC value.
    // A date outside the range of instants is no date.
    static std::optional<DateTime> parse(QStringView text);

    qint64 microsecondsSinceEpoch() const { return m_us; }
    qint64 millisecondsSinceEpoch() const;   // floor, as for negative instants too
    bool isUtc() const { return m_utc; }

    DateTime toLocal() const { return DateTime(m_us, false); }
    DateTime toUtc() const { return DateTime(m_us, true); }
    QDateTime toQDateTime() const;

    // Calendar fields in the value's own zone.
    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    int microsecond() const;
    int weekday() const;   // 1 Monday .. 7 Sunday

    DateTime addMicroseconds(qint64 us) const { return DateTime(m_us + us, m_utc); }
    DateTime addMilliseconds(qint64 ms) const { return DateTime(m_us + ms * 1000, m_utc); }
    DateTime addSeconds(qint64 s) const { return DateTime(m_us + s * 1000000, m_utc); }
    // Drops the fraction of the second towards zero: -1.5 s becomes -1 s.
    DateTime truncatedToSeconds() const { return DateTime((m_us / 1000000) * 1000000, m_utc); }
    qint64 microsecondsTo(const DateTime &other) const { return other.m_us - m_us; }

    bool isBefore(const DateTime &o) const { return m_us < o.m_us; }
    bool isAfter(const DateTime &o) const { return m_us > o.m_us; }
    bool isAtSameMomentAs(const DateTime &o) const { return m_us == o.m_us; }

    // "2024-03-05T14:07:09.120", microseconds appended when not zero, "Z" for UTC.
    QString toIso8601String() const;
    // The same with a blank in place of "T".
    QString toString() const;

    // Equal when the instant and the zone are equal.
    bool operator==(const DateTime &) const = default;
    std::strong_ordering operator<=>(const DateTime &o) const { return m_us <=> o.m_us; }

private:
    constexpr DateTime(qint64 us, bool utc) : m_us(us), m_utc(utc) {}
    struct Parts;
    Parts parts() const;
    QString format(QChar separator) const;

    qint64 m_us = 0;
    bool m_utc = false;
};

} // namespace vm
