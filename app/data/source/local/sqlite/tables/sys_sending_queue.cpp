/*
 * Defines both sending queues from one column list, so they cannot differ in columns.
 */
#include "data/source/local/sqlite/tables/sys_sending_queue.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(SysSendingQueue, VM_COLUMNS_SYS_SENDING_QUEUE)
VM_DEFINE_TABLE(SysSendingShortQueue, VM_COLUMNS_SYS_SENDING_QUEUE)

} // namespace vm
