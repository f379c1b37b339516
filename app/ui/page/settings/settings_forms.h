#pragma once

#include "device_connection/options/options.h"
#include "domain/model/settings/settings_model.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <utility>

namespace vm {

// The settings page's editable values, one form per settings group. A form is
// seeded from its model (on opening and on import) and gives back the model
// to save or to export; the page holds nothing else of a group. Text fields
// stay texts until then, so an empty or unreadable one takes its fallback
// only when it is read.
//
// A form's fields, their seeding and their reading back follow the `page`
// column of the settings field table (settings_fields.h): a field added there
// is on the form, saved and exported without a word here. Only the fields of
// kind `own` are written by hand, beside their form.

// A form's member for each row of the table, by its `page` kind.
#define VM_SETTINGS_FORM_MEMBER(Type, name, init, key, form, read, since, exportAt, store, range, page) \
    VM_SETTINGS_FORM_MEMBER_##page(Type, name, init)
#define VM_SETTINGS_FORM_MEMBER_none(Type, name, init)
#define VM_SETTINGS_FORM_MEMBER_own(Type, name, init)
#define VM_SETTINGS_FORM_MEMBER_value(Type, name, init) Type name = init;
#define VM_SETTINGS_FORM_MEMBER_within(Type, name, init) Type name = init;
#define VM_SETTINGS_FORM_MEMBER_digits(Type, name, init) QString name;
#define VM_SETTINGS_FORM_MEMBER_text(Type, name, init) QString name;
#define VM_SETTINGS_FORM_MEMBER_filled(Type, name, init) QString name;
// A field that may be unset is off the page or the page's own.
#define VM_SETTINGS_FORM_OPTIONAL_MEMBER(Type, name, init, key, form, read, since, exportAt, store, range, page) \
    VM_SETTINGS_FORM_OPTIONAL_MEMBER_##page(Type, name, init)
#define VM_SETTINGS_FORM_OPTIONAL_MEMBER_none(Type, name, init)
#define VM_SETTINGS_FORM_OPTIONAL_MEMBER_own(Type, name, init)

// Its arguments for a field on the page, nothing for one off it.
#define VM_SETTINGS_ON_PAGE(page, ...) VM_SETTINGS_ON_PAGE_##page(__VA_ARGS__)
#define VM_SETTINGS_ON_PAGE_none(...)
#define VM_SETTINGS_ON_PAGE_own(...) __VA_ARGS__
#define VM_SETTINGS_ON_PAGE_value(...) __VA_ARGS__
#define VM_SETTINGS_ON_PAGE_within(...) __VA_ARGS__
#define VM_SETTINGS_ON_PAGE_digits(...) __VA_ARGS__
#define VM_SETTINGS_ON_PAGE_text(...) __VA_ARGS__
#define VM_SETTINGS_ON_PAGE_filled(...) __VA_ARGS__

// An optionally signed decimal integer with blanks around it; none for any
// other text and for a number outside `int` (it falls back, never wraps).
std::optional<int> readWholeNumber(const QString &text);

// A field's text as a number of its range (the settings field table's
// `range` column); none for unreadable text and for a number outside it, which
// then takes its field's fallback like an empty text.
std::optional<int> readWithin(const QString &text, SettingRange range);
// How many digits the page's text field of a number of `range` takes.
int fieldDigits(SettingRange range);
// A tare age field's range in whole hours (the table holds milliseconds).
SettingRange tareAgeHoursRange();

struct GlobalForm {
    VM_GLOBAL_SETTINGS(VM_SETTINGS_FORM_MEMBER, VM_SETTINGS_FORM_OPTIONAL_MEMBER)
    // What the form was seeded with: a field shown as seeded saves that value.
    GlobalSettingsModel seeded;

    static GlobalForm seed(const GlobalSettingsModel &model);
    // The stored model with the page's values; `defaults` gives the fallbacks.
    GlobalSettingsModel applyTo(const GlobalSettingsModel &stored, const GlobalSettingsModel &defaults) const;
    bool operator==(const GlobalForm &) const = default;
};

struct DocsForm {
    VM_DOCS_SETTINGS(VM_SETTINGS_FORM_MEMBER, VM_SETTINGS_FORM_OPTIONAL_MEMBER)
    // What the form was seeded with: a field shown as seeded saves that value.
    DocsSettingsModel seeded;
    // The texts of the three duration fields as shown; their values above.
    QString barCodeKeyboardReadingDelayText, taraWarningAgeText, taraMaxAgeText;

    static DocsForm seed(const DocsSettingsModel &model);
    // The four journal paging flags stay as stored.
    DocsSettingsModel applyTo(const DocsSettingsModel &stored, const DocsSettingsModel &defaults) const;

    // The field's text changed: the delay follows (300 ms when unreadable).
    void setBarCodeDelayText(const QString &text);
    // The tare ages: unreadable takes 10 or 12 hours and keeps the text; 0
    // becomes 1 and above 24 becomes 24, the text rewritten to match.
    void setTaraWarningAgeText(const QString &text);
    void setTaraMaxAgeText(const QString &text);
    // Switching the automatic page size resets the rows text to the default.
    void setAutoMaxRowsPerPage(bool value, const DocsSettingsModel &defaults);
    bool operator==(const DocsForm &) const = default;
};

// A tare age as its field shows it: whole hours, or the hours with their
// fraction when a settings file or an import holds part of an hour ("1.5",
// "1.0000003" for a millisecond past the hour): as many digits as read back
// as the age held.
QString tareAgeText(std::chrono::microseconds age);
// A tare age field's text read: the hours taken and the text to show.
std::pair<int, QString> tareAgeHours(const QString &text, int fallbackHours);

// The caption of the table scroll delay slider: "Отключено", "2 секунды 500 миллисек." ...
QString scrollDelayCaption(int milliseconds);

struct ProtocolChoice {
    int id = 0;
    int version = 0;
    bool operator==(const ProtocolChoice &) const = default;
};

// The page's bounds of the protocol option fields, in milliseconds and as
// a byte: a read timer of 0 would spin the worker.
inline constexpr SettingRange kResponseTimeRange = settings_range::within(0, 9999);
inline constexpr SettingRange kReadTimerRange = settings_range::within(1, 9999);
inline constexpr SettingRange kAddressRange = settings_range::within(0, 255);

struct WeighingForm {
    VM_WEIGHING_SETTINGS(VM_SETTINGS_FORM_MEMBER, VM_SETTINGS_FORM_OPTIONAL_MEMBER)
    // What the form was seeded with: a field shown as seeded saves that value.
    WeighingSettingsModel seeded;
    // The page's own: the protocol with its options.
    ProtocolChoice protocol;
    // The options as put on the page (seeding, protocol change); their
    // advanced values are edited in place by the options editor.
    Options options;
    QString responseTime, readTimerTime, adr, mainAdr;
    std::optional<int> crcIndex;

    // Throws what Options::parse throws for options that cannot be read.
    static WeighingForm seed(const WeighingSettingsModel &model);
    // Puts options on the page: the option texts and the checksum follow.
    void setOptions(Options value);
    // The options as the page shows them: addresses, times and checksum from
    // their fields, the advanced values of `options`.
    Options editedOptions() const;
    WeighingSettingsModel applyTo(const WeighingSettingsModel &stored, const WeighingSettingsModel &defaults) const;
    bool operator==(const WeighingForm &) const = default;
};

// An address field's text as a byte: a whole number ("0x" reads hexadecimal)
// cut to its low eight bits; none when unreadable.
std::optional<UByte> readAddressByte(const QString &text);

struct RfidForm {
    VM_RFID_SETTINGS(VM_SETTINGS_FORM_MEMBER, VM_SETTINGS_FORM_OPTIONAL_MEMBER)
    // What the form was seeded with: a field shown as seeded saves that value.
    RfidSettingsModel seeded;

    static RfidForm seed(const RfidSettingsModel &model);
    // Every field is on the page; `stored` is what an untouched one keeps.
    RfidSettingsModel applyTo(const RfidSettingsModel &stored, const RfidSettingsModel &defaults) const;
    bool operator==(const RfidForm &) const = default;
};

struct ConnectionForm {
    VM_CONNECTION_SETTINGS(VM_SETTINGS_FORM_MEMBER, VM_SETTINGS_FORM_OPTIONAL_MEMBER)
    // What the form was seeded with: a field shown as seeded saves that value.
    ConnectionSettingsModel seeded;
    // The page's own: the server address and the delay in whole minutes, as typed.
    QString domain, syncDelay;

    static ConnectionForm seed(const ConnectionSettingsModel &model);
    // What the save stores: an empty domain is the built-in server address,
    // connection and send time-outs below 1 become 5, an unreadable delay
    // keeps the stored one.
    ConnectionSettingsModel toSave(const ConnectionSettingsModel &stored) const;
    // What the export writes: an empty domain is the defaults' one, the
    // time-outs are not raised, an unreadable delay is no delay.
    ConnectionSettingsModel toExport(const ConnectionSettingsModel &defaults) const;
    // The delay's text is what seeding showed: its value is the seeded one.
    bool syncDelayAsSeeded() const;
    bool operator==(const ConnectionForm &) const = default;
};

// The notice of time-outs that take effect only after a restart; none when
// the saved values equal the stored ones.
std::optional<QString> restartNotice(const ConnectionSettingsModel &stored, const ConnectionSettingsModel &saved);

// The five forms together, as the page holds them.
struct SettingsForms {
    GlobalForm global;
    DocsForm docs;
    WeighingForm weighing;
    RfidForm rfid;
    ConnectionForm connection;

    // Parses everything (protocol options included) before anything is
    // returned, so a model that cannot be read whole changes nothing.
    static SettingsForms seed(const SettingsModel &model);
    // The export file's model: `stored` gives what the page has no field for.
    SettingsModel toExport(const SettingsModel &stored, const SettingsModel &defaults) const;
    bool operator==(const SettingsForms &) const = default;
};

// The file a chosen folder gives each path setting: "vellmora_3.sqlite",
// "vellmora_3.log", "weighing_log_3.log".
enum class PathSetting { dataBase, log, weighingLog };
QString pathFileName(PathSetting setting, int preset);
QString joinFolder(const QString &folder, const QString &fileName);
QString folderOfPath(const QString &path);

// Whether the file at `path` can be written. An existing file is opened for
// appending and closed, its content untouched; a missing one is created and
// removed at once, unless `mayCreate` is false, when only its folder is asked.
// `livePath` (the open database) is never opened: closing another handle of
// it would drop this process's locks on it.
bool pathIsWritable(const QString &path, const QString &livePath, bool mayCreate);

// "[1001 - 1200], [1201 - 1400]"
QString rangesText(const QList<std::pair<qint64, qint64>> &ranges);

} // namespace vm
