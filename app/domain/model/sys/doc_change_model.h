#pragma once

#include "domain/model/model_fields.h"

// One entry of the document change log. prevDocJson and newDocJson hold the
// compact JSON text of the document models ("{}" for none before).
#define VM_DOC_CHANGE_FIELDS(X)                                                                                        \
    X(qint64, id, -1, orDefault)                                                                                       \
    X(qint64, buildNumber, {}, copy)                                                                                   \
    X(qint64, userId, {}, copy)                                                                                        \
    X(QString, description, {}, copy)                                                                                  \
    X(qint64, docId, {}, copy)                                                                                         \
    X(std::optional<qint64>, docServerId, {}, copy)                                                                    \
    X(vm::IDocumentType, docType, {}, copy)                                                                            \
    X(vm::DateTime, createTimestamp, {}, copy)                                                                         \
    X(QString, prevDocJson, {}, copy)                                                                                  \
    X(QString, newDocJson, {}, copy)                                                                                   \
    X(std::optional<QString>, stackTrace, {}, copy)

namespace vm {

struct DocChangeModel final {
    VM_FIELDS(VM_DOC_CHANGE_FIELDS)
    // Reading: a missing or null "id" gives -1; "docType" is the decimal text
    // of a kind code (ModelJsonError for no number, RangeError for no kind).
    VM_JSON(DocChangeModel)

    static constexpr qsizetype kStackTraceLimit = 1000;

    // Throws ModelJsonError for a text that is no integer, RangeError for a
    // code that is no kind.
    static IDocumentType docTypeParse(const QString &text);
    // The copy the repository stores: the stack trace cut to its first 1,000 characters.
    DocChangeModel normalize() const;

    bool operator==(const DocChangeModel &) const = default;
};

} // namespace vm
