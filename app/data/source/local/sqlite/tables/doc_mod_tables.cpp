/*
 * Expands the definitions of the four modification tables, using the column lists their
 * declarations in the header also take.
 */
#include "data/source/local/sqlite/tables/doc_mod_tables.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocModDocUpdate, VM_COLUMNS_DOC_MOD_DOC_UPDATE)
VM_DEFINE_TABLE(DocModDocDelete, VM_COLUMNS_DOC_MOD_DOC_DELETE)
VM_DEFINE_TABLE(DocModIntroduce, VM_COLUMNS_DOC_MOD_INTRODUCE)
VM_DEFINE_TABLE(DocModRepaidVsd, VM_COLUMNS_DOC_MOD_REPAID_VSD)

} // namespace vm
