/*
 * Expands the definitions of table colls_fonds from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_fonds.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsFonds, VM_COLUMNS_COLLS_FONDS)

} // namespace vm
