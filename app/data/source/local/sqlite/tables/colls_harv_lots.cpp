/*
 * Expands the definitions of table colls_harv_lots from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_harv_lots.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsHarvLots, VM_COLUMNS_COLLS_HARV_LOTS)

} // namespace vm
