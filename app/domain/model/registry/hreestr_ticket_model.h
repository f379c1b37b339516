/*
 * Holds one ticket as a plain value whose members, copyWith and JSON conversion all come from a
 * single field list, so a row added there reaches all three together. Each row gives a type, a
 * name, a starting value and how copyWith treats the field; the fields shared by documents come
 * first. Optional rows can say "not set", while a plain qint64 such as `driverId` starts at 0 and
 * has no empty state.
 */
#pragma once

#include "domain/model/docs/doc_model.h"

// `culcWeight` is the ticket's share of its trip's net weight, set by the
// weight allocation; a new ticket starts at 0. `talonNumbNew` comes only from
// the server.
#define VM_HREESTR_TICKET_FIELDS(X)                                                                                    \
    VM_DOC_BASE_FIELDS(X)                                                                                              \
    X(qint64, zskId, {}, copy)                                                                                         \
    X(qint64, jurpersonId, {}, copy)                                                                                   \
    X(std::optional<qint64>, parentLocalId, {}, copy)                                                                  \
    X(std::optional<qint64>, fieldId, {}, copy)                                                                        \
    X(std::optional<qint64>, techId, {}, copy)                                                                         \
    X(qint64, driverId, {}, copy)                                                                                      \
    X(std::optional<double>, bunkerFill, {}, copy)                                                                     \
    X(std::optional<double>, culcWeight, 0.0, copy)                                                                    \
    X(std::optional<qint64>, talonNumb, {}, copy)                                                                      \
    X(std::optional<QString>, talonNumbNew, {}, copy)                                                                  \
    X(std::optional<qint64>, bDriverId, {}, copy)                                                                      \
    X(std::optional<vm::DateTime>, unloadDate, {}, copy)                                                               \
    X(std::optional<QString>, snote, {}, copy)                                                                         \
    X(std::optional<QString>, error, {}, copy)                                                                         \
    X(std::optional<vm::DateTime>, lockDate, {}, copy)                                                                 \
    X(bool, signDel, false, copy)                                                                                      \
    X(std::optional<vm::DateTime>, changeTimestamp, {}, copy)

namespace vm {

// A combine harvester's unloading ticket of a trip.
struct HreestrTicketModel final {
    // The defaulted equality compares all members the list produces, the shared document fields
    // included. Two tickets that agree in everything but `changeTimestamp` are therefore unequal.
    // An optional holding a value never equals an empty one: a new ticket, with `culcWeight` 0.0,
    // differs from the same ticket with `culcWeight` empty, while two empty ones match. Weights
    // are compared exactly, with no tolerance.
    VM_FIELDS(VM_HREESTR_TICKET_FIELDS)
    VM_COPY_WITH(HreestrTicketModel, VM_HREESTR_TICKET_FIELDS)
    VM_JSON(HreestrTicketModel)
    bool operator==(const HreestrTicketModel &) const = default;
};

} // namespace vm
