#pragma once
// The box lists of the server. Both declare an AUTOINCREMENT key yet receive
// the server's box id; they share one column list and differ only in name.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_COLLS_BOXES(COL)                          \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT") \
    COL(zskId, "zsk_id", Int, "NOT NULL")                    \
    COL(number, "number", Int, "NOT NULL")                   \
    COL(typeId, "type_id", Int, "NOT NULL")                  \
    COL(weight, "weight", Real, "NOT NULL")                  \
    COL(bruttoDate, "brutto_date", DateTime, "NOT NULL")     \
    COL(storageId, "storage_id", Int, "NOT NULL")            \
    COL(materialId, "material_id", Int, "NOT NULL")          \
    COL(harvLotId, "harv_lot_id", Int, "NOT NULL")           \
    COL(agnId, "agn_id", Int, "NOT NULL")                    \
    COL(fondId, "fond_id", Int, "NOT NULL")

namespace vm {

VM_DECLARE_TABLE(CollsBoxes, CollsBoxe, "colls_boxes", InsertId::Optional, VM_COLUMNS_COLLS_BOXES)
VM_DECLARE_TABLE(CollsFullBoxList, CollsFullBoxListData, "colls_full_box_list", InsertId::Optional, VM_COLUMNS_COLLS_BOXES)

} // namespace vm
