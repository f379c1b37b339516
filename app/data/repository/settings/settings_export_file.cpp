#include "data/repository/settings/settings_export_file.h"

#include "data/repository/settings/yaml_emitter.h"
#include "data/repository/settings/yaml_values.h"
#include "utils/exceptions.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <limits>
#include <type_traits>
#include <span>
#include <vector>

namespace vm {

Q_LOGGING_CATEGORY(lcSettingsExport, "vellmora.settings.export")

namespace {

using std::chrono::microseconds;

[[noreturn]] void badValue(const char *section, const char *key, const char *expected)
{
    throw FormatException(QStringLiteral("settings file: %1.%2 must be %3")
                              .arg(QLatin1String(section), QLatin1String(key), QLatin1String(expected)));
}

// The field's range cut to what its type and form can hold.
constexpr SettingRange cut(SettingRange range, qint64 low, qint64 high)
{
    return {std::max(range.low, low), std::min(range.high, high), std::max(range.usableLow, low),
            std::min(range.usableHigh, high)};
}

template <typename T>
constexpr SettingRange typeRange()
{
    return {qint64(std::numeric_limits<T>::min()), qint64(std::numeric_limits<T>::max())};
}

qint64 readInteger(const YAML::Node &n, const char *s, const char *k)
{
    if (const auto v = yaml::integer(n))
        return *v;
    badValue(s, k, "an integer");
}

// An integer the program can use; none, with a log line, for one it cannot
// (the field then takes its default: one number never refuses the file).
std::optional<qint64> usableInteger(const YAML::Node &n, const char *s, const char *k, SettingRange range)
{
    const qint64 v = readInteger(n, s, k);
    if (range.usable(v))
        return v;
    qCWarning(lcSettingsExport).noquote() << QStringLiteral("settings file: %1.%2 = %3 cannot be used, the default is taken")
                                                 .arg(QLatin1String(s), QLatin1String(k), QString::number(v));
    return std::nullopt;
}

// ---- Value forms of the export file. Each writes and reads its field's
// value; `range` is the field's own, in the file's unit.

// Within the field's own type as well.
struct IntValue {
    template <typename T>
    static void write(YamlEmitter &y, T v, const char *, const char *, SettingRange)
    {
        y.integer(qint64(v));
    }
    template <typename T>
    static std::optional<T> readAs(const YAML::Node &n, const char *s, const char *k, SettingRange range)
    {
        const auto v = usableInteger(n, s, k, cut(range, typeRange<T>().low, typeRange<T>().high));
        return v ? std::optional<T>(T(*v)) : std::nullopt;
    }
};

struct BoolValue {
    static void write(YamlEmitter &y, bool v, const char *, const char *, SettingRange) { y.boolean(v); }
    static bool read(const YAML::Node &n, const char *s, const char *k, SettingRange)
    {
        if (const auto v = yaml::boolean(n))
            return *v;
        badValue(s, k, "true or false");
    }
};

struct TextValue {
    static void write(YamlEmitter &y, const QString &v, const char *, const char *, SettingRange) { y.text(v); }
    static QString read(const YAML::Node &n, const char *s, const char *k, SettingRange)
    {
        if (const auto v = yaml::text(n))
            return *v;
        badValue(s, k, "a text");
    }
};

// Any integer reads as a colour: its low 32 bits.
struct ColourValue {
    static void write(YamlEmitter &y, quint32 v, const char *, const char *, SettingRange) { y.integer(v); }
    static quint32 read(const YAML::Node &n, const char *s, const char *k, SettingRange)
    {
        return quint32(quint64(readInteger(n, s, k)) & 0xFFFFFFFFu);
    }
};

struct LanguageValue {
    static void write(YamlEmitter &y, const Languages &v, const char *, const char *, SettingRange) { y.integer(v.value()); }
    static Languages read(const YAML::Node &n, const char *s, const char *k, SettingRange)
    {
        return Languages::fromIndex(readInteger(n, s, k));
    }
};

// Whole milliseconds; the microseconds below them are not written.
struct MillisValue {
    static constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / 1000;
    static void write(YamlEmitter &y, microseconds v, const char *, const char *, SettingRange) { y.integer(v.count() / 1000); }
    static std::optional<microseconds> read(const YAML::Node &n, const char *s, const char *k, SettingRange range)
    {
        const auto v = usableInteger(n, s, k, cut(range, -kLimit, kLimit));
        return v ? std::optional<microseconds>(microseconds(*v * 1000)) : std::nullopt;
    }
};

struct ConnectionTypeValue {
    static void write(YamlEmitter &y, int v, const char *, const char *, SettingRange) { y.integer(v); }
    static int read(const YAML::Node &n, const char *s, const char *k, SettingRange)
    {
        return readInteger(n, s, k) == 1 ? 1 : 0;
    }
};

struct BaudRateValue {
    static void write(YamlEmitter &y, int v, const char *, const char *, SettingRange) { y.integer(v); }
    static int read(const YAML::Node &n, const char *s, const char *k, SettingRange)
    {
        const qint64 v = readInteger(n, s, k);
        return std::find(std::begin(kSettingsBaudRates), std::end(kSettingsBaudRates), v) != std::end(kSettingsBaudRates)
            ? int(v)
            : 9600;
    }
};

struct PlatformValue {
    static void write(YamlEmitter &y, WeighingPlatform v, const char *, const char *, SettingRange) { y.integer(indexOf(v)); }
    static WeighingPlatform read(const YAML::Node &n, const char *s, const char *k, SettingRange)
    {
        return weighingPlatformFromIndex(readInteger(n, s, k));
    }
};

struct PeriodicityValue {
    static void write(YamlEmitter &y, Periodicity v, const char *, const char *, SettingRange) { y.integer(indexOf(v)); }
    static Periodicity read(const YAML::Node &n, const char *s, const char *k, SettingRange)
    {
        return periodicityFromIndex(readInteger(n, s, k));
    }
};

// Whole minutes, seconds dropped; -1 for no delay, and any number below 0
// reads as no delay.
struct MinutesValue {
    static constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / (60 * 1000000);
    static void write(YamlEmitter &y, const std::optional<microseconds> &v, const char *, const char *, SettingRange)
    {
        y.integer(v ? std::chrono::duration_cast<std::chrono::minutes>(*v).count() : -1);
    }
    static std::optional<std::optional<microseconds>> read(const YAML::Node &n, const char *s, const char *k,
                                                           SettingRange range)
    {
        if (readInteger(n, s, k) < 0)
            return std::optional<microseconds>();
        const auto v = usableInteger(n, s, k, cut(range, 0, kLimit));
        if (!v)
            return std::nullopt;
        return std::optional<microseconds>(microseconds(std::chrono::minutes(*v)));
    }
};

// What a field of a form that is never exported would use; such rows have
// export position 0 and are dropped before any call.
struct NoValue {};

// The value form of each key form of the rows.
#define VM_EXPORT_VALUE_Int IntValue
#define VM_EXPORT_VALUE_Bool BoolValue
#define VM_EXPORT_VALUE_Option BoolValue
#define VM_EXPORT_VALUE_Text TextValue
#define VM_EXPORT_VALUE_Colour ColourValue
#define VM_EXPORT_VALUE_Language LanguageValue
#define VM_EXPORT_VALUE_Millis MillisValue
#define VM_EXPORT_VALUE_ConnectionType ConnectionTypeValue
#define VM_EXPORT_VALUE_BaudRate BaudRateValue
#define VM_EXPORT_VALUE_Platform PlatformValue
#define VM_EXPORT_VALUE_Periodicity PeriodicityValue
#define VM_EXPORT_VALUE_Duration MinutesValue
#define VM_EXPORT_VALUE_OptionalId NoValue
#define VM_EXPORT_VALUE_Date NoValue
#define VM_EXPORT_VALUE_OptionalDate NoValue
#define VM_EXPORT_VALUE_AppMode NoValue
#define VM_EXPORT_VALUE_None NoValue

struct ExportField {
    int position;   // 0: not exported
    const char *name;
    void (*write)(const SettingsModel &, YamlEmitter &, const char *section);
    void (*read)(const YAML::Node &, const char *section, SettingsModel &);
};

template <typename Form, auto Section, auto Field>
void writeField(const SettingsModel &m, YamlEmitter &y, const char *section, const char *name, SettingRange range)
{
    if constexpr (std::is_same_v<Form, NoValue>)
        throw std::logic_error("settings field is not exported");
    else
        Form::write(y, (m.*Section).*Field, section, name, range);
}

template <typename Form, auto Section, auto Field>
void readField(const YAML::Node &node, const char *section, const char *name, SettingsModel &m, SettingRange range)
{
    if constexpr (std::is_same_v<Form, NoValue>) {
        throw std::logic_error("settings field is not exported");
    } else {
        const YAML::Node value = node[name];
        if (!value.IsDefined())
            throw FormatException(
                QStringLiteral("settings file: %1 lacks %2").arg(QLatin1String(section), QLatin1String(name)));
        using T = std::remove_cvref_t<decltype((m.*Section).*Field)>;
        using Model = std::remove_cvref_t<decltype(m.*Section)>;
        if constexpr (std::is_same_v<Form, IntValue>)
            (m.*Section).*Field = Form::template readAs<T>(value, section, name, range).value_or(Model().*Field);
        else if constexpr (std::is_same_v<Form, MillisValue> || std::is_same_v<Form, MinutesValue>)
            (m.*Section).*Field = Form::read(value, section, name, range).value_or(Model().*Field);
        else
            (m.*Section).*Field = Form::read(value, section, name, range);
    }
}

#define VM_EXPORT_FIELD(section, Type, name, init, key, form, readRule, since, exportAt, store, range, page)            \
    ExportField{exportAt, #name,                                                                                       \
                [](const SettingsModel &m, YamlEmitter &y, const char *s) {                                            \
                    writeField<VM_EXPORT_VALUE_##form, &SettingsModel::section,                                        \
                               &decltype(SettingsModel::section)::name>(m, y, s, #name,                                \
                                                                        decltype(SettingsModel::section)::Ranges::name); \
                },                                                                                                     \
                [](const YAML::Node &node, const char *s, SettingsModel &m) {                                          \
                    readField<VM_EXPORT_VALUE_##form, &SettingsModel::section,                                         \
                              &decltype(SettingsModel::section)::name>(node, s, #name, m,                              \
                                                                       decltype(SettingsModel::section)::Ranges::name); \
                }},
#define VM_GLOBAL_EXPORT(...) VM_EXPORT_FIELD(global, __VA_ARGS__)
#define VM_DOCS_EXPORT(...) VM_EXPORT_FIELD(docs, __VA_ARGS__)
#define VM_WEIGHING_EXPORT(...) VM_EXPORT_FIELD(weighing, __VA_ARGS__)
#define VM_RFID_EXPORT(...) VM_EXPORT_FIELD(rfid, __VA_ARGS__)
#define VM_CONNECTION_EXPORT(...) VM_EXPORT_FIELD(connection, __VA_ARGS__)

const ExportField kGlobal[] = {VM_GLOBAL_SETTINGS(VM_GLOBAL_EXPORT, VM_GLOBAL_EXPORT)};
const ExportField kDocs[] = {VM_DOCS_SETTINGS(VM_DOCS_EXPORT, VM_DOCS_EXPORT)};
const ExportField kWeighing[] = {VM_WEIGHING_SETTINGS(VM_WEIGHING_EXPORT, VM_WEIGHING_EXPORT)};
const ExportField kRfid[] = {VM_RFID_SETTINGS(VM_RFID_EXPORT, VM_RFID_EXPORT)};
const ExportField kConnection[] = {VM_CONNECTION_SETTINGS(VM_CONNECTION_EXPORT, VM_CONNECTION_EXPORT)};

struct ExportSection {
    const char *name;
    std::vector<ExportField> fields;   // the exported ones, by position
};

std::vector<ExportField> exported(std::span<const ExportField> rows)
{
    std::vector<ExportField> out;
    for (const ExportField &f : rows) {
        if (f.position > 0)
            out.push_back(f);
    }
    std::sort(out.begin(), out.end(), [](const ExportField &a, const ExportField &b) { return a.position < b.position; });
    return out;
}

const std::vector<ExportSection> &sections()
{
    static const std::vector<ExportSection> value{
        {"global", exported(kGlobal)}, {"docs", exported(kDocs)},
        {"weighing", exported(kWeighing)}, {"rfid", exported(kRfid)},
        {"connection", exported(kConnection)},
    };
    return value;
}

} // namespace

SettingsExportFileYaml::SettingsExportFileYaml(std::shared_ptr<const FileWriter> writer) : m_writer(std::move(writer))
{
}

QString SettingsExportFileYaml::text(const SettingsModel &model)
{
    YamlEmitter yaml;
    for (const auto &section : sections()) {
        yaml.key(QString::fromLatin1(section.name)).beginMap();
        for (const auto &field : section.fields) {
            yaml.key(QString::fromLatin1(field.name));
            field.write(model, yaml, section.name);
        }
        yaml.endMap();
    }
    return yaml.result();
}

bool SettingsExportFileYaml::save(const QString &path, const SettingsModel &model) const
{
    QString content;
    try {
        content = text(model);
    } catch (const FormatException &e) {
        qCWarning(lcSettingsExport) << "settings export to" << path << "refused:" << e.message();
        return false;
    }
    const QString error = m_writer->replace(path, content.toUtf8());
    if (!error.isEmpty()) {
        qCWarning(lcSettingsExport) << "settings export to" << path << "failed:" << error;
        return false;
    }
    return true;
}

SettingsModel SettingsExportFileYaml::load(const QString &path, const GlobalSettingsModel &current) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FormatException(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    // The YAML library's own failures are the file's format failure, like
    // any other this reader gives.
    try {
        const YAML::Node doc = yaml::parse(QString::fromUtf8(file.readAll()));
        if (!doc.IsMap())
            throw FormatException(QStringLiteral("%1 holds no settings sections").arg(path));

        // Everything the file does not carry is the running preset's own.
        SettingsModel model{current, DocsSettingsModel::defaultValue(), WeighingSettingsModel::defaultValue(),
                            RfidSettingsModel::defaultValue(), ConnectionSettingsModel::defaultValue()};
        for (const auto &section : sections()) {
            const YAML::Node node = doc[section.name];
            if (!node.IsDefined() || !node.IsMap())
                throw FormatException(QStringLiteral("%1 lacks the section %2").arg(path, QLatin1String(section.name)));
            for (const auto &field : section.fields)
                field.read(node, section.name, model);
        }
        return model;
    } catch (const YAML::Exception &e) {
        throw FormatException(QStringLiteral("%1 is no settings file: %2").arg(path, QString::fromUtf8(e.what())));
    }
}

} // namespace vm
