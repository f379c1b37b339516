/*
 * Declares a twelve-column table whose rows can be inserted with an id supplied by the caller.
 */
#pragma once
// Counterparties (agents).

#include "data/source/local/sqlite/table_macros.h"

// Five columns must be given on insert: agnName, agnFullname, ogrn, signCarrier and orgid. The id
// is exempt as the key, and the six with empty constraints become std::optional fields.
#define VM_COLUMNS_COLLS_AGNLIST(COL)                  \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")         \
    COL(agnName, "agn_name", Text, "NOT NULL")         \
    COL(agnFullname, "agn_fullname", Text, "NOT NULL") \
    COL(address, "address", Text, "")                  \
    COL(inn, "inn", Text, "")                          \
    COL(kpp, "kpp", Text, "")                          \
    COL(ogrn, "ogrn", Text, "NOT NULL")                \
    COL(okpo, "okpo", Text, "")                        \
    COL(signCarrier, "sign_carrier", Int, "NOT NULL")  \
    COL(phone, "phone", Text, "")                      \
    COL(orgid, "orgid", Int, "NOT NULL")               \
    COL(deptId, "dept_id", Int, "")

namespace vm {

VM_DECLARE_TABLE(CollsAgnlist, CollsAgnlistData, "colls_agnlist", InsertId::Optional, VM_COLUMNS_COLLS_AGNLIST)

} // namespace vm
