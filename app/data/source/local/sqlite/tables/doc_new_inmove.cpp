/*
 * Defines the internal movement table from its header's column list.
 */
#include "data/source/local/sqlite/tables/doc_new_inmove.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocNewInmove, VM_COLUMNS_DOC_NEW_INMOVE)

} // namespace vm
