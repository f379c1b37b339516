#pragma once

#include "utils/app_start/app_instance_repository.h"
#include "utils/date_time.h"

#include <QString>

#include <memory>

namespace vm {

class Clock;
class DeviceIdentitySource;
class HeartbeatWriter;

// The preset's single-instance rule by a heartbeat file in the temporary folder,
// and the device identity. One per process, registered as AppInstanceRepository.
class AppInstanceRepositoryImpl final : public AppInstanceRepository {
public:
    // `tempDir` empty means the system's temporary folder.
    AppInstanceRepositoryImpl(const Clock &clock, DeviceIdentitySource &identity, QString tempDir = {});
    ~AppInstanceRepositoryImpl() override;

    std::optional<int> preset() const override { return m_preset; }
    std::optional<QString> deviceId() const override { return m_deviceId; }
    std::optional<QString> deviceDescription() const override { return m_deviceDescription; }

    InstanceCheck checkAndRun(int preset) override;
    void refreshDeviceInfo() override;
    // True when another live instance holds the preset, by the same rule as
    // checkAndRun; takes nothing and touches no file. Throws as checkAndRun.
    bool heldByAnother(int preset) const;

    QString heartbeatPath(int preset) const;

private:
    const Clock &m_clock;
    DeviceIdentitySource &m_identity;
    QString m_tempDir;
    std::optional<int> m_preset;
    std::optional<QString> m_deviceId;
    std::optional<QString> m_deviceDescription;
    std::unique_ptr<HeartbeatWriter> m_heartbeat;
};

} // namespace vm
