/*
 * Expands the definitions of table colls_mat_groups from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_mat_groups.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsMatGroups, VM_COLUMNS_COLLS_MAT_GROUPS)

} // namespace vm
