/*
 * Declares table colls_mat_groups from a single column list.
 */
#pragma once
// Material groups.

#include "data/source/local/sqlite/table_macros.h"

// ks_id and ch_date may be null; a group needs just its id and name.
#define VM_COLUMNS_COLLS_MAT_GROUPS(COL)       \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY") \
    COL(name, "name", Text, "NOT NULL")        \
    COL(ksId, "ks_id", Int, "")                \
    COL(chDate, "ch_date", DateTime, "")

namespace vm {

VM_DECLARE_TABLE(CollsMatGroups, CollsMatGroup, "colls_mat_groups", InsertId::Optional, VM_COLUMNS_COLLS_MAT_GROUPS)

} // namespace vm
