/*
 * Expands the definitions of table colls_work_shifts from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_work_shifts.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsWorkShifts, VM_COLUMNS_COLLS_WORK_SHIFTS)

} // namespace vm
