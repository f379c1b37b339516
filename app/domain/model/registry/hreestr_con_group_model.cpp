/*
 * Builds the copy and JSON code of a container group and puts a trip's groups in order. The
 * comparison goes from one key to the next only while the earlier ones tie.
 */
#include "domain/model/registry/hreestr_con_group_model.h"

#include "utils/json.h"

namespace vm {

VM_DEFINE_COPY_WITH(HreestrConGroupModel, VM_HREESTR_CON_GROUP_FIELDS)
VM_DEFINE_JSON(HreestrConGroupModel, VM_HREESTR_CON_GROUP_FIELDS)

namespace {

// Needs only the less-than operator of the type; values where neither is less count as a tie.
template <class T>
int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// A result of 0 means the same place in the order, not equality: count and weights are not looked
// at.
int HreestrConGroupModel::compareTo(const HreestrConGroupModel &other) const
{
    if (fieldId.has_value() != other.fieldId.has_value())
        return fieldId ? -1 : 1;
    // Only groups never stored lack a creation time; they sort after the
    // stored ones as the newest.
    if (createTimestamp.has_value() != other.createTimestamp.has_value())
        return createTimestamp ? -1 : 1;
    // Past the check above both times are present or both are missing, so testing one is enough.
    if (createTimestamp) {
        if (const int c = threeWay(*createTimestamp, *other.createTimestamp))
            return c;
    }
    if (const int c = threeWay(typeId, other.typeId))
        return c;
    // Two missing lots also compare equal here, so below at most one is empty: lot 5 against none
    // gives -1.
    if (harvLotId == other.harvLotId)
        return 0;
    if (!harvLotId || !other.harvLotId)
        return harvLotId ? -1 : 1;
    return threeWay(*harvLotId, *other.harvLotId);
}

} // namespace vm
