/*
 * Runs the dialog of one trip box on top of BoxDialogState: it stores a new box, saves an edited
 * one or takes back a pending deletion. Creating and saving end the same way: the list is
 * reloaded, the dialog is finished, and the short send starts without being awaited. Each
 * coroutine here holds a shared_ptr to the dialog across its waits, so the dialog has to be owned
 * by one. The list is held by reference and must outlive the dialog.
 */
#include "ui/page/boxes/trip_box_dialog.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "ui/page/boxes/trip_box_list.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/router/page_life.h"

namespace vm {

namespace {

BoxDialogState::Links tripBoxDialogLinks(const TripBoxList &list)
{
    const TripBoxLinks &links = list.links();
    return {links.session, links.dialogs, links.sys, list.life()};
}

BoxDialogState::Facts tripBoxDialogFacts(const TripBoxList &list, const TripBoxDialog::Setup &setup)
{
    const TripListContext &context = list.context();
    BoxDialogState::Facts facts{.readOnly = setup.readOnly, .isAdmin = context.isAdmin, .fromChLog = context.fromChLog};
    // A stored box brings its own values; only a new box takes the lot selected on the page as its
    // first choice, and only if the page supplies that callback.
    if (setup.box)
        facts.box = dialogBoxOf(*setup.box);
    else if (context.selectedLot)
        facts.firstLot = context.selectedLot();
    return facts;
}

} // namespace

// The base is initialised before m_box, so the facts read setup.box before it is moved from.
TripBoxDialog::TripBoxDialog(TripBoxList &list, Setup setup)
    : BoxDialogState(tripBoxDialogLinks(list), tripBoxDialogFacts(list, setup)), m_list(list), m_box(std::move(setup.box))
{
}

QCoro::Task<> TripBoxDialog::start()
{
    if (!m_box)
        co_return;
    const qint64 id = m_box->id;
    TripPartReads &reads = m_list.links().reads;
    PageLife &life = m_list.life();
    // Keeps the dialog while its records are read after it was shown.
    const std::shared_ptr<BoxDialogState> keep = shared_from_this();
    const std::optional<QString> update = co_await life.guard(reads.updateError(id, IDocumentType::hreestrBox));
    updateError.set(update);
    const std::optional<QString> deletion = co_await life.guard(reads.deleteError(id, IDocumentType::hreestrBox));
    deleteError.set(deletion);
}

qint64 TripBoxDialog::userId() const
{
    const SessionLists &lists = session();
    // Without a current user, or with one that has no id, changes are recorded under -1.
    if (!lists.currentUser || !(*lists.currentUser)())
        return -1;
    return (*lists.currentUser)()->userId.value_or(-1);
}

QCoro::Task<> TripBoxDialog::onCreateTap()
{
    if (!mayStore() || m_box)
        co_return;
    const std::optional<qint64> trip = m_list.context().trip();
    if (!trip)
        co_return;
    const std::shared_ptr<BoxDialogState> keep = shared_from_this();
    Busy busy(*this);
    PageLife &life = m_list.life();
    // A catch handler may not contain co_await, so the exception is carried out of the block and
    // reported below.
    std::exception_ptr failure;
    try {
        m_list.createBox(*trip, lot()->id, packageType()->id, percent());
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (failure) {
        // The dialog stays open with the choices made; the weigher is told why.
        co_await life.guard(m_list.links().dialogs.failure(failure, QStringLiteral("Создание ящика")));
        co_return;
    }
    // Awaited before finishing, so the list already holds the new box when the dialog ends.
    co_await m_list.load(true);
    finish(true);
    m_list.sendThenReload();
}

QCoro::Task<> TripBoxDialog::onSaveTap()
{
    if (!mayStore() || !m_box)
        co_return;
    const std::shared_ptr<BoxDialogState> keep = shared_from_this();
    Busy busy(*this);
    const HreestrBoxModel box = edited(*m_box);
    // The number is committed after the write: if the write throws, it stays uncommitted.
    m_list.links().docs.updateDocHreestrBox(
        box, true, userId(), QStringLiteral("docs_concrete_hreestr_reis_page_controller (4), _onBoxSaveTap"), true);
    commitNewNumber();
    co_await m_list.load(true);
    finish(true);
    m_list.sendThenReload();
}

QCoro::Task<> TripBoxDialog::onWithdrawDeletionTap()
{
    if (!m_box)
        co_return;
    const std::shared_ptr<BoxDialogState> keep = shared_from_this();
    const TripBoxLinks &links = m_list.links();
    WpCollectionsRepository &repository = links.docs.repository();
    const std::optional<ModDocDeleteModel> record =
        repository.getModDocDeleteFromDoc(m_box->id, IDocumentType::hreestrBox);
    if (!record)
        co_return;
    const QList<qint64> ids{record->id};
    repository.removeModDocDeleteList(ids);
    // Only this copy loses the deletion mark; m_box stays as opened, and modDeleteCleared tells
    // the panel while the dialog remains open.
    HreestrBoxModel box = *m_box;
    box.signDel = false;
    links.docs.updateDocHreestrBox(box, false, userId(),
                                   QStringLiteral("docs_concrete_hreestr_reis_page_controller (5), adminClearBoxModDel"),
                                   false);
    co_await m_list.load(true);
    modDeleteCleared.set(true);
}

void TripBoxDialog::onHistoryTap()
{
    const TripBoxLinks &links = m_list.links();
    if (m_box && links.openChangeLog)
        links.openChangeLog(IDocumentType::hreestrBox, m_box->serverId, m_box->id);
}

} // namespace vm
