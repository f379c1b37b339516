/*
 * Defines the outcome task table from the header's column list.
 */
#include "data/source/local/sqlite/tables/doc_outcome_task.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocOutcomeTask, VM_COLUMNS_DOC_OUTCOME_TASK)

} // namespace vm
