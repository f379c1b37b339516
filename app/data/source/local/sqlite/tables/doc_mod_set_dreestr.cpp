/*
 * Expands the definitions of the three link tables, using the column lists that their declarations
 * in the header also take.
 */
#include "data/source/local/sqlite/tables/doc_mod_set_dreestr.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocModHreestrreisSetDreestr, VM_COLUMNS_DOC_MOD_HREESTRREIS_SET_DREESTR)
VM_DEFINE_TABLE(DocModInmoveSetDreestr, VM_COLUMNS_DOC_MOD_INMOVE_SET_DREESTR)
VM_DEFINE_TABLE(DocModProdIncomeSetDreestr, VM_COLUMNS_DOC_MOD_PROD_INCOME_SET_DREESTR)

} // namespace vm
