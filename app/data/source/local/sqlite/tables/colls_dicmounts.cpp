/*
 * Generates the out-of-line members of the CollsDicmounts row, companion and table.
 */
#include "data/source/local/sqlite/tables/colls_dicmounts.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsDicmounts, VM_COLUMNS_COLLS_DICMOUNTS)

} // namespace vm
