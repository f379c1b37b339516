/*
 * Declares table colls_materials from a column list shared with its source file.
 */
#pragma once
// Materials (the nomenclature) with their group, unit, crop and sort.

#include "data/source/local/sqlite/table_macros.h"

// crop_id is required here, though the sort list allows null in its own. sort_id may be null, so a
// join to the sorts has to be an outer one to keep such materials.
#define VM_COLUMNS_COLLS_MATERIALS(COL)                          \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")                   \
    COL(materialGrp, "material_grp", Int, "NOT NULL")            \
    COL(matname, "matname", Text, "NOT NULL")                    \
    COL(dicmntId, "dicmnt_id", Int, "NOT NULL")                  \
    COL(dmcode, "dmcode", Text, "NOT NULL")                      \
    COL(cropId, "crop_id", Int, "NOT NULL")                      \
    COL(isFromField, "is_from_field", Int, "NOT NULL DEFAULT 0") \
    COL(sortId, "sort_id", Int, "")

namespace vm {

VM_DECLARE_TABLE(CollsMaterials, CollsMaterial, "colls_materials", InsertId::Optional, VM_COLUMNS_COLLS_MATERIALS)

} // namespace vm
