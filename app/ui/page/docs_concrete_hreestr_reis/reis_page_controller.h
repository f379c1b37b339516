#pragma once

#include "domain/enums/doc_statuses.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/model/docs/small_records.h"
#include "domain/model/reference/agnlist_model.h"
#include "domain/model/reference/fond_model.h"
#include "domain/model/reference/harv_plan_model.h"
#include "domain/model/reference/material_model.h"
#include "domain/model/reference/store_model.h"
#include "domain/model/registry/hreestr_box_model.h"
#include "domain/model/registry/hreestr_con_group_model.h"
#include "domain/model/registry/hreestr_model.h"
#include "domain/model/registry/hreestr_reis_model.h"
#include "domain/model/registry/hreestr_ticket_model.h"
#include "ui/page/doc_core/doc_errors.h"
#include "ui/page/doc_core/doc_send_failure.h"
#include "ui/page/doc_core/page_seams.h"
#include "ui/page/doc_core/status_change_gate.h"
#include "ui/page/doc_core/vehicle_set.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_driver_registry.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_list_link.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_lot_choice.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_registry_move.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_tabs.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_tare_choice.h"
#include "ui/router/navigator.h"
#include "ui/router/page_life.h"
#include "ui/widget/app_docs_status_panel.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vm {

class AppIntroduceController;
class AppStoreController;
class DocPageLifecycle;
class RfidStore;
class RouteArgs;
class SettingsStore;
class WpDocsStore;
class WpStore;
class WpSysStore;
struct ReisCheckState;

// What the harvest trip page works with.
struct ReisPageLinks {
    WpStore &session;
    WpDocsStore &docs;
    WpSysStore &sys;
    RfidStore *rfid = nullptr;
    SettingsStore &settings;
    PageSeams seams;
    Navigator &navigator;

    static ReisPageLinks of(const RouteContext &context);
};

// The opening's arguments.
struct ReisPageArgs {
    std::optional<HreestrReisModel> doc;        // none: a new trip
    qint64 parentId = -1;                       // the registry of a new trip
    std::optional<HreestrReisModel> templateDoc;
    bool readonly = false;
    std::optional<qint64> showTiket;            // a ticket to open once the tickets are read
    bool fromChLog = false;

    static ReisPageArgs of(const RouteArgs &args);
};

// The harvest trip page ("/docs_concrete_hreestr_reis"): one trip of a
// harvest registry, its vehicle, driver, weights and cargo, its status and
// its saving. The trip's lists (tickets, container groups, boxes) are kept by
// list sections that the page places in its view; they read the trip through
// `docId`, `status`, `editable(tab)` and the modes, register their loaders
// with `setListLoader`, report what the checks need with `setTickets`,
// `setBoxes` and `setConGroups`, and call `reloadAfterListChange` after they
// changed the trip's weights. The parts with their own state and rules live
// beside it: the tare entry (ReisTareChoice), the harvest lot (ReisLotChoice),
// the move to another harvest registry (ReisRegistryMove), the driver
// registry link (ReisDriverRegistry) and the link to the list sections
// (ReisListLink).
class DocsConcreteHreestrReisPageController final : public PageController {
    // First, so that they are made before the public names below that refer
    // into them: the page's links, its life and the parts made from them.
    ReisPageLinks m_links;
    PageLife m_life;
    ReisRegistryMove m_registryMove;
    ReisTareChoice m_tare;
    ReisLotChoice m_lots;
    ReisListLink m_lists;

public:
    DocsConcreteHreestrReisPageController(ReisPageLinks links, ReisPageArgs args);
    ~DocsConcreteHreestrReisPageController() override;

    // ---- the trip as the lists see it
    Obs<std::optional<qint64>> docId;
    Obs<std::optional<qint64>> docServerId;
    Obs<DocStatuses> status{DocStatuses::draft};
    Obs<bool> isAdminEdit{false};
    // The edit modes of the lists, kept by the list link.
    Obs<bool> &isTicketEdit = m_lists.isTicketEdit;
    Obs<bool> &isBoxEdit = m_lists.isBoxEdit;
    Obs<bool> &isConGroupsEdit = m_lists.isConGroupsEdit;
    Obs<bool> isDeleted{false};
    // Whether the list of `tab` may be changed now: the trip in the
    // laboratory, or the list's own edit mode on (and the page not read-only).
    Obs<bool> &editable(ReisTab tab) { return m_lists.editable(tab); }
    // Whether the section of `tab` is shown at all (mode 1, box mode).
    bool shows(ReisTab tab) const;
    bool mode1() const;
    bool mode3() const;
    bool boxMode() const;
    const std::optional<HreestrReisModel> &trip() const { return m_doc; }
    // The lists register how they re-read themselves: after every save (in
    // the order tickets, boxes, container groups) and after the short send.
    void setListLoader(ReisTab tab, std::function<QCoro::Task<>()> load) { m_lists.setLoader(tab, std::move(load)); }
    // What the checks read of the lists.
    void setTickets(QList<HreestrTicketModel> tickets) { m_lists.setTickets(std::move(tickets)); }
    void setBoxes(QList<HreestrBoxModel> boxes) { m_lists.setBoxes(std::move(boxes)); }
    void setConGroups(QList<HreestrConGroupModel> first, QList<HreestrConGroupModel> last)
    {
        m_lists.setConGroups(std::move(first), std::move(last));
    }
    // A list changed the trip's weights: re-read the stored trip's net and
    // tare, recompute the container-group weight and check again.
    QCoro::Task<> reloadAfterListChange();
    // The edit modes of a closed trip's lists ("Edit tickets", ...): a locked
    // trip is refused; the re-read of the closed trip stops while one is on.
    QCoro::Task<> onListEdit(ReisTab tab) { return m_lists.edit(tab); }
    QCoro::Task<> onListEditClose(ReisTab tab) { return m_lists.editClose(tab); }

    // ---- state
    bool isCreation() const { return m_isCreation; }
    bool isTemplate() const { return m_isTemplate; }
    bool isAdmin() const { return m_isAdmin; }
    bool isSupport() const { return m_isSupport; }
    bool fromChLog() const { return m_args.fromChLog; }
    std::optional<qint64> showTiket() const { return m_args.showTiket; }
    bool locked() const;
    bool readonly() const;
    bool parentLocked() const;
    bool isMainDriverTtn() const;
    bool rfidEnabled() const;
    bool isOlderThanDay = false;
    qint64 parentId() const { return m_parentId; }

    Obs<std::optional<HreestrModel>> parentHreestr;
    Obs<QList<DocStatuses>> statusList;
    Obs<QList<DocStatuses>> disabledStatusList;
    Obs<StatusTooltips> statusButtonTooltips;
    Obs<bool> isSaveEnabled{false};
    Obs<bool> isNotClosed{true};
    Obs<bool> isLaboratory{false};
    Obs<bool> isModDeleteCleared{false};
    Obs<bool> isModUpdateCleared{false};
    Obs<bool> isFieldsMismatch{false};
    Obs<bool> isPrinted{false};
    Obs<bool> isForeignDriver{false};
    Obs<bool> isForeignAgn{false};
    Obs<std::optional<QString>> docError;
    Obs<std::optional<QString>> modDeleteError;
    Obs<std::optional<QString>> modUpdateError;
    Obs<std::optional<QString>> modIntroduceError;
    Obs<std::optional<QString>> modDreestrError;
    // Why the closed trip's send did not reach the server, while it waits.
    Obs<std::optional<QString>> &sendError = m_sendFailure.text;
    // The error lines in the panel's order.
    std::vector<DocErrorLine> errorLines() const;

    const QString dicmountStr() const { return m_dicmountStr; }
    VehicleSet vehicles;
    std::vector<TechModel> transportList;
    std::vector<TechModel> trailerList;
    std::vector<DriverModel> driverList;
    // The field materials and those offered, kept by the lot choice.
    std::vector<MaterialModel> &materialList = m_lots.materialList;
    Obs<std::vector<MaterialModel>> &materialFilteredList = m_lots.materialFilteredList;
    Obs<std::optional<MaterialModel>> selectedMaterial;
    std::vector<AgnlistModel> agnList;
    Obs<std::optional<AgnlistModel>> selectedAgn;
    std::vector<FondModel> fondList;
    Obs<std::optional<FondModel>> selectedFond;
    Obs<std::optional<StoreModel>> selectedStore;
    AppStoreController &storeController() const { return *m_storeController; }
    // The harvest lots and plans, kept by the lot choice.
    std::vector<HarvLotModel> &harvLotList = m_lots.harvLotList;
    Obs<std::optional<HarvLotModel>> &selectedHarvLot = m_lots.selectedHarvLot;
    Obs<std::vector<HarvPlanModel>> &harvPlanList = m_lots.harvPlanList;
    Obs<std::vector<HarvPlanModel>> &harvPlanFilteredList = m_lots.harvPlanFilteredList;
    Obs<std::optional<std::vector<ProdOrderModel>>> prodOrderList;
    Obs<std::optional<ProdOrderModel>> selectedProdOrder;
    // The tare entries offered and the one chosen, kept by the tare choice.
    Obs<std::vector<TaraModel>> &taraList = m_tare.taraList;
    Obs<std::optional<TaraModel>> &selectedTara = m_tare.selectedTara;
    Obs<bool> signNight{false};
    Obs<bool> switchToBox{false};
    Obs<std::optional<double>> brutto;
    Obs<std::optional<double>> tara;
    Obs<std::optional<double>> netto;
    Obs<std::optional<double>> bruttoScale;
    Obs<std::optional<double>> taraScale;
    Obs<std::optional<DateTime>> bruttoDate;
    Obs<std::optional<DateTime>> taraDate;
    Obs<QString> bruttoDateText;
    Obs<QString> taraDateText;
    Obs<QString> barcodeText;
    Obs<std::optional<QString>> weightComment;
    std::optional<qint64> chUserWeightCommentId;
    Obs<bool> isWeightCommentNeed{false};
    Obs<int> nettoReloadNotifier{0};
    Obs<std::optional<double>> conGroupWeight;
    // What the lists reported, kept by the list link.
    Obs<QList<HreestrTicketModel>> &ticketList = m_lists.ticketList;
    bool &isTicketListLoaded = m_lists.isTicketListLoaded;
    QList<HreestrBoxModel> &boxList = m_lists.boxList;
    QList<HreestrConGroupModel> &firstConGroups = m_lists.firstConGroups;
    QList<HreestrConGroupModel> &lastConGroups = m_lists.lastConGroups;
    // The trip moved to another harvest registry away from its driver registry.
    bool &isHreestrChanged = m_registryMove.changed;
    AppIntroduceController &introduceController() const { return *m_introduce; }

    // ---- field selections
    void onRfidListener(const std::optional<RfidDataModel> &read);
    QCoro::Task<> onRfidLoadingTap();
    void onTransportSelected(std::optional<TechModel> transport);
    void onTrailerSelected(std::optional<TechModel> trailer);
    void onDriverSelected(std::optional<DriverModel> driver, bool isAction = false);
    std::vector<DriverModel> onDriverFind(const QString &text) const;
    QString getDriverSubString(const std::optional<DriverModel> &driver) const;
    void onTaraSelected(std::optional<TaraModel> entry) { m_tare.choose(std::move(entry)); }
    QString taraToString(const std::optional<TaraModel> &entry) const { return m_tare.text(entry); }
    // Weighed at least the warning age ago (the list marks it).
    bool isTaraOld(const TaraModel &entry) const { return m_tare.isOld(entry); }
    QCoro::Task<> onCreateTareTap() { return m_tare.create(); }
    void onTaraWeightChanged(std::optional<double> weight) { m_tare.weightTyped(weight); }
    void onAgnSelectedListener(std::optional<AgnlistModel> agent);
    void onFondSelectedListener(std::optional<FondModel> fund);
    void onProdOrderSelected(std::optional<ProdOrderModel> order);
    void onHarvLotSelected(std::optional<HarvLotModel> lot) { m_lots.select(std::move(lot)); }
    QString harvLotToString(const std::optional<HarvLotModel> &lot) const { return m_lots.text(lot); }
    QString harvLotToSubString(const std::optional<HarvLotModel> &lot) const { return m_lots.subtext(lot); }
    void onMaterialSelectedListener(std::optional<MaterialModel> material);
    void onSignNightChanged(bool value);
    void onSwitchToBoxChanged(bool value);
    void onWeightCommentChanged(const QString &text);
    QCoro::Task<> onWeighingChanged();

    // ---- registry, printing, administration
    // Moves the trip to another harvest registry of the site through the
    // dialog; the move is stored by the next save. Moving a trip that is
    // attached to a driver registry makes that save detach it.
    QCoro::Task<> onHreestrTap();
    void setHreestrDialog(ReisHreestrDialog dialog) { m_registryMove.setDialog(std::move(dialog)); }
    // The store in which the server keeps the trip's party.
    QCoro::Task<> getStoreTap();
    QCoro::Task<> onSP310Print();
    void firedPrintedCheck();
    QCoro::Task<> adminClearModDel();
    QCoro::Task<> rootClearModUpdate();
    QCoro::Task<> onAdminEdit();
    QCoro::Task<> onAdminSave();
    void onHistoryTap();

    // ---- saving, weights, status
    // Saves the trip; true only when it was written (a refused or failed
    // save gives false, and the callers act only on true).
    QCoro::Task<bool> onApplyTap(QString reason, bool forced = false);
    QCoro::Task<> onWeightChanged(bool isStart = false);
    QCoro::Task<> onStatusChanged(DocStatuses from, DocStatuses to);
    // The page's close button: a status change under way (its question
    // answered, its save not yet run) is finished first, so the change the
    // weigher confirmed is kept; then `leave` closes the page.
    void onCloseTap(std::function<void()> leave) { m_statusGate.close(std::move(leave)); }
    QCoro::Task<> onSaveTap();
    // One re-read of the closed trip (the 3 s poll runs it).
    QCoro::Task<> handleUpdateDocState();
    // The closed trip's 3 s re-read: stopped while a list is edited, started
    // again (one re-read at once) when the editing ends.
    void stopPoll();
    void startPoll();
    bool isPolling() const;
    bool isDelayedSavePending() const;
    ReisCheckState checkState() const;
    void saveValidator();

    void start() override;
    void close() override;

private:
    void load();
    void loadExisting(const HreestrReisModel &doc);
    void loadTemplate(const HreestrReisModel &templ);
    void prodOrderListRefresh();
    void weightCommentCheck();
    void updateDateTexts();
    void nettoReloadFromAppMode1();
    bool statusOpen() const;
    HreestrReisModel buildModel(const std::optional<HreestrModel> &registry) const;
    QCoro::Task<bool> applyNow(QString reason, bool forced);
    void readErrors();
    qint64 userId() const;

    ReisPageArgs m_args;
    StatusChangeGate m_statusGate{m_life};
    std::unique_ptr<DocPageLifecycle> m_lifecycle;
    std::unique_ptr<AppStoreController> m_storeController;
    std::unique_ptr<AppIntroduceController> m_introduce;
    ReisDriverRegistry m_driverRegistry;
    std::optional<HreestrReisModel> m_doc;
    QString m_dicmountStr;
    qint64 m_parentId = -1;
    bool m_isCreation = true;
    bool m_isTemplate = false;
    bool m_isAdmin = false;
    bool m_isSupport = false;
    bool m_pendingForced = true;
    QString m_pendingReason;
    Subscription m_rfidSubscription;
    std::vector<Subscription> m_subscriptions;
    DocSendFailure m_sendFailure{m_links.session, IDocumentType::hreestrReis, [this] { return docId.value(); }};
};

} // namespace vm
