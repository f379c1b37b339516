#pragma once

// The part of the production receipt and internal movement pages that does
// not depend on the kind: arguments, the status flow, the weights and their
// comment, the vehicle set with its tare entry, the load (material and party
// owner), the posting control, the number and the date, the box editing of a
// closed document, the delayed save and the poll of a closed document. A
// page adds its own fields and says through its hooks how it checks, stores
// and re-reads its document (MoveDocPage does the typed part); everything
// else is read from its MovePolicy row.

#include "domain/model/docs/small_records.h"
#include "domain/model/reference/agnlist_model.h"
#include "domain/model/reference/fond_model.h"
#include "domain/model/reference/material_model.h"
#include "domain/model/reference/person_model.h"
#include "domain/model/reference/storeplace_model.h"
#include "domain/model/reference/work_shift_model.h"
#include "domain/store/rfid/rfid_data_model.h"
#include "ui/page/doc_core/admin_edit.h"
#include "ui/page/doc_core/doc_lifecycle.h"
#include "ui/page/doc_core/doc_send_failure.h"
#include "ui/page/doc_core/page_seams.h"
#include "ui/page/doc_core/status_change_gate.h"
#include "ui/page/doc_core/vehicle_set.h"
#include "ui/page/move_core/move_rules.h"
#include "ui/router/navigator.h"
#include "ui/router/page_life.h"
#include "ui/widget/app_ed_form/app_store_controller.h"
#include "ui/widget/app_introduce_controller.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

namespace vm {

struct MoveApplyState;
struct MoveStores;
class RfidStore;
class SettingsStore;
class WpDocsInmoveStore;
class WpDocsStore;
class WpStore;
class WpSysStore;

struct MovePageLinks {
    WpStore &session;
    WpDocsStore &docs;
    WpSysStore &sys;
    WpDocsInmoveStore &journal;
    SettingsStore &settings;
    RfidStore *rfid = nullptr;   // none without a reader
    PageSeams seams;
    Navigator &navigator;
    // How the posting control reaches the stores and asks its questions.
    std::function<IntroduceLinks()> introduce;

    static MovePageLinks of(const RouteContext &context);
};

// What a stored document tells the shared part when it is opened.
struct MoveOpened {
    DocStatuses status = DocStatuses::draft;
    qint64 localId = 0;
    std::optional<qint64> serverId;
    std::optional<QString> error;
    bool signDel = false;
    qint64 docNum = 0;
    DateTime docDate;
    std::optional<DateTime> lockDate;
    std::optional<double> brutto, tara, netto;
    std::optional<InputType> bruttoInputType, taraInputType;
    std::optional<DateTime> bruttoDate, taraDate;
    std::optional<QString> weightComment;
    std::optional<qint64> chUserWeightCommentId;
    std::optional<qint64> transportId, trailerId, driverId, driverLocalId;
    std::optional<InputType> transportInputType, trailerInputType, driverInputType;
    std::optional<qint64> taraId, taraLocalId;
    std::optional<qint64> wshiftId;
    std::optional<qint64> userId;
    std::optional<qint64> dreestrLocalId, ireestrLocalId;
    std::optional<qint64> dicmountId;
    bool switchToBox = false;
};

// Reads the shared fields of a stored production receipt or movement.
template <typename Doc>
MoveOpened moveOpenedOf(const Doc &d)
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
    o.dicmountId = d.dicmountId;
    o.switchToBox = d.switchToBox;
    return o;
}

// What the shared part of the page writes into the document it stores.
struct MoveWritten {
    DocStatuses status = DocStatuses::draft;
    DateTime docDate;
    qint64 docNum = 0;
    std::optional<qint64> transportId, trailerId, driverId, driverLocalId;
    std::optional<InputType> transportInputType, trailerInputType, driverInputType;
    std::optional<double> brutto, tara, netto;
    std::optional<InputType> bruttoInputType, taraInputType;
    std::optional<DateTime> bruttoDate, taraDate;
    std::optional<qint64> taraId, taraLocalId;
    qint64 wshiftId = 0;
    bool switchToBox = false;
    std::optional<QString> weightComment;
    std::optional<qint64> chUserWeightCommentId;
};

// Writes the shared fields; the sending marks start over, as after any edit.
template <typename Doc>
void writeMoveFields(const MoveWritten &w, Doc &m)
{
    m.status = w.status;
    m.docDate = w.docDate;
    m.docNum = w.docNum;
    m.transportId = w.transportId;
    m.trailerId = w.trailerId;
    m.transportInputType = w.transportInputType;
    m.trailerInputType = w.trailerInputType;
    m.driverInputType = w.driverInputType;
    m.driverId = w.driverId;
    m.driverLocalId = w.driverLocalId;
    m.brutto = w.brutto;
    m.tara = w.tara;
    m.netto = w.netto;
    m.bruttoInputType = w.bruttoInputType;
    m.taraInputType = w.taraInputType;
    m.bruttoDate = w.bruttoDate;
    m.taraDate = w.taraDate;
    m.taraId = w.taraId;
    m.taraLocalId = w.taraLocalId;
    m.wshiftId = w.wshiftId;
    m.introduceStatus = false;
    m.introduceTimestamp.reset();
    m.changeTimestamp.reset();
    m.signDel = false;
    m.switchToBox = w.switchToBox;
    m.weightComment = w.weightComment;
    m.chUserWeightCommentId = w.chUserWeightCommentId;
}

// What a new document copies of the template the journal passed: its
// vehicle set, tare entry, load and box switch. The party owner is copied
// only when the template names it (a receipt names it through its order).
struct MoveTemplate {
    std::optional<qint64> transportId, trailerId, driverId, driverLocalId;
    std::optional<qint64> taraId, taraLocalId;
    std::optional<qint64> materialId;
    std::optional<qint64> harvLotId;   // a movement's lot
    bool ownerKnown = false;
    std::optional<qint64> agnId, fondId;
    bool switchToBox = false;
};

// The item of a list with this id.
template <typename T>
std::optional<T> moveFind(const std::vector<T> &items, std::optional<qint64> id)
{
    if (!id)
        return std::nullopt;
    const auto it = std::ranges::find(items, *id, &T::id);
    return it == items.end() ? std::nullopt : std::optional<T>(*it);
}

// A store as the checks see it.
inline std::optional<MoveStore> moveStoreOf(const std::optional<StoreModel> &store)
{
    return store ? std::optional(MoveStore{store->cellControl, store->inType}) : std::nullopt;
}

template <typename T>
std::optional<qint64> moveIdOf(const std::optional<T> &item)
{
    return item ? std::optional<qint64>(item->id) : std::nullopt;
}

// Takes the one store each form offers where nothing is chosen yet.
void pickOnlyStores(std::initializer_list<AppStoreController *> forms);

class MovePageBase : public PageController {
public:
    ~MovePageBase() override;

    const MovePolicy &policy;
    const MoveArgs args;
    const bool isCreation;
    const bool isAdmin;
    const bool isSupport;
    // The shift journal a new document is kept in.
    const qint64 parentId;
    const bool isTemplate;
    QString dicmountStr;

    // Status and identity.
    Obs<DocStatuses> status{DocStatuses::draft};
    Obs<QList<DocStatuses>> statusList;
    Obs<QList<DocStatuses>> disabledStatusList;
    Obs<bool> isValid{false};
    Obs<bool> isNotClosed{true};
    Obs<std::optional<qint64>> docServerId;
    Obs<std::optional<qint64>> docLocalId;
    Obs<bool> signDel{false};
    Obs<QString> docError, deleteError, updateError, introduceError, dreestrSetError, dreestrMissingMark;
    // Why the closed document's send did not reach the server, while it waits.
    Obs<std::optional<QString>> &sendError = m_sendFailure.text;
    // The driver registry repair was asked for (its button stays off after).
    Obs<bool> dreestrLinkFixed{false};
    Obs<bool> isBoxEdit{false};
    Obs<QString> docNum;
    Obs<QString> docDateText;
    Obs<bool> switchToBox{false};

    // Weighing.
    Obs<std::optional<double>> brutto, tara, netto, scaleBrutto, scaleTara;
    Obs<std::optional<DateTime>> bruttoDate, taraDate;
    Obs<QString> bruttoDateText, taraDateText;
    Obs<bool> isWeightCommentRequired{false};
    Obs<std::optional<QString>> weightComment;
    std::optional<qint64> chUserWeightCommentId;

    // Vehicle set, tare journal, shift and weigher.
    ObsList<TechModel> &transportList;
    ObsList<TechModel> &trailerList;
    std::vector<DriverModel> driverList;
    VehicleSet vehicles;
    Obs<std::vector<TaraModel>> taraList;
    Obs<std::optional<TaraModel>> selectedTara;
    ObsList<WorkShiftModel> &workShiftList;
    Obs<std::optional<WorkShiftModel>> selectedWorkShift;
    std::vector<PersonModel> weigherList;
    Obs<std::optional<PersonModel>> selectedWeigher;

    // The load and its party owner; the store operations by direction.
    Obs<std::optional<MaterialModel>> selectedMaterial;
    Obs<std::optional<AgnlistModel>> selectedAgn;
    Obs<std::optional<FondModel>> selectedFond;
    std::vector<StoreoperModel> storeoperInList, storeoperOutList;

    // The posting control of the document (made when the page is filled).
    AppIntroduceController &introduceController() { return *m_introduce; }
    // The posting flag is on and its record is not a posted one that
    // failed, or a posting change asked for here is not yet answered.
    bool postingBlocksEditing() const;

    // The lock of the stored document (a new one is never locked).
    DocLock lock() const;
    bool locked() const { return lock().locked; }
    // Read-only: locked, opened so, or a user who may not write documents.
    bool readonly() const;
    // Whether an apply may write now.
    bool editable() const;
    bool isAdminEdit() const { return m_adminEdit.active.value(); }
    Obs<bool> &adminEditActive() { return m_adminEdit.active; }
    bool rfidEnabled() const;
    bool boxesInUse() const;
    bool appBoxMode() const;
    // Nothing stored yet, or the stored document is kept in a shift journal.
    virtual bool journalBound() const = 0;
    const DateTime &docDate() const { return m_docDate.date(); }

    void onTransportSelected(std::optional<TechModel> transport);
    void onTrailerSelected(std::optional<TechModel> trailer);
    void onDriverSelected(std::optional<DriverModel> driver);
    void onTaraSelected(std::optional<TaraModel> entry, bool fromItems);
    void onTaraWeightChanged(std::optional<double> typed);
    void onRfid(const std::optional<RfidDataModel> &read);
    QCoro::Task<> onRfidLoadingTap();
    void onMaterialSelected(std::optional<MaterialModel> material);
    void onWorkShiftSelected(std::optional<WorkShiftModel> shift);
    void onWeigherSelected(std::optional<PersonModel> person);
    void onWeightCommentChanged(const QString &text);
    // The weighing form changed a weight (and once after the load).
    void onWeightChanged();
    // The scale gave a weight: saved at once when the document allows it.
    QCoro::Task<> onWeighingChanged();
    QCoro::Task<> onStatusChanged(DocStatuses previous, DocStatuses target);
    // The page's close button: a status change under way (its question
    // answered, its save not yet run) is finished first, so the change the
    // weigher confirmed is kept; then `leave` closes the page.
    void onCloseTap(std::function<void()> leave) { m_statusGate.close(std::move(leave)); }
    QCoro::Task<> onDocNumTap();
    QCoro::Task<> onDocDateTap();
    void onHistoryTap();
    QCoro::Task<> onCreateTareTap();
    virtual void onSwitchToBoxChanged(bool on);
    // Saves the page (merged with a running save); false when nothing was
    // stored (not valid, not editable).
    QCoro::Task<bool> onApplyTap(QString reason);
    // Applies and closes the page with true.
    QCoro::Task<> onSaveTap();
    // The administrator's correction of a closed document.
    QCoro::Task<> onAdminEditTap();
    // Attaches the stored document to its driver's registry again and sends.
    QCoro::Task<> onErrorFixDReestrSetTap();

    // Boxes may be changed now: box mode, writable, the document in work or
    // its boxes being edited.
    bool boxesChangeable() const;
    // A box row may lose its box: in work, or while editing with no posting set.
    bool boxRowChangeable() const;
    // Box editing of a closed document (refused while it is locked); the
    // poll rests meanwhile.
    QCoro::Task<> onBoxEdit();
    // Ends box editing (applying first where the policy says) and polls again.
    QCoro::Task<> onBoxEditClose();

    std::vector<DriverModel> onDriverFind(const QString &text) const;
    QString driverSubtitle(const std::optional<DriverModel> &driver) const;
    QString taraToString(const std::optional<TaraModel> &entry) const;
    // Entries at least this old are marked in the tare list.
    std::chrono::microseconds taraWarningAge() const;

    QCoro::Task<> loadTaraList();
    // Re-checks the document (the status panel's buttons and the save).
    void saveValidator();
    void weightCommentCheck();

    DocPageLifecycle &lifecycle() { return *m_lifecycle; }
    PageLife &life() { return m_life; }
    const MovePageLinks &links() const { return m_links; }

    void start() override;
    void close() override;

protected:
    MovePageBase(const MovePolicy &policy, MovePageLinks links, MoveArgs args, bool isCreation);

    // The checks' view of the page now.
    virtual MoveDocState checkState() const = 0;
    // Builds the document from the fields and stores it (the policy's apply).
    virtual QCoro::Task<bool> storeDocument(QString reason) = 0;
    // One run of the poll of a closed document.
    virtual QCoro::Task<> pollOnce() = 0;
    // The stored document's local id and its own lock date.
    virtual std::optional<qint64> storedId() const = 0;
    virtual std::optional<DateTime> storedLockDate() const = 0;
    // Re-reads the stored document's tare link after a closing (the store
    // may have made the entry).
    virtual std::optional<TaraModel> reReadTare() = 0;
    // Attaches the stored document to its driver's registry inside its own
    // shift journal (not the one the browser has open).
    virtual void attachToDriverRegistry(const MoveStores &stores, qint64 id) = 0;
    // The page's work after start() (number, lookups, box list).
    virtual void started() {}
    // Before a status change is saved (a notice the page shows, not awaited).
    virtual void statusChanging(DocStatuses /*target*/) {}

    // The checks' view of the shared fields; a page adds its own.
    MoveDocState sharedCheckState() const;
    // The shared fields as the page holds them now.
    MoveWritten written() const;
    // Takes a field's new value and checks the page again.
    template <typename T>
    void choose(Obs<T> &field, T value)
    {
        field.set(std::move(value));
        saveValidator();
    }
    // A store form of the page: the load and its owner are the page's.
    std::unique_ptr<AppStoreController> storeForm(AppStoreController::Setup setup);
    // A stock row chosen in a store form takes its material (from `materials`).
    void takeRemainderMaterial(const StockRemainderModel &row, const std::vector<MaterialModel> &materials);
    MoveApplyState applyState() const;
    // Takes the document a save stored.
    template <typename Doc>
    void takeApplied(Obs<std::optional<Doc>> &stored, const Doc &doc)
    {
        stored.set(doc);
        docLocalId.set(doc.id);
        if (doc.status == DocStatuses::closed)
            isNotClosed.set(false);
    }
    // The stored document's local id and lock date.
    template <typename Doc>
    static std::optional<qint64> idOfStored(const Obs<std::optional<Doc>> &stored)
    {
        return stored.value() ? std::optional<qint64>(stored.value()->id) : std::nullopt;
    }
    template <typename Doc>
    static std::optional<DateTime> lockDateOfStored(const Obs<std::optional<Doc>> &stored)
    {
        return stored.value() ? stored.value()->lockDate : std::nullopt;
    }
    // Re-reads the stored document (read by its local id) for its tare link.
    template <typename Doc, typename Read>
    std::optional<TaraModel> reReadStoredTare(Obs<std::optional<Doc>> &stored, Read read)
    {
        if (!stored.value())
            return std::nullopt;
        const std::optional<Doc> doc = read(stored.value()->id);
        if (!doc || !doc->taraLocalId)
            return std::nullopt;
        stored.set(*doc);
        TaraModel entry;
        entry.id = *doc->taraLocalId;
        return entry;
    }
    // One run of the poll: a closed document's server id and errors again.
    template <typename Doc, typename Read>
    void pollStored(Obs<std::optional<Doc>> &stored, Read read)
    {
        if (status.value() != DocStatuses::closed || isAdminEdit() || !stored.value())
            return;
        const std::optional<Doc> doc = read(stored.value()->id);
        if (!doc)
            return;
        stored.set(*doc);
        docServerId.set(doc->serverId);
        docLocalId.set(doc->id);
        docError.set(doc->error.value_or(QString()));
        refreshRecordErrors(doc->id, doc->dreestrLocalId, doc->ireestrLocalId);
        if (m_introduce)
            m_introduce->reread();
    }

    // Shared parts of the load.
    void fillOpened(const MoveOpened &doc);
    void fillNew();
    // The template the journal passed (the policy's first), as a new
    // document copies it; none without one.
    std::optional<MoveTemplate> templateOf() const;
    // Copies the template; its material is looked up in `materials`.
    void takeTemplate(const MoveTemplate &t, const std::vector<MaterialModel> &materials);
    // Makes the posting control for the stored document (none: a new one).
    void makeIntroduce(std::optional<qint64> docId, std::optional<DateTime> lockDate, bool defaultFlag);
    // Moves the posting control to the document a save stored and writes its
    // choice (the view's posting form holds the control: never replaced).
    void introduceStored(qint64 localId);
    std::optional<TaraModel> pendingTemplateTara;   // chosen once the tare list is loaded
    std::optional<qint64> templateTaraId, templateTaraLocalId;
    std::optional<qint64> openedTaraId, openedTaraLocalId;
    // The unit of measure shown after the weights (" (кг)"), by its id.
    void setDicmount(std::optional<qint64> id);
    void updateDocDate();
    void refreshRecordErrors(qint64 localId, std::optional<qint64> dreestrLocalId,
                             std::optional<qint64> ireestrLocalId);
    qint64 currentUserId() const;
    std::optional<qint64> currentPersonId() const;
    std::optional<qint64> nextDocNum;

    MovePageLinks m_links;
    DocSendFailure m_sendFailure{m_links.session, IDocumentType::fromIndex(policy.doc.kind),
                                 [this] { return docLocalId.value(); }};
    PageLife m_life;
    StatusChangeGate m_statusGate{m_life};
    std::unique_ptr<DocPageLifecycle> m_lifecycle;
    AdminEdit m_adminEdit;
    std::unique_ptr<AppIntroduceController> m_introduce;
    // A new document's date follows its shift until one is picked; a stored one keeps its own.
    ShiftDateChoice m_docDate;
    Subscription m_rfidSubscription;
    Subscription m_statusSubscription;
    bool m_started = false;
    QString m_pendingReason = QStringLiteral("AppButton.apply");

private:
    // The next number of the kind's numbering (failures are shown); none
    // when it could not be taken.
    QCoro::Task<std::optional<qint64>> takeNextNumber();
    QCoro::Task<> numberNewDocument();
};

} // namespace vm
