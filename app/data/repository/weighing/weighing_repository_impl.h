/*
 * Declares the domain's view of the scale as a thin layer that holds nothing but the shared
 * weighing service, so streams and the last failure are the service's own state.
 */
#pragma once

#include "domain/repository/weighing_repository.h"

#include <memory>

namespace vm {

class WeighingService;

// The scale for the domain layer, over the weighing service.
class WeighingRepositoryImpl final : public WeighingRepository {
public:
    explicit WeighingRepositoryImpl(std::shared_ptr<WeighingService> service);

    QCoro::Task<> getWeightRequest() override;
    QCoro::Task<> checkConnectionRequest() override;
    QCoro::Task<> realoadSettings() override;

    Obs<double> &weightStream() override;
    Obs<WeighingConnectionStatus> &statusStream() override;
    std::exception_ptr lastException() const override;
    std::optional<WeighingFailureKind> failureKindOf(const std::exception_ptr &e) const override;
    QString failureMessage(const std::exception_ptr &e) const override;
    bool isRefusedReading(const std::exception_ptr &e) const override;

private:
    // Must not be null: requests, streams and lastException() dereference it without a check.
    std::shared_ptr<WeighingService> m_service;
};

} // namespace vm
