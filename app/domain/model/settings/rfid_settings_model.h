#pragma once

#include "domain/model/settings/field_change.h"

#include <QString>

namespace vm {

// The RFID reader service; time-outs in seconds.
#define VM_RFID_SETTINGS_FIELDS(F, O)                                            \
    F(bool, enabled, false)                                                      \
    F(QString, host, QStringLiteral("localhost"))                                \
    F(int, port, 9500)                                                           \
    F(int, connectionTimeout, 3)                                                 \
    F(int, receiveTimeout, 1)

// Default construction gives the defaults of a new configuration.
struct RfidSettingsModel {
    VM_RFID_SETTINGS_FIELDS(VM_SETTINGS_DECLARE_REQUIRED, VM_SETTINGS_DECLARE_OPTIONAL)

    struct Changes {
        VM_RFID_SETTINGS_FIELDS(VM_SETTINGS_CHANGE_REQUIRED, VM_SETTINGS_CHANGE_OPTIONAL)
    };
    RfidSettingsModel copyWith(const Changes &changes) const;
    RfidSettingsModel copyWith() const { return *this; }

    static RfidSettingsModel defaultValue() { return {}; }

    bool operator==(const RfidSettingsModel &) const = default;
};

} // namespace vm
