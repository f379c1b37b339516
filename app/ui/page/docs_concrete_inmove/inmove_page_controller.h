#pragma once

#include "domain/model/docs/inmove_model.h"
#include "domain/model/reference/agnlist_model.h"
#include "domain/model/reference/fond_model.h"
#include "domain/model/reference/harv_plan_model.h"
#include "domain/model/reference/material_model.h"
#include "domain/model/reference/party_model.h"
#include "domain/model/reference/store_model.h"
#include "domain/model/reference/storeplace_model.h"
#include "ui/page/docs_concrete_moves/move_boxes.h"
#include "ui/page/docs_concrete_moves/move_page.h"

#include <memory>

namespace vm {

class AppIntroduceController;
class AppStoreController;

// The internal movement page ("/docs_concrete_inmove"): grain, or boxes of
// grain, carried from a sender store to a receiver store of the site and
// weighed gross and tare on its scale.
class DocsConcreteInmovePageController final : public MovePageBase {
public:
    DocsConcreteInmovePageController(MovePageLinks links, const RouteArgs &args);
    ~DocsConcreteInmovePageController() override;

    Obs<std::optional<InmoveModel>> inmoveDoc;
    const qint64 parentId;
    const bool isTemplate;

    Obs<std::optional<StoreModel>> selectedStoreFrom, selectedStoreTo;
    Obs<std::optional<StoreplaceModel>> selectedCellFrom, selectedCellTo;
    std::vector<StoreoperModel> storeoperOutList, storeoperInList;
    std::optional<StoreoperModel> selectedStoperFrom, selectedStoperTo;
    Obs<std::vector<MaterialModel>> materialFilteredList;
    Obs<std::optional<MaterialModel>> selectedMaterial;
    Obs<std::optional<HarvLotModel>> selectedHarvLot;
    Obs<std::vector<PartyModel>> partyList;
    Obs<std::optional<PartyModel>> selectedParty;
    Obs<std::optional<AgnlistModel>> selectedAgn;
    Obs<std::optional<FondModel>> selectedFond;
    // None: no order can be chosen (neither store is an input store).
    Obs<std::optional<std::vector<ProdOrderModel>>> prodOrderList;
    Obs<std::optional<ProdOrderModel>> prodOrder, prodOrderOut;
    // The box records of the stored movement and what they weigh.
    Obs<std::vector<InmoveBoxModel>> boxRows;
    Obs<bool> hasUnknownBoxWeight{false};

    AppStoreController &storeFromController() { return *m_storeFrom; }
    AppStoreController &storeToController() { return *m_storeTo; }
    AppIntroduceController &introduceController() { return *m_introduce; }

    void onHarvLotSelected(std::optional<HarvLotModel> lot);
    void onMaterialSelected(std::optional<MaterialModel> material);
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

    InmoveModel built() const;
    QCoro::Task<> reloadBoxList();

protected:
    MoveDocState checkState() const override;
    QCoro::Task<bool> storeDocument(QString reason) override;
    QCoro::Task<> pollOnce() override;
    std::optional<qint64> storedId() const override;
    std::optional<DateTime> storedLockDate() const override;
    std::optional<TaraModel> reReadTare() override;
    void started() override;
    void statusChanging(DocStatuses target) override;

private:
    void fillNewMovement();
    void fillOpenedMovement(const InmoveModel &d);
    void makeIntroduce(std::optional<qint64> docId, std::optional<DateTime> lockDate, bool defaultFlag);
    BoxReference boxReference() const;

    std::unique_ptr<AppStoreController> m_storeFrom;
    std::unique_ptr<AppStoreController> m_storeTo;
    std::unique_ptr<AppIntroduceController> m_introduce;
    StorePartyLookup m_parties;
    Subscription m_docsUpdated;
};

} // namespace vm
