/*
 * Checks three rules of ZskModel: how its movement lock date is derived from two other dates,
 * which fields count for equality, and how equality and hash work together in a set. The cases
 * build models with designated initializers and leave unnamed fields at their defaults.
 */
#include "domain/model/reference/zsk_model.h"

#include <gtest/gtest.h>

#include <QSet>

namespace vm::test {
namespace {

DateTime day(int d) { return DateTime::fromParts(2024, 3, d); }

TEST(ZskModel, inmoveReestrLockDate_isTheEarlierOfBothDatesOrNothing)
{
    struct Case {
        const char *name;
        std::optional<DateTime> inmove;
        std::optional<DateTime> prodIncome;
        std::optional<DateTime> expected;
    };
    // One date alone gives no lock, since both must be set. With both, the earlier wins: the 3rd
    // and the 9th give the 3rd in either order. On a tie the receipt's value is expected, here the
    // UTC form of the same moment.
    const Case cases[] = {
        {"only internal movement", day(5), std::nullopt, std::nullopt},
        {"only production receipt", std::nullopt, day(5), std::nullopt},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
        {"movement earlier", day(3), day(9), day(3)},
        {"receipt earlier", day(9), day(3), day(3)},
        {"same day", day(4), day(4), day(4)},
        {"same moment gives the receipt's date", day(4), day(4).toUtc(), day(4).toUtc()},
    };
    for (const auto &c : cases) {
        const ZskModel zsk{.id = 7, .name = QStringLiteral("ЗСК"), .inmoveLockDate = c.inmove,
                           .prodIncomeLockDate = c.prodIncome};
        EXPECT_EQ(zsk.inmoveReestrLockDate(), c.expected) << c.name;
    }
}

TEST(ZskModel, equality_ignoresUseLotsOnly)
{
    const ZskModel base{.id = 7, .name = QStringLiteral("ЗСК-1"), .agnId = 3, .zskBlocked = false,
                        .harvLockDate = day(1), .inmoveLockDate = day(2), .prodIncomeLockDate = day(3),
                        .outcomeLockDate = day(4), .useLots = false};
    ZskModel lots = base;
    lots.useLots = true;
    EXPECT_EQ(base, lots);
    // Equal models must hash alike, or QSet could keep both, so the hash has to leave useLots out
    // too.
    EXPECT_EQ(qHash(base), qHash(lots));

    // One change per compared field, each made on a fresh copy of the base, so a failure points to
    // a single field. A new compared field needs its own entry here.
    const std::function<void(ZskModel &)> changes[] = {
        [](ZskModel &z) { z.id = 8; },
        [](ZskModel &z) { z.name = QStringLiteral("ЗСК-2"); },
        [](ZskModel &z) { z.agnId.reset(); },
        [](ZskModel &z) { z.zskBlocked = true; },
        [](ZskModel &z) { z.harvLockDate = day(11); },
        [](ZskModel &z) { z.inmoveLockDate.reset(); },
        [](ZskModel &z) { z.prodIncomeLockDate = day(13); },
        [](ZskModel &z) { z.outcomeLockDate = day(14); },
    };
    int i = 0;
    for (const auto &change : changes) {
        ZskModel other = base;
        change(other);
        EXPECT_NE(base, other) << "change " << i;
        ++i;
    }
}

TEST(ZskModel, hash_letsASetKeepOneSitePerIdentity)
{
    ZskModel a{.id = 1, .name = QStringLiteral("A")};
    ZskModel b = a;
    b.useLots = true;
    const ZskModel c{.id = 2, .name = QStringLiteral("A")};
    const QSet<ZskModel> set{a, b, c};
    // a and b differ in useLots alone and collapse into one element, and c differs by id, which
    // leaves two.
    EXPECT_EQ(set.size(), 2);
}

} // namespace
} // namespace vm::test
