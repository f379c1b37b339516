/*
 * Defines the production order table from the header's column list.
 */
#include "data/source/local/sqlite/tables/doc_prod_order.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocProdOrder, VM_COLUMNS_DOC_PROD_ORDER)

} // namespace vm
