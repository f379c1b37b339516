/*
 * Expands the definitions of table colls_tech_list from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_tech_list.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsTechList, VM_COLUMNS_COLLS_TECH_LIST)

} // namespace vm
