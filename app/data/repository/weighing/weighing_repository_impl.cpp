/*
 * Passes scale requests and streams on to the weighing service and translates its exceptions for
 * the domain layer. Requests return no reading: weights and connection states arrive through the
 * two streams, and a failure is fetched with lastException(). That pointer can then be handed to
 * the three classifying methods, which work on their argument alone.
 */
#include "data/repository/weighing/weighing_repository_impl.h"

#include "data/source/remote/periphery/weighing/weighing_exception.h"
#include "data/source/remote/periphery/weighing/weighing_service.h"
#include "device_connection/errors.h"

namespace vm {

WeighingRepositoryImpl::WeighingRepositoryImpl(std::shared_ptr<WeighingService> service)
    : m_service(std::move(service))
{
}

QCoro::Task<> WeighingRepositoryImpl::getWeightRequest()
{
    // The task carries no weight and finishes once refresh() returns; an exception thrown by the
    // call is kept in the task and reaches whoever awaits it.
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

std::optional<WeighingFailureKind> WeighingRepositoryImpl::failureKindOf(const std::exception_ptr &e) const
{
    if (!e)
        return std::nullopt;
    // An exception_ptr shows its type only when rethrown, so the throw stays inside this function.
    // Anything that is no WeighingException ends at the last return, without a kind.
    try {
        std::rethrow_exception(e);
    } catch (const WeighingException &w) {
        switch (w.type()) {
        case WeighingExceptionType::noResponse: return WeighingFailureKind::noResponse;
        case WeighingExceptionType::spNotExists: return WeighingFailureKind::pathNotExists;
        case WeighingExceptionType::failure: return WeighingFailureKind::parseFailure;
        }
    } catch (...) {
    }
    return std::nullopt;
}

QString WeighingRepositoryImpl::failureMessage(const std::exception_ptr &e) const
{
    if (!e)
        return {};
    try {
        std::rethrow_exception(e);
    } catch (const WeighingException &w) {
        return w.message();
    } catch (const WeightOutOfRange &refused) {
        return refused.message();
    } catch (...) {
    }
    // Reached for exceptions of other types, which give the same empty text as a null pointer.
    return {};
}

bool WeighingRepositoryImpl::isRefusedReading(const std::exception_ptr &e) const
{
    if (!e)
        return false;
    try {
        std::rethrow_exception(e);
    } catch (const WeightOutOfRange &) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace vm
