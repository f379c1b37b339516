#pragma once

#include "domain/model/settings/settings_model.h"

#include <QString>

#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace vm {

enum class SettingsSection { global, docs, weighing, rfid, connection, none };

// How a key's value is stored (the text forms of the settings file).
enum class SettingsKeyForm {
    integer,        // decimal, "-" when negative
    optionalId,     // decimal; "" when unset or negative
    boolean,        // "true" or "false"; only "true" reads as true
    text,
    date,           // "2024-03-05 14:07:09.120[456][Z]"
    optionalDate,   // as date, "" when unset
    millis,         // whole milliseconds
    duration,       // "0:05:00.000000", "-" when unset
    colour,         // ARGB in unsigned decimal
    periodicity,    // index; 1..6 that value, any other number manually
    baudRate,       // the speed; not one of the six reads as 9600
    platform,       // index; 1 digital, any other number mechanical
    connectionType, // code; 1 TCP, any other number the serial port
    language,       // Languages code; any other number is a range error
    appMode,        // the AppMode JSON text
    legacy,         // read only by the legacy rules of older file versions
    retired,        // never read or written
};

// What a value that is missing or does not parse yields.
enum class SettingsKeyRule {
    missing,    // missing → fallback (the form always parses)
    notParsed,  // missing or unparsable → fallback
    empty,      // missing or empty → fallback; anything else unparsable fails the load
    strict,     // missing → fallback; present but unparsable fails the load
    required,   // missing or unparsable fails the load
};

// Where a fallback comes from when it is not a fixed text.
enum class SettingsKeyFallback {
    text,                // `fallback` as it stands
    modelDefault,        // the field's value in a new configuration, in the key's form
    defaultLoginTime,    // loginTimestamp of GlobalSettingsModel::defaultValue()
    localeLanguage,      // the device locale's language
    buildWhileCreated,   // the running build's number while the file is new, else "0"
    builtInDomain,       // the deployment's server address
};

// One key of the settings file. The table is expanded from the field rows of
// the section models (settings_fields.h): the written keys in the file's write
// order, followed by the legacy and retired keys; it drives reading, writing
// and the tests.
struct SettingsKeyRow {
    int key;
    SettingsSection section;
    const char *field;
    SettingsKeyForm form;
    SettingsKeyRule rule;
    SettingsKeyFallback fallbackKind;
    const char *fallback;
    int minVersion;           // the oldest file version from which it is read
    int maxVersion;           // the newest; kAnyNewerVersion for the keys of the current version
    bool skipWhileFileCreated;
    // Parse a stored text into the field; false when it does not parse.
    // Throws RangeError for a language code that is no member.
    bool (*assign)(SettingsModel &, const QString &);
    QString (*format)(const SettingsModel &);

    bool written() const { return format != nullptr; }
};

// The version the writer stores.
inline constexpr int kSettingsFileVersion = 3;
// The keys of the current version are read from a file of any later version
// too: such a file does not decrypt here, so each of them takes its value for
// a missing key, exactly as the early reader does.
inline constexpr int kAnyNewerVersion = std::numeric_limits<int>::max();

std::span<const SettingsKeyRow> settingsKeyTable();
const SettingsKeyRow *findSettingsKey(int key);

// What a load needs beyond the file.
struct SettingsLoadContext {
    int fileVersion = 0;
    bool fileCreated = false;
    // The keys present whose value is no text; none: not known.
    const std::set<qint64> *notTexts = nullptr;
    // When given, each key that was there but did not read and took its
    // fallback is added: a value that is no text, a text its form does not
    // read, a flag other than "true" or "false".
    std::vector<int> *unread = nullptr;
    // The file held something that is no settings: every key reads as missing.
    bool damaged = false;
};

// Reads one section from the file's values (key → text; a key whose value is
// not a text is left out) into `model`, by the rows of the table and the
// legacy rules of older versions. Throws FormatException or RangeError when a
// value cannot be used; `model` may then be half-filled.
void readSettingsSection(SettingsSection section, const std::map<qint64, QString> &values,
                         const SettingsLoadContext &context, SettingsModel &model);

// A key the file cannot lack when it is of `fileVersion` (keys → texts, and
// the keys present whose value is no text): a key that version requires, or,
// when the running build wrote the file (its build number key), any key that
// build writes. None: nothing is missing that the file's version always holds;
// a file of an older build lacks the keys of newer builds by right.
std::optional<int> missingSettingsKey(const std::map<qint64, QString> &values, const std::set<qint64> &notTexts,
                                      int fileVersion);

// The text a key falls back to by its row. lost: the file held the key, or
// was damaged, and it did not read; the interface language of such a file
// is then Russian, the site's own, not the device's.
QString settingsKeyFallbackText(const SettingsKeyRow &row, const SettingsLoadContext &context, bool lost = false);

// Reads one key by its row's rules.
void readSettingsKey(const SettingsKeyRow &row, const std::map<qint64, QString> &values,
                     const SettingsLoadContext &context, SettingsModel &model);

// The file body: every written key in write order, each value quoted.
QString writeSettingsBody(const SettingsModel &model);

// The text forms, shared with the export file.
QString settingsDurationText(const std::optional<std::chrono::microseconds> &value);
std::optional<std::chrono::microseconds> parseSettingsDuration(const QString &text);

} // namespace vm
