// Lookups of the small enumeration classes that are keyed by one code.
#include "domain/enums/dreestr_types.h"
#include "domain/enums/fgis_merc_r_statuses.h"
#include "domain/enums/fgis_merc_vsd_statuses.h"
#include "domain/enums/fond_types.h"
#include "domain/enums/languages.h"
#include "domain/enums/prod_order_material_directionals.h"
#include "domain/enums/range_error.h"
#include "domain/enums/storing_types.h"

namespace vm {

// The macro keeps the list in a function-local static. CodedEnum::find() returns pointers into it,
// so the list has to outlive each lookup.
VM_CODED_ENUM_VALUES(FgisMercVsdStatuses, VM_FGIS_MERC_VSD_STATUSES)

QString FgisMercVsdStatuses::labelKey() const
{
    // Label numbers start one above the codes: code 0 takes the label ending in 1.
    return QStringLiteral("browserPage_mercVsdSt_") + QString::number(value() + 1);
}

VM_CODED_ENUM_VALUES(FgisMercRStatuses, VM_FGIS_MERC_R_STATUSES)

Languages Languages::fromCodes(QStringView languageCode, QStringView countryCode)
{
    if (!countryCode.isEmpty())
        return en;
    for (const Languages &l : values()) {
        // The comparison is case-sensitive: "ru" finds ru, while "RU" matches nothing and falls
        // through to en.
        if (l.code() == languageCode)
            return l;
    }
    return en;
}

VM_CODED_ENUM_VALUES(Languages, VM_LANGUAGES)

QString Languages::code() const { return *this == ru ? QStringLiteral("ru") : QStringLiteral("en"); }

QString Languages::labelKey() const { return QStringLiteral("gLanguages_") + QString::number(value()); }

VM_CODED_ENUM_VALUES(FondTypes, VM_FOND_TYPES)

StoringTypes StoringTypes::fromInt(std::optional<qint64> code)
{
    if (code) {
        for (const StoringTypes &t : values()) {
            // A member may carry no code, so its optional is tested before it is dereferenced. A
            // null code and an unknown one both end at noValue.
            if (t.m_value && *t.m_value == *code)
                return t;
        }
    }
    return noValue;
}

const QList<StoringTypes> &StoringTypes::values()
{
    static const QList<StoringTypes> list{type0, type1, noValue};
    return list;
}

DreestrTypes DreestrTypes::fromIndex(qint64 index)
{
    // Index and value are separate numbers of a member, so this lookup and fromValue() are not
    // interchangeable. An unmatched index gives harvest, which the caller cannot tell from a real
    // match.
    for (const DreestrTypes &t : values()) {
        if (t.m_index == index)
            return t;
    }
    return harvest;
}

DreestrTypes DreestrTypes::fromValue(qint64 value)
{
    // Same search over the stored value, with the same fallback to harvest.
    for (const DreestrTypes &t : values()) {
        if (t.m_value == value)
            return t;
    }
    return harvest;
}

const QList<DreestrTypes> &DreestrTypes::values()
{
    static const QList<DreestrTypes> list{harvest, inmove};
    return list;
}

VM_CODED_ENUM_VALUES(ProdOrderMaterialDirectionals, VM_PROD_ORDER_MATERIAL_DIRECTIONALS)

} // namespace vm
