#pragma once

#include "domain/model/reference/driver_model.h"
#include "domain/model/reference/tech_model.h"

#include <QString>

#include <optional>

namespace vm {

// One RFID read resolved against the reference lists.
struct RfidDataModel {
    std::optional<DriverModel> driver;
    std::optional<TechModel> trailer;
    std::optional<TechModel> transport;

    // "{driver: 12, transport: NULL, trailer: NULL}"
    QString toString() const;

    bool operator==(const RfidDataModel &) const = default;
};

} // namespace vm
