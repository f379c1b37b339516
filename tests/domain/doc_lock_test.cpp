/*
 * Checks isLockedByDate at the edges of the lock day: a document dated up to the last moment of
 * that calendar day is locked, the following midnight is not, and a missing document date or lock
 * date means not locked.
 */
#include "domain/model/reference/doc_lock.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

TEST(DocLockTest, theWholeLockDayIsLockedAndTheNextDayIsOpen)
{
    const DateTime lock = DateTime::fromParts(2024, 2, 1);
    const struct {
        std::optional<DateTime> doc;
        std::optional<DateTime> lockDate;
        bool locked;
    } cases[] = {
        {DateTime::fromParts(2024, 1, 31, 12), lock, true},
        {lock, lock, true},
        {DateTime::fromParts(2024, 2, 1, 23, 59, 59), lock, true},
        {DateTime::fromParts(2024, 2, 1, 23, 59, 59).addMicroseconds(1), lock, false},
        {DateTime::fromParts(2024, 2, 2), lock, false},
        {std::nullopt, lock, false},
        {DateTime::fromParts(2024, 1, 1), std::nullopt, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isLockedByDate(c.doc, c.lockDate), c.locked) << (c.doc ? c.doc->toIso8601String().toStdString() : "none");
}

TEST(DocLockTest, aLockDateWithATimeOfDayStillLocksItsWholeDayAndNoMore)
{
    // Neither a plain comparison nor adding 24 hours would do: 23:59:59 is later than 15:30 yet
    // locked, and 2 February 15:29 is less than a day later yet open.
    const DateTime lock = DateTime::fromParts(2024, 2, 1, 15, 30);
    EXPECT_TRUE(isLockedByDate(DateTime::fromParts(2024, 2, 1, 23, 59, 59), lock));
    EXPECT_FALSE(isLockedByDate(DateTime::fromParts(2024, 2, 2), lock));
    EXPECT_FALSE(isLockedByDate(DateTime::fromParts(2024, 2, 2, 15, 29), lock));
}

} // namespace
} // namespace vm
