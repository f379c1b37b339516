/*
 * Expands the definitions of table colls_stores from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_stores.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsStores, VM_COLUMNS_COLLS_STORES)

} // namespace vm
