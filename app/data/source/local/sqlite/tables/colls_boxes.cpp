/*
 * Generates members for two tables from one list, keeping their columns identical.
 */
#include "data/source/local/sqlite/tables/colls_boxes.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsBoxes, VM_COLUMNS_COLLS_BOXES)
VM_DEFINE_TABLE(CollsFullBoxList, VM_COLUMNS_COLLS_BOXES)

} // namespace vm
