#include "data/repository/settings/settings_key_table.h"

#include "data/repository/settings/settings_legacy_keys.h"
#include "data/repository/settings/yaml_emitter.h"
#include "domain/enums/range_error.h"
#include "utils/build_version.h"
#include "utils/exceptions.h"
#include "utils/number_text.h"

#include <QLoggingCategory>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace vm {
namespace {

Q_LOGGING_CATEGORY(lcSettingsKeys, "vellmora.settings.file")

using std::chrono::microseconds;

// ---- Text forms: each parses a stored text into a field's type or formats it.

template <typename T>
struct IntForm {
    static std::optional<T> parse(const QString &t)
    {
        const auto v = parseInt(t);
        if (!v || *v < std::numeric_limits<T>::min() || *v > std::numeric_limits<T>::max())
            return std::nullopt;
        return T(*v);
    }
    static QString format(T v) { return QString::number(v); }
};

struct OptionalIdForm {
    static std::optional<std::optional<qint64>> parse(const QString &t)
    {
        if (t.isEmpty())
            return std::optional<qint64>();
        if (const auto v = parseInt(t))
            return std::optional<qint64>(*v);
        return std::nullopt;
    }
    static QString format(const std::optional<qint64> &v) { return v && *v >= 0 ? QString::number(*v) : QString(); }
};

struct BoolForm {
    static std::optional<bool> parse(const QString &t) { return t == QLatin1String("true"); }
    static QString format(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
};

struct TextForm {
    static std::optional<QString> parse(const QString &t) { return t; }
    static QString format(const QString &v) { return v; }
};

struct DateForm {
    static std::optional<DateTime> parse(const QString &t) { return DateTime::parse(t); }
    static QString format(const DateTime &v) { return v.toString(); }
};

struct OptionalDateForm {
    static std::optional<std::optional<DateTime>> parse(const QString &t)
    {
        if (t.isEmpty())
            return std::optional<DateTime>();
        if (const auto v = DateTime::parse(t))
            return v;
        return std::nullopt;
    }
    static QString format(const std::optional<DateTime> &v) { return v ? v->toString() : QString(); }
};

struct MillisForm {
    static std::optional<microseconds> parse(const QString &t)
    {
        const auto v = parseInt(t);
        if (!v || *v > std::numeric_limits<qint64>::max() / 1000 || *v < std::numeric_limits<qint64>::min() / 1000)
            return std::nullopt;
        return microseconds(*v * 1000);
    }
    static QString format(microseconds v) { return QString::number(v.count() / 1000); }
};

struct DurationForm {
    static std::optional<std::optional<microseconds>> parse(const QString &t)
    {
        if (const auto v = parseSettingsDuration(t))
            return std::optional<microseconds>(*v);
        return std::nullopt;
    }
    static QString format(const std::optional<microseconds> &v) { return settingsDurationText(v); }
};

struct ColourForm {
    // Any integer is taken; the colour is its low 32 bits.
    static std::optional<quint32> parse(const QString &t)
    {
        if (const auto v = parseInt(t))
            return quint32(quint64(*v) & 0xFFFFFFFFu);
        return std::nullopt;
    }
    static QString format(quint32 v) { return QString::number(v); }
};

struct PeriodicityForm {
    static std::optional<Periodicity> parse(const QString &t)
    {
        if (const auto v = parseInt(t))
            return periodicityFromIndex(*v);
        return std::nullopt;
    }
    static QString format(Periodicity v) { return QString::number(indexOf(v)); }
};

struct BaudRateForm {
    static std::optional<int> parse(const QString &t)
    {
        const auto v = parseInt(t);
        if (!v)
            return std::nullopt;
        return std::find(std::begin(kSettingsBaudRates), std::end(kSettingsBaudRates), *v) != std::end(kSettingsBaudRates)
            ? int(*v)
            : 9600;
    }
    static QString format(int v) { return QString::number(v); }
};

struct PlatformForm {
    static std::optional<WeighingPlatform> parse(const QString &t)
    {
        if (const auto v = parseInt(t))
            return weighingPlatformFromIndex(*v);
        return std::nullopt;
    }
    static QString format(WeighingPlatform v) { return QString::number(indexOf(v)); }
};

struct ConnectionTypeForm {
    static std::optional<int> parse(const QString &t)
    {
        if (const auto v = parseInt(t))
            return *v == 1 ? 1 : 0;
        return std::nullopt;
    }
    static QString format(int v) { return QString::number(v); }
};

struct LanguageForm {
    static std::optional<Languages> parse(const QString &t)
    {
        if (const auto v = parseInt(t))
            return Languages::fromIndex(*v);   // a number that is no code throws RangeError
        return std::nullopt;
    }
    static QString format(Languages v) { return QString::number(v.value()); }
};

struct AppModeForm {
    static std::optional<AppMode> parse(const QString &t)
    {
        try {
            return AppMode::parse(t);
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }
    static QString format(const AppMode &v) { return v.toString(); }
};

// ---- Binding a form to a field of a section.

template <typename Form> inline constexpr bool kNumberForm = false;
template <typename T> inline constexpr bool kNumberForm<IntForm<T>> = true;
template <> inline constexpr bool kNumberForm<MillisForm> = true;

// A stored number the program cannot use (a negative count or time-out, one
// beyond what its field holds) reads as the field's default with a log line:
// one number never refuses the file. Numbers are in the range's unit.
template <typename Form, auto Section, auto Field, SettingRange Range, int Key>
bool assignField(SettingsModel &model, const QString &text)
{
    using Model = std::remove_cvref_t<decltype(model.*Section)>;
    const auto takeDefault = [&] {
        qCWarning(lcSettingsKeys).noquote() << QStringLiteral("settings file: key %1 = %2 cannot be used, the default is taken")
                                                   .arg(Key)
                                                   .arg(text);
        (model.*Section).*Field = Model().*Field;
        return true;
    };
    auto parsed = Form::parse(text);
    if (!parsed) {
        if constexpr (kNumberForm<Form>) {
            if (parseInt(text))
                return takeDefault();
        }
        return false;
    }
    if constexpr (std::is_same_v<Form, MillisForm>) {
        if (!Range.usable(parsed->count() / 1000))
            return takeDefault();
    } else if constexpr (kNumberForm<Form>) {
        if (!Range.usable(qint64(*parsed)))
            return takeDefault();
    } else if constexpr (std::is_same_v<Form, DurationForm>) {
        if (*parsed && !Range.usable(std::chrono::duration_cast<std::chrono::minutes>(**parsed).count()))
            return takeDefault();
    }
    (model.*Section).*Field = std::move(*parsed);
    return true;
}

template <typename Form, auto Section, auto Field>
QString formatField(const SettingsModel &model)
{
    return Form::format((model.*Section).*Field);
}

// The form column of the rows: its kind and the text form of a field's type.
template <SettingsKeyForm, typename T> struct FormOf;
template <typename T> struct FormOf<SettingsKeyForm::integer, T> { using type = IntForm<T>; };
template <typename T> struct FormOf<SettingsKeyForm::optionalId, T> { using type = OptionalIdForm; };
template <typename T> struct FormOf<SettingsKeyForm::boolean, T> { using type = BoolForm; };
template <typename T> struct FormOf<SettingsKeyForm::text, T> { using type = TextForm; };
template <typename T> struct FormOf<SettingsKeyForm::date, T> { using type = DateForm; };
template <typename T> struct FormOf<SettingsKeyForm::optionalDate, T> { using type = OptionalDateForm; };
template <typename T> struct FormOf<SettingsKeyForm::millis, T> { using type = MillisForm; };
template <typename T> struct FormOf<SettingsKeyForm::duration, T> { using type = DurationForm; };
template <typename T> struct FormOf<SettingsKeyForm::colour, T> { using type = ColourForm; };
template <typename T> struct FormOf<SettingsKeyForm::periodicity, T> { using type = PeriodicityForm; };
template <typename T> struct FormOf<SettingsKeyForm::baudRate, T> { using type = BaudRateForm; };
template <typename T> struct FormOf<SettingsKeyForm::platform, T> { using type = PlatformForm; };
template <typename T> struct FormOf<SettingsKeyForm::connectionType, T> { using type = ConnectionTypeForm; };
template <typename T> struct FormOf<SettingsKeyForm::language, T> { using type = LanguageForm; };
template <typename T> struct FormOf<SettingsKeyForm::appMode, T> { using type = AppModeForm; };
// A field that is not stored: its row is dropped from the table.
template <typename T>
struct NoForm {
    static std::optional<T> parse(const QString &) { return std::nullopt; }
    static QString format(const T &) { return {}; }
};
template <typename T> struct FormOf<SettingsKeyForm::retired, T> { using type = NoForm<T>; };

using R = SettingsKeyRule;
using K = SettingsKeyFallback;
using S = SettingsSection;
using F = SettingsKeyForm;

// The form tokens of the rows.
#define VM_KEY_FORM_Int F::integer
#define VM_KEY_FORM_OptionalId F::optionalId
#define VM_KEY_FORM_Bool F::boolean
#define VM_KEY_FORM_Option F::boolean
#define VM_KEY_FORM_Text F::text
#define VM_KEY_FORM_Date F::date
#define VM_KEY_FORM_OptionalDate F::optionalDate
#define VM_KEY_FORM_Millis F::millis
#define VM_KEY_FORM_Duration F::duration
#define VM_KEY_FORM_Colour F::colour
#define VM_KEY_FORM_Periodicity F::periodicity
#define VM_KEY_FORM_BaudRate F::baudRate
#define VM_KEY_FORM_Platform F::platform
#define VM_KEY_FORM_ConnectionType F::connectionType
#define VM_KEY_FORM_Language F::language
#define VM_KEY_FORM_AppMode F::appMode
#define VM_KEY_FORM_None F::retired
#define VM_KEY_OPTION_Option true
#define VM_KEY_OPTION_Int false
#define VM_KEY_OPTION_OptionalId false
#define VM_KEY_OPTION_Bool false
#define VM_KEY_OPTION_Text false
#define VM_KEY_OPTION_Date false
#define VM_KEY_OPTION_OptionalDate false
#define VM_KEY_OPTION_Millis false
#define VM_KEY_OPTION_Duration false
#define VM_KEY_OPTION_Colour false
#define VM_KEY_OPTION_Periodicity false
#define VM_KEY_OPTION_BaudRate false
#define VM_KEY_OPTION_Platform false
#define VM_KEY_OPTION_ConnectionType false
#define VM_KEY_OPTION_Language false
#define VM_KEY_OPTION_AppMode false
#define VM_KEY_OPTION_None false

// The read column of the rows: a rule and its fallback.
struct KeyRead {
    SettingsKeyRule rule;
    SettingsKeyFallback kind;
    const char *text;
    bool skipWhileFileCreated;
};
struct Fallback {
    constexpr Fallback(const char *t) : kind(K::text), text(t) {}
    constexpr Fallback(SettingsKeyFallback k) : kind(k), text("") {}
    SettingsKeyFallback kind;
    const char *text;
};
namespace keyread {
constexpr SettingsKeyFallback asDefault = K::modelDefault;
constexpr SettingsKeyFallback localeLanguage = K::localeLanguage;
constexpr SettingsKeyFallback defaultLoginTime = K::defaultLoginTime;
constexpr SettingsKeyFallback buildWhileCreated = K::buildWhileCreated;
constexpr SettingsKeyFallback builtInDomain = K::builtInDomain;
constexpr KeyRead missing(Fallback f) { return {R::missing, f.kind, f.text, false}; }
constexpr KeyRead missingOrNewFile(Fallback f) { return {R::missing, f.kind, f.text, true}; }
constexpr KeyRead notParsed(Fallback f) { return {R::notParsed, f.kind, f.text, false}; }
constexpr KeyRead empty(Fallback f) { return {R::empty, f.kind, f.text, false}; }
constexpr KeyRead strict(Fallback f) { return {R::strict, f.kind, f.text, false}; }
constexpr KeyRead required() { return {R::required, K::text, "", false}; }
} // namespace keyread

// One key row from one field row; `option` rows are put after the sections.
struct FieldKey {
    SettingsKeyRow row;
    bool option;
};

template <typename Form, auto Section, auto Field, SettingRange Range, int Key>
constexpr SettingsKeyRow keyRow(SettingsSection section, const char *field, SettingsKeyForm form, KeyRead r, int since)
{
    return {Key, section, field, form, r.rule, r.kind, r.text, since, kAnyNewerVersion, r.skipWhileFileCreated,
            &assignField<Form, Section, Field, Range, Key>, &formatField<Form, Section, Field>};
}

#define VM_FIELD_KEY(section, Type, name, init, key, form, readRule, since, exportAt, store, range, page)              \
    FieldKey{keyRow<FormOf<VM_KEY_FORM_##form, Type>::type, &SettingsModel::section,                               \
                    &decltype(SettingsModel::section)::name, decltype(SettingsModel::section)::Ranges::name,        \
                    key>(S::section, #name, VM_KEY_FORM_##form,                                                      \
                                                             [] {                                                  \
                                                                 using namespace keyread;                             \
                                                                 return readRule;                                  \
                                                             }(),                                                  \
                                                             since),                                               \
             VM_KEY_OPTION_##form},
#define VM_FIELD_KEY_OPTIONAL(section, Type, ...) VM_FIELD_KEY(section, std::optional<Type>, __VA_ARGS__)
#define VM_GLOBAL_KEY(...) VM_FIELD_KEY(global, __VA_ARGS__)
#define VM_GLOBAL_KEY_OPT(...) VM_FIELD_KEY_OPTIONAL(global, __VA_ARGS__)
#define VM_DOCS_KEY(...) VM_FIELD_KEY(docs, __VA_ARGS__)
#define VM_DOCS_KEY_OPT(...) VM_FIELD_KEY_OPTIONAL(docs, __VA_ARGS__)
#define VM_WEIGHING_KEY(...) VM_FIELD_KEY(weighing, __VA_ARGS__)
#define VM_WEIGHING_KEY_OPT(...) VM_FIELD_KEY_OPTIONAL(weighing, __VA_ARGS__)
#define VM_RFID_KEY(...) VM_FIELD_KEY(rfid, __VA_ARGS__)
#define VM_RFID_KEY_OPT(...) VM_FIELD_KEY_OPTIONAL(rfid, __VA_ARGS__)
#define VM_CONNECTION_KEY(...) VM_FIELD_KEY(connection, __VA_ARGS__)
#define VM_CONNECTION_KEY_OPT(...) VM_FIELD_KEY_OPTIONAL(connection, __VA_ARGS__)

// The field rows of the five sections, in the file's section order.
const FieldKey kGlobalKeys[] = {VM_GLOBAL_SETTINGS(VM_GLOBAL_KEY, VM_GLOBAL_KEY_OPT)};
const FieldKey kDocsKeys[] = {VM_DOCS_SETTINGS(VM_DOCS_KEY, VM_DOCS_KEY_OPT)};
const FieldKey kWeighingKeys[] = {VM_WEIGHING_SETTINGS(VM_WEIGHING_KEY, VM_WEIGHING_KEY_OPT)};
const FieldKey kRfidKeys[] = {VM_RFID_SETTINGS(VM_RFID_KEY, VM_RFID_KEY_OPT)};
const FieldKey kConnectionKeys[] = {VM_CONNECTION_SETTINGS(VM_CONNECTION_KEY, VM_CONNECTION_KEY_OPT)};

// Keys of older versions, read by the legacy rules only, and retired numbers.
#define OLD(key, section, field, maxVersion) \
    SettingsKeyRow { key, S::section, field, F::legacy, R::missing, K::text, "", 0, maxVersion, false, nullptr, nullptr }
#define RETIRED(key) \
    SettingsKeyRow { key, S::none, "retired", F::retired, R::missing, K::text, "", 0, -1, false, nullptr, nullptr }
const SettingsKeyRow kOldKeys[] = {
    OLD(20, weighing, "old protocol index", 1),
    OLD(21, weighing, "old response time", 1),
    OLD(22, weighing, "old device address", 1),
    OLD(23, weighing, "old first protocol flag", 1),
    OLD(30, weighing, "old second protocol flag", 1),
    OLD(31, weighing, "old main device address", 1),
    OLD(95, global, "old application mode", 2),
    RETIRED(3), RETIRED(4), RETIRED(5), RETIRED(6), RETIRED(25), RETIRED(28), RETIRED(32), RETIRED(84),
};
#undef OLD
#undef RETIRED

// The table in the file's write order: the sections' keys, then the
// options of the weighing and of the docs section, then the old keys.
const std::vector<SettingsKeyRow> &table()
{
    static const std::vector<SettingsKeyRow> rows = [] {
        std::vector<SettingsKeyRow> out;
        const std::span<const FieldKey> sections[] = {kGlobalKeys, kDocsKeys, kWeighingKeys, kRfidKeys, kConnectionKeys};
        const auto add = [&](std::span<const FieldKey> keys, bool options) {
            for (const FieldKey &k : keys) {
                if (k.option == options && k.row.form != F::retired)
                    out.push_back(k.row);
            }
        };
        for (const auto &section : sections)
            add(section, false);
        add(kWeighingKeys, true);
        add(kDocsKeys, true);
        out.insert(out.end(), std::begin(kOldKeys), std::end(kOldKeys));
        return out;
    }();
    return rows;
}

} // namespace

QString settingsKeyFallbackText(const SettingsKeyRow &row, const SettingsLoadContext &context, bool lost)
{
    switch (row.fallbackKind) {
    case K::text:
        return QString::fromLatin1(row.fallback);
    case K::modelDefault:
        return row.format(SettingsModel{});
    case K::defaultLoginTime:
        return GlobalSettingsModel::defaultValue().loginTimestamp.toString();
    case K::localeLanguage:
        return QString::number(lost ? Languages::ru.value()
                                    : GlobalSettingsModel::generateDefaultValue().language.value());
    case K::buildWhileCreated:
        return QString::number(context.fileCreated ? kAppBuildVersion.build : 0);
    case K::builtInDomain:
        return ConnectionSettingsModel::builtInDomain();
    }
    return {};
}

void readSettingsKey(const SettingsKeyRow &row, const std::map<qint64, QString> &values,
                     const SettingsLoadContext &context, SettingsModel &model)
{
    std::optional<QString> text;
    bool notText = false;
    if (!(row.skipWhileFileCreated && context.fileCreated)) {
        if (const auto it = values.find(row.key); it != values.end())
            text = it->second;
        else
            notText = context.notTexts && context.notTexts->count(row.key) > 0;
    }
    bool lost = context.damaged;
    const auto unread = [&] {
        lost = true;
        if (context.unread)
            context.unread->push_back(row.key);
    };
    const bool absent = !text || (row.rule == R::empty && text->isEmpty());
    // The flag form takes any text; one the writer never writes is a value
    // that did not read all the same, and takes the fallback.
    const bool noFlag = text && row.form == F::boolean && *text != QLatin1String("true")
        && *text != QLatin1String("false");
    if (!absent && noFlag) {
        unread();
    } else if (!absent) {
        if (row.assign(model, *text))
            return;
        if (row.rule == R::empty || row.rule == R::strict || row.rule == R::required)
            throw FormatException(QStringLiteral("settings key %1 (%2): \"%3\" cannot be read")
                                      .arg(row.key)
                                      .arg(QString::fromLatin1(row.field), *text));
        unread();
    } else if (row.rule == R::required) {
        throw FormatException(
            QStringLiteral("settings key %1 (%2) is missing").arg(row.key).arg(QString::fromLatin1(row.field)));
    } else if (notText) {
        unread();
    }
    if (!row.assign(model, settingsKeyFallbackText(row, context, lost)))
        throw std::logic_error("settings key fallback does not parse");
}

std::optional<int> missingSettingsKey(const std::map<qint64, QString> &values, const std::set<qint64> &notTexts,
                                      int fileVersion)
{
    constexpr qint64 kBuildVersionKey = 56;
    const auto present = [&](int key) { return values.count(key) > 0 || notTexts.count(key) > 0; };
    bool ownBuild = false;
    if (const auto it = values.find(kBuildVersionKey); it != values.end()) {
        SettingsModel model;
        ownBuild = findSettingsKey(int(kBuildVersionKey))->assign(model, it->second)
            && model.global.buildVersion == kAppBuildVersion.build;
    }
    for (const auto &row : table()) {
        const bool ofVersion = row.written() && fileVersion >= row.minVersion && fileVersion <= row.maxVersion;
        if (ofVersion && (ownBuild || row.rule == R::required) && !present(row.key))
            return row.key;
    }
    return std::nullopt;
}

std::span<const SettingsKeyRow> settingsKeyTable()
{
    return table();
}

const SettingsKeyRow *findSettingsKey(int key)
{
    for (const auto &row : table()) {
        if (row.key == key)
            return &row;
    }
    return nullptr;
}

void readSettingsSection(SettingsSection section, const std::map<qint64, QString> &values,
                         const SettingsLoadContext &context, SettingsModel &model)
{
    for (const auto &row : table()) {
        if (row.section == section && row.assign && context.fileVersion >= row.minVersion
            && context.fileVersion <= row.maxVersion)
            readSettingsKey(row, values, context, model);
    }
    if (section == S::global && context.fileVersion < 3)
        model.global.appMode = legacyAppMode(values);
    if (section == S::weighing && context.fileVersion < 2)
        applyLegacyProtocol(values, model.weighing);
}

QString writeSettingsBody(const SettingsModel &model)
{
    YamlEmitter yaml;
    for (const auto &row : table()) {
        if (row.written())
            yaml.key(row.key).text(row.format(model));
    }
    return yaml.result();
}

QString settingsDurationText(const std::optional<microseconds> &value)
{
    if (!value)
        return QStringLiteral("-");
    const qint64 us = value->count();
    const quint64 abs = us < 0 ? quint64(-(us + 1)) + 1 : quint64(us);
    const quint64 hours = abs / 3600000000ull;
    const quint64 minutes = abs / 60000000ull % 60;
    const quint64 seconds = abs / 1000000ull % 60;
    const quint64 fraction = abs % 1000000ull;
    return (us < 0 ? QStringLiteral("-") : QString()) + QString::number(hours) + u':'
        + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0')) + u':'
        + QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0')) + u'.'
        + QStringLiteral("%1").arg(fraction, 6, 10, QLatin1Char('0'));
}

std::optional<microseconds> parseSettingsDuration(const QString &text)
{
    QString t = text;
    const bool negative = t.startsWith(u'-');
    if (negative)
        t.remove(0, 1);
    const QStringList parts = t.split(u':');
    if (parts.size() != 3)
        return std::nullopt;
    const QStringList secs = parts[2].split(u'.');
    if (secs.size() != 2)
        return std::nullopt;
    const auto digitsOnly = [](const QString &s) {
        return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // Hours take the ten digits the writer gives the widest duration; minutes
    // and seconds may run past 59, each up to nine digits.
    if (!digitsOnly(parts[0]) || !digitsOnly(parts[1]) || !digitsOnly(secs[0]) || !digitsOnly(secs[1])
        || parts[0].size() > 10 || parts[1].size() > 9 || secs[0].size() > 9 || secs[1].size() > 6)
        return std::nullopt;
    // What reads is what the writer can write back: no duration beyond the
    // widest one.
    using Wide = unsigned __int128;
    const Wide fraction = Wide(secs[1].leftJustified(6, u'0').toULongLong());
    const Wide us = ((Wide(parts[0].toULongLong()) * 60 + parts[1].toULongLong()) * 60 + secs[0].toULongLong()) * 1000000
        + fraction;
    const Wide widest = Wide(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    if (us > widest)
        return std::nullopt;
    if (negative)
        return microseconds(us == widest ? std::numeric_limits<qint64>::min() : -qint64(us));
    return microseconds(qint64(us));
}

} // namespace vm
