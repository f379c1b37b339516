#pragma once

#include "domain/enums/coded_enum.h"

#include <QString>

namespace vm {

// Kind of a document or of a modification record. The member list is also the
// set of valid kind codes (9, 10, 12 and 14 are none).
// clang-format off
#define VM_DOCUMENT_TYPES(X, E)                                                             \
    X(E, newDriver, 0) X(E, newParty, 1) X(E, tara, 2) X(E, prodIncome, 3) X(E, inmove, 4) \
    X(E, hreestr, 5) X(E, dreestr, 6) X(E, hreestrReis, 7) X(E, hreestrTicket, 8)          \
    X(E, hreestrReisModDreestr, 11) X(E, outcome, 13) X(E, modIntroduce, 15)               \
    X(E, modDocDelete, 16) X(E, modDocUpdate, 17) X(E, modProdIncomeSetDreestr, 18)        \
    X(E, modInmoveSetDreestr, 19) X(E, outcomeTask, 20) X(E, ireestr, 21)                  \
    X(E, modRepaidVsd, 22) X(E, hreestrBox, 23) X(E, inmoveBox, 24) X(E, prodincomeBox, 25) \
    X(E, hreestrConGroup, 26)
// clang-format on

class IDocumentType final : public CodedEnum<IDocumentType> {
public:
    VM_DOCUMENT_TYPES(VM_CODED_ENUM_MEMBER, IDocumentType)

    constexpr IDocumentType() = default;   // newDriver

    // Throws RangeError for a code that is no kind.
    static IDocumentType fromIndex(qint64 code) { return strictFromCode(code); }
    // 0, 1, 2, 3, 4, 24, 5, 6, 7, 8, 23, 26, 25, 11, 13, 15 .. 22
    static const QList<IDocumentType> &values();

    // "browserPage_type_<code>"
    QString labelKey() const;

private:
    VM_CODED_ENUM_CONSTRUCTORS(IDocumentType)
};

VM_DOCUMENT_TYPES(VM_CODED_ENUM_DEFINE, IDocumentType)

} // namespace vm
