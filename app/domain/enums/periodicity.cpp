/*
 * Maps each synchronisation period to its length, name and label key through one table indexed by
 * the enum.
 */
#include "domain/enums/periodicity.h"

#include <array>

namespace vm {

namespace {
struct Row {
    const char *name;
    qint64 seconds;
};
// Rows must follow the order of Periodicity, since indexOf picks them by position. The first is 10
// * 365 * 86400 = 315360000 seconds.
constexpr std::array<Row, 7> kRows{{{"manually", 315360000},
                                    {"daily", 86400},
                                    {"hour3", 10800},
                                    {"min15", 900},
                                    {"min5", 300},
                                    {"min1", 60},
                                    {"sec30", 30}}};
} // namespace

std::chrono::seconds period(Periodicity p) { return std::chrono::seconds(kRows[indexOf(p)].seconds); }

Periodicity periodicityFromIndex(qint64 index)
{
    // Tested before the cast, so that a stored 7 or -1 never becomes an enum value that would read
    // past kRows.
    if (index < 1 || index >= qint64(kRows.size()))
        return Periodicity::manually;
    return static_cast<Periodicity>(index);
}

QString toString(Periodicity p) { return QStringLiteral("Periodicity.") + QLatin1String(kRows[indexOf(p)].name); }

QString labelKey(Periodicity p)
{
    return QStringLiteral("settingsPage_settingsPage_weighing_sPeriodicity_") + QString::number(indexOf(p));
}

} // namespace vm
