#pragma once

#include "domain/model/docs/prod_income_model.h"
#include "domain/model/reference/agnlist_model.h"
#include "domain/model/reference/cargo_point_model.h"
#include "domain/model/reference/faceacc_model.h"
#include "domain/model/reference/fond_model.h"
#include "domain/model/reference/material_model.h"
#include "domain/model/reference/zsk_model.h"
#include "domain/model/registry/outcome_task_model.h"
#include "ui/page/doc_core/doc_send_failure.h"
#include "ui/page/doc_core/page_seams.h"
#include "ui/page/docs_concrete_outcome_task/outcome_task_rules.h"
#include "ui/router/navigator.h"
#include "ui/router/page_life.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

namespace vm {

class SettingsStore;
class WpDocsStore;
class WpStore;

// What the shipment order page works with.
struct OutcomeTaskPageLinks {
    WpStore &session;
    WpDocsStore &docs;
    SettingsStore &settings;
    PageSeams seams;
    Navigator &navigator;

    static OutcomeTaskPageLinks of(const RouteContext &context);
};

// The shipment order ("/docs_concrete_outcome_task"): a new order, saved once
// and the page closed with its local id, or a stored one shown read-only
// until an administrator edits it; that save carries the order into every
// child shipment, all in one transaction. Loading that fails leaves the page
// barred from editing.
class DocsConcreteOutcomeTaskPageController final : public PageController {
public:
    static inline const QString kApplyReason = QStringLiteral("docs_concrete_outcome_task_page_controller (0), onApplyTap");
    static inline const QString kAdminSaveReason =
        QStringLiteral("docs_concrete_outcome_task_page_controller (1), onAdminSave");
    static inline const QString kLoadFailed =
        QStringLiteral("Распоряжение не удалось прочитать: редактирование невозможно.");

    DocsConcreteOutcomeTaskPageController(OutcomeTaskPageLinks links, const RouteArgs &args);
    ~DocsConcreteOutcomeTaskPageController() override;

    Obs<bool> isAdminEdit{false};
    Obs<bool> isLoading{true};
    Obs<std::optional<qint64>> docServerId;
    Obs<std::optional<qint64>> docId;
    // Why the stored order's send did not reach the server, while it waits.
    Obs<std::optional<QString>> &sendError = m_sendFailure.text;
    Obs<bool> signFromZskRecipient{false};
    Obs<bool> signIncome{false};
    Obs<bool> signProdOrder{false};
    ObsList<MaterialModel> materialList;
    Obs<std::optional<MaterialModel>> material;
    ObsList<FondModel> fondList;
    Obs<std::optional<FondModel>> partyFond;
    ObsList<ProdOrderModel> prodOrderList;
    Obs<std::optional<ProdOrderModel>> prodOrder;
    ObsList<AgnlistModel> agnList;
    Obs<std::optional<AgnlistModel>> partyAgn;
    Obs<std::optional<AgnlistModel>> agnTo;
    ObsList<ZskModel> zskRecipientList;
    Obs<std::optional<ZskModel>> zskRecipient;
    ObsList<FaceaccModel> faceaccList;
    Obs<std::optional<FaceaccModel>> faceacc;
    Obs<std::optional<AgnlistModel>> payer;
    ObsList<CargoPointModel> cargoPointFromList;
    Obs<std::optional<CargoPointModel>> cargoPointFrom;
    ObsList<CargoPointModel> cargoPointToList;
    Obs<std::optional<CargoPointModel>> cargoPointTo;
    Obs<QString> docDateText;
    Obs<QString> declarationText;
    Obs<bool> noChildOutcomes{false};
    Obs<bool> saveEnabled{false};
    Obs<bool> editAllowed{false};
    Obs<StatusTooltips> saveButtonTooltipRows;

    const std::optional<OutcomeTaskModel> &outcomeTaskDoc() const { return m_doc; }
    bool fromChLog() const { return m_fromChLog; }
    bool isAdmin() const { return m_isAdmin; }
    const OutcomeTaskBars &bars() const { return m_bars; }
    bool loadFailed() const { return m_loadFailed; }
    const DateTime &docDate() const { return m_docDate; }
    // A control is editable in the edit mode and on a new order.
    bool editable() const { return isAdminEdit.value() || !m_doc; }
    bool locked() const;
    bool readonly() const;

    void start() override;

    void onMaterialSelected(std::optional<MaterialModel> value);
    void onPartyFondSelected(std::optional<FondModel> value);
    void onPartyAgnSelected(std::optional<AgnlistModel> value);
    void onFaceaccSelected(std::optional<FaceaccModel> value);
    void onPayerSelected(std::optional<AgnlistModel> value);
    void onCargoPointFromSelected(std::optional<CargoPointModel> value);
    void onCargoPointToSelected(std::optional<CargoPointModel> value);
    void onAgnToSelected(std::optional<AgnlistModel> agent);
    void onZskSelected(std::optional<ZskModel> site);
    void onProdOrderSelected(std::optional<ProdOrderModel> order);
    void onSignFromZskRecipientChanged(bool value);
    void onSignIncomeChanged(bool value);
    void onSignProdOrderChanged(bool value);
    // Typing the declaration does not validate.
    void onDeclarationChanged(const QString &text) { declarationText.set(text); }

    // The second line of a production order: its machine and "(crop)".
    QString prodOrderSubString(const std::optional<ProdOrderModel> &order) const;

    // The date picker: 35 days back to tomorrow.
    QCoro::Task<> onDocDatePressed();
    void onDocDateTap() { m_life.spawn(onDocDatePressed()); }
    // The change log of the order.
    QCoro::Task<> onHistoryPressed();
    void onHistoryTap() { m_life.spawn(onHistoryPressed()); }

    bool validateFromStatus();
    // Stores the order; its local id. Throws what the store throws.
    qint64 applyOrder();
    // Saves a new order and closes the page with its local id.
    QCoro::Task<> onSavePressed();
    void onSaveTap() { m_life.spawn(onSavePressed()); }
    // Enters the edit mode (refused after a failed load).
    void onAdminEdit();
    // Saves the order and carries it into every child, all or nothing; the
    // edit mode ends on success.
    QCoro::Task<> onAdminSavePressed();
    void onAdminSave() { m_life.spawn(onAdminSavePressed()); }

    void close() override;

private:
    void load();
    void loadChildren();
    void saveValidator();
    bool reloadSaveButtonTooltip(StatusTooltips &rows);
    OutcomeTaskModel built() const;
    qint64 thisZskId() const;
    void startShortSend();

    OutcomeTaskPageLinks m_links;
    PageLife m_life;
    std::optional<OutcomeTaskModel> m_doc;
    bool m_fromChLog = false;
    bool m_isAdmin = false;
    bool m_loadFailed = false;
    bool m_saving = false;
    OutcomeTaskBars m_bars;
    DateTime m_docDate;
    DocSendFailure m_sendFailure{m_links.session, IDocumentType::outcomeTask, [this] { return docId.value(); }};
};

} // namespace vm
