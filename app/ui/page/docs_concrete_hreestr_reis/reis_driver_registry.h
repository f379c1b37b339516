#pragma once

#include "domain/model/registry/hreestr_reis_model.h"
#include "utils/date_time.h"

#include <optional>

namespace vm {

class WpCollectionsRepository;
class WpSysStore;

// The driver registry a harvest trip belongs to. Printing the trip's SP-310
// sheet attaches it: to the driver registry of a sibling trip of its harvest
// registry with the same driver and carrier, else to a new closed driver
// registry under the next free number. A correction that changes the
// driver, the carrier or the harvest registry of an attached trip detaches
// it. Both are records the short send takes to the server.
class ReisDriverRegistry final {
public:
    ReisDriverRegistry(WpCollectionsRepository &repo, WpSysStore &numbering);
    ReisDriverRegistry(const ReisDriverRegistry &) = delete;
    ReisDriverRegistry &operator=(const ReisDriverRegistry &) = delete;

    // The trip is attached, or on its way to a driver registry: its sheet was printed.
    bool printed(qint64 tripLocalId) const;

    struct Attached {
        qint64 registryId = -1;   // the driver registry's local id; -1: nothing attached now
        bool made = false;        // a new driver registry was made for it
    };
    // Attaches the stored trip unless it is attached or on its way already.
    // A new registry is stated for the legal person `jurpersonId`. Fails
    // with the store's error (no harvest registry, no number left).
    Attached attach(const HreestrReisModel &stored, std::optional<qint64> jurpersonId, const DateTime &now);

    // Detaches `model` (cleared of its driver registry) when the correction
    // from `before` changed its driver or carrier, or `moved` it to another
    // harvest registry, and it is attached or on its way.
    void detachOnCorrection(HreestrReisModel &model, const HreestrReisModel &before, bool moved);

private:
    WpCollectionsRepository &m_repo;
    WpSysStore &m_numbering;
};

} // namespace vm
