#pragma once
// Records whose model fields carry their table's column names convert to and
// from the table's row by the column list alone. A field and its cell differ
// in type only where the model keeps a flag or a document kind.

#include "domain/enums/i_document_type.h"

#include <QtGlobal>

namespace vm::rowmap {

template <class T>
void toField(T &field, const T &cell)
{
    field = cell;
}

inline void toField(bool &field, qint64 cell) { field = cell > 0; }

// An unknown kind fails the read with the enumeration's range error.
inline void toField(IDocumentType &field, qint64 cell) { field = IDocumentType::fromIndex(cell); }

template <class T>
void toCell(T &cell, const T &field)
{
    cell = field;
}

inline void toCell(qint64 &cell, bool field) { cell = field ? 1 : 0; }

inline void toCell(qint64 &cell, const IDocumentType &field) { cell = field.value(); }

} // namespace vm::rowmap

#define VM_ROWMAP_FIELD(field, sql, type, constraint) ::vm::rowmap::toField(model.field, row.field);
#define VM_ROWMAP_CELL(field, sql, type, constraint) ::vm::rowmap::toCell(row.field, model.field);

// Defines `Model toModel(const Row &)` and `Row toRow(const Model &)` over
// every column of COLUMNS; meant for an unnamed namespace of a .cpp file.
#define VM_ROW_MODEL_MAPPING(Model, Row, COLUMNS)   \
    [[maybe_unused]] Model toModel(const Row &row)  \
    {                                               \
        Model model{};                              \
        COLUMNS(VM_ROWMAP_FIELD)                    \
        return model;                               \
    }                                               \
    [[maybe_unused]] Row toRow(const Model &model)  \
    {                                               \
        Row row{};                                  \
        COLUMNS(VM_ROWMAP_CELL)                     \
        return row;                                 \
    }
