/*
 * Defines the harvest ticket table from its header's column list.
 */
#include "data/source/local/sqlite/tables/doc_new_hreestr_ticket.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocNewHreestrTicket, VM_COLUMNS_DOC_NEW_HREESTR_TICKET)

} // namespace vm
