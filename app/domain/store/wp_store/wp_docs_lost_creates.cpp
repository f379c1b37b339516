#include "domain/store/wp_store/wp_docs_lost_creates.h"

#include <cmath>

namespace vm::docs_lost {

bool sameBack(const DateTime &a, const DateTime &b, Back back)
{
    if (back == Back::day)
        return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
    if (back == Back::toTheSecond)
        return a.truncatedToSeconds().microsecondsSinceEpoch() == b.truncatedToSeconds().microsecondsSinceEpoch();
    return a == b;
}
bool sameBack(double a, double b, Back back)
{
    // Half a gram: no two weighings differ by less, and a server that keeps
    // three decimals gives back no more.
    return back == Back::weight ? std::abs(a - b) < 0.0005 : a == b;
}

} // namespace vm::docs_lost
