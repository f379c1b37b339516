/*
 * Generates the copy-with and JSON code for shipments from their field list.
 */
#include "domain/model/docs/outcome_model.h"

#include "utils/json.h"

namespace vm {

VM_DEFINE_COPY_WITH(OutcomeModel, VM_OUTCOME_FIELDS)
VM_DEFINE_JSON(OutcomeModel, VM_OUTCOME_FIELDS)

} // namespace vm
