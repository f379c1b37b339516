#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vm {

// What the operating system tells about itself, for the server's records.
// Fields the platform does not have stay empty.
struct SystemDescription {
    QString productName;
    QString servicePack;
    QString editionId;
    QString buildNumber;
    QString buildLabEx;
    QString computerName;

    // "Windows [name:..., sp:..., ver:..., build:..., buildEx:..., deviceName:...]" on
    // every platform: the central server keeps this text, with the device id,
    // to recognise a computer bound to a weighing point.
    QString toText() const;
};

// "Windows: " and the UUID in upper case, on every platform, for the same reason.
QString deviceIdText(const QString &biosUuid);

// Where the device identity comes from; tests put a fake in its place.
class DeviceIdentitySource {
public:
    virtual ~DeviceIdentitySource() = default;
    // None when the firmware does not tell it or it cannot be read.
    virtual std::optional<QString> biosUuid() = 0;
    virtual std::optional<SystemDescription> systemDescription() = 0;
};

// The computer's own identity: the BIOS UUID from the firmware tables (Windows)
// or the DMI data the kernel exposes (Linux, readable by privileged users only),
// and the platform's own version texts. Never throws.
class BiosInfo final : public DeviceIdentitySource {
public:
    static BiosInfo &instance();

    std::optional<QString> getBiosUuid() const;
    std::optional<SystemDescription> readSystemDescription() const;

    std::optional<QString> biosUuid() override { return getBiosUuid(); }
    std::optional<SystemDescription> systemDescription() override { return readSystemDescription(); }
};

// The UUID of the System Information structure (type 1) in a raw SMBIOS
// structure table, as upper-case text; none when the table holds no type 1
// structure or its UUID is marked as absent (all 0x00) or unset (all 0xFF).
// From version 2.6 on the first three fields are stored little-endian.
std::optional<QString> uuidFromSmbiosTable(QByteArrayView table, int majorVersion, int minorVersion);

} // namespace vm
