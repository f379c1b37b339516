/*
 * Defines the production box table from the header's column list.
 */
#include "data/source/local/sqlite/tables/doc_prodincome_boxes.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocProdincomeBoxes, VM_COLUMNS_DOC_PRODINCOME_BOXES)

} // namespace vm
