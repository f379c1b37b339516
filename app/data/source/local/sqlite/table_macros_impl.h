/*
 * Generates the member functions of a declared table by running its column list through one small
 * macro per task. A row leaves its struct as a list of cells in column order, and the text, JSON,
 * hash, column and verification forms are built from that list by the engine together with kDecl.
 * Reading goes the other way: map() has the engine read a result row into cells, and fromCells()
 * puts them back into fields. A companion does the same with slots, which also tell absent from
 * NULL. Cells and slots carry no column names, so position alone ties a value to its column.
 */
#pragma once
// The .cpp half of a table declaration: include only from a table's .cpp file,
// after its header, and write VM_DEFINE_TABLE(TableClass, COLUMN_LIST) inside
// namespace vm (see table_macros.h).

#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/table_engine.h"
#include "data/source/local/sqlite/table_macros.h"

// The field is named without a qualifier, so it resolves to the member of the struct being
// expanded. The locals end in an underscore to stay clear of column names: a local spelled like a
// column would hide the member, and the wrong value would be pushed.
#define VM_DB_PUSH_CELL(field, sql, type, constraint) cells_.push_back(::vm::db::toDbValue(field));
// The target type comes from the row field itself, so a nullable column converts to
// std::optional<T> and a NOT NULL one to plain T. The index moves on once per column, so the cells
// must hold one entry per column in list order.
#define VM_DB_READ_CELL(field, sql, type, constraint) \
    row_.field = ::vm::db::fromDbValue<decltype(row_.field)>(cells[i_++]);
// Pushes a slot rather than a value, so a column left absent still takes its position in the list.
#define VM_DB_PUSH_SLOT(field, sql, type, constraint) slots_.push_back(::vm::db::toDbSlot(field));
// Insert arguments differ in type by column (plain value, optional slot, or the id form of
// InsertId::None), while the companion holds a Slot<T> for each. Naming the column's plain C++
// type gives insertArgToSlot one result type for all three.
#define VM_DB_INSERT_ASSIGN(field, sql, type, constraint) \
    c_.field = ::vm::db::insertArgToSlot<::vm::db::CppType<::vm::db::ValueType::type>>(args.field);
// Binds straight from the field without building a cell list; the calls follow column order, which
// the batch's parameters have to match.
#define VM_DB_BIND_FIELD(field, sql, type, constraint) binder.bind(field);
// Ignores its arguments and adds one per column, so "0 COLUMNS(VM_DB_COUNT)" for a three-column
// list becomes 0 +1 +1 +1 = 3, the exact size to reserve.
#define VM_DB_COUNT(field, sql, type, constraint) +1

// COLUMNS must be the list the table was declared with: kDecl was built from that one, and another
// order or length here would pair values with the wrong columns. The companion's toColumns()
// ignores its flag because a slot already says whether it is absent or NULL, whereas a row has
// only NULL and needs nullToAbsent to choose. The table's qHash() ignores the object because any
// two instances compare equal and so must hash alike. The expansion ends in a function body, so no
// semicolon follows its use.
#define VM_DEFINE_TABLE(Table_, COLUMNS)                                                          \
    ::vm::db::RowCells Table_::Row::cells() const                                                 \
    {                                                                                             \
        ::vm::db::RowCells cells_;                                                                \
        cells_.reserve(0 COLUMNS(VM_DB_COUNT));                                                   \
        COLUMNS(VM_DB_PUSH_CELL)                                                                  \
        return cells_;                                                                            \
    }                                                                                             \
    Table_::Row Table_::Row::fromCells(const ::vm::db::RowCells &cells)                           \
    {                                                                                             \
        Table_::Row row_{};                                                                       \
        std::size_t i_ = 0;                                                                       \
        COLUMNS(VM_DB_READ_CELL)                                                                  \
        return row_;                                                                              \
    }                                                                                             \
    void Table_::Row::bindTo(::vm::db::RowBinder &binder) const { COLUMNS(VM_DB_BIND_FIELD) }        \
    ::vm::db::SlotCells Table_::Row::valuesToVerify() const                                       \
    {                                                                                             \
        return ::vm::db::rowToVerifiable(Table_::kDecl, cells());                                 \
    }                                                                                             \
    ::vm::db::ColumnValues Table_::Row::toColumns(bool nullToAbsent) const                        \
    {                                                                                             \
        return ::vm::db::rowColumns(Table_::kDecl, cells(), nullToAbsent);                        \
    }                                                                                             \
    ::vm::Json Table_::Row::toJson() const { return ::vm::db::rowJson(Table_::kDecl, cells()); } \
    QString Table_::Row::toString() const { return ::vm::db::rowText(Table_::kDecl, cells()); }   \
    std::size_t qHash(const Table_::Row &row, std::size_t seed)                                   \
    {                                                                                             \
        return ::vm::db::hashCells(row.cells(), seed);                                            \
    }                                                                                             \
    Table_##Companion Table_##Companion::insert(const Insert &args)                               \
    {                                                                                             \
        Table_##Companion c_;                                                                     \
        COLUMNS(VM_DB_INSERT_ASSIGN)                                                              \
        return c_;                                                                                \
    }                                                                                             \
    ::vm::db::SlotCells Table_##Companion::slots() const                                          \
    {                                                                                             \
        ::vm::db::SlotCells slots_;                                                               \
        slots_.reserve(0 COLUMNS(VM_DB_COUNT));                                                   \
        COLUMNS(VM_DB_PUSH_SLOT)                                                                  \
        return slots_;                                                                            \
    }                                                                                             \
    ::vm::db::ColumnValues Table_##Companion::toColumns(bool) const                               \
    {                                                                                             \
        return ::vm::db::slotColumns(Table_::kDecl, slots());                                     \
    }                                                                                             \
    QString Table_##Companion::toString() const { return ::vm::db::slotText(Table_::kDecl, slots()); } \
    std::size_t qHash(const Table_##Companion &companion, std::size_t seed)                       \
    {                                                                                             \
        return ::vm::db::hashSlots(companion.slots(), seed);                                      \
    }                                                                                             \
    ::vm::db::VerificationResult Table_::validateIntegrity(const Row &row)                        \
    {                                                                                             \
        return ::vm::db::verify(kDecl, row.valuesToVerify());                                     \
    }                                                                                             \
    ::vm::db::VerificationResult Table_::validateIntegrity(const Companion &companion)            \
    {                                                                                             \
        return ::vm::db::verify(kDecl, companion.slots());                                        \
    }                                                                                             \
    Table_::Row Table_::map(const ::vm::db::ResultRow &row)                                       \
    {                                                                                             \
        return Row::fromCells(::vm::db::readRow(kDecl, row));                                     \
    }                                                                                             \
    std::size_t qHash(const Table_ &, std::size_t seed) { return ::vm::db::hashTable(Table_::kDecl, seed); }
