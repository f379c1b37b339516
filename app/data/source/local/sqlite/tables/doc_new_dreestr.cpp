/*
 * Defines the driver registry table from the column list in its header.
 */
#include "data/source/local/sqlite/tables/doc_new_dreestr.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocNewDreestr, VM_COLUMNS_DOC_NEW_DREESTR)

} // namespace vm
