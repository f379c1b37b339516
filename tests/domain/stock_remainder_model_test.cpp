/*
 * Checks that two remainder rows are equal when store, material, fond and agent agree, whatever
 * their id, cell and value, and that hashing follows the same rule so a QSet merges them.
 */
#include "domain/model/reference/stock_remainder_model.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>

namespace vm::test {
namespace {

const StockRemainderModel kRow{.id = 5, .storeId = 1, .cellId = 11, .materialId = 2, .partyFondId = 3,
                               .partyAgnId = 4, .value = 1500.5};

TEST(StockRemainderModel, equality_isTheStockPositionNotItsContent)
{
    StockRemainderModel otherCell = kRow;
    otherCell.id = -1;
    otherCell.cellId = std::nullopt;
    otherCell.value = 10;
    EXPECT_EQ(kRow, otherCell);
    // Equal rows must hash alike, or a QSet could keep both.
    EXPECT_EQ(qHash(kRow), qHash(otherCell));

    // Each change touches one compared field, and 9 occurs in none of them, so each must break
    // equality alone.
    const std::function<void(StockRemainderModel &)> compared[] = {
        [](StockRemainderModel &r) { r.storeId = 9; },
        [](StockRemainderModel &r) { r.materialId = 9; },
        [](StockRemainderModel &r) { r.partyFondId = 9; },
        [](StockRemainderModel &r) { r.partyAgnId = 9; },
    };
    for (const auto &change : compared) {
        StockRemainderModel other = kRow;
        change(other);
        EXPECT_NE(kRow, other);
    }
}

TEST(StockRemainderModel, hash_mergesRowsOfOnePosition)
{
    StockRemainderModel sameFondOtherAgent = kRow;
    sameFondOtherAgent.partyAgnId = 3;
    sameFondOtherAgent.partyFondId = 4;   // fond and agent swapped: another position
    // The copy of kRow merges with it; swapping 3 and 4 makes a second position, hence size 2.
    const QSet<StockRemainderModel> set{kRow, StockRemainderModel{kRow}, sameFondOtherAgent};
    EXPECT_EQ(set.size(), 2);
}

} // namespace
} // namespace vm::test
