#pragma once

#include "domain/enums/connection_status.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>

namespace vm {

// The result of the last connection check: a weight only after a successful one.
struct WeighingConnectionStatus {
    ConnectionStatus status = ConnectionStatus::error;
    std::optional<double> weight;

    bool operator==(const WeighingConnectionStatus &) const = default;
};

// What the user is told a scale failure was; each has its own text, in this
// order. The data layer's own kinds are numbered apart from these.
enum class WeighingFailureKind { noResponse = 0, pathNotExists = 1, pathNotAvailable = 2, parseFailure = 3 };
inline int indexOf(WeighingFailureKind kind) { return static_cast<int>(kind); }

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
    // The kind of a failure of the weighing layer; none for any other error.
    virtual std::optional<WeighingFailureKind> failureKindOf(const std::exception_ptr &) const { return std::nullopt; }
    // The failure's own words ("COM порт COM9 отсутствует в списке доступных!"); empty when it has none.
    virtual QString failureMessage(const std::exception_ptr &) const { return {}; }
    // True for a reading the scale gave and the weighing layer refused (a
    // weight beyond the scale's range): the scale answers, its weight is not taken.
    virtual bool isRefusedReading(const std::exception_ptr &) const { return false; }
};

} // namespace vm
