/*
 * Expands the definitions of table doc_inmove_boxes from the header's column list.
 */
#include "data/source/local/sqlite/tables/doc_inmove_boxes.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocInmoveBoxes, VM_COLUMNS_DOC_INMOVE_BOXES)

} // namespace vm
