#pragma once

#include "domain/enums/coded_enum.h"

#include <QString>

namespace vm {

// Status of a document. Stored and sent as its code; in JSON the decimal text.
#define VM_DOC_STATUSES(X, E) \
    X(E, draft, 0) X(E, inWork, 1) X(E, laboratory, 2) X(E, closed, 3) X(E, receivingVSD, 4)

class DocStatuses final : public CodedEnum<DocStatuses> {
public:
    VM_DOC_STATUSES(VM_CODED_ENUM_MEMBER, DocStatuses)

    constexpr DocStatuses() = default;   // draft

    // Any code that is no status reads as draft: stored rows never fail on it.
    static DocStatuses fromIndex(qint64 code) { return fromCodeOr(code, draft); }
    // In the order offered to users: 0, 1, 3, 4, 2 (laboratory last).
    static const QList<DocStatuses> &values();

    // Key of the label in the translation tables, "browserPage_st_<code>".
    QString labelKey() const;

private:
    VM_CODED_ENUM_CONSTRUCTORS(DocStatuses)
};

VM_DOC_STATUSES(VM_CODED_ENUM_DEFINE, DocStatuses)

} // namespace vm
