#pragma once
// Look-ups several forms make the same way.

#include "print/print_error.h"
#include "print/render/print_data_source.h"

namespace vm::form {

// The driver of the reference data, else one created here and not yet sent.
inline std::optional<DriverModel> findDriver(PrintReferences &refs, std::optional<qint64> driverId,
                                             std::optional<qint64> driverLocalId)
{
    if (auto d = firstById(refs.driverList(), driverId))
        return d;
    return firstById(refs.unsentNewDriverList(), driverLocalId);
}

// The local id of the driver registry a trip belongs to: its own link, else
// that of its latest attach record. Throws PrintError when it has neither.
inline qint64 tripDreestrId(PrintDocuments &docs, const HreestrReisModel &trip)
{
    if (trip.dreestrLocalId)
        return *trip.dreestrLocalId;
    const auto mod = docs.getModHreestrReisModDreestrFromPpu(trip.id);
    if (!mod || !mod->dreestrLocalId)
        throw PrintError(QStringLiteral("Рейс не прикреплён к реестру водителя"));
    return *mod->dreestrLocalId;
}

} // namespace vm::form
