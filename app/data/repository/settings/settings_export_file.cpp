#include "data/repository/settings/settings_export_file.h"

#include "data/repository/settings/yaml_emitter.h"
#include "data/repository/settings/yaml_values.h"
#include "utils/exceptions.h"

#include <QFile>
#include <QLoggingCategory>

#include <span>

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

struct MillisValue {
    static void write(YamlEmitter &y, microseconds v) { y.integer(v.count() / 1000); }
    static microseconds read(const YAML::Node &n, const char *s, const char *k)
    {
        return microseconds(IntValue::read(n, s, k) * 1000);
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
        const qint64 v = IntValue::read(n, s, k);
        if (v < 0)
            return std::nullopt;
        return microseconds(std::chrono::minutes(v));
    }
};

struct ExportField {
    const char *name;
    void (*write)(const SettingsModel &, YamlEmitter &);
    void (*read)(const YAML::Node &, const char *section, SettingsModel &);
};

template <typename Form, auto Section, auto Field>
void writeField(const SettingsModel &m, YamlEmitter &y)
{
    Form::write(y, (m.*Section).*Field);
}

#define VM_EXPORT(section, field, Form)                                                                            \
    ExportField                                                                                                    \
    {                                                                                                              \
        #field, &writeField<Form, &SettingsModel::section, &decltype(SettingsModel::section)::field>,              \
            [](const YAML::Node &node, const char *s, SettingsModel &m) {                                          \
                const YAML::Node value = node[#field];                                                             \
                if (!value.IsDefined())                                                                            \
                    throw FormatException(QStringLiteral("settings file: %1 lacks %2").arg(QLatin1String(s),        \
                                                                                           QLatin1String(#field))); \
                m.section.field = Form::read(value, s, #field);                                                    \
            }                                                                                                      \
    }

const ExportField kGlobal[] = {
    VM_EXPORT(global, wpIndicatorColor, ColourValue),
    VM_EXPORT(global, wpIndicatorDarkModeColor, ColourValue),
    VM_EXPORT(global, dataBasePath, TextValue),
    VM_EXPORT(global, logPath, TextValue),
    VM_EXPORT(global, weighingLogPath, TextValue),
    VM_EXPORT(global, maxLoggingAge, IntValue),
    VM_EXPORT(global, maxLoggingFileWeight, IntValue),
    VM_EXPORT(global, sessionMaxLength, IntValue),
    VM_EXPORT(global, themeNumber, IntValue),
    VM_EXPORT(global, language, LanguageValue),
    VM_EXPORT(global, showUnhandledErrors, BoolValue),
};

const ExportField kDocs[] = {
    VM_EXPORT(docs, isPpuTaskFieldCropCombine, BoolValue),
    VM_EXPORT(docs, isMainDriverTtn, BoolValue),
    VM_EXPORT(docs, isOutcomeOverload, BoolValue),
    VM_EXPORT(docs, isOutcomeMercury, BoolValue),
    VM_EXPORT(docs, isOutcomePFReestrSenderSelectionEnabled, BoolValue),
    VM_EXPORT(docs, maxRowsPerPage, IntValue),
    VM_EXPORT(docs, autoMaxRowsPerPage, BoolValue),
    VM_EXPORT(docs, hRLTablePerPageDisabled, BoolValue),
    VM_EXPORT(docs, iLTablePerPageDisabled, BoolValue),
    VM_EXPORT(docs, pILTablePerPageDisabled, BoolValue),
    VM_EXPORT(docs, oLTablePerPageDisabled, BoolValue),
    VM_EXPORT(docs, mouseScrollingPage, BoolValue),
    VM_EXPORT(docs, mouseBackButtonEnabled, BoolValue),
    VM_EXPORT(docs, barCodeKeyboardReadingDelay, MillisValue),
    VM_EXPORT(docs, mouseScrollingMinLengthFromTable, IntValue),
    VM_EXPORT(docs, mouseScrollingMinDurationFromTable, IntValue),
    VM_EXPORT(docs, maxChangeLoggingAge, IntValue),
    VM_EXPORT(docs, hreestrPrintByDept, BoolValue),
    VM_EXPORT(docs, taraWarningAge, MillisValue),
    VM_EXPORT(docs, taraMaxAge, MillisValue),
    VM_EXPORT(docs, ppuBoxRecalculate, BoolValue),
    VM_EXPORT(docs, ppuConGroupRecalculate, BoolValue),
    VM_EXPORT(docs, prodIncomeBoxRecalculate, BoolValue),
    VM_EXPORT(docs, baseDocChangeLogging, BoolValue),
    VM_EXPORT(docs, ppuAutomatTara, BoolValue),
    VM_EXPORT(docs, ppuTara, BoolValue),
};

const ExportField kWeighing[] = {
    VM_EXPORT(weighing, connectionType, ConnectionTypeValue),
    VM_EXPORT(weighing, netIP, TextValue),
    VM_EXPORT(weighing, netPort, IntValue),
    VM_EXPORT(weighing, serialPortPath, TextValue),
    VM_EXPORT(weighing, serialPortBaudRate, BaudRateValue),
    VM_EXPORT(weighing, platform, PlatformValue),
    VM_EXPORT(weighing, protocolId, IntValue),
    VM_EXPORT(weighing, protocolVersion, IntValue),
    VM_EXPORT(weighing, protocolOptions, TextValue),
    VM_EXPORT(weighing, manualHReestrReisInput, BoolValue),
    VM_EXPORT(weighing, manualInmoveInput, BoolValue),
    VM_EXPORT(weighing, manualProdincomeInput, BoolValue),
    VM_EXPORT(weighing, manualOutcomeInput, BoolValue),
    VM_EXPORT(weighing, manualTarringInput, BoolValue),
};

const ExportField kRfid[] = {
    VM_EXPORT(rfid, enabled, BoolValue),
    VM_EXPORT(rfid, host, TextValue),
    VM_EXPORT(rfid, port, IntValue),
    VM_EXPORT(rfid, connectionTimeout, IntValue),
    VM_EXPORT(rfid, receiveTimeout, IntValue),
};

const ExportField kConnection[] = {
    VM_EXPORT(connection, domain, TextValue),
    VM_EXPORT(connection, receiveTimeout, IntValue),
    VM_EXPORT(connection, connectionTimeout, IntValue),
    VM_EXPORT(connection, sendTimeout, IntValue),
    VM_EXPORT(connection, unsafe, BoolValue),
    VM_EXPORT(connection, networkStatusNotification, BoolValue),
    VM_EXPORT(connection, collsSyncPeriodicity, PeriodicityValue),
    VM_EXPORT(connection, docsLongtermSendPeriodicity, PeriodicityValue),
    VM_EXPORT(connection, docsBaseSyncPeriodicity, PeriodicityValue),
    VM_EXPORT(connection, docsBaseFullSyncPeriodicity, PeriodicityValue),
    VM_EXPORT(connection, docsBaseFullSyncLightMode, BoolValue),
    VM_EXPORT(connection, syncDelay, MinutesValue),
    VM_EXPORT(connection, syncDelayWhenDocumentIsOpen, BoolValue),
    VM_EXPORT(connection, notifyError, BoolValue),
};

#undef VM_EXPORT

struct ExportSection {
    const char *name;
    std::span<const ExportField> fields;
};

const ExportSection kSections[] = {
    {"global", kGlobal}, {"docs", kDocs}, {"weighing", kWeighing}, {"rfid", kRfid}, {"connection", kConnection},
};

} // namespace

SettingsExportFileYaml::SettingsExportFileYaml(std::shared_ptr<const FileWriter> writer) : m_writer(std::move(writer))
{
}

QString SettingsExportFileYaml::text(const SettingsModel &model)
{
    YamlEmitter yaml;
    for (const auto &section : kSections) {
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
    const YAML::Node doc = yaml::parse(QString::fromUtf8(file.readAll()));
    if (!doc.IsMap())
        throw FormatException(QStringLiteral("%1 holds no settings sections").arg(path));

    // Everything the file does not carry is the running preset's own.
    SettingsModel model{current, DocsSettingsModel::defaultValue(), WeighingSettingsModel::defaultValue(),
                        RfidSettingsModel::defaultValue(), ConnectionSettingsModel::defaultValue()};
    for (const auto &section : kSections) {
        const YAML::Node node = doc[section.name];
        if (!node.IsDefined() || !node.IsMap())
            throw FormatException(QStringLiteral("%1 lacks the section %2").arg(path, QLatin1String(section.name)));
        for (const auto &field : section.fields)
            field.read(node, section.name, model);
    }
    return model;
}

} // namespace vm
