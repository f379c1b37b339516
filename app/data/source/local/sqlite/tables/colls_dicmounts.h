/*
 * Declares a seven-column table that accepts an id on insert.
 */
#pragma once
// Units of measurement.

#include "data/source/local/sqlite/table_macros.h"

// Only mastDicn and reculcCoef may be NULL, so they become std::optional<qint64>; the other
// non-key columns are required on insert.
#define VM_COLUMNS_COLLS_DICMOUNTS(COL)           \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")    \
    COL(dmcode, "dmcode", Text, "NOT NULL")       \
    COL(signMain, "sign_main", Int, "NOT NULL")   \
    COL(mastDicn, "mast_dicn", Int, "")           \
    COL(reculcCoef, "reculc_coef", Int, "")       \
    COL(dicnCateg, "dicn_categ", Int, "NOT NULL") \
    COL(havestUse, "havest_use", Int, "NOT NULL")

namespace vm {

VM_DECLARE_TABLE(CollsDicmounts, CollsDicmount, "colls_dicmounts", InsertId::Optional, VM_COLUMNS_COLLS_DICMOUNTS)

} // namespace vm
