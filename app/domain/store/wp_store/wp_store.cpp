/*
 * Signs the user in again before synchronisation runs, orders downloads and sends, and fills the
 * store's observable lists from the local repositories. A base download and a document send
 * exclude each other through m_baseBusy and m_sendBusy; a send that meets either flag, or a base
 * download that meets a send, is left in an m_pending field for a later step to pick up. A
 * long-term send hands over to a short one, which reports the outcome of both. The reload methods
 * copy stored rows into lists, and some derive further lists from those, so the base lists must be
 * filled first. The site's blocked flag and lock dates live in the global settings and are copied
 * from there into currentZsk.
 */
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_store/sync_outcome_record.h"

#include "domain/repository/ks_repository.h"
#include "domain/repository/personal_repository.h"
#include "domain/repository/reference_rows_converter.h"
#include "domain/repository/token_repository.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/store_error.h"
#include "domain/store/store_lists.h"
#include "domain/store/store_tasks.h"
#include "domain/store/wp_store/wp_colls_loader.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/outbox.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_sys_store.h"
#include "utils/clock.h"
#include "utils/date_format.h"
#include "utils/http_error.h"
#include "utils/scoped_count.h"
#include "utils/services.h"

#include <QLoggingCategory>

#include <QSet>

#include <algorithm>
#include <map>

namespace vm {

Q_LOGGING_CATEGORY(lcWpStore, "vellmora.wp_store")

namespace {

// A plan's own label: what is harvested, and where.
QString planLabel(const HarvPlanModel &plan)
{
    QString label = plan.harvMaterialNameKs.value_or(QString());
    // Material "Wheat" in department "North" gives "Wheat (North)"; without a material the label
    // is "(North)" with no leading space. With neither it is empty, and reloadHarvPlans then keeps
    // it out of the field's text.
    if (plan.deptName && !plan.deptName->isEmpty())
        label += (label.isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1Char('(') + *plan.deptName + QLatin1Char(')');
    return label;
}

} // namespace

// The clock is chosen from m_links, not from the moved-from parameter, so m_links has to be
// initialised before m_clock. The helpers receive this object while it is still being built, and
// the order of their creation matters: the outcome record takes references to both loaders and the
// sender, so it comes last of them.
WpStore::WpStore(WpStoreLinks links)
    : m_links(std::move(links)), m_clock(m_links.clock ? m_links.clock : std::make_shared<SystemClock>())
{
    // These four links are used below without further checks, so a missing one stops construction
    // before a helper, the timer or the renewal callback exists. The other links are optional: the
    // clock and timers get defaults, and the numbering store and rows converter are checked when
    // asked for.
    if (!m_links.server || !m_links.persons || !m_links.repository || !m_links.settings)
        throw std::logic_error("the session store needs the server, persons and collections repositories and the settings store");
    if (!m_links.timers)
        m_links.timers = std::make_shared<QtTimerFactory>();
    // The callback holds its own shared pointer to the repository and asks the sender's static
    // method, so it needs no sender object, which does not exist yet at this point.
    m_outbox = std::make_unique<Outbox>(*m_links.repository, *m_clock, [repo = m_links.repository](IDocumentType kind, qint64 localId) {
        return WpDocsSender::held(*repo, kind, localId);
    });
    m_collsLoader = std::make_unique<WpCollsLoader>(*this);
    m_docsSender = std::make_unique<WpDocsSender>(*this);
    m_docsLoader = std::make_unique<WpDocsLoader>(*this);
    m_syncOutcome = std::make_unique<SyncOutcomeRecord>(*m_links.settings, *m_collsLoader, *m_docsSender, *m_docsLoader);
    m_zskStatusTimer = m_links.timers->create(false, [this] {
        // Without a session the server would refuse the read anyway.
        if (isAuthenticated())
            runDetached(refreshZskStatus());
    });
    m_zskStatusTimer->start(kZskStatusPeriodMs);
    // The callback keeps a raw pointer to this store inside a repository that is shared with
    // others; the destructor has to take it back.
    m_links.server->setSessionRenewal([this](QString refusedToken) { return renewSession(std::move(refusedToken)); });
}

// The numbering store may be absent from the links, so its absence shows as an exception at first
// use and not as a null dereference. rowsConverter follows the same rule.
WpSysStore &WpStore::sysStore() const
{
    if (!m_links.sysStore)
        throw std::logic_error("the session store was built without the numbering store");
    return *m_links.sysStore;
}

ReferenceRowsConverter &WpStore::rowsConverter() const
{
    if (!m_links.rowsConverter)
        throw std::logic_error("the session store was built without the reference rows converter");
    return *m_links.rowsConverter;
}

std::shared_ptr<WpStore> WpStore::fromServices(const Services &services)
{
    WpStoreLinks links;
    links.server = services.shared<KsRepository>();
    links.persons = services.shared<PersonalRepository>();
    links.repository = services.shared<WpCollectionsRepository>();
    links.settings = services.shared<SettingsStore>();
    links.token = services.shared<TokenRepository>();
    links.sysStore = services.shared<WpSysStore>();
    links.rowsConverter = services.shared<ReferenceRowsConverter>();
    links.sysSettings = services.shared<SysSettingsStore>();
    links.clock = services.shared<Clock>();
    links.timers = services.shared<TimerFactory>();
    return std::make_shared<WpStore>(std::move(links));
}

WpStore::~WpStore()
{
    // The server repository is shared and may outlive the store; with the callback left in place,
    // a later refused request would call into a destroyed object.
    m_links.server->setSessionRenewal({});
}

// Without a session the answer is an empty list and no request is made. A failed request is logged
// and thrown on, so a caller must not read an empty list as a failure.
QCoro::Task<QList<AdmWeightZoneModel>> WpStore::getWpList()
{
    if (!isAuthenticated())
        co_return {};
    try {
        co_return co_await m_links.server->getAdmWp();
    } catch (...) {
        qCCritical(lcWpStore).noquote() << QStringLiteral("wp_store : getWpList ")
                                               + errDescription(std::current_exception());
        throw;
    }
}

// Gives the store a site to work with when none is known yet, built from the saved settings. A
// current site with an id other than -1 is left untouched. The name stays unset and useLots is
// false until reloadWorkPoints finds the site among the weighing points.
void WpStore::fixCurrentZsk()
{
    if (currentZsk() && currentZsk()->id != -1)
        return;
    const GlobalSettingsModel &global = m_links.settings->global();
    ZskModel zsk;
    zsk.id = global.zskId;
    zsk.zskBlocked = global.zskBlocked;
    zsk.harvLockDate = global.harvLockDate;
    zsk.inmoveLockDate = global.imoveLockDate;
    zsk.prodIncomeLockDate = global.prodIncomeLockDate;
    zsk.outcomeLockDate = global.outcomeLockDate;
    zsk.useLots = false;
    currentZsk.setForced(zsk);
}

// Reads the site's blocked flag and four lock dates from the first row of the answer. An empty
// answer changes nothing. The rethrow flag covers the server request alone: a failure to save the
// settings reaches the caller in either case, which the periodic timer call has to reckon with.
QCoro::Task<> WpStore::refreshZskStatus(bool rethrow)
{
    QList<QVariantList> rows;
    try {
        rows = co_await m_links.server->getCollection(QStringLiteral("get_zsk_stat"));
    } catch (...) {
        if (rethrow)
            throw;
        qCDebug(lcWpStore).noquote() << QStringLiteral("wp_store : zsk status ")
                                            + errDescription(std::current_exception());
        co_return;
    }
    if (rows.isEmpty())
        co_return;
    const QVariantList &row = rows.first();
    // QList::value gives an invalid QVariant for an index past the end, so a short row yields no
    // date instead of a crash. Unparsable text also means no lock date. The time is made local
    // before it is compared with the settings and stored there.
    auto date = [&](int i) -> std::optional<DateTime> {
        const QVariant value = row.value(i);
        if (!value.isValid())
            return std::nullopt;
        if (const std::optional<DateTime> at = DateTime::parse(value.toString()))
            return at->toLocal();
        return std::nullopt;
    };
    const bool blocked = row.value(1).toLongLong() > 0;
    const std::optional<DateTime> harv = date(2), inmove = date(3), prodIncome = date(4), outcome = date(5);

    const GlobalSettingsModel &global = m_links.settings->global();
    // The settings are written just when something differs, because the write also raises
    // dataUpdateIsRequired; doing it on each timer tick would ask for a whole download again and
    // again.
    if (global.zskBlocked != blocked || global.harvLockDate != harv || global.imoveLockDate != inmove
        || global.prodIncomeLockDate != prodIncome || global.outcomeLockDate != outcome) {
        // Documents locked or unlocked on the server are downloaded whole next time.
        SettingsModel sections = m_links.settings->sections();
        sections.global.zskBlocked = blocked;
        sections.global.harvLockDate = harv;
        sections.global.imoveLockDate = inmove;
        sections.global.prodIncomeLockDate = prodIncome;
        sections.global.outcomeLockDate = outcome;
        sections.global.dataUpdateIsRequired = true;
        co_await m_links.settings->setSettings(std::move(sections));
    }
    // currentZsk is refreshed even when the settings already agree, since it may be unset or hold
    // older values. A site still carrying the id -1 takes its id from the settings; name and lots
    // of a known site are kept.
    ZskModel zsk = currentZsk().value_or(ZskModel{});
    if (zsk.id == -1)
        zsk.id = m_links.settings->global().zskId;
    zsk.zskBlocked = blocked;
    zsk.harvLockDate = harv;
    zsk.inmoveLockDate = inmove;
    zsk.prodIncomeLockDate = prodIncome;
    zsk.outcomeLockDate = outcome;
    currentZsk.setForced(zsk);
}

// ---- synchronisation entry points

#define VM_WP_STORE_LOADER_STATE(Type, name) \
    Type &WpStore::name() const { return m_collsLoader->name; }
// Each accessor returns a reference to the loader's own observable, so whoever watches it through
// the store sees the loader's changes directly. The parameter name serves both as the method's
// name and as the loader's member.
VM_WP_STORE_LOADER_STATE(Obs<bool>, isBoxesSyncRunned)
VM_WP_STORE_LOADER_STATE(Obs<std::exception_ptr>, boxesSyncException)
VM_WP_STORE_LOADER_STATE(Obs<std::optional<DateTime>>, boxesSyncTimestamp)
VM_WP_STORE_LOADER_STATE(Obs<bool>, isStockBalanceSyncRunned)
VM_WP_STORE_LOADER_STATE(Obs<std::exception_ptr>, stockBalanceSyncException)
VM_WP_STORE_LOADER_STATE(Obs<std::optional<DateTime>>, stockBalanceSyncTimestamp)
#undef VM_WP_STORE_LOADER_STATE

QCoro::Task<WpStore::Reauth> WpStore::reauthenticate(const char *operation)
{
    // Turns both ways a sign-in can fail into one value: an exception from auth is kept as it is,
    // and a plain false becomes a StoreError naming the operation. A null failure therefore means
    // success, and callers need no try block of their own.
    Reauth result;
    bool signedIn = false;
    try {
        signedIn = co_await auth(m_authLogin, m_authPin, {.app = false, .network = true});
    } catch (...) {
        result.failure = std::current_exception();
    }
    if (!signedIn && !result.failure)
        result.failure = std::make_exception_ptr(StoreError(QStringLiteral("wp_store : ") + QLatin1String(operation)
                                                            + QString::fromUtf8(" (Сбой авториации)")));
    co_return result;
}

// Called by the server repository with the token that was refused. True means a newer session is
// in place, either brought by this call or found already there; false means the refusal stands.
// Comparing tokens first keeps several requests refused with the same old token from signing in
// one after another.
QCoro::Task<bool> WpStore::renewSession(QString refusedToken)
{
    // Only a session signed in here signs in again by itself.
    if (!isLoggedIn() || m_authLogin.isEmpty())
        co_return false;
    // Another refused request has signed in again meanwhile: its token serves.
    if (m_links.token && m_links.token->token() != refusedToken)
        co_return true;
    // A sign-in under way (a run's own, or the renewal of another refused
    // request) is what replaced the session: another one now would replace
    // the session it is about to bring, and refuse the requests sent with it.
    if (m_renewing || m_signInsInFlight > 0)
        co_return false;
    // Set before the first suspension, so that another request refused during this sign-in gets
    // false at the check above and starts no second one.
    m_renewing = true;
    const Reauth reauth = co_await reauthenticate("renewSession");
    m_renewing = false;
    if (reauth.failure) {
        qCWarning(lcWpStore).noquote() << QStringLiteral("wp_store : renewSession - false ")
                                              + errDescription(reauth.failure);
        co_return false;
    }
    qCInfo(lcWpStore).noquote() << QString::fromUtf8("wp_store : renewSession - сервер отклонил сеанс, вход выполнен заново");
    // A send under way goes on with the new session by itself.
    bool queued = false;
    // Reading the queues merely decides whether a send is worth resuming. A standard exception
    // here is logged and swallowed, because the sign-in itself has succeeded and the refused
    // request must still be told so.
    try {
        queued = !m_links.repository->getSendingShortQueue().isEmpty() || !m_links.repository->getSendingQueue().isEmpty();
    } catch (const std::exception &e) {
        qCWarning(lcWpStore) << "the sending queues could not be read:" << e.what();
    }
    // A moment later: the refused request goes first with the new session,
    // before the send's own sign-in replaces it.
    if (queued && !m_sendBusy) {
        // The inner lambda captures nothing and takes the store as a parameter: parameters are
        // kept in the coroutine's frame, while captures of this temporary lambda would be gone
        // after its first suspension.
        m_resumeSendTimer = m_links.timers->create(true, [this] {
            runDetached([](WpStore &store) -> QCoro::Task<> { co_await store.docsLongtermSendingSynchronize(); }(*this));
        });
        m_resumeSendTimer->start(kResumeSendAfterRenewalMs);
    }
    co_return true;
}

// Common start of the runs that show a progress. On failure the observer of `exception` sees
// failureText when one is given, while `cause` receives the real error, or null after a successful
// sign-in, so that an earlier failure does not linger there.
QCoro::Task<bool> WpStore::signInForRun(const char *operation, Obs<int> &progress, Obs<std::exception_ptr> &exception,
                                        const QString &failureText, Obs<std::exception_ptr> *cause)
{
    progress.set(0);
    const Reauth reauth = co_await reauthenticate(operation);
    if (cause)
        cause->set(reauth.failure);
    if (!reauth.failure)
        co_return true;
    // The exception is set before the progress turns negative, so an observer woken by -100
    // already finds the reason.
    exception.set(failureText.isEmpty() ? reauth.failure : std::make_exception_ptr(StoreError(failureText)));
    progress.set(-100);
    co_return false;
}

QCoro::Task<bool> WpStore::collectionsSynchronize(bool fromScheduler)
{
    Q_UNUSED(fromScheduler);
    // The load would be dropped; its sign-in must not touch the running one's progress.
    if (m_collsSignIn || m_collsLoader->loadCounter() > 0)
        co_return false;
    // Covers the time between this call and the moment the loader counts its load: during the
    // sign-in loadCounter may still be 0, and a second call would otherwise slip through and reset
    // the progress.
    m_collsSignIn = true;
    const bool signedIn = co_await signInForRun("collectionsSynchronize", m_collsLoader->collectionsSyncProgress,
                                                m_collsLoader->collectionsSyncException);
    m_collsSignIn = false;
    if (!signedIn)
        co_return false;
    co_return co_await m_collsLoader->load();
}

// The running flag is raised before the sign-in, so the wait for it shows as well. It is lowered
// here just when the sign-in fails; after a successful one that is left to `refresh`. The function
// is taken by value because the lambda passed in is a temporary and would not live through a
// suspension.
QCoro::Task<bool> WpStore::refreshSynchronize(const char *operation, Obs<bool> &running, Obs<std::exception_ptr> &error,
                                              std::function<QCoro::Task<bool>()> refresh)
{
    running.set(true);
    const Reauth reauth = co_await reauthenticate(operation);
    if (reauth.failure) {
        error.set(reauth.failure);
        running.set(false);
        co_return false;
    }
    co_return co_await refresh();
}

QCoro::Task<bool> WpStore::boxesSynchronize()
{
    return refreshSynchronize("boxesSynchronize", m_collsLoader->isBoxesSyncRunned, m_collsLoader->boxesSyncException,
                              [this] { return m_collsLoader->updateBoxes(true); });
}

QCoro::Task<bool> WpStore::stockBalanceSynchronize()
{
    return refreshSynchronize("stockBalanceSynchronize", m_collsLoader->isStockBalanceSyncRunned,
                              m_collsLoader->stockBalanceSyncException,
                              [this] { return m_collsLoader->updateStockRemainders(true); });
}

// Returns the result of the download alone, not of sends started after it. During a send the
// request is remembered, the latest replacing an earlier one. During another base download, or
// before a weighing point is chosen and the reference lists were loaded once, it is refused and
// not remembered.
QCoro::Task<bool> WpStore::docsBaseSynchronize(bool isFullReset, bool isHardFullReset, bool isLightFullReset)
{
    if (m_sendBusy) {
        m_pendingBase = BaseRequest{isFullReset, isHardFullReset, isLightFullReset};
        co_return false;
    }
    if (m_baseBusy || !currentWp() || !m_collsLoader->collectionsSyncTimestamp())
        co_return false;
    m_baseBusy = true;
    bool result = false;
    if (co_await signInForRun("docsBaseSynchronize", m_docsLoader->docBaseSyncProgress,
                              m_docsLoader->docBaseSyncException)) {
        result = co_await m_docsLoader->load(isFullReset, isHardFullReset, isLightFullReset);
        m_pendingBase.reset();
        m_docsSender->forgetSettledFailure();
    }
    // Lowered before the waiting sends are started, since they would otherwise see a busy base
    // download and put themselves back into the pending fields.
    m_baseBusy = false;
    // These sends start even when the sign-in above failed; they sign in for themselves. A waiting
    // long-term send makes the waiting short one needless, as it ends with a short send of its
    // own.
    if (const std::optional<SendRequest> longterm = std::exchange(m_pendingLongterm, std::nullopt)) {
        m_pendingShort.reset();
        co_await docsLongtermSendingSynchronize(longterm->fullReset, longterm->hide);
    } else if (const std::optional<SendRequest> shortSend = std::exchange(m_pendingShort, std::nullopt)) {
        co_await docsShortSendingSynchronize(shortSend->fullReset, shortSend->hide);
    }
    co_return result;
}

// Downloads documents before a send when a queued one may have reached the server without its
// answer arriving, so that it is not created twice. The callers hold m_sendBusy and have signed in
// already. The results of the loads are not looked at: the send goes on when a load returns false.
QCoro::Task<> WpStore::findLostCreates(bool longterm)
{
    if (!currentWp() || !m_collsLoader->collectionsSyncTimestamp() || m_docsLoader->isRunning()
        || !m_outbox->hasWorkThatMayHaveReached(longterm))
        co_return;
    qCInfo(lcWpStore).noquote() << QString::fromUtf8("Документ, который мог дойти до сервера, ждёт: документы "
                                                     "загружаются с сервера до его повторной отправки");
    // A driver or party made here is found in the reference lists.
    if (m_docsLoader->madeHereMayBeListed() && m_collsLoader->loadCounter() == 0)
        co_await m_collsLoader->load();
    // The loader is called directly because docsBaseSynchronize would find m_sendBusy set and just
    // remember the request.
    co_await m_docsLoader->load();
}

// Sends the long-term queue and then the short one. The returned value tells about the long-term
// part alone. If the sign-in fails, neither queue is sent. The isFullReset flag does not affect
// the sending; it is passed along and matters when a base download is waiting at the end.
QCoro::Task<bool> WpStore::docsLongtermSendingSynchronize(bool isFullReset, bool isHideShortSendingMessage)
{
    if (m_baseBusy) {
        m_pendingLongterm = SendRequest{isFullReset, isHideShortSendingMessage};
        co_return false;
    }
    if (m_sendBusy) {
        // The running send may have read its queues already: this one goes after it.
        m_pendingLongterm = SendRequest{isFullReset, isHideShortSendingMessage};
        co_return false;
    }
    m_sendBusy = true;
    if (!co_await signInForRun("docsSynchronize-Longterm", m_docsSender->progress, m_docsSender->exception, {},
                               &docsSendSignInFailure)) {
        m_sendBusy = false;
        co_return false;
    }
    co_await findLostCreates(true);
    // What was asked for before the queue is read is sent by this run.
    m_pendingLongterm.reset();
    const bool result = co_await m_docsSender->sendLongterm();
    // Must be lowered before the short send below, which would otherwise take this run for a
    // rival, store itself as pending and return.
    m_sendBusy = false;
    // A long-term send is always followed by a short one, which reports for both.
    m_longtermFailure = result ? nullptr : m_docsSender->exception();
    // The short send that follows takes this flag and skips a second download. Both fields are a
    // handover between the two methods and are not meant to outlast that call.
    m_lostCreatesSought = true;
    co_await docsShortSendingSynchronize(isFullReset, isHideShortSendingMessage);
    // The short send normally takes the failure itself; if it returned early because something was
    // busy, the failure is dropped here so that it is not reported by an unrelated later send.
    m_longtermFailure = nullptr;
    co_return result;
}

// Sends the short queue, adds an earlier long-term failure to the visible outcome, then starts
// what was asked for meanwhile. The returned value is that of this short send, even when the
// progress shows the long-term failure. After a failed sign-in the pending requests stay stored.
QCoro::Task<bool> WpStore::docsShortSendingSynchronize(bool isFullReset, bool isHideMessage)
{
    // The long-term run before this one looked for them already.
    const bool lostCreatesSought = std::exchange(m_lostCreatesSought, false);
    if (m_baseBusy) {
        m_pendingShort = SendRequest{isFullReset, isHideMessage};
        co_return false;
    }
    if (m_sendBusy) {
        // A save made while a send runs may come after the queue was read:
        // its send goes after the running one.
        m_pendingShort = SendRequest{isFullReset, isHideMessage};
        co_return false;
    }
    m_sendBusy = true;
    const std::exception_ptr longtermFailure = std::exchange(m_longtermFailure, nullptr);
    if (!co_await signInForRun("docsSynchronize-Short", m_docsSender->progress, m_docsSender->exception,
                               QString::fromUtf8("wp_store : docsSynchronize-Short (Сбой авториации)"),
                               &docsSendSignInFailure)) {
        m_sendBusy = false;
        co_return false;
    }
    if (!lostCreatesSought)
        co_await findLostCreates(false);
    // Requests made during the sign-in or the download above are covered, as the queue has not
    // been read yet. One made from here on may be too late for this run and is kept for the next.
    m_pendingShort.reset();
    const bool result = co_await m_docsSender->sendShort(isHideMessage);
    // What the long-term part before it could not send is still unsent.
    if (longtermFailure && m_docsSender->progress() >= 0) {
        m_docsSender->exception.set(longtermFailure);
        m_docsSender->progress.set(-100);
    }
    m_sendBusy = false;
    // One pending request is started here, and the run it starts looks at the rest at its own end.
    // Long-term goes first because it includes a short send; the base download goes last because
    // it is refused while a send runs. A full reset asked for by either side is kept: false here
    // and true in the waiting request gives true.
    if (const std::optional<SendRequest> longterm = std::exchange(m_pendingLongterm, std::nullopt)) {
        co_await docsLongtermSendingSynchronize(isFullReset || longterm->fullReset, longterm->hide);
    } else if (const std::optional<SendRequest> again = std::exchange(m_pendingShort, std::nullopt)) {
        co_await docsShortSendingSynchronize(isFullReset || again->fullReset, again->hide);
    } else if (const std::optional<BaseRequest> base = std::exchange(m_pendingBase, std::nullopt)) {
        co_await docsBaseSynchronize(isFullReset || base->full, base->hard, base->light);
    }
    co_return result;
}

// ---- reference lists

void WpStore::reloadAll()
{
    // The lists read straight from the repository come first: reloadTech, reloadHarvPlans and
    // reloadWorkPoints work on allTechList, harvPlanList and wpList as they stand in memory, and
    // would derive from old rows if called earlier.
    WpCollectionsRepository &repo = *m_links.repository;
#define VM_WP_STORE_RELOAD_LIST(Model, list, read) list.assign(toStoreList(repo.read()));
    VM_WP_STORE_COLLECTION_LISTS(VM_WP_STORE_RELOAD_LIST)
#undef VM_WP_STORE_RELOAD_LIST
    reloadTech();
    reloadHarvPlans();
    reloadPersons();
    reloadWorkPoints();
    reloadParties();
    reloadNewDrivers();
    reloadProdOrders();
}

void WpStore::reloadParties()
{
    partyList.assign(toStoreList(m_links.repository->getParties()));
    // Parties made here go into two lists: all of them into `made`, and those without a server id
    // into `unsent` too. With parties A (server id 40) and B (none), newPartyList holds A and B,
    // unsentNewPartyList just B.
    std::vector<PartyModel> made, unsent;
    for (const NewPartyModel &party : m_links.repository->getNewParties()) {
        const PartyModel p = listedParty(party);
        made.push_back(p);
        if (!party.serverId)
            unsent.push_back(p);
    }
    newPartyList.assign(std::move(made));
    unsentNewPartyList.assign(std::move(unsent));
}

namespace {

template <typename Model>
QSet<qint64> localIds(const QList<Model> &models)
{
    QSet<qint64> ids;
    ids.reserve(models.size());
    for (const Model &m : models)
        ids.insert(m.id);
    return ids;
}

// Gives the ids of children whose parent is not in the set. With parents {1, 2}, child 5 of parent
// 2 stays and child 6 of parent 9 is returned.
template <typename Model>
QList<qint64> orphans(const QList<Model> &children, const QSet<qint64> &parents)
{
    QList<qint64> ids;
    for (const Model &child : children) {
        if (!parents.contains(child.parentLocalId))
            ids.append(child.id);
    }
    return ids;
}

} // namespace

// Removes change records, certificates, boxes, groups and tickets whose document is no longer
// stored. All candidates are collected before the first removal, so every check judges the same
// state, and the whole work runs inside one transaction.
void WpStore::killGhosts()
{
    WpCollectionsRepository &repo = *m_links.repository;
    repo.runInTransaction([&] {
        // The documents a record may name, read once per kind when needed.
        std::map<int, QSet<qint64>> known;
        auto exists = [&](IDocumentType kind, qint64 localId) {
            // The ids of a kind are read at the first record that names it and reused afterwards:
            // ten records naming outcomes cost one read of the outcome list. An unlisted kind
            // returns before anything is stored, so its records count as having a document and are
            // kept.
            auto it = known.find(kind.value());
            if (it == known.end()) {
                QSet<qint64> ids;
                if (kind == IDocumentType::outcome)
                    ids = localIds(repo.getDocOutcomeList());
                else if (kind == IDocumentType::prodIncome)
                    ids = localIds(repo.getDocProdIncomeList());
                else if (kind == IDocumentType::inmove)
                    ids = localIds(repo.getDocInmoveList());
                else if (kind == IDocumentType::hreestrReis)
                    ids = localIds(repo.getDocHreestrReisList());
                else if (kind == IDocumentType::outcomeTask)
                    ids = localIds(repo.getDocOutcomeTaskList());
                else if (kind == IDocumentType::hreestr)
                    ids = localIds(repo.getDocHreestrList());
                else if (kind == IDocumentType::ireestr)
                    ids = localIds(repo.getDocIreestrList());
                else if (kind == IDocumentType::hreestrTicket)
                    ids = localIds(repo.getDocHreestrTicketList());
                else if (kind == IDocumentType::hreestrBox)
                    ids = localIds(repo.getDocHreestrBoxList());
                else if (kind == IDocumentType::hreestrConGroup)
                    ids = localIds(repo.getDocHreestrConGroupList());
                else if (kind == IDocumentType::prodincomeBox)
                    ids = localIds(repo.getDocProdincomeBoxList());
                else if (kind == IDocumentType::inmoveBox)
                    ids = localIds(repo.getDocInmoveBoxList());
                else
                    return true;   // a kind whose whole list cannot be read here is left alone
                it = known.emplace(kind.value(), std::move(ids)).first;
            }
            return it->second.contains(localId);
        };

        QList<qint64> introduce;
        for (const ModIntroduceModel &r : repo.getModIntroduceList()) {
            if (!exists(r.docType, r.docLocalId))
                introduce.append(r.id);
        }
        QList<qint64> updates;
        for (const ModDocUpdateModel &r : repo.getModDocUpdateList()) {
            if (!exists(r.docType, r.docLocalId))
                updates.append(r.id);
        }
        QList<qint64> certificates;
        for (const FgisMercuryModel &m : repo.getDocFgisMercuryList()) {
            if (!exists(IDocumentType::outcome, m.outcomeId))
                certificates.append(m.id);
        }
        const QList<qint64> receiptBoxes =
            orphans(repo.getDocProdincomeBoxList(), localIds(repo.getDocProdIncomeList()));
        const QList<qint64> movementBoxes = orphans(repo.getDocInmoveBoxList(), localIds(repo.getDocInmoveList()));
        // Kept in a variable because boxes, groups and tickets of trips are all checked against
        // it.
        const QSet<qint64> trips = localIds(repo.getDocHreestrReisList());
        const QList<qint64> tripBoxes = orphans(repo.getDocHreestrBoxList(), trips);
        const QList<qint64> groups = orphans(repo.getDocHreestrConGroupList(), trips);
        // A ticket without trip is one its trip's removal detached and stays;
        // one that still names a trip that is gone is an orphan.
        QList<qint64> tickets;
        for (const HreestrTicketModel &t : repo.getDocHreestrTicketList()) {
            if (t.parentLocalId && !trips.contains(*t.parentLocalId))
                tickets.append(t.id);
        }

        if (!introduce.isEmpty())
            repo.removeModIntroduceList(introduce);
        if (!updates.isEmpty())
            repo.removeModDocUpdateList(updates);
        if (!certificates.isEmpty())
            repo.removeDocFgisMercury(certificates);
        if (!receiptBoxes.isEmpty())
            repo.removeDocProdincomeBoxList(receiptBoxes, {.fromBase = true});
        if (!movementBoxes.isEmpty())
            repo.removeDocInmoveBoxList(movementBoxes, {.fromBase = true});
        if (!tripBoxes.isEmpty())
            repo.removeDocHreestrBoxList(tripBoxes, {.fromBase = true});
        if (!groups.isEmpty())
            repo.removeDocHreestrConGroupList(groups, {.fromBase = true});
        if (!tickets.isEmpty())
            repo.removeDocHreestrTicketList(tickets);
        const qsizetype total = introduce.size() + updates.size() + certificates.size() + receiptBoxes.size()
                                + movementBoxes.size() + tripBoxes.size() + groups.size() + tickets.size();
        if (total > 0)
            qCInfo(lcWpStore).noquote() << QStringLiteral("wp_store : killGhosts - ") + QString::number(total);
    });
}

void WpStore::reloadNewDrivers()
{
    std::vector<DriverModel> unsent;
    for (const NewDriverModel &driver : m_links.repository->getNewDrivers()) {
        // A driver with a server id has been accepted by the server and drops out of the unsent
        // list at the next reload.
        if (driver.serverId)
            continue;
        unsent.push_back(listedDriver(driver));
    }
    unsentNewDriverList.assign(std::move(unsent));
}

void WpStore::reloadProdOrders()
{
    prodOrderList.assign(toStoreList(m_links.repository->getProdOrders()));
    prodOrderMaterialList.assign(toStoreList(m_links.repository->getProdOrderMaterials()));
}

void WpStore::reloadPersons()
{
    personList.assign(toStoreList(m_links.persons->getAll()));
}

void WpStore::reloadTech()
{
    // The flag formUnit separates transports from trailers among the transport units. Field work
    // is checked independently, so one unit can appear both in fieldWorkTechList and in one of the
    // other two lists.
    std::vector<TechModel> transports, trailers, fieldWork;
    for (const TechModel &tech : allTechList.value()) {
        if (tech.isTransport && tech.formUnit)
            transports.push_back(tech);
        if (tech.isTransport && !tech.formUnit)
            trailers.push_back(tech);
        if (tech.isFieldWork)
            fieldWork.push_back(tech);
    }
    transportList.assign(std::move(transports));
    trailerList.assign(std::move(trailers));
    fieldWorkTechList.assign(std::move(fieldWork));
}

void WpStore::reloadHarvPlans()
{
    // Two texts are built per plan: its own label, and the labels of all plans on the same field.
    // If plans 1 "Wheat (North)" and 2 "Barley (North)" share a field, both map to "Wheat (North),
    // Barley (North)" in the field map. Equal labels appear once.
    QHash<qint64, QString> own;
    QHash<qint64, QStringList> byField;
    for (const HarvPlanModel &plan : harvPlanList.value()) {
        const QString label = planLabel(plan);
        own.insert(plan.id, label);
        if (!label.isEmpty() && !byField[plan.fieldId].contains(label))
            byField[plan.fieldId].append(label);
    }
    QHash<qint64, QString> field;
    // A second pass is needed, as a field's text is complete only after all plans were seen. A
    // plan with an empty label still receives the text of the others on its field.
    for (const HarvPlanModel &plan : harvPlanList.value())
        field.insert(plan.id, byField.value(plan.fieldId).join(QStringLiteral(", ")));
    harvPlanTextMap.setForced(std::move(own));
    harvPlanFieldTextMap.setForced(std::move(field));
}

void WpStore::reloadWorkPoints()
{
    // Several weighing points can belong to one site, so the sites are gathered without
    // duplicates; the first point met supplies the site's name, agnId, lock and lots.
    std::vector<ZskModel> sites;
    for (const WeightZoneModel &wp : wpList.value()) {
        if (std::any_of(sites.begin(), sites.end(), [&](const ZskModel &z) { return z.id == wp.zskId; }))
            continue;
        ZskModel zsk;
        zsk.id = wp.zskId;
        zsk.name = wp.zskName;
        zsk.agnId = wp.agnId;
        zsk.zskBlocked = wp.zskLock;
        zsk.useLots = wp.useLots;
        sites.push_back(std::move(zsk));
    }
    zskList.assign(std::move(sites));

    const GlobalSettingsModel &global = m_links.settings->global();
    std::optional<WeightZoneModel> wp;
    for (const WeightZoneModel &point : wpList.value()) {
        if (point.id == global.wpId) {
            wp = point;
            break;
        }
    }
    // When the saved wpId matches no point, currentWp becomes empty, which in turn keeps
    // docsBaseSynchronize and findLostCreates from downloading. currentZsk behaves differently
    // below: with no matching site it keeps its previous value.
    currentWp.setForced(wp);

    // The site's name and lots come with the reference data; its blocked
    // flag and lock dates are the server's last word, kept in the settings.
    for (const ZskModel &site : zskList.value()) {
        if (site.id != global.zskId)
            continue;
        ZskModel zsk = site;
        zsk.zskBlocked = global.zskBlocked;
        zsk.harvLockDate = global.harvLockDate;
        zsk.inmoveLockDate = global.imoveLockDate;
        zsk.prodIncomeLockDate = global.prodIncomeLockDate;
        zsk.outcomeLockDate = global.outcomeLockDate;
        currentZsk.setForced(zsk);
        return;
    }
}

// ---- server reads

QCoro::Task<FgisMercuryModel> WpStore::getVsd(qint64 outcomeServerId)
{
    // The status and uuid are optional and logged as NULL when absent. A failure is logged and
    // thrown on, so the caller still has to handle it.
    try {
        FgisMercuryModel model = co_await m_links.server->getVsd(outcomeServerId);
        qCInfo(lcWpStore).noquote() << QStringLiteral("wp_store : getVsd ") + QString::number(outcomeServerId)
                                           + QStringLiteral(" - status ")
                                           + (model.vsdStatus ? QString::number(model.vsdStatus->value()) : QStringLiteral("NULL"))
                                           + QStringLiteral(", uuid ") + model.vsdUuid.value_or(QStringLiteral("NULL"));
        co_return model;
    } catch (...) {
        qCCritical(lcWpStore).noquote() << QStringLiteral("000003 wp_store : getVsd ")
                                               + errDescription(std::current_exception());
        throw;
    }
}

// By default a failed request gives no value and no log line here; with isRethrow the caller gets
// the exception instead.
QCoro::Task<std::optional<DateTime>> WpStore::getServerTime(bool isRethrow)
{
    try {
        co_return co_await m_links.server->getServerTime();
    } catch (...) {
        if (isRethrow)
            throw;
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<qint64>> WpStore::getStoreHarvParty(qint64 reisServerId)
{
    return m_links.server->getStoreHarvParty(reisServerId);
}

QCoro::Task<QList<qint64>> WpStore::getPartiesFromStorage(qint64 storeId)
{
    return m_links.server->getPartiesFromStorage(storeId);
}

// ---- administrators' log

void WpStore::addAdmLog(const QString &line)
{
    // Lines are collected just while an administrator is signed in; for other users, or with no
    // user, the line is dropped and not kept for later.
    if (!currentUser() || !currentUser()->signAdmin)
        return;
    m_admLog.append(m_clock->now().toQDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss ")) + line);
    // Lines are stored oldest first, so the excess is cut from the front: one line over the limit
    // removes the single oldest one.
    if (m_admLog.size() > kAdmLogMaxLines)
        m_admLog.remove(0, m_admLog.size() - kAdmLogMaxLines);
    notifyAdmLog();
}

// Replaces the whole log. The lines must come oldest first, like those addAdmLog appends, or the
// cut would remove the newest and the display order would be reversed. Unlike addAdmLog, it does
// not look at the user.
void WpStore::setAdmLog(QStringList lines)
{
    if (lines.size() > kAdmLogMaxLines)
        lines.remove(0, lines.size() - kAdmLogMaxLines);
    m_admLog = std::move(lines);
    notifyAdmLog();
}

// Returns nothing itself: the log is delivered through admLogCallback, so that has to be set
// beforehand.
void WpStore::getAdminLog() const
{
    notifyAdmLog();
}

void WpStore::notifyAdmLog() const
{
    if (!admLogCallback)
        return;
    // The stored order is reversed for display, so lines A, B, C reach the callback as one text
    // with C first, separated by CR LF. The stored log is not changed.
    QStringList newestFirst(m_admLog.crbegin(), m_admLog.crend());
    admLogCallback(newestFirst.join(QStringLiteral("\r\n")));
}

} // namespace vm
