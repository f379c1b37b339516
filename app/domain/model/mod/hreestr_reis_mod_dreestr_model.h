#pragma once

#include "domain/model/model_fields.h"
#include "utils/date_time.h"

#include <QString>

#include <optional>

// The server ids are filled only in the copy the sender sends; an empty
// `dreestrLocalId` detaches the trip. The creation time never changes.
#define VM_HREESTR_REIS_MOD_DREESTR_FIELDS(X)                                                                          \
    X(qint64, id, -1, copy)                                                                                            \
    X(std::optional<qint64>, hreestrReisId, {}, copy)                                                                  \
    X(std::optional<qint64>, hreestrReisLocalId, {}, copy)                                                             \
    X(std::optional<qint64>, dreestrId, {}, copy)                                                                      \
    X(std::optional<qint64>, dreestrLocalId, {}, copy)                                                                 \
    X(vm::DateTime, timestamp, {}, fixed)                                                                              \
    X(std::optional<QString>, error, {}, copy)

namespace vm {

// Attaching a harvest trip to a driver registry, or detaching it.
struct HreestrReisModDreestrModel final {
    VM_FIELDS(VM_HREESTR_REIS_MOD_DREESTR_FIELDS)
    VM_COPY_WITH(HreestrReisModDreestrModel, VM_HREESTR_REIS_MOD_DREESTR_FIELDS)
    bool operator==(const HreestrReisModDreestrModel &) const = default;
};

} // namespace vm
