/*
 * Declares table colls_prod_order_materials from a column list shared with its source file.
 */
#pragma once
// Material lines of the production orders (parent_id is the order's server id).

#include "data/source/local/sqlite/table_macros.h"

// parent_id carries no REFERENCES clause, so this column neither checks that the order exists nor
// removes the lines along with it. direction has no default and must be given;
// personal_storage_faceacc_id may be null.
#define VM_COLUMNS_COLLS_PROD_ORDER_MATERIALS(COL)                        \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")                            \
    COL(parentId, "parent_id", Int, "NOT NULL")                           \
    COL(materialId, "material_id", Int, "NOT NULL")                       \
    COL(direction, "direction", Int, "NOT NULL")                          \
    COL(remainder, "remainder", Real, "NOT NULL")                         \
    COL(personalStorageFaceaccId, "personal_storage_faceacc_id", Int, "") \
    COL(changeTimestamp, "change_timestamp", DateTime, "")

namespace vm {

VM_DECLARE_TABLE(CollsProdOrderMaterials, CollsProdOrderMaterial, "colls_prod_order_materials", InsertId::Optional, VM_COLUMNS_COLLS_PROD_ORDER_MATERIALS)

} // namespace vm
