/*
 * Expands the definitions of table colls_prod_order_materials from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_prod_order_materials.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsProdOrderMaterials, VM_COLUMNS_COLLS_PROD_ORDER_MATERIALS)

} // namespace vm
