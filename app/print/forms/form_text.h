#pragma once
// Number and name texts the forms share.

#include "utils/date_format.h"
#include "utils/duration_format.h"
#include "utils/date_time.h"
#include "utils/name_operations.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace vm::form {

// Whole kilograms, halves away from zero.
inline QString wholeKg(double kg) { return QString::number(std::llround(kg)); }
inline QString wholeKg(const std::optional<double> &kg) { return kg ? wholeKg(*kg) : QString(); }
// Two decimals with a point, no grouping: 12345.5 -> "12345.50".
inline QString twoDecimals(double value) { return QString::number(value, 'f', 2); }
// Surname and initials of a full name in any letter case.
inline QString shortName(const QString &name) { return NameOperations::toFio(NameOperations::toNormalRegister(name)); }
// The last blank-separated word (the whole text when it has no blank).
inline QString lastWord(const QString &text) { return text.split(u' ').last(); }
// Whole seconds since midnight of the value's time of day.
inline qint64 secondsOfDay(const DateTime &value)
{
    return std::chrono::duration_cast<std::chrono::seconds>(DateTimeOperations::toDurationTime(value)).count();
}
inline QString text(const std::optional<QString> &value) { return value.value_or(QString()); }
// A harvest registry's number: the legal person's code, its prefix and its
// number ("001-РУ-17"). The server numbers the registry, so until its number
// is known the form leaves the number blank rather than print "001--".
inline QString harvestRegistryNumber(const QString &jurpersonCode, const std::optional<QString> &prefix,
                                     const std::optional<qint64> &number)
{
    if (!number)
        return {};
    return jurpersonCode + u'-' + text(prefix) + u'-' + QString::number(*number);
}

// The codes column of a registry of a period, label beside code: "Коды", the
// form's code, the day it was made, and the first and last weighing.
inline std::vector<std::pair<QString, QString>> periodCodes(const QString &formCode, const DateTime &made,
                                                            const DateTime &start, Duration startTime,
                                                            const DateTime &end, Duration endTime)
{
    return {{QString(), QStringLiteral("Коды")},
            {QString(), formCode},
            {QStringLiteral("Дата составления"), kDateFormatter.format(made)},
            {QStringLiteral("дата начала"), kDateFormatter.format(start)},
            {QStringLiteral("время начала"), DurationFormat::formatHHMMSS(startTime)},
            {QStringLiteral("дата окончания"), kDateFormatter.format(end)},
            {QStringLiteral("время окончания"), DurationFormat::formatHHMMSS(endTime)}};
}

} // namespace vm::form
