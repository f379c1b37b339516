#pragma once
// Driver registries. The key is AUTOINCREMENT, as in every other document
// table: an id once given never comes back, so that a page, a link or a queue
// entry still naming a removed registry never names a new one.
// The three *_set_dreestr link tables reference it with a delete cascade.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_DOC_NEW_DREESTR(COL)                                               \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")                          \
    COL(serverId, "server_id", Int, "UNIQUE")                                         \
    COL(sendingTimestamp, "sending_timestamp", DateTime, "")                          \
    COL(status, "status", Int, "NOT NULL")                                            \
    COL(zskId, "zsk_id", Int, "NOT NULL")                                             \
    COL(jurperson, "jurperson", Int, "NOT NULL")                                      \
    COL(docType, "doc_type", Int, "NOT NULL")                                         \
    COL(docDate, "doc_date", DateTime, "NOT NULL")                                    \
    COL(docPref, "doc_pref", Text, "NOT NULL")                                        \
    COL(docNum, "doc_num", Int, "NOT NULL")                                           \
    COL(docStatus, "doc_status", Int, "NOT NULL")                                     \
    COL(reestrType, "reestr_type", Int, "NOT NULL DEFAULT 0")                         \
    COL(error, "error", Text, "")                                                     \
    COL(lockDate, "lock_date", DateTime, "")                                          \
    COL(changeTimestamp, "change_timestamp", DateTime, "NOT NULL DEFAULT 1657007850") \
    COL(createTimestamp, "create_timestamp", DateTime, "NOT NULL DEFAULT 1657007850")

namespace vm {

VM_DECLARE_TABLE(DocNewDreestr, DocNewDreestrData, "doc_new_dreestr", InsertId::Optional, VM_COLUMNS_DOC_NEW_DREESTR)

} // namespace vm
