/*
 * Expands the definitions of table colls_stock_remainders from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_stock_remainders.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsStockRemainders, VM_COLUMNS_COLLS_STOCK_REMAINDERS)

} // namespace vm
