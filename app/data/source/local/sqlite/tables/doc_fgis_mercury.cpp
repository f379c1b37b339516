/*
 * Expands the definitions of table doc_fgis_mercury from the header's column list.
 */
#include "data/source/local/sqlite/tables/doc_fgis_mercury.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(DocFgisMercury, VM_COLUMNS_DOC_FGIS_MERCURY)

} // namespace vm
