/*
 * Joins the page logic to one concrete document type: a specialization per kind gives the policy,
 * the route argument and the repository read, and the template members are written once over them.
 * storedDoc is the centre: built() starts from it, storeDocument() hands the built document to
 * applyMove and takes the result back, and the poll, id and lock queries read it. The base class
 * drives all of this through virtual calls.
 */
#include "ui/page/move_core/move_doc_page.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/page/move_core/move_save.h"
#include "ui/page/move_core/move_store_calls.h"

namespace vm {

namespace {

// The row of each kind: its policy, the route argument that opens a stored
// document, and the read of a stored one.
template <typename Doc>
struct MoveDocKind;

// The primary template has no definition, so a page over a document type without a row here does
// not compile.
template <>
struct MoveDocKind<InmoveModel> {
    static const MovePolicy &policy() { return inmoveMovePolicy(); }
    static const std::optional<InmoveModel> &opened(const MoveArgs &args) { return args.inmoveDoc; }
    static std::optional<InmoveModel> read(WpCollectionsRepository &repo, qint64 id) { return repo.getDocInmove(id); }
};

template <>
struct MoveDocKind<ProdIncomeModel> {
    static const MovePolicy &policy() { return prodIncomeMovePolicy(); }
    static const std::optional<ProdIncomeModel> &opened(const MoveArgs &args) { return args.prodIncomeDoc; }
    static std::optional<ProdIncomeModel> read(WpCollectionsRepository &repo, qint64 id)
    {
        return repo.getDocProdIncome(id);
    }
};

} // namespace

template <typename Doc>
MoveDocPage<Doc>::MoveDocPage(MovePageLinks links, const RouteArgs &routeArgs)
    : MoveDocPage(links, readMoveArgs(MoveDocKind<Doc>::policy(), routeArgs))
{
}

// The page creates a document exactly when the arguments carry no stored one of this kind.
// storedDoc reads args, the base's own copy, which is already filled because a base is initialised
// before the members.
template <typename Doc>
MoveDocPage<Doc>::MoveDocPage(MovePageLinks links, MoveArgs moveArgs)
    : MovePageBase(MoveDocKind<Doc>::policy(), links, moveArgs, !MoveDocKind<Doc>::opened(moveArgs).has_value()),
      storedDoc(MoveDocKind<Doc>::opened(args))
{
}

template <typename Doc>
MoveDocPage<Doc>::~MoveDocPage() = default;

template <typename Doc>
std::optional<Doc> MoveDocPage<Doc>::readStored(qint64 localId) const
{
    return MoveDocKind<Doc>::read(m_links.docs.repository(), localId);
}

template <typename Doc>
Doc MoveDocPage<Doc>::built() const
{
    // Starting from a copy of the stored document keeps the saved value of each field the page
    // does not write.
    const std::optional<Doc> &stored = storedDoc.value();
    Doc m = stored ? *stored : Doc{};
    if (!stored) {
        const auto kind = m_links.sys.getInfo(QString::fromUtf16(policy.doc.numberingName));
        m.id = -1;
        m.docType = kind.doctype;
        m.docPref = kind.docpref;
        // Without a current wp the dicmount stays empty, while the jurperson falls back to 0.
        const auto &wp = m_links.session.currentWp.value();
        m.dicmountId = wp ? wp->dicmountId : std::nullopt;
        m.jurpersonId = wp ? wp->jurpersonId : 0;
        m.userId = currentUserId();
        m.ireestrLocalId = parentId;
    } else {
        // The chosen weigher replaces the stored user only when he has a user id; otherwise the
        // document keeps the one it had.
        m.userId = selectedWeigher.value() && selectedWeigher.value()->userId ? *selectedWeigher.value()->userId
                                                                                : stored->userId;
        if (isAdminEdit())
            m.error.reset();
    }
    // The shared fields are written last, so they win wherever both calls set the same field.
    writeOwnFields(m, stored);
    writeMoveFields(written(), m);
    return m;
}

template <typename Doc>
bool MoveDocPage<Doc>::journalBound() const
{
    // A document not yet stored counts as bound; only a stored one without a journal can fail.
    const std::optional<Doc> &stored = storedDoc.value();
    return !stored || journalId(stored->ireestrLocalId).has_value();
}

template <typename Doc>
QCoro::Task<> MoveDocPage<Doc>::reloadBoxesAfterApply()
{
    co_return;
}

template <typename Doc>
QCoro::Task<bool> MoveDocPage<Doc>::storeDocument(QString reason)
{
    // A delayed or scale save of a document not valid for its status writes nothing.
    if (!isValid.value() && !isAdminEdit())
        co_return false;
    // Document and weights are captured before the first suspension, so typing during the apply
    // does not change what is stored.
    const Doc model = built();
    const MoveApplyState state = applyState();
    StoreMoveSaveCalls<Doc> calls(
        policy, MoveStores{m_links.session, m_links.docs, m_links.sys, m_links.journal},
        [this](qint64 localId) -> QCoro::Task<> {
            introduceStored(localId);
            co_return;
        },
        [this]() -> QCoro::Task<> { co_await reloadBoxesAfterApply(); });
    const std::optional<Doc> stored = storedDoc.value();
    // An exception leaves here before takeApplied, so storedDoc then keeps its former value.
    const MoveApplied<Doc> applied = co_await m_life.guard(applyMove(policy, calls, model, stored, state, reason));
    takeApplied(storedDoc, applied.doc);
    co_return true;
}

template <typename Doc>
QCoro::Task<> MoveDocPage<Doc>::pollOnce()
{
    pollStored(storedDoc, [this](qint64 id) { return readStored(id); });
    co_return;
}

template <typename Doc>
std::optional<qint64> MoveDocPage<Doc>::storedId() const
{
    return idOfStored(storedDoc);
}

template <typename Doc>
std::optional<DateTime> MoveDocPage<Doc>::storedLockDate() const
{
    return lockDateOfStored(storedDoc);
}

template <typename Doc>
std::optional<TaraModel> MoveDocPage<Doc>::reReadTare()
{
    return reReadStoredTare(storedDoc, [this](qint64 id) { return readStored(id); });
}

template <typename Doc>
void MoveDocPage<Doc>::attachToDriverRegistry(const MoveStores &stores, qint64 id)
{
    // Reads the repository afresh instead of using storedDoc, so the journal link is the current
    // one. When no document is found, nothing is attached.
    if (const std::optional<Doc> doc = readStored(id))
        StoreMoveSaveCalls<Doc>(policy, stores, {}, {}).attach(doc->id, journalId(doc->ireestrLocalId));
}

// These must stand below the member definitions, since an explicit instantiation covers only the
// members defined before it.
template class MoveDocPage<InmoveModel>;
template class MoveDocPage<ProdIncomeModel>;

} // namespace vm
