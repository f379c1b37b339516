#include "data/repository/weighing/weighing_repository_impl.h"

#include "data/source/remote/periphery/weighing/weighing_service.h"

namespace vm {

WeighingRepositoryImpl::WeighingRepositoryImpl(std::shared_ptr<WeighingService> service)
    : m_service(std::move(service))
{
}

QCoro::Task<> WeighingRepositoryImpl::getWeightRequest()
{
    m_service->refresh();
    co_return;
}

QCoro::Task<> WeighingRepositoryImpl::checkConnectionRequest()
{
    m_service->checkConnection();
    co_return;
}

QCoro::Task<> WeighingRepositoryImpl::realoadSettings()
{
    m_service->realoadSettings();
    co_return;
}

Obs<double> &WeighingRepositoryImpl::weightStream()
{
    return m_service->weight();
}

Obs<WeighingConnectionStatus> &WeighingRepositoryImpl::statusStream()
{
    return m_service->connectionStatus();
}

std::exception_ptr WeighingRepositoryImpl::lastException() const
{
    return m_service->lastException();
}

} // namespace vm
