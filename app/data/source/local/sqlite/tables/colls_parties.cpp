/*
 * Expands the definitions of table colls_parties from the header's column list.
 */
#include "data/source/local/sqlite/tables/colls_parties.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(CollsParties, VM_COLUMNS_COLLS_PARTIES)

} // namespace vm
