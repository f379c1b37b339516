#pragma once
// The two sending queues: what waits to reach the central server. The short
// queue holds what was saved since the last short run; the long-term queue
// what failed there. Entries are only inserted and deleted.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_SYS_SENDING_QUEUE(COL)                        \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")     \
    COL(docType, "doc_type", Int, "NOT NULL")                    \
    COL(docLocalId, "doc_local_id", Int, "NOT NULL")             \
    COL(createTimestamp, "create_timestamp", DateTime, "NOT NULL")

namespace vm {

VM_DECLARE_TABLE(SysSendingQueue, SysSendingQueueData, "sys_sending_queue", InsertId::None,
                 VM_COLUMNS_SYS_SENDING_QUEUE)
// The twin tables share one column list.
VM_DECLARE_TABLE(SysSendingShortQueue, SysSendingShortQueueData, "sys_sending_short_queue", InsertId::None,
                 VM_COLUMNS_SYS_SENDING_QUEUE)

} // namespace vm
