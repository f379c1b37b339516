#pragma once

#include "domain/model/docs/doc_model.h"

// The server's number (`docType`, `docPref`, `docNum`) is never set here. The
// site is fixed when the registry is made.
#define VM_HREESTR_FIELDS(X)                                                                                           \
    VM_DOC_BASE_FIELDS(X)                                                                                              \
    X(qint64, zskId, {}, fixed)                                                                                        \
    X(qint64, wshiftId, {}, copy)                                                                                      \
    X(std::optional<qint64>, docType, {}, copy)                                                                        \
    X(std::optional<QString>, docPref, {}, copy)                                                                       \
    X(std::optional<qint64>, docNum, {}, copy)                                                                         \
    X(vm::DateTime, whiftDate, {}, copy)                                                                               \
    X(qint64, weightUserId, {}, copy)                                                                                  \
    X(qint64, stoperId, {}, copy)                                                                                      \
    X(bool, locked, false, copy)                                                                                       \
    X(std::optional<QString>, error, {}, copy)                                                                         \
    X(std::optional<vm::DateTime>, createTimestamp, {}, copy)                                                          \
    X(std::optional<vm::DateTime>, changeTimestamp, {}, copy)

namespace vm {

// The harvest registry of one work shift on one site: it collects the trips
// of grain brought in from the fields.
struct HreestrModel final {
    VM_FIELDS(VM_HREESTR_FIELDS)
    VM_COPY_WITH(HreestrModel, VM_HREESTR_FIELDS)
    VM_JSON(HreestrModel)
    bool operator==(const HreestrModel &) const = default;
};

} // namespace vm
