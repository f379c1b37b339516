/*
 * Expands the definitions of table doc_change_log from the header's column list.
 */
#include "data/source/local/sqlite/tables/doc_change_log.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocChangeLog, VM_COLUMNS_DOC_CHANGE_LOG)

} // namespace vm
