#include "domain/model/reference/work_shift_model.h"

#include <QDate>

namespace vm {

namespace {
std::chrono::microseconds timeOfDay(const DateTime &moment)
{
    return std::chrono::hours(moment.hour()) + std::chrono::minutes(moment.minute()) + std::chrono::seconds(moment.second());
}
} // namespace

bool WorkShiftModel::isTimeFits(const DateTime &moment) const
{
    const std::chrono::microseconds t = timeOfDay(moment);
    if (timefrom < timeto)
        return timefrom <= t && t <= timeto;
    return t > timefrom || t < timeto;
}

DateTime WorkShiftModel::shiftDate(const DateTime &moment) const
{
    // The hours after midnight: before the start of the night, in it.
    if (!signNight || timeOfDay(moment) >= timefrom || !isTimeFits(moment))
        return moment;
    const QDate evening = QDate(moment.year(), moment.month(), moment.day()).addDays(-1);
    // A time of day the clock skipped that evening (a change of summer time): a whole day back.
    return DateTime::tryFromParts(evening.year(), evening.month(), evening.day(), moment.hour(), moment.minute(),
                                  moment.second(), moment.millisecond(), moment.microsecond(), moment.isUtc())
        .value_or(moment.addSeconds(-86400));
}

void ShiftDateChoice::follow(const std::optional<WorkShiftModel> &shift)
{
    if (!m_picked)
        m_date = shift ? shift->shiftDate(m_openedAt) : m_openedAt;
}

void ShiftDateChoice::pick(const DateTime &date)
{
    m_date = date;
    m_picked = true;
}

} // namespace vm
