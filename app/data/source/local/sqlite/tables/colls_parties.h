#pragma once
// Parties (lots) of goods of a counterparty and a fund. The id columns carry
// the bare names jurperson, agn and fond.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_COLLS_PARTIES(COL)                    \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")           \
    COL(jurperson, "jurperson", Int, "NOT NULL")         \
    COL(numb, "numb", Int, "NOT NULL")                   \
    COL(incomeDate, "income_date", DateTime, "NOT NULL") \
    COL(agn, "agn", Int, "NOT NULL")                     \
    COL(fond, "fond", Int, "NOT NULL")

namespace vm {

VM_DECLARE_TABLE(CollsParties, CollsPartie, "colls_parties", InsertId::Optional, VM_COLUMNS_COLLS_PARTIES)

} // namespace vm
