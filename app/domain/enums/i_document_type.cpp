#include "domain/enums/i_document_type.h"

#include "domain/enums/range_error.h"

namespace vm {

const QList<IDocumentType> &IDocumentType::values()
{
    static const QList<IDocumentType> list{
        newDriver,    newParty,     tara,         prodIncome,   inmove,       inmoveBox,
        hreestr,      dreestr,      hreestrReis,  hreestrTicket, hreestrBox,  hreestrConGroup,
        prodincomeBox, hreestrReisModDreestr, outcome, modIntroduce, modDocDelete, modDocUpdate,
        modProdIncomeSetDreestr, modInmoveSetDreestr, outcomeTask, ireestr, modRepaidVsd};
    return list;
}

bool IDocumentType::isMember(qint64 code)
{
    for (const IDocumentType &t : values()) {
        if (t.m_value == code)
            return true;
    }
    return false;
}

IDocumentType IDocumentType::fromIndex(qint64 code)
{
    for (const IDocumentType &t : values()) {
        if (t.m_value == code)
            return t;
    }
    throw RangeError(code);
}

QString IDocumentType::labelKey() const { return QStringLiteral("browserPage_type_") + QString::number(m_value); }

} // namespace vm
