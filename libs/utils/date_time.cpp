#include "utils/date_time.h"

#include "utils/wall_clock.h"

#include "utils/number_text.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

namespace vm {
namespace {

constexpr qint64 kUsPerSecond = 1000000;
constexpr qint64 kEpochJulianDay = 2440588;   // 1970-01-01

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The remainder itself, not a - floorDiv(a, b) * b, whose product leaves
// 64 bits for the instants near the ends of the range.
qint64 floorMod(qint64 a, qint64 b)
{
    const qint64 r = a % b;
    return r != 0 && ((r < 0) != (b < 0)) ? r + b : r;
}

constexpr qint64 kMsPerDay = 86400000;

// The local zone's offset from UTC over the period around the last instant
// asked. A table of 100 000 dated rows is shown without the C library looking
// the zone up once per date (on Linux it reads the zone file again at each
// call when TZ is unset). The zone is taken anew when TZ changes, and a
// period is kept only where Qt's own local time gives the same offset, so
// the fields are those QDateTime gives. One per thread: the weighing worker
// and the log writer read dates too.
class LocalOffsets final {
public:
    // The local offset, in milliseconds, at the instant, when the period
    // known holds it.
    std::optional<qint64> knownOffsetAt(qint64 utcMs)
    {
        followZone();
        if (utcMs >= m_from && utcMs < m_to)
            return m_offsetMs;
        return std::nullopt;
    }

    // Keeps the period around an instant that Qt's local time just read with
    // this offset. Before 1970 the zone data and the C library part ways in
    // places (Moscow's changes of 1919), and Qt's fields and offset there do
    // not always agree either: those dates are always read by Qt.
    void learn(qint64 utcMs, qint64 offsetMs)
    {
        followZone();
        if (utcMs >= 0)
            remember(utcMs, offsetMs);
    }

    // The instant at which the local clock reads `localMs`, when the last
    // period answers it alone: the wall-clock time lies well inside the period
    // (offsets differ by less than two days), so that no other offset of the
    // zone gives it too and no change of the clock skips it.
    std::optional<qint64> instantOf(qint64 localMs)
    {
        followZone();
        constexpr qint64 kMargin = 2 * kMsPerDay;
        const qint64 utcMs = localMs - m_offsetMs;
        if (m_from < m_to && utcMs - kMargin >= m_from && utcMs + kMargin < m_to)
            return utcMs;
        return std::nullopt;
    }

private:
    void followZone()
    {
        const char *tz = std::getenv("TZ");
        const bool set = tz != nullptr;
        if (m_known && set == m_tzSet && (!set || m_tz == tz))
            return;
        m_known = true;
        m_tzSet = set;
        m_tz = set ? tz : "";
        m_zone = QTimeZone::systemTimeZone();
        m_from = 1;
        m_to = 0;
    }

    void remember(qint64 utcMs, qint64 offsetMs)
    {
        if (!m_zone.isValid())
            return;
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
        if (qint64(m_zone.offsetFromUtc(at)) * 1000 != offsetMs)
            return;
        const QTimeZone::OffsetData before = m_zone.previousTransition(at.addMSecs(1));
        const QTimeZone::OffsetData after = m_zone.nextTransition(at);
        const qint64 from = before.atUtc.isValid() ? std::max<qint64>(0, before.atUtc.toMSecsSinceEpoch()) : 0;
        const qint64 to = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        if (from > utcMs || to <= utcMs)
            return;
        // The C library has the last word: a period whose ends it reads
        // otherwise is not kept.
        const auto libraryAgrees = [offsetMs](qint64 ms) {
            return qint64(QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc()) * 1000 == offsetMs;
        };
        if (!libraryAgrees(from) || (after.atUtc.isValid() && !libraryAgrees(to - 1)))
            return;
        m_from = from;
        m_to = to;
        m_offsetMs = offsetMs;
    }

    bool m_known = false;
    bool m_tzSet = false;
    std::string m_tz;
    QTimeZone m_zone;
    // [m_from, m_to) in UTC milliseconds, empty while nothing is kept.
    qint64 m_from = 1;
    qint64 m_to = 0;
    qint64 m_offsetMs = 0;
};

LocalOffsets &localOffsets()
{
    thread_local LocalOffsets offsets;
    return offsets;
}

} // namespace

struct DateTime::Parts {
    QDate date;
    QTime time;
    int microOfMilli = 0;
};

DateTime DateTime::fromParts(int year, int month, int day, int hour, int minute, int second, int millisecond,
                             int microsecond, bool utc)
{
    if (const std::optional<DateTime> value =
            tryFromParts(year, month, day, hour, minute, second, millisecond, microsecond, utc))
        return *value;
    throw std::out_of_range("date-time out of range: year " + std::to_string(year));
}

std::optional<DateTime> DateTime::tryFromParts(int year, int month, int day, int hour, int minute, int second,
                                               int millisecond, int microsecond, bool utc)
{
    // Out-of-range fields roll over like in a calendar: 13th month is January next year.
    const QDate base(year, 1, 1);
    if (!base.isValid())
        return std::nullopt;
    const qint64 extraUs = ((qint64(hour) * 60 + minute) * 60 + second) * kUsPerSecond
                           + qint64(millisecond) * 1000 + microsecond;
    // Whole days first, checked against the range before anything is
    // multiplied out; the local wall-clock time is then resolved as a whole so
    // that DST gaps land where Qt puts them.
    const qint64 dayShift = floorDiv(extraUs, 86400 * kUsPerSecond);
    const qint64 inDayUs = floorMod(extraUs, 86400 * kUsPerSecond);
    const QDate d = base.addMonths(month - 1).addDays(qint64(day) - 1 + dayShift);
    constexpr qint64 kMaxDays = kMaxSecondsFromEpoch / 86400;
    if (!d.isValid() || qAbs(d.toJulianDay() - kEpochJulianDay) > kMaxDays + 1)
        return std::nullopt;
    const QTime t = QTime::fromMSecsSinceStartOfDay(int(inDayUs / 1000));
    const qint64 wallMs = (d.toJulianDay() - kEpochJulianDay) * kMsPerDay + inDayUs / 1000;
    std::optional<qint64> ms;
    if (utc)
        ms = wallMs;
    else
        ms = localOffsets().instantOf(wallMs);
    if (!ms) {
        ms = QDateTime(d, t, Qt::LocalTime).toMSecsSinceEpoch();
        // The period around it answers the next wall-clock times near it.
        if (!localOffsets().knownOffsetAt(*ms))
            localOffsets().learn(*ms, qint64(QDateTime::fromMSecsSinceEpoch(*ms).offsetFromUtc()) * 1000);
    }
    const qint64 us = *ms * 1000 + inDayUs % 1000;
    if (us > kMaxSecondsFromEpoch * kUsPerSecond || us < -kMaxSecondsFromEpoch * kUsPerSecond)
        return std::nullopt;
    return DateTime(us, utc);
}

DateTime DateTime::fromQDateTime(const QDateTime &dt)
{
    return DateTime(dt.toMSecsSinceEpoch() * 1000, dt.timeSpec() == Qt::UTC);
}

DateTime DateTime::currentLocal()
{
    return DateTime(QDateTime::currentMSecsSinceEpoch() * 1000, false);
}

namespace {

// The form the server and the models' JSON write, read without the pattern
// below: "yyyy-MM-dd", optionally "T" or a blank and "HH:mm:ss", optionally a
// fraction, optionally "Z". Nothing for any other text (the pattern reads it).
struct PlainIso {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, fractionUs = 0;
    bool utc = false;
};

std::optional<PlainIso> readPlainIso(QStringView t)
{
    const auto digit = [&t](qsizetype i) { return i < t.size() && t[i].unicode() >= u'0' && t[i].unicode() <= u'9'; };
    const auto number = [&t](qsizetype at, qsizetype n) {
        int v = 0;
        for (qsizetype i = at; i < at + n; ++i)
            v = v * 10 + (t[i].unicode() - u'0');
        return v;
    };
    const auto digits = [&digit](qsizetype at, qsizetype n) {
        for (qsizetype i = at; i < at + n; ++i) {
            if (!digit(i))
                return false;
        }
        return true;
    };
    if (t.size() < 10 || !digits(0, 4) || t[4] != u'-' || !digits(5, 2) || t[7] != u'-' || !digits(8, 2))
        return std::nullopt;
    PlainIso p{.year = number(0, 4), .month = number(5, 2), .day = number(8, 2)};
    qsizetype at = 10;
    if (at < t.size() && t[at] != u'Z' && t[at] != u'z') {
        if ((t[at] != u'T' && t[at] != u' ') || t.size() < 19 || !digits(11, 2) || t[13] != u':' || !digits(14, 2)
            || t[16] != u':' || !digits(17, 2))
            return std::nullopt;
        p.hour = number(11, 2);
        p.minute = number(14, 2);
        p.second = number(17, 2);
        at = 19;
        if (at < t.size() && (t[at] == u'.' || t[at] == u',')) {
            ++at;
            const qsizetype first = at;
            while (digit(at))
                ++at;
            if (at == first)
                return std::nullopt;
            // Six digits kept, further ones dropped, fewer padded.
            for (qsizetype i = 0; i < 6; ++i)
                p.fractionUs = p.fractionUs * 10 + (first + i < at ? t[first + i].unicode() - u'0' : 0);
        }
    }
    if (at < t.size() && (t[at] == u'Z' || t[at] == u'z') && at > 10) {
        p.utc = true;
        ++at;
    }
    if (at != t.size())
        return std::nullopt;
    return p;
}

} // namespace

std::optional<DateTime> DateTime::parse(QStringView text)
{
    // The date is written with its separators ("2024-08-01", a year of up to
    // six digits) or without them with a four-digit year only ("20240801"):
    // a run of digits such as "1111111111" is no date, not the year 111111.
    if (const std::optional<PlainIso> p = readPlainIso(text.trimmed())) {
        if (p->month < 1 || p->month > 12 || p->day < 1 || p->day > 31 || p->hour > 24 || p->minute > 59
            || p->second > 59)
            return std::nullopt;
        return tryFromParts(p->year, p->month, p->day, p->hour, p->minute, p->second, p->fractionUs / 1000,
                            p->fractionUs % 1000, p->utc);
    }
    static const QRegularExpression re(QStringLiteral(
        R"(^(?:([+-]?\d{4,6})-(\d\d)-(\d\d)|([+-]?\d{4})(\d\d)(\d\d))(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]|(?:[-+])\d\d(?::?\d\d)?)?)?$)"));
    const auto m = re.match(text.trimmed().toString());
    if (!m.hasMatch())
        return std::nullopt;
    auto num = [&](int i) { return m.capturedView(i).isEmpty() ? 0 : m.capturedView(i).toInt(); };
    const int dateAt = m.capturedView(1).isEmpty() ? 4 : 1;
    const int y = num(dateAt), mo = num(dateAt + 1), d = num(dateAt + 2), h = num(7), mi = num(8), s = num(9);
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 24 || mi > 59 || s > 59)
        return std::nullopt;
    QString fraction = m.captured(10).left(6);
    while (fraction.size() < 6)
        fraction.append(QLatin1Char('0'));
    const int fracUs = fraction.toInt();
    const QStringView zone = m.capturedView(11).trimmed();
    if (zone.isEmpty())
        return tryFromParts(y, mo, d, h, mi, s, fracUs / 1000, fracUs % 1000, false);
    const std::optional<DateTime> parsed = tryFromParts(y, mo, d, h, mi, s, fracUs / 1000, fracUs % 1000, true);
    if (!parsed)
        return std::nullopt;
    DateTime utc = *parsed;
    if (zone.compare(u"Z", Qt::CaseInsensitive) != 0) {
        const int sign = zone.front() == QLatin1Char('-') ? -1 : 1;
        const QString digits = zone.mid(1).toString().remove(QLatin1Char(':'));
        const int offHours = digits.left(2).toInt();
        const int offMinutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        utc = utc.addSeconds(-sign * qint64(offHours * 3600 + offMinutes * 60));
        // The offset can carry a date at the edge past the range of instants.
        if (qAbs(utc.m_us) > kMaxSecondsFromEpoch * kUsPerSecond)
            return std::nullopt;
    }
    return utc;
}

qint64 DateTime::millisecondsSinceEpoch() const { return floorDiv(m_us, 1000); }

QDateTime DateTime::toQDateTime() const
{
    const qint64 ms = millisecondsSinceEpoch();
    return m_utc ? QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC) : QDateTime::fromMSecsSinceEpoch(ms);
}

std::pair<QDate, QTime> wallClockOf(const DateTime &value)
{
    const qint64 ms = value.millisecondsSinceEpoch();
    std::optional<qint64> offsetMs = value.isUtc() ? 0 : localOffsets().knownOffsetAt(ms);
    if (!offsetMs) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
        localOffsets().learn(ms, qint64(local.offsetFromUtc()) * 1000);
        return {local.date(), local.time()};
    }
    const qint64 wallMs = ms + *offsetMs;
    return {QDate::fromJulianDay(kEpochJulianDay + floorDiv(wallMs, kMsPerDay)),
            QTime::fromMSecsSinceStartOfDay(int(floorMod(wallMs, kMsPerDay)))};
}

DateTime::Parts DateTime::parts() const
{
    const auto [date, time] = wallClockOf(*this);
    return Parts{date, time, int(floorMod(m_us, 1000))};
}

int DateTime::year() const { return parts().date.year(); }
int DateTime::month() const { return parts().date.month(); }
int DateTime::day() const { return parts().date.day(); }
int DateTime::hour() const { return parts().time.hour(); }
int DateTime::minute() const { return parts().time.minute(); }
int DateTime::second() const { return parts().time.second(); }
int DateTime::millisecond() const { return parts().time.msec(); }
int DateTime::microsecond() const { return int(floorMod(m_us, 1000)); }
int DateTime::weekday() const { return parts().date.dayOfWeek(); }

QString DateTime::format(QChar separator) const
{
    const Parts p = parts();
    // A year before 1 is its sign and four digits ("-0001"), as the reader takes it.
    const int year = p.date.year();
    const QString yearText = year < 0 ? QLatin1Char('-') + zeroPadded(-year, 4) : zeroPadded(year, 4);
    QString out = yearText + QLatin1Char('-') + zeroPadded(p.date.month(), 2) + QLatin1Char('-')
                  + zeroPadded(p.date.day(), 2) + separator + zeroPadded(p.time.hour(), 2) + QLatin1Char(':')
                  + zeroPadded(p.time.minute(), 2) + QLatin1Char(':') + zeroPadded(p.time.second(), 2) + QLatin1Char('.')
                  + zeroPadded(p.time.msec(), 3);
    if (p.microOfMilli != 0)
        out += zeroPadded(p.microOfMilli, 3);
    if (m_utc)
        out += QLatin1Char('Z');
    return out;
}

QString DateTime::toIso8601String() const { return format(QLatin1Char('T')); }
QString DateTime::toString() const { return format(QLatin1Char(' ')); }

} // namespace vm
