/*
 * Defines the weight correction table from the column list its header declares.
 */
#include "data/source/local/sqlite/tables/doc_new_weight_corrections.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocNewWeightCorrections, VM_COLUMNS_DOC_NEW_WEIGHT_CORRECTIONS)

} // namespace vm
