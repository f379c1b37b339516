#include "utils/duration_format.h"

namespace vm::DurationFormat {
namespace {

qint64 signedSeconds(Duration value) { return std::chrono::duration_cast<std::chrono::seconds>(value).count(); }

// Parts come from the magnitude so that a negative duration never shows a
// minus inside the minutes or seconds; the hours carry the sign.
qint64 wholeSeconds(Duration value) { return qAbs(signedSeconds(value)); }

QString twoDigits(qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

} // namespace

QString formatHH(Duration value)
{
    const QString hours = twoDigits(wholeSeconds(value) / 3600);
    return signedSeconds(value) < 0 ? QLatin1Char('-') + hours : hours;
}

QString formatMM(Duration value) { return twoDigits(wholeSeconds(value) / 60 % 60); }

QString formatSS(Duration value) { return twoDigits(wholeSeconds(value) % 60); }

QString formatHHMMSS(Duration value)
{
    return formatHH(value) + QLatin1Char(':') + formatMM(value) + QLatin1Char(':') + formatSS(value);
}

} // namespace vm::DurationFormat
