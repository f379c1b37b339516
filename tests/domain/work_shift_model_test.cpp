/*
 * Checks which moments WorkShiftModel::isTimeFits places inside a shift. The first test walks a
 * table of shift bounds and moments, and the second judges one instant under two clocks. Bounds
 * are durations counted from midnight, so a shift whose start is later than its end runs across
 * midnight.
 */
#include "domain/model/reference/work_shift_model.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vm::test {
namespace {

using namespace std::chrono_literals;

struct ShiftCase {
    const char *name;
    std::chrono::microseconds from;
    std::chrono::microseconds to;
    DateTime moment;
    bool fits;
};

DateTime at(int h, int m, int s, int ms = 0, int us = 0)
{
    return DateTime::fromParts(2024, 8, 1, h, m, s, ms, us);
}

TEST(WorkShiftModel, isTimeFits_followsDayAndNightShiftRules)
{
    // Seconds decide and fractions are dropped. A night shift from 20 to 8 leaves out both bounds,
    // so 20:00:00.500 counts as 20:00:00 and is outside. A day shift from 8 to 20 holds both, so
    // 20:00:00.999 is still inside and 20:00:01 is not.
    const ShiftCase cases[] = {
        {"night 23:00 inside", 20h, 8h, at(23, 0, 0), true},
        {"night last second", 20h, 8h, at(7, 59, 59), true},
        {"night last second, fraction ignored", 20h, 8h, at(7, 59, 59, 999, 999), true},
        {"night start excluded", 20h, 8h, at(20, 0, 0), false},
        {"night start with fraction still excluded", 20h, 8h, at(20, 0, 0, 500), false},
        {"night end excluded", 20h, 8h, at(8, 0, 0), false},
        {"night midday outside", 20h, 8h, at(12, 0, 0), false},
        {"night midnight inside", 20h, 8h, at(0, 0, 0), true},
        {"day start included", 8h, 20h, at(8, 0, 0), true},
        {"day end included", 8h, 20h, at(20, 0, 0), true},
        {"day end with fraction included", 8h, 20h, at(20, 0, 0, 999), true},
        {"day one second after end", 8h, 20h, at(20, 0, 1), false},
        {"day one second before start", 8h, 20h, at(7, 59, 59), false},
        {"day shift with minutes", 8h + 30min, 17h + 15min, at(17, 15, 0), true},
        {"day shift with minutes, after", 8h + 30min, 17h + 15min, at(17, 15, 1), false},
        // Equal bounds read as a shift across midnight that holds everything but the bound.
        {"equal bounds, other time", 8h, 8h, at(15, 0, 0), true},
        {"equal bounds, the bound itself", 8h, 8h, at(8, 0, 0), false},
    };
    for (const auto &c : cases) {
        const WorkShiftModel shift{.id = 1, .zskId = 2, .shiftNumb = 1, .timefrom = c.from, .timeto = c.to};
        // The case name goes into the message because a failed row does not stop the loop.
        EXPECT_EQ(shift.isTimeFits(c.moment), c.fits) << c.name;
    }
}

TEST(WorkShiftModel, isTimeFits_readsTheMomentInItsOwnZone)
{
    // 21:00 UTC is 00:00 in Moscow: the UTC value is judged by its UTC clock.
    const WorkShiftModel day{.timefrom = 8h, .timeto = 22h};
    const DateTime utc = DateTime::fromParts(2024, 8, 1, 21, 0, 0, 0, 0, true);
    EXPECT_TRUE(day.isTimeFits(utc));
    // This needs a local zone whose clock is outside 08:00 to 22:00 at that instant, as Moscow's
    // 00:00 is.
    EXPECT_FALSE(day.isTimeFits(utc.toLocal()));
}

} // namespace
} // namespace vm::test
