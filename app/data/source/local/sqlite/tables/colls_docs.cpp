/*
 * Expands the definitions of table colls_docs from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_docs.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsDocs, VM_COLUMNS_COLLS_DOCS)

} // namespace vm
