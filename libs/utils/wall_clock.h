#pragma once
// Inside the utilities only: the local reading of instants that the date
// value and the date patterns share.

#include "utils/date_time.h"

#include <QDate>
#include <QTime>

#include <utility>

namespace vm {

// The calendar date and the time of day (to the millisecond) of the value in
// its own zone, as QDateTime reads them, without a zone lookup per value.
std::pair<QDate, QTime> wallClockOf(const DateTime &value);

} // namespace vm
