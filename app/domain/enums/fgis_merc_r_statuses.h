#pragma once

#include "domain/enums/coded_enum.h"

namespace vm {

// Regionalization decision of the state veterinary system for a shipment:
// awaiting (no answer yet), allowed, allowed with conditions, forbidden (no
// certificate can be issued).
#define VM_FGIS_MERC_R_STATUSES(X, E) \
    X(E, awaiting, 0) X(E, allowed, 1) X(E, allowedWithConditions, 2) X(E, forbidden, 3)

class FgisMercRStatuses final : public CodedEnum<FgisMercRStatuses> {
public:
    VM_FGIS_MERC_R_STATUSES(VM_CODED_ENUM_MEMBER, FgisMercRStatuses)

    constexpr FgisMercRStatuses() = default;   // awaiting

    // Throws RangeError for any other code.
    static FgisMercRStatuses fromIndex(qint64 code) { return strictFromCode(code); }
    static const QList<FgisMercRStatuses> &values();

private:
    VM_CODED_ENUM_CONSTRUCTORS(FgisMercRStatuses)
};

VM_FGIS_MERC_R_STATUSES(VM_CODED_ENUM_DEFINE, FgisMercRStatuses)

} // namespace vm
