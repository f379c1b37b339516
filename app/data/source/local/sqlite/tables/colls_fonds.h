/*
 * Declares table colls_fonds from a column list shared with its source file.
 */
#pragma once
// Funds.

#include "data/source/local/sqlite/table_macros.h"

// year_str and type may be null, so readers must allow for that; is_from_field becomes 0 when an
// insert omits it.
#define VM_COLUMNS_COLLS_FONDS(COL)                              \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")                   \
    COL(fndName, "fnd_name", Text, "NOT NULL")                   \
    COL(fndNum, "fnd_num", Int, "NOT NULL")                      \
    COL(yearStr, "year_str", Text, "")                           \
    COL(isFromField, "is_from_field", Int, "NOT NULL DEFAULT 0") \
    COL(type, "type", Int, "")

namespace vm {

VM_DECLARE_TABLE(CollsFonds, CollsFond, "colls_fonds", InsertId::Optional, VM_COLUMNS_COLLS_FONDS)

} // namespace vm
