/*
 * Drives an internal movement document: it fills the form from a template or a stored movement,
 * reacts to choices, and copies the fields back into the model in writeOwnFields(). The
 * constructor wires two store forms to the selected store and cell fields, so a new sending store
 * starts a party lookup and a new receiving store rebuilds the production order list. Box changes
 * take one path: write to the local repository, reload, then synchronise and reload again. A
 * reload replaces boxRows, from which the table, the barcode check and the save checks all read.
 * Coroutines are started or guarded through m_life, which ties them to the life of the page.
 */
#include "ui/page/docs_concrete_inmove/inmove_page_controller.h"

#include "domain/enums/i_document_type.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/page/doc_core/doc_errors.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/move_core/move_save.h"
#include "ui/page/move_core/move_store_calls.h"
#include "ui/router/routes.h"
#include "ui/widget/app_ed_form/app_store_controller.h"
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

// A store without a type is offered unless signLock is set; the type list can only exclude. So
// type 596 is refused, while an empty type passes.
bool inmoveStoreOffered(const StoreModel &s)
{
    return !s.signLock && !(s.type && std::ranges::find(kInmoveHiddenStoreTypes, *s.type) !=
                                          std::end(kInmoveHiddenStoreTypes));
}

} // namespace

// The order of the body matters: the party and material lists and both store forms must exist
// before the fill methods, which select stores through the forms. The barcode entry and the row
// subscriptions come after the fill, and saveValidator() runs last, on the finished state.
DocsConcreteInmovePageController::DocsConcreteInmovePageController(MovePageLinks links, const RouteArgs &routeArgs)
    : MoveDocPage(links, routeArgs),
      // The server's answer may come after the page closed: the guard ends the lookup then.
      m_parties({.fetch = [this](qint64 store) { return m_life.guard(m_links.session.getPartiesFromStorage(store)); },
                 .chosenStore = [this] { return moveIdOf(selectedStoreFrom.value()); },
                 .apply =
                     [this](std::optional<QList<qint64>> ids) {
                         // The new list is set first because the check below searches partyList as
                         // it now stands.
                         partyList.set(partiesOffered(m_links.session.partyList.value(),
                                                      m_links.session.unsentNewPartyList.value(), ids));
                         // The chosen party is dropped only when an id list arrived and the party
                         // is not among those now offered. With no ids, the choice stays even if
                         // the list lacks it.
                         const auto &chosen = selectedParty.value();
                         if (ids && chosen && std::ranges::find(partyList.value(), *chosen) == partyList.value().end())
                             selectedParty.set(std::nullopt);
                     }}),
      m_boxReload([this] { return reloadBoxesOnce(); })
{
    WpStore &session = m_links.session;
    materialFilteredList.set(session.materialList.value());
    // No store has answered yet, so nullopt goes in place of the store's party ids.
    partyList.set(partiesOffered(session.partyList.value(), session.unsentNewPartyList.value(), std::nullopt));
    // The selection callback is an ordinary function while the party lookup is a coroutine, so the
    // lookup is spawned and the form does not wait for it.
    m_storeFrom = storeForm({.onSelectionChanged = [this] { m_life.spawn(loadPartiesFromStore()); },
                             .selectedStore = &selectedStoreFrom,
                             .storeFilter = inmoveStoreOffered,
                             .cropIdFilter = std::nullopt,
                             .onStockRemainderSelected =
                                 [this](const StockRemainderModel &row) {
                                     takeRemainderMaterial(row, m_links.session.materialList.value());
                                 },
                             .selectedCell = &selectedCellFrom});
    m_storeTo = storeForm({.onSelectionChanged = [this] { prodOrderListRefresh(); },
                           .selectedStore = &selectedStoreTo,
                           .storeFilter = inmoveStoreOffered,
                           .cropIdFilter = std::nullopt,
                           .onStockRemainderSelected = {},
                           .selectedCell = &selectedCellTo});
    // A box moved or weighed elsewhere changes this movement's weights.
    m_docsUpdated = session.docsUpdatedNotifier.subscribe([this] {
        // A movement that was never saved has no stored record to read the weights from.
        if (!inmoveDoc.value())
            return;
        // The record is read again from the repository, and only the weights and their dates are
        // taken over, so other fields the user is editing keep their values.
        if (const auto doc = m_links.docs.repository().getDocInmove(inmoveDoc.value()->id)) {
            brutto.set(doc->brutto);
            tara.set(doc->tara);
            netto.set(doc->netto);
            bruttoDate.set(doc->bruttoDate);
            taraDate.set(doc->taraDate);
            onWeightChanged();
            // With boxes in use, and the movement in work or box editing on, this reload replaces
            // the weights just set with the sums over the boxes.
            m_life.spawn(reloadBoxList());
        }
    });
    if (isCreation)
        fillNewMovement();
    else
        fillOpenedMovement(*args.inmoveDoc);
    // The cast drops any part of a millisecond, and the entry takes the delay as a plain int.
    const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(
        m_links.settings.docs().barCodeKeyboardReadingDelay);
    // The entry owns the typed text and its verdict. The page's observable fields are copies,
    // refreshed together in the changed callback, so text should go in through the entry and not
    // through boxBarcodeText.
    m_barcode = std::make_unique<BoxBarcodeEntry>(BoxBarcodeEntry::Setup{
        .timers = m_links.seams.timers,
        .delayMs = int(delay.count()),
        .form = [this] { return barcodeForm(); },
        .add = [this](qint64 number) { m_life.spawn(addBox(number)); },
        .changed =
            [this] {
                boxBarcodeText.set(m_barcode->text());
                boxBarcodeError.set(m_barcode->verdict().error);
                boxBarcodeForceAdd.set(m_barcode->verdict().forceAdd);
                boxBarcodeRejected.set(m_barcode->verdict().rejected);
            }});
    // The remove actions of the rows follow the status and the box editing.
    m_rowFollowers.push_back(status.subscribe([this](DocStatuses) { rebuildBoxRows(); }));
    m_rowFollowers.push_back(isBoxEdit.subscribe([this](bool) { rebuildBoxRows(); }));
    saveValidator();
}

// The subscriptions hold callbacks that capture this, so they end before the members those
// callbacks touch are destroyed. This also covers a controller destroyed without close().
DocsConcreteInmovePageController::~DocsConcreteInmovePageController()
{
    m_docsUpdated.reset();
    m_rowFollowers.clear();
}

// The barcode entry and the update subscription are stopped before the base class closes, so
// neither starts new work on a closing page.
void DocsConcreteInmovePageController::close()
{
    if (m_barcode)
        m_barcode->stop();
    m_docsUpdated.reset();
    MovePageBase::close();
}

void DocsConcreteInmovePageController::fillNewMovement()
{
    WpStore &session = m_links.session;
    makeIntroduce(std::nullopt, std::nullopt, true);
    // A receipt's template leaves the stores open: a store is taken only
    // when it is the one offered (before the owner, so no order list yet).
    if (args.prodIncomeTemplate)
        pickOnlyStores({m_storeFrom.get(), m_storeTo.get()});
    // The lot goes before the rest of the template: choosing it also sets the material and narrows
    // the material list. Whatever takeTemplate() sets afterwards therefore stands.
    if (const std::optional<MoveTemplate> t = templateOf()) {
        if (t->harvLotId)
            onHarvLotSelected(moveFind(session.harvLotList.value(), t->harvLotId));
        takeTemplate(*t, session.materialList.value());
    }
    selectedStoperFrom.set(moveFind(storeoperOutList, std::optional<qint64>(kInmoveStoperOut)));
    selectedStoperTo.set(moveFind(storeoperInList, std::optional<qint64>(kInmoveStoperIn)));
    fillNew();
}

// Restores a stored movement in an order the handlers depend on: the lot before the material,
// which its handler overwrites, and the agn and fond before the stores, since the order list is
// filtered by them. The incoming order comes last because it is sought in that filtered list.
void DocsConcreteInmovePageController::fillOpenedMovement(const InmoveModel &d)
{
    WpStore &session = m_links.session;
    fillOpened(moveOpenedOf(d));
    onProdOrderOutSelected(moveFind(session.prodOrderList.value(), d.prodOrderOutId));
    onHarvLotSelected(moveFind(session.harvLotList.value(), d.harvLotId));
    // These fields are set directly, not through their handlers. onPartySelected() would replace
    // the document's own agn and fond with those of the party, and the other two handlers would
    // rebuild the order list before the stores are known.
    selectedFond.set(moveFind(session.fondList.value(), d.partyFondId));
    selectedAgn.set(moveFind(session.agnList.value(), d.partyAgnId));
    selectedMaterial.set(moveFind(session.materialList.value(), d.materialId));
    // A local id is sought among the new parties and a server id in the main list. If the record
    // carries both, the server id wins because it is applied second.
    if (d.partyLocalId)
        selectedParty.set(moveFind(session.newPartyList.value(), d.partyLocalId));
    if (d.partyId)
        selectedParty.set(moveFind(session.partyList.value(), d.partyId));
    m_storeFrom->onStoreSelected(moveFind(m_storeFrom->storeList(), d.stFromId));
    if (d.cellFrom)
        m_storeFrom->onCellSelected(moveFind(session.storeplaceList.value(), d.cellFrom));
    selectedStoperFrom.set(moveFind(storeoperOutList, d.stoperFromId));
    m_storeTo->onStoreSelected(moveFind(m_storeTo->storeList(), d.stToId));
    if (d.cellTo)
        m_storeTo->onCellSelected(moveFind(session.storeplaceList.value(), d.cellTo));
    selectedStoperTo.set(moveFind(storeoperInList, d.stoperToId));
    makeIntroduce(d.id, d.lockDate, d.introduceStatus);
    // The list is empty of a value when neither store has inType; then there is nothing to search
    // and the order is left alone.
    if (prodOrderList.value())
        onProdOrderSelected(moveFind(*prodOrderList.value(), d.prodOrderId));
}

void DocsConcreteInmovePageController::started()
{
    m_life.spawn(reloadBoxList());
}

void DocsConcreteInmovePageController::statusChanging(DocStatuses target)
{
    if (target != DocStatuses::inWork || !selectedStoreFrom.value())
        return;
    // Moving grain out of a raw or weedy grain store is allowed, but asked about.
    if (std::optional<QString> notice = senderStoreNotice(selectedStoreFrom.value()->type)) {
        std::optional<QString> noDetails;
        // Spawned and not awaited, so the notice informs the user without holding up the status
        // change.
        m_life.spawn(m_links.seams.dialogs.attention(std::move(*notice), std::move(noDetails)));
    }
}

// ---- handlers

void DocsConcreteInmovePageController::onHarvLotSelected(std::optional<HarvLotModel> lot)
{
    const auto &materials = m_links.session.materialList.value();
    if (lot) {
        // A lot fixes the material: it is selected here and the list below is cut down to that
        // single material.
        onMaterialSelected(moveFind(materials, std::optional<qint64>(lot->materialId)));
        std::vector<MaterialModel> filtered;
        for (const MaterialModel &m : materials) {
            if (m.id == lot->materialId)
                filtered.push_back(m);
        }
        materialFilteredList.set(std::move(filtered));
    } else {
        // Clearing the lot gives back the full list but leaves the selected material as it was.
        materialFilteredList.set(materials);
    }
    selectedHarvLot.set(std::move(lot));
    saveValidator();
}

// The fond and agn follow the party, and clearing the party clears both. They are read before the
// party is moved into its field.
void DocsConcreteInmovePageController::onPartySelected(std::optional<PartyModel> party)
{
    const WpStore &s = m_links.session;
    selectedFond.set(party ? moveFind(s.fondList.value(), std::optional<qint64>(party->fond)) : std::nullopt);
    selectedAgn.set(party ? moveFind(s.agnList.value(), std::optional<qint64>(party->agn)) : std::nullopt);
    selectedParty.set(std::move(party));
    saveValidator();
}

void DocsConcreteInmovePageController::onPartyAgnSelected(std::optional<AgnlistModel> agn)
{
    selectedAgn.set(std::move(agn));
    // Orders are matched on agn and fond together, so a change of either one rebuilds the list.
    prodOrderListRefresh();
}

void DocsConcreteInmovePageController::onPartyFondSelected(std::optional<FondModel> fond)
{
    selectedFond.set(std::move(fond));
    prodOrderListRefresh();
}

void DocsConcreteInmovePageController::onProdOrderSelected(std::optional<ProdOrderModel> order)
{
    choose(prodOrder, std::move(order));
}

void DocsConcreteInmovePageController::onProdOrderOutSelected(std::optional<ProdOrderModel> order)
{
    choose(prodOrderOut, std::move(order));
}

// The result has two distinct empty states: nullopt when neither store has inType, which also
// clears the chosen order, and an empty list when orders apply but none match.
void DocsConcreteInmovePageController::prodOrderListRefresh()
{
    const bool input = (selectedStoreTo.value() && selectedStoreTo.value()->inType) ||
                       (selectedStoreFrom.value() && selectedStoreFrom.value()->inType);
    if (!input) {
        prodOrderList.set(std::nullopt);
        onProdOrderSelected(std::nullopt);
        return;
    }
    // This looks at the stored status, not the one on screen. A closed movement accepts orders of
    // any status, so an order that has since changed status can still be found and shown.
    const bool closed = inmoveDoc.value() && inmoveDoc.value()->status == DocStatuses::closed;
    std::vector<ProdOrderModel> list;
    const auto agn = moveIdOf(selectedAgn.value());
    const auto fond = moveIdOf(selectedFond.value());
    for (const ProdOrderModel &o : m_links.session.prodOrderList.value()) {
        // Both agn and fond must be chosen, otherwise nothing matches. With agn 5 and fond 7, an
        // order for 5 and 7 with orderStatus 2 is listed only for a closed movement.
        if (agn && fond && o.agnId == agn && o.fondId == fond && (closed || o.orderStatus == 1))
            list.push_back(o);
    }
    prodOrderList.set(std::move(list));
    saveValidator();
}

QCoro::Task<> DocsConcreteInmovePageController::loadPartiesFromStore()
{
    co_await m_life.guard(m_parties.load());
    // The lookup may have dropped the chosen party, so the checks run again after it.
    saveValidator();
}

QString DocsConcreteInmovePageController::partyFondName(const std::optional<PartyModel> &party) const
{
    if (!party)
        return {};
    const auto fond = moveFind(m_links.session.fondList.value(), std::optional<qint64>(party->fond));
    return fond ? fond->fndName : QString();
}

// Builds the lot's label from the parts that can be found. Lot 12 on field 3 of department Север
// gives "12 (3 «Север») от", then the harvest date, a comma and the material name. Without a plan
// the brackets are left out, and without a material the text ends at the date.
QString DocsConcreteInmovePageController::harvLotText(const std::optional<HarvLotModel> &lot) const
{
    if (!lot)
        return {};
    QString text = QString::number(lot->number);
    const auto &plans = m_links.session.harvPlanList.value();
    // The plan is matched by field alone; if several plans share the field, the first in the list
    // supplies the text.
    const auto plan = std::ranges::find(plans, lot->fieldId, &HarvPlanModel::fieldId);
    if (plan != plans.end())
        text += QStringLiteral(" (") + plan->fieldNum + QStringLiteral(" «") + plan->deptName.value_or(QString()) +
                QStringLiteral("»)");
    text += QStringLiteral(" от ") + kDateFormatter.format(lot->harvDate);
    if (const auto m = moveFind(m_links.session.materialList.value(), std::optional<qint64>(lot->materialId)))
        text += QStringLiteral(", ") + m->matname;
    return text;
}

// ---- checks and saving

MoveDocState DocsConcreteInmovePageController::checkState() const
{
    MoveDocState s = sharedCheckState();
    s.fromStore = moveStoreOf(selectedStoreFrom.value());
    s.toStore = moveStoreOf(selectedStoreTo.value());
    s.fromCell = selectedCellFrom.value().has_value();
    s.toCell = selectedCellTo.value().has_value();
    s.orderIn = prodOrder.value().has_value();
    s.orderOut = prodOrderOut.value().has_value();
    s.harvLot = selectedHarvLot.value().has_value();
    s.agn = selectedAgn.value().has_value();
    s.fond = selectedFond.value().has_value();
    s.stoperFrom = selectedStoperFrom.value().has_value();
    s.stoperTo = selectedStoperTo.value().has_value();
    // Only the number of live boxes is passed on, not their weights: three rows with one marked
    // deleted give two zero entries.
    for (const InmoveBoxModel &b : boxRows.value()) {
        if (!b.signDel)
            s.boxWeights.push_back(0.0);
    }
    return s;
}

void DocsConcreteInmovePageController::writeOwnFields(InmoveModel &m, const std::optional<InmoveModel> &stored) const
{
    // The zsk ids are written only for a new movement; a stored one keeps the ids it already has.
    if (!stored) {
        m.zskFromId = m_links.settings.global().zskId;
        m.zskToId = m_links.settings.global().zskId;
    }
    m.materialId = moveIdOf(selectedMaterial.value());
    m.stFromId = moveIdOf(selectedStoreFrom.value());
    m.cellFrom = moveIdOf(selectedCellFrom.value());
    m.stoperFromId = moveIdOf(selectedStoperFrom.value());
    m.stToId = moveIdOf(selectedStoreTo.value());
    m.cellTo = moveIdOf(selectedCellTo.value());
    m.stoperToId = moveIdOf(selectedStoperTo.value());
    // At most one of the two party ids is filled. Both are cleared first, so switching between a
    // local and a server party leaves no stale id. A party with id 40 and numb -1 is written as
    // partyLocalId 40, which fillOpenedMovement() later seeks among the new parties.
    m.partyId.reset();
    m.partyLocalId.reset();
    if (const auto &party = selectedParty.value()) {
        if (party->numb == -1)
            m.partyLocalId = party->id;
        else
            m.partyId = party->id;
    }
    m.partyFondId = moveIdOf(selectedFond.value());
    m.partyAgnId = moveIdOf(selectedAgn.value());
    m.prodOrderId = moveIdOf(prodOrder.value());
    m.prodOrderOutId = moveIdOf(prodOrderOut.value());
    m.harvLotId = moveIdOf(selectedHarvLot.value());
}

BoxReference DocsConcreteInmovePageController::boxReference() const
{
    const WpStore &s = m_links.session;
    return BoxReference{s.boxList.value(), s.fullBoxList.value(), s.packageTypeList.value(),
                        s.harvLotList.value(), s.harvPlanList.value(), s.materialList.value()};
}

// Callers reload through m_boxReload and not through reloadBoxesOnce(), so that hold() in
// onAddBoxesTap() can postpone the reload.
QCoro::Task<> DocsConcreteInmovePageController::reloadBoxList()
{
    co_await m_boxReload.request();
}

// Nothing is awaited in the body, so the records, sums and table rows change in one uninterrupted
// step. The check sits in a destructor because that runs on the early return and on an exception
// as well.
QCoro::Task<> DocsConcreteInmovePageController::reloadBoxesOnce()
{
    // The checks run after every reload, also after one that failed.
    struct ValidateAfter {
        DocsConcreteInmovePageController *page;
        ~ValidateAfter() { page->saveValidator(); }
    } validateAfter{this};
    if (!boxesInUse())
        co_return;
    // The list stays empty for an unsaved movement, and the rows and sums are then set from that
    // empty list.
    std::vector<InmoveBoxModel> records;
    if (inmoveDoc.value()) {
        WpCollectionsRepository &repo = m_links.docs.repository();
        const IDocumentType kind = IDocumentType::inmoveBox;
        for (InmoveBoxModel record : repo.getDocInmoveBoxListFromReis(inmoveDoc.value()->id)) {
            // A pending correction or deletion the server refused marks the row.
            if (!record.error) {
                const auto update = repo.getModDocUpdateFromDoc(record.id, kind);
                // The deletion is looked up only when the correction has no error, as one error is
                // enough to mark the row.
                const auto deletion = update && update->error ? std::nullopt : repo.getModDocDeleteFromDoc(record.id, kind);
                if ((update && update->error) || (deletion && deletion->error))
                    record.error = QStringLiteral(".");
            }
            records.push_back(std::move(record));
        }
    }
    // The sums must be taken before the records are moved into boxRows on the next line.
    const BoxSums sums = boxSums(records, boxReference());
    boxRows.set(std::move(records));
    rebuildBoxRows();
    // Outside work and box editing the weights saved with the document stay untouched, even though
    // the rows are refreshed.
    if (status.value() == DocStatuses::inWork || isBoxEdit.value()) {
        hasUnknownBoxWeight.set(sums.unknown);
        const DateTime now = m_links.seams.clock.now();
        brutto.set(sums.brutto);
        netto.set(sums.netto);
        tara.set(sums.tara);
        bruttoDate.set(now);
        taraDate.set(now);
        // Counting up gives a different value after every such reload, also when the sums came out
        // the same.
        boxListNotifier.set(boxListNotifier.value() + 1);
    }
}

// Works from boxRows without reading the repository, so a change of status or box editing only
// refreshes the row actions. Positions count deleted rows too.
void DocsConcreteInmovePageController::rebuildBoxRows()
{
    std::vector<vw::TableRow> rows;
    int position = 0;
    for (const InmoveBoxModel &record : boxRows.value())
        rows.push_back(boxTableRow(record, position++));
    boxTable.setRows(std::move(rows));
}

bool DocsConcreteInmovePageController::boxEditOffered() const
{
    return status.value() == DocStatuses::closed && boxesInUse() && mayEditBoxes(policy, isAdmin) && !readonly();
}

// The columns must keep the order of the cells from inmoveBoxCells(), because boxTableRow() fills
// them by position.
std::vector<vw::TableColumn> DocsConcreteInmovePageController::boxTableColumns() const
{
    using Col = vw::TableColumn;
    const auto shared = [](const char16_t *title) { return Col::expanded({.label = QString::fromUtf16(title)}); };
    return {Col::sized(100, {.label = QStringLiteral("№")}), shared(u"Лот"), Col::sized(100, {.label = QStringLiteral("Поле")}),
            shared(u"Номенклатура"),   shared(u"Вес"),       shared(u"Вес упаковки"),
            Col::sized(140, {.label = QStringLiteral("Дата взвешивания")})};
}

vw::TableRow DocsConcreteInmovePageController::boxTableRow(const InmoveBoxModel &record, int position)
{
    const QStringList cells = inmoveBoxCells(record, boxReference());
    vw::TableRow row;
    // The number cell is built by hand to carry the numeric value beside its text; that is why the
    // loop below starts at 1.
    row.elements.push_back(vw::TableCell{qint64(record.boxNumber), QString::number(record.boxNumber)});
    for (qsizetype i = 1; i < cells.size(); ++i)
        row.elements.push_back(vw::TableCell::label(cells[i]));
    row.index = position;
    row.warning = record.error.has_value();
    row.deleted = record.signDel;
    // A QColor that was never set is invalid; the row then keeps its default background.
    if (record.signDel && deletedRowColor.isValid())
        row.backgroundColor = deletedRowColor;
    if (!record.signDel && !readonly() && boxRowChangeable()) {
        row.actionIcon = vw::Icon::Delete;
        row.actionIconColor = QColor(0xFFE53935);
        // The record is captured by value because the next reload replaces boxRows while this
        // handler may still be in use.
        row.onActionTap = [this, record] { m_life.spawn(onBoxRowRemoveTap(record)); };
    } else {
        // This icon gets no action of its own here; a tap on the row still opens the box card.
        row.actionIcon = vw::Icon::MoreVert;
    }
    row.onRowTap = [this, record] { m_life.spawn(onBoxRowTap(record)); };
    return row;
}

void DocsConcreteInmovePageController::sendAndReload()
{
    // The page is passed as a parameter and not captured. The lambda object is gone at the end of
    // this statement, and captures would go with it, while parameters live in the coroutine's
    // frame.
    m_life.spawn([](DocsConcreteInmovePageController &page) -> QCoro::Task<> {
        co_await page.life().guard(page.links().session.docsShortSendingSynchronize(true));
        // The second reload shows what the synchronisation changed, including boxes whose
        // correction or deletion was refused.
        co_await page.reloadBoxList();
    }(*this));
}

QCoro::Task<> DocsConcreteInmovePageController::addBox(qint64 number)
{
    // A box points to its movement's local id: none before the first save.
    if (!inmoveDoc.value())
        co_return;
    InmoveBoxModel box;
    box.id = -1;
    box.status = DocStatuses::closed;
    box.parentLocalId = inmoveDoc.value()->id;
    box.boxNumber = number;
    box.signDel = false;
    m_links.docs.repository().addDocInmoveBox(box);
    // The field is cleared before the first suspension, so the next scan does not run into the
    // number just added.
    onBoxBarcodeNumberClearTap();
    co_await reloadBoxList();
    if (focusBarcode)
        focusBarcode();
    // Sending comes last and is not awaited: the box is already stored and listed by then.
    sendAndReload();
}

BarcodeForm DocsConcreteInmovePageController::barcodeForm() const
{
    m_listedNumbers.clear();
    // Rows marked deleted count as listed too, as they do in the list passed on by
    // onAddBoxesTap().
    for (const InmoveBoxModel &b : boxRows.value())
        m_listedNumbers.push_back(b.boxNumber);
    return BarcodeForm{.listed = m_listedNumbers,
                       .stock = m_links.session.boxList.value(),
                       .lotId = moveIdOf(selectedHarvLot.value()),
                       .storeId = moveIdOf(selectedStoreFrom.value()),
                       .agnId = moveIdOf(selectedAgn.value()),
                       .fondId = moveIdOf(selectedFond.value())};
}

// Judges the given text by the current form without touching the text held by the barcode entry.
QString DocsConcreteInmovePageController::boxBarcodeNumberValidator(const QString &text) const
{
    return barcodeVerdict(text, barcodeForm()).error;
}

void DocsConcreteInmovePageController::onBoxBarcodeNumberChanged(const QString &text)
{
    // Characters a scanner types after the last number was taken start a
    // new number (a scanner's keys bypass the field's own replacing).
    const QString &before = m_barcode->text();
    // If "123" was taken and the field now reports "12345", only "45" is typed, as the start of a
    // new number. During a reading, or when the text is not a longer form of the old one, the
    // whole text is set instead.
    if (!m_barcode->reading() && !before.isEmpty() && text.size() > before.size() && text.startsWith(before))
        m_barcode->type(text.mid(before.size()));
    else
        m_barcode->setText(text);
}

void DocsConcreteInmovePageController::onBoxBarcodeNumberClearTap()
{
    m_barcode->clear();
}

QCoro::Task<> DocsConcreteInmovePageController::onAddNotexistsBoxTap()
{
    const std::optional<qint64> number = boxNumberOf(m_barcode->text());
    // Both conditions are needed: the verdict must allow a forced add, and the text must parse as
    // a number.
    if (!m_barcode->verdict().forceAdd || !number)
        co_return;
    // The entry is stopped first so that its delay cannot hand over the same number while this add
    // is running.
    m_barcode->stop();
    co_await addBox(*number);
}

QCoro::Task<> DocsConcreteInmovePageController::onAddBoxesTap()
{
    QList<qint64> listed;
    for (const InmoveBoxModel &b : boxRows.value())
        listed.append(b.boxNumber);
    QVariantMap arguments;
    // A missing id is still passed, as an empty QVariant, so every filter key is present in the
    // arguments.
    const auto idOr = [](std::optional<qint64> id) { return id ? QVariant(*id) : QVariant(); };
    arguments.insert(QStringLiteral("storeIdFilter"), idOr(moveIdOf(selectedStoreFrom.value())));
    arguments.insert(QStringLiteral("partyAgnId"), idOr(moveIdOf(selectedAgn.value())));
    arguments.insert(QStringLiteral("partyFondId"), idOr(moveIdOf(selectedFond.value())));
    arguments.insert(QStringLiteral("lotId"), idOr(moveIdOf(selectedHarvLot.value())));
    arguments.insert(QStringLiteral("excludeNumbers"), QVariant::fromValue(listed));
    // No reload runs while the list is open; one asked for meanwhile runs after it.
    m_boxReload.hold();
    QVariant result;
    try {
        result = co_await m_life.guard(m_links.navigator.push(route::boxList, RouteArgs(std::move(arguments))));
    } catch (...) {
        // C++ does not allow co_await inside a catch block, so the release is spawned. Without it
        // the hold would outlast the failure and box reloads would stay postponed.
        m_life.spawn(m_boxReload.release());
        throw;
    }
    co_await m_boxReload.release();
    // A list closed without a choice gives no convertible value, and a movement without a local id
    // has nothing to attach boxes to.
    if (!result.canConvert<QList<qint64>>() || !inmoveDoc.value())
        co_return;
    const QList<qint64> numbers = result.value<QList<qint64>>();
    for (const qint64 number : numbers) {
        InmoveBoxModel box;
        box.id = -1;
        box.status = DocStatuses::closed;
        box.parentLocalId = inmoveDoc.value()->id;
        box.boxNumber = number;
        m_links.docs.repository().addDocInmoveBox(box);
    }
    // All boxes are stored before this one reload, so the sums and rows are computed once for the
    // whole choice.
    co_await reloadBoxList();
    sendAndReload();
}

QCoro::Task<> DocsConcreteInmovePageController::onBoxRowRemoveTap(InmoveBoxModel record)
{
    // Counted from the current rows when the tap is handled; rows already marked deleted are left
    // out, so three rows with two deleted count as one.
    const auto live = std::ranges::count_if(boxRows.value(), [](const InmoveBoxModel &b) { return !b.signDel; });
    if (boxRemovalRefused(int(live), status.value())) {
        PageMessage refusal{QStringLiteral("Внимание!"), QString::fromUtf16(kNoBoxesText), std::nullopt,
                            PageMessage::Tone::error};
        co_await m_life.guard(m_links.seams.dialogs.message(std::move(refusal)));
        co_return;
    }
    PageMessage question{QStringLiteral("Удалить?"),
                         QStringLiteral("Вы действительно хотите исключить коробку №") +
                             QString::number(record.boxNumber) + QStringLiteral(" из перемещения?"),
                         std::nullopt, PageMessage::Tone::attention};
    if (!co_await m_life.guard(m_links.seams.dialogs.confirm(std::move(question))))
        co_return;
    m_links.docs.repository().removeDocInmoveBoxList(QList<qint64>{record.id});
    co_await reloadBoxList();
    sendAndReload();
}

QCoro::Task<> DocsConcreteInmovePageController::onBoxRowTap(InmoveBoxModel record)
{
    co_await m_life.guard(m_links.seams.dialogs.boxCard(record.id));
    // The rows are read again however the card was closed.
    co_await reloadBoxList();
}

QCoro::Task<> DocsConcreteInmovePageController::onCreatePartyTap()
{
    RouteArgs none;
    const QVariant result =
        co_await m_life.guard(m_links.navigator.push(route::docsConcreteNewParty, std::move(none)));
    // The type is tested directly because QVariant would also convert a numeric text. Leaving the
    // page without a result gives an invalid value and ends here.
    if (result.typeId() != QMetaType::LongLong && result.typeId() != QMetaType::Int)
        co_return;
    WpStore &session = m_links.session;
    // The parties are reloaded before the search below, since the id that came back belongs to a
    // party just created and is sought among the new ones.
    session.reloadParties();
    partyList.set(partiesOffered(session.partyList.value(), session.unsentNewPartyList.value(), std::nullopt));
    selectedParty.set(moveFind(session.newPartyList.value(), std::optional<qint64>(result.toLongLong())));
}

} // namespace vm
