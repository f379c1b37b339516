/*
 * Carries settings and weight requests to a scale controller, and the outcomes back to a service,
 * as command objects. A command run on the controller produces a reply command; the reply run on
 * the service stores its values there and returns the empty command, which ends the round.
 * Failures while reading a weight are caught and travel as data in the reply, whereas a failure to
 * apply settings leaves exec() as an exception.
 */
#include "data/source/remote/periphery/weighing/weighing_commands.h"

#include "data/source/remote/periphery/weighing/weighing_controller.h"
#include "data/source/remote/periphery/weighing/weighing_exception.h"
#include "data/source/remote/periphery/weighing/weighing_service.h"

#include <stdexcept>

namespace vm {

QCoro::Task<SentCommandPtr> SetSettingsReceivedCommand::exec(WeighingController &controller)
{
    co_await controller.setSettings(m_settings);
    co_return SentCommandFactory::empty();
}

namespace {

// Neither a reading nor a failure is a valid result: getWeight() returns false without throwing
// for a mechanical platform and for a line that is not ready.
struct WeightRead {
    bool read = false;
    std::exception_ptr failure;
};

// One reading of the scale, its failure kept as the reason to report.
QCoro::Task<WeightRead> readWeight(WeighingController &controller)
{
    WeightRead result;
    try {
        result.read = co_await controller.getWeight();
    } catch (const std::logic_error &fault) {
        // Caught ahead of std::exception, its base class. It covers a read before settings were
        // given, and the controller wraps the text as a weighing failure.
        result.failure = controller.faultException(QString::fromUtf8(fault.what()), QString());
    } catch (const std::exception &) {
        // The original exception is kept, so its type and details are still there for whoever
        // rethrows it.
        result.failure = std::current_exception();
    } catch (...) {
        result.failure = std::make_exception_ptr(std::runtime_error("unknown failure on the weighing worker"));
    }
    co_return result;
}

} // namespace

// Answers with a status in each case: connected with the weight, error with the reason, or a bare
// error when the read gave neither.
QCoro::Task<SentCommandPtr> CheckConnectionReceivedCommand::exec(WeighingController &controller)
{
    const auto [read, failure] = co_await readWeight(controller);
    if (failure) {
        co_return WeighingSentCommandFactory::setConnectionStatus(
            ConnectionStatus::error, {std::nullopt, failure, WeighingReceivedCommandFactory::checkConnection()});
    }
    if (read)
        co_return WeighingSentCommandFactory::setConnectionStatus(ConnectionStatus::connected, {controller.weight(), nullptr, nullptr});
    co_return WeighingSentCommandFactory::setConnectionStatus(ConnectionStatus::error);
}

QCoro::Task<SentCommandPtr> GetWeightReceivedCommand::exec(WeighingController &controller)
{
    // A weight asked for and not read is said as a failed connection, with
    // its reason: the page where the scale button was pressed shows it.
    auto [read, failure] = co_await readWeight(controller);
    if (read)
        co_return WeighingSentCommandFactory::setWeight(controller.weight());
    // A mechanical platform has no weight to read, so its false is expected and ends in the empty
    // reply, not in an error status.
    const bool mechanical = controller.settings() && controller.settings()->weighing.platform == WeighingPlatform::mechanical;
    if (!failure && !mechanical) {
        // getWeight() swallows the exception of its reconnection attempt; the reason is picked up
        // here from where setSettings() left it.
        failure = controller.settingsFailure();
        if (!failure)   // a line that would not open gives no reason of its own
            failure = std::make_exception_ptr(WeighingException(WeighingExceptionType::noResponse, QString(),
                                                                QStringLiteral("WeighingController::getWeight")));
    }
    if (failure)
        co_return WeighingSentCommandFactory::setConnectionStatus(ConnectionStatus::error, {std::nullopt, failure, nullptr});
    co_return SentCommandFactory::empty();
}

ReceivedCommandPtr SetWeightSentCommand::exec(WeighingService &service)
{
    service.setWeight(m_weight);
    return ReceivedCommandFactory::empty();
}

ReceivedCommandPtr SetConnectionStatusSentCommand::exec(WeighingService &service)
{
    // A weight is passed on only with the connected status; with another status the service
    // receives nullopt even if the command holds a number.
    const std::optional<double> weight = m_status == ConnectionStatus::connected ? m_weight : std::nullopt;
    service.setConnectionStatus(m_status, weight);
    // Skipped for a plain status, such as a successful check, which carries neither an exception
    // nor a command.
    if (m_ex || m_command)
        service.setException(m_ex, QString());
    // Called after setException(), so a listener woken by it finds the exception already handed
    // over.
    service.connectionStatus().notify();
    return ReceivedCommandFactory::empty();
}

ReceivedCommandPtr WeighingReceivedCommandFactory::setSettings(SettingsModel settings)
{
    return std::make_shared<SetSettingsReceivedCommand>(std::move(settings));
}

ReceivedCommandPtr WeighingReceivedCommandFactory::checkConnection()
{
    return std::make_shared<CheckConnectionReceivedCommand>();
}

ReceivedCommandPtr WeighingReceivedCommandFactory::getWeight()
{
    return std::make_shared<GetWeightReceivedCommand>();
}

SentCommandPtr WeighingSentCommandFactory::setWeight(double weight)
{
    return std::make_shared<SetWeightSentCommand>(weight);
}

SentCommandPtr WeighingSentCommandFactory::setConnectionStatus(ConnectionStatus status, StatusExtras extras)
{
    return std::make_shared<SetConnectionStatusSentCommand>(status, extras.weight, std::move(extras.ex),
                                                            std::move(extras.command));
}

} // namespace vm
