/*
 * Expands the definitions of table colls_harv_plans from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_harv_plans.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsHarvPlans, VM_COLUMNS_COLLS_HARV_PLANS)

} // namespace vm
