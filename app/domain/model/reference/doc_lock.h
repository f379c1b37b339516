#pragma once

#include "utils/date_time.h"

#include <optional>

namespace vm {

// The site's lock dates name a day: everything dated on or before the end of
// that day is locked, whatever the time of day the date carries.
inline constexpr qint64 kLockDayExtraSeconds = 86399;

// The last locked moment of a lock date's day: its date part (a lock date
// that carries a time of day still names that whole day) plus 86,399 s.
inline DateTime lockDayEnd(const DateTime &lockDate)
{
    const DateTime dayStart = DateTime::fromParts(lockDate.year(), lockDate.month(), lockDate.day(), 0, 0, 0, 0, 0,
                                                  lockDate.isUtc());
    return dayStart.addSeconds(kLockDayExtraSeconds);
}

// True when a document of this date may no longer be changed. A document
// without a date, or a site without a lock date, is never locked.
inline bool isLockedByDate(const std::optional<DateTime> &docDate, const std::optional<DateTime> &lockDate)
{
    return docDate && lockDate && !docDate->isAfter(lockDayEnd(*lockDate));
}

// The lists of parent documents (shipment orders, harvest registries, shift
// journals) mark a row locked up to the lock moment itself, without the rest
// of that day; the parent's own page judges it by the whole day.
inline bool isLockedUpToTheMoment(const std::optional<DateTime> &docDate, const std::optional<DateTime> &lockDate)
{
    return docDate && lockDate && !docDate->isAfter(*lockDate);
}

} // namespace vm
