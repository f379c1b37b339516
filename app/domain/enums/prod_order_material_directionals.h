#pragma once

#include "domain/enums/coded_enum.h"

namespace vm {

// Direction of a material line of a production order, from the server's
// in/out sign. Lines of direction 1 give the materials that the order's
// production receipts and shipment orders may carry.
#define VM_PROD_ORDER_MATERIAL_DIRECTIONALS(X, E) X(E, direction0, 0) X(E, direction1, 1)

class ProdOrderMaterialDirectionals final : public CodedEnum<ProdOrderMaterialDirectionals> {
public:
    VM_PROD_ORDER_MATERIAL_DIRECTIONALS(VM_CODED_ENUM_MEMBER, ProdOrderMaterialDirectionals)

    constexpr ProdOrderMaterialDirectionals() = default;   // direction0

    // Throws RangeError for a code other than 0 and 1.
    static ProdOrderMaterialDirectionals fromInt(qint64 code) { return strictFromCode(code); }
    static const QList<ProdOrderMaterialDirectionals> &values();

private:
    VM_CODED_ENUM_CONSTRUCTORS(ProdOrderMaterialDirectionals)
};

VM_PROD_ORDER_MATERIAL_DIRECTIONALS(VM_CODED_ENUM_DEFINE, ProdOrderMaterialDirectionals)

} // namespace vm
