/*
 * Declares table colls_store_oper from a single column list.
 */
#pragma once
// Store operations.

#include "data/source/local/sqlite/table_macros.h"

// Both sign columns are required and have no default, so an insert must set them.
#define VM_COLUMNS_COLLS_STORE_OPER(COL)        \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")  \
    COL(opername, "opername", Text, "NOT NULL") \
    COL(signExt, "sign_ext", Int, "NOT NULL")   \
    COL(signInc, "sign_inc", Int, "NOT NULL")

namespace vm {

VM_DECLARE_TABLE(CollsStoreOper, CollsStoreOperData, "colls_store_oper", InsertId::Optional, VM_COLUMNS_COLLS_STORE_OPER)

} // namespace vm
