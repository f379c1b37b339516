#pragma once

#include "domain/model/docs/doc_model.h"

// `locked` is for display only and never stored; `createTimestamp` comes only
// from the server. The site is fixed at construction.
#define VM_IREESTR_FIELDS(X)                                                                                           \
    VM_DOC_BASE_FIELDS(X)                                                                                              \
    X(qint64, zskId, {}, fixed)                                                                                        \
    X(qint64, wshiftId, {}, copy)                                                                                      \
    X(vm::DateTime, docDate, {}, copy)                                                                                 \
    X(bool, locked, false, copy)                                                                                       \
    X(qint64, weightUserId, {}, copy)                                                                                  \
    X(std::optional<QString>, error, {}, copy)                                                                         \
    X(std::optional<vm::DateTime>, createTimestamp, {}, copy)                                                          \
    X(std::optional<vm::DateTime>, changeTimestamp, {}, copy)

namespace vm {

// The internal-movement registry of one work shift on one site: it collects
// the shift's internal movements and production receipts.
struct IreestrModel final {
    VM_FIELDS(VM_IREESTR_FIELDS)
    VM_COPY_WITH(IreestrModel, VM_IREESTR_FIELDS)
    VM_JSON(IreestrModel)
    bool operator==(const IreestrModel &) const = default;
};

} // namespace vm
