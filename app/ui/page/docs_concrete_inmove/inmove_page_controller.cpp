#include "ui/page/docs_concrete_inmove/inmove_page_controller.h"

#include "domain/enums/i_document_type.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_inmove_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/docs_concrete_moves/move_save.h"
#include "ui/page/docs_concrete_moves/move_store_calls.h"
#include "ui/widget/app_ed_form/app_store_controller.h"
#include "ui/widget/app_introduce_controller.h"
#include "ui/widget/session_lists.h"
#include "utils/date_format.h"

#include <algorithm>

namespace vm {

namespace {

// Store operations a new movement starts with.
constexpr qint64 kInmoveStoperOut = 2420;
constexpr qint64 kInmoveStoperIn = 2421;
// Store types neither side of a movement offers.
constexpr qint64 kInmoveHiddenStoreTypes[] = {596, 117372};

template <typename T>
std::optional<T> inmoveFind(const std::vector<T> &items, std::optional<qint64> id)
{
    if (!id)
        return std::nullopt;
    const auto it = std::ranges::find(items, *id, &T::id);
    return it == items.end() ? std::nullopt : std::optional<T>(*it);
}

template <typename T>
std::optional<qint64> inmoveIdOf(const std::optional<T> &item)
{
    return item ? std::optional<qint64>(item->id) : std::nullopt;
}

bool inmoveStoreOffered(const StoreModel &s)
{
    return !s.signLock && !(s.type && std::ranges::find(kInmoveHiddenStoreTypes, *s.type) !=
                                          std::end(kInmoveHiddenStoreTypes));
}

MoveOpened inmoveShared(const InmoveModel &d)
{
    MoveOpened o;
    o.status = d.status;
    o.localId = d.id;
    o.serverId = d.serverId;
    o.error = d.error;
    o.signDel = d.signDel;
    o.docNum = d.docNum;
    o.docDate = d.docDate;
    o.lockDate = d.lockDate;
    o.brutto = d.brutto;
    o.tara = d.tara;
    o.netto = d.netto;
    o.bruttoInputType = d.bruttoInputType;
    o.taraInputType = d.taraInputType;
    o.bruttoDate = d.bruttoDate;
    o.taraDate = d.taraDate;
    o.weightComment = d.weightComment;
    o.chUserWeightCommentId = d.chUserWeightCommentId;
    o.transportId = d.transportId;
    o.trailerId = d.trailerId;
    o.driverId = d.driverId;
    o.driverLocalId = d.driverLocalId;
    o.transportInputType = d.transportInputType;
    o.trailerInputType = d.trailerInputType;
    o.driverInputType = d.driverInputType;
    o.taraId = d.taraId;
    o.taraLocalId = d.taraLocalId;
    o.wshiftId = d.wshiftId;
    o.userId = d.userId;
    o.dreestrLocalId = d.dreestrLocalId;
    o.ireestrLocalId = d.ireestrLocalId;
    o.switchToBox = d.switchToBox;
    return o;
}

} // namespace

DocsConcreteInmovePageController::DocsConcreteInmovePageController(MovePageLinks links, const RouteArgs &routeArgs)
    : MovePageBase(inmoveMovePolicy(), links, readMoveArgs(inmoveMovePolicy(), routeArgs),
                   !readMoveArgs(inmoveMovePolicy(), routeArgs).inmoveDoc.has_value()),
      inmoveDoc(args.inmoveDoc),
      parentId(args.parentId),
      isTemplate(args.isTemplate()),
      // The server's answer may come after the page closed: the guard ends the lookup then.
      m_parties({.fetch = [this](qint64 store) { return m_life.guard(m_links.session.getPartiesFromStorage(store)); },
                 .chosenStore = [this] { return inmoveIdOf(selectedStoreFrom.value()); },
                 .apply =
                     [this](std::optional<QList<qint64>> ids) {
                         partyList.set(partiesOffered(m_links.session.partyList.value(),
                                                      m_links.session.unsentNewPartyList.value(), ids));
                         const auto &chosen = selectedParty.value();
                         if (ids && chosen && std::ranges::find(partyList.value(), *chosen) == partyList.value().end())
                             selectedParty.set(std::nullopt);
                     }})
{
    WpStore &session = m_links.session;
    for (const StoreoperModel &op : session.storeoperList.value())
        (op.signInc ? storeoperInList : storeoperOutList).push_back(op);
    materialFilteredList.set(session.materialList.value());
    partyList.set(partiesOffered(session.partyList.value(), session.unsentNewPartyList.value(), std::nullopt));
    const StockBalanceOpener opener = stockBalanceOpener(m_links.navigator);
    m_storeFrom = std::make_unique<AppStoreController>(
        SessionLists::of(session), opener,
        AppStoreController::Setup{.onSelectionChanged = [this] { m_life.spawn(loadPartiesFromStore()); },
                                  .material = &selectedMaterial,
                                  .partyAgn = &selectedAgn,
                                  .partyFond = &selectedFond,
                                  .selectedStore = &selectedStoreFrom,
                                  .storeFilter = inmoveStoreOffered,
                                  .cropIdFilter = std::nullopt,
                                  .onStockRemainderSelected =
                                      [this](const StockRemainderModel &row) {
                                          const WpStore &s = m_links.session;
                                          if (inmoveIdOf(selectedMaterial.value()) != row.materialId)
                                              onMaterialSelected(inmoveFind(s.materialList.value(),
                                                                            std::optional<qint64>(row.materialId)));
                                      },
                                  .selectedCell = &selectedCellFrom});
    m_storeTo = std::make_unique<AppStoreController>(
        SessionLists::of(session), opener,
        AppStoreController::Setup{.onSelectionChanged = [this] { prodOrderListRefresh(); },
                                  .material = &selectedMaterial,
                                  .partyAgn = &selectedAgn,
                                  .partyFond = &selectedFond,
                                  .selectedStore = &selectedStoreTo,
                                  .storeFilter = inmoveStoreOffered,
                                  .cropIdFilter = std::nullopt,
                                  .onStockRemainderSelected = {},
                                  .selectedCell = &selectedCellTo});
    // A box moved or weighed elsewhere changes this movement's weights.
    m_docsUpdated = session.docsUpdatedNotifier.subscribe([this] {
        if (!inmoveDoc.value())
            return;
        if (const auto doc = m_links.docs.repository().getDocInmove(inmoveDoc.value()->id)) {
            brutto.set(doc->brutto);
            tara.set(doc->tara);
            netto.set(doc->netto);
            bruttoDate.set(doc->bruttoDate);
            taraDate.set(doc->taraDate);
            onWeightChanged();
            m_life.spawn(reloadBoxList());
        }
    });
    if (isCreation)
        fillNewMovement();
    else
        fillOpenedMovement(*args.inmoveDoc);
    saveValidator();
}

DocsConcreteInmovePageController::~DocsConcreteInmovePageController()
{
    m_docsUpdated.reset();
}

void DocsConcreteInmovePageController::makeIntroduce(std::optional<qint64> docId, std::optional<DateTime> lockDate,
                                                     bool defaultFlag)
{
    IntroduceLinks introduceLinks = m_links.introduce ? m_links.introduce() : IntroduceLinks{};
    m_introduce =
        std::make_unique<AppIntroduceController>(std::move(introduceLinks), docId, IDocumentType::inmove, lockDate);
    m_introduce->init(defaultFlag);
}

void DocsConcreteInmovePageController::fillNewMovement()
{
    WpStore &session = m_links.session;
    makeIntroduce(std::nullopt, std::nullopt, true);
    if (args.inmoveTemplate) {
        const InmoveModel &t = *args.inmoveTemplate;
        takeTemplateVehicles(t.transportId, t.trailerId, t.driverId, t.driverLocalId);
        templateTaraId = t.taraId;
        templateTaraLocalId = t.taraLocalId;
        if (t.harvLotId)
            onHarvLotSelected(inmoveFind(session.harvLotList.value(), t.harvLotId));
        selectedFond.set(inmoveFind(session.fondList.value(), t.partyFondId));
        selectedAgn.set(inmoveFind(session.agnList.value(), t.partyAgnId));
        selectedMaterial.set(inmoveFind(session.materialList.value(), t.materialId));
        switchToBox.set(t.switchToBox);
    } else if (args.prodIncomeTemplate) {
        const ProdIncomeModel &p = *args.prodIncomeTemplate;
        for (AppStoreController *c : {m_storeFrom.get(), m_storeTo.get()}) {
            if (c->storeList().size() == 1)
                c->onStoreSelected(c->storeList().front());
        }
        takeTemplateVehicles(p.transportId, p.trailerId, p.driverId, p.driverLocalId);
        templateTaraId = p.taraId;
        templateTaraLocalId = p.taraLocalId;
        if (const auto order = inmoveFind(session.prodOrderList.value(), p.prodOrderId)) {
            selectedAgn.set(inmoveFind(session.agnList.value(), order->agnId));
            selectedFond.set(inmoveFind(session.fondList.value(), order->fondId));
        }
        selectedMaterial.set(inmoveFind(session.materialList.value(), p.materialId));
        switchToBox.set(p.switchToBox);
    }
    selectedStoperFrom = inmoveFind(storeoperOutList, std::optional<qint64>(kInmoveStoperOut));
    selectedStoperTo = inmoveFind(storeoperInList, std::optional<qint64>(kInmoveStoperIn));
    fillNew();
}

void DocsConcreteInmovePageController::fillOpenedMovement(const InmoveModel &d)
{
    WpStore &session = m_links.session;
    fillOpened(inmoveShared(d));
    const auto unit = inmoveFind(session.dicmountList.value(), d.dicmountId);
    dicmountStr = QStringLiteral(" (") + (unit ? unit->dmcode : QString()) + QLatin1Char(')');
    onProdOrderOutSelected(inmoveFind(session.prodOrderList.value(), d.prodOrderOutId));
    onHarvLotSelected(inmoveFind(session.harvLotList.value(), d.harvLotId));
    selectedFond.set(inmoveFind(session.fondList.value(), d.partyFondId));
    selectedAgn.set(inmoveFind(session.agnList.value(), d.partyAgnId));
    selectedMaterial.set(inmoveFind(session.materialList.value(), d.materialId));
    if (d.partyLocalId)
        selectedParty.set(inmoveFind(session.newPartyList.value(), d.partyLocalId));
    if (d.partyId)
        selectedParty.set(inmoveFind(session.partyList.value(), d.partyId));
    m_storeFrom->onStoreSelected(inmoveFind(m_storeFrom->storeList(), d.stFromId));
    if (d.cellFrom)
        m_storeFrom->onCellSelected(inmoveFind(session.storeplaceList.value(), d.cellFrom));
    selectedStoperFrom = inmoveFind(storeoperOutList, d.stoperFromId);
    m_storeTo->onStoreSelected(inmoveFind(m_storeTo->storeList(), d.stToId));
    if (d.cellTo)
        m_storeTo->onCellSelected(inmoveFind(session.storeplaceList.value(), d.cellTo));
    selectedStoperTo = inmoveFind(storeoperInList, d.stoperToId);
    makeIntroduce(d.id, d.lockDate, d.introduceStatus);
    if (prodOrderList.value())
        onProdOrderSelected(inmoveFind(*prodOrderList.value(), d.prodOrderId));
}

void DocsConcreteInmovePageController::started()
{
    if (isCreation) {
        const QString kind = QString::fromUtf16(policy.doc.numberingName);
        m_life.spawn([](PageDialogs &dialogs, WpSysStore &numbering, QString kindName,
                        DocsConcreteInmovePageController &page) -> QCoro::Task<> {
            std::optional<qint64> got;
            QString logMessage;
            std::function<QCoro::Task<>()> take = [&numbering, &got, kindName]() -> QCoro::Task<> {
                got = numbering.getCheckedNextNum(kindName);
                co_return;
            };
            co_await page.life().guard(dialogs.runAndReport(std::move(take), std::move(logMessage)));
            if (got)
                page.docNum.set(QString::number(*got));
            page.saveValidator();
        }(m_links.seams.dialogs, m_links.sys, kind, *this));
    }
    m_life.spawn(reloadBoxList());
}

void DocsConcreteInmovePageController::statusChanging(DocStatuses target)
{
    if (target != DocStatuses::inWork || !selectedStoreFrom.value())
        return;
    // Moving grain out of a raw or weedy grain store is allowed, but asked about.
    if (std::optional<QString> notice = senderStoreNotice(selectedStoreFrom.value()->type)) {
        std::optional<QString> noDetails;
        m_life.spawn(m_links.seams.dialogs.attention(std::move(*notice), std::move(noDetails)));
    }
}

// ---- handlers

void DocsConcreteInmovePageController::onHarvLotSelected(std::optional<HarvLotModel> lot)
{
    const auto &materials = m_links.session.materialList.value();
    if (lot) {
        onMaterialSelected(inmoveFind(materials, std::optional<qint64>(lot->materialId)));
        std::vector<MaterialModel> filtered;
        for (const MaterialModel &m : materials) {
            if (m.id == lot->materialId)
                filtered.push_back(m);
        }
        materialFilteredList.set(std::move(filtered));
    } else {
        materialFilteredList.set(materials);
    }
    selectedHarvLot.set(std::move(lot));
    saveValidator();
}

void DocsConcreteInmovePageController::onMaterialSelected(std::optional<MaterialModel> material)
{
    selectedMaterial.set(std::move(material));
    saveValidator();
}

void DocsConcreteInmovePageController::onPartySelected(std::optional<PartyModel> party)
{
    const WpStore &s = m_links.session;
    selectedFond.set(party ? inmoveFind(s.fondList.value(), std::optional<qint64>(party->fond)) : std::nullopt);
    selectedAgn.set(party ? inmoveFind(s.agnList.value(), std::optional<qint64>(party->agn)) : std::nullopt);
    selectedParty.set(std::move(party));
    saveValidator();
}

void DocsConcreteInmovePageController::onPartyAgnSelected(std::optional<AgnlistModel> agn)
{
    selectedAgn.set(std::move(agn));
    prodOrderListRefresh();
}

void DocsConcreteInmovePageController::onPartyFondSelected(std::optional<FondModel> fond)
{
    selectedFond.set(std::move(fond));
    prodOrderListRefresh();
}

void DocsConcreteInmovePageController::onProdOrderSelected(std::optional<ProdOrderModel> order)
{
    prodOrder.set(std::move(order));
    saveValidator();
}

void DocsConcreteInmovePageController::onProdOrderOutSelected(std::optional<ProdOrderModel> order)
{
    prodOrderOut.set(std::move(order));
    saveValidator();
}

void DocsConcreteInmovePageController::prodOrderListRefresh()
{
    const bool input = (selectedStoreTo.value() && selectedStoreTo.value()->inType) ||
                       (selectedStoreFrom.value() && selectedStoreFrom.value()->inType);
    if (!input) {
        prodOrderList.set(std::nullopt);
        onProdOrderSelected(std::nullopt);
        return;
    }
    const bool closed = inmoveDoc.value() && inmoveDoc.value()->status == DocStatuses::closed;
    std::vector<ProdOrderModel> list;
    const auto agn = inmoveIdOf(selectedAgn.value());
    const auto fond = inmoveIdOf(selectedFond.value());
    for (const ProdOrderModel &o : m_links.session.prodOrderList.value()) {
        if (agn && fond && o.agnId == agn && o.fondId == fond && (closed || o.orderStatus == 1))
            list.push_back(o);
    }
    prodOrderList.set(std::move(list));
    saveValidator();
}

QCoro::Task<> DocsConcreteInmovePageController::loadPartiesFromStore()
{
    co_await m_life.guard(m_parties.load());
    saveValidator();
}

QString DocsConcreteInmovePageController::partyFondName(const std::optional<PartyModel> &party) const
{
    if (!party)
        return {};
    const auto fond = inmoveFind(m_links.session.fondList.value(), std::optional<qint64>(party->fond));
    return fond ? fond->fndName : QString();
}

QString DocsConcreteInmovePageController::harvLotText(const std::optional<HarvLotModel> &lot) const
{
    if (!lot)
        return {};
    QString text = QString::number(lot->number);
    const auto &plans = m_links.session.harvPlanList.value();
    const auto plan = std::ranges::find(plans, lot->fieldId, &HarvPlanModel::fieldId);
    if (plan != plans.end())
        text += QStringLiteral(" (") + plan->fieldNum + QStringLiteral(" «") + plan->deptName.value_or(QString()) +
                QStringLiteral("»)");
    text += QStringLiteral(" от ") + kDateFormatter.format(lot->harvDate);
    if (const auto m = inmoveFind(m_links.session.materialList.value(), std::optional<qint64>(lot->materialId)))
        text += QStringLiteral(", ") + m->matname;
    return text;
}

// ---- checks and saving

MoveDocState DocsConcreteInmovePageController::checkState() const
{
    MoveDocState s;
    s.docNum = docNum.value();
    s.brutto = brutto.value();
    s.tara = tara.value();
    s.netto = netto.value();
    s.transport = vehicles.transport.value().has_value();
    s.driver = vehicles.driver.value().has_value();
    s.material = selectedMaterial.value().has_value();
    if (const auto &f = selectedStoreFrom.value())
        s.fromStore = MoveStore{f->cellControl, f->inType};
    if (const auto &t = selectedStoreTo.value())
        s.toStore = MoveStore{t->cellControl, t->inType};
    s.fromCell = selectedCellFrom.value().has_value();
    s.toCell = selectedCellTo.value().has_value();
    s.orderIn = prodOrder.value().has_value();
    s.orderOut = prodOrderOut.value().has_value();
    s.harvLot = selectedHarvLot.value().has_value();
    s.agn = selectedAgn.value().has_value();
    s.fond = selectedFond.value().has_value();
    s.stoperFrom = selectedStoperFrom.has_value();
    s.stoperTo = selectedStoperTo.has_value();
    s.commentRequired = isWeightCommentRequired.value();
    s.comment = weightComment.value().has_value();
    s.boxesInUse = boxesInUse();
    for (const InmoveBoxModel &b : boxRows.value()) {
        if (!b.signDel)
            s.boxWeights.push_back(0.0);
    }
    s.adminEdit = isAdminEdit();
    return s;
}

std::optional<qint64> DocsConcreteInmovePageController::storedId() const
{
    return inmoveDoc.value() ? std::optional<qint64>(inmoveDoc.value()->id) : std::nullopt;
}

std::optional<DateTime> DocsConcreteInmovePageController::storedLockDate() const
{
    return inmoveDoc.value() ? inmoveDoc.value()->lockDate : std::nullopt;
}

InmoveModel DocsConcreteInmovePageController::built() const
{
    const WpStore &session = m_links.session;
    const std::optional<InmoveModel> &stored = inmoveDoc.value();
    InmoveModel m = stored ? *stored : InmoveModel{};
    if (!stored) {
        const auto kind = m_links.sys.getInfo(QString::fromUtf16(policy.doc.numberingName));
        m.id = -1;
        m.docType = kind.doctype;
        m.docPref = kind.docpref;
        const auto &wp = session.currentWp.value();
        m.dicmountId = wp ? wp->dicmountId : std::nullopt;
        m.jurpersonId = wp ? wp->jurpersonId : 0;
        m.zskFromId = m_links.settings.global().zskId;
        m.zskToId = m_links.settings.global().zskId;
        m.userId = currentUserId();
        m.ireestrLocalId = parentId;
    } else {
        m.userId = selectedWeigher.value() && selectedWeigher.value()->userId ? *selectedWeigher.value()->userId
                                                                                : stored->userId;
        if (isAdminEdit())
            m.error.reset();
    }
    m.status = status.value();
    m.docDate = DateTime::fromParts(m_docDate.year(), m_docDate.month(), m_docDate.day());
    m.docNum = docNum.value().toLongLong();
    m.materialId = inmoveIdOf(selectedMaterial.value());
    m.stFromId = inmoveIdOf(selectedStoreFrom.value());
    m.cellFrom = inmoveIdOf(selectedCellFrom.value());
    m.stoperFromId = inmoveIdOf(selectedStoperFrom);
    m.stToId = inmoveIdOf(selectedStoreTo.value());
    m.cellTo = inmoveIdOf(selectedCellTo.value());
    m.stoperToId = inmoveIdOf(selectedStoperTo);
    m.transportId = inmoveIdOf(vehicles.transport.value());
    m.trailerId = inmoveIdOf(vehicles.trailer.value());
    m.transportInputType = vehicles.transportInputType();
    m.trailerInputType = vehicles.trailerInputType();
    m.driverInputType = vehicles.driverInputType();
    m.driverId.reset();
    m.driverLocalId.reset();
    if (const auto &driver = vehicles.driver.value()) {
        const auto &known = session.driverList.value();
        if (std::ranges::find(known, *driver) != known.end())
            m.driverId = driver->id;
        else
            m.driverLocalId = driver->id;
    }
    m.brutto = brutto.value();
    m.tara = tara.value();
    m.netto = netto.value();
    m.bruttoInputType = weightInputType(brutto.value(), scaleBrutto.value());
    m.taraInputType = weightInputType(tara.value(), scaleTara.value());
    m.bruttoDate = bruttoDate.value();
    m.taraDate = selectedTara.value() ? std::optional(selectedTara.value()->wDate) : taraDate.value();
    m.taraId = selectedTara.value() ? selectedTara.value()->serverId : std::nullopt;
    m.taraLocalId = selectedTara.value() && !selectedTara.value()->serverId
                        ? std::optional<qint64>(selectedTara.value()->id)
                        : std::nullopt;
    m.partyId.reset();
    m.partyLocalId.reset();
    if (const auto &party = selectedParty.value()) {
        if (party->numb == -1)
            m.partyLocalId = party->id;
        else
            m.partyId = party->id;
    }
    m.partyFondId = inmoveIdOf(selectedFond.value());
    m.partyAgnId = inmoveIdOf(selectedAgn.value());
    m.wshiftId = selectedWorkShift.value() ? selectedWorkShift.value()->id : 0;
    m.prodOrderId = inmoveIdOf(prodOrder.value());
    m.prodOrderOutId = inmoveIdOf(prodOrderOut.value());
    m.harvLotId = inmoveIdOf(selectedHarvLot.value());
    m.introduceStatus = false;
    m.introduceTimestamp.reset();
    m.changeTimestamp.reset();
    m.signDel = false;
    m.switchToBox = switchToBox.value();
    m.weightComment = weightComment.value();
    m.chUserWeightCommentId = chUserWeightCommentId;
    return m;
}

QCoro::Task<bool> DocsConcreteInmovePageController::storeDocument(QString reason)
{
    if (!isValid.value() && !isAdminEdit())
        co_return false;
    const InmoveModel model = built();
    MoveApplyState state;
    state.adminEdit = isAdminEdit();
    state.weights = MoveWeights{brutto.value(), scaleBrutto.value(), tara.value(), scaleTara.value(),
                                bruttoDate.value(), taraDate.value()};
    StoreMoveSaveCalls<InmoveModel> calls(
        policy, MoveStores{m_links.session, m_links.docs, m_links.sys, m_links.journal},
        [this](qint64 localId) -> QCoro::Task<> {
            const bool flag = m_introduce->introduce.value().value_or(true);
            if (!m_introduce->docId())
                makeIntroduce(localId, std::nullopt, flag);
            m_introduce->change(flag);
            co_return;
        },
        {});
    const std::optional<InmoveModel> stored = inmoveDoc.value();
    const MoveApplied<InmoveModel> applied =
        co_await m_life.guard(applyMove(policy, calls, model, stored, state, reason));
    inmoveDoc.set(applied.doc);
    docLocalId.set(applied.doc.id);
    if (applied.doc.status == DocStatuses::closed)
        isNotClosed.set(false);
    co_return true;
}

std::optional<TaraModel> DocsConcreteInmovePageController::reReadTare()
{
    if (!inmoveDoc.value())
        return std::nullopt;
    const auto doc = m_links.docs.repository().getDocInmove(inmoveDoc.value()->id);
    if (!doc || !doc->taraLocalId)
        return std::nullopt;
    inmoveDoc.set(*doc);
    TaraModel entry;
    entry.id = *doc->taraLocalId;
    return entry;
}

QCoro::Task<> DocsConcreteInmovePageController::pollOnce()
{
    if (status.value() != DocStatuses::closed || isAdminEdit() || !inmoveDoc.value())
        co_return;
    const auto doc = m_links.docs.repository().getDocInmove(inmoveDoc.value()->id);
    if (!doc)
        co_return;
    inmoveDoc.set(*doc);
    docServerId.set(doc->serverId);
    docLocalId.set(doc->id);
    docError.set(doc->error.value_or(QString()));
    refreshRecordErrors(doc->id, doc->dreestrLocalId, doc->ireestrLocalId);
}

BoxReference DocsConcreteInmovePageController::boxReference() const
{
    const WpStore &s = m_links.session;
    return BoxReference{s.boxList.value(), s.fullBoxList.value(), s.packageTypeList.value(),
                        s.harvLotList.value(), s.harvPlanList.value(), s.materialList.value()};
}

QCoro::Task<> DocsConcreteInmovePageController::reloadBoxList()
{
    if (!inmoveDoc.value()) {
        boxRows.set({});
        saveValidator();
        co_return;
    }
    const QList<InmoveBoxModel> rows = m_links.docs.repository().getDocInmoveBoxListFromReis(inmoveDoc.value()->id);
    boxRows.set(std::vector<InmoveBoxModel>(rows.begin(), rows.end()));
    hasUnknownBoxWeight.set(boxSums(boxRows.value(), boxReference()).unknown);
    saveValidator();
}

} // namespace vm
