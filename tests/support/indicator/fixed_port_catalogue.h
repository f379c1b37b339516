#pragma once

#include "device_connection/serial_port/serial_port.h"

namespace vm::test {

// A port catalogue that lists what the test tells it, e.g. the path of a
// simulated indicator's pseudo-terminal. Controls: ports (names), infos.
class FixedPortCatalogue final : public SerialPortCatalogue {
public:
    explicit FixedPortCatalogue(QStringList names = {}) : ports(std::move(names)) {}
    QStringList availablePorts() const override { return ports; }
    QList<PortInfo> getPortsWithFullMessages() const override { return infos; }

    QStringList ports;
    QList<PortInfo> infos;
};

} // namespace vm::test
