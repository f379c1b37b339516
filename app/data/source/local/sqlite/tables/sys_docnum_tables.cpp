/*
 * Defines the four numbering tables and builds inserts for the global pair, filling in doctype as
 * kGlobalDocnumBoxes.
 */
#include "data/source/local/sqlite/tables/sys_docnum_tables.h"

#include "data/source/local/sqlite/table_macros_impl.h"

namespace vm {

VM_DEFINE_TABLE(SysDocnumCursor, VM_COLUMNS_SYS_DOCNUM_CURSOR)
VM_DEFINE_TABLE(SysDocnumReserve, VM_COLUMNS_SYS_DOCNUM_RESERVE)
VM_DEFINE_TABLE(SysGlobalDocnumCursor, VM_COLUMNS_SYS_GLOBAL_DOCNUM_CURSOR)
VM_DEFINE_TABLE(SysGlobalDocnumReserve, VM_COLUMNS_SYS_GLOBAL_DOCNUM_RESERVE)

SysGlobalDocnumCursorCompanion globalDocnumCursorInsert(qint64 cur, db::Slot<qint64> id)
{
    // An empty id slot leaves the numbering to SQLite; the id of a stored cursor makes an
    // insert-or-replace overwrite that row.
    return SysGlobalDocnumCursorCompanion::insert({.id = id, .doctype = kGlobalDocnumBoxes, .cur = cur});
}

SysGlobalDocnumReserveCompanion globalDocnumReserveInsert(qint64 min, qint64 max)
{
    return SysGlobalDocnumReserveCompanion::insert({.doctype = kGlobalDocnumBoxes, .min = min, .max = max});
}

} // namespace vm
