/*
 * Expands the definitions of table colls_storeplaces from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_storeplaces.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsStoreplaces, VM_COLUMNS_COLLS_STOREPLACES)

} // namespace vm
