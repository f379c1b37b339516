/*
 * Drives the shipment page: it opens a stored shipment or starts a new one from a task, keeps the
 * page's values in observable fields and writes them back. Loading runs from start() through
 * init() and load() into loadNew() or loadExisting(), and both paths end in commonTail().
 * Selections, weights and status changes update their field and then run saveValidator(), which
 * decides whether the shipment may be saved. Saves asked for by the page go through onApplyTap(),
 * which leaves the reason and an optional maximum weight in members for apply() to pick up when
 * the lifecycle calls it. The certificate, overload, destination and incoming-pair helpers work on
 * the same state, and close() ends the shared m_life and the subscriptions.
 */
#include "ui/page/docs_concrete_outcome/outcome_page_controller.h"

#include "domain/enums/i_document_type.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/rfid/rfid_store.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/store_error.h"
#include "domain/store/store_tasks.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/outbox.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/page/doc_core/doc_rules.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/doc_core/page_print.h"
#include "ui/page/docs_concrete_outcome/outcome_checks.h"
#include "ui/router/routes.h"
#include "ui/widget/app_ed_form/app_store_controller.h"
#include "ui/widget/app_introduce_controller.h"
#include "ui/widget/app_introduce_form.h"
#include "ui/widget/session_lists.h"
#include "utils/clock.h"
#include "utils/date_format.h"
#include "utils/services.h"

#include <QLoggingCategory>
#include <QUuid>

#include <algorithm>

Q_LOGGING_CATEGORY(lcOutcomePage, "vm.page.outcome")

namespace vm {

namespace {

using S = DocStatuses;
// In seconds, because onDocDateTap passes it to addSeconds: 365 × 86400 = 31536000.
constexpr qint64 kOutcomeDatePickRange = 31536000;   // 365 days each way

// Returns a copy of the first item with this id. A null id and an id that is not in the list both
// give null, so a caller cannot tell "nothing chosen" from "chosen but no longer known".
template <typename T>
std::optional<T> outcomeFindById(const std::vector<T> &list, std::optional<qint64> id)
{
    if (!id)
        return std::nullopt;
    for (const T &item : list) {
        if (item.id == *id)
            return item;
    }
    return std::nullopt;
}

// Null stays null, which lets two optional choices be compared directly: "none" equals "none" in
// the tare checks of onTrailerSelected and onDriverSelected.
template <typename T>
std::optional<qint64> outcomeIdOf(const std::optional<T> &value)
{
    return value ? std::optional<qint64>(value->id) : std::nullopt;
}

// Gives the unit as a suffix for weight captions: a unit whose dmcode is "kg" gives " (kg)". A
// missing id or one that is not in dicmountList gives " ()", so the brackets are there either way.
QString outcomeUnitSuffix(const WpStore &session, std::optional<qint64> dicmountId)
{
    if (dicmountId) {
        for (const DicmountModel &unit : session.dicmountList.value()) {
            if (unit.id == *dicmountId)
                return QStringLiteral(" (") + unit.dmcode + QLatin1Char(')');
        }
    }
    return QStringLiteral(" ()");
}

// The error of a failed loading as the error screen shows it.
class OutcomeLoadError final : public std::invalid_argument {
public:
    // The text has the form "Invalid argument (name): ...: id", with the word null in place of a
    // missing id. It is stored as UTF-8 bytes, and init() reads it back with fromUtf8 for the
    // screen.
    OutcomeLoadError(const QString &name, std::optional<qint64> id)
        : std::invalid_argument(QString(QStringLiteral("Invalid argument (") + name
                                        + QStringLiteral(
                                            "): Инициализация представления отгрузки. Документ с заданым ID не найден!: ")
                                        + (id ? QString::number(*id) : QStringLiteral("null")))
                                    .toStdString())
    {
    }
};

PageMessage outcomeQuestion(const QString &text)
{
    return PageMessage{QStringLiteral("Внимание!"), text, {}, PageMessage::Tone::attention};
}

} // namespace

// Collects the page's dependencies from the route context. RfidStore is looked up with find and
// kept as a pointer that may be null, so its users test it first. The functions set below hold
// references to the session and the services, so both must outlive the links.
OutcomePageLinks OutcomePageLinks::of(const RouteContext &context)
{
    Services &s = context.services;
    WpStore &session = s.get<WpStore>();
    OutcomePageLinks links{session,        s.get<WpDocsStore>(), s.get<WpSysStore>(), s.find<RfidStore>(),
                           s.get<SettingsStore>(), PageSeams::of(context), context.navigator, {}, {}};
    // The coroutine lambda takes the store as a parameter and captures nothing. Parameters live in
    // the coroutine's own frame, while captures would die with this temporary lambda as soon as
    // the outer call returns.
    links.shortSend = [&session] {
        runDetached([](WpStore &store) -> QCoro::Task<> { co_await store.docsShortSendingSynchronize(true); }(session));
    };
    links.requestCertificate = [&session](qint64 serverId) -> QCoro::Task<std::optional<FgisMercuryModel>> {
        co_return co_await session.getVsd(serverId);
    };
    links.serverTime = [&session]() -> QCoro::Task<std::optional<DateTime>> {
        co_return co_await session.getServerTime();
    };
    links.introduce = [&s] { return introduceLinksFromServices(s); };
    return links;
}

QString DocsConcreteOutcomePageController::kindName()
{
    return numbering_kind::outcome();
}

QString DocsConcreteOutcomePageController::loadErrorPrefix()
{
    return QStringLiteral("Ошибка при загрузке данных документа: ");
}

// Builds the reason text stored with a change: n = 2 and "onSaveTap" give
// "docs_concrete_outcome_page_controller (2), onApplyTap (onSaveTap)". The number tells apart the
// places that write.
QString DocsConcreteOutcomePageController::reasonTag(int n, const QString &reason)
{
    return QStringLiteral("docs_concrete_outcome_page_controller (%1), onApplyTap (%2)").arg(n).arg(reason);
}

// Members are initialised in the order the class declares them, not in the order of this list. The
// helpers read m_links and m_life, so those two must be declared before them. The lambdas capture
// this, so the controller has to stay at one address for as long as a helper may call back.
DocsConcreteOutcomePageController::DocsConcreteOutcomePageController(OutcomePageLinks links, DocOutcomePageOpt opt)
    : m_links(std::move(links)),
      m_life(m_links.seams.timers),
      m_lifecycle(m_life, DocPageLifecycle::Setup{
                              .save = [this] { return apply(); },
                              .delayedSaveAllowed = [this] { return status.value() != S::closed; },
                              .editable = [this] { return m_life.alive(); },
                              .poll = [this] { return refreshClosed(); },
                          }),
      m_incoming(m_links.docs),
      m_certificate(m_life,
                    CertificateFlow::Links{m_links.docs, m_links.seams.dialogs, m_links.seams.print,
                                           m_links.seams.clock, m_links.requestCertificate, m_links.serverTime,
                                           m_links.shortSend},
                    CertificateFlow::Page{.status = status,
                                          .document = outcomeDoc,
                                          .localId = localId,
                                          .netto = netto,
                                          .declaredNetto = m_incoming.declaredNetto,
                                          .on = [this] { return mercuryOn(); },
                                          .locked = [this] { return locked(); },
                                          .checked = [this] { saveValidator(); }}),
      m_overload(m_life,
                 OverloadFlow::Links{m_links.session, m_links.docs, m_links.numbering, m_links.seams.dialogs,
                                     m_links.seams.clock},
                 OverloadFlow::Page{.vehicles = vehicles,
                                    .brutto = brutto,
                                    .tara = tara,
                                    .bruttoAuto = bruttoAuto,
                                    .incoming = isIncoming,
                                    .on = [this] { return overloadOn(); },
                                    .mercury = [this] { return mercuryOn(); }}),
      m_destination(ShipmentDestination::Links{m_links.session, m_links.settings},
                    ShipmentDestination::Page{.receiving = [this] { return isIncoming || isExternalIncome; },
                                              .checked = [this] { saveValidator(); }}),
      opt(opt),
      m_posting(m_links.docs.repository(), [this] { return introduceLinks(); }),
      m_correction(m_life, m_links.docs, m_links.seams.dialogs),
      m_docDate(m_links.seams.clock.now())
{
    // Gives the page a posting control before anything is loaded. loadExisting() replaces it with
    // one made for the stored shipment; for a new shipment this one stays, and apply() gives it
    // the document id after the first save.
    m_posting.make(std::nullopt, std::nullopt, true);
}

// Prefers the factory from the links. Without one, it builds the links from the page's own stores;
// the shared_ptr made there has an empty owner, so it deletes nothing and keeps nothing alive, and
// the posting control must not outlive m_links.docs.
IntroduceLinks DocsConcreteOutcomePageController::introduceLinks() const
{
    if (m_links.introduce)
        return m_links.introduce();
    IntroduceLinks links;
    // The page's own store, not owned by the posting control.
    links.docs = std::shared_ptr<WpDocsStore>(std::shared_ptr<WpDocsStore>(), &m_links.docs);
    links.currentUser = &m_links.session.currentUser;
    links.rewriting = &m_links.session.docsLoader().rewriting;
    return links;
}

DocsConcreteOutcomePageController::~DocsConcreteOutcomePageController()
{
    close();
}

void DocsConcreteOutcomePageController::start()
{
    m_life.spawn(init());
}

// Drops the two subscriptions first, so that neither an RFID read nor a status change calls into
// the page any more, and then ends m_life. It can run twice, once from onOverloadTap() and again
// from the destructor, so each step has to tolerate repetition.
void DocsConcreteOutcomePageController::close()
{
    m_rfidSubscription.reset();
    m_statusSubscription.reset();
    m_life.end();
}

bool DocsConcreteOutcomePageController::mercuryOn() const
{
    return m_links.settings.docs.value().isOutcomeMercury;
}

bool DocsConcreteOutcomePageController::overloadOn() const
{
    return m_links.settings.docs.value().isOutcomeOverload;
}

// Null both when nobody is signed in and when the user has no userId; the saving paths then pass
// -1. This is a different field from user->id, which is what chUserWeightCommentId holds.
std::optional<qint64> DocsConcreteOutcomePageController::userId() const
{
    const auto &user = m_links.session.currentUser.value();
    return user ? user->userId : std::nullopt;
}

// ---------------------------------------------------------------- loading

QCoro::Task<> DocsConcreteOutcomePageController::init()
{
    // load() runs without suspending and reports a missing document by throwing. The handler
    // records the failure in m_loadFailed, which also keeps editable() false afterwards.
    try {
        load();
    } catch (const std::exception &e) {
        m_loadFailed = true;
        qCCritical(lcOutcomePage) << "Ошибка при загрузке представления документа Внешнего перемещения." << e.what();
        loadError.set(loadErrorPrefix() + QString::fromUtf8(e.what()));
    }
    // Cleared after a failure too, and only once loadError or the fields are filled, so whoever
    // watches this flag finds a finished state. While it was still true, onWeightChanged() in
    // commonTail() started no delayed save.
    isLoading.set(false);
    if (m_loadFailed)
        co_return;
    // The number is asked for after the loading flag has dropped, and only for a new shipment; a
    // stored one keeps the number it was saved with.
    if (isCreation)
        co_await m_life.guard(askNumber());
    co_await m_certificate.begin();
    // isIncoming means the loaded shipment has a parentId, which is why parentId can be
    // dereferenced at the end of this condition. The warning is left out for a difference document
    // (overloadLocalId set) and whenever the sender was found either by m_incoming or by its
    // server id.
    if (outcomeDoc.value() && isIncoming && !outcomeDoc.value()->overloadLocalId && !m_incoming.sender()
        && !m_links.docs.repository().getDocOutcomeFromServerId(*outcomeDoc.value()->parentId)) {
        co_await m_life.guard(m_links.seams.dialogs.attention(QStringLiteral("Документ отправки не найден!")));
    }
}

// Does not return: it throws. load() relies on this and dereferences its lookups right after the
// checks.
void DocsConcreteOutcomePageController::fail(const QString &name, std::optional<qint64> id)
{
    throw OutcomeLoadError(QStringLiteral("(DocOutcomePageController :: init) :: ") + name, id);
}

// Finds the documents first, then sets the flags that depend on them, then the lists, then the
// fields. The order matters because loadNew() and loadExisting() search the lists and branch on
// isIncoming and the other flags.
void DocsConcreteOutcomePageController::load()
{
    WpCollectionsRepository &repo = m_links.docs.repository();
    const qint64 site = m_links.settings.global().zskId;
    if (opt.currentDocId) {
        std::optional<OutcomeModel> doc = repo.getDocOutcome(*opt.currentDocId);
        if (!doc)
            fail(QStringLiteral("currentDocId as local id"), opt.currentDocId);
        const auto posting = repo.getModIntroduceFromDoc(doc->id, IDocumentType::outcome);
        // True when a posting change exists that either has introduceDirection set or has not been
        // sent yet. A change with the direction off counts while it is unsent and stops counting
        // once it has a sendingTimestamp.
        doc->introduceStatus = posting && (posting->introduceDirection || !posting->sendingTimestamp);
        outcomeDoc.set(doc);
    }
    // A new shipment cannot exist without a task, so with neither id given this fails and the
    // message shows null as the id. A stored shipment may be opened without a task; outcomeTaskDoc
    // then stays empty, and later code has to test it.
    if (opt.parentReestrDocId || !opt.currentDocId) {
        outcomeTaskDoc = opt.parentReestrDocId ? repo.getDocOutcomeTask(*opt.parentReestrDocId) : std::nullopt;
        if (!outcomeTaskDoc)
            fail(QStringLiteral("parentReestrDocId as local id"), opt.parentReestrDocId);
    }
    std::optional<OutcomeModel> templ;
    if (opt.templateDocId) {
        templ = repo.getDocOutcome(*opt.templateDocId);
        if (!templ)
            fail(QStringLiteral("templateDocId as local id"), opt.templateDocId);
    }
    if (m_links.rfid)
        m_rfidSubscription = m_links.rfid->subscribeData([this](const std::optional<RfidDataModel> &read) { onRfid(read); });
    const auto &user = m_links.session.currentUser.value();
    isAdmin = user && user->signAdmin;
    isSupport = user && user->signSupport;
    // A copy, so the flags and loadExisting() work on one fixed state of the shipment even if
    // outcomeDoc is set again in between.
    const std::optional<OutcomeModel> doc = outcomeDoc.value();
    isCreation = !doc;
    isIncoming = doc && doc->parentId;
    if (isCreation) {
        isFromTemplate = templ.has_value();
        if (templ)
            materialIsGOST.set(templ->materialIsGOST);
    }
    // An incoming shipment belongs to the site it goes to, any other to the site it leaves. With
    // site 5, a shipment from 5 to 8 is own without a parentId, and one from 8 to 5 is own with a
    // parentId.
    isOwnZsk = isCreation || (isIncoming ? doc->zskToId == site : doc->zskFromId == site);
    // A receipt from outside: the task names no sending site and is addressed to this one. It is
    // not isIncoming, because there is no parent shipment behind it.
    isExternalIncome = !isIncoming && outcomeTaskDoc && !outcomeTaskDoc->zskFromId && outcomeTaskDoc->zskToId == site;
    // Every status.set() that notifies re-runs the checks. During loading this may happen with
    // half-filled fields; the saveValidator() call at the end of commonTail() replaces those
    // results.
    m_statusSubscription = status.subscribe([this](const DocStatuses &) { saveValidator(); });

    // Reference lists.
    driverList.clear();
    // A new shipment does not offer dismissed drivers in the search, while a stored one keeps them
    // in the list. Drivers not yet sent to the server are added in both cases.
    for (const DriverModel &d : m_links.session.driverList.value()) {
        if (!isCreation || !d.dismissed)
            driverList.push_back(d);
    }
    for (const DriverModel &d : m_links.session.unsentNewDriverList.value())
        driverList.push_back(d);
    // The store controller gets pointers to the page's own material, party, store and cell fields,
    // so both sides work on the same values. A selection made there comes back through
    // prodOrderListRefresh(), which picks the orders offered for the new store. Stores with
    // signLock set fail its filter.
    m_storeController = std::make_unique<AppStoreController>(
        SessionLists::of(m_links.session), stockBalanceOpener(m_links.navigator),
        AppStoreController::Setup{.onSelectionChanged = [this] { prodOrderListRefresh(); },
                                  .material = &material,
                                  .partyAgn = &partyAgn,
                                  .partyFond = &fond,
                                  .selectedStore = &selectedStore,
                                  .storeFilter = [](const StoreModel &st) { return !st.signLock; },
                                  .cropIdFilter = std::nullopt,
                                  .onStockRemainderSelected = {},
                                  .selectedCell = &selectedCell});
    // Despite its name, this list serves both ends: the loading code looks up the unloading point
    // in it as well.
    cargoPointFromList = m_links.session.cargoPointList.value();
    m_destination.readOperations();
    taraList.clear();
    // Limited by the taraMaxAge setting. loadExisting() searches only this list, so a shipment
    // whose tare entry is not in it keeps its stored tare weight but has no linked entry.
    for (const TaraModel &t : m_links.docs.getDocTaraList(m_links.settings.docs.value().taraMaxAge))
        taraList.push_back(t);

    if (isCreation)
        loadNew(templ);
    else
        loadExisting(*doc);
    commonTail();
}

// Fills a new shipment from the template first and from the task second, so the task wins where
// both give a value. The template contributes the vehicle, trailer, driver and store; cargo,
// parties and points come from the task.
void DocsConcreteOutcomePageController::loadNew(const std::optional<OutcomeModel> &templ)
{
    WpStore &session = m_links.session;
    // load() has already failed if a new shipment has no task, so this dereference is covered.
    const OutcomeTaskModel &task = *outcomeTaskDoc;
    if (templ) {
        std::optional<DriverModel> driver = outcomeFindById(session.driverList.value(), templ->driverId);
        // A driver is known by a server id or, until it has been sent, only by a local id; the
        // second lookup covers drivers still waiting in the unsent list.
        if (!driver)
            driver = outcomeFindById(session.unsentNewDriverList.value(), templ->driverLocalId);
        onDriverSelected(driver);
        onTransportSelected(outcomeFindById(session.transportList.value(), templ->transportId));
        onTrailerSelected(outcomeFindById(session.trailerList.value(), templ->trailerId));
        m_storeController->onStoreSelected(outcomeFindById(m_storeController->storeList(), templ->stFromId));
    }
    const auto &wp = session.currentWp.value();
    dicmountStr = outcomeUnitSuffix(session, wp ? wp->dicmountId : std::nullopt);
    if (task.prodOrderId) {
        // The order names a techId, not a store, so the first store with the same techId is taken.
        // The test that st.techId is filled keeps an order without a techId from matching a store
        // without one. If nothing matches, the store is set to null, which also drops the one
        // taken from the template.
        std::optional<StoreModel> store;
        if (const auto order = outcomeFindById(session.prodOrderList.value(), task.prodOrderId)) {
            for (const StoreModel &st : session.storeList.value()) {
                if (st.techId && st.techId == order->techId) {
                    store = st;
                    break;
                }
            }
        }
        m_storeController->onStoreSelected(store);
    }
    material.set(outcomeFindById(session.materialList.value(), task.materialId));
    fond.set(outcomeFindById(session.fondList.value(), task.partyFondId));
    partyAgn.set(outcomeFindById(session.agnList.value(), task.partyAgnId));
    onAgnToSelected(outcomeFindById(session.agnList.value(), task.agnToId));
    if (task.zskToId)
        zskTo.set(outcomeFindById(session.zskList.value(), task.zskToId));
    if (task.faceaccId)
        faceacc.set(outcomeFindById(session.faceaccList.value(), task.faceaccId));
    onPayerSelected(outcomeFindById(session.agnList.value(), task.payerId));
    declarationNumb.set(task.declarationNumb.value_or(QString()));
    // Called even when the task names no destination site, so the selection logic also runs for
    // "no site". The cargo points are set after it and so have the last word.
    onZskSelected(zskTo.value());
    onCargoPointFromSelected(outcomeFindById(cargoPointFromList, task.cargoPointFromId));
    onCargoPointToSelected(outcomeFindById(cargoPointFromList, task.cargoPointToId));
    // With a single store to choose from there is no choice to make. This applies only if neither
    // the template nor the order has given one.
    if (!selectedStore.value() && m_storeController->storeList().size() == 1)
        m_storeController->onStoreSelected(m_storeController->storeList().front());
}

// Copies the stored shipment into the page's fields. The order matters in several places: the
// incoming pair before the weights, the store before its cell, and the site before the points.
void DocsConcreteOutcomePageController::loadExisting(const OutcomeModel &doc)
{
    WpStore &session = m_links.session;
    WpCollectionsRepository &repo = m_links.docs.repository();
    m_posting.make(doc.id, doc.lockDate, std::nullopt);
    // A first answer from the stored flag. It is withdrawn further down if the copy links show
    // that this shipment has a child document of its own.
    isOverloadedIncoming.set(isIncoming && doc.isOverloaded);
    // The pair is read only while the shipment is in work, and before shownWeights() is asked for
    // the weights to display.
    if (isIncoming && doc.status == S::inWork)
        m_incoming.readPair(doc);
    barcode.set(doc.barcode);
    serverId.set(doc.serverId);
    localId.set(doc.id);
    status.set(doc.status);
    docError.set(doc.error);
    m_sendFailure.refresh();
    readModifications(doc);

    onTransportSelected(outcomeFindById(session.transportList.value(), doc.transportId));
    onTrailerSelected(outcomeFindById(session.trailerList.value(), doc.trailerId));
    QList<DriverModel> known(session.driverList.value().begin(), session.driverList.value().end());
    QList<DriverModel> unsent(session.unsentNewDriverList.value().begin(), session.unsentNewDriverList.value().end());
    vehicles.driver.set(outcome::documentDriver(doc.driverId, doc.driverLocalId, known, unsent));
    // buildModel() takes the input kinds from vehicles, so the kinds stored with the shipment are
    // handed over after the vehicle, trailer and driver are in place.
    vehicles.rememberSavedTypes(doc.transportInputType, doc.trailerInputType, doc.driverInputType);
    dicmountStr = outcomeUnitSuffix(session, doc.dicmountId);

    // Gross and net come from m_incoming rather than straight from the document; the tare is the
    // document's own.
    const IncomingShipment::Weights shown = m_incoming.shownWeights(doc);
    brutto.set(shown.brutto);
    netto.set(shown.netto);
    tara.set(doc.tara);
    // bruttoAuto and taraAuto hold the scale's values that later edits are compared with. A stored
    // automatic gross of 20000 sets bruttoAuto to 20000; typing 20100 then makes the weight manual
    // and asks for a comment. A weight stored as manual leaves the automatic value unset, so it
    // still counts as typed.
    if (doc.bruttoInputType == InputType::automatic)
        bruttoAuto.set(brutto.value());
    if (doc.taraInputType == InputType::automatic)
        taraAuto.set(tara.value());
    // Must come before the stored comment is set, because the check clears the comment when both
    // weights match the scale. commonTail() repeats the check through onWeightChanged(), so a
    // comment survives only where the check lets it.
    weightCommentCheck();
    weightComment.set(doc.weightComment);
    chUserWeightCommentId = doc.chUserWeightCommentId;
    materialIsGOST.set(doc.materialIsGOST);
    fond.set(outcomeFindById(session.fondList.value(), doc.partyFondId));
    partyAgn.set(outcomeFindById(session.agnList.value(), doc.partyAgnId));
    onAgnToSelected(outcomeFindById(session.agnList.value(), doc.agnToId));
    if (doc.zskToId)
        onZskSelected(outcomeFindById(zskList.value(), doc.zskToId));
    if (doc.faceaccId)
        faceacc.set(outcomeFindById(session.faceaccList.value(), doc.faceaccId));
    onPayerSelected(outcomeFindById(session.agnList.value(), doc.payerId));
    material.set(outcomeFindById(session.materialList.value(), doc.materialId));
    m_storeController->onStoreSelected(outcomeFindById(m_storeController->storeList(), doc.stFromId));
    if (doc.cellFromId)
        m_storeController->onCellSelected(outcomeFindById(session.storeplaceList.value(), doc.cellFromId));
    stoperFrom.set(outcomeFindById(storeoperOutList, doc.stoperId));
    if (!stoperFrom.value())
        onZskSelected(zskTo.value());
    agnFrom.set(outcomeFindById(session.agnList.value(), doc.agnFromId));
    const auto from = outcomeFindById(cargoPointFromList, doc.cargoPointFromId);
    // If the stored point is not in the list, the point already on the page is kept instead of
    // being emptied. The unloading point below is treated the same way.
    onCargoPointFromSelected(from ? from : cargoPointFrom.value());
    const auto to = outcomeFindById(cargoPointFromList, doc.cargoPointToId);
    onCargoPointToSelected(to ? to : cargoPointTo.value());
    declarationNumb.set(doc.declarationNumb.value_or(QString()));
    docNum.set(QString::number(doc.docNum));
    m_docDate = doc.docDate;
    for (const TaraModel &t : taraList) {
        // A tare entry may be linked by local id or by server id. The test on doc.taraId is needed
        // because unsent entries have no serverId: without it, a shipment with no link at all
        // would match the first unsent entry, null being equal to null.
        if ((doc.taraLocalId && t.id == *doc.taraLocalId) || (doc.taraId && t.serverId == doc.taraId)) {
            taraDoc.set(t);
            break;
        }
    }
    bruttoDate.set(doc.bruttoDate);
    taraDate.set(doc.taraDate);
    ttnNumber.set(doc.ttnNumber.value_or(QString()));

    if (isIncoming)
        m_incoming.readSender(doc);
    // For an incoming shipment, the overload partners are found through the sender's document. The
    // lookup for other shipments is near the end of this method.
    if (isIncoming && !doc.overloadLocalId && m_incoming.sender()) {
        const IncomingShipment::CopyLinks links = m_incoming.copyLinks();
        overloadParentDoc = links.parent;
        overloadChildDoc = links.child;
        if (overloadChildDoc)
            isOverloadedIncoming.set(false);
    }
    if (doc.prodIncomeLocalId) {
        prodIncomeDoc = repo.getDocProdIncome(*doc.prodIncomeLocalId);
        if (prodIncomeDoc) {
            QString code;
            for (const WeightZoneModel &wp : session.wpList.value()) {
                if (wp.jurpersonId == prodIncomeDoc->jurpersonId) {
                    code = wp.jurpersonCode;
                    break;
                }
            }
            // Joins the organisation code, prefix and number: "AB", "C" and 12 give "AB-C-12". If
            // no weight zone has the receipt's jurpersonId, the code is empty and the text starts
            // with a dash.
            incomeNum.set(QStringList{code, prodIncomeDoc->docPref, QString::number(prodIncomeDoc->docNum)}.join(
                QLatin1Char('-')));
        }
    }
    // The link is stored only on the difference document. A shipment without overloadLocalId may
    // therefore be the main one and is searched for as someone's parent, while one with
    // overloadLocalId is itself the difference and reads its parent.
    if (!doc.overloadLocalId && !isIncoming)
        overloadChildDoc = repo.getDocOutcomeFromOverload(doc.id);
    else if (doc.overloadLocalId && !isIncoming)
        overloadParentDoc = repo.getDocOutcome(*doc.overloadLocalId);
    m_certificate.read(doc, isIncoming, m_incoming.sender());
}

// Reads the changes recorded for this shipment (update, deletion, posting) and turns them into the
// texts the page shows. It runs on loading and again on each poll of refreshClosed(), so it sets
// every field anew, including back to null.
void DocsConcreteOutcomePageController::readModifications(const OutcomeModel &doc)
{
    WpCollectionsRepository &repo = m_links.docs.repository();
    const auto update = repo.getModDocUpdateFromDoc(doc.id, IDocumentType::outcome);
    modUpdateError.set(update ? update->error : std::nullopt);
    const auto del = repo.getModDocDeleteFromDoc(doc.id, IDocumentType::outcome);
    // Shown as deleted as soon as a deletion has been recorded here, even before the document
    // itself carries signDel.
    isDeleted.set(doc.signDel || del.has_value());
    modDelError.set(del ? del->error : std::nullopt);
    const auto posting = repo.getModIntroduceFromDoc(doc.id, IDocumentType::outcome);
    const Outbox &outbox = m_links.session.outbox();
    std::optional<QString> waiting;
    // The server's own answer (a refusal in its words) is said as it is, even
    // though the request stays marked as one that may have reached it; the
    // wait is said only where no answer came: one lost on the way, or none
    // while the program ended during the request.
    const bool serverAnswered = posting && posting->error && !changeWaitsForServer(*posting->error);
    // A request running right now takes priority. Otherwise the wait is shown for a change that
    // has an error or may have reached the server, unless the server itself has answered.
    if (posting && outbox.onTheWire(IDocumentType::modIntroduce, posting->id))
        waiting = Outbox::changeOnTheWireText(posting->introduceDirection);
    else if (posting && !serverAnswered
             && (posting->error || outbox.mayHaveReachedServer(IDocumentType::modIntroduce).contains(posting->id)))
        waiting = Outbox::changeWaitsText(posting->introduceDirection);
    introduceWaiting.set(waiting);
    // The error is held back while a wait is shown, so at most one of the two texts is filled.
    introduceError.set(posting && !waiting ? posting->error : std::nullopt);
    m_certificate.readRepayment(doc.id, isIncoming);
}

// The last steps for new and stored shipments alike. They fill only what is still empty from the
// task, then work out the lists and checks that depend on the finished fields.
void DocsConcreteOutcomePageController::commonTail()
{
    WpStore &session = m_links.session;
    const auto zskFromId = outcomeTaskDoc ? outcomeTaskDoc->zskFromId : std::nullopt;
    // The sender is taken from the first weight zone of the task's sending site, and only if the
    // shipment did not bring its own.
    if (!agnFrom.value() && zskFromId) {
        for (const WeightZoneModel &wp : session.wpList.value()) {
            if (wp.zskId == *zskFromId) {
                agnFrom.set(outcomeFindById(session.agnList.value(), std::optional<qint64>(wp.agnId)));
                break;
            }
        }
    }
    // Choosing the point through the handler also replaces agnFrom when the point has an agnId, so
    // the point's owner wins over the sender found just above.
    if (!cargoPointFrom.value() && zskFromId) {
        for (const CargoPointModel &p : cargoPointFromList) {
            if (p.zskId == zskFromId) {
                onCargoPointFromSelected(p);
                break;
            }
        }
    }
    m_destination.choosePointOfSite(outcomeTaskDoc ? outcomeTaskDoc->zskToId : std::nullopt);
    const std::optional<QString> materialName =
        material.value() ? std::optional(material.value()->matname) : std::nullopt;
    statusList.set(outcome::offeredStatuses(status.value(), isIncoming, isExternalIncome, mercuryOn(), materialName));
    const std::optional<OutcomeModel> &stored = outcomeDoc.value();
    // The stored account must be chosen before the validator runs, because the validator takes the
    // current choice as an input and may replace it.
    if (stored && stored->personalStorageFaceaccId) {
        for (const PersonalStorageFaceaccModel &a : session.personalStorageFaceaccList.value()) {
            if (a.id == *stored->personalStorageFaceaccId)
                onPersonalStorageFaceaccSelected(a);
        }
    }
    personalStorageFaceaccValidator();
    // The offered orders have to be worked out first, since the stored order is looked up among
    // them. If no order list applies, the stored order is not selected.
    prodOrderListRefresh();
    if (stored && stored->prodOrderId && prodOrderList.value())
        onProdOrderSelected(outcomeFindById(*prodOrderList.value(), stored->prodOrderId));
    updateDate();
    onWeightChanged();
    checkRepaidWeightDifference();
    saveValidator();
    // Only a closed shipment is polled: nobody edits it here, but the answers to its sending can
    // still change what is stored.
    if (!isCreation && status.value() == S::closed)
        m_lifecycle.startPoll();
}

QCoro::Task<> DocsConcreteOutcomePageController::askNumber()
{
    const auto &wp = m_links.session.currentWp.value();
    QString number;
    std::exception_ptr error;
    // co_await is not allowed inside a catch block, so the exception is kept and the dialog is
    // shown after it. A failure leaves the number empty, and the checks then see an empty number.
    try {
        number = QString::number(m_links.numbering.getCheckedNextNum(kindName()));
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_await m_links.seams.dialogs.failure(error);
    docNum.set(number);
    QString pref;
    // A missing prefix does not stop the page: the waybill number is then composed with an empty
    // middle part.
    try {
        pref = m_links.numbering.getInfo(kindName()).docpref;
    } catch (const std::exception &) {
    }
    // For code "AB", prefix "C" and number 15 this shows "AB-C-15". buildModel() composes the same
    // form again when the shipment is first saved, so the two must stay alike.
    ttnNumber.set((wp ? wp->jurpersonCode : QString()) + QLatin1Char('-') + pref + QLatin1Char('-') + number);
    saveValidator();
}

// ---------------------------------------------------------------- selections

void DocsConcreteOutcomePageController::onTransportSelected(std::optional<TechModel> transport, bool isAction)
{
    // A tare entry belongs to one vehicle. If a user or an RFID read picks another, the entry and
    // its weight are dropped: with an entry for vehicle 7, picking 7 keeps it, while picking 9 or
    // clearing the field (compared as -1) removes it. Loading makes its calls without this check.
    if (isAction && taraDoc.value() && taraDoc.value()->transportId != (transport ? transport->id : -1))
        onTaraSelected();
    vehicles.transport.set(transport);
    const bool known = outcome::transportAxlesKnown(overloadOn(), transport.has_value(),
                                                    transport ? transport->axesCount : std::nullopt);
    const QString text = QStringLiteral("Для выбранного транспорта не указано количество осей!");
    transportError.set(known ? std::nullopt : std::optional(text));
    // The field is marked in either case, but the dialog appears only for an action, so opening a
    // stored shipment does not raise one.
    if (!known && isAction)
        m_life.spawn(m_links.seams.dialogs.error(text));
    saveValidator();
}

void DocsConcreteOutcomePageController::onTrailerSelected(std::optional<TechModel> trailer, bool isAction)
{
    // Optional ids are compared here, so an entry weighed without a trailer still fits when no
    // trailer is chosen.
    if (isAction && taraDoc.value() && taraDoc.value()->trailerId != outcomeIdOf(trailer))
        onTaraSelected();
    vehicles.trailer.set(trailer);
    const bool known =
        outcome::transportAxlesKnown(overloadOn(), trailer.has_value(), trailer ? trailer->axesCount : std::nullopt);
    const QString text = QStringLiteral("Для выбранного прицепа не указано количество осей!");
    trailerError.set(known ? std::nullopt : std::optional(text));
    if (!known && isAction)
        m_life.spawn(m_links.seams.dialogs.error(text));
    saveValidator();
}

void DocsConcreteOutcomePageController::onDriverSelected(std::optional<DriverModel> driver, bool isAction)
{
    // The comparison has to come before the driver is moved into the field below.
    if (isAction && taraDoc.value() && taraDoc.value()->driverId != outcomeIdOf(driver))
        onTaraSelected();
    vehicles.driver.set(std::move(driver));
    saveValidator();
}

// Removes the chosen tare entry. The tare weight and its time are cleared only if an entry was
// chosen; a tare that was weighed or typed directly is left alone.
void DocsConcreteOutcomePageController::onTaraSelected()
{
    if (taraDoc.value()) {
        taraDate.set(std::nullopt);
        tara.set(std::nullopt);
    }
    taraDoc.set(std::nullopt);
    saveValidator();
}

void DocsConcreteOutcomePageController::onMaterialSelected(std::optional<MaterialModel> value)
{
    material.set(std::move(value));
    personalStorageFaceaccValidator();
    saveValidator();
}

// The fond decides both which personal storage accounts fit and which production orders are
// offered, so both are worked out again before the check.
void DocsConcreteOutcomePageController::onFondSelected(std::optional<FondModel> value)
{
    fond.set(std::move(value));
    personalStorageFaceaccValidator();
    prodOrderListRefresh();
    saveValidator();
}

void DocsConcreteOutcomePageController::onPartyAgnSelected(std::optional<AgnlistModel> value)
{
    partyAgn.set(std::move(value));
    prodOrderListRefresh();
    saveValidator();
}

// Null means that no production order applies here, which differs from an empty list; checkDoc()
// passes that difference on to the checks. When the list is null, the chosen order is dropped as
// well. Closed is judged by the stored shipment, not by the status currently shown.
void DocsConcreteOutcomePageController::prodOrderListRefresh()
{
    const auto &store = selectedStore.value();
    const auto &doc = outcomeDoc.value();
    const auto &orders = m_links.session.prodOrderList.value();
    prodOrderList.set(outcome::offeredProdOrders(std::vector<ProdOrderModel>(orders.begin(), orders.end()),
                                                 isIncoming || isExternalIncome, store ? store->type : std::nullopt,
                                                 doc && doc->status == S::closed, outcomeIdOf(partyAgn.value()),
                                                 outcomeIdOf(fond.value())));
    if (!prodOrderList.value())
        onProdOrderSelected(std::nullopt);
    saveValidator();
}

void DocsConcreteOutcomePageController::onProdOrderSelected(std::optional<ProdOrderModel> order)
{
    prodOrder.set(std::move(order));
    // The order is one of the checks of the status buttons.
    saveValidator();
}

// Works out which accounts fit the fond, sender and material, and which one should be chosen. The
// selection handler is called only if the choice differs from the present one, so an unchanged
// choice causes no further updates.
void DocsConcreteOutcomePageController::personalStorageFaceaccValidator()
{
    const auto &accounts = m_links.session.personalStorageFaceaccList.value();
    const outcome::PersonalStorageChoice choice = outcome::personalStorageChoice(
        std::vector<PersonalStorageFaceaccModel>(accounts.begin(), accounts.end()), fond.value(),
        outcomeIdOf(agnFrom.value()), outcomeIdOf(material.value()), personalStorageFaceacc.value());
    personalStorageFaceaccList.set(choice.list);
    isPersonalStorageFaceaccEnabled.set(choice.enabled);
    if (choice.chosen != personalStorageFaceacc.value())
        onPersonalStorageFaceaccSelected(choice.chosen);
}

void DocsConcreteOutcomePageController::onPayerSelected(std::optional<AgnlistModel> value)
{
    payer.set(std::move(value));
    saveValidator();
}

// A point with an owner also sets the sender, and this happens before the account check, which
// reads agnFrom. The value is moved into the field only after its agnId has been used.
void DocsConcreteOutcomePageController::onCargoPointFromSelected(std::optional<CargoPointModel> value)
{
    if (value && value->agnId)
        agnFrom.set(outcomeFindById(m_links.session.agnList.value(), value->agnId));
    cargoPointFrom.set(std::move(value));
    personalStorageFaceaccValidator();
    saveValidator();
}

// Spaces around the text are cut, and a blank text counts as no comment. The current user becomes
// the comment's author only when the text really changes, so leaving the field untouched keeps the
// earlier author. When no comment is required, whatever was typed is dropped together with the
// author.
void DocsConcreteOutcomePageController::onWeightCommentChanged(const QString &text)
{
    const QString trimmed = text.trimmed();
    const std::optional<QString> comment = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
    if (isWeightCommentRequired.value()) {
        if (comment == weightComment.value())
            return;
        weightComment.set(comment);
        const auto &user = m_links.session.currentUser.value();
        chUserWeightCommentId = user ? std::optional<qint64>(user->id) : std::nullopt;
        saveValidator();
    } else {
        weightComment.set(std::nullopt);
        chUserWeightCommentId.reset();
    }
}

// A read from the RFID reader counts as a user action: it can drop a tare entry of another vehicle
// and raise the dialogs about missing axle counts.
void DocsConcreteOutcomePageController::onRfid(const std::optional<RfidDataModel> &read)
{
    vehicles.applyRead(read, {[this](auto t) { onTransportSelected(std::move(t), true); },
                              [this](auto t) { onTrailerSelected(std::move(t), true); },
                              [this](auto d) { onDriverSelected(std::move(d), true); }});
}

bool DocsConcreteOutcomePageController::rfidOn() const
{
    return m_links.rfid && m_links.settings.rfid().enabled;
}

QCoro::Task<> DocsConcreteOutcomePageController::onRfidLoadingTap()
{
    if (!m_links.rfid)
        co_return;
    co_await m_life.guard(m_links.rfid->getLastData());
}

std::vector<DriverModel> DocsConcreteOutcomePageController::onDriverFind(const QString &text) const
{
    return drivers::search(driverList, text);
}

QString DocsConcreteOutcomePageController::driverSubtitle(const std::optional<DriverModel> &driver) const
{
    return drivers::subtitle(driver, m_links.session.agnList.value());
}

// ---------------------------------------------------------------- access

std::optional<DateTime> DocsConcreteOutcomePageController::docLockDate() const
{
    // The shipment's own lock date comes first. The task's lock date counts only once the shipment
    // is closed, so a locked task does not by itself lock a shipment still in work.
    const auto &doc = outcomeDoc.value();
    if (doc && doc->lockDate)
        return doc->lockDate;
    if (status.value() == S::closed && outcomeTaskDoc)
        return outcomeTaskDoc->lockDate;
    return std::nullopt;
}

// A shipment not yet saved is not locked. Otherwise an explicit lock date decides; without one,
// the policy judges the document date against the current site.
bool DocsConcreteOutcomePageController::locked() const
{
    const auto &doc = outcomeDoc.value();
    if (!doc)
        return false;
    if (docLockDate())
        return true;
    return docLock(outcomePolicy(), std::nullopt, doc->docDate, m_links.session.currentZsk.value()).locked;
}

// A shipment may be changed only at the site responsible for it. At site 5 that means one sent
// from 5 without a parentId, or one addressed to 5 that either has a parentId or names no sending
// site. A record from 5 to 8 without a parentId is therefore denied at site 8.
bool DocsConcreteOutcomePageController::accessDenied() const
{
    const auto &doc = outcomeDoc.value();
    if (!doc)
        return false;
    const qint64 site = m_links.settings.global().zskId;
    if (doc->zskFromId == site && !doc->parentId)
        return false;
    if (doc->zskToId == site && (doc->parentId || !doc->zskFromId))
        return false;
    return true;
}

// The lock is tested first, so being an administrator does not lift it here; that takes the
// correction mode, which editable() tests before this. Users without signDocs or administrator
// rights can only read.
bool DocsConcreteOutcomePageController::readonly() const
{
    if (locked())
        return true;
    const auto &user = m_links.session.currentUser.value();
    if (user && (user->signDocs || isAdmin))
        return accessDenied() || opt.readonly;
    return true;
}

// The store can be changed in a draft or in this site's incoming shipment in work, otherwise only
// during a correction, and not even then for a difference document. If the task names a production
// order, the store is fixed by it except for incoming shipments.
bool DocsConcreteOutcomePageController::selectedStFromEnabled() const
{
    const bool open = status.value() == S::draft || (status.value() == S::inWork && isIncoming && isOwnZsk);
    if (!open) {
        const auto &doc = outcomeDoc.value();
        if (!isAdminEdit.value() || (doc && doc->overloadLocalId))
            return false;
    }
    if (!outcomeTaskDoc || !outcomeTaskDoc->prodOrderId)
        return true;
    return isIncoming;
}

// A correction overrides readonly(), including the lock, but not an unfinished or failed loading
// or a frozen page.
bool DocsConcreteOutcomePageController::editable() const
{
    if (isLoading.value() || m_loadFailed || isFrozen.value())
        return false;
    return isAdminEdit.value() || !readonly();
}

// ---------------------------------------------------------------- validation

outcome::CheckDoc DocsConcreteOutcomePageController::checkDoc() const
{
    // Reduces the page to plain values so that the rules in outcome_checks work without
    // observables. Most choices are passed only as "present or not". A new check that needs
    // another field must have it copied here, or the rule will not see it.
    outcome::CheckDoc d;
    d.number = docNum.value();
    d.brutto = brutto.value();
    d.tara = tara.value();
    d.netto = netto.value();
    d.vehicle = vehicles.transport.value().has_value();
    d.vehicleAxes = vehicles.transport.value() ? vehicles.transport.value()->axesCount : std::nullopt;
    d.trailer = vehicles.trailer.value().has_value();
    d.trailerAxes = vehicles.trailer.value() ? vehicles.trailer.value()->axesCount : std::nullopt;
    d.driver = vehicles.driver.value().has_value();
    d.incoming = isIncoming;
    d.externalIncome = isExternalIncome;
    d.overloadOn = overloadOn();
    d.mercury = mercuryOn();
    if (material.value())
        d.materialName = material.value()->matname;
    d.store = selectedStore.value().has_value();
    d.storeKeepsCells = selectedStore.value() && selectedStore.value()->cellControl;
    d.cell = selectedCell.value().has_value();
    d.fond = fond.value().has_value();
    d.partyAgn = partyAgn.value().has_value();
    d.agnTo = agnTo.value().has_value();
    d.stoper = stoperFrom.value().has_value();
    d.faceacc = faceacc.value().has_value();
    d.cargoPointFrom = cargoPointFrom.value().has_value();
    d.cargoPointTo = cargoPointTo.value().has_value();
    d.weightCommentRequired = isWeightCommentRequired.value();
    d.prodOrderListPresent = prodOrderList.value().has_value();
    d.prodOrder = prodOrder.value().has_value();
    d.weightComment = weightComment.value().has_value();
    d.status = status.value();
    if (const auto &record = fgisMercury.value()) {
        d.certificateRecord = true;
        d.certificateUuid = record->hasVsdUuid();
        d.regionalization = record->regionalizationStatus.value();
    }
    d.vsdServerUnavailable = isVsdServerUnavailable.value();
    return d;
}

// Runs all the checks and publishes the blocked statuses, whether saving is allowed, and the
// tooltip rows. onApplyTap() and apply() trust isStatusValid as it was last set here, so code that
// changes a checked field has to call this afterwards.
void DocsConcreteOutcomePageController::saveValidator()
{
    const DocValidation v = outcome::saveValidation(checkDoc(), locked());
    disabledStatusList.set(v.disabled);
    isStatusValid.set(v.statusValid);
    statusButtonTooltips.set(v.rows);
}

void DocsConcreteOutcomePageController::weightCommentCheck()
{
    // A mechanical platform's weights are read off its dial and typed: no
    // comment is asked there.
    if (m_links.settings.weighing().platform == WeighingPlatform::mechanical)
        return;
    // A weight counts as typed when it differs from the last scale value, and also when there has
    // been no scale value at all. Gross 18500 against a bruttoAuto of 18500 is from the scale;
    // 18500 against null is typed.
    const bool typedBrutto = brutto.value() && brutto.value() != bruttoAuto.value();
    const bool typedTara = tara.value() && tara.value() != taraAuto.value();
    if (typedBrutto || typedTara) {
        isWeightCommentRequired.set(true);
        return;
    }
    // Both weights came from the scale: a comment on an earlier typed weight no longer applies.
    isWeightCommentRequired.set(false);
    weightComment.set(std::nullopt);
    chUserWeightCommentId.reset();
}

// ---------------------------------------------------------------- saving

void DocsConcreteOutcomePageController::updateDate()
{
    docDate.set(kDateFormatter.format(m_docDate));
}

void DocsConcreteOutcomePageController::updateTimes()
{
    bruttoTime.set(bruttoDate.value() ? kDateTimeFormatter.format(*bruttoDate.value()) : QString());
    taraTime.set(taraDate.value() ? kDateTimeFormatter.format(*taraDate.value()) : QString());
}

// Follows a change of weight: checks and times are updated at once, the save comes later through
// the lifecycle. No save is started during loading, for a closed shipment, or while there is no
// net weight.
void DocsConcreteOutcomePageController::onWeightChanged()
{
    weightCommentCheck();
    updateTimes();
    saveValidator();
    if (isLoading.value() || status.value() == S::closed || !netto.value())
        return;
    // The delayed save reaches apply() without passing onApplyTap(), so its reason has to be left
    // in the member here.
    m_reason = QStringLiteral("onWeightChagneDelayedTimer");
    m_lifecycle.weightChanged();
}

// Unlike onWeightChanged(), this saves at once and waits for the result.
QCoro::Task<> DocsConcreteOutcomePageController::onWeighingChanged()
{
    weightCommentCheck();
    saveValidator();
    co_await onApplyTap(QStringLiteral("onWeighingChanged"));
}

// Assembles the record to be written from the page's fields without changing the page. Identity
// and origin come from the stored shipment when there is one, and from the current zone, numbering
// and task when not. With a maximum weight given, gross and net are capped and the record is
// marked as overloaded.
OutcomeModel DocsConcreteOutcomePageController::buildModel(std::optional<double> maxVehileWeight) const
{
    WpStore &session = m_links.session;
    const auto &stored = outcomeDoc.value();
    const auto &wp = session.currentWp.value();
    const DateTime now = m_links.seams.clock.now();
    OutcomeModel m;
    if (stored) {
        m.id = stored->id;
        m.serverId = stored->serverId;
        m.sendingTimestamp = stored->sendingTimestamp;
        m.barcode = stored->barcode;
        m.docType = stored->docType;
        m.docPref = stored->docPref;
        m.docNum = stored->docNum;
        m.ttnNumber = stored->ttnNumber;
        m.dicmountId = stored->dicmountId;
        m.jurpersonFromId = stored->jurpersonFromId;
        m.zskFromId = stored->zskFromId;
        m.partyId = stored->partyId;
        m.wshiftId = stored->wshiftId;
        m.parentId = stored->parentId;
        m.taskLocalId = stored->taskLocalId;
        // The first weigher stays on the shipment; the current user is entered only where none is
        // stored.
        m.weightUserId = stored->weightUserId ? stored->weightUserId : userId();
        m.prodIncomeLocalId = stored->prodIncomeLocalId;
        m.overloadLocalId = stored->overloadLocalId;
        m.isOverloaded = maxVehileWeight ? true : stored->isOverloaded;
        // A correction starts without the earlier error, while an ordinary save carries it on.
        m.error = isAdminEdit.value() ? std::nullopt : stored->error;
        m.lockDate = stored->lockDate;
    } else {
        // A placeholder until the repository returns the real id in apply().
        m.id = -1;
        const QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m.barcode = guid.isEmpty() ? QStringLiteral("00000000-0000-0000-0000-000000000000") : guid;
        const collections::DocModel info = m_links.numbering.getInfo(kindName());
        m.docType = info.doctype;
        m.docPref = info.docpref;
        bool ok = false;
        // The number is kept as text on the page and has to be a whole number here. An empty text,
        // as left by a failed numbering, also throws, so no shipment is stored without a number.
        m.docNum = docNum.value().toLongLong(&ok);
        if (!ok)
            throw StoreError(QStringLiteral("Номер документа не является числом: ") + docNum.value());
        m.ttnNumber = (wp ? wp->jurpersonCode : QString()) + QLatin1Char('-') + info.docpref + QLatin1Char('-')
                      + docNum.value();
        m.dicmountId = wp ? wp->dicmountId : std::nullopt;
        m.jurpersonFromId = wp ? wp->jurpersonId : 0;
        m.zskFromId = outcomeTaskDoc ? outcomeTaskDoc->zskFromId : std::nullopt;
        // The first shift that covers the present moment is taken; if none does, wshiftId keeps
        // its default.
        for (const WorkShiftModel &shift : session.workShiftList.value()) {
            if (shift.isTimeFits(now)) {
                m.wshiftId = shift.id;
                break;
            }
        }
        m.taskLocalId = outcomeTaskDoc ? std::optional(outcomeTaskDoc->id) : std::nullopt;
        m.weightUserId = userId();
        m.isOverloaded = maxVehileWeight.has_value();
    }
    m.status = status.value();
    m.docDate = m_docDate;
    m.materialId = outcomeIdOf(material.value());
    m.materialIsGOST = materialIsGOST.value();
    m.zskToId = outcomeIdOf(zskTo.value());
    m.stFromId = outcomeIdOf(selectedStore.value());
    m.cellFromId = outcomeIdOf(selectedCell.value());
    m.stoperId = outcomeIdOf(stoperFrom.value());
    m.agnFromId = outcomeIdOf(agnFrom.value());
    m.agnToId = outcomeIdOf(agnTo.value());
    m.cargoPointFromId = outcomeIdOf(cargoPointFrom.value());
    m.cargoPointToId = outcomeIdOf(cargoPointTo.value());
    m.transportId = outcomeIdOf(vehicles.transport.value());
    m.trailerId = outcomeIdOf(vehicles.trailer.value());
    m.driverId = outcomeIdOf(vehicles.driver.value());
    m.transportInputType = vehicles.transportInputType();
    m.trailerInputType = vehicles.trailerInputType();
    m.driverInputType = vehicles.driverInputType();
    // A weight equal to the scale's value is automatic, anything else manual. A missing weight
    // gives no kind on a stored shipment, but on a new one it follows the comparison: null against
    // null gives automatic.
    const auto kindOf = [&](const std::optional<double> &value, const std::optional<double> &scale) {
        const InputType kind = value == scale ? InputType::automatic : InputType::manual;
        if (stored && !value)
            return std::optional<InputType>();
        return std::optional<InputType>(kind);
    };
    // With a maximum of 40000 and a tare of 15000, the record gets gross 40000 and net 25000
    // whatever the scale showed. The input kind is still judged by the weight on the page.
    m.brutto = maxVehileWeight ? maxVehileWeight : brutto.value();
    m.bruttoInputType = kindOf(brutto.value(), bruttoAuto.value());
    m.tara = tara.value();
    m.taraInputType = kindOf(tara.value(), taraAuto.value());
    // The server id is the preferred link to the tare entry; the local id is written only for an
    // entry that has no server id yet. loadExisting() accepts either.
    if (const auto &entry = taraDoc.value()) {
        m.taraId = entry->serverId;
        if (!entry->serverId)
            m.taraLocalId = entry->id;
    }
    m.netto = maxVehileWeight ? std::optional(*maxVehileWeight - tara.value().value_or(0)) : netto.value();
    m.bruttoDate = bruttoDate.value();
    m.taraDate = taraDate.value();
    m.introduceStatus = false;
    m.partyFondId = outcomeIdOf(fond.value());
    m.partyAgnId = outcomeIdOf(partyAgn.value());
    m.faceaccId = outcomeIdOf(faceacc.value());
    m.payerId = outcomeIdOf(payer.value());
    m.personalStorageFaceaccId = outcomeIdOf(personalStorageFaceacc.value());
    m.prodOrderId = outcomeIdOf(prodOrder.value());
    const QString declaration = declarationNumb.value().trimmed();
    m.declarationNumb = declaration.isEmpty() ? std::nullopt : std::optional(declaration);
    m.weightComment = weightComment.value();
    m.chUserWeightCommentId = chUserWeightCommentId;
    return m;
}

// The common entrance for saves made by the page. It refuses an invalid shipment unless a
// correction is running, then leaves the reason and maximum in members, because the lifecycle's
// save() takes no arguments and calls apply() itself.
QCoro::Task<bool> DocsConcreteOutcomePageController::onApplyTap(QString reason, std::optional<double> maxVehileWeight)
{
    // A closed page saves nothing: the lifecycle refuses it.
    if (!isStatusValid.value() && !isAdminEdit.value())
        co_return false;
    m_reason = std::move(reason);
    m_maxWeight = maxVehileWeight;
    co_return co_await m_lifecycle.save();
}

void DocsConcreteOutcomePageController::startShortSend()
{
    if (m_links.shortSend)
        m_links.shortSend();
}

// Stores an incoming overload pair that the page shows as one shipment. The page's total weights
// go to m_incoming, which returns the two written documents. The main one becomes the page's
// document and the posting is carried to the difference. If nothing was written, the page stays
// unchanged and the result is false.
bool DocsConcreteOutcomePageController::writeIncomingSplit()
{
    const std::optional<IncomingShipment::Written> written =
        m_incoming.write(buildModel(), brutto.value(), tara.value(), netto.value(), userId().value_or(-1),
                         reasonTag(7, m_reason), reasonTag(8, m_reason));
    if (!written)
        return false;
    outcomeDoc.set(written->main);
    m_posting.carryTo(written->difference);
    return true;
}

// Does the writing and is called by the lifecycle. It takes one of four ways: the incoming pair, a
// split at the maximum weight, a first save, or an update of the stored shipment. The last three
// share the posting and sending steps at the end; the pair returns earlier and handles both
// itself.
QCoro::Task<bool> DocsConcreteOutcomePageController::apply()
{
    const QString reason = m_reason;
    const std::optional<double> maximum = m_maxWeight;
    // The maximum applies to one save only. If it stayed set, the next delayed save would split
    // the shipment again.
    m_maxWeight.reset();
    // The delayed save after a weight change comes here without the apply's check.
    if (!isStatusValid.value() && !isAdminEdit.value())
        co_return false;
    declarationNumb.set(declarationNumb.value().trimmed());
    if (isOverloadIncomingPair) {
        const bool done = writeIncomingSplit();
        if (done && (status.value() == S::closed || status.value() == S::receivingVSD))
            startShortSend();
        co_return done;
    }
    const qint64 user = userId().value_or(-1);
    if (maximum) {
        // The shipment above the vehicle's maximum: the document at the
        // maximum and its difference document, in one transaction.
        const OutcomeModel page = buildModel();
        // The sending site comes from the task if there is one, otherwise from the record just
        // built.
        const outcome::SplitWritten written =
            m_overload.split(page, *maximum, outcomeTaskDoc ? outcomeTaskDoc->zskFromId : page.zskFromId, userId(),
                             reasonTag(2, reason));
        outcomeDoc.set(written.main);
        // The posting control has no document yet if the split is also the shipment's first save.
        if (!m_posting.control().docId())
            m_posting.control().setDocId(written.main.id);
        overloadChildDoc = written.difference;
        barcode.set(written.main.barcode);
        localId.set(written.main.id);
        // The page now shows the capped shipment. bruttoAuto is set together with brutto so that
        // the cap does not look like a typed weight: at a maximum of 40000 both become 40000, and
        // with a tare of 15000 the net becomes 25000.
        bruttoAuto.set(*maximum);
        brutto.set(*maximum);
        netto.set(*maximum - tara.value().value_or(0));
    } else if (!outcomeDoc.value()) {
        OutcomeModel model = buildModel();
        try {
            // Adding the shipment and moving the numbering on belong together: if either fails,
            // both are undone, so a number is neither used up without a shipment nor left free
            // after one was stored with it. The model is captured by reference, so the new id is
            // in it afterwards.
            m_links.docs.repository().runInTransaction([&] {
                model.id = m_links.docs.repository().addDocOutcome(model);
                m_links.numbering.toNextNum(kindName(), model.docNum);
            });
        } catch (...) {
            // The numbering's lists may have moved inside the rolled-back transaction.
            m_links.numbering.reload();
            throw;
        }
        outcomeDoc.set(model);
        barcode.set(model.barcode);
        localId.set(model.id);
        m_posting.control().setDocId(model.id);
    } else {
        const OutcomeModel model = buildModel();
        // The correction helper returns the receipt and difference document only if it wrote them;
        // the page keeps its earlier copies otherwise.
        const OutcomeCorrection::Written written =
            m_correction.save(model, isAdminEdit.value(), overloadChildDoc ? std::optional(overloadChildDoc->id) : std::nullopt,
                              user, [&reason](int n) { return reasonTag(n, reason); });
        outcomeDoc.set(model);
        if (written.receipt)
            prodIncomeDoc = written.receipt;
        if (written.difference)
            overloadChildDoc = written.difference;
    }
    // A correction keeps the posting as it stands.
    if (!isAdminEdit.value())
        m_posting.control().change(m_posting.control().introduce.value().value_or(true));
    if (status.value() == S::closed || status.value() == S::receivingVSD)
        startShortSend();
    co_return true;
}

// Saves and closes the page. It asks for a valid status even during a correction, where
// onApplyTap() alone would let the save pass. The value true tells the opener that something was
// stored.
QCoro::Task<> DocsConcreteOutcomePageController::onSaveTap()
{
    if (!isStatusValid.value())
        co_return;
    const bool saved = co_await onApplyTap(QStringLiteral("onSaveTap"));
    // A save that ended gives true only on a page still open.
    if (saved)
        m_links.navigator.pop(QVariant(true));
}

void DocsConcreteOutcomePageController::runStatusChange(DocStatuses from, DocStatuses to)
{
    m_life.spawn(onStatusChanged(from, to));
}

// Carries out a status change: it asks the questions belonging to the target status, sets the
// status, and saves. A refused question puts the old status back, and a save that stores nothing
// does the same through putBack.
QCoro::Task<> DocsConcreteOutcomePageController::onStatusChanged(DocStatuses from, DocStatuses to)
{
    // Held until this coroutine ends, so the gate knows about the running change through every
    // dialog and save below.
    const StatusChangeGate::Hold running = m_statusGate.hold();
    // The page takes the new status only once the weigher has answered its
    // questions: until then it shows the status the shipment has stored.
    std::optional<double> maximum;
    if (isOverloadIncomingPair) {
        // Finishing the weights of an incoming pair splits them between its two documents and
        // closes the page. From any other status, the pair takes the common save at the end.
        if (from == S::inWork) {
            PageMessage question = outcomeQuestion(
                QStringLiteral("Вы точно хотите завершить заполнение веса?\r\nДокумент будет сохранен и свёрнут, а вес "
                               "будет разбит по составляющим документам!"));
            const bool yes = co_await m_life.guard(m_links.seams.dialogs.confirm(std::move(question)));
            if (!yes) {
                status.set(from);
                saveValidator();
                m_lifecycle.cancelDelayedSave();
                co_return;
            }
            // Set before saving, because buildModel() and apply() read the status from this field.
            // If the save fails, putBack returns it to the stored one.
            status.set(to);
            std::function<void()> putBack = [this, from] { keepStored(from); };
            const bool saved = co_await m_statusGate.store(
                onApplyTap(QStringLiteral("onStatusChanged :: isMergedOverloadingView = true")), std::move(putBack));
            if (saved)
                m_links.navigator.pop();
            co_return;
        }
        status.set(to);
    } else if (to == S::receivingVSD) {
        const OverloadFlow::Answer overload = co_await m_overload.ask(to);
        if (overload.refused) {
            status.set(from);
        } else {
            status.set(to);
            // The split is saved at once, so that it is in place before the certificate is asked
            // for. The outer maximum stays empty, and the common save at the end therefore does
            // not split a second time.
            if (overload.maximum) {
                saveValidator();
                QString reason = QStringLiteral("onStatusChanged :: DocStatuses.receivingVSD :: maxWeight = ")
                                 + outcome::realText(*overload.maximum);
                std::function<void()> putBack = [this, from] { keepStored(from); };
                co_await m_statusGate.store(onApplyTap(std::move(reason), overload.maximum), std::move(putBack));
            }
        }
        // Asks only while the shipment stands in Getting VSD.
        co_await firstAttemptToGetVsd();
    } else if (to == S::closed) {
        PageMessage question = outcomeQuestion(QStringLiteral("Вы точно хотите закрыть документ?"));
        if (co_await m_life.guard(m_links.seams.dialogs.confirm(std::move(question)))) {
            // The overload question comes only after the closing itself is confirmed. An accepted
            // maximum is not saved here but handed to the common save below.
            const OverloadFlow::Answer overload = co_await m_overload.ask(to);
            if (overload.refused) {
                status.set(from);
            } else {
                status.set(to);
                maximum = overload.maximum;
            }
            // With the certificate server unavailable, the certificates of a stored shipment are
            // closed together with it; a refusal above leaves the status different from closed and
            // skips this.
            if (status.value() == S::closed && isVsdServerUnavailable.value() && outcomeDoc.value())
                m_links.docs.closeCertificates(outcomeDoc.value()->id);
        } else {
            status.set(from);
        }
    } else {
        status.set(to);
    }
    // The status really reached, which equals from after a refusal. putBack then has nothing to
    // undo, although the save below still runs.
    const DocStatuses target = status.value();
    saveValidator();
    // The save that follows already includes the weights, so a pending delayed save is no longer
    // needed.
    m_lifecycle.cancelDelayedSave();
    std::function<void()> putBack = [this, target, from] {
        if (target != from)
            keepStored(from);
    };
    const bool saved =
        co_await m_statusGate.store(onApplyTap(QStringLiteral("onStatusChanged"), maximum), std::move(putBack));
    if (saved && status.value() == S::closed)
        m_lifecycle.startPoll();
}

void DocsConcreteOutcomePageController::keepStored(DocStatuses stored)
{
    // A change its save did not store leaves the shipment as stored, and the
    // page says so.
    if (!m_life.alive() || status.value() == stored)
        return;
    status.set(stored);
    saveValidator();
}

// One round of the poll: it rereads the stored shipment and its changes so that answers from the
// server appear on the page. It does nothing during a correction, where rereading would disturb
// the values being edited, and it leaves the page as it is if the shipment is no longer found.
QCoro::Task<> DocsConcreteOutcomePageController::refreshClosed()
{
    if (status.value() != S::closed || isAdminEdit.value() || !outcomeDoc.value())
        co_return;
    WpCollectionsRepository &repo = m_links.docs.repository();
    const qint64 id = outcomeDoc.value()->id;
    m_certificate.reread(*outcomeDoc.value(), isIncoming);
    const auto doc = repo.getDocOutcome(id);
    if (!doc)
        co_return;
    outcomeDoc.set(doc);
    serverId.set(doc->serverId);
    localId.set(doc->id);
    docError.set(doc->error);
    m_sendFailure.refresh();
    readModifications(*doc);
    checkRepaidWeightDifference();
    if (!isAdminEdit.value())
        m_posting.refresh(doc->id);
}

// ---------------------------------------------------------------- administration

QCoro::Task<> DocsConcreteOutcomePageController::onAdminEdit()
{
    // Starts a correction of a stored shipment once m_correction allows it. The poll is stopped
    // while the correction lasts, and the checks run again for the new mode.
    const auto &doc = outcomeDoc.value();
    if (!doc)
        co_return;
    if (!co_await m_correction.mayStart(*doc))
        co_return;
    isAdminEdit.set(true);
    m_lifecycle.stopPoll();
    saveValidator();
}

// Ends a correction. If the overload question is refused or the save fails, the correction mode
// stays on and the typed values remain for another try; only after a successful save does the poll
// resume.
QCoro::Task<> DocsConcreteOutcomePageController::onAdminSave()
{
    const bool allowed = co_await m_overload.correctionAllowed();
    if (!allowed)
        co_return;
    const bool saved = co_await onApplyTap(QStringLiteral("onAdminSave"));
    if (saved) {
        isAdminEdit.set(false);
        saveValidator();
        m_lifecycle.startPoll();
    }
}

// Withdraws a recorded deletion. A null result means that nothing was cleared, and the page then
// keeps its state and sets no flag.
QCoro::Task<> DocsConcreteOutcomePageController::adminClearModDel()
{
    const auto &doc = outcomeDoc.value();
    if (!doc)
        co_return;
    const std::optional<OutcomeModel> cleared = m_correction.clearDeletion(*doc, userId().value_or(-1));
    if (!cleared)
        co_return;
    outcomeDoc.set(cleared);
    isModDelCleared.set(true);
    co_return;
}

void DocsConcreteOutcomePageController::rootClearModUpdate()
{
    const auto &doc = outcomeDoc.value();
    if (doc && m_correction.clearUpdate(*doc))
        isModUpdateCleared.set(true);
}

// Passes both ids to the history page, since a shipment not yet sent has no server id; a missing
// id goes as an empty QVariant.
QCoro::Task<> DocsConcreteOutcomePageController::onHistoryTap()
{
    QVariantMap args;
    args.insert(QStringLiteral("docType"), QVariant::fromValue(IDocumentType(IDocumentType::outcome)));
    args.insert(QStringLiteral("docServerId"), serverId.value() ? QVariant(*serverId.value()) : QVariant());
    args.insert(QStringLiteral("docId"), localId.value() ? QVariant(*localId.value()) : QVariant());
    co_await m_life.guard(m_links.navigator.push(route::docChangeLog, RouteArgs(std::move(args))));
}

// Opens the other document of an overload in place of this page. The child of a merged incoming
// pair is not opened, because this page already shows both.
void DocsConcreteOutcomePageController::onOverloadTap(bool child)
{
    if (child && isOverloadIncomingPair)
        return;
    const std::optional<OutcomeModel> &partner = child ? overloadChildDoc : overloadParentDoc;
    if (!partner || !m_life.alive())
        return;
    DocOutcomePageOpt next;
    next.currentDocId = partner->id;
    if (outcomeTaskDoc)
        next.parentReestrDocId = outcomeTaskDoc->id;
    QVariantMap args;
    args.insert(QString::fromLatin1(DocOutcomePageOpt::kArgKey), QVariant::fromValue(next));
    // Popping this page destroys this controller: keep what the opening needs.
    Navigator &navigator = m_links.navigator;
    // Must be read before close() and pop(). The page is popped only if it is the top one, so
    // another page above it is not removed by mistake; the result false tells the opener that
    // nothing was saved, where onSaveTap() gives true.
    const bool onTop = navigator.currentController() == this;
    close();
    if (onTop)
        navigator.pop(QVariant(false));
    // Runs outside m_life, which has just ended. The navigator and arguments are passed as
    // parameters, so the coroutine does not touch this controller after the pop.
    runDetached([](Navigator &nav, RouteArgs routeArgs) -> QCoro::Task<> {
        co_await nav.push(route::docsConcreteOutcome, std::move(routeArgs));
    }(navigator, RouteArgs(std::move(args))));
}

QCoro::Task<> DocsConcreteOutcomePageController::onIncomeNumTap()
{
    if (!prodIncomeDoc)
        co_return;
    // Works on a copy, so the posting state worked out for the opened page does not change
    // prodIncomeDoc. The rule is the same as for the shipment in load().
    ProdIncomeModel receipt = *prodIncomeDoc;
    const auto posting = m_links.docs.repository().getModIntroduceFromDoc(receipt.id, IDocumentType::prodIncome);
    receipt.introduceStatus = posting && (posting->introduceDirection || !posting->sendingTimestamp);
    QVariantMap args;
    args.insert(QStringLiteral("prodIncomeDoc"), QVariant::fromValue(receipt));
    args.insert(QStringLiteral("inmoveDocTemplate"), QVariant());
    args.insert(QStringLiteral("prodIncomeDocTemplate"), QVariant());
    args.insert(QStringLiteral("prodOrder"), QVariant());
    co_await m_life.guard(m_links.navigator.push(route::docsConcreteProdIncome, RouteArgs(std::move(args))));
}

QCoro::Task<> DocsConcreteOutcomePageController::onDocDateTap()
{
    // Offers 31536000 seconds either side of the present document date. A new choice changes only
    // the page; buildModel() writes it with the next save.
    const DatePick pick{m_docDate, m_docDate.addSeconds(-kOutcomeDatePickRange),
                        m_docDate.addSeconds(kOutcomeDatePickRange)};
    const std::optional<DateTime> picked = co_await m_life.guard(m_links.seams.dialogs.pickDate(pick));
    if (!picked)
        co_return;
    m_docDate = *picked;
    updateDate();
}

QCoro::Task<> DocsConcreteOutcomePageController::onPrintTap()
{
    // Printing needs the id of a stored shipment, so an unsaved one prints nothing. The zone's
    // useLots setting is passed as null when there is no current zone.
    const auto &doc = outcomeDoc.value();
    if (!doc)
        co_return;
    const auto &wp = m_links.session.currentWp.value();
    PrintRequest request = outcome::waybillPrint(wp ? std::optional(wp->useLots) : std::nullopt, doc->id);
    QString log = QStringLiteral("DocsConcreteOutcomePage, print");
    co_await m_life.guard(printOrReport(m_links.seams.print, m_links.seams.dialogs, std::move(request), std::move(log)));
}

} // namespace vm
