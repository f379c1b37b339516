#pragma once
// The two sending queues: what waits to reach the central server. The short
// queue holds what was saved since the last short run; the long-term queue
// what failed there. Entries are inserted and deleted; the attempt
// columns are the one thing written into a stored entry. They say that a
// request of the entry may have reached the server since its last definite
// answer: the first is written before the request leaves, the second when
// the request ended without a definite answer (left empty while it is under
// way, and when the program ended during it). The third holds what those
// requests carried (a JSON array of the documents as sent, empty for a
// request that carries no document), so that the server's record of a create
// whose answer was lost is known by what it was sent. The fourth orders the
// end of those requests against the downloads (a counter of the outbox, which
// no clock moves); the fifth says why the entry's create is not sent again
// (the server gave it a server id another document here holds). The last is
// of an entry that waits with a create or an update of a document: when the
// latest request of another change of that document (a posting, a link, a
// repayment) ended, at the latest; the server stamps the document's record
// with a moment up to it, which a download must not take for a change made
// elsewhere. Far in the future while such a request is under way, and when
// the program ended during one.

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_SYS_SENDING_QUEUE(COL)                          \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")       \
    COL(docType, "doc_type", Int, "NOT NULL")                      \
    COL(docLocalId, "doc_local_id", Int, "NOT NULL")               \
    COL(createTimestamp, "create_timestamp", DateTime, "NOT NULL") \
    COL(attemptTimestamp, "attempt_timestamp", DateTime, "")       \
    COL(attemptEndTimestamp, "attempt_end_timestamp", DateTime, "") \
    COL(attemptBodies, "attempt_bodies", Text, "")                 \
    COL(attemptSequence, "attempt_sequence", Int, "")              \
    COL(refusal, "refusal", Text, "")                              \
    COL(otherChangeEnd, "other_change_end_timestamp", DateTime, "")

namespace vm {

VM_DECLARE_TABLE(SysSendingQueue, SysSendingQueueData, "sys_sending_queue", InsertId::None,
                 VM_COLUMNS_SYS_SENDING_QUEUE)
// The twin tables share one column list.
VM_DECLARE_TABLE(SysSendingShortQueue, SysSendingShortQueueData, "sys_sending_short_queue", InsertId::None,
                 VM_COLUMNS_SYS_SENDING_QUEUE)

} // namespace vm
