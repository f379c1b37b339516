#pragma once

#include "data/source/remote/periphery/weighing/weighing_controller.h"
#include "domain/model/settings/settings_model.h"
#include "domain/repository/weighing_repository.h"
#include "utils/obs.h"
#include "utils/worker/isolate_controller.h"

#include <functional>
#include <memory>

namespace vm {

class SetConnectionStatusSentCommand;
class SettingsRepository;
class SetWeightSentCommand;

// The user-interface side of the scale. Owns the weighing worker, starts it on
// the first command and again after it has ended (a new worker always gets the
// current settings first), and turns the worker's answers into the observable
// weight, connection status and last exception. Nothing here waits for the scale.
class WeighingService final : public IsolateController {
public:
    // The whole current settings, read each time a worker starts or the
    // settings are reloaded.
    using SettingsSource = std::function<SettingsModel()>;

    // Reads the five sections of the preset's settings repository.
    explicit WeighingService(std::shared_ptr<const SettingsRepository> settings,
                             WeighingWorkerEnvironment environment = WeighingWorkerEnvironment::system());
    explicit WeighingService(SettingsSource settings,
                             WeighingWorkerEnvironment environment = WeighingWorkerEnvironment::system());
    ~WeighingService() override;

    // Sends the current settings to the worker.
    void realoadSettings();
    void checkConnection();
    // Asks for a weight.
    void refresh();

    Obs<double> &weight() { return m_weight; }
    Obs<WeighingConnectionStatus> &connectionStatus() { return m_connectionStatus; }

protected:
    ReceiverFactory receiverFactory() override;
    void onStarted() override;

private:
    // Only the worker's answers set the values, and always notify: two equal
    // weights read in a row are two events.
    friend class SetWeightSentCommand;
    friend class SetConnectionStatusSentCommand;
    void setWeight(double weight);
    void setConnectionStatus(ConnectionStatus status, std::optional<double> weight);

    SettingsSource m_settings;
    WeighingWorkerEnvironment m_environment;
    Obs<double> m_weight{0.0};
    Obs<WeighingConnectionStatus> m_connectionStatus{WeighingConnectionStatus{ConnectionStatus::error, std::nullopt}};
};

} // namespace vm
