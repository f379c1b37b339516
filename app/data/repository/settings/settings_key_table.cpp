#include "data/repository/settings/settings_key_table.h"

#include "data/repository/settings/settings_legacy_keys.h"
#include "data/repository/settings/yaml_emitter.h"
#include "domain/enums/range_error.h"
#include "utils/build_version.h"
#include "utils/exceptions.h"
#include "utils/number_text.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace vm {
namespace {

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

template <typename Form, auto Section, auto Field>
bool assignField(SettingsModel &model, const QString &text)
{
    auto parsed = Form::parse(text);
    if (!parsed)
        return false;
    (model.*Section).*Field = std::move(*parsed);
    return true;
}

template <typename Form, auto Section, auto Field>
QString formatField(const SettingsModel &model)
{
    return Form::format((model.*Section).*Field);
}

using R = SettingsKeyRule;
using K = SettingsKeyFallback;
using S = SettingsSection;
using F = SettingsKeyForm;

// ROW(key, section, field, form tag, text form, rule, fallback kind, fallback text, from version)
#define VM_KEY(key, section, field, formTag, Form, rule, kind, fallback, since, skip)                                  \
    SettingsKeyRow                                                                                                     \
    {                                                                                                                  \
        key, S::section, #field, F::formTag, R::rule, K::kind, fallback, since, kAnyNewerVersion, skip,                \
            &assignField<Form, &SettingsModel::section, &decltype(SettingsModel::section)::field>,                     \
            &formatField<Form, &SettingsModel::section, &decltype(SettingsModel::section)::field>                      \
    }
#define ROW(key, section, field, formTag, Form, rule, fallback) \
    VM_KEY(key, section, field, formTag, Form, rule, text, fallback, 0, false)
#define INT(key, section, field, rule, fallback) ROW(key, section, field, integer, IntForm<decltype(decltype(SettingsModel::section)::field)>, rule, fallback)
#define BOOL(key, section, field, fallback) ROW(key, section, field, boolean, BoolForm, missing, fallback)
#define TEXT(key, section, field) ROW(key, section, field, text, TextForm, missing, "")
#define DATE_OPT(key, field) ROW(key, global, field, optionalDate, OptionalDateForm, notParsed, "")
#define NEVER "1969-01-01 00:00:00.000"
#define OLD(key, section, field, maxVersion) \
    SettingsKeyRow { key, S::section, field, F::legacy, R::missing, K::text, "", 0, maxVersion, false, nullptr, nullptr }
#define RETIRED(key) \
    SettingsKeyRow { key, S::none, "retired", F::retired, R::missing, K::text, "", 0, -1, false, nullptr, nullptr }

const SettingsKeyRow kTable[] = {
    // global
    INT(0, global, zskId, empty, "-1"),
    BOOL(50, global, zskBlocked, "false"),
    DATE_OPT(51, harvLockDate),
    DATE_OPT(52, imoveLockDate),
    DATE_OPT(53, prodIncomeLockDate),
    DATE_OPT(54, outcomeLockDate),
    INT(1, global, wpId, empty, "-1"),
    ROW(29, global, wpIndicatorColor, colour, ColourForm, empty, "4289319159"),
    ROW(44, global, wpIndicatorDarkModeColor, colour, ColourForm, empty, "4278947694"),
    INT(2, global, userId, empty, "-1"),
    ROW(80, global, userLastId, optionalId, OptionalIdForm, notParsed, ""),
    ROW(81, global, userBeforeLastId, optionalId, OptionalIdForm, notParsed, ""),
    TEXT(7, global, dataBasePath),
    TEXT(8, global, logPath),
    // A new file's weighing log path stays empty until the store generates one.
    VM_KEY(9, global, weighingLogPath, text, TextForm, missing, text, "", 0, true),
    INT(47, global, maxLoggingAge, notParsed, "2"),
    INT(49, global, maxLoggingFileWeight, notParsed, "500"),
    INT(10, global, sessionMaxLength, empty, "12"),
    INT(43, global, themeNumber, empty, "0"),
    VM_KEY(46, global, language, language, LanguageForm, empty, localeLanguage, "", 0, false),
    BOOL(55, global, showUnhandledErrors, "true"),
    VM_KEY(11, global, loginTimestamp, date, DateForm, notParsed, defaultLoginTime, "", 0, false),
    ROW(12, global, collectionsSyncTimestamp, date, DateForm, notParsed, NEVER),
    ROW(13, global, docsSyncTimestamp, date, DateForm, notParsed, NEVER),
    ROW(33, global, docsBaseSyncTimestamp, date, DateForm, notParsed, NEVER),
    DATE_OPT(77, docsBaseFullSyncTimestamp),
    DATE_OPT(59, docsBaseHreestrSyncTimestamp),
    DATE_OPT(60, docsBaseHreestrReisSyncTimestamp),
    DATE_OPT(61, docsBaseHreestrTicketSyncTimestamp),
    DATE_OPT(62, docsBaseDreestrSyncTimestamp),
    DATE_OPT(63, docsBaseIreestrSyncTimestamp),
    DATE_OPT(64, docsBaseInmoveSyncTimestamp),
    DATE_OPT(65, docsBaseProdIncomeSyncTimestamp),
    DATE_OPT(66, docsBaseOutcomeTaskSyncTimestamp),
    DATE_OPT(67, docsBaseOutcomeSyncTimestamp),
    DATE_OPT(68, docsBaseVsdSyncTimestamp),
    DATE_OPT(85, docsBaseHreestrBoxSyncTimestamp),
    DATE_OPT(96, docsBaseHreestrConGroupSyncTimestamp),
    DATE_OPT(88, docsBaseProdincomeBoxSyncTimestamp),
    DATE_OPT(86, docsBaseInmoveBoxSyncTimestamp),
    ROW(57, global, stockBalanceTimestamp, date, DateForm, strict, NEVER),
    ROW(87, global, boxesTimestamp, date, DateForm, strict, NEVER),
    VM_KEY(56, global, buildVersion, integer, IntForm<int>, strict, buildWhileCreated, "", 0, false),
    BOOL(58, global, dataUpdateIsRequired, "false"),
    BOOL(92, global, debugMode, "false"),
    VM_KEY(100, global, appMode, appMode, AppModeForm, required, text, "", 3, false),
    // docs
    BOOL(39, docs, isPpuTaskFieldCropCombine, "false"),
    BOOL(89, docs, isMainDriverTtn, "false"),
    BOOL(37, docs, isOutcomeOverload, "false"),
    BOOL(38, docs, isOutcomeMercury, "false"),
    BOOL(45, docs, isOutcomePFReestrSenderSelectionEnabled, "false"),
    INT(69, docs, maxRowsPerPage, notParsed, "0"),
    BOOL(70, docs, autoMaxRowsPerPage, "true"),
    BOOL(73, docs, hRLTablePerPageDisabled, "true"),
    BOOL(74, docs, iLTablePerPageDisabled, "true"),
    BOOL(75, docs, pILTablePerPageDisabled, "true"),
    BOOL(76, docs, oLTablePerPageDisabled, "true"),
    BOOL(71, docs, mouseScrollingPage, "true"),
    BOOL(72, docs, mouseBackButtonEnabled, "true"),
    ROW(93, docs, barCodeKeyboardReadingDelay, millis, MillisForm, strict, "300"),
    INT(82, docs, mouseScrollingMinLengthFromTable, notParsed, "1"),
    INT(83, docs, mouseScrollingMinDurationFromTable, notParsed, "350"),
    INT(79, docs, maxChangeLoggingAge, strict, "30"),
    BOOL(94, docs, hreestrPrintByDept, "false"),
    ROW(101, docs, taraWarningAge, millis, MillisForm, strict, "36000000"),
    ROW(102, docs, taraMaxAge, millis, MillisForm, strict, "43200000"),
    BOOL(109, docs, ppuBoxRecalculate, "true"),
    BOOL(110, docs, ppuConGroupRecalculate, "true"),
    BOOL(111, docs, prodIncomeBoxRecalculate, "true"),
    // weighing
    ROW(14, weighing, connectionType, connectionType, ConnectionTypeForm, notParsed, "0"),
    TEXT(15, weighing, netIP),
    INT(16, weighing, netPort, notParsed, "80"),
    TEXT(17, weighing, serialPortPath),
    ROW(18, weighing, serialPortBaudRate, baudRate, BaudRateForm, notParsed, "9600"),
    ROW(19, weighing, platform, platform, PlatformForm, notParsed, "1"),
    VM_KEY(97, weighing, protocolId, integer, IntForm<int>, notParsed, protocolOfDefault, "", 2, false),
    VM_KEY(99, weighing, protocolVersion, integer, IntForm<int>, notParsed, text, "0", 2, false),
    VM_KEY(98, weighing, protocolOptions, text, TextForm, missing, text, "", 2, false),
    // rfid
    BOOL(107, rfid, enabled, "false"),
    ROW(103, rfid, host, text, TextForm, missing, "localhost"),
    INT(104, rfid, port, strict, "9500"),
    INT(105, rfid, connectionTimeout, strict, "3"),
    INT(106, rfid, receiveTimeout, strict, "1"),
    // connection
    VM_KEY(24, connection, domain, text, TextForm, empty, builtInDomain, "", 0, false),
    INT(40, connection, receiveTimeout, notParsed, "30"),
    INT(41, connection, connectionTimeout, notParsed, "5"),
    INT(42, connection, sendTimeout, notParsed, "5"),
    ROW(36, connection, collsSyncPeriodicity, periodicity, PeriodicityForm, notParsed, "2"),
    ROW(34, connection, docsLongtermSendPeriodicity, periodicity, PeriodicityForm, notParsed, "2"),
    ROW(35, connection, docsBaseSyncPeriodicity, periodicity, PeriodicityForm, notParsed, "3"),
    ROW(78, connection, docsBaseFullSyncPeriodicity, periodicity, PeriodicityForm, strict, "1"),
    BOOL(108, connection, docsBaseFullSyncLightMode, "true"),
    ROW(90, connection, syncDelay, duration, DurationForm, notParsed, "0:05:00.000000"),
    BOOL(91, connection, syncDelayWhenDocumentIsOpen, "true"),
    BOOL(26, connection, notifyError, "false"),
    BOOL(27, connection, unsafe, "false"),
    BOOL(48, connection, networkStatusNotification, "false"),
    // the boolean options: weighing, then docs
    BOOL(113, weighing, manualHReestrReisInput, "true"),
    BOOL(114, weighing, manualInmoveInput, "true"),
    BOOL(115, weighing, manualProdincomeInput, "true"),
    BOOL(116, weighing, manualOutcomeInput, "true"),
    BOOL(117, weighing, manualTarringInput, "true"),
    BOOL(112, docs, baseDocChangeLogging, "true"),
    BOOL(118, docs, ppuAutomatTara, "false"),
    BOOL(119, docs, ppuTara, "false"),
    // keys of older versions, read by the legacy rules only
    OLD(20, weighing, "old protocol index", 1),
    OLD(21, weighing, "old response time", 1),
    OLD(22, weighing, "old device address", 1),
    OLD(23, weighing, "old first protocol flag", 1),
    OLD(30, weighing, "old second protocol flag", 1),
    OLD(31, weighing, "old main device address", 1),
    OLD(95, global, "old application mode", 2),
    RETIRED(3), RETIRED(4), RETIRED(5), RETIRED(6), RETIRED(25), RETIRED(28), RETIRED(32), RETIRED(84),
};

#undef VM_KEY
#undef ROW
#undef INT
#undef BOOL
#undef TEXT
#undef DATE_OPT
#undef NEVER
#undef OLD
#undef RETIRED

QString fallbackText(const SettingsKeyRow &row, const SettingsLoadContext &context)
{
    switch (row.fallbackKind) {
    case K::text:
        return QString::fromLatin1(row.fallback);
    case K::defaultLoginTime:
        return GlobalSettingsModel::defaultValue().loginTimestamp.toString();
    case K::localeLanguage:
        return QString::number(GlobalSettingsModel::generateDefaultValue().language.value());
    case K::buildWhileCreated:
        return QString::number(context.fileCreated ? kAppBuildVersion.build : 0);
    case K::builtInDomain:
        return ConnectionSettingsModel::builtInDomain();
    case K::protocolOfDefault:
        return QString::number(WeighingSettingsModel::defaultValue().protocolId);
    }
    return {};
}

} // namespace

void readSettingsKey(const SettingsKeyRow &row, const std::map<qint64, QString> &values,
                     const SettingsLoadContext &context, SettingsModel &model)
{
    std::optional<QString> text;
    if (!(row.skipWhileFileCreated && context.fileCreated)) {
        if (const auto it = values.find(row.key); it != values.end())
            text = it->second;
    }
    const bool absent = !text || (row.rule == R::empty && text->isEmpty());
    if (!absent) {
        if (row.assign(model, *text))
            return;
        if (row.rule == R::empty || row.rule == R::strict || row.rule == R::required)
            throw FormatException(QStringLiteral("settings key %1 (%2): \"%3\" cannot be read")
                                      .arg(row.key)
                                      .arg(QString::fromLatin1(row.field), *text));
    } else if (row.rule == R::required) {
        throw FormatException(
            QStringLiteral("settings key %1 (%2) is missing").arg(row.key).arg(QString::fromLatin1(row.field)));
    }
    if (!row.assign(model, fallbackText(row, context)))
        throw std::logic_error("settings key fallback does not parse");
}

std::span<const SettingsKeyRow> settingsKeyTable()
{
    return kTable;
}

const SettingsKeyRow *findSettingsKey(int key)
{
    for (const auto &row : kTable) {
        if (row.key == key)
            return &row;
    }
    return nullptr;
}

void readSettingsSection(SettingsSection section, const std::map<qint64, QString> &values,
                         const SettingsLoadContext &context, SettingsModel &model)
{
    for (const auto &row : kTable) {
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
    for (const auto &row : kTable) {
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
    if (!digitsOnly(parts[0]) || !digitsOnly(parts[1]) || !digitsOnly(secs[0]) || !digitsOnly(secs[1])
        || parts[0].size() > 9 || parts[1].size() > 9 || secs[0].size() > 9 || secs[1].size() > 6)
        return std::nullopt;
    const qint64 fraction = secs[1].leftJustified(6, u'0').toLongLong();
    const qint64 us = ((parts[0].toLongLong() * 60 + parts[1].toLongLong()) * 60 + secs[0].toLongLong()) * 1000000
        + fraction;
    return microseconds(negative ? -us : us);
}

} // namespace vm
