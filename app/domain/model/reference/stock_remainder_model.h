#pragma once

#include <QtGlobal>

#include <cstddef>
#include <optional>

namespace vm {

// A row of the stock balance.
struct StockRemainderModel {
    qint64 id = -1;   // -1 for rows built from the server's answer
    qint64 storeId = 0;
    std::optional<qint64> cellId{};
    qint64 materialId = 0;
    qint64 partyFondId = 0;
    qint64 partyAgnId = 0;
    double value = 0;

    // One stock position is a store, a material and a party's fond and owner;
    // the cell and the quantity are what the position holds.
    bool operator==(const StockRemainderModel &other) const;
};

size_t qHash(const StockRemainderModel &row, size_t seed = 0);

} // namespace vm
