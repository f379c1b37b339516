#pragma once
// Document kinds that carry numbers, with their numbering settings; the
// numbering finds a kind by unit_name.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_COLLS_DOCS(COL)                            \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")                \
    COL(doctype, "doctype", Int, "NOT NULL")                  \
    COL(docpref, "docpref", Text, "NOT NULL")                 \
    COL(nextNum, "next_num", Int, "NOT NULL")                 \
    COL(reservedNum, "reserved_num", Int, "")                 \
    COL(mainTable, "main_table", Text, "NOT NULL")            \
    COL(unitName, "unit_name", Text, "NOT NULL")              \
    COL(unitId, "unit_id", Int, "NOT NULL")                   \
    COL(signYearly, "sign_yearly", Int, "NOT NULL DEFAULT 0")

namespace vm {

VM_DECLARE_TABLE(CollsDocs, CollsDoc, "colls_docs", InsertId::Optional, VM_COLUMNS_COLLS_DOCS)

} // namespace vm
