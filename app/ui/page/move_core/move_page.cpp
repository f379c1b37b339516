/*
 * Runs a movement or receipt page without knowing its document type. Observable fields hold what
 * the page shows; choices, weights and RFID reads change them, and the handlers then rerun the
 * weight comment check and the validation that gate saving. A save goes from onApplyTap or the
 * delay timer through the lifecycle to the derived page's storeDocument, which collects the fields
 * by written() and applyState(). The fields are filled by fillNew or fillOpened, start() begins
 * the loading and the poll, and close() or the destructor ends the page's tasks.
 */
#include "ui/page/move_core/move_page.h"

#include "domain/enums/app_modes.h"
#include "domain/enums/i_document_type.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/rfid/rfid_store.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_inmove_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/page/doc_core/doc_errors.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/move_core/move_save.h"
#include "ui/page/move_core/move_store_calls.h"
#include "ui/router/routes.h"
#include "ui/widget/app_ed_form/app_store_controller.h"
#include "ui/widget/app_introduce_form.h"
#include "ui/widget/session_lists.h"
#include "utils/clock.h"
#include "utils/date_format.h"
#include "utils/number_text.h"
#include "utils/services.h"

#include <algorithm>

namespace vm {

namespace {

constexpr qint64 kMovePickRangeSeconds = 31536000;   // 365 days each way

QString moveDateTimeText(const std::optional<DateTime> &at)
{
    return at ? kDateTimeFormatter.format(*at) : QString();
}

// Taking the flag as a pointer to member lets one helper serve several rights. Without a current
// user each right reads as false.
bool moveUserFlag(const WpStore &session, bool PersonModel::*flag)
{
    const auto &user = session.currentUser.value();
    return user && (*user).*flag;
}

PageMessage moveCloseQuestion()
{
    return PageMessage{QStringLiteral("Внимание!"), QStringLiteral("Вы точно хотите закрыть документ?"), std::nullopt,
                       PageMessage::Tone::attention};
}

PageMessage moveNumberQuestion()
{
    return PageMessage{QStringLiteral("Редактирование"), QStringLiteral("Сгенерировать новый номер документа?"),
                       std::nullopt, PageMessage::Tone::attention};
}

} // namespace

// Selects a store for the user only where there is no choice to make: nothing selected yet and
// exactly one store listed. With two stores, or none, the form stays as it is.
void pickOnlyStores(std::initializer_list<AppStoreController *> forms)
{
    for (AppStoreController *form : forms) {
        if (!form->selectedStore().value() && form->storeList().size() == 1)
            form->onStoreSelected(form->storeList().front());
    }
}

// The RFID store is the one service looked up with find and kept as a pointer, so users of it test
// for null. The introduce links are made on demand by a lambda that refers to the services, which
// therefore must outlive these links.
MovePageLinks MovePageLinks::of(const RouteContext &context)
{
    Services &s = context.services;
    return MovePageLinks{s.get<WpStore>(),       s.get<WpDocsStore>(),   s.get<WpSysStore>(),
                         s.get<WpDocsInmoveStore>(), s.get<SettingsStore>(), s.find<RfidStore>(),
                         PageSeams::of(context), context.navigator,
                         [&s] { return introduceLinksFromServices(s); }};
}

// The rights are read from the current user once, here. The lifecycle gets lambdas that capture
// this and call virtual methods, so none of them may run before the derived page is constructed.
MovePageBase::MovePageBase(const MovePolicy &policy, MovePageLinks links, MoveArgs moveArgs, bool creation)
    : policy(policy),
      args(std::move(moveArgs)),
      isCreation(creation),
      isAdmin(moveUserFlag(links.session, &PersonModel::signAdmin)),
      isSupport(moveUserFlag(links.session, &PersonModel::signSupport)),
      parentId(args.parentId),
      isTemplate(args.isTemplate()),
      transportList(links.session.transportList),
      trailerList(links.session.trailerList),
      workShiftList(links.session.workShiftList),
      m_links(links),
      m_life(links.seams.timers),
      m_lifecycle(std::make_unique<DocPageLifecycle>(
          m_life, DocPageLifecycle::Setup{.save = [this] { return storeDocument(m_pendingReason); },
                                          .delayedSaveAllowed = [this] { return status.value() != DocStatuses::closed; },
                                          .editable = [this] { return editable(); },
                                          .poll = [this] { return pollOnce(); }})),
      m_adminEdit(links.seams.dialogs, *m_lifecycle),
      m_docDate(links.seams.clock.now())
{
    // Without an RFID store there is no subscription, and the vehicle set is chosen by hand or
    // through a tare entry.
    if (m_links.rfid)
        m_rfidSubscription = m_links.rfid->subscribeData([this](const std::optional<RfidDataModel> &r) { onRfid(r); });
    // Which statuses are allowed depends on the present one, so each status change validates again
    // without the caller asking for it.
    m_statusSubscription = status.subscribe([this](DocStatuses) { saveValidator(); });
    // A new document is offered the drivers that drivers::offered selects; an opened one gets the
    // whole reference with the unsent drivers after it. The list is a copy made here, so drivers
    // added to the session later are not in it.
    driverList = creation ? drivers::offered(m_links.session.driverList.value(), m_links.session.unsentNewDriverList.value())
                          : [&] {
                                std::vector<DriverModel> all = m_links.session.driverList.value();
                                const auto &unsent = m_links.session.unsentNewDriverList.value();
                                all.insert(all.end(), unsent.begin(), unsent.end());
                                return all;
                            }();
    // A weigher needs a user id besides the right to documents, because the document stores its
    // weigher by that id.
    for (const PersonModel &p : m_links.session.personList.value()) {
        if (p.signDocs && p.userId)
            weigherList.push_back(p);
    }
    // Each operator goes into exactly one of the two lists, chosen by signInc.
    for (const StoreoperModel &op : m_links.session.storeoperList.value())
        (op.signInc ? storeoperInList : storeoperOutList).push_back(op);
}

// The same steps as close(), for a page destroyed without it; after a close() they run a second
// time.
MovePageBase::~MovePageBase()
{
    m_rfidSubscription.reset();
    m_statusSubscription.reset();
    m_life.end();
}

// The subscriptions go first, so that no RFID read or status change reaches the page once its life
// has ended.
void MovePageBase::close()
{
    m_rfidSubscription.reset();
    m_statusSubscription.reset();
    m_life.end();
}

void MovePageBase::start()
{
    // A second call would load the tare again and take another document number, so it returns at
    // once.
    if (m_started)
        return;
    m_started = true;
    m_life.spawn(loadTaraList());
    // Only a new document takes a number; an opened one shows the number set by fillOpened.
    if (isCreation)
        m_life.spawn(numberNewDocument());
    // The hook runs before the weight check and the poll decision, so both see whatever it sets.
    started();
    onWeightChanged();
    // A document still open is not polled from here; onStatusChanged starts the poll once it is
    // closed.
    if (status.value() == DocStatuses::closed)
        m_lifecycle->startPoll();
}

// ---- loading

void MovePageBase::setDicmount(std::optional<qint64> id)
{
    // A record with dmcode 77 gives " (77)"; when nothing is found the brackets stay empty.
    const auto found = moveFind(m_links.session.dicmountList.value(), id);
    dicmountStr = QStringLiteral(" (") + (found ? found->dmcode : QString()) + QLatin1Char(')');
}

void MovePageBase::fillNew()
{
    const auto &wp = m_links.session.currentWp.value();
    setDicmount(wp ? wp->dicmountId : std::nullopt);
    // The first shift in list order that fits the opening time wins. When none fits, this loop
    // selects nothing.
    for (const WorkShiftModel &shift : workShiftList.value()) {
        if (shift.isTimeFits(m_docDate.openedAt())) {
            selectedWorkShift.set(shift);
            break;
        }
    }
    // The date follows the shift just selected, which may be none. updateDocDate below has to come
    // later, because the text is a snapshot of docDate() and does not update itself.
    m_docDate.follow(selectedWorkShift.value());
    selectedWeigher.set(m_links.session.currentUser.value());
    statusList.set({DocStatuses::draft, DocStatuses::inWork, DocStatuses::closed});
    updateDocDate();
}

// Brings a template of either kind to one common form. A movement template is looked at first, and
// without any template the result is empty.
std::optional<MoveTemplate> MovePageBase::templateOf() const
{
    MoveTemplate t;
    // Generic, because the two document models are unrelated types that only name these fields
    // alike.
    const auto copyShared = [&t](const auto &d) {
        t.transportId = d.transportId;
        t.trailerId = d.trailerId;
        t.driverId = d.driverId;
        t.driverLocalId = d.driverLocalId;
        t.taraId = d.taraId;
        t.taraLocalId = d.taraLocalId;
        t.materialId = d.materialId;
        t.switchToBox = d.switchToBox;
    };
    if (args.inmoveTemplate) {
        copyShared(*args.inmoveTemplate);
        t.harvLotId = args.inmoveTemplate->harvLotId;
        // A movement carries its owner and fond itself, so they count as known even when they are
        // empty.
        t.ownerKnown = true;
        t.agnId = args.inmoveTemplate->partyAgnId;
        t.fondId = args.inmoveTemplate->partyFondId;
        return t;
    }
    if (args.prodIncomeTemplate) {
        copyShared(*args.prodIncomeTemplate);
        // A receipt names its owner through its order.
        if (const auto order = moveFind(m_links.session.prodOrderList.value(), args.prodIncomeTemplate->prodOrderId)) {
            // Set only when the order is found. Otherwise takeTemplate leaves the page's owner and
            // fond alone instead of clearing them.
            t.ownerKnown = true;
            t.agnId = order->agnId;
            t.fondId = order->fondId;
        }
        return t;
    }
    return std::nullopt;
}

// Turns the template's ids into records of the present lists; an id that is no longer listed
// leaves that choice empty.
void MovePageBase::takeTemplate(const MoveTemplate &t, const std::vector<MaterialModel> &materials)
{
    vehicles.transport.set(moveFind(transportList.value(), t.transportId));
    vehicles.trailer.set(moveFind(trailerList.value(), t.trailerId));
    // The reference driver goes first, and the local id is tried only when that search finds
    // nothing.
    std::optional<DriverModel> driver = moveFind(m_links.session.driverList.value(), t.driverId);
    if (!driver)
        driver = moveFind(m_links.session.unsentNewDriverList.value(), t.driverLocalId);
    vehicles.driver.set(driver);
    // The tare entry can be selected only from a loaded list, so its ids wait here for
    // loadTaraList, which uses them once and clears them.
    templateTaraId = t.taraId;
    templateTaraLocalId = t.taraLocalId;
    if (t.ownerKnown) {
        selectedAgn.set(moveFind(m_links.session.agnList.value(), t.agnId));
        selectedFond.set(moveFind(m_links.session.fondList.value(), t.fondId));
    }
    selectedMaterial.set(moveFind(materials, t.materialId));
    switchToBox.set(t.switchToBox);
}

void MovePageBase::makeIntroduce(std::optional<qint64> docId, std::optional<DateTime> lockDate, bool defaultFlag)
{
    // Without a factory the controller gets default links.
    IntroduceLinks introduceLinks = m_links.introduce ? m_links.introduce() : IntroduceLinks{};
    m_introduce = std::make_unique<AppIntroduceController>(
        std::move(introduceLinks), docId, IDocumentType::fromIndex(policy.doc.kind), lockDate);
    m_introduce->init(defaultFlag);
}

void MovePageBase::introduceStored(qint64 localId)
{
    // An undecided flag counts as yes here. The controller is used without a null check, so
    // makeIntroduce must have run before.
    const bool flag = m_introduce->introduce.value().value_or(true);
    // The id goes in before change(), so the controller knows its document by then; an id it
    // already has is kept.
    if (!m_introduce->docId())
        m_introduce->setDocId(localId);
    m_introduce->change(flag);
}

// Before makeIntroduce has run there is no controller, and nothing blocks.
bool MovePageBase::postingBlocksEditing() const
{
    return m_introduce && m_introduce->blocksEditing();
}

// Gathers the fields both kinds share in the form they are stored in. It changes nothing on the
// page, so it may be called at any moment.
MoveWritten MovePageBase::written() const
{
    MoveWritten w;
    w.status = status.value();
    // With dateCutToDay only year, month and day are passed on: 10.05.2024 14:30 is written as
    // 10.05.2024.
    w.docDate = policy.dateCutToDay ? DateTime::fromParts(docDate().year(), docDate().month(), docDate().day())
                                    : docDate();
    // Empty or non-numeric text becomes 0 here.
    w.docNum = docNum.value().toLongLong();
    w.transportId = moveIdOf(vehicles.transport.value());
    w.trailerId = moveIdOf(vehicles.trailer.value());
    w.transportInputType = vehicles.transportInputType();
    w.trailerInputType = vehicles.trailerInputType();
    w.driverInputType = vehicles.driverInputType();
    if (const auto &driver = vehicles.driver.value()) {
        // A driver the reference does not know was made here and is stored by its local id.
        const auto &known = m_links.session.driverList.value();
        // The search is for the driver itself and not for its id, since a local id may equal the
        // id of someone in the reference. Exactly one of the two ids is written.
        if (std::ranges::find(known, *driver) != known.end())
            w.driverId = driver->id;
        else
            w.driverLocalId = driver->id;
    }
    w.brutto = brutto.value();
    w.tara = tara.value();
    w.netto = netto.value();
    // The weights count as coming from the boxes only when the policy computes them so and boxes
    // are in use now.
    const bool fromBoxes = policy.boxWeightsAutomatic && boxesInUse();
    w.bruttoInputType = weightInputType(brutto.value(), scaleBrutto.value(), fromBoxes);
    w.taraInputType = weightInputType(tara.value(), scaleTara.value(), fromBoxes);
    w.bruttoDate = bruttoDate.value();
    const std::optional<TaraModel> &entry = selectedTara.value();
    // The date of the selected entry goes before the one kept on the page; onWeightChanged shows
    // the date by the same rule.
    w.taraDate = entry ? std::optional(entry->wDate) : taraDate.value();
    w.taraId = entry ? entry->serverId : std::nullopt;
    // The local id is written only while the entry has no server id. Entry 7 without one is stored
    // as taraLocalId 7; once it has server id 120, it is stored as taraId 120 with no local id.
    w.taraLocalId = entry && !entry->serverId ? std::optional<qint64>(entry->id) : std::nullopt;
    w.wshiftId = selectedWorkShift.value() ? selectedWorkShift.value()->id : 0;
    w.switchToBox = switchToBox.value();
    w.weightComment = weightComment.value();
    w.chUserWeightCommentId = chUserWeightCommentId;
    return w;
}

// Puts each weight next to its scale reading and date, so that the apply works on one consistent
// set of values.
MoveApplyState MovePageBase::applyState() const
{
    MoveApplyState state;
    state.adminEdit = isAdminEdit();
    state.weights = MoveWeights{brutto.value(), scaleBrutto.value(), tara.value(), scaleTara.value(),
                                bruttoDate.value(), taraDate.value()};
    return state;
}

void MovePageBase::fillOpened(const MoveOpened &d)
{
    // The order of the steps below matters: several of them read fields that earlier ones have
    // set, such as the status and the weights.
    setDicmount(d.dicmountId);
    docServerId.set(d.serverId);
    docLocalId.set(d.localId);
    status.set(d.status);
    isNotClosed.set(d.status != DocStatuses::closed);
    docError.set(d.error.value_or(QString()));
    // Has to precede refreshRecordErrors, which adds a pending deletion to this flag; set
    // afterwards, the stored value would overwrite it.
    signDel.set(d.signDel);
    refreshRecordErrors(d.localId, d.dreestrLocalId, d.ireestrLocalId);
    vehicles.transport.set(moveFind(transportList.value(), d.transportId));
    vehicles.trailer.set(moveFind(trailerList.value(), d.trailerId));
    std::optional<DriverModel> driver;
    if (d.driverLocalId)
        driver = moveFind(m_links.session.unsentNewDriverList.value(), d.driverLocalId);
    // Looked at after the local id, so a server id decides whenever there is one.
    if (d.driverId)
        driver = moveFind(m_links.session.driverList.value(), d.driverId);
    vehicles.driver.set(driver);
    vehicles.rememberSavedTypes(d.transportInputType, d.trailerInputType, d.driverInputType);
    brutto.set(d.brutto);
    tara.set(d.tara);
    netto.set(d.netto);
    // A weight saved as automatic is also restored as the scale reading. A stored automatic brutto
    // of 12500 gives brutto and scaleBrutto both 12500, while a typed one leaves scaleBrutto
    // alone.
    if (d.bruttoInputType == InputType::automatic)
        scaleBrutto.set(d.brutto);
    if (d.taraInputType == InputType::automatic)
        scaleTara.set(d.tara);
    weightCommentCheck();
    // The comment and its author go in after the check, because the check clears both when it
    // finds no comment required.
    weightComment.set(d.weightComment);
    chUserWeightCommentId = d.chUserWeightCommentId;
    selectedWorkShift.set(moveFind(workShiftList.value(), d.wshiftId));
    const auto weigher = std::ranges::find(weigherList, d.userId, &PersonModel::userId);
    // A user who is missing from the weigher list is shown as the current user.
    selectedWeigher.set(d.userId && weigher != weigherList.end() ? std::optional(*weigher)
                                                                 : m_links.session.currentUser.value());
    docNum.set(QString::number(d.docNum));
    m_docDate.pick(d.docDate);
    // Kept until loadTaraList finds the entry, since the tare list is loaded separately.
    openedTaraId = d.taraId;
    openedTaraLocalId = d.taraLocalId;
    bruttoDate.set(d.bruttoDate);
    taraDate.set(d.taraDate);
    switchToBox.set(d.switchToBox);
    // A closed document offers no way back to an earlier status in this list.
    statusList.set(d.status == DocStatuses::closed ? QList<DocStatuses>{DocStatuses::closed}
                                                   : QList<DocStatuses>{DocStatuses::draft, DocStatuses::inWork,
                                                                        DocStatuses::closed});
    updateDocDate();
}

// Reads the document's pending records again and shows the error of each. It relies on the status
// already being set, because the missing registry mark depends on it.
void MovePageBase::refreshRecordErrors(qint64 localId, std::optional<qint64> dreestrLocalId,
                                       std::optional<qint64> ireestrLocalId)
{
    m_sendFailure.refresh();
    WpCollectionsRepository &repo = m_links.docs.repository();
    const IDocumentType kind = IDocumentType::fromIndex(policy.doc.kind);
    // A missing record and a record without an error both give an empty text, which clears a
    // message shown before.
    const auto errorOf = [](const auto &record) { return record && record->error ? *record->error : QString(); };
    updateError.set(errorOf(repo.getModDocUpdateFromDoc(localId, kind)));
    const auto deletion = repo.getModDocDeleteFromDoc(localId, kind);
    // This can only raise the flag: once it is set, it stays set even if the deletion record is
    // gone.
    signDel.set(signDel.value() || deletion.has_value());
    deleteError.set(errorOf(deletion));
    introduceError.set(errorOf(repo.getModIntroduceFromDoc(localId, kind)));
    // Each kind keeps the link to the driver registry in a record type of its own, hence the two
    // reads.
    if (kind == IDocumentType::inmove)
        dreestrSetError.set(errorOf(repo.getModInmoveSetDreestrFromDoc(localId)));
    else
        dreestrSetError.set(errorOf(repo.getModProdIncomeSetDreestrFromDoc(localId)));
    // The namespace is needed because the member of the same name hides the free function.
    dreestrMissingMark.set(vm::dreestrMissingMark(status.value(), dreestrLocalId, ireestrLocalId));
}

void MovePageBase::updateDocDate()
{
    docDateText.set(kDateFormatter.format(docDate()));
}

// ---- rights and lock

DocLock MovePageBase::lock() const
{
    // A document that is not stored yet has no lock.
    if (!storedId())
        return {};
    return docLock(policy.doc, storedLockDate(), docDate(), m_links.session.currentZsk.value());
}

// A lock makes the page read-only for everybody. Without one, a user with the right to documents
// or an administrator gets what the route asked for, and anyone else may only read. An
// administrator's edit is not considered here; editable() adds it.
bool MovePageBase::readonly() const
{
    if (locked())
        return true;
    const auto &user = m_links.session.currentUser.value();
    if ((user && user->signDocs) || isAdmin)
        return args.readonly;
    return true;
}

bool MovePageBase::editable() const
{
    // Both halves must hold. An administrator's edit gets past readonly(), and with it past the
    // lock reported there, but the EditState still has to agree.
    return EditState{args.readonly, locked(), isAdminEdit()}.editable() && (isAdminEdit() || !readonly());
}

bool MovePageBase::rfidEnabled() const
{
    return m_links.rfid && m_links.settings.rfid().enabled;
}

bool MovePageBase::appBoxMode() const
{
    return m_links.settings.global().appMode.contains(AppModes::mixedCargoShape);
}

bool MovePageBase::boxesInUse() const
{
    const auto &wp = m_links.session.currentWp.value();
    // Without a current wp the lots count as not used.
    return vm::boxesInUse(wp && wp->useLots, appBoxMode(), switchToBox.value());
}

// Gives -1 when there is no user or when the user has no user id.
qint64 MovePageBase::currentUserId() const
{
    const auto &user = m_links.session.currentUser.value();
    return user && user->userId ? *user->userId : -1;
}

// The id of the person record, not the user id returned above; it marks who wrote the weight
// comment.
std::optional<qint64> MovePageBase::currentPersonId() const
{
    const auto &user = m_links.session.currentUser.value();
    return user ? std::optional<qint64>(user->id) : std::nullopt;
}

// ---- validation

MoveDocState MovePageBase::sharedCheckState() const
{
    // Choices are reduced to whether they were made, so the validation needs no records of its
    // own.
    return MoveDocState{.docNum = docNum.value(),
                        .brutto = brutto.value(),
                        .tara = tara.value(),
                        .netto = netto.value(),
                        .transport = vehicles.transport.value().has_value(),
                        .driver = vehicles.driver.value().has_value(),
                        .material = selectedMaterial.value().has_value(),
                        .commentRequired = isWeightCommentRequired.value(),
                        .comment = weightComment.value().has_value(),
                        .boxesInUse = boxesInUse(),
                        .adminEdit = isAdminEdit()};
}

// Publishes two results: the statuses to disable, and isValid, which onApplyTap and storeDocument
// check before a save. Only a status change calls this by itself, so a handler that changes
// another checked field has to call it.
void MovePageBase::saveValidator()
{
    const DocValidation v = moveValidation(policy, checkState(), status.value(), locked());
    disabledStatusList.set(v.disabled);
    isValid.set(v.statusValid);
}

void MovePageBase::weightCommentCheck()
{
    // Built from the current fields, so weights, scale readings and the box switch must be set
    // before this is called.
    const WeightInputs in{.mechanical = m_links.settings.weighing().platform == WeighingPlatform::mechanical,
                          .boxesInUse = boxesInUse(),
                          .required = isWeightCommentRequired.value(),
                          .brutto = brutto.value(),
                          .scaleBrutto = scaleBrutto.value(),
                          .tara = tara.value(),
                          .scaleTara = scaleTara.value()};
    // No answer means that the policy leaves the question open, and the former requirement stands.
    const std::optional<bool> required = weightCommentRequired(policy, in);
    if (!required)
        return;
    isWeightCommentRequired.set(*required);
    // A comment that is no longer required is dropped together with its author, so that neither
    // reaches the stored document.
    if (!*required) {
        weightComment.set(std::nullopt);
        chUserWeightCommentId.reset();
    }
}

void MovePageBase::onWeightCommentChanged(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Text of spaces alone counts as no comment.
    const std::optional<QString> value = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
    // While no comment is required, typed text is discarded instead of being kept for later.
    if (!isWeightCommentRequired.value()) {
        weightComment.set(std::nullopt);
        chUserWeightCommentId.reset();
        return;
    }
    // Without this return, a change of outer spaces would make the current person the author of
    // someone else's comment: "wet " over a stored "wet" changes nothing.
    if (value == weightComment.value())
        return;
    weightComment.set(value);
    chUserWeightCommentId = currentPersonId();
    saveValidator();
}

// ---- vehicle set and tare

void MovePageBase::onTransportSelected(std::optional<TechModel> transport)
{
    // In an open document with a driver, a transport that differs from the selected tare entry
    // starts a search for a matching entry. In other cases an entry that no longer fits is
    // dropped. The page's own transport is still the old one during this, so the new one is passed
    // along.
    const auto &entry = selectedTara.value();
    const bool open = status.value() == DocStatuses::draft || status.value() == DocStatuses::inWork;
    if (open && transport && vehicles.driver.value() && (!entry || entry->transportId != transport->id))
        onTaraSelected(tare::matching(taraList.value(), transport, vehicles.trailer.value(), vehicles.driver.value()),
                       true);
    else if (!transport || (entry && entry->transportId != transport->id))
        onTaraSelected(std::nullopt, true);
    // Moved only here, after both branches have read it.
    vehicles.transport.set(std::move(transport));
    // onTaraSelected has validated too, but with the former transport still in place.
    saveValidator();
}

void MovePageBase::onTrailerSelected(std::optional<TechModel> trailer)
{
    // Works like onTransportSelected, except that having no trailer is a valid choice: sameChoice
    // compares it with the entry's, and the search runs without a trailer as well.
    const auto &entry = selectedTara.value();
    const bool open = status.value() == DocStatuses::draft || status.value() == DocStatuses::inWork;
    if (open && vehicles.transport.value() && vehicles.driver.value() && (!entry || !sameChoice(entry->trailerId, trailer)))
        onTaraSelected(tare::matching(taraList.value(), vehicles.transport.value(), trailer, vehicles.driver.value()),
                       true);
    else if (entry && !sameChoice(entry->trailerId, trailer))
        onTaraSelected(std::nullopt, true);
    vehicles.trailer.set(std::move(trailer));
    saveValidator();
}

void MovePageBase::onDriverSelected(std::optional<DriverModel> driver)
{
    // Works like onTransportSelected with the driver as the changing part; clearing the driver
    // drops the selected tare entry.
    const auto &entry = selectedTara.value();
    const bool open = status.value() == DocStatuses::draft || status.value() == DocStatuses::inWork;
    if (open && driver && vehicles.transport.value() && (!entry || entry->driverId != driver->id))
        onTaraSelected(tare::matching(taraList.value(), vehicles.transport.value(), vehicles.trailer.value(), driver),
                       true);
    else if (!driver || (entry && entry->driverId != driver->id))
        onTaraSelected(std::nullopt, true);
    vehicles.driver.set(std::move(driver));
    saveValidator();
}

// With fromItems the vehicle set led to this entry, so only the weight and its date follow.
// Without it the entry itself was chosen, and the driver, trailer and transport are taken from it,
// or cleared when there is none.
void MovePageBase::onTaraSelected(std::optional<TaraModel> entry, bool fromItems)
{
    const std::optional<TaraModel> before = selectedTara.value();
    // When there was no entry and there is none now, the weight stays. Otherwise each change of
    // the transport would wipe a tare typed by hand.
    if (before || entry) {
        taraDate.set(entry ? std::optional(entry->wDate) : std::nullopt);
        tara.set(entry ? std::optional(entry->wVal) : std::nullopt);
    }
    // Only an entry weighed automatically counts as a scale reading.
    if (entry && entry->weightInputType == InputType::automatic)
        scaleTara.set(entry->wVal);
    if (!fromItems) {
        std::optional<DriverModel> driver;
        if (entry && entry->driverId)
            driver = moveFind(m_links.session.driverList.value(), entry->driverId);
        else if (entry && entry->driverLocalId)
            driver = moveFind(m_links.session.unsentNewDriverList.value(), entry->driverLocalId);
        vehicles.driver.set(driver);
        vehicles.trailer.set(entry ? moveFind(trailerList.value(), entry->trailerId) : std::nullopt);
        vehicles.transport.set(entry ? moveFind(transportList.value(), std::optional(entry->transportId))
                                     : std::nullopt);
        // Choosing the same entry again keeps the RFID marks as they are.
        const bool another = !entry || !before || before->id != entry->id;
        if (another) {
            // Tells three cases apart: no value when the input was not automatic, the record's id
            // when it was, and -1 when it was automatic but the record is not in the lists. An
            // automatic transport with id 15 gives 15.
            const auto readId = [](bool automatic, const auto &chosen) -> std::optional<qint64> {
                if (!automatic)
                    return std::nullopt;
                return chosen ? chosen->id : -1;
            };
            vehicles.rfidTransportId =
                readId(entry && entry->transportInputType == InputType::automatic, vehicles.transport.value());
            vehicles.rfidTrailerId =
                readId(entry && entry->trailerInputType == InputType::automatic, vehicles.trailer.value());
            vehicles.rfidDriverId =
                readId(entry && entry->driverInputType == InputType::automatic, vehicles.driver.value());
            // The RFID ids changed after the set() calls above, so the observers are told once
            // more to read them anew.
            vehicles.transport.notify();
            vehicles.trailer.notify();
            vehicles.driver.notify();
        }
    }
    selectedTara.set(std::move(entry));
    saveValidator();
}

void MovePageBase::onTaraWeightChanged(std::optional<double> typed)
{
    // An emptied field drops the selected entry. Both calls here pass fromItems as true, so typing
    // a weight does not touch the vehicle set.
    if (!typed) {
        onTaraSelected(std::nullopt, true);
        return;
    }
    onTaraSelected(tare::matchingTyped(taraList.value(), vehicles.transport.value(), vehicles.trailer.value(),
                                       vehicles.driver.value(), *typed),
                   true);
}

// A read goes through the same handlers as a choice by hand, so tare matching and validation
// follow it as well.
void MovePageBase::onRfid(const std::optional<RfidDataModel> &read)
{
    vehicles.applyRead(read, {[this](auto t) { onTransportSelected(std::move(t)); },
                              [this](auto t) { onTrailerSelected(std::move(t)); },
                              [this](auto d) { onDriverSelected(std::move(d)); }});
}

QCoro::Task<> MovePageBase::onRfidLoadingTap()
{
    if (!m_links.rfid)
        co_return;
    co_await m_life.guard(m_links.rfid->getLastData());
}

QCoro::Task<> MovePageBase::loadTaraList()
{
    QList<TaraModel> list;
    // An administrator at a closed document gets every entry; everyone else gets those within the
    // age set in the settings.
    if (status.value() == DocStatuses::closed && isAdmin)
        list = m_links.docs.repository().getDocTaraAllList();
    else
        list = m_links.docs.getDocTaraList(m_links.settings.docs().taraMaxAge);
    taraList.set(std::vector<TaraModel>(list.begin(), list.end()));
    // Comes from takeTemplate. The ids are cleared even when no entry matches, so that a later
    // reload does not put the template's tare over the user's choice.
    if (templateTaraId || templateTaraLocalId) {
        const auto it = std::ranges::find_if(taraList.value(), [&](const TaraModel &t) {
            return (templateTaraLocalId && t.id == *templateTaraLocalId) ||
                   (templateTaraId && t.serverId == templateTaraId);
        });
        templateTaraId.reset();
        templateTaraLocalId.reset();
        if (it != taraList.value().end())
            onTaraSelected(*it, false);
    }
    // The full list is searched, because the tare of an opened document may be older than the age
    // limit. The entry is set directly and not through onTaraSelected, so the weights, dates and
    // vehicle set restored by fillOpened stay as they were stored.
    if (openedTaraId || openedTaraLocalId) {
        for (const TaraModel &t : m_links.docs.repository().getDocTaraAllList()) {
            if ((openedTaraLocalId && t.id == *openedTaraLocalId) || (openedTaraId && t.serverId == openedTaraId)) {
                selectedTara.set(t);
                break;
            }
        }
        openedTaraId.reset();
        openedTaraLocalId.reset();
    }
    // Nothing above suspends; this statement is what makes the function a coroutine.
    co_return;
}

std::chrono::microseconds MovePageBase::taraWarningAge() const
{
    return m_links.settings.docs().taraWarningAge;
}

QCoro::Task<> MovePageBase::onCreateTareTap()
{
    RouteArgs none;
    const QVariant result = co_await m_life.guard(m_links.navigator.push(route::docsConcreteTare, std::move(none)));
    // Only an integer result is taken as the id of the new entry. Anything else ends here and
    // leaves the present tare alone.
    if (result.typeId() != QMetaType::LongLong && result.typeId() != QMetaType::Int)
        co_return;
    const qint64 id = result.toLongLong();
    // Reloaded first, so that the offered list already reflects the new entry when it is selected.
    co_await loadTaraList();
    std::optional<TaraModel> chosen;
    for (const TaraModel &t : m_links.docs.getDocTaraList(m_links.settings.docs().taraMaxAge)) {
        if (t.id == id)
            chosen = t;
    }
    // Passing false makes the page take over the vehicle set of the new entry.
    onTaraSelected(chosen, false);
}

std::vector<DriverModel> MovePageBase::onDriverFind(const QString &text) const
{
    return drivers::search(driverList, text);
}

QString MovePageBase::driverSubtitle(const std::optional<DriverModel> &driver) const
{
    return drivers::subtitle(driver, m_links.session.agnList.value());
}

QString MovePageBase::taraToString(const std::optional<TaraModel> &entry) const
{
    return tare::entryText(entry, transportList.value());
}

void MovePageBase::onMaterialSelected(std::optional<MaterialModel> material)
{
    choose(selectedMaterial, std::move(material));
}

std::unique_ptr<AppStoreController> MovePageBase::storeForm(AppStoreController::Setup setup)
{
    // The setup points at the page's own observables, so the page must outlive the form it hands
    // out.
    setup.material = &selectedMaterial;
    setup.partyAgn = &selectedAgn;
    setup.partyFond = &selectedFond;
    return std::make_unique<AppStoreController>(SessionLists::of(m_links.session), stockBalanceOpener(m_links.navigator),
                                                std::move(setup));
}

void MovePageBase::takeRemainderMaterial(const StockRemainderModel &row, const std::vector<MaterialModel> &materials)
{
    // The material is chosen again only when the row names another one.
    if (moveIdOf(selectedMaterial.value()) != row.materialId)
        onMaterialSelected(moveFind(materials, std::optional<qint64>(row.materialId)));
}

void MovePageBase::onWorkShiftSelected(std::optional<WorkShiftModel> shift)
{
    // The shift determines the date, so the text is refreshed right after it. The choice comes
    // last because it moves the shift away.
    m_docDate.follow(shift);
    updateDocDate();
    choose(selectedWorkShift, std::move(shift));
}

void MovePageBase::onWeigherSelected(std::optional<PersonModel> person)
{
    choose(selectedWeigher, std::move(person));
}

// ---- weights and saving

void MovePageBase::onWeightChanged()
{
    // Goes before the validation, which reads whether a comment is required.
    weightCommentCheck();
    bruttoDateText.set(moveDateTimeText(bruttoDate.value()));
    taraDateText.set(moveDateTimeText(selectedTara.value() ? std::optional(selectedTara.value()->wDate)
                                                           : taraDate.value()));
    saveValidator();
    // A closed document, or one without a net weight, is not saved by the timer. The reason waits
    // in m_pendingReason, since the lifecycle's save callback takes no arguments.
    if (status.value() != DocStatuses::closed && netto.value()) {
        m_pendingReason = QStringLiteral("onWeightChagneDelayedTimer");
        m_lifecycle->weightChanged();
    }
}

// Unlike onWeightChanged, this saves at once and does not wait for the delay.
QCoro::Task<> MovePageBase::onWeighingChanged()
{
    weightCommentCheck();
    saveValidator();
    QString reason = QStringLiteral("onWeighingChanged");
    co_await onApplyTap(std::move(reason));
}

QCoro::Task<bool> MovePageBase::onApplyTap(QString reason)
{
    // An invalid document is refused here, except in an administrator's edit. storeDocument
    // repeats the test because a delayed save does not pass through this method.
    if (!isValid.value() && !isAdminEdit())
        co_return false;
    m_pendingReason = std::move(reason);
    co_return co_await m_lifecycle->save();
}

QCoro::Task<> MovePageBase::onSaveTap()
{
    QString reason = QStringLiteral("onSaveTap");
    // The page closes only when the document was stored; a refused save leaves it open with its
    // fields.
    const bool saved = co_await onApplyTap(std::move(reason));
    if (saved)
        m_links.navigator.pop(QVariant(true));
}

QCoro::Task<> MovePageBase::onStatusChanged(DocStatuses previous, DocStatuses target)
{
    // The hold lives in the coroutine's frame, so it lasts across each suspension below until the
    // method ends.
    const StatusChangeGate::Hold running = m_statusGate.hold();
    statusChanging(target);
    // The page takes the new status only once the weigher has answered the
    // question: until then it shows the status the document has stored.
    bool confirmed = true;
    // Only closing asks a question; other statuses count as confirmed.
    if (target == DocStatuses::closed) {
        PageMessage question = moveCloseQuestion();
        confirmed = co_await m_life.guard(m_links.seams.dialogs.confirm(std::move(question)));
    }
    status.set(confirmed ? target : previous);
    saveValidator();
    // The apply below stores the current fields at once, so a waiting delayed save is not needed
    // any more.
    m_lifecycle->cancelDelayedSave();
    QString reason = QStringLiteral("onStatusChanged");
    // Handed to the gate to undo a change that was not stored. Going from inWork to closed, it
    // returns the page to inWork and validates again, but only while closed is still shown, so
    // that a newer status is not overwritten.
    std::function<void()> putBack = [this, previous, target] {
        // Not stored: the page shows the document as it stands.
        if (status.value() != target || target == previous)
            return;
        status.set(previous);
        saveValidator();
    };
    co_await m_statusGate.store(onApplyTap(std::move(reason)), std::move(putBack));
    // This tests the requested status, not the one taken, so a declined close passes as well.
    if (target != DocStatuses::closed)
        co_return;
    // Without a selected tare the document is read again, in case its stored form names an entry
    // by now. The list is reloaded before the search, and the vehicle set stays as it is.
    if (!selectedTara.value()) {
        try {
            if (std::optional<TaraModel> entry = reReadTare()) {
                co_await loadTaraList();
                const auto it = std::ranges::find(taraList.value(), entry->id, &TaraModel::id);
                if (it != taraList.value().end())
                    onTaraSelected(*it, true);
            }
        } catch (const std::exception &) {
            // The link is picked up by the next opening; the poll starts regardless.
        }
    }
    // After a declined or undone close the status is not closed, and the policy alone decides
    // whether the poll starts.
    if (policy.doc.declinedCloseStartsPoll || status.value() == DocStatuses::closed)
        m_lifecycle->startPoll();
}

QCoro::Task<> MovePageBase::onErrorFixDReestrSetTap()
{
    const std::optional<qint64> id = storedId();
    // There is nothing to link before the first save, and a link already made is not made again.
    if (!id || dreestrLinkFixed.value())
        co_return;
    // Set before the work begins, so that another tap during the waits below returns at once.
    dreestrLinkFixed.set(true);
    // A catch block cannot contain co_await, so the exception is carried out of it and shown
    // afterwards.
    std::exception_ptr failure;
    try {
        const MoveStores stores{m_links.session, m_links.docs, m_links.sys, m_links.journal};
        attachToDriverRegistry(stores, *id);
        m_links.journal.reload();
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (failure) {
        // No registry could be made (no journal, no numbering): the weigher is
        // told why, and may press again once it is set up.
        dreestrLinkFixed.set(false);
        co_await m_life.guard(m_links.seams.dialogs.failure(failure, QStringLiteral("Привязка к реестру водителя")));
        co_return;
    }
    co_await m_life.guard(m_links.session.docsShortSendingSynchronize());
}

QCoro::Task<> MovePageBase::onAdminEditTap()
{
    std::optional<DateTime> lockDate = storedLockDate();
    const bool began = co_await m_adminEdit.begin(std::move(lockDate));
    // Validation takes the administrator's edit into account, so it has to run again once that
    // edit has begun.
    if (began)
        saveValidator();
}

// ---- box editing

bool MovePageBase::boxesChangeable() const
{
    // Boxes change while the document is in work or during an explicit box edit; both need boxes
    // in use and a page that is not read-only.
    return boxesInUse() && !readonly() && (status.value() == DocStatuses::inWork || isBoxEdit.value());
}

// During a box edit the rows are closed once the document is marked as introduced. An undecided
// flag counts as no here, whereas introduceStored takes it as yes.
bool MovePageBase::boxRowChangeable() const
{
    return status.value() == DocStatuses::inWork ||
           (isBoxEdit.value() && !(m_introduce && m_introduce->introduce.value().value_or(false)));
}

QCoro::Task<> MovePageBase::onBoxEdit()
{
    // Any lock date stops the edit; the user is shown the refusal and the mode stays off.
    if (const std::optional<DateTime> lockDate = storedLockDate()) {
        PageMessage refusal = lockRefusal(*lockDate);
        co_await m_life.guard(m_links.seams.dialogs.message(std::move(refusal)));
        co_return;
    }
    isBoxEdit.set(true);
    // The poll rests during the edit, and onBoxEditClose starts it again.
    m_lifecycle->stopPoll();
}

QCoro::Task<> MovePageBase::onBoxEditClose()
{
    isBoxEdit.set(false);
    if (policy.boxEditCloseApplies) {
        QString reason = QStringLiteral("onBoxEditClose");
        co_await onApplyTap(std::move(reason));
    }
    // Starts whether or not the apply above stored anything.
    m_lifecycle->startPoll();
}

void MovePageBase::onSwitchToBoxChanged(bool on)
{
    switchToBox.set(on);
    // The switch can change whether boxes are in use, and with it whether a weight comment is
    // required, so this check goes before the validation.
    weightCommentCheck();
    saveValidator();
}

// ---- number, date, history

QCoro::Task<std::optional<qint64>> MovePageBase::takeNextNumber()
{
    const QString kind = QString::fromUtf16(policy.doc.numberingName);
    WpSysStore &sys = m_links.sys;
    // Filled by the lambda through a reference. That works because this coroutine's frame stays
    // alive while runAndReport is awaited.
    std::optional<qint64> got;
    QString logMessage;
    std::function<QCoro::Task<>()> take = [&sys, &got, kind]() -> QCoro::Task<> {
        got = sys.getCheckedNextNum(kind);
        co_return;
    };
    // The number is set only when the taking succeeded (a failure is shown).
    co_await m_life.guard(m_links.seams.dialogs.runAndReport(std::move(take), std::move(logMessage)));
    co_return got;
}

QCoro::Task<> MovePageBase::numberNewDocument()
{
    // When no number could be taken, the field stays as it was; the validation runs in both cases.
    if (const std::optional<qint64> got = co_await takeNextNumber())
        docNum.set(QString::number(*got));
    saveValidator();
}

QCoro::Task<> MovePageBase::onDocNumTap()
{
    PageMessage question = moveNumberQuestion();
    const bool confirmed = co_await m_life.guard(m_links.seams.dialogs.confirm(std::move(question)));
    if (!confirmed)
        co_return;
    // A failed attempt keeps the number from an earlier tap. If 105 was taken before and the next
    // attempt fails, 105 is shown again.
    if (const std::optional<qint64> got = co_await takeNextNumber())
        nextDocNum = got;
    if (nextDocNum)
        docNum.set(QString::number(*nextDocNum));
}

QCoro::Task<> MovePageBase::onDocDateTap()
{
    // The range is centred on the present document date, not on today: for 10.05.2024 it runs from
    // 11.05.2023 to 10.05.2025.
    const DatePick pick{docDate(), docDate().addSeconds(-kMovePickRangeSeconds),
                        docDate().addSeconds(kMovePickRangeSeconds)};
    const std::optional<DateTime> picked = co_await m_life.guard(m_links.seams.dialogs.pickDate(pick));
    if (!picked)
        co_return;
    m_docDate.pick(*picked);
    updateDocDate();
}

void MovePageBase::onHistoryTap()
{
    QVariantMap values;
    values.insert(QStringLiteral("docType"), qint64(policy.doc.kind));
    // An id not known yet is passed as an invalid QVariant, so the key is present either way.
    values.insert(QStringLiteral("docServerId"), docServerId.value() ? QVariant(*docServerId.value()) : QVariant());
    values.insert(QStringLiteral("docId"), docLocalId.value() ? QVariant(*docLocalId.value()) : QVariant());
    RouteArgs history(std::move(values));
    // The lambda captures nothing and takes its data as parameters: they are kept in the
    // coroutine's frame, while captures would vanish with this temporary lambda.
    m_life.spawn([](Navigator &navigator, RouteArgs routeArgs) -> QCoro::Task<> {
        co_await navigator.push(route::docChangeLog, std::move(routeArgs));
    }(m_links.navigator, std::move(history)));
}

} // namespace vm
