#pragma once
// Face accounts of the counterparties. The agent column is agent_id here,
// unlike the agn_id of the neighbouring tables.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_COLLS_FACEACC(COL)                \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")       \
    COL(agentId, "agent_id", Int, "NOT NULL")        \
    COL(facNum, "fac_num", Int, "NOT NULL")          \
    COL(openDate, "open_date", DateTime, "NOT NULL") \
    COL(docOpen, "doc_open", Text, "")               \
    COL(facName, "fac_name", Text, "")

namespace vm {

VM_DECLARE_TABLE(CollsFaceacc, CollsFaceaccData, "colls_faceacc", InsertId::Optional, VM_COLUMNS_COLLS_FACEACC)

} // namespace vm
