#pragma once

#include <QString>

#include <optional>

namespace vm {

// The answer of the single-instance rule.
struct InstanceCheck {
    bool isFirst = true;
    // The heartbeat file, when the refusal rests on its time alone: the file
    // names no process this computer can check, so the user is told which
    // file it is and what to do when nothing runs.
    QString unverifiedHeartbeat;
};

// The identity of this running instance: its preset, the single-instance rule of
// the preset and the identity of the computer that server requests carry.
// Readers substitute for a missing value: empty text for the device fields,
// -1 for the preset.
class AppInstanceRepository {
public:
    virtual ~AppInstanceRepository() = default;

    virtual std::optional<int> preset() const = 0;
    // "Windows: " and the BIOS UUID; none when the UUID is unknown.
    virtual std::optional<QString> deviceId() const = 0;
    virtual std::optional<QString> deviceDescription() const = 0;

    // Whether no other live instance holds the preset; when none does, this
    // instance takes it over and keeps it until the process ends. Throws when
    // the heartbeat file cannot be examined.
    virtual InstanceCheck checkAndRun(int preset) = 0;
    // Reads the device identity again; never fails (what cannot be read stays as it was).
    virtual void refreshDeviceInfo() = 0;
};

} // namespace vm
