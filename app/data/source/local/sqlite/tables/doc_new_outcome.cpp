/*
 * Defines the shipment table from its header's column list.
 */
#include "data/source/local/sqlite/tables/doc_new_outcome.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocNewOutcome, VM_COLUMNS_DOC_NEW_OUTCOME)

} // namespace vm
