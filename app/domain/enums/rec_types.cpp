/*
 * Converts between record kinds and the server's letters.
 */
#include "domain/enums/rec_types.h"

namespace vm {

VM_CODED_ENUM_VALUES(RecTypes, VM_REC_TYPES)

RecTypes RecTypes::fromStr(QStringView letter)
{
    // Matching is case-sensitive: "i" falls through to the -1 kind, for which letter() takes its
    // default branch and returns an empty string.
    if (letter == u"I")
        return insert;
    if (letter == u"U")
        return update;
    if (letter == u"D")
        return remove;
    return RecTypes(-1);
}

QString RecTypes::letter() const
{
    switch (value()) {
    case 0: return QStringLiteral("I");
    case 1: return QStringLiteral("U");
    case 2: return QStringLiteral("D");
    default: return {};
    }
}

} // namespace vm
