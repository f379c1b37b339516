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

namespace {
// First member whose value is `code`, or a RangeError.
template <class E>
E strictLookup(const QList<E> &members, qint64 code)
{
    for (const E &m : members) {
        if (m.value() == code)
            return m;
    }
    throw RangeError(code);
}
} // namespace

FgisMercVsdStatuses FgisMercVsdStatuses::fromIndex(qint64 code) { return strictLookup(values(), code); }

const QList<FgisMercVsdStatuses> &FgisMercVsdStatuses::values()
{
    static const QList<FgisMercVsdStatuses> list{canceled, accepted, completed};
    return list;
}

QString FgisMercVsdStatuses::labelKey() const
{
    return QStringLiteral("browserPage_mercVsdSt_") + QString::number(m_value + 1);
}

FgisMercRStatuses FgisMercRStatuses::fromIndex(qint64 code) { return strictLookup(values(), code); }

const QList<FgisMercRStatuses> &FgisMercRStatuses::values()
{
    static const QList<FgisMercRStatuses> list{awaiting, allowed, allowedWithConditions, forbidden};
    return list;
}

Languages Languages::fromIndex(qint64 code) { return strictLookup(values(), code); }

Languages Languages::fromCodes(QStringView languageCode, QStringView countryCode)
{
    if (!countryCode.isEmpty())
        return en;
    for (const Languages &l : values()) {
        if (l.code() == languageCode)
            return l;
    }
    return en;
}

const QList<Languages> &Languages::values()
{
    static const QList<Languages> list{en, ru};
    return list;
}

QString Languages::code() const { return m_value == ru.m_value ? QStringLiteral("ru") : QStringLiteral("en"); }

QString Languages::labelKey() const { return QStringLiteral("gLanguages_") + QString::number(m_value); }

FondTypes FondTypes::fromIndex(qint64 code) { return strictLookup(values(), code); }

const QList<FondTypes> &FondTypes::values()
{
    static const QList<FondTypes> list{type1, type2, type3};
    return list;
}

StoringTypes StoringTypes::fromInt(std::optional<qint64> code)
{
    if (code) {
        for (const StoringTypes &t : values()) {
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
    for (const DreestrTypes &t : values()) {
        if (t.m_index == index)
            return t;
    }
    return harvest;
}

DreestrTypes DreestrTypes::fromValue(qint64 value)
{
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

ProdOrderMaterialDirectionals ProdOrderMaterialDirectionals::fromInt(qint64 code)
{
    return strictLookup(values(), code);
}

const QList<ProdOrderMaterialDirectionals> &ProdOrderMaterialDirectionals::values()
{
    static const QList<ProdOrderMaterialDirectionals> list{direction0, direction1};
    return list;
}

} // namespace vm
