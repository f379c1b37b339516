#pragma once
/*
=============================================================================
How to declare a table of the current schema
=============================================================================

A table is written once, as an X-macro column list, and expands into the
table class, the row struct and the change-set struct. Two files per table,
in app/data/source/local/sqlite/tables/, named after the SQL table:

--- tables/sys_sending_queue.h -------------------------------------------
  #pragma once
  #include "data/source/local/sqlite/table_macros.h"

  // COL(field, "sql_name", ValueType, "constraint text verbatim")
  #define VM_COLUMNS_SYS_SENDING_QUEUE(COL)                          \
      COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT")       \
      COL(docType, "doc_type", Int, "NOT NULL")                      \
      COL(docLocalId, "doc_local_id", Int, "NOT NULL")               \
      COL(createTimestamp, "create_timestamp", DateTime, "NOT NULL")

  namespace vm {
  // (Table class, row class, "sql_table_name", InsertId::Optional|None, column list)
  VM_DECLARE_TABLE(SysSendingQueue, SysSendingQueueData, "sys_sending_queue",
                   InsertId::None, VM_COLUMNS_SYS_SENDING_QUEUE)
  } // namespace vm

--- tables/sys_sending_queue.cpp -----------------------------------------
  #include "data/source/local/sqlite/tables/sys_sending_queue.h"
  #include "data/source/local/sqlite/table_macros_impl.h"

  namespace vm {
  VM_DEFINE_TABLE(SysSendingQueue, VM_COLUMNS_SYS_SENDING_QUEUE)
  } // namespace vm
---------------------------------------------------------------------------

Column entries, in CREATE TABLE order, one per line:
  COL(field, "sql_name", Type, "constraint")
  - field: lower camel case C++ identifier; also the name in text forms and
    verification reports (its text is taken from the identifier).
  - "sql_name": the column name in the file and the JSON key.
  - Type: one of  Int (qint64, INTEGER)   Real (double, REAL)
                  Text (QString, TEXT)    DateTime (vm::DateTime, INTEGER
                  whole seconds since the epoch, cut towards zero).
  - "constraint": the text that follows the type in CREATE TABLE, character
    for character, "" when empty. Examples: "NOT NULL PRIMARY KEY AUTOINCREMENT",
    "NOT NULL PRIMARY KEY", "NOT NULL", "UNIQUE", "NOT NULL DEFAULT 0",
    "NOT NULL DEFAULT (-1)", "NOT NULL DEFAULT 1657007850",
    "NOT NULL REFERENCES doc_new_outcome(id)ON DELETE CASCADE" (no blank
    before ON, as the schema has it).
  Nullable (no "NOT NULL"), default (a DEFAULT clause), primary key,
  autoincrement and required-on-insert (not nullable, no default, not the
  key) are derived from the constraint text by deriveColumnTraits(); never
  state them again.
  There are no table-level constraints: keys, uniqueness, references and
  defaults live only in the column constraint texts. The first column is
  always `id`.

InsertId: Optional when the insert form takes an optional id (reference
  tables keyed on the server's id, documents, rewritten records), None when
  the insert form has no id argument at all (queue entries, reserves).

Row members of a table's own (a copy operation its table needs): write
  VM_DECLARE_TABLE_WITH(Table, Row, "sql", InsertId::..., COLUMNS, ROW_EXTRA)
  where ROW_EXTRA(Row_) expands to their declarations inside the row, and
  define them in the .cpp after VM_DEFINE_TABLE.

What the expansion gives (SysSendingQueue as the example):
  struct SysSendingQueueData            -- the row: one field per column;
      qint64 id; qint64 docType; ...       nullable columns are std::optional<T>.
      cells(), toColumns(nullToAbsent), toJson(), toString(), operator==,
      qHash(row), bindTo(RowBinder) (its fields bound to an insert batch)
  struct SysSendingQueueCompanion       -- the change set: one vm::db::Slot<T>
      Slot<qint64> id; ...                  per column (absent / NULL / value).
      plain aggregate: SysSendingQueueCompanion{.docType = 5} leaves the rest absent;
      insert({.docType = 17, .docLocalId = 4, .createTimestamp = now}):
          required columns take plain values (one left out stays absent and
          fails verification), the others are optional Slots; with
          InsertId::None `.id = ...` does not compile.
      slots(), toColumns(), toString(), operator==, qHash(companion)
  class SysSendingQueue                 -- the table:
      kDecl (vm::db::TableDecl), Col enum (Col::docType), column(Col),
      columns(), primaryKey(), sqlName(), validateIntegrity(row|companion),
      map(ResultRow) -> row, operator== / qHash.
Writes and reads go through table_ops.h:
  db::insert(conn, companionOrRow), db::replace(conn, companionOrRow),
  db::select<SysSendingQueue>(conn, "WHERE doc_type = ? ORDER BY id", {13}), ...

Register the table in the schema's entity list (schema_v57.cpp) at its
position; the Database then creates it in a new file.

Frozen tables of older schema versions use the same column list format with
VM_SCHEMA_TABLE (column_decl.h): a TableDecl only, no structs.
=============================================================================
*/

#include "data/source/local/sqlite/column_decl.h"
#include "data/source/local/sqlite/db_value.h"
#include "utils/json_fwd.h"

#include <QString>

#include <cstddef>
#include <span>
#include <string_view>

namespace vm::db {
class ResultRow;
class RowBinder;
struct VerificationFailure;
using VerificationResult = std::vector<VerificationFailure>;
} // namespace vm::db

#define VM_DB_TRAITS(constraint) (::vm::db::deriveColumnTraits(constraint))

#define VM_DB_ROW_FIELD(field, sql, type, constraint) \
    ::vm::db::FieldType<::vm::db::ValueType::type, VM_DB_TRAITS(constraint).nullable> field = {};

#define VM_DB_SLOT_FIELD(field, sql, type, constraint) \
    ::vm::db::Slot<::vm::db::CppType<::vm::db::ValueType::type>> field = {};

#define VM_DB_INSERT_FIELD(field, sql, type, constraint)                                       \
    ::vm::db::InsertArgType<::vm::db::ValueType::type, VM_DB_TRAITS(constraint).requiredOnInsert, \
                            (std::string_view(sql) == "id" && kInsertId == ::vm::db::InsertId::None)> field = {};

#define VM_DB_ENUM(field, sql, type, constraint) field,

// A table whose row struct carries members of its own: ROW_EXTRA(Row_) expands
// to their declarations inside the row; the .cpp defines them after
// VM_DEFINE_TABLE. VM_DECLARE_TABLE is the common case with none.
#define VM_DB_NO_ROW_EXTRA(Row_)
#define VM_DECLARE_TABLE(Table_, Row_, sqlName_, insertId_, COLUMNS) \
    VM_DECLARE_TABLE_WITH(Table_, Row_, sqlName_, insertId_, COLUMNS, VM_DB_NO_ROW_EXTRA)

#define VM_DECLARE_TABLE_WITH(Table_, Row_, sqlName_, insertId_, COLUMNS, ROW_EXTRA)          \
    class Table_;                                                                              \
    inline constexpr ::vm::db::ColumnDecl k##Table_##Columns[] = {COLUMNS(VM_DB_COLUMN_DECL)}; \
    struct Row_ {                                                                              \
        using TableClass = Table_;                                                             \
        COLUMNS(VM_DB_ROW_FIELD)                                                               \
        ::vm::db::RowCells cells() const;                                                      \
        static Row_ fromCells(const ::vm::db::RowCells &cells);                                \
        void bindTo(::vm::db::RowBinder &binder) const;                                        \
        ::vm::db::SlotCells valuesToVerify() const;                                            \
        ::vm::db::ColumnValues toColumns(bool nullToAbsent) const;                             \
        ::vm::Json toJson() const;                                                             \
        QString toString() const;                                                              \
        bool operator==(const Row_ &) const = default;                                         \
        ROW_EXTRA(Row_)                                                                        \
    };                                                                                         \
    std::size_t qHash(const Row_ &row, std::size_t seed = 0);                                  \
    struct Table_##Companion {                                                                 \
        using TableClass = Table_;                                                             \
        static constexpr ::vm::db::InsertId kInsertId = ::vm::db::insertId_;                   \
        COLUMNS(VM_DB_SLOT_FIELD)                                                              \
        struct Insert {                                                                        \
            COLUMNS(VM_DB_INSERT_FIELD)                                                        \
        };                                                                                     \
        static Table_##Companion insert(const Insert &args);                                   \
        ::vm::db::SlotCells slots() const;                                                     \
        ::vm::db::SlotCells valuesToVerify() const { return slots(); }                         \
        ::vm::db::ColumnValues toColumns(bool nullToAbsent = false) const;                     \
        QString toString() const;                                                              \
        bool operator==(const Table_##Companion &) const = default;                            \
    };                                                                                         \
    std::size_t qHash(const Table_##Companion &companion, std::size_t seed = 0);               \
    class Table_ final {                                                                       \
    public:                                                                                    \
        using Row = Row_;                                                                      \
        using Companion = Table_##Companion;                                                   \
        enum class Col : int { COLUMNS(VM_DB_ENUM) };                                          \
        static constexpr ::vm::db::TableDecl kDecl{sqlName_, k##Table_##Columns, #Row_,        \
                                                   #Table_ "Companion"};                       \
        static constexpr std::string_view sqlName() { return kDecl.sqlName; }                  \
        static constexpr std::span<const ::vm::db::ColumnDecl> columns() { return kDecl.columns; } \
        static constexpr const ::vm::db::ColumnDecl &column(Col c)                             \
        {                                                                                      \
            return k##Table_##Columns[static_cast<int>(c)];                                    \
        }                                                                                      \
        static constexpr const ::vm::db::ColumnDecl &primaryKey()                              \
        {                                                                                      \
            return k##Table_##Columns[kDecl.primaryKeyIndex()];                                \
        }                                                                                      \
        static ::vm::db::VerificationResult validateIntegrity(const Row &row);                 \
        static ::vm::db::VerificationResult validateIntegrity(const Companion &companion);     \
        static Row map(const ::vm::db::ResultRow &row);                                        \
        bool operator==(const Table_ &) const { return true; }                                 \
    };                                                                                         \
    std::size_t qHash(const Table_ &table, std::size_t seed = 0);
