#pragma once
// The server hands reference collections out as positional rows (value i of
// a row is column i of the collection's local table; KsRepository::getCollection).
// This turns such rows into the collection's models, so that the loader can
// replace the collection through ReferenceDataRepository::refreshX.

#include "domain/model/docs/prod_income_model.h"
#include "domain/repository/reference_data_repository.h"

#include <QList>
#include <QVariantList>

namespace vm {

class ReferenceRowsConverter {
public:
    virtual ~ReferenceRowsConverter() = default;

    // rowsTo<Collection>: the models in row order. Throws std::runtime_error
    // naming the row and column for a value its column cannot hold (a missing
    // value of a column that may not be empty, a text that is no number).
#define VM_REFERENCE_ROWS_TO(Collection, Model, get, add, remove, refresh) \
    virtual QList<Model> rowsTo##Collection(const QList<QVariantList> &rows) const = 0;
    VM_REFERENCE_COLLECTIONS(VM_REFERENCE_ROWS_TO)
#undef VM_REFERENCE_ROWS_TO

    // Production orders and their materials: replaced as a whole like the
    // reference collections ("get_prod_order", "get_prod_order_materials").
    virtual QList<ProdOrderModel> rowsToProdOrders(const QList<QVariantList> &rows) const = 0;
    virtual QList<ProdOrderMaterialModel> rowsToProdOrderMaterials(const QList<QVariantList> &rows) const = 0;
};

} // namespace vm
