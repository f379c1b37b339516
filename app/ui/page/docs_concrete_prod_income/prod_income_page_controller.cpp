/*
 * Runs the production receipt page: it fills the form from a new or an opened document, keeps
 * dependent choices in step and hands them back to the shared base for checking and saving. The
 * constructor fixes the filter order, builds the lists and the two store forms from it, and then
 * takes either the new or the opened fill path. Later choices go through the handlers, while
 * checkState and writeOwnFields translate the current selections for the base. Box changes are
 * written to the store first, after which loadBoxList rebuilds boxRows and repeats the save check,
 * so the rows follow what is stored. Several box operations need prodIncomeDoc, because a box
 * hangs on the id of a stored document.
 */
#include "ui/page/docs_concrete_prod_income/prod_income_page_controller.h"

#include "domain/enums/i_document_type.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/page/boxes/trip_box_list.h"
#include "ui/page/doc_core/doc_errors.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/doc_core/page_print.h"
#include "ui/page/move_core/move_box_dialogs.h"
#include "ui/page/move_core/move_save.h"
#include "ui/page/move_core/move_store_calls.h"
#include "ui/router/routes.h"
#include "ui/widget/app_ed_form/app_store_controller.h"
#include "ui/widget/session_lists.h"
#include "utils/clock.h"

#include <algorithm>
#include <utility>

namespace vm {

namespace {

// The order the lists are filtered by: the opened document's, else the
// journal's choice.
std::optional<ProdOrderModel> receiptFilterOrder(const WpStore &session, const MoveArgs &args)
{
    // An opened document wins even when its order is not in the session's list: the result is then
    // empty, with no fallback to args.prodOrder.
    if (args.prodIncomeDoc)
        return moveFind(session.prodOrderList.value(), args.prodIncomeDoc->prodOrderId);
    return args.prodOrder;
}

} // namespace

// Here args is the inherited member, not the parameter routeArgs; it can be read in the
// initialisers because the base is built before this class's members. filterOrder is const, so the
// lists and filters derived from it hold for the life of the page.
DocsConcreteProdIncomePageController::DocsConcreteProdIncomePageController(MovePageLinks links, const RouteArgs &routeArgs)
    : MoveDocPage(links, routeArgs),
      filterOrder(receiptFilterOrder(links.session, args)),
      techoperList(links.session.techoperList),
      agnList(links.session.agnList),
      fondList(links.session.fondList)
{
    WpStore &session = m_links.session;
    // A closed document lists the session's orders whatever their status, so its own order stays
    // listed after its orderStatus has moved on. Otherwise an order with orderStatus 2 is left out
    // and one with 1 is kept.
    const bool closedOpened = args.prodIncomeDoc && args.prodIncomeDoc->status == DocStatuses::closed;
    for (const ProdOrderModel &o : session.prodOrderList.value()) {
        if (closedOpened || o.orderStatus == 1)
            prodOrderList.push_back(o);
    }

    // Must come before the fill methods: it builds materialList, which the template step of
    // fillNewReceipt reads.
    onProdOrderSelected(filterOrder);
    // A page that is not in creation must have been opened with a document, as it is dereferenced
    // here and again for fillOpenedReceipt.
    switchToBox.set(isCreation ? false : args.prodIncomeDoc->switchToBox);

    // Equipment of the order's vehicle (all without an order).
    for (const EquipmentModel &e : session.equipmentList.value()) {
        if (!filterOrder || e.techId == filterOrder->techId)
            equipmentList.push_back(e);
    }
    // A first value only: fillOpenedReceipt replaces it with the document's equipment, and
    // pStoreChanged replaces it with that of the chosen store. Without an order nothing is
    // preselected, even if the list holds a single entry.
    if (filterOrder && equipmentList.size() == 1)
        selectedEquipment.set(equipmentList.front());

    // Plain copies of the order's ids, so the store filter below can hold its own value after the
    // constructor has returned.
    const std::optional<qint64> orderTech = filterOrder ? std::optional(filterOrder->techId) : std::nullopt;
    const std::optional<qint64> orderCrop = filterOrder ? std::optional(filterOrder->cropId) : std::nullopt;
    // Form of the store that receives the goods: unlocked stores with inType set. It works through
    // pointers to selectedHStore and selectedHCell; m_hStore is declared after both, so it is
    // destroyed before them. A chosen stock remainder also brings its material, picked from the
    // order's materialList as it stands at that moment.
    m_hStore = storeForm({.onSelectionChanged = [this] { saveValidator(); },
                          .selectedStore = &selectedHStore,
                          .storeFilter = [](const StoreModel &s) { return !s.signLock && s.inType; },
                          .cropIdFilter = orderCrop,
                          .onStockRemainderSelected =
                              [this](const StockRemainderModel &row) {
                                  takeRemainderMaterial(row, materialList.value());
                              },
                          .selectedCell = &selectedHCell});
    // Form of the store the goods come from: unlocked, without inType and, given an order, tied to
    // the order's vehicle. With techId 7 on the order, a store of vehicle 8 or of no vehicle is
    // dropped; without an order the vehicle is not compared. It has no cell and takes no
    // remainder. Its change handler is pStoreChanged, since this store also decides the equipment.
    m_pStore = storeForm({.onSelectionChanged = [this] { pStoreChanged(); },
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
    // The fills set many fields directly, so the check is run once more on the finished state.
    saveValidator();
}

// Defined here because the header only forward-declares AppStoreController, and destroying the
// unique_ptr members needs the complete type.
DocsConcreteProdIncomePageController::~DocsConcreteProdIncomePageController() = default;

QString DocsConcreteProdIncomePageController::reasonTag(const QString &reason)
{
    return applyReason(prodIncomeMovePolicy(), reason);
}

void DocsConcreteProdIncomePageController::fillNewReceipt()
{
    makeIntroduce(std::nullopt, std::nullopt, true);
    if (filterOrder) {
        const ProdOrderModel &o = *filterOrder;
        // Goes through the handler rather than setting selectedTechoper, so that selectedHStoperIn
        // is derived from the operation as well.
        onTechoperSelected(moveFind(techoperList.value(), std::optional<qint64>(o.techOperId)));
        // The order's default store is looked up in the form's own list, not in the session's. The
        // same holds for the other store below, whose change may also reset the equipment chosen
        // in the constructor.
        m_hStore->onStoreSelected(moveFind(m_hStore->storeList(), o.defOutStore));
        pickOnlyStores({m_hStore.get()});
        m_pStore->onStoreSelected(moveFind(m_pStore->storeList(), o.defProdStore));
        pickOnlyStores({m_pStore.get()});
        selectedAgn.set(moveFind(agnList.value(), o.agnId));
        selectedFond.set(moveFind(fondList.value(), o.fondId));
    }
    // The material comes from the order's list; a movement's template
    // leaves the stores open, so a store offered alone is taken after it.
    if (const std::optional<MoveTemplate> t = templateOf())
        takeTemplate(*t, materialList.value());
    if (args.inmoveTemplate)
        pickOnlyStores({m_hStore.get(), m_pStore.get()});
    fillNew();
}

// Restores the stored choices mostly by setting the fields, not by calling the handlers, so that
// they are not derived anew: selectedHStoperIn, for example, comes from d.hStoperInId even if the
// operation now names another stoperId.
void DocsConcreteProdIncomePageController::fillOpenedReceipt(const ProdIncomeModel &d)
{
    WpStore &session = m_links.session;
    fillOpened(moveOpenedOf(d));
    prodOrderIn.set(moveFind(session.prodOrderList.value(), d.prodOrderInId));
    // Searches the list already narrowed to the order's vehicle. A document without techId, or
    // with one outside that list, ends up with no equipment, which also undoes the constructor's
    // preselection.
    const auto equipment = std::ranges::find(equipmentList, d.techId, [](const EquipmentModel &e) {
        return std::optional<qint64>(e.techId);
    });
    selectedEquipment.set(equipment == equipmentList.end() ? std::nullopt : std::optional(*equipment));
    selectedTechoper.set(moveFind(techoperList.value(), d.techoperId));
    // Uses the session's full list instead of materialList, so the stored material still shows
    // when the order's rows no longer name it.
    selectedMaterial.set(moveFind(session.materialList.value(), d.materialId));
    // A party is referred to by one of two ids, each belonging to its own list. If both are set,
    // partyId has the last word: with partyLocalId 5 and partyId 90 the party is number 90 of
    // partyList. writeOwnFields makes the reverse choice.
    if (d.partyLocalId)
        selectedParty = moveFind(session.newPartyList.value(), d.partyLocalId);
    if (d.partyId)
        selectedParty = moveFind(session.partyList.value(), d.partyId);
    // The store goes before the cell, because the cell is looked up in the form's current
    // cellList.
    m_hStore->onStoreSelected(moveFind(m_hStore->storeList(), d.hStoreId));
    if (d.hCellId)
        m_hStore->onCellSelected(moveFind(m_hStore->cellList.value(), d.hCellId));
    selectedHStoperIn.set(moveFind(storeoperInList, d.hStoperInId));
    // If selecting the stored store changes the value, the equipment is derived from that store
    // and replaces the one found by d.techId above. With no store before and after, this step
    // leaves the equipment from d.techId as it is.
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
    // Opening the page reads the boxes without the spread warning, and started() does not wait for
    // the read.
    m_life.spawn(loadBoxList(false));
}

// ---- lists

void DocsConcreteProdIncomePageController::rebuildMaterials(const std::optional<ProdOrderModel> &order)
{
    // Keeps the materials that have a direction1 row under this order. Walking the materials and
    // not the rows preserves the session's order and lists a material once even if two rows name
    // it. Without an order the list becomes empty.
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

// Re-derives what hangs on the chosen order: selectedAgn, selectedFond and the materials. The
// equipment list and the store filters do not follow, as they belong to filterOrder.
void DocsConcreteProdIncomePageController::onProdOrderSelected(std::optional<ProdOrderModel> order)
{
    prodOrder = order;
    if (order) {
        selectedAgn.set(moveFind(agnList.value(), order->agnId));
        selectedFond.set(moveFind(fondList.value(), order->fondId));
        rebuildMaterials(order);
        // A single offered material is taken at once. With none or several, an earlier choice is
        // dropped only when its crop differs: a material of crop 3 survives a change to another
        // order of crop 3 and is cleared by an order of crop 5.
        if (materialList.value().size() == 1)
            selectedMaterial.set(materialList.value().front());
        else if (selectedMaterial.value() && selectedMaterial.value()->cropId != order->cropId)
            selectedMaterial.set(std::nullopt);
    } else {
        // Only the list is emptied; the selected material, selectedAgn and selectedFond stay as
        // they were.
        materialList.set({});
    }
    saveValidator();
}

void DocsConcreteProdIncomePageController::onProdOrderInSelected(std::optional<ProdOrderModel> order)
{
    choose(prodOrderIn, std::move(order));
}

void DocsConcreteProdIncomePageController::onTechoperSelected(std::optional<TechoperModel> operation)
{
    // stoperId has to be read before the operation is moved away below. Clearing the operation
    // clears the derived store operation too.
    selectedHStoperIn.set(operation ? moveFind(storeoperInList, std::optional<qint64>(operation->stoperId))
                                    : std::nullopt);
    selectedTechoper.set(std::move(operation));
    saveValidator();
}

void DocsConcreteProdIncomePageController::onEquipmentSelected(std::optional<EquipmentModel> equipment)
{
    choose(selectedEquipment, std::move(equipment));
}

// The store's vehicle decides the equipment: the first entry of equipmentList with that techId is
// taken. Without a store, without a vehicle on it or without a match the equipment is cleared, and
// that includes one the user picked by hand.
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

// Both text methods rest on this lookup. No equipment and a vehicle missing from allTechList give
// the same empty result, which they show as empty text.
std::optional<TechModel> DocsConcreteProdIncomePageController::equipmentTech(
    const std::optional<EquipmentModel> &equipment) const
{
    return equipment ? moveFind(m_links.session.allTechList.value(), std::optional<qint64>(equipment->techId))
                     : std::nullopt;
}

QString DocsConcreteProdIncomePageController::equipmentText(const std::optional<EquipmentModel> &equipment) const
{
    const std::optional<TechModel> tech = equipmentTech(equipment);
    return tech ? tech->regnumb : QString();
}

QString DocsConcreteProdIncomePageController::equipmentSubText(const std::optional<EquipmentModel> &equipment) const
{
    const std::optional<TechModel> tech = equipmentTech(equipment);
    return tech ? tech->classname : QString();
}

// ---- checks

MoveDocState DocsConcreteProdIncomePageController::checkState() const
{
    // The shared part comes first and the page's own fields are laid over it. The H store is the
    // destination (toStore) and the P store the source (fromStore); swapping them would turn the
    // movement round. Weights are taken from boxRows, so the check is as fresh as the last
    // loadBoxList.
    MoveDocState s = sharedCheckState();
    s.equipment = selectedEquipment.value().has_value();
    s.techoper = selectedTechoper.value().has_value();
    s.toStore = moveStoreOf(selectedHStore.value());
    s.fromStore = moveStoreOf(selectedPStore.value());
    s.toCell = selectedHCell.value().has_value();
    s.orderIn = prodOrderIn.value().has_value();
    for (const ProdincomeBoxModel &b : boxRows.value())
        s.boxWeights.push_back(b.weight);
    return s;
}

// ---- saving

void DocsConcreteProdIncomePageController::writeOwnFields(ProdIncomeModel &m,
                                                          const std::optional<ProdIncomeModel> &stored) const
{
    const WpStore &session = m_links.session;
    // A new document takes its order from the page even when that is empty. For a stored one an
    // empty prodOrder leaves m.prodOrderId as it was passed in, so the link is not lost.
    if (!stored) {
        m.zskId = m_links.settings.global().zskId;
        m.prodOrderId = moveIdOf(prodOrder);
    } else {
        if (prodOrder)
            m.prodOrderId = prodOrder->id;
        // This is where the choice made in onSetIReestrTap takes effect. It fills a missing
        // journal and does not replace one the stored document already has.
        if (!journalId(stored->ireestrLocalId) && selectedIreestrId)
            m.ireestrLocalId = selectedIreestrId;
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
    // Both ids are cleared first so that at most one is set afterwards. The id alone does not tell
    // which list the party came from, so the whole record is searched for in partyList: found
    // means partyId, otherwise partyLocalId.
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
}

QCoro::Task<> DocsConcreteProdIncomePageController::reloadBoxesAfterApply()
{
    // The default argument applies, so a reload after an apply also raises the spread warning.
    co_await loadBoxList();
}

// Without a stored document boxRows is left alone and only the check is run. Callers that have
// just changed boxes pass true; opening the page and the reload after a send pass false.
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
    // Works on a copy: the mark set below is for display and is not written to the store. An error
    // the box already carries is kept, and openBox tells the two apart by comparing with the mark.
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
    // Has to follow the set above, since checkState reads the weights from boxRows.
    saveValidator();
    if (!weightAlert)
        co_return;
    // A blocking alert is awaited, which also holds up the caller: createBoxes starts its send
    // only after the message is closed. Any other alert is spawned and the caller goes on at once.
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
    // The box carries no weight at this point. It is stored as closed whatever the document's
    // status, takes zskId and jurpersonId from the document and is tied to it by the document's
    // own id through parentLocalId.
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
    // A negative count or a refused percentage adds nothing and says nothing. A count of 0 passes:
    // no box is added, but the reload and the send still run.
    if (!prodIncomeDoc.value() || batch.count < 0 || !percentAccepted(batch.percent))
        co_return;
    // The copy keeps the parent's values the same for the whole batch, whatever happens to
    // prodIncomeDoc while boxes are being stored. A count of 3 calls addNumberedBox three times
    // and so spends three numbers.
    const ProdIncomeModel doc = *prodIncomeDoc.value();
    for (int i = 0; i < batch.count; ++i)
        addNumberedBox(doc, batch.harvLotId, batch.typeId, batch.percent);
    co_await loadBoxList(true);
    // Spawned, not awaited, so the caller does not wait for the exchange. The new rows are already
    // shown by the reload before it.
    m_life.spawn(sendAndReloadBoxes());
}

QCoro::Task<> DocsConcreteProdIncomePageController::sendAndReloadBoxes()
{
    try {
        co_await m_life.guard(m_links.session.docsShortSendingSynchronize(true));
    } catch (const std::exception &) {
        // The send reports its own failures; the rows still show what is stored.
    }
    // Stands after the try block so that it also runs when the send failed with an exception;
    // marks for changes the server refused are worked out in this reload.
    co_await loadBoxList(false);
}

QCoro::Task<> DocsConcreteProdIncomePageController::onBoxRowRemoveTap(ProdincomeBoxModel box)
{
    // Rows already flagged deleted do not count as remaining. With two rows, one of them flagged,
    // live is 1 and the other row is the last box.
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
    // Reached only after the user has agreed. The removal is stored and the rows are read again,
    // with the spread warning, before the send starts.
    m_links.docs.repository().removeDocProdincomeBoxList(QList<qint64>{box.id});
    co_await loadBoxList(true);
    m_life.spawn(sendAndReloadBoxes());
}

bool DocsConcreteProdIncomePageController::boxRemovable(const ProdincomeBoxModel &box) const
{
    return !box.signDel && !readonly() && boxRowChangeable();
}

bool DocsConcreteProdIncomePageController::boxOpensReadOnly() const
{
    return readonly() || !(status.value() == DocStatuses::inWork || isBoxEdit.value());
}

// ---- the box dialogs

MoveBoxLinks DocsConcreteProdIncomePageController::boxLinks()
{
    // The callbacks hold a bare this, so the dialog must not call them once the page is gone.
    // create, save and restore store the change and reload the rows but do not send it; sending is
    // the separate sendThenReload, which runs in the background.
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
    // A given box is opened for editing. Without one the dialog gets the lot of the first row, if
    // there is a row, and starts a new box.
    MoveBoxDialog::Setup setup;
    if (box) {
        // The row's warning marker is not the box's own error.
        if (box->error == QString::fromUtf16(kMoveBoxErrorMark))
            box->error.reset();
        setup.box = moveBoxOf(*box);
    } else if (!boxRows.value().empty()) {
        setup.firstRowLot = boxRows.value().front().harvLotId;
    }
    // The page's own state can only tighten the request: a caller passing false still gets a
    // read-only dialog on a read-only page.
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

// Unlike the two adding taps, a tap on a row is not refused when boxes may not be changed: the box
// opens for viewing.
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
    // Proposes the lot of the first existing row, looked up again in the session's list.
    if (!boxRows.value().empty())
        form->lot.set(moveFind(m_links.session.harvLotList.value(), std::optional(boxRows.value().front().harvLotId)));
    if (!co_await m_life.guard(m_dialogs->bulkBoxes(form)))
        co_return;
    // An empty count becomes 0. Lot and package type are read without a test, so the dialog must
    // report true only when both have been chosen.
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
    // Nothing is sent from here; the dialog asks for that through sendThenReload.
    addNumberedBox(*prodIncomeDoc.value(), lotId, typeId, percent);
    co_await loadBoxList(true);
}

QCoro::Task<> DocsConcreteProdIncomePageController::saveBox(MoveBox edited)
{
    // Reads the stored record again and lays the four editable fields over it. Weight, status and
    // parent therefore keep their stored values, and the display mark from loadBoxList does not
    // get in. A box that no longer exists ends the save silently.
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
    // Only the id is taken from the dialog's box; other edits made there are not stored by a
    // restore.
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
    // The lambda captures nothing and takes its data as parameters on purpose: parameters live in
    // the coroutine's frame, while captures would vanish with the temporary lambda at the end of
    // this statement. The navigator is passed by reference and has to outlive the push.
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
    // Works once per page and needs a pending deletion record. Without such a record nothing
    // changes, deleteCancelled included, so the button stays available.
    const std::optional<ProdIncomeModel> doc = prodIncomeDoc.value();
    if (!doc || !isAdmin || deleteCancelled.value())
        co_return;
    WpCollectionsRepository &repository = m_links.docs.repository();
    const auto record = repository.getModDocDeleteFromDoc(doc->id, IDocumentType::prodIncome);
    if (!record)
        co_return;
    // The pending record goes first, then the flag is cleared in each place that holds it: the
    // page's document, the stored one and the signDel observable. Skipping one would leave the
    // page and the store disagreeing about the deletion.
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
    // Counterpart of adminClearModDel for pending updates, open to support users. It drops the
    // record but leaves the document's fields as they are.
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
    // Has to match the cases of onErrorAction. An action handled there but absent here would
    // report false for good and keep its button enabled after it was done.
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
    // Set before the save so that the reason is in place while the save runs.
    m_pendingReason = QStringLiteral("onAdminSave");
    if (!co_await m_life.guard(m_adminEdit.save(true)))
        co_return;
    // Reached only after a successful save, so a failed one keeps the number for the next attempt.
    // The exchange empties nextDocNum: if it held 57, 57 is spent now and a second save does not
    // spend it again.
    if (const std::optional<qint64> number = std::exchange(nextDocNum, std::nullopt))
        m_links.sys.toNextNum(QString::fromUtf16(policy.doc.numberingName), *number);
    saveValidator();
}

bool DocsConcreteProdIncomePageController::offersJournalBinding() const
{
    // A page without a stored document counts as having no journal, so the other conditions alone
    // decide then.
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
    // Closing the dialog without a choice clears an earlier one instead of keeping it. The result
    // only waits here until writeOwnFields picks it up.
    selectedIreestrId = chosen ? choice->selected.value() : std::nullopt;
}

} // namespace vm
