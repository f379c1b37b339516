#pragma once
// How a document model becomes its table's row and back. Include from .cpp
// files only.
//
/* A document kind lists its pairs of row field and model field once:

     #define VM_OUTCOME_MAP(M)              \
         M(id, id, plain)                   \
         M(material, materialId, plain)     \
         M(isOverloaded, isOverloaded, flagIsOne)
     VM_DOCUMENT_KIND(Outcomes, OutcomeRules, DocNewOutcome, OutcomeModel, IDocumentType::outcome, VM_OUTCOME_MAP)
*/
// which defines the kind struct `Outcomes` with `toModel(row)` and
// `toRow(model)` (VM_DOCUMENT_MAPPING gives the two as free functions).
// The conversion of a pair is chosen by the two field types: flags are
// written 1 or 0 and read true above 0; statuses, input types and kinds
// travel as their numbers; a NULL read into a field that cannot be empty
// gives the field's empty value (a shipment's barcode reads ""); an empty
// model value written into a NOT NULL column throws NullValueError before
// anything is written. Rules of one column are named in the third item:
// `flagIsOne` reads true only for a stored 1; `stamped` marks a timestamp
// that each write sets by the kind's rule and that the mapping only reads.
// Row fields without a pair keep their empty value; model fields without one
// keep their default.

#include "domain/enums/doc_statuses.h"
#include "domain/enums/dreestr_types.h"
#include "domain/enums/fgis_merc_r_statuses.h"
#include "domain/enums/fgis_merc_vsd_statuses.h"
#include "domain/enums/i_document_type.h"
#include "domain/enums/input_type.h"
#include "domain/enums/prod_order_material_directionals.h"
#include "domain/model/docs/doc_model.h"
#include "domain/repository/documents/document_members.h"

#include <optional>

namespace vm::docmap {

// ---- Row cell -> model field

template <class T>
void read_plain(T &field, const T &cell)
{
    field = cell;
}
template <class T>
void read_plain(std::optional<T> &field, const T &cell)
{
    field = cell;
}
template <class T>
void read_plain(T &field, const std::optional<T> &cell)
{
    field = cell.value_or(T{});
}
inline void read_plain(bool &field, qint64 cell) { field = cell > 0; }
inline void read_plain(bool &field, const std::optional<qint64> &cell) { field = cell && *cell > 0; }
inline void read_plain(DocStatuses &field, qint64 cell) { field = DocStatuses::fromIndex(cell); }
// The records whose status is always closed do not read it.
inline void read_plain(ClosedStatus &, qint64) {}
inline void read_plain(std::optional<InputType> &field, const std::optional<qint64> &cell)
{
    field = InputType::fromIndex(cell);
}
inline void read_plain(FgisMercRStatuses &field, qint64 cell) { field = FgisMercRStatuses::fromIndex(cell); }
inline void read_plain(std::optional<FgisMercVsdStatuses> &field, const std::optional<qint64> &cell)
{
    field = cell ? std::optional(FgisMercVsdStatuses::fromIndex(*cell)) : std::nullopt;
}
inline void read_plain(DreestrTypes &field, qint64 cell) { field = DreestrTypes::fromIndex(cell); }
inline void read_plain(ProdOrderMaterialDirectionals &field, qint64 cell)
{
    field = ProdOrderMaterialDirectionals::fromInt(cell);
}

// A timestamp the operation sets by its own rule (document_shapes.h) is only read here.
template <class Field, class Cell>
void read_stamped(Field &field, const Cell &cell)
{
    read_plain(field, cell);
}

inline void read_flagIsOne(bool &field, qint64 cell) { field = cell == 1; }
inline void read_flagIsOne(bool &field, const std::optional<qint64> &cell) { field = cell == 1; }

// ---- Model field -> row cell

template <class T>
void write_plain(T &cell, const T &field, const char *)
{
    cell = field;
}
template <class T>
void write_plain(std::optional<T> &cell, const T &field, const char *)
{
    cell = field;
}
template <class T>
void write_plain(T &cell, const std::optional<T> &field, const char *name)
{
    if (!field)
        throw NullValueError::ofField(name);
    cell = *field;
}
inline void write_plain(qint64 &cell, bool field, const char *) { cell = field ? 1 : 0; }
inline void write_plain(std::optional<qint64> &cell, bool field, const char *) { cell = field ? 1 : 0; }
inline void write_plain(qint64 &cell, DocStatuses field, const char *) { cell = field.value(); }
inline void write_plain(qint64 &cell, ClosedStatus field, const char *) { cell = field.value(); }
inline void write_plain(std::optional<qint64> &cell, const std::optional<InputType> &field, const char *)
{
    cell = field ? std::optional<qint64>(field->value()) : std::nullopt;
}
inline void write_plain(qint64 &cell, FgisMercRStatuses field, const char *) { cell = field.value(); }
inline void write_plain(std::optional<qint64> &cell, const std::optional<FgisMercVsdStatuses> &field, const char *)
{
    cell = field ? std::optional<qint64>(field->value()) : std::nullopt;
}
inline void write_plain(qint64 &cell, DreestrTypes field, const char *) { cell = field.value(); }
inline void write_plain(qint64 &cell, ProdOrderMaterialDirectionals field, const char *) { cell = field.value(); }

template <class Cell, class Field>
void write_stamped(Cell &, const Field &, const char *)
{
}

template <class Cell, class Field>
void write_flagIsOne(Cell &cell, const Field &field, const char *name)
{
    write_plain(cell, field, name);
}

} // namespace vm::docmap

#define VM_DOCMAP_READ(rowField, modelField, rule) ::vm::docmap::read_##rule(model.modelField, row.rowField);
#define VM_DOCMAP_WRITE(rowField, modelField, rule) \
    ::vm::docmap::write_##rule(row.rowField, model.modelField, #modelField);

// A document kind for the operation shapes (document_shapes.h): the struct
// Kind_ with the kind's rules (Rules_), table, model, kind number and the
// two conversions of the pairs.
#define VM_DOCUMENT_KIND(Kind_, Rules_, Table_, Model_, kind_, PAIRS)   \
    struct Kind_ : Rules_ {                                             \
        using Table = Table_;                                           \
        using Model = Model_;                                           \
        static constexpr ::vm::IDocumentType kKind = kind_;             \
        static Model toModel(const Table::Row &row)                     \
        {                                                               \
            Model model{};                                              \
            PAIRS(VM_DOCMAP_READ)                                       \
            return model;                                               \
        }                                                               \
        static Table::Row toRow(const Model &model)                     \
        {                                                               \
            Table::Row row{};                                           \
            PAIRS(VM_DOCMAP_WRITE)                                      \
            return row;                                                 \
        }                                                               \
    };

// Plain conversions, for the tables that are no document kind.
#define VM_DOCUMENT_MAPPING(Model, Row, PAIRS)     \
    [[maybe_unused]] Model toModel(const Row &row) \
    {                                              \
        Model model{};                             \
        PAIRS(VM_DOCMAP_READ)                      \
        return model;                              \
    }                                              \
    [[maybe_unused]] Row toRow(const Model &model) \
    {                                              \
        Row row{};                                 \
        PAIRS(VM_DOCMAP_WRITE)                     \
        return row;                                \
    }
