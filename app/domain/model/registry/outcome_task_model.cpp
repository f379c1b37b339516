/*
 * Generates the order's copyWith and JSON code from its field list.
 */
#include "domain/model/registry/outcome_task_model.h"

#include "utils/json.h"

namespace vm {

VM_DEFINE_COPY_WITH(OutcomeTaskModel, VM_OUTCOME_TASK_FIELDS)
VM_DEFINE_JSON(OutcomeTaskModel, VM_OUTCOME_TASK_FIELDS)

} // namespace vm
