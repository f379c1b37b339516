#pragma once

#include "domain/enums/dreestr_types.h"
#include "domain/model/docs/doc_model.h"

// `docStatus` is the registry's status number on the server (0 for one made
// here), apart from the document status. The site is fixed at construction.
#define VM_DREESTR_FIELDS(X)                                                                                           \
    VM_DOC_BASE_FIELDS(X)                                                                                              \
    X(std::optional<qint64>, zskId, {}, fixed)                                                                         \
    X(std::optional<qint64>, jurpersonId, {}, copy)                                                                    \
    X(qint64, docType, {}, copy)                                                                                       \
    X(vm::DateTime, docDate, {}, copy)                                                                                 \
    X(QString, docPref, {}, copy)                                                                                      \
    X(qint64, docNum, {}, copy)                                                                                        \
    X(qint64, docStatus, 0, copy)                                                                                      \
    X(vm::DreestrTypes, reestrType, {}, copy)                                                                          \
    X(std::optional<QString>, error, {}, copy)                                                                         \
    X(std::optional<vm::DateTime>, lockDate, {}, copy)                                                                 \
    X(std::optional<vm::DateTime>, changeTimestamp, {}, copy)                                                          \
    X(vm::DateTime, createTimestamp, {}, copy)

namespace vm {

// A driver registry: one driver's harvest trips (type 0), or internal
// movements and production receipts (type 1).
struct DreestrModel final {
    VM_FIELDS(VM_DREESTR_FIELDS)
    VM_COPY_WITH(DreestrModel, VM_DREESTR_FIELDS)
    VM_JSON(DreestrModel)
    bool operator==(const DreestrModel &) const = default;

    // "0" or "1", the form of `reestrType` in JSON.
    static QString dreestrTypeToString(DreestrTypes type);
};

} // namespace vm
