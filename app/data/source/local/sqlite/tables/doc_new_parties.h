#pragma once
// Parties created at this weighing point that the server does not know yet;
// each row is a small document sent as kind 1.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_DOC_NEW_PARTIES(COL)                      \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT") \
    COL(serverId, "server_id", Int, "UNIQUE")                \
    COL(sendingTimestamp, "sending_timestamp", DateTime, "") \
    COL(status, "status", Int, "NOT NULL")                   \
    COL(zskId, "zsk_id", Int, "NOT NULL")                    \
    COL(jurperson, "jurperson", Int, "NOT NULL")             \
    COL(agnId, "agn_id", Int, "NOT NULL")                    \
    COL(fond, "fond", Int, "NOT NULL")                       \
    COL(incomeDate, "income_date", DateTime, "NOT NULL")     \
    COL(error, "error", Text, "")

namespace vm {

VM_DECLARE_TABLE(DocNewParties, DocNewPartie, "doc_new_parties", InsertId::Optional, VM_COLUMNS_DOC_NEW_PARTIES)

} // namespace vm
