/*
 * Turns lists of positional values into typed models, one table row at a time. Each value is first
 * checked and converted to its column's type, gaps are filled from the column defaults, and the
 * finished row goes to a mapping that builds the model. The first value that does not fit ends the
 * whole conversion with an exception naming the row and, where known, the column, so a caller gets
 * either the full list or none of it.
 */
#include "data/repository/collections/reference_rows_converter_impl.h"

#include "data/source/local/sqlite/dao/documents/document_mapping.h"
#include "data/source/local/sqlite/dao/documents/prod_order_mapping.h"
#include "data/source/local/sqlite/dao/reference_mappings.h"
#include "data/source/local/sqlite/tables/colls_prod_order_materials.h"
#include "data/source/local/sqlite/tables/doc_prod_order.h"
#include "data/source/local/sqlite/table_engine.h"
#include "utils/exceptions.h"

#include <QString>

#include <cmath>
#include <stdexcept>
#include <type_traits>

namespace vm {

// Named rather than unnamed: the data layer builds in joined units.
namespace server_rows {

// Rows are counted from 0 in the message. It never returns, so the code after a failed check can
// rely on the value being good.
[[noreturn]] void refuse(qsizetype row, const db::ColumnDecl &column, const QString &why)
{
    const QString text = QString::fromUtf8("запись ") + QString::number(row) + QStringLiteral(", \"")
                         + QString::fromLatin1(column.sqlName.data(), qsizetype(column.sqlName.size()))
                         + QStringLiteral("\": ") + why;
    throw std::runtime_error(text.toStdString());
}

// One value as its column holds it; an invalid QVariant is NULL.
db::DbValue cellOf(const QVariant &value, const db::ColumnDecl &column, qsizetype row)
{
    // NULL is let through here for every column type; whether the column may hold it is decided in
    // rowsAsModels, which knows the constraint.
    if (!value.isValid() || value.isNull())
        return std::monostate{};
    const auto type = value.typeId();
    const bool isText = type == QMetaType::QString;
    const bool isReal = type == QMetaType::Double;
    bool ok = true;
    switch (column.type) {
    case db::ValueType::Int: {
        // A double is taken only when it is whole: 5.0 gives 5, while 5.5 is refused rather than
        // rounded.
        if (isReal) {
            // 2^63 is exact as a double; the range of qint64 is [-2^63, 2^63).
            const double d = value.toDouble();
            // The upper bound is excluded because 2^63 is one past the largest qint64. The test
            // has to come before the cast, which is undefined for a value out of range.
            if (!std::isfinite(d) || d != std::floor(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
                refuse(row, column, QString::fromUtf8("ожидалось целое число"));
            return qint64(d);
        }
        // Text may have spaces around the number: " 12 " gives 12, but "12.5" is refused.
        const qint64 n = isText ? value.toString().trimmed().toLongLong(&ok) : value.toLongLong(&ok);
        if (!ok)
            refuse(row, column, QString::fromUtf8("ожидалось целое число"));
        return n;
    }
    case db::ValueType::Real: {
        const double d = isText ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        // "NaN" and "inf" read as numbers, but no weight or amount is one.
        if (!ok || !std::isfinite(d))
            refuse(row, column, QString::fromUtf8("ожидалось число"));
        return d;
    }
    case db::ValueType::Text:
        // Seventeen significant digits are enough to read the same double back, at the price of
        // longer text: 0.1 becomes 0.10000000000000001.
        if (isReal)
            return QString::number(value.toDouble(), 'g', 17);
        return value.toString();
    // Dates come in two forms: a number is a count of milliseconds, and text is parsed as a date.
    case db::ValueType::DateTime: {
        if (!isText) {
            // Milliseconds since the epoch, within the range of instants.
            constexpr qint64 kMaxMs = DateTime::kMaxSecondsFromEpoch * 1000;
            if (isReal) {
                const double d = value.toDouble();
                // Checked as a double first, since the cast to qint64 below needs a finite value
                // in range.
                if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > double(kMaxMs))
                    refuse(row, column, QString::fromUtf8("ожидалась дата"));
            }
            const qint64 ms = isReal ? qint64(value.toDouble()) : value.toLongLong(&ok);
            if (!ok || ms > kMaxMs || ms < -kMaxMs)
                refuse(row, column, QString::fromUtf8("ожидалась дата"));
            return DateTime::fromMillisecondsSinceEpoch(ms);
        }
        const std::optional<DateTime> at = DateTime::parse(value.toString().trimmed());
        if (!at)
            refuse(row, column, QString::fromUtf8("ожидалась дата ISO 8601"));
        return at->toLocal();
    }
    }
    // Reached only for a column type that has no case above.
    return std::monostate{};
}

// The rows as the table's rows (value i is column i), each made a model by `toModel`.
template <class Table, class Model, class ToModel>
QList<Model> rowsAsModels(const QList<QVariantList> &rows, ToModel toModel)
{
    const auto columns = Table::columns();
    QList<Model> models;
    models.reserve(rows.size());
    // One buffer serves all the rows. Every cell is assigned anew for each row, so nothing carries
    // over from the row before.
    db::RowCells cells(columns.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QVariantList &values = rows[r];
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // A row shorter than the table is read as if it ended in NULLs: with 3 values for 5
            // columns, columns 3 and 4 start as NULL. Values past the last column are not checked
            // here.
            cells[c] = c < std::size_t(values.size()) ? cellOf(values[qsizetype(c)], columns[c], r) : db::DbValue{};
            if (!db::isNull(cells[c]))
                continue;
            // A NULL stays in a nullable column, becomes the default in a column that has one, and
            // is refused in the rest.
            const db::ColumnTraits traits = db::deriveColumnTraits(columns[c].constraint);
            if (traits.nullable)
                continue;
            if (!traits.hasDefault)
                refuse(r, columns[c], QString::fromUtf8("нет значения"));
            // As an insert leaving the column out would store it.
            cells[c] = db::defaultValue(columns[c]);
        }
        // A value the model reads in a form of its own (a shift's time of day).
        try {
            // The raw values and the column count go along so that a converter can read what
            // follows the table's columns.
            models.append(toModel(Table::Row::fromCells(cells), values, columns.size()));
        } catch (const FormatException &e) {
            // The exception does not say which column was at fault, so the time columns are parsed
            // again and the first that fails is named. If both parse, the message below names the
            // row alone.
            for (std::size_t c = 0; c < columns.size(); ++c) {
                if (columns[c].sqlName == "timefrom" || columns[c].sqlName == "timeto") {
                    const auto *text = std::get_if<QString>(&cells[c]);
                    try {
                        if (text)
                            refdata::parseShiftTimeText(*text);
                    } catch (const FormatException &) {
                        refuse(r, columns[c], QString::fromUtf8("ожидалось время вида Ч:ММ:СС.ffffff"));
                    }
                }
            }
            const QString text = QString::fromUtf8("запись ") + QString::number(r) + QStringLiteral(": ") + e.message();
            throw std::runtime_error(text.toStdString());
        }
    }
    return models;
}

// Takes the table, the row type and the conversion from the collection's mapping, so a collection
// with a mapping needs no code of its own here.
template <class Collection>
QList<typename Collection::Model> fromRows(const QList<QVariantList> &rows)
{
    using Mapping = refdata::Mapping<Collection>;
    using Table = typename Mapping::Table;
    using Model = typename Collection::Model;
    return rowsAsModels<Table, Model>(rows, [](const typename Table::Row &row, const QVariantList &values,
                                               std::size_t columnCount) {
        Model model = Mapping::toModel(row);
        if constexpr (std::is_same_v<Collection, refdata::WPoints>) {
            // A work point of the server's list carries its application mode and
            // ticket mode after the table's columns; the table keeps neither.
            model.appMode = values.value(qsizetype(columnCount)).toLongLong();
            // With a table of 10 columns the application mode is value 10 and the ticket mode
            // value 11. QList::value gives an invalid QVariant past the end, so a row without them
            // reads as 0 and false.
            model.talonMode = values.value(qsizetype(columnCount) + 1).toLongLong() > 0;
        }
        return model;
    });
}

// These supply the toModel overloads for the two production order row types, which the two methods
// below call in place of a collection mapping.
VM_DOCUMENT_MAPPING(ProdOrderModel, DocProdOrderData, VM_PROD_ORDER_MAP)
VM_DOCUMENT_MAPPING(ProdOrderMaterialModel, CollsProdOrderMaterial, VM_PROD_ORDER_MATERIAL_MAP)

} // namespace server_rows

QList<ProdOrderModel> ReferenceRowsConverterImpl::rowsToProdOrders(const QList<QVariantList> &rows) const
{
    return server_rows::rowsAsModels<DocProdOrder, ProdOrderModel>(
        rows, [](const DocProdOrderData &row, const QVariantList &, std::size_t) { return server_rows::toModel(row); });
}

QList<ProdOrderMaterialModel> ReferenceRowsConverterImpl::rowsToProdOrderMaterials(const QList<QVariantList> &rows) const
{
    return server_rows::rowsAsModels<CollsProdOrderMaterials, ProdOrderMaterialModel>(
        rows, [](const CollsProdOrderMaterial &row, const QVariantList &, std::size_t) {
            return server_rows::toModel(row);
        });
}

// The collection's name is used twice: pasted into the method name and as the type in refdata that
// selects the mapping.
#define VM_REFERENCE_ROWS_TO_DEFINE(Collection, Model, get, add, remove, refresh)                     \
    QList<Model> ReferenceRowsConverterImpl::rowsTo##Collection(const QList<QVariantList> &rows) const \
    {                                                                                                  \
        return server_rows::fromRows<refdata::Collection>(rows);                                                    \
    }
VM_REFERENCE_COLLECTIONS(VM_REFERENCE_ROWS_TO_DEFINE)
#undef VM_REFERENCE_ROWS_TO_DEFINE

} // namespace vm
