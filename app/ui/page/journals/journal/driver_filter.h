#pragma once
// The driver filter of a document journal: the drivers of its documents, the
// known ones apart from the new ones not sent yet, and the driver chosen,
// whose documents alone the journal then lists. A new document of a chosen
// driver starts from that driver's newest one.
//
// Usage: after each load the journal calls `regroup(docs, session)`; the
// panel's tap calls `choose`; the journal lists the documents `shows` keeps.

#include "domain/model/reference/driver_model.h"
#include "ui/page/doc_core/vehicle_set.h"
#include "ui/page/journals/journal/journal_core.h"
#include "ui/page/journals/journal/journal_session.h"
#include "utils/obs.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace vm::journal {

class DriverFilter final {
public:
    ObsList<DriverModel> drivers;
    ObsList<DriverModel> newDrivers;
    Obs<std::optional<DriverModel>> activeDriver;
    Obs<std::optional<DriverModel>> activeNewDriver;

    // The documents one per driver (in list order), and their drivers as the
    // filter offers them.
    template <typename List>
    std::vector<typename List::value_type> regroup(const List &docs, const JournalSession &session)
    {
        std::vector<typename List::value_type> grouped = groupByDriver(docs);
        std::vector<DriverModel> known;
        std::vector<DriverModel> fresh;
        for (const auto &m : grouped) {
            if (const DriverModel *d = findIn(listOf(session.driverList), m.driverId))
                known.push_back(*d);
            else if (const DriverModel *n = findIn(listOf(session.unsentNewDriverList), m.driverLocalId))
                fresh.push_back(*n);
        }
        drivers.assign(std::move(known));
        newDrivers.assign(std::move(fresh));
        return grouped;
    }

    void choose(std::optional<DriverModel> driver, std::optional<DriverModel> newDriver)
    {
        activeDriver.set(std::move(driver));
        activeNewDriver.set(std::move(newDriver));
    }
    bool chosen() const { return activeDriver.value() || activeNewDriver.value(); }

    // Whether the document is listed under the choice: a known driver's by
    // its id, else a new driver's by its local id; every one without a choice.
    template <typename Doc>
    bool shows(const Doc &m) const
    {
        const std::optional<DriverModel> &driver = activeDriver.value();
        const std::optional<DriverModel> &newDriver = activeNewDriver.value();
        if (driver && !(m.driverId && *m.driverId == driver->id))
            return false;
        if (!driver && newDriver && !(m.driverLocalId && *m.driverLocalId == newDriver->id))
            return false;
        return true;
    }

    // The newest (by gross date) of `docs` with exactly these drivers; a
    // document without a gross date keeps its place. None when there is none.
    template <typename Doc>
    static std::optional<Doc> latestOf(std::vector<const Doc *> docs, const std::optional<DriverModel> &driver,
                                       const std::optional<DriverModel> &newDriver)
    {
        std::stable_sort(docs.begin(), docs.end(), [](const Doc *a, const Doc *b) {
            return a->bruttoDate && b->bruttoDate && *b->bruttoDate < *a->bruttoDate;
        });
        for (const Doc *m : docs) {
            if (sameChoice(m->driverId, driver) && sameChoice(m->driverLocalId, newDriver))
                return *m;
        }
        return std::nullopt;
    }
};

} // namespace vm::journal
