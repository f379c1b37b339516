#pragma once

#include "domain/enums/app_modes.h"
#include "domain/enums/languages.h"
#include "domain/model/settings/field_change.h"
#include "utils/date_time.h"

#include <QString>

#include <optional>

namespace vm {

// 1969-01-01 00:00 local time: a synchronisation that never ran.
DateTime settingsNeverTimestamp();

// Identity of site, weighing point and user, file paths, logging limits,
// session length, appearance, synchronisation times and application modes.
#define VM_GLOBAL_SETTINGS_FIELDS(F, O)                                          \
    F(int, presetNumber, -1)                                                     \
    F(qint64, zskId, -1)                                                         \
    F(bool, zskBlocked, false)                                                   \
    O(DateTime, harvLockDate, std::nullopt)                                      \
    O(DateTime, imoveLockDate, std::nullopt)                                     \
    O(DateTime, prodIncomeLockDate, std::nullopt)                                \
    O(DateTime, outcomeLockDate, std::nullopt)                                   \
    F(qint64, wpId, -1)                                                          \
    F(quint32, wpIndicatorColor, 0xFFA9D0F7u)                                    \
    F(quint32, wpIndicatorDarkModeColor, 0xFF0B8F6Eu)                            \
    F(qint64, userId, -1)                                                        \
    O(qint64, userLastId, std::nullopt)                                          \
    O(qint64, userBeforeLastId, std::nullopt)                                    \
    F(QString, dataBasePath, QStringLiteral("vellmora_"))                        \
    F(QString, logPath, QStringLiteral("vellmora_"))                             \
    F(QString, weighingLogPath, QStringLiteral("weighing_log_"))                 \
    F(int, maxLoggingAge, 2)                                                     \
    F(int, maxLoggingFileWeight, 500)                                            \
    F(int, sessionMaxLength, 12)                                                 \
    F(int, themeNumber, 0)                                                       \
    F(Languages, language, Languages::en)                                        \
    F(bool, showUnhandledErrors, true)                                           \
    F(DateTime, loginTimestamp, DateTime())                                      \
    F(DateTime, collectionsSyncTimestamp, settingsNeverTimestamp())              \
    F(DateTime, docsSyncTimestamp, settingsNeverTimestamp())                     \
    F(DateTime, docsBaseSyncTimestamp, settingsNeverTimestamp())                 \
    O(DateTime, docsBaseFullSyncTimestamp, std::nullopt)                         \
    O(DateTime, docsBaseHreestrSyncTimestamp, std::nullopt)                      \
    O(DateTime, docsBaseHreestrReisSyncTimestamp, std::nullopt)                  \
    O(DateTime, docsBaseHreestrTicketSyncTimestamp, std::nullopt)                \
    O(DateTime, docsBaseDreestrSyncTimestamp, std::nullopt)                      \
    O(DateTime, docsBaseIreestrSyncTimestamp, std::nullopt)                      \
    O(DateTime, docsBaseInmoveSyncTimestamp, std::nullopt)                       \
    O(DateTime, docsBaseProdIncomeSyncTimestamp, std::nullopt)                   \
    O(DateTime, docsBaseOutcomeTaskSyncTimestamp, std::nullopt)                  \
    O(DateTime, docsBaseOutcomeSyncTimestamp, std::nullopt)                      \
    O(DateTime, docsBaseVsdSyncTimestamp, std::nullopt)                          \
    O(DateTime, docsBaseHreestrBoxSyncTimestamp, std::nullopt)                   \
    O(DateTime, docsBaseHreestrConGroupSyncTimestamp, std::nullopt)              \
    O(DateTime, docsBaseProdincomeBoxSyncTimestamp, std::nullopt)                \
    O(DateTime, docsBaseInmoveBoxSyncTimestamp, std::nullopt)                    \
    F(DateTime, stockBalanceTimestamp, settingsNeverTimestamp())                 \
    F(DateTime, boxesTimestamp, settingsNeverTimestamp())                        \
    F(int, buildVersion, 0)                                                      \
    F(bool, dataUpdateIsRequired, false)                                         \
    F(bool, debugMode, false)                                                    \
    F(AppMode, appMode, AppMode())

struct GlobalSettingsModel {
    VM_GLOBAL_SETTINGS_FIELDS(VM_SETTINGS_DECLARE_REQUIRED, VM_SETTINGS_DECLARE_OPTIONAL)

    // The arguments of copyWith, one per field, all optional:
    // model.copyWith({.wpId = 5, .userLastId = std::nullopt}).
    struct Changes {
        VM_GLOBAL_SETTINGS_FIELDS(VM_SETTINGS_CHANGE_REQUIRED, VM_SETTINGS_CHANGE_OPTIONAL)
    };
    GlobalSettingsModel copyWith(const Changes &changes) const;
    GlobalSettingsModel copyWith() const { return *this; }

    // The defaults of a new configuration, built once at the first use in the
    // run: login time the moment it was built, the running build's number.
    static const GlobalSettingsModel &defaultValue();
    // As defaultValue, but the device locale's language and the current time.
    static GlobalSettingsModel generateDefaultValue();

    bool operator==(const GlobalSettingsModel &) const = default;
};

} // namespace vm
