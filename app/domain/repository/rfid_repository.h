#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vm {

// The identifiers of the latest RFID read, still to be resolved against the
// reference lists.
struct RfidLastData {
    std::optional<QString> driverTabnumb;
    std::optional<qint64> trailerId;
    std::optional<qint64> transportId;

    bool operator==(const RfidLastData &) const = default;
};

// The RFID reader service.
class RfidRepository {
public:
    virtual ~RfidRepository() = default;

    // One exchange with the reader; none when no reader is configured. Fails
    // on connection, time-out and answer errors.
    virtual QCoro::Task<std::optional<RfidLastData>> getLastData() = 0;
    // Takes the host, port and time-outs from the current RFID settings.
    virtual QCoro::Task<> realoadSettings() = 0;
};

} // namespace vm
