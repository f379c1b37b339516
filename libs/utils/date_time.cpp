#include "utils/date_time.h"

#include "utils/number_text.h"

#include <QRegularExpression>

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
    const QDateTime wall(d, t, utc ? Qt::UTC : Qt::LocalTime);
    const qint64 us = wall.toMSecsSinceEpoch() * 1000 + inDayUs % 1000;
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

std::optional<DateTime> DateTime::parse(QStringView text)
{
    // The date is written with its separators ("2024-08-01", a year of up to
    // six digits) or without them with a four-digit year only ("20240801"):
    // a run of digits such as "1111111111" is no date, not the year 111111.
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

DateTime::Parts DateTime::parts() const
{
    const QDateTime dt = toQDateTime();
    return Parts{dt.date(), dt.time(), int(floorMod(m_us, 1000))};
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
