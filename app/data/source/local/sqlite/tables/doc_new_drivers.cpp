/*
 * Defines the new drivers table from its header's column list.
 */
#include "data/source/local/sqlite/tables/doc_new_drivers.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocNewDrivers, VM_COLUMNS_DOC_NEW_DRIVERS)

} // namespace vm
