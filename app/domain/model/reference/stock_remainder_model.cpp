/*
 * Equality and hash of a stock row, both taken from the same four ids, so that equal rows hash
 * alike. A field added to one must be added to the other.
 */
#include "domain/model/reference/stock_remainder_model.h"

#include "domain/model/reference/reference_hash.h"

namespace vm {

bool StockRemainderModel::operator==(const StockRemainderModel &o) const
{
    // Rows that differ only in cell or quantity are equal, so a hash set keeps just one of them.
    return storeId == o.storeId && materialId == o.materialId && partyFondId == o.partyFondId
           && partyAgnId == o.partyAgnId;
}

size_t qHash(const StockRemainderModel &r, size_t seed)
{
    return refhash::combine(seed, r.storeId, r.materialId, r.partyFondId, r.partyAgnId);
}

} // namespace vm
