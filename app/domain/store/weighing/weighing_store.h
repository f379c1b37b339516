#pragma once

#include "domain/repository/weighing_repository.h"

#include <memory>

namespace vm {

// The pages' one way to the scale: the weighing form asks for a weight, the
// settings page checks the connection and shows its status and last failure.
class WeighingStore final {
public:
    explicit WeighingStore(std::shared_ptr<WeighingRepository> repository) : m_repository(std::move(repository)) {}

    QCoro::Task<> getWeightRequest() { return m_repository->getWeightRequest(); }
    QCoro::Task<> checkConnectionRequest() { return m_repository->checkConnectionRequest(); }

    // The same objects for the service's whole life.
    Obs<double> &weightStream() { return m_repository->weightStream(); }
    Obs<WeighingConnectionStatus> &statusStream() { return m_repository->statusStream(); }
    std::exception_ptr lastException() const { return m_repository->lastException(); }
    std::optional<WeighingFailureKind> failureKindOf(const std::exception_ptr &e) const
    {
        return m_repository->failureKindOf(e);
    }
    QString failureMessage(const std::exception_ptr &e) const { return m_repository->failureMessage(e); }
    bool isRefusedReading(const std::exception_ptr &e) const { return m_repository->isRefusedReading(e); }

private:
    std::shared_ptr<WeighingRepository> m_repository;
};

} // namespace vm
