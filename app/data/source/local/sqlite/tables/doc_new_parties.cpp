/*
 * Defines the new parties table from its header's column list.
 */
#include "data/source/local/sqlite/tables/doc_new_parties.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocNewParties, VM_COLUMNS_DOC_NEW_PARTIES)

} // namespace vm
