/*
 * Generates the out-of-line members of the CollsCargoPoints row, companion and table.
 */
#include "data/source/local/sqlite/tables/colls_cargo_points.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsCargoPoints, VM_COLUMNS_COLLS_CARGO_POINTS)

} // namespace vm
