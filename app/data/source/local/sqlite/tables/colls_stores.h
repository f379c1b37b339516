/*
 * Declares table colls_stores from a column list shared with its source file.
 */
#pragma once
// Stores of the site.

#include "data/source/local/sqlite/table_macros.h"

// st_num is text and compares as text by default: "10" sorts before "9". cell_control, harv_income
// and in_type become 0 when an insert omits them, while sign_lock has no default and must be
// given.
#define VM_COLUMNS_COLLS_STORES(COL)                            \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")                  \
    COL(signLock, "sign_lock", Int, "NOT NULL")                 \
    COL(techId, "tech_id", Int, "")                             \
    COL(stNum, "st_num", Text, "NOT NULL")                      \
    COL(description, "description", Text, "")                   \
    COL(typeName, "type_name", Text, "")                        \
    COL(type, "type", Int, "")                                  \
    COL(cellControl, "cell_control", Int, "NOT NULL DEFAULT 0") \
    COL(harvIncome, "harv_income", Int, "NOT NULL DEFAULT 0")   \
    COL(inType, "in_type", Int, "NOT NULL DEFAULT 0")           \
    COL(storingType, "storing_type", Int, "")

namespace vm {

VM_DECLARE_TABLE(CollsStores, CollsStore, "colls_stores", InsertId::Optional, VM_COLUMNS_COLLS_STORES)

} // namespace vm
