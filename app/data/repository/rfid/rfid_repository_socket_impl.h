#pragma once

#include "domain/repository/rfid_repository.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace vm {

// What the RFID client takes from the settings: the reader's address, the
// two time-outs (whole seconds in the settings) and the global debug flag. An
// empty host or a port outside 1..65535 counts as no reader configured.
struct RfidClientSettings {
    QString host;
    int port = 0;
    std::chrono::milliseconds connectionTimeout{0};
    std::chrono::milliseconds receiveTimeout{0};
    bool debugMode = false;
};

class SettingsRepository;

// The client's view of the preset's settings: the RFID section and the global debug flag.
RfidClientSettings rfidClientSettings(const SettingsRepository &settings);

// Asks the reader service for its latest read over one TCP connection per call.
class RfidRepositorySocketImpl final : public RfidRepository {
public:
    using SettingsSource = std::function<RfidClientSettings()>;

    // The time-outs hold until the first realoadSettings.
    explicit RfidRepositorySocketImpl(std::shared_ptr<const SettingsRepository> settings,
                                      std::chrono::milliseconds connectionTimeout = std::chrono::seconds(5),
                                      std::chrono::milliseconds receiveTimeout = std::chrono::seconds(30));
    explicit RfidRepositorySocketImpl(SettingsSource settings,
                                      std::chrono::milliseconds connectionTimeout = std::chrono::seconds(5),
                                      std::chrono::milliseconds receiveTimeout = std::chrono::seconds(30));

    QCoro::Task<std::optional<RfidLastData>> getLastData() override;
    QCoro::Task<> realoadSettings() override;

private:
    SettingsSource m_settings;
    std::optional<QString> m_host;
    std::optional<quint16> m_port;
    std::chrono::milliseconds m_connectionTimeout;
    std::chrono::milliseconds m_receiveTimeout;
};

} // namespace vm
