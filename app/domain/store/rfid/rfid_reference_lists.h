#pragma once

#include "domain/model/reference/driver_model.h"
#include "domain/model/reference/tech_model.h"

#include <vector>

namespace vm {

// The reference lists an RFID read is resolved against, as the session's
// store holds them in memory: drivers, vehicles and trailers.
class RfidReferenceLists {
public:
    virtual ~RfidReferenceLists() = default;

    virtual std::vector<DriverModel> drivers() const = 0;
    virtual std::vector<TechModel> transports() const = 0;
    virtual std::vector<TechModel> trailers() const = 0;
};

} // namespace vm
