#pragma once

#include "domain/enums/weighing_platform.h"
#include "domain/model/settings/field_change.h"

#include <QString>

namespace vm {

// The protocol of a new configuration: the first of the scale library's
// protocol list (its tests hold the two together).
inline constexpr int kDefaultWeigherProtocolId = 1;

// Serial speeds the indicators speak; any other stored number reads as 9600.
inline constexpr int kSettingsBaudRates[] = {2400, 4800, 9600, 19200, 38400, 57600};

// Scale connection, protocol and manual weight entry. connectionType holds the
// ConnectionTypes code (0 serial port, 1 TCP), serialPortBaudRate the speed
// itself, protocolOptions the protocol options as their JSON text.
#define VM_WEIGHING_SETTINGS_FIELDS(F, O)                                        \
    F(int, connectionType, 0)                                                    \
    F(QString, netIP, QStringLiteral("0000.0000.0000.0000"))                     \
    F(int, netPort, 80)                                                          \
    F(QString, serialPortPath, QString())                                        \
    F(int, serialPortBaudRate, 9600)                                             \
    F(WeighingPlatform, platform, WeighingPlatform::digital)                     \
    F(int, protocolId, kDefaultWeigherProtocolId)                                                      \
    F(int, protocolVersion, 0)                                                   \
    F(QString, protocolOptions, QString())                                       \
    F(bool, manualHReestrReisInput, true)                                        \
    F(bool, manualInmoveInput, true)                                             \
    F(bool, manualProdincomeInput, true)                                         \
    F(bool, manualOutcomeInput, true)                                            \
    F(bool, manualTarringInput, true)

struct WeighingSettingsModel {
    VM_WEIGHING_SETTINGS_FIELDS(VM_SETTINGS_DECLARE_REQUIRED, VM_SETTINGS_DECLARE_OPTIONAL)

    struct Changes {
        VM_WEIGHING_SETTINGS_FIELDS(VM_SETTINGS_CHANGE_REQUIRED, VM_SETTINGS_CHANGE_OPTIONAL)
    };
    WeighingSettingsModel copyWith(const Changes &changes) const;
    WeighingSettingsModel copyWith() const { return *this; }

    // The defaults of a new configuration; built once.
    static const WeighingSettingsModel &defaultValue();

    bool operator==(const WeighingSettingsModel &) const = default;
};

} // namespace vm
