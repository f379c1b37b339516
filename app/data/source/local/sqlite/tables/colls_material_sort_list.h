/*
 * Declares table colls_material_sort_list from a single column list.
 */
#pragma once
// Sorts of materials.

#include "data/source/local/sqlite/table_macros.h"

// crop_id may be null here, so an inner join on it drops the sorts without a crop.
#define VM_COLUMNS_COLLS_MATERIAL_SORT_LIST(COL) \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")   \
    COL(name, "name", Text, "NOT NULL")          \
    COL(ksId, "ks_id", Int, "")                  \
    COL(cropId, "crop_id", Int, "")

namespace vm {

VM_DECLARE_TABLE(CollsMaterialSortList, CollsMaterialSortListData, "colls_material_sort_list", InsertId::Optional, VM_COLUMNS_COLLS_MATERIAL_SORT_LIST)

} // namespace vm
