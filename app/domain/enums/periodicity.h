#pragma once

#include <QString>

#include <chrono>

namespace vm {

// Synchronisation period of the connection settings; stored by index.
enum class Periodicity { manually, daily, hour3, min15, min5, min1, sec30 };

// `manually` is ten years of 365 days: a period that never runs out.
std::chrono::seconds period(Periodicity p);
// A settings index outside 1..6 reads as `manually`.
Periodicity periodicityFromIndex(qint64 index);
inline int indexOf(Periodicity p) { return static_cast<int>(p); }
// "Periodicity.hour3"
QString toString(Periodicity p);
// "settingsPage_settingsPage_weighing_sPeriodicity_<index>"
QString labelKey(Periodicity p);

} // namespace vm
