#pragma once

#include "domain/enums/coded_enum.h"

#include <QString>

namespace vm {

// State of a veterinary certificate in the state veterinary system: canceled,
// accepted (issued), completed (repaid).
#define VM_FGIS_MERC_VSD_STATUSES(X, E) X(E, canceled, -1) X(E, accepted, 0) X(E, completed, 1)

class FgisMercVsdStatuses final : public CodedEnum<FgisMercVsdStatuses> {
public:
    VM_FGIS_MERC_VSD_STATUSES(VM_CODED_ENUM_MEMBER, FgisMercVsdStatuses)

    // Throws RangeError for any other code.
    static FgisMercVsdStatuses fromIndex(qint64 code) { return strictFromCode(code); }
    static const QList<FgisMercVsdStatuses> &values();

    // "browserPage_mercVsdSt_<value + 1>"
    QString labelKey() const;

private:
    VM_CODED_ENUM_CONSTRUCTORS(FgisMercVsdStatuses)
};

VM_FGIS_MERC_VSD_STATUSES(VM_CODED_ENUM_DEFINE, FgisMercVsdStatuses)

} // namespace vm
