#pragma once
// Typed reads and writes over any declared table. Each is a thin wrapper
// around the generic engine; the table comes from the value's TableClass or
// from the template argument.
//
//   qint64 id = db::insert(conn, SysSendingQueueCompanion::insert({...}));
//   db::replace(conn, row);                       // whole-row replacement by id
//   auto rows = db::select<SysSendingQueue>(conn, "WHERE doc_type = ? ORDER BY id", {13});
//   db::deleteWhere<SysSendingQueue>(conn, "id = ?", {5});
//
// `tail` and `where` are constant SQL text of the caller; every value goes in
// through the bound list.

#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/table_engine.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vm::db {

// Verifies (the inserting flag is always set) and inserts; returns the new rowid.
// The values are taken once; their text form is built only for a refusal, so a
// valid write pays for neither.
template <typename V>
void verifyValuesOrThrow(const TableDecl &table, const V &values, const SlotCells &slots)
{
    const VerificationResult failures = verify(table, slots);
    if (!failures.empty())
        throw InvalidDataException(invalidDataText(values.toString(), failures));
}

template <typename V>
qint64 insert(SqliteConnection &conn, const V &values, InsertMode mode = InsertMode::Insert)
{
    using T = typename V::TableClass;
    // With nulls left out, a row's or change-set's verifiable slots are exactly
    // the columns an insert writes.
    SlotCells slots = values.valuesToVerify();
    verifyValuesOrThrow(T::kDecl, values, slots);
    return insertSlots(conn, T::kDecl, std::move(slots), mode);
}

// Inserts every element in one transaction (a savepoint inside an open one);
// the first that fails leaves nothing written.
template <typename Range>
void insertAll(SqliteConnection &conn, const Range &all, InsertMode mode = InsertMode::Insert)
{
    Transaction tx(conn);
    for (const auto &v : all)
        insert(conn, v, mode);
    tx.commit();
}

// Whole-row replacement of the row with the same id; false when none matched.
template <typename V>
bool replace(SqliteConnection &conn, const V &values)
{
    using T = typename V::TableClass;
    verifyValuesOrThrow(T::kDecl, values, values.valuesToVerify());
    return replaceColumns(conn, T::kDecl, values.toColumns(false));
}

template <typename T>
std::vector<typename T::Row> select(SqliteConnection &conn, std::string_view tail = {},
                                    std::initializer_list<DbValue> values = {})
{
    const std::string sql = selectSql(T::kDecl, tail);
    Query q = conn.query(sql, values);
    std::vector<typename T::Row> rows;
    while (q.next())
        rows.push_back(T::map(q.row()));
    return rows;
}

template <typename T>
std::optional<typename T::Row> selectOne(SqliteConnection &conn, std::string_view tail = {},
                                         std::initializer_list<DbValue> values = {})
{
    const std::string sql = selectSql(T::kDecl, tail);
    Query q = conn.query(sql, values);
    if (!q.next())
        return std::nullopt;
    return T::map(q.row());
}

// DELETE FROM "table" [WHERE where]; returns the number of deleted rows.
template <typename T>
int deleteWhere(SqliteConnection &conn, std::string_view where = {}, std::initializer_list<DbValue> values = {})
{
    std::string sql = "DELETE FROM \"" + std::string(T::kDecl.sqlName) + '"';
    if (!where.empty())
        sql += " WHERE " + std::string(where);
    return conn.exec(sql, values);
}

} // namespace vm::db
