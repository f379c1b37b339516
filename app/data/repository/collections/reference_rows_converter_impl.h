#pragma once

#include "domain/repository/reference_rows_converter.h"

namespace vm {

// Positional server rows to reference models through the collection's table:
// each value is taken as its column's type, the row is read as the table's
// row and converted by the collection's mapping, as a read of the table is.
class ReferenceRowsConverterImpl final : public ReferenceRowsConverter {
public:
#define VM_REFERENCE_ROWS_TO_OVERRIDE(Collection, Model, get, add, remove, refresh) \
    QList<Model> rowsTo##Collection(const QList<QVariantList> &rows) const override;
    VM_REFERENCE_COLLECTIONS(VM_REFERENCE_ROWS_TO_OVERRIDE)
#undef VM_REFERENCE_ROWS_TO_OVERRIDE
    QList<ProdOrderModel> rowsToProdOrders(const QList<QVariantList> &rows) const override;
    QList<ProdOrderMaterialModel> rowsToProdOrderMaterials(const QList<QVariantList> &rows) const override;
};

} // namespace vm
