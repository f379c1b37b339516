#pragma once

#include "utils/date_time.h"

#include <QtGlobal>

#include <chrono>

namespace vm {

// A work shift of the site; its bounds are times of day counted from midnight.
struct WorkShiftModel {
    qint64 id = 0;
    qint64 zskId = 0;
    qint64 shiftNumb = 0;
    std::chrono::microseconds timefrom{0};
    std::chrono::microseconds timeto{0};
    bool signNight = false;

    // Whether the moment's time of day (whole seconds, in the moment's own
    // zone) falls in the shift. A day shift holds both of its bounds; a shift
    // across midnight holds neither, so a boundary instant belongs to the day
    // shift that meets it.
    bool isTimeFits(const DateTime &moment) const;
    // The date a registry of this shift running at `moment` is for: a night
    // shift that began the evening before is dated that evening's day, so
    // that a night registry dated D runs until D + 1 at the shift's end (the
    // rule the shift banner keeps). Any other moment is its own date. The
    // time of day is kept.
    DateTime shiftDate(const DateTime &moment) const;

    bool operator==(const WorkShiftModel &) const = default;
};

} // namespace vm
