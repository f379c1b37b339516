/*
 * Expands the definitions of table doc_hreestr_con_groups from the header's column list.
 */
#include "data/source/local/sqlite/tables/doc_hreestr_con_groups.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocHreestrConGroups, VM_COLUMNS_DOC_HREESTR_CON_GROUPS)

} // namespace vm
