/*
 * Expands the definitions of table colls_drivers from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_drivers.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsDrivers, VM_COLUMNS_COLLS_DRIVERS)

} // namespace vm
