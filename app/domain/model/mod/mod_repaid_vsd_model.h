#pragma once

#include "domain/model/model_fields.h"
#include "utils/date_time.h"

#include <QString>

#include <optional>

#define VM_MOD_REPAID_VSD_FIELDS(X)                                                                                    \
    X(qint64, id, -1, copy)                                                                                            \
    X(qint64, docLocalId, {}, copy)                                                                                    \
    X(std::optional<QString>, error, {}, copy)                                                                         \
    X(std::optional<vm::DateTime>, sendingTimestamp, {}, copy)                                                         \
    X(vm::DateTime, createTimestamp, {}, copy)

namespace vm {

// Marks the veterinary certificate of a shipment as repaid on the server; the
// record stays, with `sendingTimestamp` set, once the server accepted it.
struct ModRepaidVsdModel final {
    VM_FIELDS(VM_MOD_REPAID_VSD_FIELDS)
    VM_COPY_WITH(ModRepaidVsdModel, VM_MOD_REPAID_VSD_FIELDS)
    bool operator==(const ModRepaidVsdModel &) const = default;
};

} // namespace vm
