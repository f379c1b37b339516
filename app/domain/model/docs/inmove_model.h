/*
 * Holds an internal movement and its boxes as two value records, each with its members, copy
 * operation and JSON form driven by a single field list. A list row gives the type, name, starting
 * value and copy mark of one field. Both lists open with VM_DOC_BASE_FIELDS, which supplies the
 * four members that the DocumentModel concept asks for. A box names its movement by parentLocalId,
 * while the movement has no member for its boxes, so copying or comparing a movement takes no
 * account of them. The lists state no rule between fields: keeping related values in step is up to
 * the code that fills them.
 */
#pragma once

#include "domain/model/docs/doc_model.h"

// Goods moved within the site, from one store and cell to another.
#define VM_INMOVE_FIELDS(X)                                                                                            \
    VM_DOC_BASE_FIELDS(X)                                                                                              \
    X(qint64, docType, {}, copy)                                                                                       \
    X(vm::DateTime, docDate, {}, copy)                                                                                 \
    X(QString, docPref, {}, copy)                                                                                      \
    X(qint64, docNum, {}, copy)                                                                                        \
    X(std::optional<qint64>, materialId, {}, copy)                                                                     \
    X(std::optional<qint64>, dicmountId, {}, copy)                                                                     \
    X(std::optional<qint64>, stFromId, {}, copy)                                                                       \
    X(std::optional<qint64>, cellFrom, {}, copy)                                                                       \
    X(std::optional<qint64>, stoperFromId, {}, copy)                                                                   \
    X(std::optional<qint64>, stToId, {}, copy)                                                                         \
    X(std::optional<qint64>, cellTo, {}, copy)                                                                         \
    X(std::optional<qint64>, stoperToId, {}, copy)                                                                     \
    X(qint64, jurpersonId, {}, copy)                                                                                   \
    X(qint64, zskFromId, {}, copy)                                                                                     \
    X(qint64, zskToId, {}, copy)                                                                                       \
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
    X(std::optional<qint64>, partyId, {}, copy)                                                                        \
    X(std::optional<qint64>, partyLocalId, {}, copy)                                                                   \
    X(std::optional<qint64>, partyFondId, {}, copy)                                                                    \
    X(std::optional<qint64>, partyAgnId, {}, copy)                                                                     \
    X(std::optional<qint64>, dreestrLocalId, {}, copy)                                                                 \
    X(std::optional<qint64>, ireestrLocalId, {}, copy)                                                                 \
    X(qint64, wshiftId, {}, copy)                                                                                      \
    X(qint64, userId, {}, copy)                                                                                        \
    X(std::optional<qint64>, prodOrderId, {}, copy)                                                                    \
    X(std::optional<qint64>, prodOrderOutId, {}, copy)                                                                 \
    X(std::optional<qint64>, harvLotId, {}, copy)                                                                      \
    X(bool, introduceStatus, false, copy)                                                                              \
    X(std::optional<vm::DateTime>, introduceTimestamp, {}, copy)                                                       \
    X(std::optional<QString>, error, {}, copy)                                                                         \
    X(std::optional<vm::DateTime>, lockDate, {}, copy)                                                                 \
    X(bool, signDel, false, copy)                                                                                      \
    X(bool, switchToBox, false, copy)                                                                                  \
    X(std::optional<QString>, weightComment, {}, copy)                                                                 \
    X(std::optional<qint64>, chUserWeightCommentId, {}, copy)                                                          \
    X(std::optional<vm::DateTime>, createTimestamp, {}, copy)                                                          \
    X(std::optional<vm::DateTime>, changeTimestamp, {}, copy)

// One box an internal movement carries. The change time comes before the
// creation time here, unlike the movement itself.
#define VM_INMOVE_BOX_FIELDS(X)                                                                                        \
    VM_DOC_BASE_FIELDS(X)                                                                                              \
    X(qint64, parentLocalId, {}, copy)                                                                                 \
    X(std::optional<qint64>, partyId, {}, copy)                                                                        \
    X(qint64, boxNumber, {}, copy)                                                                                     \
    X(std::optional<QString>, error, {}, copy)                                                                         \
    X(bool, signDel, false, copy)                                                                                      \
    X(std::optional<vm::DateTime>, changeTimestamp, {}, copy)                                                          \
    X(std::optional<vm::DateTime>, createTimestamp, {}, copy)

namespace vm {

// Internal movement. One converted from a server answer is closed and holds
// its registries' server ids in dreestrLocalId and ireestrLocalId until the
// download synchronisation maps them.
struct InmoveModel final {
    // A new movement has id -1 and status draft. Required numbers such as docNum or jurpersonId
    // start at 0, so an unset one looks like a real 0, whereas an optional weight tells unknown
    // (empty) from 0.0. The three weights are stored separately: with brutto 30, tara 10 and netto
    // 20, a copy given only brutto 31 still has netto 20, so pass the new netto too. In a copy,
    // std::nullopt clears an optional field such as lockDate, but leaves signDel or docNum
    // unchanged. DocPreviewModel reads lockDate, signDel and error by these names.
    VM_FIELDS(VM_INMOVE_FIELDS)
    VM_COPY_WITH(InmoveModel, VM_INMOVE_FIELDS)
    VM_JSON(InmoveModel)
    bool operator==(const InmoveModel &) const = default;
};

// A box has a deletion mark and an error text but no lock date, so it cannot become a row of the
// all-documents list: DocPreviewModel::fromDoc throws for it and names InmoveBoxModel in the
// message. Equality compares every member, the base fields and both times included. A box not yet
// stored, with id -1, therefore differs from its stored copy with id 5 even when parent, number
// and party agree; to find the same box again, compare the identifying fields instead of whole
// records.
struct InmoveBoxModel final {
    // The two times at the end have the same type, so values given by position in the movement's
    // order would compile and silently swap creation and change; name the fields when filling a
    // box. parentLocalId starts at 0, not at the -1 that marks an unstored document in id, so a
    // test for -1 does not find a box whose parent was never set. boxNumber starts at 0 in the
    // same way, while an absent partyId is empty and can be told from any real id.
    VM_FIELDS(VM_INMOVE_BOX_FIELDS)
    VM_COPY_WITH(InmoveBoxModel, VM_INMOVE_BOX_FIELDS)
    VM_JSON(InmoveBoxModel)
    bool operator==(const InmoveBoxModel &) const = default;
};

} // namespace vm
