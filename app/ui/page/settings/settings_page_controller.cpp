#include "ui/page/settings/settings_page_controller.h"

#include "device_connection/protocol/weigher_protocol.h"
#include "device_connection/serial_port/serial_port.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/rfid/rfid_store.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "domain/store/weighing/weighing_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/router/outcome_page_opt.h"
#include "ui/widget/dialogs/app_exception_dialog.h"
#include "utils/app_start/app_instance_repository.h"
#include "utils/exceptions.h"
#include "utils/http_error.h"
#include "utils/number_text.h"
#include "utils/services.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace vm {

Q_LOGGING_CATEGORY(lcSettingsPage, "vellmora.ui.settings")

namespace {

QString numberingName(NumberKind kind)
{
    switch (kind) {
    case NumberKind::dreestr: return numbering_kind::dreestr();
    case NumberKind::conGroupParty: return numbering_kind::conGroupParty();
    case NumberKind::inmove: return numbering_kind::inmove();
    case NumberKind::prodIncome: return numbering_kind::prodIncome();
    case NumberKind::outcome: return numbering_kind::outcome();
    case NumberKind::box: break;
    }
    return {};
}

std::optional<collections::DocModel> kindRecord(const WpSysStore &store, NumberKind kind)
{
    const QString name = numberingName(kind);
    for (const collections::DocModel &k : store.docKindList.value()) {
        if (k.unitName == name)
            return k;
    }
    return std::nullopt;
}

} // namespace

SettingsPageLinks SettingsPageLinks::fromServices(Services &services, Navigator &navigator, SettingsPageDialogs *dialogs)
{
    SettingsPageLinks links;
    links.settings = services.find<SettingsStore>();
    links.dialogs = dialogs;
    links.navigator = &navigator;
    links.weighing = services.find<WeighingStore>();
    links.rfid = services.find<RfidStore>();
    links.numbering = services.find<WpSysStore>();
    if (WpDocsStore *docs = services.find<WpDocsStore>())
        links.repository = &docs->repository();
    links.ports = services.find<SerialPortCatalogue>();
    if (WpStore *wp = services.find<WpStore>()) {
        links.serverCheck = [wp]() -> QCoro::Task<> { co_await wp->getServerTime(true); };
        links.ownerCode = [wp](std::optional<qint64> jurpersonId) {
            for (const WeightZoneModel &point : wp->wpList.value()) {
                if (jurpersonId && point.jurpersonId == *jurpersonId)
                    return point.jurpersonCode.isEmpty() ? QStringLiteral("___") : point.jurpersonCode;
            }
            return QStringLiteral("___");
        };
        links.harvLots = [wp] { return wp->harvLotList.value(); };
        links.harvPlans = [wp] { return wp->harvPlanList.value(); };
        links.siteBlocked = [wp] {
            const std::optional<ZskModel> &zsk = wp->currentZsk.value();
            return zsk && zsk->zskBlocked;
        };
        links.prodOrder = [wp](qint64 id) -> std::optional<ProdOrderModel> {
            for (const ProdOrderModel &order : wp->prodOrderList.value()) {
                if (order.id == id)
                    return order;
            }
            return std::nullopt;
        };
    }
    if (const AppInstanceRepository *instance = services.find<AppInstanceRepository>()) {
        links.deviceId = instance->deviceId();
        links.deviceDescription = instance->deviceDescription();
    }
    return links;
}

SettingsPageController::SettingsPageController(SettingsPageLinks links) : m_links(std::move(links))
{
    if (!m_links.settings || !m_links.dialogs)
        throw std::invalid_argument("the settings page needs the settings store and its dialogs");
    if (!m_links.ownerCode)
        m_links.ownerCode = [](std::optional<qint64>) { return QStringLiteral("___"); };
    defaultSettings = SettingsModel::defaultSettings();
    for (NumberKind kind : kNumberKinds)
        numberCards[kind] = std::make_unique<Obs<NumberCard>>();

    std::weak_ptr<bool> alive = m_alive;
    runDetached([](SettingsPageController *self, std::weak_ptr<bool> alive) -> QCoro::Task<> {
        SettingsModel generated = co_await self->m_links.settings->generateDefaultValues();
        if (alive.expired())
            co_return;
        self->defaultSettings = std::move(generated);
        self->globalRevision.setForced(self->globalRevision() + 1);
    }(this, alive));

    deviceIdText = m_links.deviceId.value_or(QString());
    deviceInfoText = m_links.deviceDescription.value_or(QString());
    seed();
    reloadSendingQueueInfo();
    for (NumberKind kind : kNumberKinds)
        reloadNumbers(kind);
    refreshSerialPorts();
    runDetached(onWeighingCheck());
    if (forms.rfid.enabled)
        runDetached(onRfidCheck());
    runDetached(onConnectionCheck());
}

SettingsPageController::~SettingsPageController()
{
    *m_alive = false;
}

void SettingsPageController::close()
{
    *m_alive = false;
}

int SettingsPageController::presetNumber() const
{
    return m_links.settings->global().presetNumber;
}

void SettingsPageController::seed()
{
    try {
        applyModel(m_links.settings->sections(), false);
    } catch (const std::exception &e) {
        // Stored protocol options that cannot be read: the rest of the page
        // still opens, and the options start from the defaults.
        qCWarning(lcSettingsPage) << "stored protocol options unreadable:" << e.what();
        SettingsModel model = m_links.settings->sections();
        model.weighing.protocolOptions = Options().toString();
        applyModel(model, false);
    }
}

void SettingsPageController::applyModel(const SettingsModel &model, bool fromFile)
{
    SettingsForms next = SettingsForms::seed(model);   // throws before anything changes
    next.global.debugMode = fromFile ? m_links.settings->global().debugMode : model.global.debugMode;
    forms = std::move(next);
    // A protocol's options editor starts from the defaults when nothing of it is stored.
    buildAdvancedOptions(true);
    // Paths read from a file are only looked at: nothing is created there.
    recheckPaths(!fromFile);
    globalRevision.setForced(globalRevision() + 1);
    docsRevision.setForced(docsRevision() + 1);
    weighingRevision.setForced(weighingRevision() + 1);
    rfidRevision.setForced(rfidRevision() + 1);
    connectionRevision.setForced(connectionRevision() + 1);
}

void SettingsPageController::recheckPaths(bool mayCreate)
{
    const QString live = m_links.settings->global().dataBasePath;
    dataBasePathValid.setForced(pathIsWritable(forms.global.dataBasePath, live, mayCreate));
    logPathValid.setForced(pathIsWritable(forms.global.logPath, live, mayCreate));
    weighingLogPathValid.setForced(pathIsWritable(forms.global.weighingLogPath, live, mayCreate));
}

void SettingsPageController::buildAdvancedOptions(bool fromDefaults)
{
    advancedOptions.reset();
    const WeigherRDeviceProtocol *protocol = WeigherRDeviceProtocol::fromId(forms.weighing.protocol.id,
                                                                            forms.weighing.protocol.version);
    if (!protocol || protocol->protocolInfo().advancedOptions.count() == 0)
        return;
    if (!fromDefaults)
        forms.weighing.options.advancedOptions.reset();
    // The editor edits the page's options in place: what it shows is what is saved.
    advancedOptions = std::make_unique<AdvancedOptionsController>(protocol->protocolInfo().advancedOptions,
                                                                  forms.weighing.options.advancedOptions);
}

QCoro::Task<> SettingsPageController::showFailure(std::exception_ptr e)
{
    co_await m_links.dialogs->showException(e, std::nullopt);
}

// --- saves ---

QCoro::Task<> SettingsPageController::onSaveButtonPressed()
{
    // A second tap while the first save runs would save twice and leave the
    // browser page too: it is ignored.
    if (m_saving)
        co_return;
    m_saving = true;
    std::weak_ptr<bool> alive = m_alive;
    using Save = QCoro::Task<bool> (SettingsPageController::*)();
    bool ok = true;
    for (Save save : {&SettingsPageController::saveGlobal, &SettingsPageController::saveDocs,
                      &SettingsPageController::saveWeighing, &SettingsPageController::saveRfid,
                      &SettingsPageController::saveConnection}) {
        ok = co_await (this->*save)();
        if (alive.expired())
            co_return;
        if (!ok)
            break;
    }
    m_saving = false;
    if (ok && m_links.navigator)
        m_links.navigator->pop();
}

std::optional<QString> SettingsPageController::unsentDocumentsNotice(const QString &newPath)
{
    const QString current = m_links.settings->global().dataBasePath;
    if (!m_links.repository || newPath == current)
        return std::nullopt;
    const qsizetype count = m_links.repository->getSendingShortQueue().size() + m_links.repository->getSendingQueue().size();
    if (count == 0)
        return std::nullopt;
    return QStringLiteral("В текущей базе данных остались неотправленные документы: ") + QString::number(count)
        + QStringLiteral(".\r\nПосле смены пути они будут отправлены только при возврате к этой базе. Сменить путь к базе данных?");
}

QCoro::Task<bool> SettingsPageController::saveGlobal()
{
    std::weak_ptr<bool> alive = m_alive;
    std::exception_ptr failure;
    try {
        const GlobalSettingsModel m = forms.global.applyTo(m_links.settings->global(), defaultSettings.global);
        if (const std::optional<QString> notice = unsentDocumentsNotice(m.dataBasePath)) {
            const bool go = co_await m_links.dialogs->confirm(*notice);
            if (alive.expired() || !go)
                co_return false;
        }
        SettingsStore::GlobalArgs args{.wpIndicatorColor = m.wpIndicatorColor,
                                              .wpIndicatorDarkModeColor = m.wpIndicatorDarkModeColor,
                                              .dataBasePath = m.dataBasePath,
                                              .logPath = m.logPath,
                                              .weighingLogPath = m.weighingLogPath,
                                              .maxLoggingAge = m.maxLoggingAge,
                                              .maxLoggingFileWeight = m.maxLoggingFileWeight,
                                              .sessionMaxLength = m.sessionMaxLength,
                                              .language = m.language,
                                              .showUnhandledErrors = m.showUnhandledErrors,
                                              .debugMode = m.debugMode};
        // Named, not a temporary of the awaited call: the compiler destroys such a
        // temporary twice when the call suspends.
        co_await m_links.settings->setGlobal(std::move(args));
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive.expired())
        co_await showFailure(failure);
    co_return false;
}

QCoro::Task<bool> SettingsPageController::saveDocs()
{
    std::weak_ptr<bool> alive = m_alive;
    std::exception_ptr failure;
    try {
        const DocsSettingsModel m = forms.docs.applyTo(m_links.settings->docs(), defaultSettings.docs);
        DocsSettingsModel::Changes args{.isPpuTaskFieldCropCombine = m.isPpuTaskFieldCropCombine,
                                            .isMainDriverTtn = m.isMainDriverTtn,
                                            .isOutcomeOverload = m.isOutcomeOverload,
                                            .isOutcomeMercury = m.isOutcomeMercury,
                                            .isOutcomePFReestrSenderSelectionEnabled = m.isOutcomePFReestrSenderSelectionEnabled,
                                            .maxRowsPerPage = m.maxRowsPerPage,
                                            .autoMaxRowsPerPage = m.autoMaxRowsPerPage,
                                            .mouseScrollingPage = m.mouseScrollingPage,
                                            .mouseBackButtonEnabled = m.mouseBackButtonEnabled,
                                            .barCodeKeyboardReadingDelay = m.barCodeKeyboardReadingDelay,
                                            .mouseScrollingMinLengthFromTable = m.mouseScrollingMinLengthFromTable,
                                            .mouseScrollingMinDurationFromTable = m.mouseScrollingMinDurationFromTable,
                                            .maxChangeLoggingAge = m.maxChangeLoggingAge,
                                            .baseDocChangeLogging = m.baseDocChangeLogging,
                                            .hreestrPrintByDept = m.hreestrPrintByDept,
                                            .taraWarningAge = m.taraWarningAge,
                                            .taraMaxAge = m.taraMaxAge,
                                            .ppuBoxRecalculate = m.ppuBoxRecalculate,
                                            .ppuConGroupRecalculate = m.ppuConGroupRecalculate,
                                            .ppuAutomatTara = m.ppuAutomatTara,
                                            .ppuTara = m.ppuTara,
                                            .prodIncomeBoxRecalculate = m.prodIncomeBoxRecalculate};
        co_await m_links.settings->setDocs(std::move(args));
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive.expired())
        co_await showFailure(failure);
    co_return false;
}

QCoro::Task<bool> SettingsPageController::saveWeighing()
{
    std::weak_ptr<bool> alive = m_alive;
    std::exception_ptr failure;
    try {
        WeighingSettingsModel m = forms.weighing.applyTo(m_links.settings->weighing(), defaultSettings.weighing);
        co_await m_links.settings->setWeighing(std::move(m));
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive.expired())
        co_await showFailure(failure);
    co_return false;
}

QCoro::Task<bool> SettingsPageController::saveRfid()
{
    std::weak_ptr<bool> alive = m_alive;
    std::exception_ptr failure;
    try {
        RfidSettingsModel m = forms.rfid.applyTo(defaultSettings.rfid);
        co_await m_links.settings->setRfid(std::move(m));
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive.expired())
        co_await showFailure(failure);
    co_return false;
}

QCoro::Task<bool> SettingsPageController::saveConnection()
{
    std::weak_ptr<bool> alive = m_alive;
    std::exception_ptr failure;
    try {
        const ConnectionSettingsModel stored = m_links.settings->connection();
        const ConnectionSettingsModel m = forms.connection.toSave(stored);
        if (const std::optional<QString> notice = restartNotice(stored, m)) {
            co_await m_links.dialogs->attention(*notice);
            if (alive.expired())
                co_return false;
        }
        SettingsStore::ConnectionArgs args{.receiveTimeout = m.receiveTimeout,
                                           .connectionTimeout = m.connectionTimeout,
                                           .sendTimeout = m.sendTimeout,
                                           .collsSyncPeriodicity = m.collsSyncPeriodicity,
                                           .docsLongtermSendPeriodicity = m.docsLongtermSendPeriodicity,
                                           .docsBaseSyncPeriodicity = m.docsBaseSyncPeriodicity,
                                           .docsBaseFullSyncPeriodicity = m.docsBaseFullSyncPeriodicity,
                                           .docsBaseFullSyncLightMode = m.docsBaseFullSyncLightMode,
                                           .syncDelayWhenDocumentIsOpen = m.syncDelayWhenDocumentIsOpen,
                                           .notifyError = m.notifyError,
                                           .networkStatusNotification = m.networkStatusNotification};
        if (m.syncDelay)
            args.syncDelay = *m.syncDelay;
        QString domain = m.domain;
        co_await m_links.settings->setConnection(std::move(domain), m.unsafe, std::move(args));
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive.expired())
        co_await showFailure(failure);
    co_return false;
}

// --- export and import ---

QString SettingsPageController::documentsFolder() const
{
    if (m_links.documentsFolder)
        return m_links.documentsFolder();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QCoro::Task<> SettingsPageController::onSaveToFile()
{
    std::weak_ptr<bool> alive = m_alive;
    QString title = l10n::text(l10n::key::buttons_saveToFile);
    QString folder = documentsFolder();
    QString name = QStringLiteral("settings.yaml");
    const std::optional<QString> path = co_await m_links.dialogs->saveFile(std::move(title), std::move(folder), std::move(name));
    if (alive.expired() || !path)
        co_return;
    bool ok = false;
    try {
        ok = m_links.settings->saveToFile(*path, forms.toExport(m_links.settings->sections(), defaultSettings));
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        QString text = QStringLiteral("Не удалось сохранить настройки в файл:\r\n") + *path;
        co_await m_links.dialogs->error(std::move(text));
    }
}

QCoro::Task<> SettingsPageController::onLoadFromFile()
{
    std::weak_ptr<bool> alive = m_alive;
    QString title = l10n::text(l10n::key::buttons_loadFromFile);
    QString folder = documentsFolder();
    const std::optional<QString> path = co_await m_links.dialogs->openFile(std::move(title), std::move(folder));
    if (alive.expired() || !path)
        co_return;
    std::exception_ptr failure;
    try {
        applyModel(m_links.settings->loadFromFile(*path), true);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A file that cannot be read is the operator's to mend, not a fault of
        // the program: the page's own error names the file and what is wrong.
        if (AppExceptionDialog::isProgramFault(failure))
            std::rethrow_exception(failure);
        QString reason;
        try {
            std::rethrow_exception(failure);
        } catch (const FormatException &e) {
            reason = e.message();   // what is wrong with the file, without the exception's kind
        } catch (...) {
            reason = errDescription(failure);
        }
        QString text = QStringLiteral("Не удалось загрузить настройки из файла:\r\n") + *path + QStringLiteral("\r\n")
            + reason;
        co_await m_links.dialogs->error(std::move(text));
    }
}

// --- global ---

void SettingsPageController::setDebugMode(bool v)
{
    forms.global.debugMode = v;
    globalRevision.setForced(globalRevision() + 1);
}

void SettingsPageController::setLanguage(std::optional<Languages> v)
{
    forms.global.language = v.value_or(defaultSettings.global.language);
}

QCoro::Task<> SettingsPageController::onPathPressed(PathSetting setting)
{
    std::weak_ptr<bool> alive = m_alive;
    QString *field = nullptr;
    Obs<bool> *valid = nullptr;
    QStringView label;
    switch (setting) {
    case PathSetting::dataBase:
        field = &forms.global.dataBasePath;
        valid = &dataBasePathValid;
        label = l10n::key::settingsPage_global_dataDbPathTextField;
        break;
    case PathSetting::log:
        field = &forms.global.logPath;
        valid = &logPathValid;
        label = l10n::key::settingsPage_global_dataLogPathTextField;
        break;
    case PathSetting::weighingLog:
        field = &forms.global.weighingLogPath;
        valid = &weighingLogPathValid;
        label = l10n::key::settingsPage_global_dataWeighingLogPathTextField;
        break;
    }
    QString title = l10n::text(label);
    QString start = folderOfPath(*field);
    const std::optional<QString> folder = co_await m_links.dialogs->chooseFolder(std::move(title), std::move(start));
    if (alive.expired() || !folder)
        co_return;
    *field = joinFolder(*folder, pathFileName(setting, presetNumber()));
    valid->setForced(pathIsWritable(*field, m_links.settings->global().dataBasePath, true));
    globalRevision.setForced(globalRevision() + 1);
}

QCoro::Task<> SettingsPageController::onColourTap(bool dark)
{
    std::weak_ptr<bool> alive = m_alive;
    quint32 &colour = dark ? forms.global.wpIndicatorDarkModeColor : forms.global.wpIndicatorColor;
    const quint32 builtIn = dark ? GlobalSettingsModel().wpIndicatorDarkModeColor : GlobalSettingsModel().wpIndicatorColor;
    const std::optional<quint32> picked = co_await m_links.dialogs->pickColour(colour, builtIn);
    if (alive.expired() || !picked)
        co_return;
    (dark ? forms.global.wpIndicatorDarkModeColor : forms.global.wpIndicatorColor) = *picked;
    globalRevision.setForced(globalRevision() + 1);
}

QCoro::Task<> SettingsPageController::onHelp(QString assetPath)
{
    co_await m_links.dialogs->showHelp(std::move(assetPath));
}

QCoro::Task<> SettingsPageController::openRoute(QString route)
{
    if (m_links.navigator)
        co_await m_links.navigator->push(route);
}

// --- documents ---

void SettingsPageController::setAutoMaxRowsPerPage(bool v)
{
    forms.docs.setAutoMaxRowsPerPage(v, defaultSettings.docs);
    notifyDocs();
}

void SettingsPageController::setPpuTara(bool v)
{
    forms.docs.ppuTara = v;
    notifyDocs();
}

// --- weighing ---

void SettingsPageController::setPlatform(std::optional<WeighingPlatform> v)
{
    forms.weighing.platform = v.value_or(defaultSettings.weighing.platform);
    weighingRevision.setForced(weighingRevision() + 1);
}

void SettingsPageController::setConnectionType(std::optional<int> v)
{
    forms.weighing.connectionType = v.value_or(defaultSettings.weighing.connectionType);
    weighingRevision.setForced(weighingRevision() + 1);
}

void SettingsPageController::setWeighingOptions(Options options)
{
    forms.weighing.setOptions(std::move(options));
}

void SettingsPageController::selectProtocol(std::optional<ProtocolChoice> choice)
{
    if (choice && *choice == forms.weighing.protocol)
        return;
    const WeigherRDeviceProtocol *protocol = choice ? WeigherRDeviceProtocol::fromId(choice->id, choice->version) : nullptr;
    if (!protocol || protocol->protocolInfo().advancedOptions.count() == 0) {
        advancedOptions.reset();
    } else {
        Options carried = protocol->fromOtherOptions(forms.weighing.editedOptions());
        carried.advancedOptions.reset();
        forms.weighing.options = carried;
        advancedOptions = std::make_unique<AdvancedOptionsController>(protocol->protocolInfo().advancedOptions,
                                                                      forms.weighing.options.advancedOptions);
        // The editor holds a pointer into the options: keep the same object.
        forms.weighing.setOptions(forms.weighing.options);
    }
    forms.weighing.protocol = choice.value_or(ProtocolChoice{defaultSettings.weighing.protocolId,
                                                             defaultSettings.weighing.protocolVersion});
    weighingRevision.setForced(weighingRevision() + 1);
}

void SettingsPageController::refreshSerialPorts()
{
    SystemSerialPortCatalogue system;
    const SerialPortCatalogue &catalogue = m_links.ports ? *m_links.ports : system;
    const QStringList names = catalogue.availablePorts();
    serialPortDescriptions.clear();
    for (const QString &name : names)
        serialPortDescriptions[name] = catalogue.getDescription(name);
    serialPorts.setForced(names);
}

QString SettingsPageController::serialPortCaption(const QString &name) const
{
    const auto it = serialPortDescriptions.find(name);
    if (it == serialPortDescriptions.end() || it->second.isEmpty())
        return name;
    return name + QStringLiteral("  (") + it->second + u')';
}

QCoro::Task<> SettingsPageController::onWeighingCheck()
{
    if (m_links.weighing)
        co_await m_links.weighing->checkConnectionRequest();
}

QString SettingsPageController::weighingExceptionMessage(const std::exception_ptr &e) const
{
    if (m_links.weighing) {
        if (const std::optional<WeighingFailureKind> kind = m_links.weighing->failureKindOf(e))
            return l10n::text(l10n::weighingErrorKey(indexOf(*kind)));
    }
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
    }
    return {};
}

QCoro::Task<> SettingsPageController::onWeighingShowException()
{
    if (!m_links.weighing)
        co_return;
    const std::exception_ptr e = m_links.weighing->lastException();
    if (e)
    {
        std::optional<QString> message = weighingExceptionMessage(e);
        co_await m_links.dialogs->showException(e, std::move(message));
    }
}

// --- RFID ---

void SettingsPageController::setRfidEnabled(bool v)
{
    forms.rfid.enabled = v;
    rfidRevision.setForced(rfidRevision() + 1);
    if (v)
        runDetached(onRfidCheck());
}

QCoro::Task<> SettingsPageController::onRfidCheck()
{
    if (m_links.rfid)
        co_await m_links.rfid->checkConnection();
}

QCoro::Task<> SettingsPageController::onRfidShowException()
{
    if (!m_links.rfid)
        co_return;
    const std::exception_ptr e = m_links.rfid->lastException();
    if (e)
    {
        std::optional<QString> message = m_links.rfid->lastExceptionText();
        co_await m_links.dialogs->showException(e, std::move(message));
    }
}

// --- connection ---

QCoro::Task<> SettingsPageController::onConnectionCheck()
{
    // Each check has its number: one that ends after a later one started
    // leaves the status to the later one.
    const int generation = ++m_connectionCheckGeneration;
    std::weak_ptr<bool> alive = m_alive;
    connectionCheckInProgress.set(true);
    connectionCheckException.set(std::nullopt);
    std::optional<std::exception_ptr> failure;
    try {
        if (!m_links.serverCheck)
            throw std::runtime_error("Сервер недоступен");
        co_await m_links.serverCheck();
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired() || generation != m_connectionCheckGeneration)
        co_return;
    connectionCheckException.set(failure);
    connectionCheckInProgress.set(false);
}

QCoro::Task<> SettingsPageController::onConnectionShowException()
{
    if (const std::optional<std::exception_ptr> e = connectionCheckException())
        co_await m_links.dialogs->showException(*e, std::nullopt);
}

// --- number ranges ---

void SettingsPageController::reloadNumbers(NumberKind kind)
{
    if (!m_links.numbering)
        return;
    const WpSysStore &store = *m_links.numbering;
    Obs<NumberCard> &card = *numberCards[kind];
    QList<std::pair<qint64, qint64>> ranges;
    if (kind == NumberKind::box) {
        NumberCard next;
        for (const GlobalDocnumCursorModel &c : store.globalDocnumCursorList.value()) {
            if (c.doctype == GlobalDocTypes::boxNumbers) {
                next.cursor = c.cur;
                break;
            }
        }
        for (const GlobalDocnumReserveModel &r : store.globalDocnumReserveList.value())
            ranges.append({r.min, r.max});
        next.reserves = rangesText(ranges);
        card.set(next);
        return;
    }
    const std::optional<collections::DocModel> record = kindRecord(store, kind);
    if (!record)
        return;   // the card keeps what it showed
    NumberCard next;
    next.prefix = record->docpref;
    for (const DocnumCursorModel &c : store.docnumCursorList.value()) {
        if (c.doctype == record->doctype) {
            next.cursor = c.cur;
            break;
        }
    }
    for (const DocnumReserveModel &r : store.docnumReserveList.value()) {
        if (r.doctype == record->doctype)
            ranges.append({r.min, r.max});
    }
    next.reserves = rangesText(ranges);
    card.set(next);
}

QCoro::Task<> SettingsPageController::onNumberClean(NumberKind kind)
{
    if (!m_links.numbering)
        co_return;
    std::weak_ptr<bool> alive = m_alive;
    WpSysStore &store = *m_links.numbering;
    const std::optional<collections::DocModel> record =
        kind == NumberKind::box ? std::nullopt : kindRecord(store, kind);
    if (kind != NumberKind::box && !record)
        co_return;
    const QString what = kind == NumberKind::box ? QStringLiteral("номеров ящиков")
                                                 : QStringLiteral("«") + numberingName(kind) + QStringLiteral("»");
    QString question = QStringLiteral("Удалить диапазоны резервирования и курсор ") + what
        + QStringLiteral("?\r\nДо синхронизации справочников новые номера этого вида выдаваться не будут.");
    const bool go = co_await m_links.dialogs->confirm(std::move(question));
    if (alive.expired() || !go)
        co_return;
    std::exception_ptr failure;
    try {
        if (kind == NumberKind::box) {
            const std::vector<GlobalDocnumReserveModel> reserves = store.globalDocnumReserveList.value();
            for (const GlobalDocnumReserveModel &r : reserves) {
                if (r.doctype == GlobalDocTypes::boxNumbers)
                    store.removeGlobalDocnumReserve(r);
            }
            const std::vector<GlobalDocnumCursorModel> cursors = store.globalDocnumCursorList.value();
            for (const GlobalDocnumCursorModel &c : cursors) {
                if (c.doctype == GlobalDocTypes::boxNumbers) {
                    store.removeGlobalCursor(c);
                    break;
                }
            }
        } else {
            const std::vector<DocnumReserveModel> reserves = store.docnumReserveList.value();
            for (const DocnumReserveModel &r : reserves) {
                if (r.doctype == record->doctype)
                    store.removeDocnumReserve(r);
            }
            const std::vector<DocnumCursorModel> cursors = store.docnumCursorList.value();
            for (const DocnumCursorModel &c : cursors) {
                if (c.doctype == record->doctype) {
                    store.removeCursor(c);
                    break;
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await showFailure(failure);
        co_return;
    }
    reloadNumbers(kind);
}

// --- queues ---

void SettingsPageController::reloadSendingQueueInfo()
{
    if (!m_links.repository)
        return;
    try {
        const QList<SendingQueueElementModel> shortQueue = m_links.repository->getSendingShortQueue();
        const QList<SendingQueueElementModel> longQueue = m_links.repository->getSendingQueue();
        QueueTitleContext context;
        context.ownerCode = m_links.ownerCode;
        if (m_links.harvLots)
            context.lots = m_links.harvLots();
        if (m_links.harvPlans)
            context.plans = m_links.harvPlans();
        sendingQueueInfo.setForced(
            buildQueueTree(shortQueue, longQueue, repositoryQueueRows(*m_links.repository, std::move(context))));
    } catch (const std::exception &e) {
        // The card keeps what it showed; the page still opens.
        qCWarning(lcSettingsPage) << "sending queues unreadable:" << e.what();
    }
}

QCoro::Task<> SettingsPageController::onQueueRowTap(std::optional<QueueTap> tap)
{
    if (m_links.siteBlocked && m_links.siteBlocked()) {
        co_await m_links.dialogs->attention(l10n::text(l10n::key::glabels_zskLockedMessage));
        co_return;
    }
    if (tap)
        runDetached(openQueueTap(std::move(*tap)));
}

namespace {

// A copy of a document for its page, marked posted when its introduce
// record posts it or was never sent.
template <typename Doc>
Doc settingsQueuePrepared(Doc doc, const std::optional<ModIntroduceModel> &introduce)
{
    doc.introduceStatus = introduce && (introduce->introduceDirection || !introduce->sendingTimestamp);
    return doc;
}

} // namespace

QCoro::Task<> SettingsPageController::openQueueTap(QueueTap tap)
{
    if (!m_links.repository || !m_links.navigator)
        co_return;
    WpCollectionsRepository &repo = *m_links.repository;
    const auto introduceOf = [&repo, &tap](qint64 id, IDocumentType kind) {
        return tap.introduce ? tap.introduce : repo.getModIntroduceFromDoc(id, kind);
    };
    QString route;
    QVariantMap args;
    switch (tap.open) {
    case QueueTap::Open::dreestr:
    case QueueTap::Open::dreestrInmove: {
        const std::optional<DreestrModel> registry = repo.getDocDreestr(tap.localId);
        if (!registry)
            co_return;
        const bool harvest = tap.open == QueueTap::Open::dreestr;
        route = harvest ? route::docsConcreteDreestr : route::docsConcreteDreestrInmove;
        args.insert(harvest ? QStringLiteral("dreestrDoc") : QStringLiteral("dreestrInmoveDoc"), QVariant::fromValue(*registry));
        break;
    }
    case QueueTap::Open::document: {
        // A box or ticket opens its parent's page.
        IDocumentType kind = tap.kind;
        qint64 id = tap.localId;
        switch (kind.value()) {
        case IDocumentType::hreestrTicket.value(): {
            const std::optional<HreestrTicketModel> ticket = repo.getDocHreestrTicket(id);
            if (!ticket || !ticket->parentLocalId)
                co_return;
            kind = IDocumentType::hreestrReis;
            id = *ticket->parentLocalId;
            break;
        }
        case IDocumentType::hreestrBox.value(): {
            const std::optional<HreestrBoxModel> box = repo.getDocHreestrBox(id);
            if (!box)
                co_return;
            kind = IDocumentType::hreestrReis;
            id = box->parentLocalId;
            break;
        }
        case IDocumentType::hreestrConGroup.value(): {
            const std::optional<HreestrConGroupModel> group = repo.getDocHreestrConGroup(id);
            if (!group)
                co_return;
            kind = IDocumentType::hreestrReis;
            id = group->parentLocalId;
            break;
        }
        case IDocumentType::prodincomeBox.value(): {
            const std::optional<ProdincomeBoxModel> box = repo.getDocProdincomeBox(id);
            if (!box)
                co_return;
            kind = IDocumentType::prodIncome;
            id = box->parentLocalId;
            break;
        }
        case IDocumentType::inmoveBox.value(): {
            const std::optional<InmoveBoxModel> box = repo.getDocInmoveBox(id);
            if (!box)
                co_return;
            kind = IDocumentType::inmove;
            id = box->parentLocalId;
            break;
        }
        default:
            break;
        }
        switch (kind.value()) {
        case IDocumentType::hreestrReis.value(): {
            const std::optional<HreestrReisModel> trip = repo.getDocHreestrReis(id);
            if (!trip)
                co_return;
            route = route::docsConcreteHreestrReis;
            args.insert(QStringLiteral("hreestrReisDoc"),
                        QVariant::fromValue(settingsQueuePrepared(*trip, introduceOf(trip->id, IDocumentType::hreestrReis))));
            break;
        }
        case IDocumentType::inmove.value(): {
            const std::optional<InmoveModel> doc = repo.getDocInmove(id);
            if (!doc)
                co_return;
            route = route::docsConcreteInmove;
            args.insert(QStringLiteral("inmoveDoc"),
                        QVariant::fromValue(settingsQueuePrepared(*doc, introduceOf(doc->id, IDocumentType::inmove))));
            break;
        }
        case IDocumentType::prodIncome.value(): {
            const std::optional<ProdIncomeModel> doc = repo.getDocProdIncome(id);
            if (!doc)
                co_return;
            route = route::docsConcreteProdIncome;
            args.insert(QStringLiteral("prodIncomeDoc"),
                        QVariant::fromValue(settingsQueuePrepared(*doc, introduceOf(doc->id, IDocumentType::prodIncome))));
            const std::optional<ProdOrderModel> order =
                doc->prodOrderId && m_links.prodOrder ? m_links.prodOrder(*doc->prodOrderId) : std::nullopt;
            args.insert(QStringLiteral("prodOrder"), order ? QVariant::fromValue(*order) : QVariant());
            break;
        }
        case IDocumentType::outcome.value(): {
            const std::optional<OutcomeModel> doc = repo.getDocOutcome(id);
            if (!doc)
                co_return;
            route = route::docsConcreteOutcome;
            DocOutcomePageOpt opt;
            opt.currentDocId = doc->id;
            opt.parentReestrDocId = doc->taskLocalId;
            args.insert(QString::fromLatin1(DocOutcomePageOpt::kArgKey), QVariant::fromValue(opt));
            break;
        }
        case IDocumentType::dreestr.value(): {
            const std::optional<DreestrModel> registry = repo.getDocDreestr(id);
            if (!registry)
                co_return;
            const bool harvest = registry->reestrType == DreestrTypes::harvest;
            route = harvest ? route::docsConcreteDreestr : route::docsConcreteDreestrInmove;
            args.insert(harvest ? QStringLiteral("dreestrDoc") : QStringLiteral("dreestrInmoveDoc"),
                        QVariant::fromValue(*registry));
            break;
        }
        default:
            co_return;
        }
        break;
    }
    }
    // A page that is not part of this build fails at once: nothing opens.
    std::optional<QCoro::Task<QVariant>> closed;
    try {
        closed.emplace(m_links.navigator->push(route, RouteArgs(args)));
    } catch (const RouteError &e) {
        qCWarning(lcSettingsPage) << e.what();
        co_return;
    }
    co_await std::move(*closed);
}

// --- texts ---

QString weighingStatusText(const WeighingConnectionStatus &status, bool ru)
{
    if (status.status != ConnectionStatus::connected)
        return l10n::text(l10n::key::settingsPage_weighing_checkCardConnectionErrorLabel);
    const QString weight = status.weight ? realToText(*status.weight) : QString();
    return (ru ? QStringLiteral("Подключение установлено. Вес") : QStringLiteral("Connection Established. Weight"))
        + QStringLiteral(": ") + weight;
}

QStringList protocolDetailLines(int id, int version, bool ru)
{
    const WeigherRDeviceProtocol *p = WeigherRDeviceProtocol::fromId(id, version);
    if (!p)
        return {};
    const ProtocolInfo &info = p->protocolInfo();
    const auto yesNo = [](bool v) { return v ? QStringLiteral("ДА") : QStringLiteral("НЕТ"); };
    return {
        QStringLiteral("ID: ") + QString::number(p->info().id),
        QStringLiteral("Название: ") + (ru ? p->textValues().nameRu : p->textValues().nameEn),
        QStringLiteral("Тип устройства: Весы"),
        QStringLiteral("Схема взаимодействия: ")
            + (p->info().subType == DevSubTypes::stream ? QStringLiteral("Поток") : QStringLiteral("Запрос - Ответ")),
        QStringLiteral("Версия протокола: ") + QString::number(p->info().version),
        QStringLiteral("Адрес устройства: ") + yesNo(info.needsAdr),
        QStringLiteral("Адрес компьютера: ") + yesNo(info.needsMainAdr),
        QStringLiteral("Доступные суммы: ")
            + (info.crcNames.size() < 2 ? QStringLiteral("НЕТ") : info.crcNames.join(QStringLiteral(", "))),
        QStringLiteral("Запрос при подключении: ") + yesNo(info.hasInitRequest),
    };
}

} // namespace vm
