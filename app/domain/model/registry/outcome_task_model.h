/*
 * Holds one shipment order as a plain value; the field list is the single source for its members,
 * its copyWith and its JSON conversion. A row marked `copy` can be replaced when a changed copy is
 * made, while the one marked `fixed` keeps what it was built with, so another `zskToId` takes a
 * newly constructed order. Removing or renaming a row changes the members and the JSON conversion
 * in one step, so code that uses either has to follow.
 */
#pragma once

#include "domain/model/docs/doc_model.h"

// The server's number is never set here. The receiving site is fixed at
// construction. A `prodOrderId` marks a shipment from production.
#define VM_OUTCOME_TASK_FIELDS(X)                                                                                      \
    VM_DOC_BASE_FIELDS(X)                                                                                              \
    X(std::optional<qint64>, docType, {}, copy)                                                                        \
    X(vm::DateTime, docDate, {}, copy)                                                                                 \
    X(std::optional<QString>, docPref, {}, copy)                                                                       \
    X(std::optional<qint64>, docNum, {}, copy)                                                                         \
    X(qint64, materialId, {}, copy)                                                                                    \
    X(qint64, partyFondId, {}, copy)                                                                                   \
    X(qint64, partyAgnId, {}, copy)                                                                                    \
    X(std::optional<qint64>, zskFromId, {}, copy)                                                                      \
    X(std::optional<qint64>, agnToId, {}, copy)                                                                        \
    X(std::optional<qint64>, zskToId, {}, fixed)                                                                       \
    X(std::optional<qint64>, cargoPointFromId, {}, copy)                                                               \
    X(std::optional<qint64>, cargoPointToId, {}, copy)                                                                 \
    X(std::optional<qint64>, faceaccId, {}, copy)                                                                      \
    X(std::optional<qint64>, payerId, {}, copy)                                                                        \
    X(std::optional<QString>, declarationNumb, {}, copy)                                                               \
    X(std::optional<qint64>, prodOrderId, {}, copy)                                                                    \
    X(bool, locked, false, copy)                                                                                       \
    X(std::optional<vm::DateTime>, lockDate, {}, copy)                                                                 \
    X(std::optional<QString>, error, {}, copy)                                                                         \
    X(std::optional<vm::DateTime>, createTimestamp, {}, copy)                                                          \
    X(std::optional<vm::DateTime>, changeTimestamp, {}, copy)

namespace vm {

// A shipment order: the planned shipment of a material of one party, from
// which shipments are made.
struct OutcomeTaskModel final {
    // The type itself ties no fields together. `agnToId` and `zskToId` are independent optionals,
    // so one, both or neither may be filled, and `locked` can be true while `lockDate` is empty;
    // code that needs such pairs to agree has to set them together. `materialId`, `partyFondId`
    // and `partyAgnId` are plain numbers that start at 0, so nothing marks them as still unset.
    // Equality covers all the fields, timestamps included.
    VM_FIELDS(VM_OUTCOME_TASK_FIELDS)
    VM_COPY_WITH(OutcomeTaskModel, VM_OUTCOME_TASK_FIELDS)
    VM_JSON(OutcomeTaskModel)
    bool operator==(const OutcomeTaskModel &) const = default;
};

} // namespace vm
