#pragma once

#include "domain/enums/fgis_merc_r_statuses.h"
#include "domain/enums/fgis_merc_vsd_statuses.h"
#include "domain/model/docs/doc_model.h"
#include "domain/model/reference/driver_model.h"
#include "domain/model/reference/party_model.h"

// Small records the weighing pages make and the stores keep. None of them
// enters the change log; those sent to the server have a JSON form, in which
// the sending queue keeps what a request of one carried.

// Tare weighing of a vehicle, its trailer and driver.
#define VM_TARA_FIELDS(X)                                                                                              \
    VM_DOC_BASE_FIELDS_CLOSED(X)                                                                                       \
    X(qint64, zskId, {}, fixed)                                                                                        \
    X(qint64, wshiftId, {}, copy)                                                                                      \
    X(qint64, userId, {}, copy)                                                                                        \
    X(qint64, transportId, {}, copy)                                                                                   \
    X(std::optional<vm::InputType>, transportInputType, {}, copy)                                                      \
    X(std::optional<qint64>, trailerId, {}, copy)                                                                      \
    X(std::optional<vm::InputType>, trailerInputType, {}, copy)                                                        \
    X(std::optional<qint64>, driverId, {}, copy)                                                                       \
    X(std::optional<vm::InputType>, driverInputType, {}, copy)                                                         \
    X(std::optional<qint64>, driverLocalId, {}, copy)                                                                  \
    X(vm::DateTime, wDate, {}, copy)                                                                                   \
    X(double, wVal, {}, copy)                                                                                          \
    X(std::optional<vm::InputType>, weightInputType, {}, copy)                                                         \
    X(std::optional<vm::DateTime>, whiftDate, {}, copy)                                                                \
    X(std::optional<QString>, scomment, {}, copy)

// A driver created at the weighing point, used by local id until the server's
// driver list knows it.
#define VM_NEW_DRIVER_FIELDS(X)                                                                                        \
    VM_DOC_BASE_FIELDS_CLOSED(X)                                                                                       \
    X(std::optional<qint64>, zskId, {}, fixed)                                                                         \
    X(QString, fio, {}, copy)                                                                                          \
    X(std::optional<QString>, fname, {}, copy)                                                                         \
    X(std::optional<QString>, lname, {}, copy)                                                                         \
    X(std::optional<QString>, sname, {}, copy)                                                                         \
    X(qint64, agnId, {}, copy)                                                                                         \
    X(bool, signFired, false, copy)                                                                                    \
    X(QString, licSer, {}, copy)                                                                                       \
    X(QString, licNumber, {}, copy)                                                                                    \
    X(vm::DateTime, licDate, {}, copy)                                                                                 \
    X(std::optional<QString>, keyNumb, {}, copy)                                                                       \
    X(std::optional<QString>, error, {}, copy)

// A party (lot of stored grain) created at the weighing point.
#define VM_NEW_PARTY_FIELDS(X)                                                                                         \
    VM_DOC_BASE_FIELDS_CLOSED(X)                                                                                       \
    X(qint64, zskId, {}, fixed)                                                                                        \
    X(qint64, jurpersonId, {}, copy)                                                                                   \
    X(qint64, agnId, {}, copy)                                                                                         \
    X(qint64, fondId, {}, copy)                                                                                        \
    X(vm::DateTime, incomeDate, {}, copy)                                                                              \
    X(std::optional<QString>, error, {}, copy)

// The veterinary certificate state of one shipment; not a document.
#define VM_FGIS_MERCURY_FIELDS(X)                                                                                      \
    X(qint64, id, -1, copy)                                                                                            \
    X(qint64, outcomeId, {}, copy)                                                                                     \
    X(vm::FgisMercRStatuses, regionalizationStatus, {}, copy)                                                          \
    X(std::optional<QString>, vsdUuid, {}, fixed)                                                                      \
    X(std::optional<vm::DateTime>, vsdDocDate, {}, copy)                                                               \
    X(std::optional<qint64>, prodactionCargoPointId, {}, copy)                                                         \
    X(std::optional<vm::DateTime>, prodactionDate, {}, copy)                                                           \
    X(std::optional<QString>, materialArticulNumber, {}, copy)                                                         \
    X(std::optional<vm::FgisMercVsdStatuses>, vsdStatus, {}, copy)

// A saved weight that differs from the scale's last value.
#define VM_WEIGHT_CORRECTION_FIELDS(X)                                                                                 \
    VM_DOC_BASE_FIELDS_CLOSED(X)                                                                                       \
    X(double, tWeight, {}, copy)                                                                                       \
    X(double, chWeight, {}, copy)                                                                                      \
    X(vm::DateTime, saveTimestamp, {}, copy)

namespace vm {

struct TaraModel final {
    VM_FIELDS(VM_TARA_FIELDS)
    VM_JSON(TaraModel)
    VM_COPY_WITH(TaraModel, VM_TARA_FIELDS)
    bool operator==(const TaraModel &) const = default;
};

struct NewDriverModel final {
    VM_FIELDS(VM_NEW_DRIVER_FIELDS)
    VM_JSON(NewDriverModel)
    VM_COPY_WITH(NewDriverModel, VM_NEW_DRIVER_FIELDS)
    bool operator==(const NewDriverModel &) const = default;
};

struct NewPartyModel final {
    VM_FIELDS(VM_NEW_PARTY_FIELDS)
    VM_JSON(NewPartyModel)
    VM_COPY_WITH(NewPartyModel, VM_NEW_PARTY_FIELDS)
    bool operator==(const NewPartyModel &) const = default;
};

// A driver or party made here as the reference lists show one: its local id
// as the id (the party with no number of its own, -1).
DriverModel listedDriver(const NewDriverModel &m);
PartyModel listedParty(const NewPartyModel &m);

struct FgisMercuryModel final {
    VM_FIELDS(VM_FGIS_MERCURY_FIELDS)
    VM_COPY_WITH(FgisMercuryModel, VM_FGIS_MERCURY_FIELDS)

    // What the shipment page keeps when the server has no certificate.
    static FgisMercuryModel emptyFor(qint64 outcomeLocalId) { return FgisMercuryModel{.outcomeId = outcomeLocalId}; }
    // An empty UUID text counts as no certificate.
    bool hasVsdUuid() const { return vsdUuid && !vsdUuid->isEmpty(); }

    bool operator==(const FgisMercuryModel &) const = default;
};

struct WeightCorrectionModel final {
    VM_FIELDS(VM_WEIGHT_CORRECTION_FIELDS)

    // The record for one saved weight, or none when either weight is absent
    // or the saved weight is the scale's.
    static std::optional<WeightCorrectionModel> forSavedWeight(std::optional<double> scaleWeight,
                                                               std::optional<double> savedWeight,
                                                               const DateTime &weighedAt);

    bool operator==(const WeightCorrectionModel &) const = default;
};

} // namespace vm
