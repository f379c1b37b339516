#pragma once

#include "domain/model/docs/prod_income_model.h"
#include "domain/model/reference/agnlist_model.h"
#include "domain/model/reference/fond_model.h"
#include "domain/model/reference/harv_plan_model.h"
#include "domain/model/reference/material_model.h"
#include "domain/model/reference/party_model.h"
#include "domain/model/reference/store_model.h"
#include "domain/model/reference/storeplace_model.h"
#include "domain/model/reference/tech_model.h"
#include "ui/page/doc_core/doc_errors.h"
#include "ui/page/move_core/move_doc_page.h"
#include "ui/page/move_core/move_page.h"

#include <memory>

namespace vm {

class AppStoreController;
class MoveDialogs;
struct MoveBox;
struct MoveBoxLinks;

// The production receipt page ("/docs_concrete_prod_income"): goods coming
// out of processing into a placement store, weighed on the scale, kept in a
// shift journal, optionally spread over boxes.
class DocsConcreteProdIncomePageController final : public MoveDocPage<ProdIncomeModel> {
public:
    DocsConcreteProdIncomePageController(MovePageLinks links, const RouteArgs &args);
    ~DocsConcreteProdIncomePageController() override;

    // The receipt as last stored (empty until a new one is saved).
    Obs<std::optional<ProdIncomeModel>> &prodIncomeDoc = storedDoc;

    std::vector<ProdOrderModel> prodOrderList;
    std::optional<ProdOrderModel> prodOrder;
    Obs<std::optional<ProdOrderModel>> prodOrderIn;
    // The order the filters come from: the one the page was opened with.
    const std::optional<ProdOrderModel> filterOrder;

    Obs<std::vector<MaterialModel>> materialList;
    std::vector<EquipmentModel> equipmentList;
    Obs<std::optional<EquipmentModel>> selectedEquipment;
    ObsList<TechoperModel> &techoperList;
    Obs<std::optional<TechoperModel>> selectedTechoper;
    ObsList<AgnlistModel> &agnList;
    ObsList<FondModel> &fondList;
    Obs<std::optional<StoreModel>> selectedHStore;
    Obs<std::optional<StoreplaceModel>> selectedHCell;
    Obs<std::optional<StoreModel>> selectedPStore;
    Obs<std::optional<StoreoperModel>> selectedHStoperIn;
    std::optional<StoreoperModel> selectedPStoperIn, selectedPStoperOut;
    std::optional<PartyModel> selectedParty;
    std::optional<qint64> selectedIreestrId;
    // The box rows of the stored document (deleted ones included).
    Obs<std::vector<ProdincomeBoxModel>> boxRows;

    AppStoreController &hStoreController() { return *m_hStore; }
    AppStoreController &pStoreController() { return *m_pStore; }

    void onProdOrderSelected(std::optional<ProdOrderModel> order);
    void onProdOrderInSelected(std::optional<ProdOrderModel> order);
    void onTechoperSelected(std::optional<TechoperModel> operation);
    void onEquipmentSelected(std::optional<EquipmentModel> equipment);

    QString equipmentText(const std::optional<EquipmentModel> &equipment) const;
    QString equipmentSubText(const std::optional<EquipmentModel> &equipment) const;

    // Reads the boxes again; with the alert, warns of a short or empty share.
    QCoro::Task<> loadBoxList(bool weightAlert = true);

    // Adds `count` boxes of one lot, package type and fill percentage, each
    // with the next global box number; the store spreads the net weight
    // over them. Only for a stored document.
    struct BoxBatch {
        int count = 0;
        qint64 harvLotId = 0;
        qint64 typeId = 0;
        std::optional<qint64> percent;
    };
    QCoro::Task<> createBoxes(BoxBatch batch);
    // Removes a box after the question; the last live box outside In work
    // is refused.
    QCoro::Task<> onBoxRowRemoveTap(ProdincomeBoxModel box);
    // A box row offers removal: not flagged deleted, the page writable, and
    // the document in work or in box editing without posting.
    bool boxRemovable(const ProdincomeBoxModel &box) const;
    // A box row opens read-only outside In work and box editing.
    bool boxOpensReadOnly() const;

    // The dialogs the page opens (the view's, or a test's); none: the taps do nothing.
    void setDialogs(MoveDialogs *dialogs) { m_dialogs = dialogs; }
    // "Добавить ящик", a tap on a row, "Добавить несколько ящиков": only for a stored document.
    QCoro::Task<> onAddProdincomeBoxesTap();
    QCoro::Task<> onBoxRowTap(ProdincomeBoxModel box);
    QCoro::Task<> onGenerateProdincomeBoxesTap();
    void onBoxHistoryTap(const MoveBox &box);
    // "ПЕЧАТЬ ШТРИХ КОДОВ (ЯЩИКИ)": one label per box of the stored document.
    QCoro::Task<> printBoxLabels();

    // The buttons of the error panel; each mark keeps its button disabled once done.
    Obs<bool> deleteCancelled{false};
    Obs<bool> updatesCleared{false};
    QCoro::Task<> adminClearModDel();
    QCoro::Task<> rootClearModUpdate();
    QCoro::Task<> onErrorAction(DocErrorAction action);
    bool errorActionSpent(DocErrorAction action) const;
    // "Привязать журнал": a support user's choice of the shift journal of a
    // closed document that has none; it takes effect at the next apply.
    bool offersJournalBinding() const;
    QCoro::Task<> onSetIReestrTap();
    // "Применить изменения": stores the administrator's correction, spends a
    // number taken for it, ends the correction and starts the poll again.
    QCoro::Task<> onAdminSave();

    // The rows the change log keeps with every update of this page.
    static QString reasonTag(const QString &reason);

protected:
    MoveDocState checkState() const override;
    void writeOwnFields(ProdIncomeModel &m, const std::optional<ProdIncomeModel> &stored) const override;
    QCoro::Task<> reloadBoxesAfterApply() override;
    void started() override;

private:
    void fillOpenedReceipt(const ProdIncomeModel &d);
    void fillNewReceipt();
    void rebuildMaterials(const std::optional<ProdOrderModel> &order);
    void pStoreChanged();
    // The vehicle of a piece of equipment.
    std::optional<TechModel> equipmentTech(const std::optional<EquipmentModel> &equipment) const;
    void addNumberedBox(const ProdIncomeModel &doc, qint64 lotId, qint64 typeId, std::optional<qint64> percent);
    QCoro::Task<> openBox(std::optional<ProdincomeBoxModel> box, bool readOnly);
    MoveBoxLinks boxLinks();
    QCoro::Task<> createOneBox(qint64 lotId, qint64 typeId, std::optional<qint64> percent);
    QCoro::Task<> saveBox(MoveBox box);
    QCoro::Task<> restoreBox(MoveBox box);
    QCoro::Task<> sendAndReloadBoxes();

    std::unique_ptr<AppStoreController> m_hStore;
    std::unique_ptr<AppStoreController> m_pStore;
    MoveDialogs *m_dialogs = nullptr;
};

} // namespace vm
