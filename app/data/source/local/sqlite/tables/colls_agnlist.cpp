/*
 * Generates the out-of-line members of the CollsAgnlist row, companion and table.
 */
#include "data/source/local/sqlite/tables/colls_agnlist.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsAgnlist, VM_COLUMNS_COLLS_AGNLIST)

} // namespace vm
