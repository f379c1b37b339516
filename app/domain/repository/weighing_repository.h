#pragma once

#include "domain/enums/connection_status.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace vm {

// The result of the last connection check: a weight only after a successful one.
struct WeighingConnectionStatus {
    ConnectionStatus status = ConnectionStatus::error;
    std::optional<double> weight;

    bool operator==(const WeighingConnectionStatus &) const = default;
};

// The scale, as the user-interface thread sees it. Requests complete once
// handed to the scale's worker; their results arrive later, only through the
// observable values.
class WeighingRepository {
public:
    virtual ~WeighingRepository() = default;

    // The weight arrives on weightStream.
    virtual QCoro::Task<> getWeightRequest() = 0;
    // The answer arrives on statusStream.
    virtual QCoro::Task<> checkConnectionRequest() = 0;
    // Hands the current settings to the worker, which rebuilds its line from them.
    virtual QCoro::Task<> realoadSettings() = 0;

    // Every delivered weight is an event, also one equal to the last.
    virtual Obs<double> &weightStream() = 0;
    virtual Obs<WeighingConnectionStatus> &statusStream() = 0;
    // The last failure the worker reported; none at first. A successful
    // request does not clear it.
    virtual std::exception_ptr lastException() const = 0;
};

} // namespace vm
