#pragma once
// Boxes filled from a harvest trip; the columns are those of the production
// income boxes.

#include "data/source/local/sqlite/tables/doc_prodincome_boxes.h"

namespace vm {

VM_DECLARE_TABLE(DocHreestrBoxes, DocHreestrBoxe, "doc_hreestr_boxes", InsertId::Optional, VM_COLUMNS_DOC_PRODINCOME_BOXES)

} // namespace vm
