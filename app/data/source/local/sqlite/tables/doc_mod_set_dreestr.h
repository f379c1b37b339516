/*
 * Declares three SQLite link tables, with their columns kept in list macros that hand the field
 * name, SQL name, type and constraint text to COL. The same list goes to the declaration here and
 * to the definition in the .cpp, so a column is changed in one place. The cascades run only on
 * connections where SQLite foreign key enforcement is on.
 */
#pragma once
// Pending links of a document to a driver registry, one row per link still to
// be sent. The local-id columns reference their documents with cascading
// delete, so removing a document or registry removes its pending links.

#include "data/source/local/sqlite/table_macros.h"

// Unlike the other two lists, this one keeps both a server id and a local id for the trip and the
// registry, and all four may be null. A null local id is not checked against its parent table and
// no cascade reaches that row. The time field is timestamp here, not createTimestamp, so code
// shared by the three row types cannot use one name.
#define VM_COLUMNS_DOC_MOD_HREESTRREIS_SET_DREESTR(COL)                                              \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")                                         \
    COL(hreestrReisId, "hreestr_reis_id", Int, "")                                                   \
    COL(hreestrReisLocalId, "hreestr_reis_local_id", Int, "REFERENCES doc_new_hreestr_reis(id)ON DELETE CASCADE") \
    COL(dreestrId, "dreestr_id", Int, "")                                                            \
    COL(dreestrLocalId, "dreestr_local_id", Int, "REFERENCES doc_new_dreestr(id)ON DELETE CASCADE") \
    COL(timestamp, "timestamp", DateTime, "NOT NULL")                                                \
    COL(error, "error", Text, "")

// The document is required but the registry may be null. Deleting movement 5 removes the rows with
// doc_local_id 5, whatever registry they name.
#define VM_COLUMNS_DOC_MOD_INMOVE_SET_DREESTR(COL)                                                   \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")                                         \
    COL(docLocalId, "doc_local_id", Int, "NOT NULL REFERENCES doc_new_inmove(id)ON DELETE CASCADE") \
    COL(dreestrLocalId, "dreestr_local_id", Int, "REFERENCES doc_new_dreestr(id)ON DELETE CASCADE") \
    COL(createTimestamp, "create_timestamp", DateTime, "NOT NULL")                                   \
    COL(error, "error", Text, "")

#define VM_COLUMNS_DOC_MOD_PROD_INCOME_SET_DREESTR(COL)                                                   \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")                                              \
    COL(docLocalId, "doc_local_id", Int, "NOT NULL REFERENCES doc_new_prod_income(id)ON DELETE CASCADE") \
    COL(dreestrLocalId, "dreestr_local_id", Int, "REFERENCES doc_new_dreestr(id)ON DELETE CASCADE")      \
    COL(createTimestamp, "create_timestamp", DateTime, "NOT NULL")                                        \
    COL(error, "error", Text, "")

namespace vm {

VM_DECLARE_TABLE(DocModHreestrreisSetDreestr, DocModHreestrreisSetDreestrData, "doc_mod_hreestrreis_set_dreestr",
                 InsertId::Optional, VM_COLUMNS_DOC_MOD_HREESTRREIS_SET_DREESTR)
VM_DECLARE_TABLE(DocModInmoveSetDreestr, DocModInmoveSetDreestrData, "doc_mod_inmove_set_dreestr",
                 InsertId::Optional, VM_COLUMNS_DOC_MOD_INMOVE_SET_DREESTR)
VM_DECLARE_TABLE(DocModProdIncomeSetDreestr, DocModProdIncomeSetDreestrData, "doc_mod_prod_income_set_dreestr",
                 InsertId::Optional, VM_COLUMNS_DOC_MOD_PROD_INCOME_SET_DREESTR)

} // namespace vm
