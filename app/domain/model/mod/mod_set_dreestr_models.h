#pragma once

#include "domain/model/model_fields.h"
#include "utils/date_time.h"

#include <QString>

#include <optional>

// Attaching a document to a driver registry of internal movements; an empty
// `dreestrLocalId` detaches it. The copy the sender sends carries server ids
// in both id fields.
#define VM_MOD_SET_DREESTR_FIELDS(X)                                                                                   \
    X(qint64, id, -1, copy)                                                                                            \
    X(qint64, docLocalId, {}, copy)                                                                                    \
    X(std::optional<qint64>, dreestrLocalId, {}, copy)                                                                 \
    X(std::optional<QString>, error, {}, copy)                                                                         \
    X(vm::DateTime, createTimestamp, {}, copy)

namespace vm {

// For an internal movement.
struct ModInmoveSetDreestrModel final {
    VM_FIELDS(VM_MOD_SET_DREESTR_FIELDS)
    VM_COPY_WITH(ModInmoveSetDreestrModel, VM_MOD_SET_DREESTR_FIELDS)
    bool operator==(const ModInmoveSetDreestrModel &) const = default;
};

// For a production receipt.
struct ModProdIncomeSetDreestrModel final {
    VM_FIELDS(VM_MOD_SET_DREESTR_FIELDS)
    VM_COPY_WITH(ModProdIncomeSetDreestrModel, VM_MOD_SET_DREESTR_FIELDS)
    bool operator==(const ModProdIncomeSetDreestrModel &) const = default;
};

} // namespace vm
