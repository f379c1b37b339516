/*
 * Expands the definitions of table colls_store_oper from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_store_oper.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsStoreOper, VM_COLUMNS_COLLS_STORE_OPER)

} // namespace vm
