/*
 * Expands the definitions of table doc_ireestr from the header's column list.
 */
#include "data/source/local/sqlite/tables/doc_ireestr.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocIreestr, VM_COLUMNS_DOC_IREESTR)

} // namespace vm
