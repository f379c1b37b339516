#pragma once
// Technological operations; stoper_id names the matching store operation.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_COLLS_TECH_OPER(COL)         \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")  \
    COL(opername, "opername", Text, "NOT NULL") \
    COL(stoperId, "stoper_id", Int, "")

namespace vm {

VM_DECLARE_TABLE(CollsTechOper, CollsTechOperData, "colls_tech_oper", InsertId::Optional, VM_COLUMNS_COLLS_TECH_OPER)

} // namespace vm
