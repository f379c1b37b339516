/*
 * Expands doc_hreestr_boxes from the column list of the production income boxes.
 */
#include "data/source/local/sqlite/tables/doc_hreestr_boxes.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocHreestrBoxes, VM_COLUMNS_DOC_PRODINCOME_BOXES)

} // namespace vm
