/*
 * Expands the definitions of table colls_equipment from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_equipment.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsEquipment, VM_COLUMNS_COLLS_EQUIPMENT)

} // namespace vm
