/*
 * Keeps the posting state of one document in observables and stores every change of it as a
 * ModIntroduceModel record. init, reread and takeRecord turn the stored record into flags; a tap
 * runs the other way, through the question, the new record, the owner's refresh and a detached
 * short send. The actions set isActionStarted but leave isIntroduced, hasError and isSent alone:
 * those change only when a record is read. For a shipment, further records are written for its
 * linked documents.
 */
#include "ui/widget/app_introduce_controller.h"

#include "domain/model/docs/outcome_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/store_tasks.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/outbox.h"
#include "utils/clock.h"
#include "utils/date_format.h"
#include "vorn_widgets/utils/tr.h"

#include <stdexcept>

namespace vm {

namespace {

// Throws when there is no document store, so an action that needs it cannot silently do nothing.
// init and reread of a document without an id never get here.
WpCollectionsRepository &repositoryOf(const IntroduceLinks &links)
{
    if (!links.docs)
        throw std::logic_error("posting needs the document store");
    return links.docs->repository();
}

// Runs detached: the controller (and whoever owns it) may be gone by the
// time the send ends, so the frame holds its own copies.
QCoro::Task<> shortSendThenRefresh(std::function<QCoro::Task<bool>()> send, std::function<void()> onRefresh)
{
    // The result of the send is dropped: the refresh follows whether it gives true or false, and
    // also when there is no send.
    if (send)
        co_await send();
    if (onRefresh)
        onRefresh();
}

} // namespace

AppIntroduceController::AppIntroduceController(IntroduceLinks links, std::optional<qint64> docId,
                                               IDocumentType docType, std::optional<DateTime> lockDate,
                                               std::function<void()> onRefresh)
    : m_links(std::move(links)), m_docId(docId), m_docType(docType), m_lockDate(lockDate),
      m_onRefresh(std::move(onRefresh))
{
    if (m_links.currentUser) {
        if (const std::optional<PersonModel> &user = m_links.currentUser->value()) {
            m_isAdmin = user->signAdmin;
            m_isSupport = user->signSupport;
        }
    }
}

AppIntroduceController::~AppIntroduceController() = default;

DateTime AppIntroduceController::now() const
{
    return m_links.clock ? m_links.clock->now() : DateTime::currentLocal();
}

// Gives introduce its first value, which the form waits for. Unlike takeRecord it follows the
// stored direction even for a failed record and leaves isActionStarted alone.
void AppIntroduceController::init(std::optional<bool> defaultFlag)
{
    std::optional<ModIntroduceModel> record;
    if (m_docId)
        record = repositoryOf(m_links).getModIntroduceFromDoc(*m_docId, m_docType);
    introduce.set(record ? record->introduceDirection : defaultFlag.value_or(false));
    isIntroduced.set(record && record->introduceDirection);
    hasError.set(record && record->error.has_value() && !changeWaitsForServer(*record->error));
    isSent.set(record && record->sendingTimestamp.has_value());
}

void AppIntroduceController::reread()
{
    // A document without an id passes on no record, which turns every flag off, including a choice
    // made by change.
    std::optional<ModIntroduceModel> record;
    if (m_docId)
        record = repositoryOf(m_links).getModIntroduceFromDoc(*m_docId, m_docType);
    takeRecord(record);
}

void AppIntroduceController::takeRecord(const std::optional<ModIntroduceModel> &record)
{
    if (!record) {
        introduce.set(false);
        isIntroduced.set(false);
        hasError.set(false);
        isSent.set(false);
        isActionStarted.set(false);
        return;
    }
    // A request whose answer was lost waits for a download to tell: no
    // failure, and the weigher may change his mind meanwhile (the outbox
    // weighs a withdrawal against what the server may hold).
    const bool waits = record->error && changeWaitsForServer(*record->error);
    // A refused cancellation has direction false and an error: introduce goes on, isIntroduced
    // stays off and hasError is on, so editing remains blocked. A refused posting sets all three,
    // and editing is free again.
    const bool failed = record->error.has_value() && !waits;
    introduce.set(record->introduceDirection || failed);
    isIntroduced.set(record->introduceDirection);
    hasError.set(failed);
    isSent.set(record->sendingTimestamp.has_value());
    // A record with neither a sending time nor an error is still queued, so the action stays
    // started and the buttons stay grey.
    if (record->sendingTimestamp || failed || waits)
        isActionStarted.set(false);
}

bool AppIntroduceController::blocksEditing() const
{
    if (isActionStarted.value())
        return true;
    // An introduce without a value counts as off. Being posted and having failed must both hold to
    // lift the block, since a failed cancellation has only the error.
    return introduce.value().value_or(false) && !(isIntroduced.value() && hasError.value());
}

void AppIntroduceController::change(bool flag)
{
    introduce.set(flag);
    if (!m_docId)
        return;
    // A save stores the choice it shows. A posting the server already holds
    // (sent and not refused) is left as it stands: the save asks nothing more
    // of it, as a trip closed from its journal keeps its sent posting. A
    // posting asked for again on purpose is the weigher's tap (postOrCancel)
    // or another document's, which go.
    if (flag) {
        // With a stored posting sent at 10:00 and no error, nothing is added. If it carries an
        // error or was not sent yet, a new unsent record follows; switching the flag off adds one
        // without looking.
        const std::optional<ModIntroduceModel> stored = repositoryOf(m_links).getModIntroduceFromDoc(*m_docId, m_docType);
        if (stored && stored->introduceDirection && stored->sendingTimestamp && !stored->error)
            return;
    }
    addRecord(m_docType, *m_docId, flag, std::nullopt);
}

// Only stores the record and touches no observable. Without a sendingTimestamp the record is still
// to be sent; with one it counts as sent.
void AppIntroduceController::addRecord(IDocumentType kind, qint64 localId, bool direction,
                                       std::optional<DateTime> sendingTimestamp)
{
    ModIntroduceModel record;
    record.id = -1;
    record.docType = kind;
    record.docLocalId = localId;
    record.introduceDirection = direction;
    record.sendingTimestamp = sendingTimestamp;
    record.createTimestamp = now();
    repositoryOf(m_links).addModIntroduce(record);
}

QCoro::Task<> AppIntroduceController::onIntroduceTap(bool direction)
{
    return PageLife::quietly(postOrCancel(direction));
}

// A locked document ends here without a send. Otherwise the short send is started in each case,
// even after a declined question or without a document id; those two only skip the records.
QCoro::Task<> AppIntroduceController::postOrCancel(bool direction)
{
    if (m_lockDate) {
        if (m_links.refuse)
            co_await m_links.refuse(lockedMessage(*m_lockDate));
        co_return;
    }
    bool applyOnServer = true;
    bool accepted = true;
    // Cancelling asks every user, posting asks only support. An ordinary user's posting therefore
    // goes on with both defaults true.
    if (!direction || m_isSupport) {
        IntroduceQuestion question = direction ? postQuestion(m_isSupport) : cancelQuestion(m_isSupport);
        std::optional<bool> answer;
        if (m_links.ask)
            answer = co_await m_life.guard(m_links.ask(std::move(question)));
        // No answer means declined, and so does a missing ask. An answer of false is still an
        // acceptance: the record is stored, but the server is not told.
        accepted = answer.has_value();
        if (answer)
            applyOnServer = *answer;
    }
    // Copies first: the owner's refresh may close the popup that owns this controller.
    std::function<QCoro::Task<bool>()> send = m_links.shortSend;
    std::function<void()> onRefresh = m_onRefresh;
    if (accepted && m_docId) {
        // Set before the records are written, so that the buttons are already greyed while the
        // refresh runs.
        isActionStarted.set(true);
        const bool outcome = m_docType == IDocumentType::outcome;
        // Posting writes the linked documents' records before the shipment's own, cancelling
        // writes them after it.
        if (outcome && direction)
            childFromOutcomeChange(true);
        // kMinDateTime makes the record count as sent without a real sending time; the journal's
        // popup recognises it by this value and shows it as hidden.
        addRecord(m_docType, *m_docId, direction,
                  applyOnServer ? std::nullopt : std::optional<DateTime>(kMinDateTime));
        if (outcome && !direction)
            childFromOutcomeChange(false);
        // This first refresh shows the stored record, the second one, after the send, its outcome.
        // From here on only locals may be used, because the controller may be gone.
        if (onRefresh)
            onRefresh();
    }
    runDetached(shortSendThenRefresh(std::move(send), std::move(onRefresh)));
}

void AppIntroduceController::onBackTap()
{
    if (!m_docId)
        return;
    isActionStarted.set(true);
    const DateTime stamp = now();
    // Stores the opposite of the recorded direction: a failed posting (true) becomes false, a
    // failed cancellation (false) becomes true. The time makes it count as sent, so the next
    // takeRecord ends the action.
    addRecord(m_docType, *m_docId, !isIntroduced.value(), stamp);
    if (m_onRefresh) {
        // The copy keeps the function alive while it runs, even if it destroys this controller and
        // m_onRefresh with it.
        std::function<void()> onRefresh = m_onRefresh;
        onRefresh();
    }
}

std::optional<OutcomeModel> AppIntroduceController::overloadPartner(const OutcomeModel &outcome) const
{
    WpCollectionsRepository &repo = repositoryOf(m_links);
    // The pair is linked from one side: either this shipment names its partner, or the partner is
    // found by the local id it holds of this one.
    if (outcome.overloadLocalId)
        return repo.getDocOutcome(*outcome.overloadLocalId);
    return repo.getDocOutcomeFromOverload(outcome.id);
}

std::optional<OutcomeModel> AppIntroduceController::overloadCounterpart(const OutcomeModel &outcome) const
{
    if (!outcome.parentId)
        return overloadPartner(outcome);
    // A shipment of a parent: its counterpart is the child of the parent's partner.
    WpCollectionsRepository &repo = repositoryOf(m_links);
    // parentId is a server id, while the overload link is a local one. For a child of A, where A
    // is paired with B, the way goes from the child to A, from A to B, and by B's server id to B's
    // child.
    const std::optional<OutcomeModel> parent = repo.getDocOutcomeFromServerId(*outcome.parentId);
    if (!parent)
        return std::nullopt;
    const std::optional<OutcomeModel> partner = overloadPartner(*parent);
    // A partner the server does not know yet has no children there either;
    // looking its children up without an id would take some shipment
    // without a parent for one.
    if (!partner || !partner->serverId)
        return std::nullopt;
    return repo.getDocOutcomeFromParent(*partner->serverId);
}

void AppIntroduceController::childFromOutcomeChange(bool direction)
{
    if (!m_docId)
        return;
    WpCollectionsRepository &repo = repositoryOf(m_links);
    const std::optional<OutcomeModel> outcome = repo.getDocOutcome(*m_docId);
    if (!outcome)
        return;
    // The receipt gets its record without a look at its present state, but only if it still exists
    // locally.
    if (outcome->prodIncomeLocalId && repo.getDocProdIncome(*outcome->prodIncomeLocalId))
        addRecord(IDocumentType::prodIncome, *outcome->prodIncomeLocalId, direction, std::nullopt);

    const std::optional<OutcomeModel> counterpart = overloadCounterpart(*outcome);
    if (!counterpart)
        return;
    const std::optional<ModIntroduceModel> record
        = repo.getModIntroduceFromDoc(counterpart->id, IDocumentType::outcome);
    const bool posted = record && record->introduceDirection;
    // No record counts as not posted, so cancelling a counterpart that was never posted writes
    // nothing, nor does posting one already posted.
    if (direction == posted)
        return;
    // Written directly and not through childFromOutcomeChange, so the change does not travel back
    // to this shipment.
    addRecord(IDocumentType::outcome, counterpart->id, direction, std::nullopt);
}

// The tick box serves documents that are not closed; for closed ones buttons takes over.
bool AppIntroduceController::tickBoxEditable(DocStatuses status, bool readonly) const
{
    return !readonly && status != DocStatuses::closed;
}

std::vector<IntroduceButton> AppIntroduceController::buttons(DocStatuses status, bool enabled, bool readonly) const
{
    std::vector<IntroduceButton> out;
    if (readonly || status != DocStatuses::closed || !m_isAdmin || !introduce.value())
        return out;
    const bool free = enabled && !isActionStarted.value();
    // A failure replaces post and cancel by back, so the failed operation is undone first, unless
    // support repeats a posting.
    if (hasError.value()) {
        out.push_back({IntroduceAction::back, free});
    } else {
        // With introduce on and a posted record, cancel is enabled. With introduce on but no
        // posted record behind it, cancel is shown greyed, as the choice and the record differ.
        const bool shown = *introduce.value();
        out.push_back({shown ? IntroduceAction::cancel : IntroduceAction::post,
                       free && isIntroduced.value() == shown});
    }
    // A failed posting gives support both back and repost; a failed cancellation has isIntroduced
    // off and gives back alone.
    if (m_isSupport && hasError.value() && isIntroduced.value())
        out.push_back({IntroduceAction::repost, free});
    return out;
}

QString AppIntroduceController::lockedMessage(const DateTime &lockDate)
{
    return vw::tr(QStringLiteral("Editing the document is prohibited!\r\n"),
                  QStringLiteral("Редактирование документа запрещено!\r\n"))
           + vw::tr(QStringLiteral("(From"), QStringLiteral("(От")) + u' ' + kDateTimeFormatter.format(lockDate)
           + QStringLiteral(")!");
}

IntroduceQuestion AppIntroduceController::postQuestion(bool support)
{
    return {vw::tr(QStringLiteral("Post a document?"), QStringLiteral("Провести документ?")),
            vw::tr(QStringLiteral("Do you really want to post the document?"),
                   QStringLiteral("Вы действительно хотите провести документ?")),
            support};
}

IntroduceQuestion AppIntroduceController::cancelQuestion(bool support)
{
    return {vw::tr(QStringLiteral("Cancel posting?"), QStringLiteral("Отменить отработку?")),
            vw::tr(QStringLiteral("Are you sure you want to cancel the document posting?"),
                   QStringLiteral("Вы действительно хотите отменить проведение документа?")),
            support};
}

} // namespace vm
