/*
 * Describes a shipment document through one macro list, which feeds the members, the copy-with
 * support and the JSON form, so a field added to the list reaches all three together. An entry
 * gives the type, the name and the default value, and the shared document fields come first. The
 * list is one logical line joined by backslashes: a // comment inside it would swallow the entries
 * after it, and a type with a bare comma, such as a two-argument template, would be split into two
 * macro arguments. The types carry the vm:: prefix, so they resolve wherever the list is expanded.
 */
#pragma once

#include "domain/model/docs/doc_model.h"

// A vehicle leaving the site with a load, possibly against a shipment order,
// possibly split off another shipment because of an overload.
#define VM_OUTCOME_FIELDS(X)                                                                                           \
    VM_DOC_BASE_FIELDS(X)                                                                                              \
    X(QString, barcode, {}, copy)                                                                                      \
    X(qint64, docType, {}, copy)                                                                                       \
    X(vm::DateTime, docDate, {}, copy)                                                                                 \
    X(QString, docPref, {}, copy)                                                                                      \
    X(qint64, docNum, {}, copy)                                                                                        \
    X(std::optional<QString>, ttnNumber, {}, copy)                                                                     \
    X(std::optional<qint64>, materialId, {}, copy)                                                                     \
    X(bool, materialIsGOST, false, copy)                                                                               \
    X(std::optional<qint64>, dicmountId, {}, copy)                                                                     \
    X(std::optional<qint64>, stFromId, {}, copy)                                                                       \
    X(std::optional<qint64>, cellFromId, {}, copy)                                                                     \
    X(std::optional<qint64>, stoperId, {}, copy)                                                                       \
    X(std::optional<qint64>, agnFromId, {}, copy)                                                                      \
    X(std::optional<qint64>, agnToId, {}, copy)                                                                        \
    X(qint64, jurpersonFromId, {}, copy)                                                                               \
    X(std::optional<qint64>, zskFromId, {}, copy)                                                                      \
    X(std::optional<qint64>, zskToId, {}, copy)                                                                        \
    X(std::optional<qint64>, cargoPointFromId, {}, copy)                                                               \
    X(std::optional<qint64>, cargoPointToId, {}, copy)                                                                 \
    X(std::optional<qint64>, transportId, {}, copy)                                                                    \
    X(std::optional<vm::InputType>, transportInputType, {}, copy)                                                      \
    X(std::optional<qint64>, trailerId, {}, copy)                                                                      \
    X(std::optional<vm::InputType>, trailerInputType, {}, copy)                                                        \
    X(std::optional<qint64>, driverId, {}, copy)                                                                       \
    X(std::optional<vm::InputType>, driverInputType, {}, copy)                                                         \
    X(std::optional<qint64>, driverLocalId, {}, copy)                                                                  \
    X(std::optional<double>, brutto, {}, copy)                                                                         \
    X(std::optional<vm::InputType>, bruttoInputType, {}, copy)                                                         \
    X(std::optional<vm::DateTime>, bruttoDate, {}, copy)                                                               \
    X(std::optional<double>, tara, {}, copy)                                                                           \
    X(std::optional<vm::InputType>, taraInputType, {}, copy)                                                           \
    X(std::optional<qint64>, taraId, {}, copy)                                                                         \
    X(std::optional<qint64>, taraLocalId, {}, copy)                                                                    \
    X(std::optional<vm::DateTime>, taraDate, {}, copy)                                                                 \
    X(std::optional<double>, netto, {}, copy)                                                                          \
    X(bool, introduceStatus, false, copy)                                                                              \
    X(std::optional<vm::DateTime>, introduceTimestamp, {}, copy)                                                       \
    X(std::optional<qint64>, partyId, {}, copy)                                                                        \
    X(std::optional<qint64>, partyLocalId, {}, copy)                                                                   \
    X(std::optional<qint64>, partyFondId, {}, copy)                                                                    \
    X(std::optional<qint64>, partyAgnId, {}, copy)                                                                     \
    X(std::optional<qint64>, faceaccId, {}, copy)                                                                      \
    X(std::optional<qint64>, payerId, {}, copy)                                                                        \
    X(std::optional<qint64>, wshiftId, {}, copy)                                                                       \
    X(std::optional<qint64>, parentId, {}, copy)                                                                       \
    X(std::optional<qint64>, taskLocalId, {}, copy)                                                                    \
    X(std::optional<qint64>, weightUserId, {}, copy)                                                                   \
    X(std::optional<QString>, declarationNumb, {}, copy)                                                               \
    X(std::optional<qint64>, prodIncomeLocalId, {}, copy)                                                              \
    X(std::optional<qint64>, overloadLocalId, {}, copy)                                                                \
    X(bool, isOverloaded, false, copy)                                                                                 \
    X(std::optional<qint64>, personalStorageFaceaccId, {}, copy)                                                       \
    X(std::optional<qint64>, personalStorageFaceaccDeptId, {}, copy)                                                   \
    X(std::optional<qint64>, prodOrderId, {}, copy)                                                                    \
    X(std::optional<QString>, error, {}, copy)                                                                         \
    X(std::optional<vm::DateTime>, lockDate, {}, copy)                                                                 \
    X(bool, signDel, false, copy)                                                                                      \
    X(std::optional<vm::DateTime>, changeTimestamp, {}, copy)                                                          \
    X(bool, isIncomingParentOverloadDoc, false, copy)                                                                  \
    X(std::optional<QString>, weightComment, {}, copy)                                                                 \
    X(std::optional<qint64>, chUserWeightCommentId, {}, copy)

namespace vm {

// Shipment document. `introduceStatus`, `introduceTimestamp`,
// `personalStorageFaceaccDeptId` and `isIncomingParentOverloadDoc` are never
// stored; `personalStorageFaceaccDeptId` is filled only in the copy handed to
// the server converter, `isIncomingParentOverloadDoc` only on a journal's
// display copy.
struct OutcomeModel final {
    // The default {} leaves an optional empty but makes a plain qint64 zero, so an unset docNum
    // reads as 0 while an unset materialId can be told from id 0. Nothing in the struct ties the
    // weights together: setting brutto to 30 and tara to 10 leaves netto as it was, and the writer
    // must set it too. The defaulted comparison takes in the members that are never stored as
    // well, so a display copy with isIncomingParentOverloadDoc set to true is unequal to the
    // document it was copied from, even when the rest matches.
    VM_FIELDS(VM_OUTCOME_FIELDS)
    VM_COPY_WITH(OutcomeModel, VM_OUTCOME_FIELDS)
    VM_JSON(OutcomeModel)
    bool operator==(const OutcomeModel &) const = default;
};

} // namespace vm
