#pragma once
// The stock balance. Its lines carry no server id: the database numbers them
// anew on every refresh, so the insert form takes no id.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_COLLS_STOCK_REMAINDERS(COL)         \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY")         \
    COL(storeId, "store_id", Int, "NOT NULL")          \
    COL(cellId, "cell_id", Int, "")                    \
    COL(materialId, "material_id", Int, "NOT NULL")    \
    COL(partyFondId, "party_fond_id", Int, "NOT NULL") \
    COL(partyAgnId, "party_agn_id", Int, "NOT NULL")   \
    COL(value, "value", Real, "NOT NULL")

namespace vm {

VM_DECLARE_TABLE(CollsStockRemainders, CollsStockRemainder, "colls_stock_remainders", InsertId::None, VM_COLUMNS_COLLS_STOCK_REMAINDERS)

} // namespace vm
