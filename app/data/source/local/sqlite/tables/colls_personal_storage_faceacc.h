#pragma once
// Personal storage accounts: the quantity of a material of a fund held
// for a counterparty at a site.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_COLLS_PERSONAL_STORAGE_FACEACC(COL) \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")         \
    COL(zskId, "zsk_id", Int, "NOT NULL")              \
    COL(agnId, "agn_id", Int, "NOT NULL")              \
    COL(deptId, "dept_id", Int, "")                    \
    COL(deptCode, "dept_code", Text, "")               \
    COL(fondId, "fond_id", Int, "NOT NULL")            \
    COL(materialId, "material_id", Int, "NOT NULL")    \
    COL(remainder, "remainder", Real, "NOT NULL")

namespace vm {

VM_DECLARE_TABLE(CollsPersonalStorageFaceacc, CollsPersonalStorageFaceaccData, "colls_personal_storage_faceacc", InsertId::Optional, VM_COLUMNS_COLLS_PERSONAL_STORAGE_FACEACC)

} // namespace vm
