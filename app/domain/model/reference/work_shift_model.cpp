#include "domain/model/reference/work_shift_model.h"

namespace vm {

bool WorkShiftModel::isTimeFits(const DateTime &moment) const
{
    const std::chrono::microseconds t =
        std::chrono::hours(moment.hour()) + std::chrono::minutes(moment.minute()) + std::chrono::seconds(moment.second());
    if (timefrom < timeto)
        return timefrom <= t && t <= timeto;
    return t > timefrom || t < timeto;
}

} // namespace vm
