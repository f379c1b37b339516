#pragma once

#include "utils/date_format.h"

#include <QString>

namespace vm::DurationFormat {

// Whole hours, not wrapped at 24, with at least two digits: "07", "100"; a
// negative duration puts its one minus here ("-00:00:05").
QString formatHH(Duration value);
// Minutes within the hour and seconds within the minute, two digits each.
QString formatMM(Duration value);
QString formatSS(Duration value);
// "01:02:03"; 100 hours give "100:00:00".
QString formatHHMMSS(Duration value);

} // namespace vm::DurationFormat
