#pragma once

#include "domain/enums/app_modes.h"
#include "domain/enums/languages.h"
#include "domain/model/settings/settings_fields.h"
#include "utils/date_time.h"

#include <QString>

#include <optional>

namespace vm {

// 1969-01-01 00:00 local time: a synchronisation that never ran.
DateTime settingsNeverTimestamp();

// Identity of site, weighing point and user, file paths, logging limits,
// session length, appearance, synchronisation times and application modes.
// The columns: settings_fields.h.
// clang-format off
#define VM_GLOBAL_SETTINGS(F, O)                                                                                                      \
    /* type      name                                 default                     key form         read                   since export store range page */ \
    F(int,       presetNumber,                        -1,                         -1, None,         missing(""),               0,  0, fixed, unbounded, none) \
    F(qint64,    zskId,                               -1,                          0, Int,          empty(asDefault),          0,  0, set, unbounded, none) \
    F(bool,      zskBlocked,                          false,                      50, Bool,         missing(asDefault),        0,  0, fixed, unbounded, none) \
    O(DateTime,  harvLockDate,                        std::nullopt,               51, OptionalDate, notParsed(asDefault),      0,  0, fixed, unbounded, none) \
    O(DateTime,  imoveLockDate,                       std::nullopt,               52, OptionalDate, notParsed(asDefault),      0,  0, fixed, unbounded, none) \
    O(DateTime,  prodIncomeLockDate,                  std::nullopt,               53, OptionalDate, notParsed(asDefault),      0,  0, fixed, unbounded, none) \
    O(DateTime,  outcomeLockDate,                     std::nullopt,               54, OptionalDate, notParsed(asDefault),      0,  0, fixed, unbounded, none) \
    F(qint64,    wpId,                                -1,                          1, Int,          empty(asDefault),          0,  0, set, unbounded, none) \
    F(quint32,   wpIndicatorColor,                    0xFFA9D0F7u,                29, Colour,       empty(asDefault),          0,  1, set, unbounded, value) \
    F(quint32,   wpIndicatorDarkModeColor,            0xFF0B8F6Eu,                44, Colour,       empty(asDefault),          0,  2, set, unbounded, value) \
    F(qint64,    userId,                              -1,                          2, Int,          empty(asDefault),          0,  0, set, unbounded, none) \
    O(qint64,    userLastId,                          std::nullopt,               80, OptionalId,   notParsed(asDefault),      0,  0, set, unbounded, none) \
    O(qint64,    userBeforeLastId,                    std::nullopt,               81, OptionalId,   notParsed(asDefault),      0,  0, set, unbounded, none) \
    F(QString,   dataBasePath,                        QStringLiteral("vellmora_"), 7, Text,         missing(""),               0,  3, set, unbounded, value) \
    F(QString,   logPath,                             QStringLiteral("vellmora_"), 8, Text,         missing(""),               0,  4, set, unbounded, value) \
    F(QString,   weighingLogPath,                     QStringLiteral("weighing_log_"), 9, Text,     missingOrNewFile(""),      0,  5, set, unbounded, value) \
    F(int,       maxLoggingAge,                       2,                          47, Int,          notParsed(asDefault),      0,  6, set, typed( 0, 99), digits) \
    F(int,       maxLoggingFileWeight,                500,                        49, Int,          notParsed(asDefault),      0,  7, set, typed( 0, 9999), digits) \
    F(int,       sessionMaxLength,                    12,                         10, Int,          empty(asDefault),          0,  8, set, typed( 0, 99), digits) \
    F(int,       themeNumber,                         0,                          43, Int,          empty(asDefault),          0,  9, set, typed( 0, 2), none) \
    F(Languages, language,                            Languages::en,              46, Language,     empty(localeLanguage),     0, 10, set, unbounded, value) \
    F(bool,      showUnhandledErrors,                 true,                       55, Bool,         missing(asDefault),        0, 11, set, unbounded, value) \
    F(DateTime,  loginTimestamp,                      DateTime(),                 11, Date,         notParsed(defaultLoginTime), 0, 0, set, unbounded, none) \
    F(DateTime,  collectionsSyncTimestamp,            settingsNeverTimestamp(),   12, Date,         notParsed(asDefault),      0,  0, set, unbounded, none) \
    F(DateTime,  docsSyncTimestamp,                   settingsNeverTimestamp(),   13, Date,         notParsed(asDefault),      0,  0, set, unbounded, none) \
    F(DateTime,  docsBaseSyncTimestamp,               settingsNeverTimestamp(),   33, Date,         notParsed(asDefault),      0,  0, set, unbounded, none) \
    /* The server's time at that end, at least: this computer's end moved by    */ \
    /* the server's clock's lead as that download measured it. A later download */ \
    /* that finds less lead knows the server's clock went back in between.     */ \
    O(DateTime,  docsBaseServerSyncTimestamp,         std::nullopt,              124, OptionalDate, notParsed(asDefault),      0,  0, set, unbounded, none) \
    /* This computer's steady clock at that end (microseconds from the       */ \
    /* computer's start, which setting the time of day does not move). A     */ \
    /* later download whose time of day went on less than it did knows this */ \
    /* computer's clock was set back in between, and by how much.            */ \
    O(qint64,    docsBaseSyncSteadyUs,                std::nullopt,              125, OptionalId,   notParsed(asDefault),      0,  0, set, unbounded, none) \
    /* The start of the computer that reading counts from (its boot id): a   */ \
    /* reading of another start, or of none named, tells nothing.           */ \
    F(QString,   docsBaseSyncBootId,                  QString(),                 127, Text,         missing(""),               0,  0, set, unbounded, none) \
    /* What the welcome screen shows of the last runs after a restart: the end  */ \
    /* of the last send of either queue, and whether the last send, the last    */ \
    /* download and the last reference load failed (a failure is never shown   */ \
    /* as success).                                                             */ \
    O(DateTime,  docsSendLastRunEnd,                  std::nullopt,              120, OptionalDate, notParsed(asDefault),      0,  0, set, unbounded, none) \
    F(bool,      docsSendFailed,                      false,                     121, Bool,         missing(asDefault),        0,  0, set, unbounded, none) \
    F(bool,      docsBaseSyncFailed,                  false,                     122, Bool,         missing(asDefault),        0,  0, set, unbounded, none) \
    F(bool,      collectionsSyncFailed,               false,                     123, Bool,         missing(asDefault),        0,  0, set, unbounded, none) \
    /* The reference lists that failed load did not receive (their server    */ \
    /* operations, separated by commas), which its row names after a restart. */ \
    F(QString,   collectionsSyncFailedSteps,          QString(),                 126, Text,         missing(""),               0,  0, set, unbounded, none) \
    /* The document kinds that failed download did not receive (their step  */ \
    /* names, separated by commas), which its row names after a restart.    */ \
    F(QString,   docsBaseSyncFailedKinds,             QString(),                 128, Text,         missing(""),               0,  0, set, unbounded, none) \
    O(DateTime,  docsBaseFullSyncTimestamp,           std::nullopt,               77, OptionalDate, notParsed(asDefault),      0,  0, set, unbounded, none) \
    O(DateTime,  docsBaseHreestrSyncTimestamp,        std::nullopt,               59, OptionalDate, notParsed(asDefault),      0,  0, set, unbounded, none) \
    O(DateTime,  docsBaseHreestrReisSyncTimestamp,    std::nullopt,               60, OptionalDate, notParsed(asDefault),      0,  0, set, unbounded, none) \
    O(DateTime,  docsBaseHreestrTicketSyncTimestamp,  std::nullopt,               61, OptionalDate, notParsed(asDefault),      0,  0, set, unbounded, none) \
    O(DateTime,  docsBaseDreestrSyncTimestamp,        std::nullopt,               62, OptionalDate, notParsed(asDefault),      0,  0, set, unbounded, none) \
    O(DateTime,  docsBaseIreestrSyncTimestamp,        std::nullopt,               63, OptionalDate, notParsed(asDefault),      0,  0, set, unbounded, none) \
    O(DateTime,  docsBaseInmoveSyncTimestamp,         std::nullopt,               64, OptionalDate, notParsed(asDefault),      0,  0, set, unbounded, none) \
    O(DateTime,  docsBaseProdIncomeSyncTimestamp,     std::nullopt,               65, OptionalDate, notParsed(asDefault),      0,  0, set, unbounded, none) \
    O(DateTime,  docsBaseOutcomeTaskSyncTimestamp,    std::nullopt,               66, OptionalDate, notParsed(asDefault),      0,  0, set, unbounded, none) \
    O(DateTime,  docsBaseOutcomeSyncTimestamp,        std::nullopt,               67, OptionalDate, notParsed(asDefault),      0,  0, set, unbounded, none) \
    O(DateTime,  docsBaseVsdSyncTimestamp,            std::nullopt,               68, OptionalDate, notParsed(asDefault),      0,  0, set, unbounded, none) \
    O(DateTime,  docsBaseHreestrBoxSyncTimestamp,     std::nullopt,               85, OptionalDate, notParsed(asDefault),      0,  0, set, unbounded, none) \
    O(DateTime,  docsBaseHreestrConGroupSyncTimestamp, std::nullopt,              96, OptionalDate, notParsed(asDefault),      0,  0, set, unbounded, none) \
    O(DateTime,  docsBaseProdincomeBoxSyncTimestamp,  std::nullopt,               88, OptionalDate, notParsed(asDefault),      0,  0, set, unbounded, none) \
    O(DateTime,  docsBaseInmoveBoxSyncTimestamp,      std::nullopt,               86, OptionalDate, notParsed(asDefault),      0,  0, set, unbounded, none) \
    F(DateTime,  stockBalanceTimestamp,               settingsNeverTimestamp(),   57, Date,         strict(asDefault),         0,  0, set, unbounded, none) \
    F(DateTime,  boxesTimestamp,                      settingsNeverTimestamp(),   87, Date,         strict(asDefault),         0,  0, set, unbounded, none) \
    F(int,       buildVersion,                        0,                          56, Int,          strict(buildWhileCreated), 0,  0, set, unbounded, none) \
    F(bool,      dataUpdateIsRequired,                false,                      58, Bool,         missing(asDefault),        0,  0, set, unbounded, none) \
    F(bool,      debugMode,                           false,                      92, Bool,         missing(asDefault),        0,  0, set, unbounded, value) \
    F(AppMode,   appMode,                             AppMode(),                 100, AppMode,      required(),                3,  0, set, unbounded, none)
// clang-format on

struct GlobalSettingsModel {
    // copyWith takes any of the fields: model.copyWith({.wpId = 5, .userLastId = std::nullopt}).
    VM_SETTINGS_SECTION(GlobalSettingsModel, VM_GLOBAL_SETTINGS)

    // The defaults of a new configuration, built once at the first use in the
    // run: login time the moment it was built, the running build's number.
    static const GlobalSettingsModel &defaultValue();
    // As defaultValue, but the device locale's language and the current time.
    static GlobalSettingsModel generateDefaultValue();
};

} // namespace vm
