/*
 * Supplies the kinds of documents and modification records in a fixed display order, and their
 * label keys; inmoveBox, code 24, stands at position 5.
 */
#include "domain/enums/i_document_type.h"

namespace vm {

const QList<IDocumentType> &IDocumentType::values()
{
    // Ordered by hand, so a kind added to VM_DOCUMENT_TYPES must be added here too or it stays out
    // of the list.
    static const QList<IDocumentType> list{
        newDriver,    newParty,     tara,         prodIncome,   inmove,       inmoveBox,
        hreestr,      dreestr,      hreestrReis,  hreestrTicket, hreestrBox,  hreestrConGroup,
        prodincomeBox, hreestrReisModDreestr, outcome, modIntroduce, modDocDelete, modDocUpdate,
        modProdIncomeSetDreestr, modInmoveSetDreestr, outcomeTask, ireestr, modRepaidVsd};
    return list;
}

QString IDocumentType::labelKey() const { return QStringLiteral("browserPage_type_") + QString::number(value()); }

} // namespace vm
