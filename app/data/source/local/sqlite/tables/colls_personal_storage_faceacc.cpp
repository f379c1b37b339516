/*
 * Expands the definitions of table colls_personal_storage_faceacc from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_personal_storage_faceacc.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsPersonalStorageFaceacc, VM_COLUMNS_COLLS_PERSONAL_STORAGE_FACEACC)

} // namespace vm
