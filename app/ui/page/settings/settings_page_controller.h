#pragma once

#include "device_connection/options/advanced_options_controller.h"
#include "domain/model/docs/prod_income_model.h"
#include "ui/page/settings/settings_exchange.h"
#include "ui/page/settings/settings_forms.h"
#include "ui/page/settings/settings_number_cards.h"
#include "ui/page/settings/settings_queue.h"
#include "ui/page/settings/settings_saves.h"
#include "ui/router/navigator.h"
#include "ui/router/page_life.h"
#include "utils/clock.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vm {

class RfidStore;
class SerialPortCatalogue;
class SettingsStore;
class WeighingStore;
class WpCollectionsRepository;
class WpSysStore;
struct WeighingConnectionStatus;
struct RfidStatus;

// The dialogs of the settings page, each awaited; tests put their own in.
class SettingsPageDialogs {
public:
    virtual ~SettingsPageDialogs() = default;
    virtual QCoro::Task<std::optional<QString>> chooseFolder(QString title, QString start) = 0;
    virtual QCoro::Task<std::optional<QString>> saveFile(QString title, QString folder, QString fileName) = 0;
    virtual QCoro::Task<std::optional<QString>> openFile(QString title, QString folder) = 0;
    // The colour chosen: the picked one, `builtIn` for "По умолчанию", none when closed.
    virtual QCoro::Task<std::optional<quint32>> pickColour(quint32 current, quint32 builtIn) = 0;
    virtual QCoro::Task<> showHelp(QString assetPath) = 0;
    virtual QCoro::Task<> attention(QString text) = 0;
    virtual QCoro::Task<> error(QString text) = 0;
    virtual QCoro::Task<bool> confirm(QString text) = 0;
    virtual QCoro::Task<> showException(std::exception_ptr error, std::optional<QString> message) = 0;
};

// What the page reaches beyond its forms; every member but `settings` and
// `dialogs` may be missing (that part of the page then does nothing).
struct SettingsPageLinks {
    SettingsStore *settings = nullptr;
    SettingsPageDialogs *dialogs = nullptr;
    Navigator *navigator = nullptr;
    WeighingStore *weighing = nullptr;
    RfidStore *rfid = nullptr;
    WpSysStore *numbering = nullptr;
    WpCollectionsRepository *repository = nullptr;
    const SerialPortCatalogue *ports = nullptr;
    // Asks the server its time; throws what the request throws.
    std::function<QCoro::Task<>()> serverCheck;
    std::function<QString(std::optional<qint64> jurpersonId)> ownerCode;
    // The session's harvest lots and plans, which place a box in its title.
    std::function<std::vector<HarvLotModel>()> harvLots;
    std::function<std::vector<HarvPlanModel>()> harvPlans;
    // Whether the current site is blocked: a queued entry then opens nothing.
    std::function<bool()> siteBlocked;
    // The session's production order with this id.
    std::function<std::optional<ProdOrderModel>(qint64 id)> prodOrder;
    std::optional<QString> deviceId;
    std::optional<QString> deviceDescription;
    // The user's documents folder, where the file dialogs start.
    std::function<QString()> documentsFolder;

    static SettingsPageLinks fromServices(Services &services, Navigator &navigator, SettingsPageDialogs *dialogs);
};

// The settings page: the five groups as forms seeded from the stored
// settings, saved group by group, exported to and imported from a plain
// file; the connection checks, number ranges and sending queues beside them.
class SettingsPageController final : public PageController {
public:
    explicit SettingsPageController(SettingsPageLinks links);
    ~SettingsPageController() override;
    void close() override;

    SettingsForms forms;
    SettingsModel defaultSettings;
    // Told when a group's form was replaced or changed in a way that reshapes its tab.
    Obs<int> globalRevision, docsRevision, weighingRevision, rfidRevision, connectionRevision;

    Obs<bool> dataBasePathValid, logPathValid, weighingLogPathValid;
    Obs<std::optional<QueueInfo>> sendingQueueInfo;
    QString deviceIdText, deviceInfoText;

    std::unique_ptr<AdvancedOptionsController> advancedOptions;   // none without advanced options
    Obs<QStringList> serialPorts;
    std::map<QString, QString> serialPortDescriptions;

    Obs<bool> connectionCheckInProgress{true};
    Obs<std::optional<std::exception_ptr>> connectionCheckException;

    bool saving() const { return m_saves.running(); }
    // The page's life: the view starts the page's operations through it.
    PageLife &life() { return m_life; }
    // What must live as long as the page (the window's dialogs).
    std::shared_ptr<void> keepAlive;

    // --- whole page ---
    QCoro::Task<> onSaveButtonPressed();
    QCoro::Task<bool> saveGlobal();
    QCoro::Task<bool> saveDocs();
    QCoro::Task<bool> saveWeighing();
    QCoro::Task<bool> saveRfid();
    QCoro::Task<bool> saveConnection();
    QCoro::Task<> onSaveToFile();
    QCoro::Task<> onLoadFromFile();
    // Puts a whole model on the page; throws (changing nothing) when it cannot be read.
    void applyModel(const SettingsModel &model, bool fromFile);

    // --- global ---
    void setDebugMode(bool v);
    void setLanguage(std::optional<Languages> v);
    QCoro::Task<> onPathPressed(PathSetting setting);
    QCoro::Task<> onColourTap(bool dark);
    QCoro::Task<> onHelp(QString assetPath);
    QCoro::Task<> openRoute(QString route);
    void recheckPaths(bool mayCreate);

    // --- documents ---
    void setAutoMaxRowsPerPage(bool v);
    void setPpuTara(bool v);
    void notifyDocs() { docsRevision.setForced(docsRevision() + 1); }

    // --- weighing ---
    void setPlatform(std::optional<WeighingPlatform> v);
    void setConnectionType(std::optional<int> v);
    void selectProtocol(std::optional<ProtocolChoice> choice);
    void setWeighingOptions(Options options);
    void refreshSerialPorts();
    QString serialPortCaption(const QString &name) const;
    QCoro::Task<> onWeighingCheck();
    QCoro::Task<> onWeighingShowException();
    QString weighingExceptionMessage(const std::exception_ptr &e) const;

    // --- RFID ---
    void setRfidEnabled(bool v);
    QCoro::Task<> onRfidCheck();
    QCoro::Task<> onRfidShowException();

    // --- connection ---
    QCoro::Task<> onConnectionCheck();
    QCoro::Task<> onConnectionShowException();

    // --- number ranges and queues ---
    Obs<NumberCard> &numberCard(NumberKind kind) { return m_numbers.card(kind); }
    void reloadNumbers(NumberKind kind);
    QCoro::Task<> onNumberClean(NumberKind kind);
    void reloadSendingQueueInfo();
    // A tap on a queued entry: the blocked-site notice, or its page opened without waiting.
    QCoro::Task<> onQueueRowTap(std::optional<QueueTap> tap);
    // Opens the page of the entry's document and waits until it is closed.
    QCoro::Task<> openQueueTap(QueueTap tap);

    WeighingStore *weighingStore() const { return m_links.weighing; }
    RfidStore *rfidStore() const { return m_links.rfid; }
    const SettingsStore &settingsStore() const { return *m_links.settings; }
    int presetNumber() const;

private:
    // Called while the members are made: reads m_life and m_links only, both made before.
    SettingsPageContext pageContext();
    void seed();
    void buildAdvancedOptions(bool fromDefaults);

    SettingsPageLinks m_links;
    // The page has no timers of its own; its life still needs a factory.
    QtTimerFactory m_timers;
    PageLife m_life{m_timers};
    SettingsSaves m_saves;
    SettingsExchange m_exchange;
    SettingsNumberCards m_numbers;
    int m_connectionCheckGeneration = 0;
};

// The text beside the scale's TEST button.
QString weighingStatusText(const WeighingConnectionStatus &status, bool russian);
// The lines of the protocol details section: "ID: 1", "Доступные суммы: НЕТ" ...
QStringList protocolDetailLines(int id, int version, bool russian);

// Registers the page under "/settings".
void registerSettingsPage(PageRegistry &pages);

} // namespace vm
