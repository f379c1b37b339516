#include "ui/page/docs_concrete_prod_income/prod_income_page_controller.h"

#include "domain/enums/i_document_type.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_inmove_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/page/doc_core/page_print.h"
#include "ui/page/boxes/trip_box_list.h"
#include "ui/page/move_core/move_box_dialogs.h"
#include "ui/page/move_core/move_save.h"
#include "ui/page/move_core/move_store_calls.h"
#include "ui/page/doc_core/doc_errors.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/widget/app_ed_form/app_store_controller.h"
#include "ui/widget/app_introduce_controller.h"
#include "ui/router/routes.h"
#include "ui/widget/session_lists.h"
#include "utils/clock.h"

#include <algorithm>
#include <utility>

namespace vm {

namespace {

std::optional<ProdIncomeModel> receiptOpened(const RouteArgs &args)
{
    return readMoveArgs(prodIncomeMovePolicy(), args).prodIncomeDoc;
}

// The order the lists are filtered by: the opened document's, else the
// journal's choice.
std::optional<ProdOrderModel> receiptFilterOrder(const WpStore &session, const MoveArgs &args)
{
    if (args.prodIncomeDoc)
        return moveFind(session.prodOrderList.value(), args.prodIncomeDoc->prodOrderId);
    return args.prodOrder;
}

} // namespace

DocsConcreteProdIncomePageController::DocsConcreteProdIncomePageController(MovePageLinks links, const RouteArgs &routeArgs)
    : MovePageBase(prodIncomeMovePolicy(), links, readMoveArgs(prodIncomeMovePolicy(), routeArgs),
                   !receiptOpened(routeArgs).has_value()),
      prodIncomeDoc(args.prodIncomeDoc),
      parentId(args.parentId),
      isTemplate(args.isTemplate()),
      filterOrder(receiptFilterOrder(links.session, args)),
      techoperList(links.session.techoperList),
      agnList(links.session.agnList),
      fondList(links.session.fondList)
{
    WpStore &session = m_links.session;
    const bool closedOpened = args.prodIncomeDoc && args.prodIncomeDoc->status == DocStatuses::closed;
    for (const ProdOrderModel &o : session.prodOrderList.value()) {
        if (closedOpened || o.orderStatus == 1)
            prodOrderList.push_back(o);
    }
    for (const StoreoperModel &op : session.storeoperList.value())
        (op.signInc ? storeoperInList : storeoperOutList).push_back(op);

    onProdOrderSelected(filterOrder);
    switchToBox.set(isCreation ? false : args.prodIncomeDoc->switchToBox);

    // Equipment of the order's vehicle (all without an order).
    for (const EquipmentModel &e : session.equipmentList.value()) {
        if (!filterOrder || e.techId == filterOrder->techId)
            equipmentList.push_back(e);
    }
    if (filterOrder && equipmentList.size() == 1)
        selectedEquipment.set(equipmentList.front());

    const std::optional<qint64> orderTech = filterOrder ? std::optional(filterOrder->techId) : std::nullopt;
    const std::optional<qint64> orderCrop = filterOrder ? std::optional(filterOrder->cropId) : std::nullopt;
    const StockBalanceOpener opener = stockBalanceOpener(m_links.navigator);
    m_hStore = std::make_unique<AppStoreController>(
        SessionLists::of(session), opener,
        AppStoreController::Setup{.onSelectionChanged = [this] { saveValidator(); },
                                  .material = &selectedMaterial,
                                  .partyAgn = &selectedAgn,
                                  .partyFond = &selectedFond,
                                  .selectedStore = &selectedHStore,
                                  .storeFilter = [](const StoreModel &s) { return !s.signLock && s.inType; },
                                  .cropIdFilter = orderCrop,
                                  .onStockRemainderSelected =
                                      [this](const StockRemainderModel &row) {
                                          if (!selectedMaterial.value() || row.materialId != selectedMaterial.value()->id)
                                              onMaterialSelected(moveFind(materialList.value(),
                                                                             std::optional<qint64>(row.materialId)));
                                      },
                                  .selectedCell = &selectedHCell});
    m_pStore = std::make_unique<AppStoreController>(
        SessionLists::of(session), opener,
        AppStoreController::Setup{.onSelectionChanged = [this] { pStoreChanged(); },
                                  .material = &selectedMaterial,
                                  .partyAgn = &selectedAgn,
                                  .partyFond = &selectedFond,
                                  .selectedStore = &selectedPStore,
                                  .storeFilter =
                                      [orderTech](const StoreModel &s) {
                                          return !s.signLock && !s.inType && (!orderTech || s.techId == orderTech);
                                      },
                                  .cropIdFilter = std::nullopt,
                                  .onStockRemainderSelected = {},
                                  .selectedCell = nullptr});

    if (isCreation)
        fillNewReceipt();
    else
        fillOpenedReceipt(*args.prodIncomeDoc);
    saveValidator();
}

DocsConcreteProdIncomePageController::~DocsConcreteProdIncomePageController() = default;

QString DocsConcreteProdIncomePageController::reasonTag(const QString &reason)
{
    return applyReason(prodIncomeMovePolicy(), reason);
}

void DocsConcreteProdIncomePageController::makeIntroduce(std::optional<qint64> docId, std::optional<DateTime> lockDate,
                                                         bool defaultFlag)
{
    IntroduceLinks introduceLinks = m_links.introduce ? m_links.introduce() : IntroduceLinks{};
    m_introduce = std::make_unique<AppIntroduceController>(std::move(introduceLinks), docId, IDocumentType::prodIncome,
                                                           lockDate);
    m_introduce->init(defaultFlag);
}

void DocsConcreteProdIncomePageController::fillNewReceipt()
{
    makeIntroduce(std::nullopt, std::nullopt, true);
    if (filterOrder) {
        const ProdOrderModel &o = *filterOrder;
        onTechoperSelected(moveFind(techoperList.value(), std::optional<qint64>(o.techOperId)));
        const auto pickStore = [](AppStoreController &c, std::optional<qint64> id) {
            c.onStoreSelected(moveFind(c.storeList(), id));
            if (!c.selectedStore().value() && c.storeList().size() == 1)
                c.onStoreSelected(c.storeList().front());
        };
        pickStore(*m_hStore, o.defOutStore);
        pickStore(*m_pStore, o.defProdStore);
        selectedAgn.set(moveFind(agnList.value(), o.agnId));
        selectedFond.set(moveFind(fondList.value(), o.fondId));
    }
    if (args.prodIncomeTemplate) {
        const ProdIncomeModel &p = *args.prodIncomeTemplate;
        takeTemplateVehicles(p.transportId, p.trailerId, p.driverId, p.driverLocalId);
        templateTaraId = p.taraId;
        templateTaraLocalId = p.taraLocalId;
        if (const auto order = moveFind(m_links.session.prodOrderList.value(), p.prodOrderId)) {
            selectedAgn.set(moveFind(agnList.value(), order->agnId));
            selectedFond.set(moveFind(fondList.value(), order->fondId));
        }
        selectedMaterial.set(moveFind(materialList.value(), p.materialId));
        switchToBox.set(p.switchToBox);
    } else if (args.inmoveTemplate) {
        const InmoveModel &t = *args.inmoveTemplate;
        takeTemplateVehicles(t.transportId, t.trailerId, t.driverId, t.driverLocalId);
        templateTaraId = t.taraId;
        templateTaraLocalId = t.taraLocalId;
        selectedFond.set(moveFind(fondList.value(), t.partyFondId));
        selectedAgn.set(moveFind(agnList.value(), t.partyAgnId));
        selectedMaterial.set(moveFind(materialList.value(), t.materialId));
        switchToBox.set(t.switchToBox);
        for (AppStoreController *c : {m_hStore.get(), m_pStore.get()}) {
            if (!c->selectedStore().value() && c->storeList().size() == 1)
                c->onStoreSelected(c->storeList().front());
        }
    }
    fillNew();
}

void DocsConcreteProdIncomePageController::fillOpenedReceipt(const ProdIncomeModel &d)
{
    WpStore &session = m_links.session;
    fillOpened(moveOpenedOf(d));
    const auto unit = moveFind(session.dicmountList.value(), d.dicmountId);
    dicmountStr = QStringLiteral(" (") + (unit ? unit->dmcode : QString()) + QLatin1Char(')');
    prodOrderIn.set(moveFind(session.prodOrderList.value(), d.prodOrderInId));
    const auto equipment = std::ranges::find(equipmentList, d.techId, [](const EquipmentModel &e) {
        return std::optional<qint64>(e.techId);
    });
    selectedEquipment.set(equipment == equipmentList.end() ? std::nullopt : std::optional(*equipment));
    selectedTechoper.set(moveFind(techoperList.value(), d.techoperId));
    selectedMaterial.set(moveFind(session.materialList.value(), d.materialId));
    if (d.partyLocalId)
        selectedParty = moveFind(session.newPartyList.value(), d.partyLocalId);
    if (d.partyId)
        selectedParty = moveFind(session.partyList.value(), d.partyId);
    m_hStore->onStoreSelected(moveFind(m_hStore->storeList(), d.hStoreId));
    if (d.hCellId)
        m_hStore->onCellSelected(moveFind(m_hStore->cellList.value(), d.hCellId));
    selectedHStoperIn.set(moveFind(storeoperInList, d.hStoperInId));
    const auto beforeP = selectedPStore.value();
    m_pStore->onStoreSelected(moveFind(m_pStore->storeList(), d.pStoreId));
    if (beforeP != selectedPStore.value())
        pStoreChanged();
    selectedPStoperIn = moveFind(storeoperInList, d.pStoperInId);
    selectedPStoperOut = moveFind(storeoperOutList, d.pStoperOutId);
    if (const auto order = moveFind(session.prodOrderList.value(), d.prodOrderId)) {
        selectedAgn.set(moveFind(agnList.value(), order->agnId));
        selectedFond.set(moveFind(fondList.value(), order->fondId));
    }
    makeIntroduce(d.id, d.lockDate, d.introduceStatus);
}

void DocsConcreteProdIncomePageController::started()
{
    if (isCreation) {
        const QString kind = QString::fromUtf16(policy.doc.numberingName);
        WpSysStore &sys = m_links.sys;
        Obs<QString> &number = docNum;
        m_life.spawn([](PageDialogs &dialogs, WpSysStore &numbering, QString kindName, Obs<QString> &field,
                        DocsConcreteProdIncomePageController &page) -> QCoro::Task<> {
            std::optional<qint64> got;
            QString logMessage;
    std::function<QCoro::Task<>()> take = [&numbering, &got, kindName]() -> QCoro::Task<> {
                got = numbering.getCheckedNextNum(kindName);
                co_return;
            };
            co_await page.life().guard(dialogs.runAndReport(std::move(take), std::move(logMessage)));
            if (got)
                field.set(QString::number(*got));
            page.saveValidator();
        }(m_links.seams.dialogs, sys, kind, number, *this));
    }
    m_life.spawn(loadBoxList(false));
}

// ---- lists

void DocsConcreteProdIncomePageController::rebuildMaterials(const std::optional<ProdOrderModel> &order)
{
    std::vector<MaterialModel> list;
    if (order) {
        const auto &rows = m_links.session.prodOrderMaterialList.value();
        for (const MaterialModel &m : m_links.session.materialList.value()) {
            const bool out = std::ranges::any_of(rows, [&](const ProdOrderMaterialModel &r) {
                return r.parentId == order->id && r.materialId == m.id &&
                       r.direction == ProdOrderMaterialDirectionals::direction1;
            });
            if (out)
                list.push_back(m);
        }
    }
    materialList.set(std::move(list));
}

void DocsConcreteProdIncomePageController::onProdOrderSelected(std::optional<ProdOrderModel> order)
{
    prodOrder = order;
    if (order) {
        selectedAgn.set(moveFind(agnList.value(), order->agnId));
        selectedFond.set(moveFind(fondList.value(), order->fondId));
        rebuildMaterials(order);
        if (materialList.value().size() == 1)
            selectedMaterial.set(materialList.value().front());
        else if (selectedMaterial.value() && selectedMaterial.value()->cropId != order->cropId)
            selectedMaterial.set(std::nullopt);
    } else {
        materialList.set({});
    }
    saveValidator();
}

void DocsConcreteProdIncomePageController::onProdOrderInSelected(std::optional<ProdOrderModel> order)
{
    prodOrderIn.set(std::move(order));
    saveValidator();
}

void DocsConcreteProdIncomePageController::onTechoperSelected(std::optional<TechoperModel> operation)
{
    selectedHStoperIn.set(operation ? moveFind(storeoperInList, std::optional<qint64>(operation->stoperId))
                                    : std::nullopt);
    selectedTechoper.set(std::move(operation));
    saveValidator();
}

void DocsConcreteProdIncomePageController::onMaterialSelected(std::optional<MaterialModel> material)
{
    selectedMaterial.set(std::move(material));
    saveValidator();
}

void DocsConcreteProdIncomePageController::onEquipmentSelected(std::optional<EquipmentModel> equipment)
{
    selectedEquipment.set(std::move(equipment));
    saveValidator();
}

void DocsConcreteProdIncomePageController::pStoreChanged()
{
    const auto &store = selectedPStore.value();
    std::optional<EquipmentModel> equipment;
    if (store && store->techId) {
        const auto it = std::ranges::find(equipmentList, *store->techId, &EquipmentModel::techId);
        if (it != equipmentList.end())
            equipment = *it;
    }
    selectedEquipment.set(equipment);
    saveValidator();
}

QString DocsConcreteProdIncomePageController::equipmentText(const std::optional<EquipmentModel> &equipment) const
{
    if (!equipment)
        return {};
    const auto tech = moveFind(m_links.session.allTechList.value(), std::optional<qint64>(equipment->techId));
    return tech ? tech->regnumb : QString();
}

QString DocsConcreteProdIncomePageController::equipmentSubText(const std::optional<EquipmentModel> &equipment) const
{
    if (!equipment)
        return {};
    const auto tech = moveFind(m_links.session.allTechList.value(), std::optional<qint64>(equipment->techId));
    return tech ? tech->classname : QString();
}

// ---- checks

MoveDocState DocsConcreteProdIncomePageController::checkState() const
{
    MoveDocState s;
    s.docNum = docNum.value();
    s.brutto = brutto.value();
    s.tara = tara.value();
    s.netto = netto.value();
    s.transport = vehicles.transport.value().has_value();
    s.driver = vehicles.driver.value().has_value();
    s.equipment = selectedEquipment.value().has_value();
    s.techoper = selectedTechoper.value().has_value();
    s.material = selectedMaterial.value().has_value();
    if (const auto &h = selectedHStore.value())
        s.toStore = MoveStore{h->cellControl, h->inType};
    if (const auto &p = selectedPStore.value())
        s.fromStore = MoveStore{p->cellControl, p->inType};
    s.toCell = selectedHCell.value().has_value();
    s.orderIn = prodOrderIn.value().has_value();
    s.commentRequired = isWeightCommentRequired.value();
    s.comment = weightComment.value().has_value();
    s.boxesInUse = boxesInUse();
    for (const ProdincomeBoxModel &b : boxRows.value())
        s.boxWeights.push_back(b.weight);
    s.adminEdit = isAdminEdit();
    return s;
}

bool DocsConcreteProdIncomePageController::boxesChangeable() const
{
    if (!boxesInUse() || readonly())
        return false;
    return status.value() == DocStatuses::inWork || isBoxEdit.value();
}

// ---- saving

void DocsConcreteProdIncomePageController::attachToDriverRegistry(const MoveStores &stores, qint64 id)
{
    if (const std::optional<ProdIncomeModel> doc = m_links.docs.repository().getDocProdIncome(id))
        StoreMoveSaveCalls<ProdIncomeModel>(policy, stores, {}, {}).attach(doc->id, journalId(doc->ireestrLocalId));
}

std::optional<qint64> DocsConcreteProdIncomePageController::storedId() const
{
    return idOfStored(prodIncomeDoc);
}

std::optional<DateTime> DocsConcreteProdIncomePageController::storedLockDate() const
{
    return lockDateOfStored(prodIncomeDoc);
}

ProdIncomeModel DocsConcreteProdIncomePageController::built() const
{
    const WpStore &session = m_links.session;
    const std::optional<ProdIncomeModel> &stored = prodIncomeDoc.value();
    ProdIncomeModel m = stored ? *stored : ProdIncomeModel{};
    if (!stored) {
        const auto kind = m_links.sys.getInfo(QString::fromUtf16(policy.doc.numberingName));
        m.id = -1;
        m.docType = kind.doctype;
        m.docPref = kind.docpref;
        const auto &wp = session.currentWp.value();
        m.dicmountId = wp ? wp->dicmountId : std::nullopt;
        m.jurpersonId = wp ? wp->jurpersonId : 0;
        m.zskId = m_links.settings.global().zskId;
        m.userId = currentUserId();
        m.ireestrLocalId = parentId;
        m.prodOrderId = moveIdOf(prodOrder);
    } else {
        m.userId = selectedWeigher.value() && selectedWeigher.value()->userId ? *selectedWeigher.value()->userId
                                                                                : stored->userId;
        if (prodOrder)
            m.prodOrderId = prodOrder->id;
        if (!journalId(stored->ireestrLocalId) && selectedIreestrId)
            m.ireestrLocalId = selectedIreestrId;
        if (isAdminEdit())
            m.error.reset();
    }
    m.techId = selectedEquipment.value() ? std::optional<qint64>(selectedEquipment.value()->techId) : std::nullopt;
    m.techoperId = moveIdOf(selectedTechoper.value());
    m.materialId = moveIdOf(selectedMaterial.value());
    m.pStoreId = moveIdOf(selectedPStore.value());
    m.hStoreId = moveIdOf(selectedHStore.value());
    m.hCellId = moveIdOf(selectedHCell.value());
    m.pStoperInId = moveIdOf(selectedPStoperIn);
    m.pStoperOutId = moveIdOf(selectedPStoperOut);
    m.hStoperInId = moveIdOf(selectedHStoperIn.value());
    m.partyId.reset();
    m.partyLocalId.reset();
    if (selectedParty) {
        const auto &parties = session.partyList.value();
        if (std::ranges::find(parties, *selectedParty) != parties.end())
            m.partyId = selectedParty->id;
        else
            m.partyLocalId = selectedParty->id;
    }
    m.prodOrderInId = moveIdOf(prodOrderIn.value());
    writeMoveFields(written(), m);
    return m;
}

QCoro::Task<bool> DocsConcreteProdIncomePageController::storeDocument(QString reason)
{
    // A delayed or scale save of a document not valid for its status writes nothing.
    if (!isValid.value() && !isAdminEdit())
        co_return false;
    const ProdIncomeModel model = built();
    const MoveApplyState state = applyState();
    StoreMoveSaveCalls<ProdIncomeModel> calls(
        policy, MoveStores{m_links.session, m_links.docs, m_links.sys, m_links.journal},
        [this](qint64 localId) -> QCoro::Task<> {
            // The view's posting form holds this controller: it is moved to
            // the stored receipt, never replaced under the form.
            if (!m_introduce->docId())
                m_introduce->setDocId(localId);
            m_introduce->change(m_introduce->introduce.value().value_or(m_introduceFlag));
            co_return;
        },
        [this]() -> QCoro::Task<> { co_await loadBoxList(); });
    const std::optional<ProdIncomeModel> stored = prodIncomeDoc.value();
    const MoveApplied<ProdIncomeModel> applied =
        co_await m_life.guard(applyMove(policy, calls, model, stored, state, reason));
    takeApplied(prodIncomeDoc, applied.doc);
    co_return true;
}

std::optional<TaraModel> DocsConcreteProdIncomePageController::reReadTare()
{
    return reReadStoredTare(prodIncomeDoc, [this](qint64 id) { return m_links.docs.repository().getDocProdIncome(id); });
}

QCoro::Task<> DocsConcreteProdIncomePageController::pollOnce()
{
    pollStored(prodIncomeDoc, [this](qint64 id) { return m_links.docs.repository().getDocProdIncome(id); });
    co_return;
}

QCoro::Task<> DocsConcreteProdIncomePageController::loadBoxList(bool weightAlert)
{
    if (!prodIncomeDoc.value()) {
        saveValidator();
        co_return;
    }
    WpCollectionsRepository &repository = m_links.docs.repository();
    const QList<ProdincomeBoxModel> read = repository.getDocProdincomeBoxListFromReis(prodIncomeDoc.value()->id);
    std::vector<ProdincomeBoxModel> rows;
    rows.reserve(read.size());
    for (ProdincomeBoxModel box : read) {
        // A box whose pending change the server refused shows the warning mark.
        if (!box.error) {
            const auto failed = [](const auto &record) { return record && record->error && !record->error->isEmpty(); };
            if (failed(repository.getModDocUpdateFromDoc(box.id, IDocumentType::prodincomeBox)) ||
                failed(repository.getModDocDeleteFromDoc(box.id, IDocumentType::prodincomeBox)))
                box.error = QString::fromUtf16(kMoveBoxErrorMark);
        }
        rows.push_back(std::move(box));
    }
    boxRows.set(std::move(rows));
    saveValidator();
    if (!weightAlert)
        co_return;
    if (const std::optional<SpreadAlert> alert = spreadAlert(boxRows.value())) {
        QString text = alert->text;
        std::optional<QString> noDetails;
        if (alert->blocking)
            co_await m_life.guard(m_links.seams.dialogs.attention(std::move(text), std::move(noDetails)));
        else
            m_life.spawn(m_links.seams.dialogs.attention(std::move(text), std::move(noDetails)));
    }
}

void DocsConcreteProdIncomePageController::addNumberedBox(const ProdIncomeModel &doc, qint64 lotId, qint64 typeId,
                                                          std::optional<qint64> percent)
{
    // The number is spent before the box is stored, as the numbering asks.
    const qint64 number = m_links.sys.getCheckedNextGlobalNum();
    m_links.sys.toNextGlobalNum(number);
    ProdincomeBoxModel box;
    box.id = -1;
    box.status = DocStatuses::closed;
    box.zskId = doc.zskId;
    box.jurpersonId = doc.jurpersonId;
    box.parentLocalId = doc.id;
    box.number = number;
    box.harvLotId = lotId;
    box.typeId = typeId;
    box.percent = percent;
    m_links.docs.repository().addDocProdincomeBox(box);
}

QCoro::Task<> DocsConcreteProdIncomePageController::createBoxes(BoxBatch batch)
{
    if (!prodIncomeDoc.value() || batch.count < 0 || !percentAccepted(batch.percent))
        co_return;
    const ProdIncomeModel doc = *prodIncomeDoc.value();
    for (int i = 0; i < batch.count; ++i)
        addNumberedBox(doc, batch.harvLotId, batch.typeId, batch.percent);
    co_await loadBoxList(true);
    m_life.spawn(sendAndReloadBoxes());
}

QCoro::Task<> DocsConcreteProdIncomePageController::sendAndReloadBoxes()
{
    try {
        co_await m_life.guard(m_links.session.docsShortSendingSynchronize(true));
    } catch (const std::exception &) {
        // The send reports its own failures; the rows still show what is stored.
    }
    co_await loadBoxList(false);
}

QCoro::Task<> DocsConcreteProdIncomePageController::onBoxRowRemoveTap(ProdincomeBoxModel box)
{
    const auto live = std::ranges::count_if(boxRows.value(), [](const ProdincomeBoxModel &b) { return !b.signDel; });
    if (boxRemovalRefused(int(live), status.value())) {
        QString refusal = QString::fromUtf16(kNoBoxesText);
        std::optional<QString> noDetails;
        co_await m_life.guard(m_links.seams.dialogs.attention(std::move(refusal), std::move(noDetails)));
        co_return;
    }
    PageMessage question{QStringLiteral("Удалить?"),
                         QStringLiteral("Вы действительно хотите удалить коробку ") + QString::number(box.number) +
                             QLatin1Char('?'),
                         std::nullopt, PageMessage::Tone::attention};
    if (!co_await m_life.guard(m_links.seams.dialogs.confirm(std::move(question))))
        co_return;
    m_links.docs.repository().removeDocProdincomeBoxList(QList<qint64>{box.id});
    co_await loadBoxList(true);
    m_life.spawn(sendAndReloadBoxes());
}

QCoro::Task<> DocsConcreteProdIncomePageController::onBoxEdit()
{
    if (const std::optional<DateTime> lockDate = storedLockDate()) {
        PageMessage refusal = lockRefusal(*lockDate);
        co_await m_life.guard(m_links.seams.dialogs.message(std::move(refusal)));
        co_return;
    }
    isBoxEdit.set(true);
    m_lifecycle->stopPoll();
}

void DocsConcreteProdIncomePageController::onBoxEditClose()
{
    isBoxEdit.set(false);
    m_lifecycle->startPoll();
}

bool DocsConcreteProdIncomePageController::postingBlocksEditing() const
{
    const AppIntroduceController &posting = *m_introduce;
    return posting.introduce.value().value_or(false) && !(posting.isIntroduced.value() && posting.hasError.value());
}

bool DocsConcreteProdIncomePageController::boxRemovable(const ProdincomeBoxModel &box) const
{
    if (box.signDel || readonly())
        return false;
    return status.value() == DocStatuses::inWork ||
           (isBoxEdit.value() && !m_introduce->introduce.value().value_or(false));
}

bool DocsConcreteProdIncomePageController::boxOpensReadOnly() const
{
    return readonly() || !(status.value() == DocStatuses::inWork || isBoxEdit.value());
}

// ---- the box dialogs

MoveBoxLinks DocsConcreteProdIncomePageController::boxLinks()
{
    return MoveBoxLinks{
        .session = SessionLists::of(m_links.session),
        .docs = m_links.docs,
        .sys = m_links.sys,
        .dialogs = m_links.seams.dialogs,
        .life = m_life,
        .kind = IDocumentType::prodincomeBox,
        .isAdmin = isAdmin,
        .fromChLog = args.fromChLog,
        .create = [this](qint64 lotId, qint64 typeId, std::optional<qint64> percent) {
            return createOneBox(lotId, typeId, percent);
        },
        .save = [this](MoveBox box) { return saveBox(std::move(box)); },
        .restore = [this](MoveBox box) { return restoreBox(std::move(box)); },
        .sendThenReload = [this] { m_life.spawn(sendAndReloadBoxes()); },
        .history = [this](const MoveBox &box) { onBoxHistoryTap(box); },
    };
}

QCoro::Task<> DocsConcreteProdIncomePageController::openBox(std::optional<ProdincomeBoxModel> box, bool readOnly)
{
    if (!prodIncomeDoc.value() || !m_dialogs)
        co_return;
    MoveBoxDialog::Setup setup;
    if (box) {
        // The row's warning marker is not the box's own error.
        if (box->error == QString::fromUtf16(kMoveBoxErrorMark))
            box->error.reset();
        setup.box = moveBoxOf(*box);
    } else if (!boxRows.value().empty()) {
        setup.firstRowLot = boxRows.value().front().harvLotId;
    }
    setup.readOnly = readOnly || readonly();
    auto dialog = std::make_shared<MoveBoxDialog>(boxLinks(), std::move(setup));
    dialog->start();
    co_await m_life.guard(m_dialogs->boxDialog(dialog));
}

QCoro::Task<> DocsConcreteProdIncomePageController::onAddProdincomeBoxesTap()
{
    if (!boxesChangeable())
        co_return;
    co_await openBox(std::nullopt, false);
}

QCoro::Task<> DocsConcreteProdIncomePageController::onBoxRowTap(ProdincomeBoxModel box)
{
    const bool readOnly = boxOpensReadOnly();
    co_await openBox(std::move(box), readOnly);
}

QCoro::Task<> DocsConcreteProdIncomePageController::onGenerateProdincomeBoxesTap()
{
    if (!prodIncomeDoc.value() || !m_dialogs || !boxesChangeable())
        co_return;
    auto form = std::make_shared<BulkBoxForm>();
    if (!boxRows.value().empty())
        form->lot.set(moveFind(m_links.session.harvLotList.value(), std::optional(boxRows.value().front().harvLotId)));
    if (!co_await m_life.guard(m_dialogs->bulkBoxes(form)))
        co_return;
    BoxBatch batch{.count = int(form->count().value_or(0)),
                   .harvLotId = form->lot()->id,
                   .typeId = form->packageType()->id,
                   .percent = form->percent()};
    co_await createBoxes(batch);
}

QCoro::Task<> DocsConcreteProdIncomePageController::createOneBox(qint64 lotId, qint64 typeId,
                                                               std::optional<qint64> percent)
{
    if (!prodIncomeDoc.value())
        co_return;
    addNumberedBox(*prodIncomeDoc.value(), lotId, typeId, percent);
    co_await loadBoxList(true);
}

QCoro::Task<> DocsConcreteProdIncomePageController::saveBox(MoveBox edited)
{
    std::optional<ProdincomeBoxModel> box = m_links.docs.repository().getDocProdincomeBox(edited.id);
    if (!box)
        co_return;
    box->number = edited.number;
    box->harvLotId = edited.harvLotId;
    box->typeId = edited.typeId;
    box->percent = edited.percent;
    m_links.docs.updateDocProdincomeBox(*box, true, currentUserId(),
                                        QStringLiteral("docs_concrete_prod_income_page_controller (2), _onBoxSaveTap"),
                                        true);
    co_await loadBoxList(true);
}

QCoro::Task<> DocsConcreteProdIncomePageController::restoreBox(MoveBox restored)
{
    std::optional<ProdincomeBoxModel> box = m_links.docs.repository().getDocProdincomeBox(restored.id);
    if (!box)
        co_return;
    box->signDel = false;
    m_links.docs.updateDocProdincomeBox(
        *box, false, currentUserId(), QStringLiteral("docs_concrete_prod_income_page_controller (3), adminClearBoxModDel"),
        false);
    co_await loadBoxList(true);
}

void DocsConcreteProdIncomePageController::onBoxHistoryTap(const MoveBox &box)
{
    QVariantMap values;
    values.insert(QStringLiteral("docType"), QVariant::fromValue(IDocumentType(IDocumentType::prodincomeBox)));
    values.insert(QStringLiteral("docServerId"), box.serverId ? QVariant(*box.serverId) : QVariant());
    values.insert(QStringLiteral("docId"), box.id);
    RouteArgs history(std::move(values));
    m_life.spawn([](Navigator &navigator, RouteArgs routeArgs) -> QCoro::Task<> {
        co_await navigator.push(route::docChangeLog, std::move(routeArgs));
    }(m_links.navigator, std::move(history)));
}

QCoro::Task<> DocsConcreteProdIncomePageController::printBoxLabels()
{
    const std::optional<qint64> id = storedId();
    if (!id)
        co_return;
    PrintRequest request{PrintForm::prodIncomeBoxLabels, {*id}, std::nullopt, false};
    QString log = QStringLiteral("Печать штрих кодов ящиков");
    co_await m_life.guard(printOrReport(m_links.seams.print, m_links.seams.dialogs, std::move(request), std::move(log)));
}

// ---- the error panel and the journal binding

QCoro::Task<> DocsConcreteProdIncomePageController::adminClearModDel()
{
    const std::optional<ProdIncomeModel> doc = prodIncomeDoc.value();
    if (!doc || !isAdmin || deleteCancelled.value())
        co_return;
    WpCollectionsRepository &repository = m_links.docs.repository();
    const auto record = repository.getModDocDeleteFromDoc(doc->id, IDocumentType::prodIncome);
    if (!record)
        co_return;
    repository.removeModDocDeleteList(QList<qint64>{record->id});
    ProdIncomeModel cleared = *doc;
    cleared.signDel = false;
    prodIncomeDoc.set(cleared);
    m_links.docs.updateDocProdIncome(cleared, false, currentUserId(),
                                     QStringLiteral("docs_concrete_prod_income_page_controller (1), adminClearModDel"));
    signDel.set(false);
    deleteCancelled.set(true);
}

QCoro::Task<> DocsConcreteProdIncomePageController::rootClearModUpdate()
{
    const std::optional<ProdIncomeModel> doc = prodIncomeDoc.value();
    if (!doc || !isSupport || updatesCleared.value())
        co_return;
    WpCollectionsRepository &repository = m_links.docs.repository();
    const auto record = repository.getModDocUpdateFromDoc(doc->id, IDocumentType::prodIncome);
    if (!record)
        co_return;
    repository.removeModDocUpdateList(QList<qint64>{record->id});
    updatesCleared.set(true);
}

QCoro::Task<> DocsConcreteProdIncomePageController::onErrorAction(DocErrorAction action)
{
    switch (action) {
    case DocErrorAction::cancelDeletion:
        co_await adminClearModDel();
        break;
    case DocErrorAction::clearUpdates:
        co_await rootClearModUpdate();
        break;
    case DocErrorAction::linkDriverRegistry:
        co_await onErrorFixDReestrSetTap();
        break;
    default:
        break;
    }
}

bool DocsConcreteProdIncomePageController::errorActionSpent(DocErrorAction action) const
{
    switch (action) {
    case DocErrorAction::cancelDeletion:
        return deleteCancelled.value();
    case DocErrorAction::clearUpdates:
        return updatesCleared.value();
    case DocErrorAction::linkDriverRegistry:
        return dreestrLinkFixed.value();
    default:
        return false;
    }
}

QCoro::Task<> DocsConcreteProdIncomePageController::onAdminSave()
{
    if (!isAdminEdit())
        co_return;
    m_pendingReason = QStringLiteral("onAdminSave");
    if (!co_await m_life.guard(m_adminEdit.save(true)))
        co_return;
    if (const std::optional<qint64> number = std::exchange(nextDocNum, std::nullopt))
        m_links.sys.toNextNum(QString::fromUtf16(policy.doc.numberingName), *number);
    saveValidator();
}

bool DocsConcreteProdIncomePageController::offersJournalBinding() const
{
    const std::optional<ProdIncomeModel> &doc = prodIncomeDoc.value();
    return status.value() == DocStatuses::closed && isAdminEdit() && isSupport &&
           (!doc || !journalId(doc->ireestrLocalId));
}

QCoro::Task<> DocsConcreteProdIncomePageController::onSetIReestrTap()
{
    if (!m_dialogs)
        co_return;
    auto choice = std::make_shared<JournalChoice>();
    choice->rows = journalChoiceRows(m_links.docs.repository().getDocIreestrList(), workShiftList.value(),
                                     m_links.session.personList.value());
    choice->selected.set(selectedIreestrId);
    const bool chosen = co_await m_life.guard(m_dialogs->journalChoice(choice));
    selectedIreestrId = chosen ? choice->selected.value() : std::nullopt;
}

} // namespace vm
