#pragma once

#include "domain/enums/connection_status.h"
#include "domain/model/settings/settings_model.h"
#include "utils/worker/isolate_commands.h"

#include <exception>
#include <optional>

namespace vm {

class WeighingController;
class WeighingService;

// To the worker: apply the whole settings.
class SetSettingsReceivedCommand final : public ReceivedCommandFor<WeighingController> {
public:
    explicit SetSettingsReceivedCommand(SettingsModel settings) : m_settings(std::move(settings)) {}
    const SettingsModel &settings() const { return m_settings; }

protected:
    QCoro::Task<SentCommandPtr> exec(WeighingController &controller) override;

private:
    SettingsModel m_settings;
};

// To the worker: read a weight and answer with a connection status, failures included.
class CheckConnectionReceivedCommand final : public ReceivedCommandFor<WeighingController> {
protected:
    QCoro::Task<SentCommandPtr> exec(WeighingController &controller) override;
};

// To the worker: read a weight; a failure goes back as the last exception.
class GetWeightReceivedCommand final : public ReceivedCommandFor<WeighingController> {
protected:
    QCoro::Task<SentCommandPtr> exec(WeighingController &controller) override;
};

// Back from the worker: a weight was read.
class SetWeightSentCommand final : public SentCommandFor<WeighingService> {
public:
    explicit SetWeightSentCommand(double weight) : m_weight(weight) {}
    double weight() const { return m_weight; }

protected:
    ReceivedCommandPtr exec(WeighingService &service) override;

private:
    double m_weight;
};

// Back from the worker: the outcome of a connection check. A failure travels
// together with the check command that met it.
class SetConnectionStatusSentCommand final : public SentCommandFor<WeighingService> {
public:
    SetConnectionStatusSentCommand(ConnectionStatus status, std::optional<double> weight, std::exception_ptr ex,
                                   ReceivedCommandPtr command)
        : m_status(status), m_weight(weight), m_ex(std::move(ex)), m_command(std::move(command))
    {
    }
    ConnectionStatus status() const { return m_status; }
    std::optional<double> weight() const { return m_weight; }
    const std::exception_ptr &ex() const { return m_ex; }
    const ReceivedCommandPtr &command() const { return m_command; }

protected:
    ReceivedCommandPtr exec(WeighingService &service) override;

private:
    ConnectionStatus m_status;
    std::optional<double> m_weight;
    std::exception_ptr m_ex;
    ReceivedCommandPtr m_command;
};

struct WeighingReceivedCommandFactory {
    static ReceivedCommandPtr setSettings(SettingsModel settings);
    static ReceivedCommandPtr checkConnection();
    static ReceivedCommandPtr getWeight();
};

struct WeighingSentCommandFactory {
    struct StatusExtras {
        std::optional<double> weight;
        std::exception_ptr ex;
        ReceivedCommandPtr command;
    };
    static SentCommandPtr setWeight(double weight);
    static SentCommandPtr setConnectionStatus(ConnectionStatus status, StatusExtras extras = {});
};

} // namespace vm
