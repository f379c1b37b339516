/*
 * Defines the tare journal table and the row copy that differs from its source only in hide.
 */
#include "data/source/local/sqlite/tables/doc_new_tara_weight_jurn.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocNewTaraWeightJurn, VM_COLUMNS_DOC_NEW_TARA_WEIGHT_JURN)

DocNewTaraWeightJurnData DocNewTaraWeightJurnData::copyWith(qint64 hide) const
{
    DocNewTaraWeightJurnData copy = *this;
    copy.hide = hide;
    return copy;
}

} // namespace vm
