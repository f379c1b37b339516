#pragma once

#include "utils/date_time.h"

#include <QtGlobal>

#include <chrono>
#include <optional>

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

// The shift date of a new document or entry of a shift (a registry, a shift
// journal, a receipt, a movement, a tare entry): that of the chosen shift
// running at the moment its page opened, so that what is made in a night's
// hours after midnight is dated the evening before, as the registries of
// that night are. A date picked by hand, or a stored document's own, stays
// whatever shift is chosen after.
class ShiftDateChoice {
public:
    explicit ShiftDateChoice(DateTime openedAt) : m_openedAt(openedAt), m_date(openedAt) {}
    // The date of `shift` at the opening moment, unless one was picked.
    void follow(const std::optional<WorkShiftModel> &shift);
    // A date picked by hand or read with a stored document.
    void pick(const DateTime &date);
    const DateTime &date() const { return m_date; }
    const DateTime &openedAt() const { return m_openedAt; }

private:
    DateTime m_openedAt;
    DateTime m_date;
    bool m_picked = false;
};

} // namespace vm
