/*
 * Defines the harvest registry table from its header's column list.
 */
#include "data/source/local/sqlite/tables/doc_new_hreestr.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocNewHreestr, VM_COLUMNS_DOC_NEW_HREESTR)

} // namespace vm
