#pragma once
// The forming of the driver registries of a harvest registry's trips: one
// closed registry per owner of the trips, numbered from the driver
// registries' numbering, unless a trip of that owner is already in one; every
// trip not yet in a registry is linked to its owner's. Each owner's registry,
// its number and its links are written in one transaction.

#include "domain/model/registry/hreestr_model.h"
#include "domain/model/registry/hreestr_reis_model.h"
#include "utils/date_time.h"

#include <vector>

namespace vm {

class WpDocsStore;
class WpSysStore;
struct JournalSession;

// Whether the trip is in a driver registry (sent or local).
bool tripInDriverRegistry(const HreestrReisModel &trip);

struct DriverRegistryForming {
    WpDocsStore &docs;
    WpSysStore &numbers;
    const JournalSession &session;
    const HreestrModel &reestr;
    DateTime now;

    // Throws on a failed write; the owners formed before it stay formed.
    void run(const std::vector<HreestrReisModel> &trips) const;
};

} // namespace vm
