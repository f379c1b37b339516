/*
 * Declares table doc_hreestr_con_groups, whose rows hold a local id and, next to it, a server id
 * that may be absent.
 */
#pragma once
// Container groups of the harvest trips (parent_local_id is the trip's local id).

#include "data/source/local/sqlite/table_macros.h"

// SQLite treats nulls as distinct under UNIQUE, so many groups can wait without a server_id, but a
// second row with server_id 15 is refused. parent_local_id has no REFERENCES clause, so this
// column does not remove the groups along with their trip. brutto and netto may be null, which is
// not the same as a weight of 0.
#define VM_COLUMNS_DOC_HREESTR_CON_GROUPS(COL)                     \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")       \
    COL(serverId, "server_id", Int, "UNIQUE")                      \
    COL(sendingTimestamp, "sending_timestamp", DateTime, "")       \
    COL(status, "status", Int, "NOT NULL")                         \
    COL(parentLocalId, "parent_local_id", Int, "NOT NULL")         \
    COL(fieldId, "field_id", Int, "")                              \
    COL(harvLotId, "harv_lot_id", Int, "")                         \
    COL(sortId, "sort_id", Int, "")                                \
    COL(typeId, "type_id", Int, "NOT NULL")                        \
    COL(count, "count", Int, "NOT NULL")                           \
    COL(brutto, "brutto", Real, "")                                \
    COL(netto, "netto", Real, "")                                  \
    COL(purtNumber, "purt_number", Int, "")                        \
    COL(error, "error", Text, "")                                  \
    COL(signDel, "sign_del", Int, "NOT NULL")                      \
    COL(createTimestamp, "create_timestamp", DateTime, "NOT NULL") \
    COL(changeTimestamp, "change_timestamp", DateTime, "NOT NULL")

namespace vm {

VM_DECLARE_TABLE(DocHreestrConGroups, DocHreestrConGroup, "doc_hreestr_con_groups", InsertId::Optional, VM_COLUMNS_DOC_HREESTR_CON_GROUPS)

} // namespace vm
