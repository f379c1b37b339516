/*
 * Expands the definitions of table colls_faceacc from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_faceacc.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsFaceacc, VM_COLUMNS_COLLS_FACEACC)

} // namespace vm
