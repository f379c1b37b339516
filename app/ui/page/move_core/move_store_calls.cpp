/*
 * Binds each step of the apply to the stores of the running session. The document type selects the
 * receipt or the movement call at compile time, while posting and the box reload go to callbacks
 * given to the constructor. The journal store is shared with the open journal page, so attaching
 * may switch its journal for a moment and must put it back.
 */
#include "ui/page/move_core/move_store_calls.h"

#include "domain/model/mod/mod_set_dreestr_models.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_inmove_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/page/move_core/move_rules.h"
#include "utils/clock.h"

#include <type_traits>

namespace vm {

namespace {

// Used with if constexpr, which drops the branch not taken; each document type therefore has to
// fit only its own store call. A type other than ProdIncomeModel is treated as a movement.
template <typename Doc>
constexpr bool kReceipt = std::is_same_v<Doc, ProdIncomeModel>;

// -1 stands for no current user as well as for a user without an id.
qint64 userIdOf(const WpStore &session)
{
    const auto &user = session.currentUser.value();
    return user && user->userId ? *user->userId : -1;
}

// The journal of the document's journal page is open in the shared journal
// store; a document of another journal is attached inside its own, then the
// page's journal is put back.
class OwnJournal final {
public:
    OwnJournal(WpDocsStore &docs, WpDocsInmoveStore &journal, std::optional<qint64> own) : m_journal(journal)
    {
        const std::optional<IreestrModel> &open = journal.ireestr();
        // Nothing to switch when the document has no journal or its journal is the open one. If
        // the repository does not find the journal below, the open one also stays in place.
        if (!own || (open && open->id == *own))
            return;
        if (std::optional<IreestrModel> ireestr = docs.repository().getDocIreestr(*own)) {
            // Saved before serIreestr replaces the journal, since open may refer to the store's
            // own value.
            m_restore = open;
            m_switched = true;
            journal.serIreestr(std::move(ireestr));
        }
    }
    ~OwnJournal()
    {
        if (m_switched)
            m_journal.serIreestr(m_restore);
    }
    // A copy would put the journal back a second time, so copying is ruled out.
    OwnJournal(const OwnJournal &) = delete;
    OwnJournal &operator=(const OwnJournal &) = delete;

private:
    WpDocsInmoveStore &m_journal;
    std::optional<IreestrModel> m_restore;
    // Needed beside m_restore: an empty m_restore can also mean that no journal was open before
    // the switch, and that state has to be restored too.
    bool m_switched = false;
};

} // namespace

template <typename Doc>
StoreMoveSaveCalls<Doc>::StoreMoveSaveCalls(const MovePolicy &policy, MoveStores stores,
                                            std::function<QCoro::Task<>(qint64)> post,
                                            std::function<QCoro::Task<>()> reloadBoxes)
    : m_policy(policy), m_stores(stores), m_post(std::move(post)), m_reloadBoxes(std::move(reloadBoxes))
{
}

template <typename Doc>
void StoreMoveSaveCalls<Doc>::addCorrection(const WeightCorrectionModel &correction)
{
    m_stores.docs.addWeightCorrection(correction);
}

template <typename Doc>
qint64 StoreMoveSaveCalls<Doc>::add(const Doc &doc)
{
    if constexpr (kReceipt<Doc>)
        return m_stores.docs.repository().addDocProdIncome(doc);
    else
        return m_stores.docs.repository().addDocInmove(doc);
}

template <typename Doc>
void StoreMoveSaveCalls<Doc>::toNextNum(qint64 number)
{
    m_stores.sys.toNextNum(QString::fromUtf16(m_policy.doc.numberingName), number);
}

template <typename Doc>
bool StoreMoveSaveCalls<Doc>::hasPendingRegistryLink(qint64 localId)
{
    // Only the presence of a pending record matters; what it holds is not read.
    if constexpr (kReceipt<Doc>)
        return m_stores.docs.repository().getModProdIncomeSetDreestrFromDoc(localId).has_value();
    else
        return m_stores.docs.repository().getModInmoveSetDreestrFromDoc(localId).has_value();
}

template <typename Doc>
void StoreMoveSaveCalls<Doc>::detachFromRegistry(qint64 localId)
{
    // The record is given just the document and the time, with no registry set, and so stands for
    // the removal of the link.
    const DateTime now = m_stores.session.clock().now();
    if constexpr (kReceipt<Doc>)
        m_stores.docs.repository().addModProdIncomeSetDreestr(
            ModProdIncomeSetDreestrModel{.docLocalId = localId, .createTimestamp = now});
    else
        m_stores.docs.repository().addModInmoveSetDreestr(
            ModInmoveSetDreestrModel{.docLocalId = localId, .createTimestamp = now});
}

template <typename Doc>
void StoreMoveSaveCalls<Doc>::update(const Doc &doc, const QString &reason)
{
    if constexpr (kReceipt<Doc>)
        m_stores.docs.updateDocProdIncome(doc, true, userIdOf(m_stores.session), reason);
    else
        m_stores.docs.updateDocInmove(doc, true, userIdOf(m_stores.session), reason);
}

template <typename Doc>
void StoreMoveSaveCalls<Doc>::attach(qint64 localId, std::optional<qint64> journal)
{
    // Must be a named variable: it lives to the end of the function, while an unnamed temporary
    // would restore the journal before the add. With journal 3 open and a document of journal 7,
    // the store goes to 7, takes the document and returns to 3.
    OwnJournal own(m_stores.docs, m_stores.journal, journal);
    if constexpr (kReceipt<Doc>)
        m_stores.journal.addProdIncome(localId);
    else
        m_stores.journal.addInmove(localId);
}

template <typename Doc>
QCoro::Task<> StoreMoveSaveCalls<Doc>::post(qint64 localId)
{
    // The callback may be empty, and calling an empty std::function throws; without one the step
    // does nothing.
    if (m_post)
        co_await m_post(localId);
}

template <typename Doc>
QCoro::Task<> StoreMoveSaveCalls<Doc>::reloadBoxes()
{
    if (m_reloadBoxes)
        co_await m_reloadBoxes();
}

template <typename Doc>
void StoreMoveSaveCalls<Doc>::reloadJournal()
{
    m_stores.journal.reload();
}

template <typename Doc>
void StoreMoveSaveCalls<Doc>::shortSend()
{
    // The session is passed as a parameter, not captured: the lambda is gone at the end of this
    // statement, while the coroutine keeps its parameters across suspension. The returned task is
    // dropped and the sending runs on by itself, so the session must outlive it.
    [](WpStore &session) -> QCoro::Task<> { co_await session.docsShortSendingSynchronize(true); }(m_stores.session);
}

template <typename Doc>
void StoreMoveSaveCalls<Doc>::docsUpdated()
{
    m_stores.session.docsUpdatedNotifier.emit();
}

// The member bodies are only in this file, so each document type in use has to be instantiated
// here.
template class StoreMoveSaveCalls<ProdIncomeModel>;
template class StoreMoveSaveCalls<InmoveModel>;

} // namespace vm
