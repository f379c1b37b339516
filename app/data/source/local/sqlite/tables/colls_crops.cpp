/*
 * Generates the out-of-line members of the CollsCrops row, companion and table.
 */
#include "data/source/local/sqlite/tables/colls_crops.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsCrops, VM_COLUMNS_COLLS_CROPS)

} // namespace vm
