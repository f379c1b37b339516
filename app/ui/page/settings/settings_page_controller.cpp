#include "ui/page/settings/settings_page_controller.h"

#include "device_connection/protocol/weigher_protocol.h"
#include "device_connection/serial_port/serial_port.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/rfid/rfid_store.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/weighing/weighing_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/settings/settings_queue_route.h"
#include "utils/app_start/app_instance_repository.h"
#include "utils/number_text.h"
#include "utils/services.h"

#include <QLocale>
#include <QLoggingCategory>

namespace vm {

Q_LOGGING_CATEGORY(lcSettingsPage, "vellmora.ui.settings")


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

namespace {

SettingsPageLinks checked(SettingsPageLinks links)
{
    if (!links.settings || !links.dialogs)
        throw std::invalid_argument("the settings page needs the settings store and its dialogs");
    return links;
}

} // namespace

SettingsPageController::SettingsPageController(SettingsPageLinks links)
    : m_links(checked(std::move(links))),
      m_saves(pageContext(), m_links.repository),
      m_exchange(pageContext(), {.documentsFolder = m_links.documentsFolder,
                                 .apply = [this](const SettingsModel &model) { applyModel(model, true); }}),
      m_numbers({.life = m_life, .dialogs = *m_links.dialogs, .numbering = m_links.numbering})
{
    if (!m_links.ownerCode)
        m_links.ownerCode = [](std::optional<qint64>) { return QStringLiteral("___"); };
    defaultSettings = SettingsModel::defaultSettings();

    m_life.spawn([](SettingsPageController *self) -> QCoro::Task<> {
        SettingsModel generated = co_await self->m_life.guard(self->m_links.settings->generateDefaultValues());
        self->defaultSettings = std::move(generated);
        self->globalRevision.setForced(self->globalRevision() + 1);
    }(this));

    deviceIdText = m_links.deviceId.value_or(QString());
    deviceInfoText = m_links.deviceDescription.value_or(QString());
    seed();
    reloadSendingQueueInfo();
    for (NumberKind kind : kNumberKinds)
        reloadNumbers(kind);
    refreshSerialPorts();
    m_life.spawn(onWeighingCheck());
    if (forms.rfid.enabled)
        m_life.spawn(onRfidCheck());
    m_life.spawn(onConnectionCheck());
}

SettingsPageController::~SettingsPageController() = default;

void SettingsPageController::close()
{
    m_life.end();
}

SettingsPageContext SettingsPageController::pageContext()
{
    return {m_life, *m_links.settings, *m_links.dialogs, forms, defaultSettings};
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

// --- saves ---

QCoro::Task<> SettingsPageController::onSaveButtonPressed()
{
    // A second tap while the first save runs would save twice and leave the
    // browser page too: it is ignored.
    const std::optional<bool> ok = co_await m_life.guard(m_saves.all());
    if (ok && *ok && m_links.navigator)
        m_links.navigator->pop();
}

QCoro::Task<bool> SettingsPageController::saveGlobal()
{
    return m_saves.global();
}

QCoro::Task<bool> SettingsPageController::saveDocs()
{
    return m_saves.docs();
}

QCoro::Task<bool> SettingsPageController::saveWeighing()
{
    return m_saves.weighing();
}

QCoro::Task<bool> SettingsPageController::saveRfid()
{
    return m_saves.rfid();
}

QCoro::Task<bool> SettingsPageController::saveConnection()
{
    return m_saves.connection();
}

// --- export and import ---

QCoro::Task<> SettingsPageController::onSaveToFile()
{
    return m_exchange.exportFile();
}

QCoro::Task<> SettingsPageController::onLoadFromFile()
{
    return m_exchange.importFile();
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
    const std::optional<QString> folder = co_await m_life.guard(m_links.dialogs->chooseFolder(std::move(title), std::move(start)));
    if (!folder)
        co_return;
    *field = joinFolder(*folder, pathFileName(setting, presetNumber()));
    valid->setForced(pathIsWritable(*field, m_links.settings->global().dataBasePath, true));
    globalRevision.setForced(globalRevision() + 1);
}

QCoro::Task<> SettingsPageController::onColourTap(bool dark)
{
    quint32 &colour = dark ? forms.global.wpIndicatorDarkModeColor : forms.global.wpIndicatorColor;
    const quint32 builtIn = dark ? GlobalSettingsModel().wpIndicatorDarkModeColor : GlobalSettingsModel().wpIndicatorColor;
    const std::optional<quint32> picked = co_await m_life.guard(m_links.dialogs->pickColour(colour, builtIn));
    if (!picked)
        co_return;
    (dark ? forms.global.wpIndicatorDarkModeColor : forms.global.wpIndicatorColor) = *picked;
    globalRevision.setForced(globalRevision() + 1);
}

QCoro::Task<> SettingsPageController::onHelp(QString assetPath)
{
    co_await m_life.guard(m_links.dialogs->showHelp(std::move(assetPath)));
}

QCoro::Task<> SettingsPageController::openRoute(QString route)
{
    if (m_links.navigator)
        co_await m_life.guard(m_links.navigator->push(route));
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
        // What the other protocol's options carry over; the advanced ones start from this protocol's own.
        forms.weighing.options = protocol->fromOtherOptions(forms.weighing.editedOptions());
        forms.weighing.options.advancedOptions.reset();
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
        co_await m_life.guard(m_links.weighing->checkConnectionRequest());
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
        co_await m_life.guard(m_links.dialogs->showException(e, std::move(message)));
    }
}

// --- RFID ---

void SettingsPageController::setRfidEnabled(bool v)
{
    forms.rfid.enabled = v;
    rfidRevision.setForced(rfidRevision() + 1);
    if (v)
        m_life.spawn(onRfidCheck());
}

QCoro::Task<> SettingsPageController::onRfidCheck()
{
    if (m_links.rfid)
        co_await m_life.guard(m_links.rfid->checkConnection());
}

QCoro::Task<> SettingsPageController::onRfidShowException()
{
    if (!m_links.rfid)
        co_return;
    const std::exception_ptr e = m_links.rfid->lastException();
    if (e)
    {
        std::optional<QString> message = m_links.rfid->lastExceptionText();
        co_await m_life.guard(m_links.dialogs->showException(e, std::move(message)));
    }
}

// --- connection ---

QCoro::Task<> SettingsPageController::onConnectionCheck()
{
    // Each check has its number: one that ends after a later one started
    // leaves the status to the later one.
    const int generation = ++m_connectionCheckGeneration;
    connectionCheckInProgress.set(true);
    connectionCheckException.set(std::nullopt);
    std::optional<std::exception_ptr> failure;
    try {
        if (!m_links.serverCheck)
            throw std::runtime_error("Сервер недоступен");
        co_await m_life.guard(m_links.serverCheck());
    } catch (const PageClosed &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (generation != m_connectionCheckGeneration)
        co_return;
    connectionCheckException.set(failure);
    connectionCheckInProgress.set(false);
}

QCoro::Task<> SettingsPageController::onConnectionShowException()
{
    if (const std::optional<std::exception_ptr> e = connectionCheckException())
        co_await m_life.guard(m_links.dialogs->showException(*e, std::nullopt));
}

// --- number ranges ---

void SettingsPageController::reloadNumbers(NumberKind kind)
{
    m_numbers.reload(kind);
}

QCoro::Task<> SettingsPageController::onNumberClean(NumberKind kind)
{
    return m_numbers.clean(kind);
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
        QString notice = l10n::text(l10n::key::glabels_zskLockedMessage);
        co_await m_life.guard(m_links.dialogs->attention(std::move(notice)));
        co_return;
    }
    if (tap)
        m_life.spawn(openQueueTap(std::move(*tap)));
}

QCoro::Task<> SettingsPageController::openQueueTap(QueueTap tap)
{
    if (!m_links.repository || !m_links.navigator)
        co_return;
    std::optional<QueueRoute> opened = queueTapRoute(*m_links.repository, tap, m_links.prodOrder);
    if (!opened)
        co_return;
    // A page that is not part of this build fails at once: nothing opens.
    std::optional<QCoro::Task<QVariant>> closed;
    try {
        closed.emplace(m_links.navigator->push(opened->route, RouteArgs(opened->args)));
    } catch (const RouteError &e) {
        qCWarning(lcSettingsPage) << e.what();
        co_return;
    }
    co_await m_life.guard(std::move(*closed));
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
