/*
 * Describes one box of a trip through a single field list, which is handed to the macros for the
 * members, the copying and the JSON. A field is added or removed in that list alone, and the three
 * stay in step. The box points to its trip by `parentLocalId`, a plain number, so the link is not
 * checked here. Weight and percent are optional, which keeps a box without a value apart from one
 * holding 0.
 */
#pragma once

#include "domain/model/docs/doc_model.h"

// `weight` is the box's share of its trip's net weight; `partyId` comes only
// from the server.
#define VM_HREESTR_BOX_FIELDS(X)                                                                                       \
    VM_DOC_BASE_FIELDS(X)                                                                                              \
    X(qint64, zskId, {}, copy)                                                                                         \
    X(qint64, jurpersonId, {}, copy)                                                                                   \
    X(qint64, parentLocalId, {}, copy)                                                                                 \
    X(qint64, number, {}, copy)                                                                                        \
    X(qint64, harvLotId, {}, copy)                                                                                     \
    X(qint64, typeId, {}, copy)                                                                                        \
    X(std::optional<double>, weight, {}, copy)                                                                         \
    X(std::optional<qint64>, percent, {}, copy)                                                                        \
    X(std::optional<qint64>, partyId, {}, copy)                                                                        \
    X(std::optional<QString>, error, {}, copy)                                                                         \
    X(bool, signDel, false, copy)                                                                                      \
    X(std::optional<vm::DateTime>, changeTimestamp, {}, copy)                                                          \
    X(std::optional<vm::DateTime>, createTimestamp, {}, copy)

namespace vm {

// A numbered box of a trip, filled to `percent`.
struct HreestrBoxModel final {
    // Nothing here ties `weight` to `percent` or to the trip's net weight: code that changes one
    // has to bring the others into line itself. Comparison takes in the listed fields down to the
    // error text and time stamps, so two boxes alike in number, lot and weight still differ when
    // only `changeTimestamp` does.
    VM_FIELDS(VM_HREESTR_BOX_FIELDS)
    VM_COPY_WITH(HreestrBoxModel, VM_HREESTR_BOX_FIELDS)
    VM_JSON(HreestrBoxModel)
    bool operator==(const HreestrBoxModel &) const = default;
};

} // namespace vm
