#pragma once

#include "domain/model/docs/prod_income_model.h"
#include "domain/model/docs/small_records.h"
#include "domain/model/reference/person_model.h"
#include "domain/model/reference/zsk_model.h"
#include "domain/repository/reference_data_repository.h"
#include "domain/repository/token_repository.h"
#include "domain/store/rfid/rfid_reference_lists.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vm {

class Clock;
class KsRepository;
class PersonalRepository;
class ReferenceRowsConverter;
class Services;
class SettingsStore;
class SysSettingsStore;
class Timer;
class TimerFactory;
class TokenRepository;
class WpCollectionsRepository;
class WpCollsLoader;
class WpDocsLoader;
class SyncOutcomeRecord;
class WpDocsSender;
class Outbox;
class WpSysStore;

// The session store's lists that are a reference collection read as it
// stands: X(Model, list, repository read).
// clang-format off
#define VM_WP_STORE_COLLECTION_LISTS(X)                                     \
    X(AgnlistModel, agnList, getAgnlist)                                    \
    X(BoxModel, boxList, getBoxes)                                          \
    X(BoxModel, fullBoxList, getFullBoxList)                                \
    X(CargoPointModel, cargoPointList, getCargoPoints)                      \
    X(CropModel, cropList, getCrops)                                        \
    X(DicmountModel, dicmountList, getDicmounts)                            \
    X(DriverTiketSeriesModel, driverTiketSeriesList, getDriverTiketSeries)  \
    X(DriverModel, driverList, getDrivers)                                  \
    X(EquipmentModel, equipmentList, getEquipments)                         \
    X(FaceaccModel, faceaccList, getFaceaccList)                            \
    X(FondModel, fondList, getFonds)                                        \
    X(HarvLotModel, harvLotList, getHarvLots)                               \
    X(HarvPlanModel, harvPlanList, getHarvPlans)                            \
    X(MatGroupModel, matGroupList, getMatGroups)                            \
    X(MaterialSortModel, materialSortList, getMaterialSortList)             \
    X(MaterialModel, materialList, getMaterials)                            \
    X(MaxVehileWeightModel, maxVehileWeightList, getMaxVehileWeights)       \
    X(PackageTypeModel, packageTypeList, getPackageTypes)                   \
    X(PartyModel, partyList, getParties)                                    \
    X(PersonalStorageFaceaccModel, personalStorageFaceaccList, getPersonalStorageFaceaccList) \
    X(StockRemainderModel, stockRemainderList, getStockRemainders)          \
    X(StoreoperModel, storeoperList, getStoreopers)                         \
    X(StoreplaceModel, storeplaceList, getStoreplaces)                      \
    X(StoreModel, storeList, getStores)                                     \
    X(TechModel, allTechList, getTechlist)                                  \
    X(TechoperModel, techoperList, getTechopers)                            \
    X(WeightZoneModel, wpList, getWPoints)                                  \
    X(WorkShiftModel, workShiftList, getWorkShifts)
// clang-format on

// The named flags of WpStore::auth.
struct AuthOptions {
    bool app = true;           // check the persons file and make the person current
    bool network = true;       // sign in to the server first
    bool noException = false;  // a failed server step falls back to the persons file
};

// A notice without a value.
class StoreSignal final {
public:
    [[nodiscard]] Subscription subscribe(std::function<void()> cb) { return m_listeners.add(std::move(cb)); }
    void emit() const { m_listeners.emit(); }

private:
    detail::Listeners<> m_listeners;
};

// What the session store reaches: its repositories, the settings store, the
// clock and the timers of its periodic site-status refresh.
struct WpStoreLinks {
    std::shared_ptr<KsRepository> server;
    std::shared_ptr<PersonalRepository> persons;
    std::shared_ptr<WpCollectionsRepository> repository;
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<TokenRepository> token;
    std::shared_ptr<WpSysStore> sysStore;                 // the number reserves of a load
    std::shared_ptr<ReferenceRowsConverter> rowsConverter; // server rows to reference models
    std::shared_ptr<SysSettingsStore> sysSettings;        // none: the modes stay in the global settings only
    std::shared_ptr<const Clock> clock;        // none: the system clock
    std::shared_ptr<TimerFactory> timers;      // none: Qt timers
};

// The session: who is signed in, at which site and weighing point, and every
// reference list the pages, print forms and the RFID lookup read, held in
// memory and reloaded from the local database as a whole.
class WpStore final : public RfidReferenceLists {
public:
    explicit WpStore(WpStoreLinks links);
    // Finds its repositories and the settings store in the container.
    static std::shared_ptr<WpStore> fromServices(const Services &services);
    ~WpStore() override;
    WpStore(const WpStore &) = delete;
    WpStore &operator=(const WpStore &) = delete;

    // ---- session

    Obs<bool> isLoggedIn{false};
    Obs<bool> isAuthenticated{false};
    // Stays set after a sign-out; none at program start.
    Obs<std::optional<PersonModel>> currentUser;
    Obs<std::optional<ZskModel>> currentZsk;
    Obs<std::optional<WeightZoneModel>> currentWp;
    // Kept from the last local sign-in for the re-authentication before a
    // synchronisation.
    const QString &authLogin() const { return m_authLogin; }
    const QString &authPin() const { return m_authPin; }

    using AuthCallback = std::function<QCoro::Task<>(const PersonModel &)>;
    // Signs the person in: against the server ("auth", login in upper case),
    // then against the persons file. The PIN is the digit text as typed; the
    // file's PIN must be the same text, so "0042" matches only "0042".
    // True when a person is signed in (with `app` off: the server accepted).
    QCoro::Task<bool> auth(QString login, QString pin, AuthOptions options = {}, AuthCallback onUser = {});
    // Clears the session flags and the stored server token. A token file
    // that cannot be written does not keep the person signed in: the
    // session ends in memory all the same, and what the write met is kept
    // in tokenLeft for the sign-in page to tell.
    QCoro::Task<> logout();
    // The token file the last sign-out could not empty, and why; none when
    // it was emptied (or held no token).
    Obs<std::optional<TokenRepository::WriteFailure>> tokenLeft;
    // The weighing points an administrator may choose; empty unless the
    // session is authenticated.
    QCoro::Task<QList<AdmWeightZoneModel>> getWpList();
    // Builds the current site from the global settings when there is none.
    void fixCurrentZsk();
    // Asks the server for the site's blocked flag and lock dates ("get_zsk_stat"),
    // keeps them in the global settings and in currentZsk. Runs every 300 s;
    // there a failure is only logged, otherwise (`rethrow`) it is thrown on.
    QCoro::Task<> refreshZskStatus(bool rethrow = false);
    static constexpr int kZskStatusPeriodMs = 300 * 1000;
    // After a refused session was renewed, what is queued goes this much later.
    static constexpr int kResumeSendAfterRenewalMs = 1000;

    // ---- synchronisation entry points

    WpCollsLoader &collsLoader() const { return *m_collsLoader; }
    WpDocsSender &docsSender() const { return *m_docsSender; }
    // What waits to be sent and what the server may hold of it.
    Outbox &outbox() const { return *m_outbox; }
    WpDocsLoader &docsLoader() const { return *m_docsLoader; }
    // The box and stock-balance refreshes' state, as the reference loader keeps it.
    Obs<bool> &isBoxesSyncRunned() const;
    Obs<std::exception_ptr> &boxesSyncException() const;
    Obs<std::optional<DateTime>> &boxesSyncTimestamp() const;
    Obs<bool> &isStockBalanceSyncRunned() const;
    Obs<std::exception_ptr> &stockBalanceSyncException() const;
    Obs<std::optional<DateTime>> &stockBalanceSyncTimestamp() const;
    // Signs in to the server again with the login and PIN of the last local
    // sign-in, then downloads all reference data. A failed sign-in goes to the
    // loader's collectionsSyncException, turns its progress negative and
    // gives false. Asked for while a load or its sign-in runs: false at once.
    QCoro::Task<bool> collectionsSynchronize(bool fromScheduler = false);
    // The same before a box refresh or a stock-balance refresh; a failed
    // sign-in is that refresh's own last error.
    QCoro::Task<bool> boxesSynchronize();
    QCoro::Task<bool> stockBalanceSynchronize();

    // The document download and the two sends never run together. A download
    // asked for while a send runs, or a send asked for while the download or
    // another send runs, is remembered and run when the running one has ended
    // (sends first, so that a save made meanwhile reaches the server before
    // the download reads it back); each signs
    // in again first (a failure goes to the loader's or the sender's
    // exception, turns its progress negative and gives false).
    // The download runs only for a current weighing point whose reference
    // data were downloaded at least once.
    QCoro::Task<bool> docsBaseSynchronize(bool isFullReset = false, bool isHardFullReset = false,
                                          bool isLightFullReset = false);
    // The long-term queue, then the short queue (its notice hidden unless asked).
    // The sender reports the two as one run: entries the long-term part could
    // not send leave its progress negative after the short part too.
    QCoro::Task<bool> docsLongtermSendingSynchronize(bool isFullReset = false, bool isHideShortSendingMessage = true);
    QCoro::Task<bool> docsShortSendingSynchronize(bool isFullReset = false, bool isHideMessage = true);
    // Why the last send could not even sign in (the server silent, late or
    // refusing): what a closed document waiting in the queues was kept back
    // by. Its own cause (the time-out, not the sender's summary); cleared once
    // a send signs in.
    Obs<std::exception_ptr> docsSendSignInFailure;
    bool isDocsBasePending() const { return m_pendingBase.has_value(); }
    bool isLongtermPending() const { return m_pendingLongterm.has_value(); }
    bool isShortPending() const { return m_pendingShort.has_value(); }
    // A document download or send under way, its sign-in included.
    bool isDocsSyncBusy() const { return m_baseBusy || m_sendBusy; }

    // ---- reference lists

#define VM_WP_STORE_DECLARE_LIST(Model, list, read) ObsList<Model> list;
    VM_WP_STORE_COLLECTION_LISTS(VM_WP_STORE_DECLARE_LIST)
#undef VM_WP_STORE_DECLARE_LIST
    ObsList<TechModel> transportList;       // form unit and transport
    ObsList<TechModel> trailerList;         // transport, not form unit
    ObsList<TechModel> fieldWorkTechList;   // field machines
    ObsList<ZskModel> zskList;              // one per site of the weighing points
    ObsList<PersonModel> personList;        // the persons file
    ObsList<ProdOrderModel> prodOrderList;
    ObsList<ProdOrderMaterialModel> prodOrderMaterialList;
    // Drivers made here and not yet sent, as drivers whose id is the local id.
    ObsList<DriverModel> unsentNewDriverList;
    // Parties made here (number -1, the local id as id), and those not yet sent.
    ObsList<PartyModel> newPartyList;
    ObsList<PartyModel> unsentNewPartyList;
    // Plan id to the plan's own label, and to the labels of every plan of its field.
    Obs<QHash<qint64, QString>> harvPlanTextMap;
    Obs<QHash<qint64, QString>> harvPlanFieldTextMap;
    // Fired when documents changed under the pages (a download merged them).
    StoreSignal docsUpdatedNotifier;
    // Fired when a send or a document download ends, whoever started it:
    // either may have settled queue entries and the records that need attention.
    StoreSignal docsSyncEnded;

    // Fills every list from the local database and the persons file, then
    // the current weighing point and site.
    void reloadAll();
    void reloadPersons();
    void reloadTech();
    void reloadWorkPoints();
    void reloadHarvPlans();
    // The reference parties, then the parties made here.
    void reloadParties();
    void reloadNewDrivers();
    void reloadProdOrders();
    // Deletes what lost its document at start-up: posting and update records
    // whose document is gone, certificate records without their shipment,
    // boxes and container groups without their receipt, movement or trip.
    // Delete records stay (the server must still hear of the deletion), and
    // so do tickets without a trip (a ticket may stand alone). One transaction.
    void killGhosts();

    // RfidReferenceLists
    std::vector<DriverModel> drivers() const override { return driverList.value(); }
    std::vector<TechModel> transports() const override { return transportList.value(); }
    std::vector<TechModel> trailers() const override { return trailerList.value(); }

    // ---- server reads

    // The certificate state of a shipment (by its server id). A failure is
    // logged with the number "000003" and thrown on.
    QCoro::Task<FgisMercuryModel> getVsd(qint64 outcomeServerId);
    // None when the server cannot be reached, unless isRethrow.
    QCoro::Task<std::optional<DateTime>> getServerTime(bool isRethrow = false);
    // The store of a harvest party (a trip's server id); failures thrown on.
    QCoro::Task<std::optional<qint64>> getStoreHarvParty(qint64 reisServerId);
    QCoro::Task<QList<qint64>> getPartiesFromStorage(qint64 storeId);

    // ---- administrators' synchronisation log

    static constexpr int kAdmLogMaxLines = 1000;
    // Appends a line (only while the signed-in user is an administrator).
    void addAdmLog(const QString &line);
    const QStringList &admLog() const { return m_admLog; }
    void setAdmLog(QStringList lines);
    // Told every change: all lines, newest first, joined by CR LF.
    std::function<void(const QString &)> admLogCallback;
    void getAdminLog() const;

    const Clock &clock() const { return *m_clock; }
    SettingsStore &settings() const { return *m_links.settings; }
    WpCollectionsRepository &repository() const { return *m_links.repository; }
    KsRepository &server() const { return *m_links.server; }
    PersonalRepository &persons() const { return *m_links.persons; }
    WpSysStore &sysStore() const;
    ReferenceRowsConverter &rowsConverter() const;
    SysSettingsStore *sysSettings() const { return m_links.sysSettings.get(); }

private:
    void notifyAdmLog() const;
    QCoro::Task<> storeSignedInUser(const PersonModel &person);
    // Signs in to the server again; the failure, if any, is returned.
    struct Reauth {
        std::exception_ptr failure;
    };
    QCoro::Task<Reauth> reauthenticate(const char *operation);
    // The sign-in before a run whose state a row of the welcome screen shows.
    // While it signs in, `progress` reads 0 (a run under way). A failure is
    // that run's outcome: `exception` holds it (`failureText` in its place
    // when given) and `progress` turns negative, so that a run that could not
    // even start never reads as the last success.
    // `cause`, when given, holds the sign-in's own failure (none on success).
    QCoro::Task<bool> signInForRun(const char *operation, Obs<int> &progress, Obs<std::exception_ptr> &exception,
                                   const QString &failureText = {}, Obs<std::exception_ptr> *cause = nullptr);
    // A box or stock-balance refresh: the sign-in, then the refresh. Its row
    // follows the running flag (set from the sign-in on) and the error (a
    // failed sign-in is stored there, where the row shows it).
    // Before a create that may have reached the server is sent again (its
    // request left and no definite answer came: a time-out, an error answer,
    // the program ended), the document download links it to the server's
    // record of it, if the server took it and its answer was lost: the retry
    // then goes as an update, not as a second document.
    // Inside a send run, once it has signed in.
    QCoro::Task<> findLostCreates(bool longterm);
    QCoro::Task<bool> refreshSynchronize(const char *operation, Obs<bool> &running, Obs<std::exception_ptr> &error,
                                         std::function<QCoro::Task<bool>()> refresh);
    // The server refused a request's session (its token changed, or expired):
    // signs in again with the kept login and PIN, once for the requests
    // refused together, and lets what is queued go on without waiting for
    // the next period or the send button. True when the request may go once
    // more.
    QCoro::Task<bool> renewSession(QString refusedToken);

    WpStoreLinks m_links;
    std::shared_ptr<const Clock> m_clock;
    std::unique_ptr<Outbox> m_outbox;
    std::unique_ptr<WpCollsLoader> m_collsLoader;
    std::unique_ptr<WpDocsSender> m_docsSender;
    std::unique_ptr<WpDocsLoader> m_docsLoader;
    std::unique_ptr<SyncOutcomeRecord> m_syncOutcome;
    std::unique_ptr<Timer> m_zskStatusTimer;
    std::unique_ptr<Timer> m_resumeSendTimer;

    struct BaseRequest {
        bool full = false, hard = false, light = false;
    };
    struct SendRequest {
        bool fullReset = false, hide = true;
    };
    std::optional<BaseRequest> m_pendingBase;
    std::optional<SendRequest> m_pendingLongterm;
    std::optional<SendRequest> m_pendingShort;
    // Set from the sign-in before a run to its end.
    bool m_baseBusy = false;
    bool m_sendBusy = false;
    // A reference-data sign-in is under way (its load would be dropped by a second one).
    bool m_collsSignIn = false;
    // A sign-in after a refused session is under way.
    bool m_renewing = false;
    // Sign-ins to the server under way, whoever asked for them.
    int m_signInsInFlight = 0;
    // The first failure of a long-term send, kept for the short send that
    // follows it: the weigher sees the two as one run.
    std::exception_ptr m_longtermFailure;
    // Set by a long-term run for the short run that follows it.
    bool m_lostCreatesSought = false;
    QString m_authLogin;
    QString m_authPin;
    QStringList m_admLog;
};

} // namespace vm
