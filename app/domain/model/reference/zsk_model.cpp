/*
 * Works out the lock date for registries of internal movements and gives the site its equality and
 * hash. Those two must cover the same eight fields, or equal sites could hash apart and be missed
 * in a hash container.
 */
#include "domain/model/reference/zsk_model.h"

#include "domain/model/reference/reference_hash.h"

namespace vm {

std::optional<DateTime> ZskModel::inmoveReestrLockDate() const
{
    // Both dates must be present before either is dereferenced below. With 10 March and 5 March
    // the result is 5 March; with 10 March alone it is empty.
    if (!inmoveLockDate || !prodIncomeLockDate)
        return std::nullopt;
    // On a tie the receipt date is taken: the same moment, possibly in another zone.
    return *inmoveLockDate < *prodIncomeLockDate ? *inmoveLockDate : *prodIncomeLockDate;
}

bool ZskModel::operator==(const ZskModel &o) const
{
    // The lock dates take part, so the same site with one date moved counts as a different value.
    return id == o.id && name == o.name && agnId == o.agnId && zskBlocked == o.zskBlocked
           && harvLockDate == o.harvLockDate && inmoveLockDate == o.inmoveLockDate
           && prodIncomeLockDate == o.prodIncomeLockDate && outcomeLockDate == o.outcomeLockDate;
}

size_t qHash(const ZskModel &z, size_t seed)
{
    return refhash::combine(seed, z.id, z.name, z.agnId, z.zskBlocked, z.harvLockDate, z.inmoveLockDate,
                            z.prodIncomeLockDate, z.outcomeLockDate);
}

} // namespace vm
