/*
 * Reads and writes four SQLite tables: numbering cursors and reserved number ranges, each in a
 * per-prefix, per-year form and a global form. Reads copy rows field by field into domain models,
 * and writes build an insert companion from a model. Cursors are written with insert-or-replace
 * under their own id, while reserves are only added or removed. Everything goes through the
 * connection of the shared core, which is held by reference and so must outlive this object.
 */
#include "data/source/local/sqlite/dao/docnum_dao.h"

#include "data/source/local/sqlite/dao/dao_core.h"
#include "data/source/local/sqlite/tables/sys_docnum_tables.h"

namespace vm {

namespace {

// A cursor not yet stored (id -1, or 0) leaves the id to the database.
db::Slot<qint64> storedIdOrAbsent(qint64 id) { return id < 1 ? db::Slot<qint64>() : db::Slot<qint64>(id); }

} // namespace

QList<DocnumCursorModel> DocnumDao::getDocnumCursorList() const
{
    QList<DocnumCursorModel> out;
    // No ORDER BY is given, so callers must not rely on the order of the cursors.
    for (const SysDocnumCursorData &r : db::select<SysDocnumCursor>(m_core.connection()))
        out.append({.id = r.id, .doctype = r.doctype, .docpref = r.docpref, .cur = r.cur, .year = r.year});
    return out;
}

// With id 7 the write takes the place of a stored row 7; with id -1 the slot stays absent and a
// new id is assigned. The new id is not returned, so a caller that needs it must read the list
// again.
void DocnumDao::addOrReplaceDocnumCursor(const DocnumCursorModel &cursor) const
{
    db::insert(m_core.connection(),
               SysDocnumCursorCompanion::insert({.id = storedIdOrAbsent(cursor.id),
                                                 .doctype = cursor.doctype,
                                                 .docpref = cursor.docpref,
                                                 .cur = cursor.cur,
                                                 .year = cursor.year}),
               db::InsertMode::InsertOrReplace);
}

// Runs as one transaction: if one delete throws, none of the ids are removed. An id without a row
// deletes nothing.
void DocnumDao::removeDocnumCursorList(const QList<qint64> &ids) const { m_core.deleteByIds<SysDocnumCursor>(ids); }

QList<DocnumReserveModel> DocnumDao::getDocnumReserveList() const
{
    QList<DocnumReserveModel> out;
    // Ranges come lowest start first, whatever their doctype, prefix or year: one starting at 100
    // precedes one starting at 500.
    for (const SysDocnumReserveData &r : db::select<SysDocnumReserve>(m_core.connection(), "ORDER BY min"))
        out.append(
            {.id = r.id, .doctype = r.doctype, .docpref = r.docpref, .min = r.min, .max = r.max, .year = r.year});
    return out;
}

void DocnumDao::addDocnumReserve(const DocnumReserveModel &reserve) const
{
    // The model's id is not passed on, so a reserve that was read and added again does not
    // overwrite its earlier row by id.
    db::insert(m_core.connection(), SysDocnumReserveCompanion::insert({.doctype = reserve.doctype,
                                                                        .docpref = reserve.docpref,
                                                                        .min = reserve.min,
                                                                        .max = reserve.max,
                                                                        .year = reserve.year}));
}

void DocnumDao::removeDocnumReserveList(const QList<qint64> &ids) const { m_core.deleteByIds<SysDocnumReserve>(ids); }

QList<GlobalDocnumCursorModel> DocnumDao::getGlobalDocnumCursorList() const
{
    QList<GlobalDocnumCursorModel> out;
    // The doctype column holds a number, which fromIndex turns into the enum value.
    for (const SysGlobalDocnumCursorData &r : db::select<SysGlobalDocnumCursor>(m_core.connection()))
        out.append({.id = r.id, .doctype = GlobalDocTypes::fromIndex(r.doctype), .cur = r.cur});
    return out;
}

void DocnumDao::addOrReplaceGlobalDocnumCursor(const GlobalDocnumCursorModel &cursor) const
{
    // Only the counter and the id are handed to the helper; the model's doctype is not.
    db::insert(m_core.connection(), globalDocnumCursorInsert(cursor.cur, storedIdOrAbsent(cursor.id)),
               db::InsertMode::InsertOrReplace);
}

void DocnumDao::removeGlobalDocnumCursorList(const QList<qint64> &ids) const
{
    m_core.deleteByIds<SysGlobalDocnumCursor>(ids);
}

QList<GlobalDocnumReserveModel> DocnumDao::getGlobalDocnumReserveList() const
{
    QList<GlobalDocnumReserveModel> out;
    for (const SysGlobalDocnumReserveData &r :
         db::select<SysGlobalDocnumReserve>(m_core.connection(), "ORDER BY min"))
        out.append({.id = r.id, .doctype = GlobalDocTypes::fromIndex(r.doctype), .min = r.min, .max = r.max});
    return out;
}

void DocnumDao::addGlobalDocnumReserve(const GlobalDocnumReserveModel &reserve) const
{
    // Only the bounds are passed; the model's id and doctype play no part in the insert.
    db::insert(m_core.connection(), globalDocnumReserveInsert(reserve.min, reserve.max));
}

void DocnumDao::removeGlobalDocnumReserveList(const QList<qint64> &ids) const
{
    m_core.deleteByIds<SysGlobalDocnumReserve>(ids);
}

} // namespace vm
