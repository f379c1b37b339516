/*
 * Defines the production income table from the header's column list.
 */
#include "data/source/local/sqlite/tables/doc_new_prod_income.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocNewProdIncome, VM_COLUMNS_DOC_NEW_PROD_INCOME)

} // namespace vm
