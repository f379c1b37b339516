#pragma once

#include "domain/model/settings/settings_fields.h"

#include <QString>

namespace vm {

// The RFID reader service; time-outs in seconds. The columns: settings_fields.h.
// clang-format off
#define VM_RFID_SETTINGS(F, O)                                                                                \
    /* type    name               default                       key  form  read                since export store range page */ \
    F(bool,    enabled,           false,                        107, Bool, missing(asDefault),    0,  1, set, unbounded, value) \
    F(QString, host,              QStringLiteral("localhost"),  103, Text, missing(asDefault),    0,  2, set, unbounded, text) \
    F(int,     port,              9500,                         104, Int,  strict(asDefault),     0,  3, set, within(1, 65535), digits) \
    F(int,     connectionTimeout, 3,                            105, Int,  strict(asDefault),     0,  4, set, within(0, 2147483647), digits) \
    F(int,     receiveTimeout,    1,                            106, Int,  strict(asDefault),     0,  5, set, within(0, 2147483647), digits)
// clang-format on

// Default construction gives the defaults of a new configuration.
struct RfidSettingsModel {
    VM_SETTINGS_SECTION(RfidSettingsModel, VM_RFID_SETTINGS)

    static RfidSettingsModel defaultValue() { return {}; }
};

} // namespace vm
