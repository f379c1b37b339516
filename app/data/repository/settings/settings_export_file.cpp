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

// ---- Value forms of the export file.

struct IntValue {
    template <typename T>
    static void write(YamlEmitter &y, T v) { y.integer(qint64(v)); }
    static qint64 read(const YAML::Node &n, const char *s, const char *k)
    {
        if (const auto v = yaml::integer(n))
            return *v;
        badValue(s, k, "an integer");
    }
};

struct BoolValue {
    static void write(YamlEmitter &y, bool v) { y.boolean(v); }
    static bool read(const YAML::Node &n, const char *s, const char *k)
    {
        if (const auto v = yaml::boolean(n))
            return *v;
        badValue(s, k, "true or false");
    }
};

struct TextValue {
    static void write(YamlEmitter &y, const QString &v) { y.text(v); }
    static QString read(const YAML::Node &n, const char *s, const char *k)
    {
        if (const auto v = yaml::text(n))
            return *v;
        badValue(s, k, "a text");
    }
};

struct ColourValue {
    static void write(YamlEmitter &y, quint32 v) { y.integer(v); }
    static quint32 read(const YAML::Node &n, const char *s, const char *k)
    {
        return quint32(quint64(IntValue::read(n, s, k)) & 0xFFFFFFFFu);
    }
};

struct LanguageValue {
    static void write(YamlEmitter &y, const Languages &v) { y.integer(v.value()); }
    static Languages read(const YAML::Node &n, const char *s, const char *k)
    {
        return Languages::fromIndex(IntValue::read(n, s, k));
    }
};

// An integer in [low, high]; the reader names the field otherwise.
qint64 integerWithin(const YAML::Node &n, const char *s, const char *k, qint64 low, qint64 high)
{
    const qint64 v = IntValue::read(n, s, k);
    if (v < low || v > high) {
        throw FormatException(QStringLiteral("settings file: %1.%2 must be an integer from %3 to %4")
                                  .arg(QLatin1String(s), QLatin1String(k), QString::number(low), QString::number(high)));
    }
    return v;
}

struct MillisValue {
    static void write(YamlEmitter &y, microseconds v) { y.integer(v.count() / 1000); }
    static microseconds read(const YAML::Node &n, const char *s, const char *k)
    {
        constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / 1000;
        return microseconds(integerWithin(n, s, k, -kLimit, kLimit) * 1000);
    }
};

struct ConnectionTypeValue {
    static void write(YamlEmitter &y, int v) { y.integer(v); }
    static int read(const YAML::Node &n, const char *s, const char *k) { return IntValue::read(n, s, k) == 1 ? 1 : 0; }
};

struct BaudRateValue {
    static void write(YamlEmitter &y, int v) { y.integer(v); }
    static int read(const YAML::Node &n, const char *s, const char *k)
    {
        const qint64 v = IntValue::read(n, s, k);
        return std::find(std::begin(kSettingsBaudRates), std::end(kSettingsBaudRates), v) != std::end(kSettingsBaudRates)
            ? int(v)
            : 9600;
    }
};

struct PlatformValue {
    static void write(YamlEmitter &y, WeighingPlatform v) { y.integer(indexOf(v)); }
    static WeighingPlatform read(const YAML::Node &n, const char *s, const char *k)
    {
        return weighingPlatformFromIndex(IntValue::read(n, s, k));
    }
};

struct PeriodicityValue {
    static void write(YamlEmitter &y, Periodicity v) { y.integer(indexOf(v)); }
    static Periodicity read(const YAML::Node &n, const char *s, const char *k)
    {
        return periodicityFromIndex(IntValue::read(n, s, k));
    }
};

// Whole minutes, seconds dropped; -1 for no delay.
struct MinutesValue {
    static void write(YamlEmitter &y, const std::optional<microseconds> &v)
    {
        y.integer(v ? std::chrono::duration_cast<std::chrono::minutes>(*v).count() : -1);
    }
    static std::optional<microseconds> read(const YAML::Node &n, const char *s, const char *k)
    {
        constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / (60 * 1000000);
        const qint64 v = integerWithin(n, s, k, std::numeric_limits<qint64>::min(), kLimit);
        if (v < 0)
            return std::nullopt;
        return microseconds(std::chrono::minutes(v));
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
    void (*write)(const SettingsModel &, YamlEmitter &);
    void (*read)(const YAML::Node &, const char *section, SettingsModel &);
};

template <typename Form, auto Section, auto Field>
void writeField(const SettingsModel &m, YamlEmitter &y)
{
    if constexpr (std::is_same_v<Form, NoValue>)
        throw std::logic_error("settings field is not exported");
    else
        Form::write(y, (m.*Section).*Field);
}

template <typename Form, auto Section, auto Field>
void readField(const YAML::Node &node, const char *section, const char *name, SettingsModel &m)
{
    if constexpr (std::is_same_v<Form, NoValue>) {
        throw std::logic_error("settings field is not exported");
    } else {
        const YAML::Node value = node[name];
        if (!value.IsDefined())
            throw FormatException(
                QStringLiteral("settings file: %1 lacks %2").arg(QLatin1String(section), QLatin1String(name)));
        using T = std::remove_cvref_t<decltype((m.*Section).*Field)>;
        if constexpr (std::is_same_v<Form, IntValue>) {
            // Within the field's own type, and for a port or a time-out within
            // what the connection can use.
            const QLatin1String field(name);
            qint64 low = std::numeric_limits<T>::min();
            qint64 high = std::numeric_limits<T>::max();
            if (field == QLatin1String("port") || field.endsWith(QLatin1String("Port"))) {
                low = 1;
                high = 65535;
            } else if (field.endsWith(QLatin1String("Timeout"))) {
                low = 0;
            }
            (m.*Section).*Field = T(integerWithin(value, section, name, low, high));
        } else {
            (m.*Section).*Field = Form::read(value, section, name);
        }
    }
}

#define VM_EXPORT_FIELD(section, Type, name, init, key, form, readRule, since, exportAt, store)                         \
    ExportField{exportAt, #name,                                                                                       \
                &writeField<VM_EXPORT_VALUE_##form, &SettingsModel::section,                             \
                            &decltype(SettingsModel::section)::name>,                                                  \
                [](const YAML::Node &node, const char *s, SettingsModel &m) {                                          \
                    readField<VM_EXPORT_VALUE_##form, &SettingsModel::section,                           \
                              &decltype(SettingsModel::section)::name>(node, s, #name, m);                            \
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
            field.write(model, yaml);
        }
        yaml.endMap();
    }
    return yaml.result();
}

bool SettingsExportFileYaml::save(const QString &path, const SettingsModel &model) const
{
    const QString error = m_writer->replace(path, text(model).toUtf8());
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
