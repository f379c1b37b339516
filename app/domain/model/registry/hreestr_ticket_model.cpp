/*
 * Generates the ticket's copyWith and JSON code from its field list.
 */
#include "domain/model/registry/hreestr_ticket_model.h"

#include "utils/json.h"

namespace vm {

VM_DEFINE_COPY_WITH(HreestrTicketModel, VM_HREESTR_TICKET_FIELDS)
VM_DEFINE_JSON(HreestrTicketModel, VM_HREESTR_TICKET_FIELDS)

} // namespace vm
