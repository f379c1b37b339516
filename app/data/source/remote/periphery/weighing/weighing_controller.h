#pragma once

#include "domain/model/settings/settings_model.h"
#include "utils/worker/isolate_commands.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace vm {

class Clock;
class CByteLogger;
class SerialPortCatalogue;
class TimerFactory;
class WeigherRDeviceController;

// What the weighing worker needs of its machine, made on the worker thread
// when it starts. Tests put a fixed port list in place of the system's.
struct WeighingWorkerEnvironment {
    std::function<std::unique_ptr<SerialPortCatalogue>()> makePortCatalogue;

    // The system's serial ports, Qt timers and the local clock.
    static WeighingWorkerEnvironment system();
};

// The weighing worker's receiver: owns the device controller, its line, its
// protocol and options, and the byte log of the scale line. Lives and is
// used on the worker thread only.
class WeighingController final : public IsolateReceiver {
public:
    explicit WeighingController(const WeighingWorkerEnvironment &environment);
    ~WeighingController() override;

    // Rebuilds the byte log, line, protocol and options from the settings.
    // The settings are kept even when applying them fails; the failure is
    // written to the byte log and raised.
    QCoro::Task<> setSettings(SettingsModel settings);
    // One weight reading: true with the weight in weight(); false when the
    // platform is mechanical or the line could not be set up. Throws
    // WeighingException(noResponse) when the scale gave no weight.
    QCoro::Task<bool> getWeight();
    // Closes the line, ends the byte log's run and stops the read timer.
    void dispose() override;
    // A programming fault reaches the user-interface side as a failure.
    std::exception_ptr faultException(const QString &message, const QString &stackTrace) override;

    const std::optional<SettingsModel> &settings() const { return m_settings; }
    WeigherRDeviceController &deviceController() { return *m_device; }
    CByteLogger *logger() const { return m_logger.get(); }
    double weight() const { return m_weight; }
    // Why the line of the kept settings could not be set up; none once it was.
    std::exception_ptr settingsFailure() const { return m_settingsFailure; }

private:
    QCoro::Task<> applySettings(const std::optional<SettingsModel> &previous);
    void log(const QString &text);

    std::unique_ptr<SerialPortCatalogue> m_ports;
    std::unique_ptr<TimerFactory> m_timers;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<WeigherRDeviceController> m_device;
    std::optional<SettingsModel> m_settings;
    std::unique_ptr<CByteLogger> m_logger;
    double m_weight = 0.0;
    QString m_reportedFailure;   // the failure of applying the settings last written to the application log
    std::exception_ptr m_settingsFailure;
};

} // namespace vm
