#include "ui/page/settings/settings_forms.h"

#include "utils/number_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace vm {

using std::chrono::duration_cast;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;

std::optional<int> readWholeNumber(const QString &text)
{
    const std::optional<qint64> v = parseInt(text);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*v);
}

std::optional<int> readWithin(const QString &text, SettingRange range)
{
    const std::optional<int> v = readWholeNumber(text);
    if (!v || !range.contains(*v))
        return std::nullopt;
    return v;
}

int fieldDigits(SettingRange range)
{
    return int(QString::number(range.high).size());
}

SettingRange tareAgeHoursRange()
{
    constexpr qint64 hourMs = 60 * 60 * 1000;
    const SettingRange ms = DocsSettingsModel::Ranges::taraWarningAge;
    static_assert(DocsSettingsModel::Ranges::taraWarningAge == DocsSettingsModel::Ranges::taraMaxAge);
    return {(ms.low + hourMs - 1) / hourMs, ms.high / hourMs};
}

namespace {

int orFallback(const QString &text, int fallback)
{
    return readWholeNumber(text).value_or(fallback);
}

int orFallback(const QString &text, SettingRange range, int fallback)
{
    return readWithin(text, range).value_or(fallback);
}

// A duration held by the page in milliseconds of its range, else the fallback.
std::chrono::microseconds durationWithin(std::chrono::microseconds v, SettingRange msRange,
                                         std::chrono::microseconds fallback)
{
    return msRange.contains(duration_cast<milliseconds>(v).count()) ? v : fallback;
}

QString num(qint64 v)
{
    return QString::number(v);
}

} // namespace

// --- global ---

GlobalForm GlobalForm::seed(const GlobalSettingsModel &m)
{
    GlobalForm f;
    f.dataBasePath = m.dataBasePath;
    f.logPath = m.logPath;
    f.weighingLogPath = m.weighingLogPath;
    f.maxLoggingAge = num(m.maxLoggingAge);
    f.maxLoggingFileWeight = num(m.maxLoggingFileWeight);
    f.sessionMaxLength = num(m.sessionMaxLength);
    f.language = m.language;
    f.showUnhandledErrors = m.showUnhandledErrors;
    f.debugMode = m.debugMode;
    f.wpIndicatorColor = m.wpIndicatorColor;
    f.wpIndicatorDarkModeColor = m.wpIndicatorDarkModeColor;
    return f;
}

GlobalSettingsModel GlobalForm::applyTo(const GlobalSettingsModel &stored, const GlobalSettingsModel &defaults) const
{
    GlobalSettingsModel m = stored;
    m.wpIndicatorColor = wpIndicatorColor;
    m.wpIndicatorDarkModeColor = wpIndicatorDarkModeColor;
    m.language = language;
    m.showUnhandledErrors = showUnhandledErrors;
    m.debugMode = debugMode;
    m.dataBasePath = dataBasePath;
    m.logPath = logPath;
    m.weighingLogPath = weighingLogPath;
    using R = GlobalSettingsModel::Ranges;
    m.maxLoggingAge = orFallback(maxLoggingAge, R::maxLoggingAge, defaults.maxLoggingAge);
    m.maxLoggingFileWeight = orFallback(maxLoggingFileWeight, R::maxLoggingFileWeight, defaults.maxLoggingFileWeight);
    m.sessionMaxLength = orFallback(sessionMaxLength, R::sessionMaxLength, defaults.sessionMaxLength);
    // Not on the page: a stored number outside its range is not passed on.
    if (!R::themeNumber.contains(m.themeNumber))
        m.themeNumber = defaults.themeNumber;
    return m;
}

// --- documents ---

DocsForm DocsForm::seed(const DocsSettingsModel &m)
{
    DocsForm f;
    f.isPpuTaskFieldCropCombine = m.isPpuTaskFieldCropCombine;
    f.isMainDriverTtn = m.isMainDriverTtn;
    f.ppuBoxRecalculate = m.ppuBoxRecalculate;
    f.ppuConGroupRecalculate = m.ppuConGroupRecalculate;
    f.prodIncomeBoxRecalculate = m.prodIncomeBoxRecalculate;
    f.isOutcomeOverload = m.isOutcomeOverload;
    f.isOutcomeMercury = m.isOutcomeMercury;
    f.isOutcomePFReestrSenderSelectionEnabled = m.isOutcomePFReestrSenderSelectionEnabled;
    f.autoMaxRowsPerPage = m.autoMaxRowsPerPage;
    f.mouseScrollingPage = m.mouseScrollingPage;
    f.mouseBackButtonEnabled = m.mouseBackButtonEnabled;
    f.baseDocChangeLogging = m.baseDocChangeLogging;
    f.hreestrPrintByDept = m.hreestrPrintByDept;
    f.ppuAutomatTara = m.ppuAutomatTara;
    f.ppuTara = m.ppuTara;
    f.maxRowsPerPage = num(m.maxRowsPerPage);
    f.mouseScrollingMinLengthFromTable = num(m.mouseScrollingMinLengthFromTable);
    f.maxChangeLoggingAge = num(m.maxChangeLoggingAge);
    f.mouseScrollingMinDurationFromTable = m.mouseScrollingMinDurationFromTable;
    f.barCodeKeyboardReadingDelay = m.barCodeKeyboardReadingDelay;
    f.taraWarningAge = m.taraWarningAge;
    f.taraMaxAge = m.taraMaxAge;
    f.barCodeKeyboardReadingDelayText = num(duration_cast<milliseconds>(m.barCodeKeyboardReadingDelay).count());
    f.taraWarningAgeText = num(duration_cast<hours>(m.taraWarningAge).count());
    f.taraMaxAgeText = num(duration_cast<hours>(m.taraMaxAge).count());
    return f;
}

DocsSettingsModel DocsForm::applyTo(const DocsSettingsModel &stored, const DocsSettingsModel &defaults) const
{
    DocsSettingsModel m = stored;
    m.isPpuTaskFieldCropCombine = isPpuTaskFieldCropCombine;
    m.isMainDriverTtn = isMainDriverTtn;
    m.ppuBoxRecalculate = ppuBoxRecalculate;
    m.ppuConGroupRecalculate = ppuConGroupRecalculate;
    m.prodIncomeBoxRecalculate = prodIncomeBoxRecalculate;
    m.isOutcomeOverload = isOutcomeOverload;
    m.isOutcomeMercury = isOutcomeMercury;
    m.isOutcomePFReestrSenderSelectionEnabled = isOutcomePFReestrSenderSelectionEnabled;
    using R = DocsSettingsModel::Ranges;
    m.maxRowsPerPage = orFallback(maxRowsPerPage, R::maxRowsPerPage, defaults.maxRowsPerPage);
    m.autoMaxRowsPerPage = autoMaxRowsPerPage;
    m.mouseScrollingPage = mouseScrollingPage;
    m.mouseBackButtonEnabled = mouseBackButtonEnabled;
    m.barCodeKeyboardReadingDelay = durationWithin(barCodeKeyboardReadingDelay, R::barCodeKeyboardReadingDelay,
                                                   defaults.barCodeKeyboardReadingDelay);
    m.mouseScrollingMinLengthFromTable = orFallback(mouseScrollingMinLengthFromTable, R::mouseScrollingMinLengthFromTable,
                                                    defaults.mouseScrollingMinLengthFromTable);
    m.mouseScrollingMinDurationFromTable = R::mouseScrollingMinDurationFromTable.contains(mouseScrollingMinDurationFromTable)
        ? mouseScrollingMinDurationFromTable
        : defaults.mouseScrollingMinDurationFromTable;
    m.maxChangeLoggingAge = orFallback(maxChangeLoggingAge, R::maxChangeLoggingAge, defaults.maxChangeLoggingAge);
    m.baseDocChangeLogging = baseDocChangeLogging;
    m.hreestrPrintByDept = hreestrPrintByDept;
    m.taraWarningAge = durationWithin(taraWarningAge, R::taraWarningAge, defaults.taraWarningAge);
    m.taraMaxAge = durationWithin(taraMaxAge, R::taraMaxAge, defaults.taraMaxAge);
    m.ppuAutomatTara = ppuAutomatTara;
    m.ppuTara = ppuTara;
    return m;
}

void DocsForm::setBarCodeDelayText(const QString &text)
{
    barCodeKeyboardReadingDelayText = text;
    barCodeKeyboardReadingDelay = milliseconds(orFallback(text, DocsSettingsModel::Ranges::barCodeKeyboardReadingDelay, 300));
}

std::pair<int, QString> tareAgeHours(const QString &text, int fallbackHours)
{
    const std::optional<int> n = readWholeNumber(text);
    if (!n)
        return {fallbackHours, text};
    const SettingRange range = tareAgeHoursRange();
    if (*n < range.low)
        return {int(range.low), num(range.low)};
    if (*n > range.high)
        return {int(range.high), num(range.high)};
    return {*n, text};
}

void DocsForm::setTaraWarningAgeText(const QString &text)
{
    const auto [h, shown] = tareAgeHours(text, 10);
    taraWarningAgeText = shown;
    taraWarningAge = hours(h);
}

void DocsForm::setTaraMaxAgeText(const QString &text)
{
    const auto [h, shown] = tareAgeHours(text, 12);
    taraMaxAgeText = shown;
    taraMaxAge = hours(h);
}

void DocsForm::setAutoMaxRowsPerPage(bool value, const DocsSettingsModel &defaults)
{
    autoMaxRowsPerPage = value;
    maxRowsPerPage = num(defaults.maxRowsPerPage);
}

QString scrollDelayCaption(int v)
{
    if (v <= 0)
        return QStringLiteral("Отключено");
    const int s = v / 1000;
    QString seconds;
    if (s > 0) {
        const char *word = s == 1 ? " секунда" : (s >= 2 && s <= 4) ? " секунды" : " секунд";
        seconds = num(s) + QString::fromUtf8(word);
    }
    const int r = v - 1000 * s;
    if (r >= 1)
        return seconds + u' ' + num(r) + QStringLiteral(" миллисек.");
    return seconds;
}

// --- weighing ---

std::optional<UByte> readAddressByte(const QString &text)
{
    const QString t = text.trimmed();
    if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        bool ok = false;
        const qlonglong v = t.mid(2).toLongLong(&ok, 16);
        return ok ? std::optional<UByte>(UByte(v)) : std::nullopt;
    }
    const std::optional<int> v = readWholeNumber(t);
    return v ? std::optional<UByte>(UByte(*v)) : std::nullopt;
}

WeighingForm WeighingForm::seed(const WeighingSettingsModel &m)
{
    WeighingForm f;
    f.connectionType = m.connectionType;
    f.netIP = m.netIP;
    f.netPort = num(m.netPort);
    f.serialPortPath = m.serialPortPath;
    f.serialPortBaudRate = m.serialPortBaudRate;
    f.platform = m.platform;
    f.protocol = {m.protocolId, m.protocolVersion};
    f.setOptions(Options::parse(m.protocolOptions));
    f.manualHReestrReisInput = m.manualHReestrReisInput;
    f.manualInmoveInput = m.manualInmoveInput;
    f.manualProdincomeInput = m.manualProdincomeInput;
    f.manualOutcomeInput = m.manualOutcomeInput;
    f.manualTarringInput = m.manualTarringInput;
    return f;
}

void WeighingForm::setOptions(Options value)
{
    options = std::move(value);
    responseTime = num(duration_cast<milliseconds>(options.responseTime).count());
    readTimerTime = num(duration_cast<milliseconds>(options.readTimerTime).count());
    adr = options.adr ? num(options.adr->value()) : QString();
    mainAdr = options.mainAdr ? num(options.mainAdr->value()) : QString();
    crcIndex = options.srcIndex;
}

Options WeighingForm::editedOptions() const
{
    Options o;
    o.adr = readAddressByte(adr);
    o.mainAdr = readAddressByte(mainAdr);
    o.responseTime = milliseconds(orFallback(responseTime, 100));
    // A read timer of 0 would spin the worker: it is refused like an unreadable text.
    const int timer = orFallback(readTimerTime, 1000);
    o.readTimerTime = milliseconds(timer > 0 ? timer : 1000);
    o.srcIndex = crcIndex;
    o.advancedOptions = options.advancedOptions;
    return o;
}

WeighingSettingsModel WeighingForm::applyTo(const WeighingSettingsModel &stored,
                                            const WeighingSettingsModel &defaults) const
{
    WeighingSettingsModel m = stored;
    m.connectionType = connectionType;
    m.netIP = netIP.isEmpty() ? defaults.netIP : netIP;
    using R = WeighingSettingsModel::Ranges;
    m.netPort = orFallback(netPort, R::netPort, defaults.netPort);
    m.serialPortPath = serialPortPath.trimmed();
    m.serialPortBaudRate = serialPortBaudRate;
    m.platform = platform;
    const bool known = R::protocolId.contains(protocol.id) && R::protocolVersion.contains(protocol.version);
    m.protocolId = known ? protocol.id : defaults.protocolId;
    m.protocolVersion = known ? protocol.version : defaults.protocolVersion;
    m.protocolOptions = editedOptions().toString();
    m.manualHReestrReisInput = manualHReestrReisInput;
    m.manualInmoveInput = manualInmoveInput;
    m.manualProdincomeInput = manualProdincomeInput;
    m.manualOutcomeInput = manualOutcomeInput;
    m.manualTarringInput = manualTarringInput;
    return m;
}

// --- RFID ---

RfidForm RfidForm::seed(const RfidSettingsModel &m)
{
    return {m.enabled, m.host, num(m.port), num(m.connectionTimeout), num(m.receiveTimeout)};
}

RfidSettingsModel RfidForm::applyTo(const RfidSettingsModel &defaults) const
{
    RfidSettingsModel m;
    m.enabled = enabled;
    // A host of blanks names no host: the default is taken, as for an empty one.
    const QString h = host.trimmed();
    m.host = h.isEmpty() ? defaults.host : h;
    using R = RfidSettingsModel::Ranges;
    m.port = orFallback(port, R::port, defaults.port);
    m.connectionTimeout = orFallback(connectionTimeout, R::connectionTimeout, defaults.connectionTimeout);
    m.receiveTimeout = orFallback(receiveTimeout, R::receiveTimeout, defaults.receiveTimeout);
    return m;
}

// --- connection ---

ConnectionForm ConnectionForm::seed(const ConnectionSettingsModel &m)
{
    ConnectionForm f;
    f.domain = m.domain;
    f.receiveTimeout = num(m.receiveTimeout);
    f.connectionTimeout = num(m.connectionTimeout);
    f.sendTimeout = num(m.sendTimeout);
    f.syncDelay = m.syncDelay ? num(duration_cast<minutes>(*m.syncDelay).count()) : QString();
    f.unsafe = m.unsafe;
    f.networkStatusNotification = m.networkStatusNotification;
    f.docsBaseFullSyncLightMode = m.docsBaseFullSyncLightMode;
    f.syncDelayWhenDocumentIsOpen = m.syncDelayWhenDocumentIsOpen;
    f.notifyError = m.notifyError;
    f.collsSyncPeriodicity = m.collsSyncPeriodicity;
    f.docsLongtermSendPeriodicity = m.docsLongtermSendPeriodicity;
    f.docsBaseSyncPeriodicity = m.docsBaseSyncPeriodicity;
    f.docsBaseFullSyncPeriodicity = m.docsBaseFullSyncPeriodicity;
    return f;
}

namespace {

ConnectionSettingsModel connectionCommon(const ConnectionForm &f, ConnectionSettingsModel m)
{
    m.unsafe = f.unsafe;
    m.networkStatusNotification = f.networkStatusNotification;
    m.collsSyncPeriodicity = f.collsSyncPeriodicity;
    m.docsLongtermSendPeriodicity = f.docsLongtermSendPeriodicity;
    m.docsBaseSyncPeriodicity = f.docsBaseSyncPeriodicity;
    m.docsBaseFullSyncPeriodicity = f.docsBaseFullSyncPeriodicity;
    m.docsBaseFullSyncLightMode = f.docsBaseFullSyncLightMode;
    m.syncDelayWhenDocumentIsOpen = f.syncDelayWhenDocumentIsOpen;
    m.notifyError = f.notifyError;
    return m;
}

} // namespace

ConnectionSettingsModel ConnectionForm::toSave(const ConnectionSettingsModel &stored) const
{
    ConnectionSettingsModel m = connectionCommon(*this, stored);
    const QString d = domain.trimmed();
    m.domain = d.isEmpty() ? ConnectionSettingsModel::builtInDomain() : d;
    using R = ConnectionSettingsModel::Ranges;
    m.receiveTimeout = orFallback(receiveTimeout, R::receiveTimeout, 30);
    const auto atLeastOne = [](const QString &t, SettingRange range) {
        const int v = orFallback(t, range, 5);
        return v < 1 ? 5 : v;
    };
    m.connectionTimeout = atLeastOne(connectionTimeout, R::connectionTimeout);
    m.sendTimeout = atLeastOne(sendTimeout, R::sendTimeout);
    if (const std::optional<int> delay = readWithin(syncDelay, R::syncDelay))
        m.syncDelay = minutes(*delay);
    return m;
}

ConnectionSettingsModel ConnectionForm::toExport(const ConnectionSettingsModel &defaults) const
{
    ConnectionSettingsModel m = connectionCommon(*this, defaults);
    const QString d = domain.trimmed();
    m.domain = d.isEmpty() ? defaults.domain : d;
    using R = ConnectionSettingsModel::Ranges;
    m.receiveTimeout = orFallback(receiveTimeout, R::receiveTimeout, 30);
    m.connectionTimeout = orFallback(connectionTimeout, R::connectionTimeout, 5);
    m.sendTimeout = orFallback(sendTimeout, R::sendTimeout, 5);
    const std::optional<int> delay = readWithin(syncDelay, R::syncDelay);
    m.syncDelay = delay ? std::optional<std::chrono::microseconds>(minutes(*delay)) : std::nullopt;
    return m;
}

std::optional<QString> restartNotice(const ConnectionSettingsModel &stored, const ConnectionSettingsModel &saved)
{
    QStringList names;
    if (saved.receiveTimeout != stored.receiveTimeout)
        names << QStringLiteral("Тайм-аут получения данных");
    if (saved.connectionTimeout != stored.connectionTimeout)
        names << QStringLiteral("Тайм-аут соединения");
    if (saved.sendTimeout != stored.sendTimeout)
        names << QStringLiteral("Тайм-аут отправки");
    if (names.isEmpty())
        return std::nullopt;
    return QStringLiteral("Перезапустите приложение для применения ")
        + (names.size() == 1 ? QStringLiteral("настройки") : QStringLiteral("настроек")) + QStringLiteral(": ")
        + names.join(QStringLiteral(", "));
}

// --- all five ---

SettingsForms SettingsForms::seed(const SettingsModel &m)
{
    SettingsForms f;
    f.weighing = WeighingForm::seed(m.weighing);   // the one part that can fail: first
    f.global = GlobalForm::seed(m.global);
    f.docs = DocsForm::seed(m.docs);
    f.rfid = RfidForm::seed(m.rfid);
    f.connection = ConnectionForm::seed(m.connection);
    return f;
}

SettingsModel SettingsForms::toExport(const SettingsModel &stored, const SettingsModel &defaults) const
{
    SettingsModel m;
    m.global = global.applyTo(stored.global, defaults.global);
    m.docs = docs.applyTo(stored.docs, defaults.docs);
    m.weighing = weighing.applyTo(stored.weighing, defaults.weighing);
    m.rfid = rfid.applyTo(defaults.rfid);
    m.connection = connection.toExport(defaults.connection);
    return m;
}

// --- paths ---

QString pathFileName(PathSetting setting, int preset)
{
    switch (setting) {
    case PathSetting::dataBase: return QStringLiteral("vellmora_") + num(preset) + QStringLiteral(".sqlite");
    case PathSetting::log: return QStringLiteral("vellmora_") + num(preset) + QStringLiteral(".log");
    case PathSetting::weighingLog: return QStringLiteral("weighing_log_") + num(preset) + QStringLiteral(".log");
    }
    return {};
}

QString joinFolder(const QString &folder, const QString &fileName)
{
    if (folder.isEmpty())
        return fileName;
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + fileName;
    return folder + QDir::separator() + fileName;
}

QString folderOfPath(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut < 0 ? QString() : path.left(cut);
}

bool pathIsWritable(const QString &path, const QString &livePath, bool mayCreate)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!livePath.isEmpty() && info.absoluteFilePath() == QFileInfo(livePath).absoluteFilePath())
        return info.isFile() && info.isWritable();
    if (info.exists()) {
        if (!info.isFile())
            return false;
        QFile file(path);
        const bool ok = file.open(QIODevice::Append);
        file.close();
        return ok;
    }
    if (!mayCreate) {
        const QFileInfo folder(info.absolutePath());
        return folder.isDir() && folder.isWritable();
    }
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return false;
    file.close();
    QFile::remove(path);
    return true;
}

QString rangesText(const QList<std::pair<qint64, qint64>> &ranges)
{
    QStringList parts;
    for (const auto &[first, last] : ranges)
        parts << u'[' + num(first) + QStringLiteral(" - ") + num(last) + u']';
    return parts.join(QStringLiteral(", "));
}

} // namespace vm
