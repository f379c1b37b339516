/*
 * Defines the harvest trip table from its header's column list.
 */
#include "data/source/local/sqlite/tables/doc_new_hreestr_reis.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocNewHreestrReis, VM_COLUMNS_DOC_NEW_HREESTR_REIS)

} // namespace vm
