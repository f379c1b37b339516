#pragma once
// Storage places (cells) of the stores. "parentId" is camel case in the file
// too, the one such column of the store tables.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_COLLS_STOREPLACES(COL)      \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY") \
    COL(parentId, "parentId", Int, "NOT NULL") \
    COL(num, "num", Int, "NOT NULL")           \
    COL(vol, "vol", Int, "NOT NULL")           \
    COL(description, "description", Text, "")

namespace vm {

VM_DECLARE_TABLE(CollsStoreplaces, CollsStoreplace, "colls_storeplaces", InsertId::Optional, VM_COLUMNS_COLLS_STOREPLACES)

} // namespace vm
