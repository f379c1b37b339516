/*
 * Declares table doc_ireestr from a column list shared with its source file.
 */
#pragma once
// Internal-movement registries: one per work shift, date and weighing operator.

#include "data/source/local/sqlite/table_macros.h"

// The column constraints make only id and server_id unique, not the combination of shift, date and
// operator. Unlike the box and container group tables, this one has no sign_del and no
// create_timestamp, so queries written for those do not carry over.
#define VM_COLUMNS_DOC_IREESTR(COL)                                \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")       \
    COL(serverId, "server_id", Int, "UNIQUE")                      \
    COL(sendingTimestamp, "sending_timestamp", DateTime, "")       \
    COL(status, "status", Int, "NOT NULL")                         \
    COL(zskId, "zsk_id", Int, "NOT NULL")                          \
    COL(wshiftId, "wshift_id", Int, "NOT NULL")                    \
    COL(docDate, "doc_date", DateTime, "NOT NULL")                 \
    COL(weightUserId, "weight_user_id", Int, "NOT NULL")           \
    COL(error, "error", Text, "")                                  \
    COL(changeTimestamp, "change_timestamp", DateTime, "NOT NULL")

namespace vm {

VM_DECLARE_TABLE(DocIreestr, DocIreestrData, "doc_ireestr", InsertId::Optional, VM_COLUMNS_DOC_IREESTR)

} // namespace vm
