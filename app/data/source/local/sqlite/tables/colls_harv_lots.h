/*
 * Declares table colls_harv_lots from a column list shared with its source file.
 */
#pragma once
// Harvest lots: a numbered lot of one material from one field and harvest date.

#include "data/source/local/sqlite/table_macros.h"

// The columns that describe a lot are required, but no column constraint makes their combination
// unique: only id tells two rows apart. Neither timestamp has a default, so the writer must supply
// both.
#define VM_COLUMNS_COLLS_HARV_LOTS(COL)                            \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")                     \
    COL(materialId, "material_id", Int, "NOT NULL")                \
    COL(sortId, "sort_id", Int, "")                                \
    COL(navCode, "nav_code", Text, "")                             \
    COL(fieldId, "field_id", Int, "NOT NULL")                      \
    COL(harvDate, "harv_date", DateTime, "NOT NULL")               \
    COL(number, "number", Int, "NOT NULL")                         \
    COL(description, "description", Text, "")                      \
    COL(createTimestamp, "create_timestamp", DateTime, "NOT NULL") \
    COL(changeTimestamp, "change_timestamp", DateTime, "NOT NULL")

namespace vm {

VM_DECLARE_TABLE(CollsHarvLots, CollsHarvLot, "colls_harv_lots", InsertId::Optional, VM_COLUMNS_COLLS_HARV_LOTS)

} // namespace vm
