#pragma once

#include "domain/enums/coded_enum.h"

namespace vm {

// Type of a fond. Trips take their fond among those of type 1; a shipment from
// a fond of type 1 or 3 may go to a personal storage account.
#define VM_FOND_TYPES(X, E) X(E, type1, 1) X(E, type2, 2) X(E, type3, 3)

class FondTypes final : public CodedEnum<FondTypes> {
public:
    VM_FOND_TYPES(VM_CODED_ENUM_MEMBER, FondTypes)

    // Throws RangeError for a code other than 1, 2, 3.
    static FondTypes fromIndex(qint64 code) { return strictFromCode(code); }
    static const QList<FondTypes> &values();

private:
    VM_CODED_ENUM_CONSTRUCTORS(FondTypes)
};

VM_FOND_TYPES(VM_CODED_ENUM_DEFINE, FondTypes)

} // namespace vm
