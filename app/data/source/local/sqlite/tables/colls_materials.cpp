/*
 * Expands the definitions of table colls_materials from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_materials.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsMaterials, VM_COLUMNS_COLLS_MATERIALS)

} // namespace vm
