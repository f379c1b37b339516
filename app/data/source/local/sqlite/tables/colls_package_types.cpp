/*
 * Expands the definitions of table colls_package_types from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_package_types.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsPackageTypes, VM_COLUMNS_COLLS_PACKAGE_TYPES)

} // namespace vm
