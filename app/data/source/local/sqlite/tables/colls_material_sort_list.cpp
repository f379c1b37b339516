/*
 * Expands the definitions of table colls_material_sort_list from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_material_sort_list.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsMaterialSortList, VM_COLUMNS_COLLS_MATERIAL_SORT_LIST)

} // namespace vm
