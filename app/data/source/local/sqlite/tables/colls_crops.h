#pragma once
// Crops, refilled whole from the server.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_COLLS_CROPS(COL)            \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY") \
    COL(name, "name", Text, "NOT NULL")        \
    COL(ksId, "ks_id", Int, "NOT NULL")

namespace vm {

VM_DECLARE_TABLE(CollsCrops, CollsCrop, "colls_crops", InsertId::Optional, VM_COLUMNS_COLLS_CROPS)

} // namespace vm
