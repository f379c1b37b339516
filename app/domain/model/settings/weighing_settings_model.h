#pragma once

#include "domain/enums/weighing_platform.h"
#include "domain/model/settings/settings_fields.h"

#include <QString>

namespace vm {

// The protocol of a new configuration: the first of the scale library's
// protocol list (its tests hold the two together).
inline constexpr int kDefaultWeigherProtocolId = 1;

// Serial speeds the indicators speak; any other stored number reads as 9600.
inline constexpr int kSettingsBaudRates[] = {2400, 4800, 9600, 19200, 38400, 57600};

// Scale connection, protocol and manual weight entry. connectionType holds the
// ConnectionTypes code (0 serial port, 1 TCP), serialPortBaudRate the speed
// itself, protocolOptions the protocol options as their JSON text. The
// columns: settings_fields.h.
// clang-format off
#define VM_WEIGHING_SETTINGS(F, O)                                                                                                 \
    /* type             name                    default                                key  form            read                 since export store range page */ \
    F(int,              connectionType,         0,                                      14, ConnectionType, notParsed(asDefault),  0,  1, set, unbounded, value) \
    F(QString,          netIP,                  QStringLiteral("0000.0000.0000.0000"),  15, Text,           missing(""),           0,  2, set, unbounded, filled) \
    F(int,              netPort,                80,                                     16, Int,            notParsed(asDefault),  0,  3, set, within(1, 65535), digits) \
    F(QString,          serialPortPath,         QString(),                              17, Text,           missing(asDefault),    0,  4, set, unbounded, text) \
    F(int,              serialPortBaudRate,     9600,                                   18, BaudRate,       notParsed(asDefault),  0,  5, set, unbounded, value) \
    F(WeighingPlatform, platform,               WeighingPlatform::digital,              19, Platform,       notParsed(asDefault),  0,  6, set, unbounded, value) \
    F(int,              protocolId,             kDefaultWeigherProtocolId,              97, Int,            notParsed(asDefault),  2,  7, set, within(1, 2147483647), own) \
    F(int,              protocolVersion,        0,                                      99, Int,            notParsed(asDefault),  2,  8, set, within(0, 2147483647), own) \
    F(QString,          protocolOptions,        QString(),                              98, Text,           missing(asDefault),    2,  9, set, unbounded, own) \
    F(bool,             manualHReestrReisInput, true,                                  113, Option,         missing(asDefault),    0, 10, manual, unbounded, value) \
    F(bool,             manualInmoveInput,      true,                                  114, Option,         missing(asDefault),    0, 11, manual, unbounded, value) \
    F(bool,             manualProdincomeInput,  true,                                  115, Option,         missing(asDefault),    0, 12, manual, unbounded, value) \
    F(bool,             manualOutcomeInput,     true,                                  116, Option,         missing(asDefault),    0, 13, manual, unbounded, value) \
    F(bool,             manualTarringInput,     true,                                  117, Option,         missing(asDefault),    0, 14, manual, unbounded, value)
// clang-format on

// Default construction gives the defaults of a new configuration.
struct WeighingSettingsModel {
    VM_SETTINGS_SECTION(WeighingSettingsModel, VM_WEIGHING_SETTINGS)

    static const WeighingSettingsModel &defaultValue();
};

} // namespace vm
