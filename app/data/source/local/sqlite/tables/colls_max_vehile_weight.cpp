/*
 * Expands the definitions of table colls_max_vehile_weight from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_max_vehile_weight.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsMaxVehileWeight, VM_COLUMNS_COLLS_MAX_VEHILE_WEIGHT)

} // namespace vm
