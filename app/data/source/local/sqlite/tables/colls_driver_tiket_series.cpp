/*
 * Expands the definitions of table colls_driver_tiket_series from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_driver_tiket_series.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

// The list must be the one the header declares the table with.
VM_DEFINE_TABLE(CollsDriverTiketSeries, VM_COLUMNS_COLLS_DRIVER_TIKET_SERIES)

} // namespace vm
