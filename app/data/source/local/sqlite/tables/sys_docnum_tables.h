#pragma once
// Local document numbering: per-kind cursors and the ranges the server
// granted, and the same pair for the one global sequence (box numbers).

#include "data/source/local/sqlite/table_macros.h"

#define VM_COLUMNS_SYS_DOCNUM_CURSOR(COL)                    \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT") \
    COL(doctype, "doctype", Int, "NOT NULL")                 \
    COL(docpref, "docpref", Text, "NOT NULL")                \
    COL(cur, "cur", Int, "NOT NULL")                         \
    COL(year, "year", Int, "")

#define VM_COLUMNS_SYS_DOCNUM_RESERVE(COL)                   \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT") \
    COL(doctype, "doctype", Int, "NOT NULL")                 \
    COL(docpref, "docpref", Text, "NOT NULL")                \
    COL(min, "min", Int, "NOT NULL")                         \
    COL(max, "max", Int, "NOT NULL")                         \
    COL(year, "year", Int, "")

#define VM_COLUMNS_SYS_GLOBAL_DOCNUM_CURSOR(COL)             \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT") \
    COL(doctype, "doctype", Int, "NOT NULL")                 \
    COL(cur, "cur", Int, "NOT NULL")

#define VM_COLUMNS_SYS_GLOBAL_DOCNUM_RESERVE(COL)            \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT") \
    COL(doctype, "doctype", Int, "NOT NULL")                 \
    COL(min, "min", Int, "NOT NULL")                         \
    COL(max, "max", Int, "NOT NULL")

namespace vm {

// Cursors are written by insert-or-replace, so their insert form takes an id.
VM_DECLARE_TABLE(SysDocnumCursor, SysDocnumCursorData, "sys_docnum_cursor", InsertId::Optional,
                 VM_COLUMNS_SYS_DOCNUM_CURSOR)
VM_DECLARE_TABLE(SysDocnumReserve, SysDocnumReserveData, "sys_docnum_reserve", InsertId::None,
                 VM_COLUMNS_SYS_DOCNUM_RESERVE)
VM_DECLARE_TABLE(SysGlobalDocnumCursor, SysGlobalDocnumCursorData, "sys_global_docnum_cursor", InsertId::Optional,
                 VM_COLUMNS_SYS_GLOBAL_DOCNUM_CURSOR)
VM_DECLARE_TABLE(SysGlobalDocnumReserve, SysGlobalDocnumReserveData, "sys_global_docnum_reserve", InsertId::None,
                 VM_COLUMNS_SYS_GLOBAL_DOCNUM_RESERVE)

// The global sequence has one kind, box numbers (0); these build its entries
// without asking the caller for it.
inline constexpr qint64 kGlobalDocnumBoxes = 0;
SysGlobalDocnumCursorCompanion globalDocnumCursorInsert(qint64 cur, db::Slot<qint64> id = {});
SysGlobalDocnumReserveCompanion globalDocnumReserveInsert(qint64 min, qint64 max);

} // namespace vm
