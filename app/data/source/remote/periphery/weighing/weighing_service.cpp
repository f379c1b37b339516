/*
 * Passes requests to the weighing worker as commands and publishes its answers through two
 * observables; no method here returns a reading.
 */
#include "data/source/remote/periphery/weighing/weighing_service.h"

#include "data/source/remote/periphery/weighing/weighing_commands.h"
#include "domain/repository/settings_repository.h"

namespace vm {

WeighingService::WeighingService(std::shared_ptr<const SettingsRepository> settings,
                                 WeighingWorkerEnvironment environment)
    : WeighingService(SettingsSource([settings] { return settings->sections(); }), std::move(environment))
{
}

WeighingService::WeighingService(SettingsSource settings, WeighingWorkerEnvironment environment)
    : IsolateController(QStringLiteral("weighingWorker")),
      m_settings(std::move(settings)),
      m_environment(std::move(environment))
{
}

WeighingService::~WeighingService()
{
    // Called here because this class's members and overrides are gone once the base destructor
    // runs.
    dispose();
}

IsolateController::ReceiverFactory WeighingService::receiverFactory()
{
    // The environment is captured by value, so the factory holds no reference to the service.
    return [environment = m_environment] { return std::make_unique<WeighingController>(environment); };
}

void WeighingService::onStarted()
{
    realoadSettings();
}

void WeighingService::realoadSettings()
{
    // The source is asked anew at each call, so the worker gets the settings of this moment.
    send(WeighingReceivedCommandFactory::setSettings(m_settings()));
}

void WeighingService::checkConnection()
{
    send(WeighingReceivedCommandFactory::checkConnection());
}

void WeighingService::refresh()
{
    send(WeighingReceivedCommandFactory::getWeight());
}

void WeighingService::setWeight(double weight)
{
    m_weight.setForced(weight);
}

void WeighingService::setConnectionStatus(ConnectionStatus status, std::optional<double> weight)
{
    m_connectionStatus.setForced(WeighingConnectionStatus{status, weight});
}

} // namespace vm
