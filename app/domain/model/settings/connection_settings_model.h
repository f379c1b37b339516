#pragma once

#include "domain/enums/periodicity.h"
#include "domain/model/settings/field_change.h"

#include <QString>

#include <chrono>
#include <optional>

namespace vm {

// Server address, time-outs (seconds), synchronisation periods and notices.
#define VM_CONNECTION_SETTINGS_FIELDS(F, O)                                      \
    F(QString, domain, ConnectionSettingsModel::builtInDomain())                 \
    F(int, receiveTimeout, 30)                                                   \
    F(int, connectionTimeout, 5)                                                 \
    F(int, sendTimeout, 5)                                                       \
    F(Periodicity, collsSyncPeriodicity, Periodicity::hour3)                     \
    F(Periodicity, docsLongtermSendPeriodicity, Periodicity::hour3)              \
    F(Periodicity, docsBaseSyncPeriodicity, Periodicity::min15)                  \
    F(Periodicity, docsBaseFullSyncPeriodicity, Periodicity::daily)              \
    F(bool, docsBaseFullSyncLightMode, true)                                     \
    O(std::chrono::microseconds, syncDelay, std::chrono::seconds(300))           \
    F(bool, syncDelayWhenDocumentIsOpen, true)                                   \
    F(bool, notifyError, true)                                                   \
    F(bool, unsafe, false)                                                       \
    F(bool, networkStatusNotification, true)

// Default construction gives the defaults of a new configuration.
struct ConnectionSettingsModel {
    VM_CONNECTION_SETTINGS_FIELDS(VM_SETTINGS_DECLARE_REQUIRED, VM_SETTINGS_DECLARE_OPTIONAL)

    struct Changes {
        VM_CONNECTION_SETTINGS_FIELDS(VM_SETTINGS_CHANGE_REQUIRED, VM_SETTINGS_CHANGE_OPTIONAL)
    };
    ConnectionSettingsModel copyWith(const Changes &changes) const;
    ConnectionSettingsModel copyWith() const { return *this; }

    static ConnectionSettingsModel defaultValue() { return {}; }

    // The server address of a new configuration, and of a settings file that
    // names none. It comes from the deployment, set once at start-up.
    static QString builtInDomain();
    static void setBuiltInDomain(const QString &domain);

    bool operator==(const ConnectionSettingsModel &) const = default;
};

} // namespace vm
