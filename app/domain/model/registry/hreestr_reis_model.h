/*
 * Describes one delivery through a single field list that feeds the members, the copying and the
 * JSON, so a field is added or removed there and nowhere else. Much of the list is optional, so a
 * trip can exist before its vehicle, driver, weights or lot are known, and an empty value stays
 * apart from 0. The vehicle, trailer, driver and both weighings each carry an input type beside
 * the value, and the two weighings a date as well. The registry and the driver registry are each
 * referred to by two optional ids, a plain one and a local one, and either may be empty.
 */
#pragma once

#include "domain/model/docs/doc_model.h"

// `partyId`, `cellToId`, `introduceStatus` and `introduceTimestamp` come only
// from the server: a trip read back from the local table has none of them.
#define VM_HREESTR_REIS_FIELDS(X)                                                                                      \
    VM_DOC_BASE_FIELDS(X)                                                                                              \
    X(QString, barcode, {}, copy)                                                                                      \
    X(qint64, zskId, {}, copy)                                                                                         \
    X(qint64, jurpersonId, {}, copy)                                                                                   \
    X(std::optional<qint64>, parentId, {}, copy)                                                                       \
    X(std::optional<qint64>, parentLocalId, {}, copy)                                                                  \
    X(std::optional<qint64>, partyId, {}, copy)                                                                        \
    X(std::optional<qint64>, partyFondId, {}, copy)                                                                    \
    X(std::optional<qint64>, partyAgnId, {}, copy)                                                                     \
    X(std::optional<qint64>, transportId, {}, copy)                                                                    \
    X(std::optional<vm::InputType>, transportInputType, {}, copy)                                                      \
    X(std::optional<qint64>, trailerId, {}, copy)                                                                      \
    X(std::optional<vm::InputType>, trailerInputType, {}, copy)                                                        \
    X(std::optional<qint64>, driverId, {}, copy)                                                                       \
    X(std::optional<vm::InputType>, driverInputType, {}, copy)                                                         \
    X(std::optional<qint64>, driverLocalId, {}, copy)                                                                  \
    X(std::optional<qint64>, storageId, {}, copy)                                                                      \
    X(std::optional<qint64>, cellToId, {}, copy)                                                                       \
    X(std::optional<double>, brutto, {}, copy)                                                                         \
    X(std::optional<vm::InputType>, bruttoInputType, {}, copy)                                                         \
    X(std::optional<vm::DateTime>, bruttoDate, {}, copy)                                                               \
    X(std::optional<qint64>, taraLocalId, {}, copy)                                                                    \
    X(std::optional<double>, tara, {}, copy)                                                                           \
    X(std::optional<vm::InputType>, taraInputType, {}, copy)                                                           \
    X(std::optional<vm::DateTime>, taraDate, {}, copy)                                                                 \
    X(std::optional<double>, netto, {}, copy)                                                                          \
    X(std::optional<qint64>, materialId, {}, copy)                                                                     \
    X(std::optional<qint64>, harvLotId, {}, copy)                                                                      \
    X(qint64, dicmountId, {}, copy)                                                                                    \
    X(bool, introduceStatus, false, copy)                                                                              \
    X(std::optional<vm::DateTime>, introduceTimestamp, {}, copy)                                                       \
    X(std::optional<qint64>, dreestrId, {}, copy)                                                                      \
    X(std::optional<qint64>, dreestrLocalId, {}, copy)                                                                 \
    X(bool, signNight, false, copy)                                                                                    \
    X(std::optional<qint64>, prodOrderId, {}, copy)                                                                    \
    X(std::optional<QString>, error, {}, copy)                                                                         \
    X(std::optional<vm::DateTime>, lockDate, {}, copy)                                                                 \
    X(bool, signDel, false, copy)                                                                                      \
    X(vm::DateTime, createTimestamp, {}, copy)                                                                         \
    X(std::optional<vm::DateTime>, changeTimestamp, {}, copy)                                                          \
    X(std::optional<qint64>, wpId, {}, copy)                                                                           \
    X(bool, switchToBox, false, copy)                                                                                  \
    X(std::optional<QString>, weightComment, {}, copy)                                                                 \
    X(std::optional<qint64>, chUserWeightCommentId, {}, copy)

namespace vm {

// One vehicle's delivery from the fields, recorded in a harvest registry.
// With `switchToBox` its load is recorded as boxes that share its net weight.
struct HreestrReisModel final {
    // The record only stores weights and works nothing out: with `brutto` 20, `tara` 8 and `netto`
    // 12, a trip holding `tara` 9 and `netto` 12 is accepted just as well, so code that changes a
    // weighing must set `netto` too. The same goes for pairs such as `tara` with `taraInputType`
    // and `taraDate`, which nothing here keeps together. Comparison covers the listed fields,
    // including those that come only from the server, so a trip received with a `partyId` is not
    // equal to the same trip read back from the local table. `createTimestamp` is not optional
    // here, unlike in a box or a container group.
    VM_FIELDS(VM_HREESTR_REIS_FIELDS)
    VM_COPY_WITH(HreestrReisModel, VM_HREESTR_REIS_FIELDS)
    VM_JSON(HreestrReisModel)
    bool operator==(const HreestrReisModel &) const = default;
};

} // namespace vm
