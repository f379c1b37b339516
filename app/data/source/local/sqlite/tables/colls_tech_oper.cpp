/*
 * Expands the definitions of table colls_tech_oper from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_tech_oper.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsTechOper, VM_COLUMNS_COLLS_TECH_OPER)

} // namespace vm
