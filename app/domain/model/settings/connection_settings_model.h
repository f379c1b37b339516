/*
 * Describes the connection section of the settings as one table, from which the section macro
 * makes the members and copyWith. F rows always hold a value; `syncDelay` is the one O row, so it
 * alone can be empty, and empty is not the same as a delay of zero. Export numbers need not follow
 * the row order: `unsafe` and `networkStatusNotification` stand last but carry 5 and 6. The
 * default address is asked from the type itself, so it depends on the start-up call that sets it.
 */
#pragma once

#include "domain/enums/periodicity.h"
#include "domain/model/settings/settings_fields.h"

#include <QString>

#include <chrono>
#include <optional>

namespace vm {

// Server address, time-outs (seconds), synchronisation periods and notices.
// The columns: settings_fields.h.
// clang-format off
#define VM_CONNECTION_SETTINGS(F, O)                                                                                                  \
    /* type                      name                         default                                   key form         read                  since export store range page */ \
    F(QString,                   domain,                      ConnectionSettingsModel::builtInDomain(),  24, Text,        empty(builtInDomain),   0,  1, fixed, unbounded, own) \
    F(int,                       receiveTimeout,              30,                                        40, Int,         notParsed(asDefault),   0,  2, set, within(0, 2147483647), digits) \
    F(int,                       connectionTimeout,           5,                                         41, Int,         notParsed(asDefault),   0,  3, set, within(1, 2147483647), digits) \
    F(int,                       sendTimeout,                 5,                                         42, Int,         notParsed(asDefault),   0,  4, set, within(1, 2147483647), digits) \
    F(Periodicity,               collsSyncPeriodicity,        Periodicity::hour3,                        36, Periodicity, notParsed(asDefault),   0,  7, set, unbounded, value) \
    F(Periodicity,               docsLongtermSendPeriodicity, Periodicity::hour3,                        34, Periodicity, notParsed(asDefault),   0,  8, set, unbounded, value) \
    F(Periodicity,               docsBaseSyncPeriodicity,     Periodicity::min15,                        35, Periodicity, notParsed(asDefault),   0,  9, set, unbounded, value) \
    F(Periodicity,               docsBaseFullSyncPeriodicity, Periodicity::daily,                        78, Periodicity, strict(asDefault),      0, 10, set, unbounded, value) \
    F(bool,                      docsBaseFullSyncLightMode,   true,                                     108, Bool,        missing(asDefault),     0, 11, set, unbounded, value) \
    O(std::chrono::microseconds, syncDelay,                   std::chrono::seconds(300),                 90, Duration,    notParsed(asDefault),   0, 12, set, typed( 0, 9999), own) \
    F(bool,                      syncDelayWhenDocumentIsOpen, true,                                      91, Bool,        missing(asDefault),     0, 13, set, unbounded, value) \
    F(bool,                      notifyError,                 true,                                      26, Bool,        missing("false"),       0, 14, set, unbounded, value) \
    F(bool,                      unsafe,                      false,                                     27, Bool,        missing(asDefault),     0,  5, fixed, unbounded, value) \
    F(bool,                      networkStatusNotification,   true,                                      48, Bool,        missing("false"),       0,  6, set, unbounded, value)
// clang-format on

// Default construction gives the defaults of a new configuration.
struct ConnectionSettingsModel {
    // The default and read columns can differ on purpose of the row: `notifyError` is true in a
    // new configuration, but its read column gives "false" for a missing entry. `receiveTimeout`
    // may be 0, while the other two time-outs start at 1. Their upper limit is the largest int, so
    // turning seconds into milliseconds needs a wider type: 2147483647 * 1000 does not fit an int.
    VM_SETTINGS_SECTION(ConnectionSettingsModel, VM_CONNECTION_SETTINGS)

    static ConnectionSettingsModel defaultValue() { return {}; }

    // The server address of a new configuration, and of a settings file that
    // names none. It comes from the deployment, set once at start-up.
    static QString builtInDomain();
    // Call this before the first settings model is built or read. A model keeps the address it was
    // constructed with, so a later call does not reach models that already exist.
    static void setBuiltInDomain(const QString &domain);
};

} // namespace vm
