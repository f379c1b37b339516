/*
 * Drives the page of one trip, from loading through editing, validation, saving, printing and
 * administration. load() fills the observable fields from a stored trip, from a template or from
 * defaults, and later changes go through selection handlers that end in saveValidator(). That
 * check turns the fields into a ReisCheckState and publishes which statuses and saves are allowed.
 * Saves pass through onApplyTap() and the lifecycle into applyNow(), where buildModel() folds the
 * fields into m_doc before the repository is written. After a trip is closed, a poll re-reads the
 * stored record, and m_life ends the page's waiting work when the page closes.
 */
#include "ui/page/docs_concrete_hreestr_reis/reis_page_controller.h"

#include "domain/model/mod/hreestr_reis_mod_dreestr_model.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/rfid/rfid_store.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/store_error.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/page/doc_core/doc_lifecycle.h"
#include "ui/page/doc_core/doc_rules.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/doc_core/page_print.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_rules.h"
#include "ui/router/routes.h"
#include "ui/widget/app_ed_form/app_store_controller.h"
#include "ui/widget/app_introduce_controller.h"
#include "ui/widget/session_lists.h"
#include "utils/clock.h"
#include "utils/date_format.h"
#include "utils/services.h"

#include <QLoggingCategory>
#include <QUuid>

namespace vm {

namespace {

// First half of the tag written with an updated trip. applyNow() adds the reason and a closing
// bracket, so a save by the button ends in "onApplyTap (onSaveTap)".
const QString kReisTagPrefix = QStringLiteral("docs_concrete_hreestr_reis_page_controller (0), onApplyTap (");
const QString kReisAdminClearTag = QStringLiteral("docs_concrete_hreestr_reis_page_controller (3), adminClearModDel");

// Scans the list in order and returns a copy of the first entry with the id. A missing id and an
// unknown id both give an empty result, so callers can pass optional fields straight from a model
// and hand the result to a setter.
template <typename Model, typename List>
std::optional<Model> reisFindById(const List &list, const std::optional<qint64> &id)
{
    if (!id)
        return std::nullopt;
    for (const Model &m : list) {
        if (m.id == *id)
            return m;
    }
    return std::nullopt;
}

template <typename Model>
std::optional<qint64> reisIdOf(const std::optional<Model> &m)
{
    return m ? std::optional<qint64>(m->id) : std::nullopt;
}

// A weight counts as automatic only while it equals the scale reading exactly. With a reading of
// 20.0, a value of 20.0 is automatic and 20.4 is manual; a value with no reading at all is manual
// too. No weight gives no type.
std::optional<InputType> reisWeightInputType(const std::optional<double> &value, const std::optional<double> &scale)
{
    if (!value)
        return std::nullopt;
    return value == scale ? InputType::automatic : InputType::manual;
}

// Builds the text put after a weight, for example " (kg)" for a unit whose code is "kg". A missing
// or unknown unit still gives " ()", so the result is never empty.
QString reisUnitSuffix(const WpStore &session, const std::optional<qint64> &dicmountId)
{
    if (dicmountId) {
        for (const DicmountModel &unit : session.dicmountList.value()) {
            if (unit.id == *dicmountId)
                return QStringLiteral(" (") + unit.dmcode + QLatin1Char(')');
        }
    }
    return QStringLiteral(" ()");
}

} // namespace

// The RFID store is the one link that may be absent: it is looked up with find(), and its users
// here test it for null before calling it. The other stores are taken with get() and used without
// a test.
ReisPageLinks ReisPageLinks::of(const RouteContext &context)
{
    const Services &s = context.services;
    return ReisPageLinks{s.get<WpStore>(),          s.get<WpDocsStore>(), s.get<WpSysStore>(),
                         s.find<RfidStore>(),       s.get<SettingsStore>(), PageSeams::of(context),
                         context.navigator};
}

ReisPageArgs ReisPageArgs::of(const RouteArgs &args)
{
    ReisPageArgs out;
    out.doc = args.model<HreestrReisModel>(QStringLiteral("hreestrReisDoc"));
    out.parentId = reisParentId(args.integer(QStringLiteral("parentId")));
    out.templateDoc = args.model<HreestrReisModel>(QStringLiteral("hreestrReisDocTemplate"));
    out.readonly = args.isTrue(QStringLiteral("readonly"));
    out.showTiket = args.integer(QStringLiteral("showTiket"));
    out.fromChLog = args.isTrue(QStringLiteral("fromChLog"));
    return out;
}

// The helpers get callbacks into this page rather than copies of its state, so they read the
// status, the mode and m_doc as they stand at the time of the call. The callbacks capture this,
// which ties the helpers to the lifetime of the page.
DocsConcreteHreestrReisPageController::DocsConcreteHreestrReisPageController(ReisPageLinks links, ReisPageArgs args)
    : m_links(links),
      m_life(links.seams.timers),
      m_registryMove(m_life, m_links.session, m_links.docs.repository()),
      m_tare(m_life,
             ReisTareChoice::Links{m_links.session, m_links.docs, m_links.settings, m_links.seams.clock,
                                   m_links.navigator},
             ReisTareChoice::Page{.vehicles = vehicles,
                                  .tara = tara,
                                  .taraScale = taraScale,
                                  .taraDate = taraDate,
                                  .statusOpen = [this] { return statusOpen(); },
                                  .everyEntry = [this] { return status.value() == DocStatuses::closed && m_isAdmin; },
                                  .checked = [this] { saveValidator(); }}),
      m_lots(m_links.session, m_links.settings,
             ReisLotChoice::Page{.boxMode = [this] { return boxMode(); },
                                 .chooseMaterial = [this](auto material) { onMaterialSelectedListener(std::move(material)); },
                                 .checked = [this] { saveValidator(); }}),
      m_lists(m_life, m_links.seams.dialogs,
              ReisListLink::Page{.lockDate = [this] { return m_doc ? m_doc->lockDate : std::nullopt; },
                                 .stopPoll = [this] { stopPoll(); },
                                 .startPoll = [this] { startPoll(); },
                                 .conGroupsChanged = [this] { nettoReloadFromAppMode1(); },
                                 .checked = [this] { saveValidator(); }}),
      m_args(std::move(args)),
      m_driverRegistry(m_links.docs.repository(), m_links.sys)
{
    // The user's rights are read once here. A change of user while the page is open does not alter
    // m_isAdmin or m_isSupport.
    const std::optional<PersonModel> &user = m_links.session.currentUser.value();
    m_isAdmin = user && user->signAdmin;
    m_isSupport = user && user->signSupport;
    m_doc = m_args.doc;
    // Stays true for the life of the page even after the first save gives the trip an id. Code
    // that needs to know whether the trip is stored tests m_doc instead.
    m_isCreation = !m_doc.has_value();

    DocPageLifecycle::Setup setup;
    // Takes the pending reason and force flag and puts the defaults back in the same step, an
    // empty reason and true. A request that arrives while this save is running therefore collects
    // its own values for the next one.
    setup.save = [this]() -> QCoro::Task<bool> {
        const QString reason = std::exchange(m_pendingReason, QString());
        const bool forced = std::exchange(m_pendingForced, true);
        return applyNow(reason, forced);
    };
    // Answers whether a delayed save may run and, when it may, also names the reason for it. The
    // force flag is left alone, so a delayed save is forced unless an unforced request is pending.
    setup.delayedSaveAllowed = [this] {
        if (status.value() == DocStatuses::closed)
            return false;
        m_pendingReason = QStringLiteral("onWeightChagneDelayedTimer");
        return true;
    };
    setup.editable = [this] { return EditState{readonly(), locked(), isAdminEdit.value()}.editable(); };
    setup.poll = [this] { return handleUpdateDocState(); };
    m_lifecycle = std::make_unique<DocPageLifecycle>(m_life, std::move(setup));

    if (m_links.rfid)
        m_rfidSubscription =
            m_links.rfid->subscribeData([this](const std::optional<RfidDataModel> &read) { onRfidListener(read); });

    // Opening or ending an edit in one of the lists changes what may be saved, so each of these
    // flags runs the check again.
    for (Obs<bool> *edit : {&isConGroupsEdit, &isTicketEdit, &isBoxEdit}) {
        m_subscriptions.push_back(edit->subscribe([this](bool) { saveValidator(); }));
    }
    m_subscriptions.push_back(status.subscribe([this](DocStatuses) { saveValidator(); }));
    // Comes last because loading uses the helpers, the subscriptions and the lifecycle set up
    // above.
    load();
}

DocsConcreteHreestrReisPageController::~DocsConcreteHreestrReisPageController()
{
    close();
}

// Polls only for a trip that was already closed when the page opened. A trip closed on this page
// gets its poll from onStatusChanged().
void DocsConcreteHreestrReisPageController::start()
{
    if (!m_isCreation && status.value() == DocStatuses::closed)
        startPoll();
}

// Runs once from onSaveTap() and again from the destructor, so each step must bear being repeated.
// The subscriptions go first, so that no reading or field change calls into the page while its
// life is ending.
void DocsConcreteHreestrReisPageController::close()
{
    m_rfidSubscription.reset();
    m_subscriptions.clear();
    m_life.end();
}

// ---- loading

void DocsConcreteHreestrReisPageController::load()
{
    // The lists are filled before any selection is restored, because loadTemplate() and
    // loadExisting() look the stored ids up in them.
    WpStore &s = m_links.session;
    transportList = s.transportList.value();
    trailerList = s.trailerList.value();
    m_lots.read();

    if (m_isCreation) {
        m_parentId = m_args.parentId;
        m_isTemplate = m_args.templateDoc.has_value();
        switchToBox.set(false);
    } else {
        // A trip without a local registry id is looked up under -1.
        parentHreestr.set(m_links.docs.repository().getDocHreestr(m_doc->parentLocalId.value_or(-1)));
        switchToBox.set(m_doc->switchToBox);
    }

    // Must follow the setting of switchToBox, since boxMode() reads it and box mode narrows the
    // fields on offer.
    m_lots.rebuild();
    harvPlanFilteredList.set(harvPlanList.value());

    // A new trip is not offered dismissed drivers, while an existing one keeps them in its list.
    // Drivers made here and not yet sent are added in both cases.
    for (const DriverModel &d : s.driverList.value()) {
        if (!m_isCreation || !d.dismissed)
            driverList.push_back(d);
    }
    for (const DriverModel &d : s.unsentNewDriverList.value())
        driverList.push_back(d);

    // Only funds that come from the field are offered. Restoring a trip or a template searches the
    // session's full list instead, so a stored fund outside this choice is still shown.
    for (const FondModel &f : s.fondList.value()) {
        if (f.isFromField)
            fondList.push_back(f);
    }
    // This default lasts only for a new trip without a template. The other two paths set the fund
    // again from their record, even to none.
    if (!fondList.empty())
        onFondSelectedListener(defaultReisFund(fondList, m_links.seams.clock.now().year()));

    // The store controller works directly on the page's own fields through these pointers. By the
    // time onSelectionChanged runs, prodOrderListRefresh() can read the new store from
    // selectedStore.
    AppStoreController::Setup store;
    store.onSelectionChanged = [this] {
        prodOrderListRefresh();
        saveValidator();
    };
    store.material = &selectedMaterial;
    store.partyAgn = &selectedAgn;
    store.partyFond = &selectedFond;
    store.selectedStore = &selectedStore;
    store.storeFilter = [](const StoreModel &st) { return st.harvIncome; };
    m_storeController = std::make_unique<AppStoreController>(SessionLists::of(s), stockBalanceOpener(m_links.navigator),
                                                             std::move(store));

    for (const AgnlistModel &a : s.agnList.value()) {
        if (!a.signCarrier)
            agnList.push_back(a);
    }

    // Both shared pointers are built from an empty owner, so they own nothing and delete nothing.
    // The document store and the clock must outlive m_introduce.
    IntroduceLinks introduce;
    introduce.docs = std::shared_ptr<WpDocsStore>(std::shared_ptr<void>(), &m_links.docs);
    introduce.currentUser = &s.currentUser;
    introduce.rewriting = &s.docsLoader().rewriting;
    introduce.clock = std::shared_ptr<const Clock>(std::shared_ptr<void>(), &m_links.seams.clock);
    introduce.shortSend = [this]() -> QCoro::Task<bool> {
        return m_links.session.docsShortSendingSynchronize(true);
    };
    introduce.refuse = [this](QString message) -> QCoro::Task<> { return m_links.seams.dialogs.attention(message); };
    // Yes becomes true and a refusal becomes an empty answer; false is never returned.
    introduce.ask = [this](IntroduceQuestion question) -> QCoro::Task<std::optional<bool>> {
        PageMessage m;
        m.title = question.title;
        m.text = question.text;
        const bool yes = co_await m_links.seams.dialogs.confirm(std::move(m));
        co_return yes ? std::optional<bool>(true) : std::nullopt;
    };

    const std::optional<WeightZoneModel> &wp = s.currentWp.value();
    // Both branches need m_storeController, which is why it is created above. A new trip with
    // exactly one store to choose from gets that store at once.
    if (m_isCreation) {
        if (m_storeController->storeList().size() == 1)
            m_storeController->onStoreSelected(m_storeController->storeList().front());
        // A new trip has no id to give yet. applyNow() supplies it through setDocId() after the
        // first insert.
        m_introduce = std::make_unique<AppIntroduceController>(std::move(introduce), std::nullopt,
                                                               IDocumentType::hreestrReis, std::nullopt);
        m_introduce->init(true);
        if (!m_args.templateDoc) {
            // Without a template the agent defaults to the owner of the current weighing point.
            // Carriers were left out of agnList, so an owner who is a carrier gives no default.
            m_tare.load();
            onAgnSelectedListener(reisFindById<AgnlistModel>(agnList, wp ? std::optional<qint64>(wp->agnId)
                                                                         : std::nullopt));
        } else {
            loadTemplate(*m_args.templateDoc);
        }
        m_dicmountStr = reisUnitSuffix(s, wp ? wp->dicmountId : std::nullopt);
        signNight.set(isNightShift(m_links.seams.clock.now()));
    } else {
        loadExisting(*m_doc);
        m_introduce = std::make_unique<AppIntroduceController>(std::move(introduce), m_doc->id,
                                                               IDocumentType::hreestrReis, m_doc->lockDate);
        m_introduce->init(m_doc->introduceStatus);
    }
    // The start flag limits this to the weight comment, the date texts and the check, so opening a
    // page never triggers a save.
    m_life.spawn(onWeightChanged(true));
    statusList.set(reisStatusList(status.value()));
    saveValidator();
}

// Copies the choices of an earlier trip into a new one: driver, vehicles, lot, agent, fund and box
// switch. Its gross and net weights, dates and status are not taken over.
void DocsConcreteHreestrReisPageController::loadTemplate(const HreestrReisModel &templ)
{
    WpStore &s = m_links.session;
    // Looks among the server's drivers first and then among those made here and not yet sent, each
    // by its own kind of id.
    std::optional<DriverModel> driver = reisFindById<DriverModel>(s.driverList.value(), templ.driverId);
    if (!driver)
        driver = reisFindById<DriverModel>(s.unsentNewDriverList.value(), templ.driverLocalId);
    // Passing false keeps m_tare out of it: this is a restored value, not a choice by the weigher.
    // The vehicles below are set directly for the same reason.
    onDriverSelected(driver, false);
    vehicles.transport.set(reisFindById<TechModel>(transportList, templ.transportId));
    vehicles.trailer.set(reisFindById<TechModel>(trailerList, templ.trailerId));
    const DocsSettingsModel docs = m_links.settings.docs();
    // The template's tare entry is reused only with both settings on, and only if the freshly
    // loaded list still offers it.
    if (docs.ppuAutomatTara && docs.ppuTara) {
        m_tare.load();
        if (auto entry = reisFindById<TaraModel>(taraList.value(), templ.taraLocalId))
            m_tare.select(entry, false);
    }
    onHarvLotSelected(reisFindById<HarvLotModel>(harvLotList, templ.harvLotId));
    onAgnSelectedListener(reisFindById<AgnlistModel>(agnList, templ.partyAgnId));
    onFondSelectedListener(reisFindById<FondModel>(s.fondList.value(), templ.partyFondId));
    // switchToBox is false at this point, so the lots are rebuilt only when the template used
    // boxes.
    onSwitchToBoxChanged(templ.switchToBox);
}

// Restores the fields of a stored trip. Several steps depend on earlier ones: the weight comment
// check needs the weights and their scale readings, and the production order needs the store,
// agent and fund.
void DocsConcreteHreestrReisPageController::loadExisting(const HreestrReisModel &doc)
{
    WpStore &s = m_links.session;
    WpCollectionsRepository &repo = m_links.docs.repository();
    barcodeText.set(doc.barcode);
    docServerId.set(doc.serverId);
    docId.set(doc.id);
    // The qualifier is needed because the member of the same name hides the free function here.
    isOlderThanDay = vm::isOlderThanDay(doc.createTimestamp, m_links.seams.clock.now());
    status.set(doc.status);
    isNotClosed.set(doc.status != DocStatuses::closed);
    isLaboratory.set(doc.status == DocStatuses::laboratory);
    docError.set(doc.error);
    isDeleted.set(doc.signDel);
    // Must come after isDeleted is set from the record, since readErrors() raises that flag when a
    // deletion is waiting and never lowers it.
    readErrors();

    vehicles.transport.set(reisFindById<TechModel>(transportList, doc.transportId));
    vehicles.trailer.set(reisFindById<TechModel>(trailerList, doc.trailerId));
    // The server's driver when known, else the one made here: a miss by
    // server id never drops the driver found by local id.
    const std::optional<DriverModel> byLocal = reisFindById<DriverModel>(s.unsentNewDriverList.value(), doc.driverLocalId);
    const std::optional<DriverModel> byServer = reisFindById<DriverModel>(s.driverList.value(), doc.driverId);
    onDriverSelected(byServer ? byServer : byLocal, false);
    // Rebuilds which ids came from a tag. An automatic entry with id 17 gives 17, an automatic
    // entry without an id gives -1, and any other entry gives nothing, so automatic input stays
    // distinct from manual even when the id is missing.
    const auto autoId = [](const std::optional<InputType> &type, const std::optional<qint64> &id) {
        return type == InputType::automatic ? std::optional<qint64>(id.value_or(-1)) : std::nullopt;
    };
    vehicles.rfidTransportId = autoId(doc.transportInputType, doc.transportId);
    vehicles.rfidTrailerId = autoId(doc.trailerInputType, doc.trailerId);
    vehicles.rfidDriverId = autoId(doc.driverInputType, doc.driverId ? doc.driverId : doc.driverLocalId);

    m_dicmountStr = reisUnitSuffix(s, doc.dicmountId);
    brutto.set(doc.brutto);
    tara.set(doc.tara);
    netto.set(doc.netto);
    // The scale reading is rebuilt from the input type. An automatic 20.5 sets both values to
    // 20.5, so the next save finds them equal and writes automatic again. A manual weight leaves
    // the reading empty and therefore stays manual.
    bruttoScale.set(doc.bruttoInputType == InputType::automatic ? doc.brutto : std::nullopt);
    taraScale.set(doc.taraInputType == InputType::automatic ? doc.tara : std::nullopt);
    // The comment and its author are restored before the check, which clears both when neither
    // weight was changed by hand.
    weightComment.set(doc.weightComment);
    chUserWeightCommentId = doc.chUserWeightCommentId;
    weightCommentCheck();

    onMaterialSelectedListener(reisFindById<MaterialModel>(materialList, doc.materialId));
    onHarvLotSelected(reisFindById<HarvLotModel>(harvLotList, doc.harvLotId));
    // Set a second time after the lot has been chosen, so that the material stored with the trip
    // has the last word. A trip without a material keeps whatever is selected by then.
    if (doc.materialId)
        selectedMaterial.set(reisFindById<MaterialModel>(materialList, doc.materialId));
    onAgnSelectedListener(reisFindById<AgnlistModel>(agnList, doc.partyAgnId));
    onFondSelectedListener(reisFindById<FondModel>(s.fondList.value(), doc.partyFondId));
    m_storeController->onStoreSelected(reisFindById<StoreModel>(m_storeController->storeList(), doc.storageId));
    signNight.set(doc.signNight);

    m_tare.load();
    // Searched in the repository's full list of tare entries rather than in the offered taraList,
    // so the entry used by an older trip can still be found.
    selectedTara.set(reisFindById<TaraModel>(repo.getDocTaraAllList(), doc.taraLocalId));
    bruttoDate.set(doc.bruttoDate);
    taraDate.set(doc.taraDate);
    // An absent list means that the store takes no production orders, and then there is nothing to
    // restore.
    if (prodOrderList.value())
        selectedProdOrder.set(reisFindById<ProdOrderModel>(*prodOrderList.value(), doc.prodOrderId));
}

// Gathers the errors of the trip and of the changes waiting to be sent. It reads m_doc->id without
// a test, so the trip must be stored. Both the first load and each poll call it, and an error that
// has gone is cleared because every field is written again.
void DocsConcreteHreestrReisPageController::readErrors()
{
    m_sendFailure.refresh();
    WpCollectionsRepository &repo = m_links.docs.repository();
    const qint64 id = m_doc->id;
    const auto update = repo.getModDocUpdateFromDoc(id, IDocumentType::hreestrReis);
    modUpdateError.set(update ? update->error : std::nullopt);
    const auto del = repo.getModDocDeleteFromDoc(id, IDocumentType::hreestrReis);
    // A waiting deletion marks the trip as deleted even while the record itself does not say so
    // yet.
    if (del)
        isDeleted.set(true);
    modDeleteError.set(del ? del->error : std::nullopt);
    const auto introduce = repo.getModIntroduceFromDoc(id, IDocumentType::hreestrReis);
    modIntroduceError.set(introduce ? introduce->error : std::nullopt);
    const auto link = repo.getModHreestrReisModDreestrFromPpu(id);
    modDreestrError.set(link ? link->error : std::nullopt);
}

// ---- the trip as the lists see it

bool DocsConcreteHreestrReisPageController::mode1() const
{
    return m_links.settings.global().appMode.contains(AppModes::conGroups);
}

bool DocsConcreteHreestrReisPageController::mode3() const
{
    return m_links.settings.global().appMode.contains(AppModes::mixedCargoShape);
}

// Boxes are in use either because the weighing point works with lots, whatever the switch says, or
// because the mixed cargo mode is on and the weigher has turned the switch on.
bool DocsConcreteHreestrReisPageController::boxMode() const
{
    const std::optional<WeightZoneModel> &wp = m_links.session.currentWp.value();
    return (wp && wp->useLots) || (mode3() && switchToBox.value());
}

// Weighings and unloadings exclude each other by mode1(). The boxes tab is decided separately and
// can appear beside either.
bool DocsConcreteHreestrReisPageController::shows(ReisTab tab) const
{
    switch (tab) {
    case ReisTab::weighings:
        return mode1();
    case ReisTab::unloadings:
        return !mode1();
    case ReisTab::boxes:
        return boxMode();
    }
    return false;
}

// A change in the lists can alter the totals of the stored trip, so net and tare are read back
// from the repository before the dependent values are worked out.
QCoro::Task<> DocsConcreteHreestrReisPageController::reloadAfterListChange()
{
    if (m_doc) {
        if (const auto stored = m_links.docs.repository().getDocHreestrReis(m_doc->id)) {
            netto.set(stored->netto);
            tara.set(stored->tara);
        }
    }
    nettoReloadFromAppMode1();
    saveValidator();
    co_return;
}

// ---- getters

bool DocsConcreteHreestrReisPageController::locked() const
{
    // A trip that has not been saved cannot be locked. A stored one is judged by its lock date,
    // its creation time and the current site.
    if (!m_doc)
        return false;
    return docLock(hreestrReisPolicy(), m_doc->lockDate, m_doc->createTimestamp, m_links.session.currentZsk.value())
        .locked;
}

// The lock outranks everything, including administrator rights. Next, a user with neither the
// document right nor administrator rights may only read. The page argument counts only for those
// who remain.
bool DocsConcreteHreestrReisPageController::readonly() const
{
    if (locked())
        return true;
    const std::optional<PersonModel> &user = m_links.session.currentUser.value();
    if ((user && user->signDocs) || m_isAdmin)
        return m_args.readonly;
    return true;
}

// Covers a registry that is locked itself as well as one whose shift date falls under the lock
// rules. With no registry loaded the answer is false.
bool DocsConcreteHreestrReisPageController::parentLocked() const
{
    const std::optional<HreestrModel> &parent = parentHreestr.value();
    if (!parent)
        return false;
    if (parent->locked)
        return true;
    return docLock(hreestrReisPolicy(), std::nullopt, parent->whiftDate, m_links.session.currentZsk.value()).locked;
}

bool DocsConcreteHreestrReisPageController::isMainDriverTtn() const
{
    return m_links.settings.docs().isMainDriverTtn;
}

bool DocsConcreteHreestrReisPageController::rfidEnabled() const
{
    return m_links.rfid && m_links.settings.rfid().enabled;
}

// The order of the calls is the order of the lines shown. Both an absent and an empty text are
// skipped.
std::vector<DocErrorLine> DocsConcreteHreestrReisPageController::errorLines() const
{
    std::vector<DocErrorLine> lines;
    const auto add = [&lines](DocErrorKind kind, const std::optional<QString> &text) {
        if (text && !text->isEmpty())
            lines.push_back({kind, *text});
    };
    add(DocErrorKind::document, docError.value());
    add(DocErrorKind::sending, sendError.value());
    add(DocErrorKind::deletion, modDeleteError.value());
    add(DocErrorKind::correction, modUpdateError.value());
    add(DocErrorKind::introduce, modIntroduceError.value());
    add(DocErrorKind::driverRegistry, modDreestrError.value());
    return lines;
}

qint64 DocsConcreteHreestrReisPageController::userId() const
{
    const std::optional<PersonModel> &user = m_links.session.currentUser.value();
    return user && user->userId ? *user->userId : -1;
}

// ---- field selections

bool DocsConcreteHreestrReisPageController::statusOpen() const
{
    return status.value() == DocStatuses::draft || status.value() == DocStatuses::inWork;
}

// Values read from tags go through the same handlers as a choice by hand. The driver is passed
// with true, so m_tare learns of the change.
void DocsConcreteHreestrReisPageController::onRfidListener(const std::optional<RfidDataModel> &read)
{
    vehicles.applyRead(read, {[this](auto t) { onTransportSelected(std::move(t)); },
                              [this](auto t) { onTrailerSelected(std::move(t)); },
                              [this](auto d) { onDriverSelected(std::move(d), true); }});
}

QCoro::Task<> DocsConcreteHreestrReisPageController::onRfidLoadingTap()
{
    if (!m_links.rfid)
        co_return;
    co_await m_life.guard(m_links.rfid->getLastData());
}

void DocsConcreteHreestrReisPageController::onTransportSelected(std::optional<TechModel> transport)
{
    // m_tare is told while vehicles still holds the previous transport. Setting the field first
    // would take the old value away from it.
    m_tare.transportChanging(transport);
    vehicles.transport.set(std::move(transport));
    saveValidator();
}

void DocsConcreteHreestrReisPageController::onTrailerSelected(std::optional<TechModel> trailer)
{
    m_tare.trailerChanging(trailer);
    vehicles.trailer.set(std::move(trailer));
    saveValidator();
}

// isAction tells a real choice from a restored one; only a real choice is reported to m_tare, and
// before the field changes.
void DocsConcreteHreestrReisPageController::onDriverSelected(std::optional<DriverModel> driver, bool isAction)
{
    if (isAction)
        m_tare.driverChanging(driver);
    const std::optional<WeightZoneModel> &wp = m_links.session.currentWp.value();
    // A driver is foreign when his agent differs from the point's owner, or when no point is
    // chosen. No driver is never foreign. The value is worked out before the driver is moved away
    // below.
    isForeignDriver.set(driver && (!wp || driver->agnId != std::optional<qint64>(wp->agnId)));
    vehicles.driver.set(std::move(driver));
    saveValidator();
}

std::vector<DriverModel> DocsConcreteHreestrReisPageController::onDriverFind(const QString &text) const
{
    return drivers::search(driverList, text);
}

QString DocsConcreteHreestrReisPageController::getDriverSubString(const std::optional<DriverModel> &driver) const
{
    return drivers::subtitle(driver, m_links.session.agnList.value());
}

void DocsConcreteHreestrReisPageController::onAgnSelectedListener(std::optional<AgnlistModel> agent)
{
    // Foreign unless it is the point's own owner (none counts as the same when the point has none).
    const std::optional<WeightZoneModel> &wp = m_links.session.currentWp.value();
    // With both present the ids decide. An agent without a point, or a point without an agent,
    // counts as foreign because the two flags differ; neither present counts as the same.
    isForeignAgn.set(agent && wp ? agent->id != wp->agnId : bool(agent) != bool(wp));
    selectedAgn.set(std::move(agent));
    prodOrderListRefresh();
    saveValidator();
}

void DocsConcreteHreestrReisPageController::onFondSelectedListener(std::optional<FondModel> fund)
{
    selectedFond.set(std::move(fund));
    prodOrderListRefresh();
    saveValidator();
}

// Rebuilds the production orders for the chosen store, agent and fund. An absent list and an empty
// one mean different things: absent says that orders do not apply to this store, empty says that
// they do but none fits. checkState() passes this difference on to the validation.
void DocsConcreteHreestrReisPageController::prodOrderListRefresh()
{
    const std::optional<StoreModel> &store = selectedStore.value();
    if (!store || !store->inType) {
        prodOrderList.set(std::nullopt);
        selectedProdOrder.set(std::nullopt);
        return;
    }
    // Uses the status of m_doc, not the one shown on the page. Until a close has been saved the
    // list keeps its limit on the order status; afterwards orders of any status are listed.
    const bool closed = m_doc && m_doc->status == DocStatuses::closed;
    std::vector<ProdOrderModel> orders;
    for (const ProdOrderModel &o : m_links.session.prodOrderList.value()) {
        if (o.agnId == reisIdOf(selectedAgn.value()) && o.fondId == reisIdOf(selectedFond.value())
            && (closed || o.orderStatus == 1))
            orders.push_back(o);
    }
    prodOrderList.set(std::move(orders));
}

void DocsConcreteHreestrReisPageController::onProdOrderSelected(std::optional<ProdOrderModel> order)
{
    selectedProdOrder.set(std::move(order));
    saveValidator();
}

void DocsConcreteHreestrReisPageController::onMaterialSelectedListener(std::optional<MaterialModel> material)
{
    selectedMaterial.set(std::move(material));
    saveValidator();
}

void DocsConcreteHreestrReisPageController::onSignNightChanged(bool value)
{
    signNight.set(value);
}

void DocsConcreteHreestrReisPageController::onSwitchToBoxChanged(bool value)
{
    if (value != switchToBox.value()) {
        switchToBox.set(value);
        // Box mode offers only the fields that have lots; leaving it offers all plans again.
        m_lots.rebuild();
    }
    saveValidator();
}

// Keeps the comment together with the id of the user who last changed it. In the weighings mode
// the trip has no such comment and the call does nothing.
void DocsConcreteHreestrReisPageController::onWeightCommentChanged(const QString &text)
{
    if (mode1())
        return;
    // Outer spaces do not count: "  wet " is kept as "wet", and a text of spaces alone becomes no
    // comment.
    const QString trimmed = text.trimmed();
    const std::optional<QString> value = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    if (!isWeightCommentNeed.value()) {
        weightComment.set(std::nullopt);
        chUserWeightCommentId.reset();
        return;
    }
    // Leaving here when the text is the same keeps the earlier author; otherwise a mere visit to
    // the field would put the current user's name on it.
    if (value == weightComment.value())
        return;
    weightComment.set(value);
    const std::optional<PersonModel> &user = m_links.session.currentUser.value();
    chUserWeightCommentId = user ? std::optional<qint64>(user->id) : std::nullopt;
    saveValidator();
}

// The comment check runs first because the validation reads its result. The save is a forced one,
// which leaves the posting choice untouched.
QCoro::Task<> DocsConcreteHreestrReisPageController::onWeighingChanged()
{
    weightCommentCheck();
    saveValidator();
    const QString reason = QStringLiteral("onWeighingChanged");
    co_await onApplyTap(reason, true);
}

// ---- validation

ReisCheckState DocsConcreteHreestrReisPageController::checkState() const
{
    // Copies the page into plain values, so reisValidation() can judge it without access to the
    // page. Most choices are reduced to whether they are present.
    ReisCheckState s;
    s.brutto = brutto.value();
    s.tara = tara.value();
    s.netto = netto.value();
    s.transport = vehicles.transport.value().has_value();
    s.driver = vehicles.driver.value().has_value();
    s.material = selectedMaterial.value().has_value();
    s.agent = selectedAgn.value().has_value();
    s.fund = selectedFond.value().has_value();
    s.store = selectedStore.value().has_value();
    s.weightCommentNeed = isWeightCommentNeed.value();
    s.weightComment = weightComment.value().has_value();
    s.adminEdit = isAdminEdit.value();
    s.mode1 = mode1();
    s.boxMode = boxMode();
    s.tickets = int(ticketList.value().size());
    for (const HreestrBoxModel &box : boxList)
        s.boxWeights.append(box.weight);
    s.fieldsMismatch = isFieldsMismatch.value();
    s.firstConGroups = int(firstConGroups.size());
    s.prodOrderList = prodOrderList.value().has_value();
    s.prodOrder = selectedProdOrder.value().has_value();
    return s;
}

// Recomputes everything that depends on the fields, and is called after nearly every change. Early
// in load() there is no m_storeController yet, so the calls made by the first setters return at
// once.
void DocsConcreteHreestrReisPageController::saveValidator()
{
    // The view's lists report their rows after their own reads, which may
    // end after the page has closed: a closed page checks nothing.
    if (!m_life.alive() || !m_storeController)
        return;
    // One validation result feeds three outputs: the statuses that cannot be chosen, the reasons
    // shown on the buttons, and whether the trip can be saved in its present status.
    const DocValidation v = reisValidation(checkState(), status.value(), locked());
    disabledStatusList.set(v.disabled);
    statusButtonTooltips.set(v.rows);
    isSaveEnabled.set(v.statusValid);
    const bool laboratory = status.value() == DocStatuses::laboratory;
    const bool open = !readonly();
    m_lists.updateEditable(open, laboratory);
    firedPrintedCheck();
}

// A trip that has not been stored has no positive id and cannot be in a driver registry, so
// isPrinted keeps its value.
void DocsConcreteHreestrReisPageController::firedPrintedCheck()
{
    if (!m_doc || m_doc->id <= 0)
        return;
    isPrinted.set(m_driverRegistry.printed(m_doc->id));
}

// ---- weights

void DocsConcreteHreestrReisPageController::weightCommentCheck()
{
    // Mechanical scales give no reading to compare with, and the weighings mode keeps no comment
    // on the trip. Both leave the present comment as it is.
    if (m_links.settings.weighing().platform == WeighingPlatform::mechanical || mode1())
        return;
    // A missing weight counts as unchanged. With a reading of 20.0, entering 20.4 makes a comment
    // necessary; going back to 20.0 removes the need and also clears the comment and its author.
    const bool bruttoAuto = !brutto.value() || brutto.value() == bruttoScale.value();
    const bool taraAuto = !tara.value() || tara.value() == taraScale.value();
    if (bruttoAuto && taraAuto) {
        isWeightCommentNeed.set(false);
        weightComment.set(std::nullopt);
        chUserWeightCommentId.reset();
    } else {
        isWeightCommentNeed.set(true);
    }
}

void DocsConcreteHreestrReisPageController::updateDateTexts()
{
    std::optional<DateTime> gross = bruttoDate.value();
    // A closed trip shows the gross date it was stored with, the same one that buildModel() keeps
    // for it.
    if (status.value() == DocStatuses::closed && m_doc && m_doc->bruttoDate)
        gross = m_doc->bruttoDate;
    bruttoDateText.set(gross ? kDateTimeFormatter.format(*gross) : QString());
    taraDateText.set(taraDate.value() ? kDateTimeFormatter.format(*taraDate.value()) : QString());
}

// Refreshes the net weight and the weight of the last group in the weighings mode; in other modes
// and for an unsaved trip it does nothing. The net weight is taken from the stored trip, not
// computed here, and is empty while gross or tare is missing.
void DocsConcreteHreestrReisPageController::nettoReloadFromAppMode1()
{
    if (!m_doc || !mode1())
        return;
    if (!brutto.value() || !tara.value()) {
        netto.set(std::nullopt);
    } else {
        const auto stored = m_links.docs.repository().getDocHreestrReis(m_doc->id);
        netto.set(stored ? stored->netto : std::nullopt);
    }
    // The counter gets a new value on each reload, so its listeners can react even when the net
    // weight came out the same.
    nettoReloadNotifier.set(nettoReloadNotifier.value() + 1);
    std::vector<std::optional<double>> gross;
    for (const HreestrConGroupModel &g : lastConGroups)
        gross.push_back(g.brutto);
    conGroupWeight.set(reisConGroupWeight(tara.value(), gross));
}

// Brings the page up to date after a weight has changed and then decides on a save. With a net
// weight present the save is delayed, so several quick changes can end in one write. Without one,
// only the weighings mode saves, and it does so at once.
QCoro::Task<> DocsConcreteHreestrReisPageController::onWeightChanged(bool isStart)
{
    // Must precede saveValidator(), which reads isWeightCommentNeed.
    weightCommentCheck();
    updateDateTexts();
    saveValidator();
    if (isStart)
        co_return;
    if (status.value() == DocStatuses::closed)
        co_return;
    if (netto.value()) {
        m_lifecycle->weightChanged();
        co_return;
    }
    if (mode1()) {
        const QString reason = QStringLiteral("onWeightChanged");
        co_await onApplyTap(reason, true);
    }
}

bool DocsConcreteHreestrReisPageController::isDelayedSavePending() const
{
    return m_lifecycle->isDelayedSavePending();
}

// ---- saving

QCoro::Task<bool> DocsConcreteHreestrReisPageController::onApplyTap(QString reason, bool forced)
{
    // A closed page saves nothing: the lifecycle refuses it.
    m_pendingReason = reason;
    // Force survives only if every request waiting for the same save asks for it. With one
    // unforced request pending, a forced one gives true && false, so the save stays unforced and
    // the posting choice is still handled.
    m_pendingForced = m_pendingForced && forced;
    const bool saved = co_await m_lifecycle->save();
    // A save refused before it ran leaves nothing pending for the next one.
    if (!m_lifecycle->isSaving()) {
        m_pendingForced = true;
        m_pendingReason.clear();
    }
    co_return saved;
}

// Turns the fields of the page into a record to store. An existing trip starts as a copy of m_doc,
// so values the page does not show, such as the server id and the barcode, are kept. A new trip
// needs both a registry and a weighing point and throws a StoreError without them.
HreestrReisModel DocsConcreteHreestrReisPageController::buildModel(const std::optional<HreestrModel> &registry) const
{
    WpStore &s = m_links.session;
    const std::optional<DriverModel> &driver = vehicles.driver.value();
    const auto &known = s.driverList.value();
    // Compares whole drivers, not ids alone, with the server's list. The answer decides how
    // reisDriverIds() spreads the id over the server field and the local one.
    const bool isKnown = driver && std::find(known.begin(), known.end(), *driver) != known.end();
    const ReisDriverIds ids = reisDriverIds(reisIdOf(driver), isKnown);

    HreestrReisModel m;
    if (m_doc) {
        m = *m_doc;
        // A correction by an administrator drops the old error; an ordinary save keeps it.
        m.error = isAdminEdit.value() ? std::nullopt : m_doc->error;
    } else {
        const std::optional<WeightZoneModel> &wp = s.currentWp.value();
        if (!registry)
            throw StoreError(QStringLiteral("Реестр весовщика не найден"));
        if (!wp)
            throw StoreError(QStringLiteral("Весовая не выбрана"));
        // Marks the record as not stored. applyNow() replaces it with the id returned by the
        // insert.
        m.id = -1;
        QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (guid.isEmpty())
            guid = QStringLiteral("00000000-0000-0000-0000-000000000000");
        m.barcode = guid;
        m.zskId = registry->zskId;
        m.jurpersonId = wp->jurpersonId;
        // The server id of the registry can still be empty here. The local id set beside it is
        // what later saves use to find the registry again.
        m.parentId = registry->serverId;
        m.parentLocalId = m_parentId;
        m.dicmountId = wp->dicmountId.value_or(0);
        m.lockDate = std::nullopt;
        m.createTimestamp = m_links.seams.clock.now();
        m.wpId = m_links.settings.global().wpId;
        m.error = std::nullopt;
        m.dreestrId = std::nullopt;
        m.dreestrLocalId = std::nullopt;
    }
    m.status = status.value();
    m.partyFondId = reisIdOf(selectedFond.value());
    m.partyAgnId = reisIdOf(selectedAgn.value());
    m.transportId = reisIdOf(vehicles.transport.value());
    m.trailerId = reisIdOf(vehicles.trailer.value());
    m.transportInputType = vehicles.transportInputType();
    m.trailerInputType = vehicles.trailerInputType();
    m.driverInputType = vehicles.driverInputType();
    m.driverId = ids.driverId;
    m.driverLocalId = ids.driverLocalId;
    m.storageId = reisIdOf(selectedStore.value());
    m.brutto = brutto.value();
    m.bruttoInputType = reisWeightInputType(brutto.value(), bruttoScale.value());
    // Once a closed trip has a gross date, later saves keep it, whatever bruttoDate holds by then.
    m.bruttoDate = (m_doc && status.value() == DocStatuses::closed && m_doc->bruttoDate) ? m_doc->bruttoDate
                                                                                          : bruttoDate.value();
    m.taraLocalId = reisIdOf(selectedTara.value());
    m.tara = tara.value();
    m.taraInputType = reisWeightInputType(tara.value(), taraScale.value());
    // A chosen tare entry brings its own weighing time, which takes the place of the page's tare
    // date.
    m.taraDate = selectedTara.value() ? std::optional<DateTime>(selectedTara.value()->wDate) : taraDate.value();
    m.netto = netto.value();
    m.materialId = reisIdOf(selectedMaterial.value());
    m.harvLotId = reisIdOf(selectedHarvLot.value());
    m.prodOrderId = reisIdOf(selectedProdOrder.value());
    // Every save writes this as false, whatever the copied record held. The posting choice is
    // handled after the write, through m_introduce in applyNow().
    m.introduceStatus = false;
    m.signNight = signNight.value();
    m.switchToBox = switchToBox.value();
    m.signDel = false;
    m.weightComment = weightComment.value();
    m.chUserWeightCommentId = chUserWeightCommentId;
    m.partyId = std::nullopt;
    m.cellToId = std::nullopt;
    m.introduceTimestamp = std::nullopt;
    m.changeTimestamp = std::nullopt;
    return m;
}

// Does the actual save: check, weight corrections, insert or update, lists, then sending. It
// returns false when the save is not allowed and nothing was written, and it throws when the write
// failed, after showing the failure.
QCoro::Task<bool> DocsConcreteHreestrReisPageController::applyNow(QString reason, bool forced)
{
    // Refreshes isSaveEnabled, on which the next decision rests.
    saveValidator();
    if (!reisApplyAllowed(forced, isSaveEnabled.value(), isTicketEdit.value(), status.value())) {
        // Nothing written: the caller must not act as after a save.
        nettoReloadFromAppMode1();
        saveValidator();
        co_return false;
    }
    // C++ does not allow co_await inside a catch handler, so the exception is kept here and its
    // dialog is shown after the try block.
    std::exception_ptr failure;
    try {
        WpCollectionsRepository &repo = m_links.docs.repository();
        // Records a weight that differs from its scale reading: a reading of 20.0 and a value of
        // 20.4 give tWeight 20.0 and chWeight 20.4. Equal values, or a missing value or reading,
        // record nothing. A missing weighing time throws, which stops the save before the trip is
        // written.
        const auto correction = [this](const std::optional<double> &value, const std::optional<double> &scale,
                                       const std::optional<DateTime> &when) {
            if (!value || !scale || *value == *scale)
                return;
            if (!when)
                throw StoreError(QStringLiteral("Не указано время взвешивания"));
            WeightCorrectionModel c;
            c.id = -1;
            c.tWeight = *scale;
            c.chWeight = *value;
            c.saveTimestamp = *when;
            m_links.docs.addWeightCorrection(c);
        };
        correction(brutto.value(), bruttoScale.value(), bruttoDate.value());
        correction(tara.value(), taraScale.value(), taraDate.value());

        const QList<HreestrModel> registries = repo.getDocHreestrList();
        if (!m_doc) {
            std::optional<HreestrModel> registry = reisFindById<HreestrModel>(registries, std::optional(m_parentId));
            HreestrReisModel model = buildModel(registry);
            // The id goes into the model before it becomes m_doc. From then on m_doc is set, so
            // the next save takes the update path instead of inserting a second trip.
            model.id = repo.addDocHreestrReis(model);
            m_doc = model;
            barcodeText.set(model.barcode);
            docId.set(model.id);
            // From now on the posting choice is the stored trip's.
            if (m_introduce)
                m_introduce->setDocId(model.id);
        } else {
            std::optional<HreestrModel> registry = reisFindById<HreestrModel>(registries, m_doc->parentLocalId);
            // Sending can change the stored trip while the page is open. Its server id, sending
            // time and driver registry links are taken from the repository, so that the page's
            // older copy does not overwrite them.
            const auto stored = repo.getDocHreestrReis(m_doc->id);
            HreestrReisModel doc = *m_doc;
            doc.serverId = stored ? stored->serverId : std::nullopt;
            doc.sendingTimestamp = stored ? stored->sendingTimestamp : std::nullopt;
            doc.parentId = registry ? registry->serverId : std::nullopt;
            doc.dreestrId = stored ? stored->dreestrId : std::nullopt;
            doc.dreestrLocalId = stored ? stored->dreestrLocalId : std::nullopt;
            const HreestrReisModel before = *m_doc;
            // buildModel() starts from m_doc, so the refreshed values must be in place before it
            // is called.
            m_doc = doc;
            HreestrReisModel model = buildModel(registry);
            // Only a correction by an administrator can loosen the tie to the driver registry. The
            // earlier record is passed along so the two can be compared.
            if (isAdminEdit.value())
                m_driverRegistry.detachOnCorrection(model, before, isHreestrChanged);
            m_doc = model;
            m_links.docs.updateDocHreestrReis(model, true, userId(), kReisTagPrefix + reason + QLatin1Char(')'));
        }
        if (status.value() == DocStatuses::closed) {
            // The page is now what the closed trip reopened is: the store and
            // the production order are no longer chosen here.
            isLaboratory.set(false);
            isNotClosed.set(false);
            statusList.set({DocStatuses::closed});
            // Has to follow the assignment of m_doc above, because the list looks at the stored
            // status to decide whether orders of any status are shown.
            prodOrderListRefresh();
        } else if (status.value() == DocStatuses::laboratory) {
            // From the laboratory the trip can only stay where it is or be closed; the earlier
            // statuses are no longer offered.
            isLaboratory.set(true);
            statusList.set({DocStatuses::laboratory, DocStatuses::closed});
        }
        // Only an ordinary save by the weigher passes the posting choice on, with an unset choice
        // counting as false. Forced saves and administrator corrections leave it alone.
        if (!isAdminEdit.value() && !forced && m_introduce)
            m_introduce->change(m_introduce->introduce.value().value_or(false));
        co_await m_life.guard(m_lists.reload());
        if (status.value() == DocStatuses::laboratory || status.value() == DocStatuses::closed) {
            // Runs in the background, so the save does not wait for the sending. The page is
            // passed as a parameter because parameters are kept in the coroutine frame, while
            // captures would be lost with the temporary lambda at the first suspension.
            m_life.spawn([](DocsConcreteHreestrReisPageController *self) -> QCoro::Task<> {
                co_await self->m_life.guard(self->m_links.session.docsShortSendingSynchronize(true));
                co_await self->m_life.guard(self->m_lists.reload(ReisTab::weighings));
            }(this));
        }
    } catch (const PageClosed &) {
        // The page has gone, so there is nobody to show a failure to. This handler must stand
        // before the general one, which would catch the same exception.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await m_life.guard(m_links.seams.dialogs.failure(failure));
        // Thrown on after the dialog, so that the caller does not go on as if the trip had been
        // stored.
        std::rethrow_exception(failure);
    }
    nettoReloadFromAppMode1();
    saveValidator();
    co_return true;
}

// Changes the status and saves the trip with it, asking first when the trip is to be closed. If
// the weigher declines, the old status is set again and nothing is saved.
QCoro::Task<> DocsConcreteHreestrReisPageController::onStatusChanged(DocStatuses from, DocStatuses to)
{
    const StatusChangeGate::Hold running = m_statusGate.hold();
    // The page takes the new status only once the weigher has answered the
    // question: until then it shows the status the trip has stored.
    if (to == DocStatuses::closed) {
        PageMessage question;
        question.title = QStringLiteral("Внимание!");
        question.text = QStringLiteral("Вы точно хотите закрыть документ?");
        const bool yes = co_await m_life.guard(m_links.seams.dialogs.confirm(std::move(question)));
        if (!yes) {
            status.set(from);
            saveValidator();
            co_return;
        }
    }
    status.set(to);
    saveValidator();
    // The save below covers whatever the delayed one was waiting to write.
    m_lifecycle->cancelDelayedSave();
    const QString reason = QStringLiteral("onStatusChanged");
    // Puts the old status back only if the page still shows the one set here, so a status that
    // changed in the meantime is not overwritten.
    std::function<void()> putBack = [this, from, to] {
        // Not stored: the page shows the trip as it stands.
        if (status.value() != to)
            return;
        status.set(from);
        saveValidator();
    };
    const bool saved = co_await m_statusGate.store(onApplyTap(reason), std::move(putBack));
    if (!saved || to != DocStatuses::closed)
        co_return;
    try {
        // The close may leave a tare entry on the stored trip that m_doc does not know of. The
        // record is read again, and the entry is selected if the reloaded list has it.
        if (m_doc && !m_doc->taraLocalId) {
            const auto stored = m_links.docs.repository().getDocHreestrReis(m_doc->id);
            m_tare.load();
            if (stored) {
                if (auto entry = reisFindById<TaraModel>(taraList.value(), stored->taraLocalId))
                    m_tare.select(entry, true);
            }
        }
    } catch (const std::exception &) {
        // The close stands; the tare entry is shown at the next opening.
    }
    startPoll();
}

QCoro::Task<> DocsConcreteHreestrReisPageController::onSaveTap()
{
    // A press that comes while the check forbids saving does nothing.
    if (!isSaveEnabled.value())
        co_return;
    const QString reason = QStringLiteral("onSaveTap");
    // A save that ended gives true only on a page still open.
    if (co_await onApplyTap(reason)) {
        // Ending the page before leaving it stops its subscriptions and background work. The value
        // true tells the page underneath that the trip was saved.
        close();
        m_links.navigator.pop(QVariant(true));
    }
}

// ---- the closed trip's re-read

void DocsConcreteHreestrReisPageController::startPoll()
{
    m_lifecycle->startPoll();
}

void DocsConcreteHreestrReisPageController::stopPoll()
{
    m_lifecycle->stopPoll();
}

bool DocsConcreteHreestrReisPageController::isPolling() const
{
    return m_lifecycle->isPolling();
}

// Brings a closed trip up to date with what sending has written to the repository since, such as
// the server id and errors. It is the step that the lifecycle's poll repeats.
QCoro::Task<> DocsConcreteHreestrReisPageController::handleUpdateDocState()
{
    // The re-read replaces m_doc, so it keeps away while an administrator is correcting the trip
    // or a ticket or weighing is being edited.
    if (status.value() != DocStatuses::closed || isAdminEdit.value() || isTicketEdit.value() || isConGroupsEdit.value()
        || !m_doc)
        co_return;
    WpCollectionsRepository &repo = m_links.docs.repository();
    if (const auto stored = repo.getDocHreestrReis(m_doc->id)) {
        m_doc = *stored;
        docServerId.set(stored->serverId);
        docId.set(stored->id);
        docError.set(stored->error);
        readErrors();
        const auto registry = repo.getDocHreestr(stored->parentLocalId.value_or(-1));
        if (registry && registry->locked) {
            const std::optional<ZskModel> &site = m_links.session.currentZsk.value();
            // A locked registry passes the site's lock date on to the trip held in memory, which
            // makes locked() take account of it. The stored record is not changed, so this is
            // repeated after each re-read.
            m_doc->lockDate = site ? site->harvLockDate : std::nullopt;
        }
    }
    // Asked again at this point so that the posting state is re-read only while the poll is still
    // wanted.
    if (m_introduce && m_lifecycle->isPolling())
        m_introduce->reread();
    saveValidator();
    co_return;
}

// ---- printing and administration

// ---- registry move, store from the server

QCoro::Task<> DocsConcreteHreestrReisPageController::onHreestrTap()
{
    co_await m_registryMove.choose(m_doc);
}

// Asks the server for the store of this trip and selects it on the page. A trip that has no server
// id yet cannot be asked about, and the call ends quietly.
QCoro::Task<> DocsConcreteHreestrReisPageController::getStoreTap()
{
    if (!m_doc)
        co_return;
    // The copy on the page may be older than the stored trip, so the repository is tried when
    // m_doc has no server id.
    std::optional<qint64> serverId = m_doc->serverId;
    if (!serverId) {
        if (const auto stored = m_links.docs.repository().getDocHreestrReis(m_doc->id))
            serverId = stored->serverId;
    }
    if (!serverId)
        co_return;
    std::optional<qint64> storeId;
    std::exception_ptr failure;
    try {
        storeId = co_await m_life.guard(m_links.session.getStoreHarvParty(*serverId));
    } catch (const PageClosed &) {
        throw;
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (failure) {
        // Without the connection notices the weigher keeps the store as it was, silently.
        if (m_links.settings.connection().notifyError)
            co_await m_life.guard(m_links.seams.dialogs.failure(failure));
        co_return;
    }
    // The server knows no store for the trip, so the present choice stays.
    if (!storeId)
        co_return;
    m_storeController->onStoreSelected(reisFindById<StoreModel>(m_storeController->storeList(), storeId));
}

// Attaches the trip to a driver registry and then prints the form. If the trip is not found or the
// attachment fails, the failure is shown and nothing is printed.
QCoro::Task<> DocsConcreteHreestrReisPageController::onSP310Print()
{
    if (!m_doc)
        co_return;
    qint64 attached = -1;
    std::optional<HreestrReisModel> stored;
    std::exception_ptr failure;
    try {
        stored = m_links.docs.repository().getDocHreestrReis(m_doc->id);
        if (!stored)
            throw StoreError(QStringLiteral("Рейс не найден"));
        const std::optional<WeightZoneModel> &wp = m_links.session.currentWp.value();
        const ReisDriverRegistry::Attached done = m_driverRegistry.attach(
            *stored, wp ? std::optional<qint64>(wp->jurpersonId) : std::nullopt, m_links.seams.clock.now());
        attached = done.registryId;
        // Sending starts only when attach() reports that something was made, so printing an
        // attached trip again does not trigger it. The task gets the session itself rather than
        // the page and does not depend on the page staying open.
        if (done.made) {
            m_life.spawn([](WpStore &session) -> QCoro::Task<> {
                co_await session.docsShortSendingSynchronize(true);
            }(m_links.session));
        }
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await m_life.guard(m_links.seams.dialogs.failure(failure));
        co_return;
    }
    PrintRequest request;
    request.form = mode1() ? PrintForm::sp310m1 : PrintForm::sp310;
    // stored has a value here, since a trip that was not found ended in the failure branch above.
    request.ids = {stored->id};
    // The attachment is stored before the print; the page shows it even when
    // the print fails.
    if (attached > 0) {
        m_doc->dreestrLocalId = attached;
        firedPrintedCheck();
    }
    QString log = QStringLiteral("DocsConcreteHreestrReisPage, print");
    co_await m_life.guard(printOrReport(m_links.seams.print, m_links.seams.dialogs, std::move(request), std::move(log)));
}

// Withdraws a waiting deletion: its record is removed and the trip is written back without the
// deletion mark. With no such record nothing is changed.
QCoro::Task<> DocsConcreteHreestrReisPageController::adminClearModDel()
{
    if (!m_doc)
        co_return;
    WpCollectionsRepository &repo = m_links.docs.repository();
    const auto record = repo.getModDocDeleteFromDoc(m_doc->id, IDocumentType::hreestrReis);
    if (!record)
        co_return;
    repo.removeModDocDeleteList({record->id});
    m_doc->signDel = false;
    m_links.docs.updateDocHreestrReis(*m_doc, false, userId(), kReisAdminClearTag);
    isModDeleteCleared.set(true);
}

// Removes only the waiting correction and its error record. Unlike the withdrawal of a deletion,
// the trip itself is not written.
QCoro::Task<> DocsConcreteHreestrReisPageController::rootClearModUpdate()
{
    if (!m_doc)
        co_return;
    WpCollectionsRepository &repo = m_links.docs.repository();
    const auto record = repo.getModDocUpdateFromDoc(m_doc->id, IDocumentType::hreestrReis);
    if (!record)
        co_return;
    repo.removeModDocUpdateList({record->id});
    isModUpdateCleared.set(true);
}

// Opens a stored trip for correction by an administrator. A trip with a lock date is refused with
// a message that names the date.
QCoro::Task<> DocsConcreteHreestrReisPageController::onAdminEdit()
{
    if (m_doc && m_doc->lockDate) {
        const QString refusal = AppIntroduceController::lockedMessage(*m_doc->lockDate);
        co_await m_life.guard(m_links.seams.dialogs.attention(refusal));
        co_return;
    }
    // The flag is set before the poll stops, so a re-read that still comes through sees it and
    // leaves m_doc alone.
    isAdminEdit.set(true);
    saveValidator();
    stopPoll();
}

QCoro::Task<> DocsConcreteHreestrReisPageController::onAdminSave()
{
    const QString reason = QStringLiteral("onAdminSave");
    const bool saved = co_await onApplyTap(reason);
    if (!saved)
        co_return;
    // Cleared only after a successful save, because buildModel() and applyNow() read the flag
    // while saving. A refused or failed save leaves the correction open, with the poll still
    // stopped.
    isAdminEdit.set(false);
    saveValidator();
    startPoll();
}

void DocsConcreteHreestrReisPageController::onHistoryTap()
{
    QVariantMap args;
    args.insert(QStringLiteral("docType"), QVariant::fromValue(IDocumentType(IDocumentType::hreestrReis)));
    // Ids that are not known are left out of the arguments altogether instead of being passed as a
    // made-up value.
    if (docServerId.value())
        args.insert(QStringLiteral("docServerId"), *docServerId.value());
    if (docId.value())
        args.insert(QStringLiteral("docId"), *docId.value());
    // The arguments are moved into the coroutine's parameters, so they outlive this method while
    // the history page is open. The navigator is held by reference and must outlive the task.
    m_life.spawn([](Navigator &navigator, QVariantMap a) -> QCoro::Task<> {
        RouteArgs args(std::move(a));
        co_await navigator.push(route::docChangeLog, std::move(args));
    }(m_links.navigator, std::move(args)));
}

} // namespace vm
