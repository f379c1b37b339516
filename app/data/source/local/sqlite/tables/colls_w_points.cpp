/*
 * Expands the definitions of table colls_w_points from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_w_points.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsWPoints, VM_COLUMNS_COLLS_W_POINTS)

} // namespace vm
