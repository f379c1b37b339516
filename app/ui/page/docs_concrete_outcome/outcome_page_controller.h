#pragma once

#include "domain/model/docs/outcome_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/model/docs/small_records.h"
#include "domain/model/reference/agnlist_model.h"
#include "domain/model/reference/cargo_point_model.h"
#include "domain/model/reference/faceacc_model.h"
#include "domain/model/reference/fond_model.h"
#include "domain/model/reference/material_model.h"
#include "domain/model/reference/store_model.h"
#include "domain/model/reference/storeplace_model.h"
#include "domain/model/reference/zsk_model.h"
#include "domain/model/registry/outcome_task_model.h"
#include "ui/page/doc_core/doc_lifecycle.h"
#include "ui/page/doc_core/doc_send_failure.h"
#include "ui/page/doc_core/page_seams.h"
#include "ui/page/doc_core/status_change_gate.h"
#include "ui/page/doc_core/vehicle_set.h"
#include "ui/page/docs_concrete_outcome/certificate_flow.h"
#include "ui/page/docs_concrete_outcome/incoming_shipment.h"
#include "ui/page/docs_concrete_outcome/outcome_checks.h"
#include "ui/page/docs_concrete_outcome/outcome_correction.h"
#include "ui/page/docs_concrete_outcome/outcome_destination.h"
#include "ui/page/docs_concrete_outcome/outcome_posting.h"
#include "ui/page/docs_concrete_outcome/outcome_rules.h"
#include "ui/page/docs_concrete_outcome/overload_flow.h"
#include "ui/router/navigator.h"
#include "ui/router/outcome_page_opt.h"
#include "ui/router/page_life.h"
#include "ui/widget/app_docs_status_panel.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vm {

class AppIntroduceController;
class AppStoreController;
struct IntroduceLinks;
class RfidStore;
class SettingsStore;
class WpDocsStore;
class WpStore;
class WpSysStore;

// What the shipment page works with besides its seams.
struct OutcomePageLinks {
    WpStore &session;
    WpDocsStore &docs;
    WpSysStore &numbering;
    RfidStore *rfid = nullptr;
    SettingsStore &settings;
    PageSeams seams;
    Navigator &navigator;
    // The short send of closed and certified shipments; started, never awaited.
    std::function<void()> shortSend;
    // One request of the shipment's certificate from the server (by its
    // server id); none when the server has none yet. Absent: no request.
    std::function<QCoro::Task<std::optional<FgisMercuryModel>>(qint64 outcomeServerId)> requestCertificate;
    // The server's time, the probe of whether the server is reachable (none: it is not).
    std::function<QCoro::Task<std::optional<DateTime>>()> serverTime;
    // What the posting control reaches (its stores and dialogs); absent: the
    // document store alone.
    std::function<IntroduceLinks()> introduce;

    static OutcomePageLinks of(const RouteContext &context);
};

// The shipment page ("/docs_concrete_outcome"): one outgoing shipment of
// this site, or this site's copy of a shipment it receives. Saves go through
// one apply; statuses move through the status panel; a closed shipment is
// re-read every 3 s for the server's answers. The parts with their own state
// and rules live beside it, and the controller wires them to the page: the
// receiving copy and its split pair (IncomingShipment), the certificate
// (CertificateFlow), the overload split (OverloadFlow), the posting
// (OutcomePosting), the administrator's correction (OutcomeCorrection) and
// the destination: agent, site, unloading point, face account, store
// operation (ShipmentDestination).
class DocsConcreteOutcomePageController final : public PageController {
    // First, so that they are made before the public names below that refer
    // into them: the page's links, its life and the parts made from them.
    OutcomePageLinks m_links;
    PageLife m_life;
    DocPageLifecycle m_lifecycle;
    IncomingShipment m_incoming;
    CertificateFlow m_certificate;
    OverloadFlow m_overload;
    ShipmentDestination m_destination;

public:
    DocsConcreteOutcomePageController(OutcomePageLinks links, DocOutcomePageOpt opt);
    ~DocsConcreteOutcomePageController() override;

    void start() override;
    void close() override;
    // The whole loading; never fails to its caller (the error goes to `loadError`).
    QCoro::Task<> init();

    static QString kindName();   // "Отгрузка с ЗСК"
    static QString loadErrorPrefix();   // "Ошибка при загрузке данных документа: "

    const DocOutcomePageOpt opt;
    Obs<bool> isLoading{true};
    Obs<QString> loadError;   // the whole text of the error screen; empty: none

    bool isCreation = false;
    bool isIncoming = false;
    bool isOwnZsk = false;
    bool isExternalIncome = false;
    bool isFromTemplate = false;
    bool isAdmin = false;
    bool isSupport = false;
    std::optional<OutcomeTaskModel> outcomeTaskDoc;
    Obs<std::optional<OutcomeModel>> outcomeDoc;
    Obs<std::optional<qint64>> serverId;
    Obs<std::optional<qint64>> localId;
    Obs<bool> isDeleted{false};
    Obs<bool> isAdminEdit{false};
    // An incoming copy whose split pair is incomplete: nothing may change.
    Obs<bool> &isFrozen = m_incoming.isFrozen;
    Obs<bool> isModDelCleared{false}, isModUpdateCleared{false};
    Obs<bool> isOverloadedIncoming{false};
    // The main receiving copy of a whole split pair: saves write both copies.
    bool &isOverloadIncomingPair = m_incoming.isPair;
    std::optional<OutcomeModel> overloadParentDoc, overloadChildDoc;
    // The production receipt paired with the shipment, and its number as
    // "<legal person code>-<prefix>-<number>".
    std::optional<ProdIncomeModel> prodIncomeDoc;
    Obs<QString> incomeNum;

    Obs<QList<DocStatuses>> statusList;
    Obs<QList<DocStatuses>> disabledStatusList;
    Obs<DocStatuses> status;
    Obs<bool> isStatusValid{false};
    Obs<StatusTooltips> statusButtonTooltips;

    Obs<std::optional<QString>> docError, modDelError, modUpdateError, introduceError;
    // The posting or withdrawal on the wire, or waiting for a download to
    // tell whether the server took it: what the page says of it meanwhile.
    Obs<std::optional<QString>> introduceWaiting;
    // Why the closed shipment's send did not reach the server, while it waits.
    Obs<std::optional<QString>> &sendError = m_sendFailure.text;
    // The certificate, kept by its flow: its requests' state and, on a
    // receiving copy, the repayment of the sender's certificate.
    Obs<std::optional<FgisMercuryModel>> &fgisMercury = m_certificate.fgisMercury;
    Obs<std::optional<QString>> &vsdError = m_certificate.vsdError;
    Obs<bool> &isVsdServerUnavailable = m_certificate.isVsdServerUnavailable;
    Obs<bool> &isRepaidAvailable = m_certificate.isRepaidAvailable;
    Obs<bool> &isRepaidPending = m_certificate.isRepaidPending;
    Obs<bool> &isRepaidTapped = m_certificate.isRepaidTapped;
    Obs<bool> &isRepaidWeightDifference = m_certificate.isRepaidWeightDifference;
    Obs<std::optional<QString>> &repaidError = m_certificate.repaidError;

    VehicleSet vehicles;
    std::vector<DriverModel> driverList;
    Obs<std::optional<QString>> transportError, trailerError;

    QString dicmountStr;
    Obs<std::optional<double>> brutto, bruttoAuto, tara, taraAuto, netto;
    Obs<std::optional<DateTime>> bruttoDate, taraDate;
    Obs<std::optional<TaraModel>> taraDoc;
    std::vector<TaraModel> taraList;
    Obs<QString> bruttoTime, taraTime;
    Obs<bool> isWeightCommentRequired{false};
    Obs<std::optional<QString>> weightComment;
    std::optional<qint64> chUserWeightCommentId;
    // The sender's weights as hints at the receiving site, and its declared net.
    Obs<std::optional<QString>> &bruttoHint = m_incoming.bruttoHint;
    Obs<std::optional<QString>> &taraHint = m_incoming.taraHint;
    Obs<std::optional<QString>> &nettoHint = m_incoming.nettoHint;
    std::optional<double> &declaredNetto = m_incoming.declaredNetto;

    Obs<std::optional<MaterialModel>> material;
    Obs<bool> materialIsGOST{false};
    Obs<std::optional<FondModel>> fond;
    Obs<std::optional<AgnlistModel>> partyAgn, agnFrom, payer;
    std::vector<CargoPointModel> cargoPointFromList;
    Obs<std::optional<CargoPointModel>> cargoPointFrom;
    // The destination, kept by its choice.
    Obs<std::optional<AgnlistModel>> &agnTo = m_destination.agnTo;
    Obs<std::vector<ZskModel>> &zskList = m_destination.zskList;
    Obs<std::optional<ZskModel>> &zskTo = m_destination.zskTo;
    Obs<std::vector<CargoPointModel>> &cargoPointToList = m_destination.cargoPointToList;
    Obs<std::optional<CargoPointModel>> &cargoPointTo = m_destination.cargoPointTo;
    Obs<std::vector<FaceaccModel>> &faceaccList = m_destination.faceaccList;
    Obs<std::optional<FaceaccModel>> &faceacc = m_destination.faceacc;
    // The sending store and its cell, chosen through `storeController`.
    Obs<std::optional<StoreModel>> selectedStore;
    Obs<std::optional<StoreplaceModel>> selectedCell;
    // Offers the stores not locked; every choice refreshes the production orders.
    AppStoreController &storeController() const { return *m_storeController; }
    std::vector<StoreoperModel> &storeoperOutList = m_destination.storeoperOutList;
    Obs<std::optional<StoreoperModel>> &stoperFrom = m_destination.stoperFrom;
    // Production orders offered (none: the field is not offered) and the chosen one.
    Obs<std::optional<std::vector<ProdOrderModel>>> prodOrderList;
    Obs<std::optional<ProdOrderModel>> prodOrder;
    // Departments of personal storage that fit the choices, and the chosen one.
    Obs<std::vector<PersonalStorageFaceaccModel>> personalStorageFaceaccList;
    Obs<bool> isPersonalStorageFaceaccEnabled{false};
    Obs<std::optional<PersonalStorageFaceaccModel>> personalStorageFaceacc;

    Obs<QString> docNum, ttnNumber, docDate, declarationNumb, barcode;
    const DateTime &selectedDate() const { return m_docDate; }

    // ---- selections
    void onTransportSelected(std::optional<TechModel> transport, bool isAction = false);
    void onTrailerSelected(std::optional<TechModel> trailer, bool isAction = false);
    void onDriverSelected(std::optional<DriverModel> driver, bool isAction = false);
    void onTaraSelected();
    void onMaterialSelected(std::optional<MaterialModel> value);
    void onFondSelected(std::optional<FondModel> value);
    void onPartyAgnSelected(std::optional<AgnlistModel> value);
    void onStoperFromSelected(std::optional<StoreoperModel> value)
    {
        m_destination.onStoperFromSelected(std::move(value));
    }
    void onFaceaccSelected(std::optional<FaceaccModel> value) { m_destination.onFaceaccSelected(std::move(value)); }
    void onPayerSelected(std::optional<AgnlistModel> value);
    void onCargoPointFromSelected(std::optional<CargoPointModel> value);
    void onCargoPointToSelected(std::optional<CargoPointModel> value)
    {
        m_destination.onCargoPointToSelected(std::move(value));
    }
    void onAgnToSelected(std::optional<AgnlistModel> agent) { m_destination.onAgnToSelected(std::move(agent)); }
    void onZskSelected(std::optional<ZskModel> site) { m_destination.onZskSelected(std::move(site)); }
    void onProdOrderSelected(std::optional<ProdOrderModel> order);
    void onPersonalStorageFaceaccSelected(std::optional<PersonalStorageFaceaccModel> account)
    {
        personalStorageFaceacc.set(std::move(account));
    }
    void prodOrderListRefresh();
    void personalStorageFaceaccValidator();
    void onWeightCommentChanged(const QString &text);
    void onDeclarationChanged(const QString &text) { declarationNumb.set(text); }
    void onMaterialIsGOSTChanged(bool value) { materialIsGOST.set(value); }
    // The RFID reader is in use on this site.
    bool rfidOn() const;
    void onRfid(const std::optional<RfidDataModel> &read);
    QCoro::Task<> onRfidLoadingTap();
    std::vector<DriverModel> onDriverFind(const QString &text) const;
    QString driverSubtitle(const std::optional<DriverModel> &driver) const;

    // ---- access
    std::optional<DateTime> docLockDate() const;
    bool locked() const;
    bool accessDenied() const;
    bool readonly() const;
    bool selectedStFromEnabled() const;
    // Fields and the status panel take input.
    bool editable() const;

    // ---- saving and statuses
    // Saves the page; false when nothing was saved. Saves never overlap.
    QCoro::Task<bool> onApplyTap(QString reason, std::optional<double> maxVehileWeight = std::nullopt);
    QCoro::Task<> onSaveTap();
    // The status panel has already set `status` to `to`.
    QCoro::Task<> onStatusChanged(DocStatuses from, DocStatuses to);
    // The status the shipment has stored, shown again after a change that was not saved.
    void keepStored(DocStatuses stored);
    // The status panel's change as the page runs it: a change still under
    // way when the page ends stops quietly.
    void runStatusChange(DocStatuses from, DocStatuses to);
    // The page's close button. A status change under way (its question
    // answered, its save not yet run) is finished first, so the change the
    // weigher confirmed is kept; then `leave` closes the page. Further taps
    // meanwhile change nothing.
    void onCloseTap(std::function<void()> leave) { m_statusGate.close(std::move(leave)); }
    // The weighing form changed the gross or the tare (typed or weighed).
    void onWeightChanged();
    // The weighing form wrote a scale weight: applied at once.
    QCoro::Task<> onWeighingChanged();
    bool isPolling() const { return m_lifecycle.isPolling(); }
    bool isDelayedSavePending() const { return m_lifecycle.isDelayedSavePending(); }
    // One re-read of a closed shipment.
    QCoro::Task<> refreshClosed();

    // ---- certificate
    // The first certificate request of a shipment in Getting VSD.
    QCoro::Task<> firstAttemptToGetVsd() { return m_certificate.firstAttempt(); }
    // One request while the shipment waits in Getting VSD; true when no
    // further one is needed (issued, regionalization forbidden, an error shown).
    QCoro::Task<bool> upgradeVsd() { return m_certificate.upgrade(); }
    // "Повторить запрос": the retries start again.
    void upgradeVsdTap() { m_certificate.retry(); }
    // The net weight against the certificate's declared one: true when
    // repaying is allowed (a difference of at most 5 %).
    bool checkRepaidWeightDifference() { return m_certificate.checkWeightDifference(); }
    // "ПОГАСИТЬ ВСД": the weight check, the question, then the request.
    QCoro::Task<> onFgisRepaidTap() { return m_certificate.onRepaidTap(); }
    // Queues the repayment request and starts a short send; without `force`
    // a weight difference above the limit refuses it first.
    QCoro::Task<> fgisRepaid(bool force = false) { return m_certificate.repay(force); }
    // "ПЕЧАТЬ ВСД": one of the two certificate sheets.
    void printCertificate(bool extended) { m_certificate.print(extended); }
    int certificateRequests() const { return m_certificate.requests(); }
    bool certificateRetryScheduled() const { return m_certificate.retryScheduled(); }

    // ---- posting
    // The posting state of the shipment; made when the page loads (a new
    // shipment's until its first save has no id and keeps the choice).
    AppIntroduceController &introduceController() const { return m_posting.control(); }
    // The admin button waits while a posting change is under way: asked for
    // and not yet answered by the server with a posted record or an error.
    bool postingBlocksAdmin() const { return m_posting.blocksAdmin(); }

    // ---- administration, history, printing
    QCoro::Task<> onAdminEdit();
    QCoro::Task<> onAdminSave();
    QCoro::Task<> adminClearModDel();
    void rootClearModUpdate();
    QCoro::Task<> onHistoryTap();
    // Leaves this page (result false) for the other shipment of an overload
    // split: its difference document (`child`) or its main one, in the same
    // order. Nothing when that link is absent, nor towards the difference
    // document of a receiving pair, which is saved through this page.
    void onOverloadTap(bool child);
    // Opens the paired production receipt with its posting state.
    QCoro::Task<> onIncomeNumTap();
    QCoro::Task<> onDocDateTap();
    QCoro::Task<> onPrintTap();

    // The reason tag of the change log for a write `n` of a save.
    static QString reasonTag(int n, const QString &reason);
    // The model a save writes now (`maxVehileWeight` as in onApplyTap).
    OutcomeModel buildModel(std::optional<double> maxVehileWeight = std::nullopt) const;
    outcome::CheckDoc checkDoc() const;
    void saveValidator();

private:
    void load();
    void loadNew(const std::optional<OutcomeModel> &templ);
    void loadExisting(const OutcomeModel &doc);
    void commonTail();
    void readModifications(const OutcomeModel &doc);
    void fail(const QString &name, std::optional<qint64> id);
    void weightCommentCheck();
    void updateDate();
    void updateTimes();
    void startShortSend();
    QCoro::Task<bool> apply();
    bool writeIncomingSplit();
    QCoro::Task<> askNumber();
    std::optional<qint64> userId() const;
    bool mercuryOn() const;
    bool overloadOn() const;
    IntroduceLinks introduceLinks() const;

    OutcomePosting m_posting;
    OutcomeCorrection m_correction;
    std::unique_ptr<AppStoreController> m_storeController;
    DateTime m_docDate;
    Subscription m_rfidSubscription;
    Subscription m_statusSubscription;
    QString m_reason;
    std::optional<double> m_maxWeight;
    bool m_loadFailed = false;
    StatusChangeGate m_statusGate{m_life};
    DocSendFailure m_sendFailure{m_links.session, IDocumentType::outcome, [this] { return localId.value(); }};
};

} // namespace vm
