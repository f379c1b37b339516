#pragma once

#include "domain/model/docs/inmove_model.h"
#include "domain/model/reference/agnlist_model.h"
#include "domain/model/reference/fond_model.h"
#include "domain/model/reference/harv_plan_model.h"
#include "domain/model/reference/material_model.h"
#include "domain/model/reference/party_model.h"
#include "domain/model/reference/store_model.h"
#include "domain/model/reference/storeplace_model.h"
#include "ui/page/move_core/move_boxes.h"
#include "ui/page/move_core/move_doc_page.h"
#include "ui/page/move_core/move_page.h"
#include "vorn_widgets/widgets/app_table/app_table_controller.h"

#include <QColor>

#include <memory>

namespace vm {

class AppStoreController;

// The internal movement page ("/docs_concrete_inmove"): grain, or boxes of
// grain, carried from a sender store to a receiver store of the site and
// weighed gross and tare on its scale.
class DocsConcreteInmovePageController final : public MoveDocPage<InmoveModel> {
public:
    DocsConcreteInmovePageController(MovePageLinks links, const RouteArgs &args);
    ~DocsConcreteInmovePageController() override;

    // The movement as last stored (empty until a new one is saved).
    Obs<std::optional<InmoveModel>> &inmoveDoc = storedDoc;

    Obs<std::optional<StoreModel>> selectedStoreFrom, selectedStoreTo;
    Obs<std::optional<StoreplaceModel>> selectedCellFrom, selectedCellTo;
    // The store operations of the sending and the receiving side: shown,
    // never chosen on the page.
    Obs<std::optional<StoreoperModel>> selectedStoperFrom, selectedStoperTo;
    Obs<std::vector<MaterialModel>> materialFilteredList;
    Obs<std::optional<HarvLotModel>> selectedHarvLot;
    Obs<std::vector<PartyModel>> partyList;
    Obs<std::optional<PartyModel>> selectedParty;
    // None: no order can be chosen (neither store is an input store).
    Obs<std::optional<std::vector<ProdOrderModel>>> prodOrderList;
    Obs<std::optional<ProdOrderModel>> prodOrder, prodOrderOut;
    // The box records of the stored movement and what they weigh.
    Obs<std::vector<InmoveBoxModel>> boxRows;
    Obs<bool> hasUnknownBoxWeight{false};
    // The box table's rows, rebuilt with every reload, status change and
    // switch of box editing so that their remove actions follow.
    vw::AppTableController boxTable;
    // Counts the reloads that recomputed the weights from the boxes.
    Obs<int> boxListNotifier{0};
    // The barcode field: its text, the verdict under it, "Всё равно добавить"
    // offered, and the number refused by the reading delay.
    Obs<QString> boxBarcodeText;
    Obs<QString> boxBarcodeError;
    Obs<bool> boxBarcodeForceAdd{false};
    Obs<bool> boxBarcodeRejected{false};
    // The background of a row whose box left the movement (the view's theme).
    QColor deletedRowColor;
    // Asks the view to put the focus back into the barcode field.
    std::function<void()> focusBarcode;

    AppStoreController &storeFromController() { return *m_storeFrom; }
    AppStoreController &storeToController() { return *m_storeTo; }

    void onHarvLotSelected(std::optional<HarvLotModel> lot);
    void onPartySelected(std::optional<PartyModel> party);
    void onPartyAgnSelected(std::optional<AgnlistModel> agn);
    void onPartyFondSelected(std::optional<FondModel> fond);
    void onProdOrderSelected(std::optional<ProdOrderModel> order);
    void onProdOrderOutSelected(std::optional<ProdOrderModel> order);
    void prodOrderListRefresh();
    // The parties the chosen sender store holds (all when the server cannot say).
    QCoro::Task<> loadPartiesFromStore();
    QString partyFondName(const std::optional<PartyModel> &party) const;
    QString harvLotText(const std::optional<HarvLotModel> &lot) const;

    // Re-reads the box records, their rows and, in work or while the boxes
    // are edited, the weights they make; one asked for meanwhile runs after.
    QCoro::Task<> reloadBoxList();
    vw::TableRow boxTableRow(const InmoveBoxModel &record, int position);
    std::vector<vw::TableColumn> boxTableColumns() const;
    // The box edit button: a closed movement in box mode, for an administrator.
    bool boxEditOffered() const;

    // The message under the barcode field for this text; empty: none.
    QString boxBarcodeNumberValidator(const QString &text) const;
    // A number is being read: the next keystroke adds to it.
    bool boxBarcodeReading() const { return m_barcode->reading(); }
    // The barcode field changed (the whole text after the kit's formatters).
    void onBoxBarcodeNumberChanged(const QString &text);
    void onBoxBarcodeNumberClearTap();
    // "Всё равно добавить" and Enter.
    QCoro::Task<> onAddNotexistsBoxTap();
    // "Добавить ящики": the box list page, then the boxes it returns.
    QCoro::Task<> onAddBoxesTap();
    QCoro::Task<> onBoxRowRemoveTap(InmoveBoxModel record);
    QCoro::Task<> onBoxRowTap(InmoveBoxModel record);
    // The party field's add action: a new party, chosen when it was made.
    QCoro::Task<> onCreatePartyTap();

    void close() override;

protected:
    MoveDocState checkState() const override;
    void writeOwnFields(InmoveModel &m, const std::optional<InmoveModel> &stored) const override;
    void started() override;
    void statusChanging(DocStatuses target) override;

private:
    void fillNewMovement();
    void fillOpenedMovement(const InmoveModel &d);
    BoxReference boxReference() const;
    QCoro::Task<> reloadBoxesOnce();
    BarcodeForm barcodeForm() const;
    QCoro::Task<> addBox(qint64 number);
    // The rows again from the records as they are (remove actions follow state).
    void rebuildBoxRows();
    // Sends at once; the rows are read again when the send has ended.
    void sendAndReload();

    std::unique_ptr<AppStoreController> m_storeFrom;
    std::unique_ptr<AppStoreController> m_storeTo;
    StorePartyLookup m_parties;
    ReloadGate m_boxReload;
    std::unique_ptr<BoxBarcodeEntry> m_barcode;
    mutable std::vector<qint64> m_listedNumbers;   // what the barcode verdict reads
    Subscription m_docsUpdated;
    std::vector<Subscription> m_rowFollowers;
};

} // namespace vm
