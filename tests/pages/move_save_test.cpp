// The apply of production receipts and internal movements over real stores
// on a temporary database file: the order of the store calls, the registry
// a closed document joins and what a save that changes nothing writes.

#include "domain/store/wp_docs_inmove_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "indicator/coro_outcome.h"
#include "stores/stores_test_support.h"
#include "ui/page/doc_core/doc_gone.h"
#include "ui/page/move_core/move_rules.h"
#include "ui/page/move_core/move_store_calls.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <type_traits>

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

// Runs `applyMove` against real stores through a recorder that notes each call's name and forwards
// it, so a test can check both the order of the calls and the rows they leave behind. The fixture
// seeds the repository, loads the stores from it and prepares two journals. Each test builds a
// document, applies it, compares the log and then reads the repository back. Posting and box
// reloading end in counters, and the short send ends in the log.
constexpr qint64 kDreestrKind = 77;
constexpr qint64 kProdIncomeKind = 78;
constexpr qint64 kInmoveKind = 79;

// Logs each call by name and passes it on to the stores (the short send
// only logs: no server here).
template <typename Doc>
class RecordingCalls final : public MoveSaveCalls<Doc> {
public:
    // Only a reference is kept, so the real calls object must outlive the recorder; the tests
    // declare it just before.
    explicit RecordingCalls(MoveSaveCalls<Doc> &real) : m_real(real) {}
    // Grows over successive applies on the same recorder, so a test with several steps clears it
    // between them.
    QStringList log;
    QStringList reasons;

    // Here, as in the other forwarders, the name is logged before the real call runs, so a call
    // that throws still leaves its entry.
    void addCorrection(const WeightCorrectionModel &c) override { log << u"correction"_s; m_real.addCorrection(c); }
    qint64 add(const Doc &doc) override { log << u"add"_s; return m_real.add(doc); }
    void toNextNum(qint64 n) override { log << u"toNextNum"_s; m_real.toNextNum(n); }
    // The name is logged even though this is only a query. No expected list below contains it, so
    // asking in those scenarios would fail the comparison.
    bool hasPendingRegistryLink(qint64 id) override { log << u"pendingLink"_s; return m_real.hasPendingRegistryLink(id); }
    void detachFromRegistry(qint64 id) override { log << u"detach"_s; m_real.detachFromRegistry(id); }
    void update(const Doc &doc, const QString &reason) override
    {
        log << u"update"_s;
        // Kept apart from the log so that the order lists stay plain names while the exact reason
        // text can still be compared.
        reasons << reason;
        m_real.update(doc, reason);
    }
    void attach(qint64 id, std::optional<qint64> journal) override { log << u"attach"_s; m_real.attach(id, journal); }
    QCoro::Task<> post(qint64 id) override
    {
        log << u"post"_s;
        co_await m_real.post(id);
    }
    QCoro::Task<> reloadBoxes() override
    {
        log << u"reloadBoxes"_s;
        co_await m_real.reloadBoxes();
    }
    void reloadJournal() override { log << u"reloadJournal"_s; m_real.reloadJournal(); }
    void shortSend() override { log << u"shortSend"_s; }
    void docsUpdated() override { log << u"docsUpdated"_s; m_real.docsUpdated(); }

private:
    MoveSaveCalls<Doc> &m_real;
};

// Holds the seeded repository, the loaded stores and the counters. Rows go in first, then the
// stores are created and loaded, and the journal store comes last because it is built from the
// session and system stores.
class MoveSaveTest : public StoresTest {
protected:
    void SetUp() override
    {
        StoresTest::SetUp();
        runVoid(settingsStore->realoadSettings({.all = true}));
        // Registers a document kind together with a number reserve of 100 to 900 under the same
        // doctype and prefix. The number 150 used by the built documents lies inside that range.
        const auto kind = [&](qint64 id, qint64 doctype, QString name) {
            collections::DocModel k;
            k.id = id;
            k.doctype = doctype;
            k.docpref = QStringLiteral("Д");
            k.unitName = std::move(name);
            repo->addDocs({k});
            repo->addDocnumReserve({.doctype = doctype, .docpref = k.docpref, .min = 100, .max = 900});
        };
        kind(1, kDreestrKind, numbering_kind::dreestr());
        kind(2, kProdIncomeKind, numbering_kind::prodIncome());
        kind(3, kInmoveKind, numbering_kind::inmove());
        // Driver 13 is on every built document; 14 exists so that an administrator's change has
        // another driver to move to.
        DriverModel driver;
        driver.id = 13;
        driver.driverfio = QStringLiteral("Петров П.П.");
        DriverModel other;
        other.id = 14;
        other.driverfio = QStringLiteral("Сидоров С.С.");
        repo->addDrivers({driver, other});
        WeightZoneModel wp;
        wp.id = 12;
        wp.zskId = 3;
        repo->addWPoints({wp});
        session = std::make_shared<WpStore>(storeLinks());
        session->reloadAll();
        sys = std::make_shared<WpSysStore>(collections(), ks, nullptr, sharedClock());
        sys->reload();
        docs = std::make_shared<WpDocsStore>(settingsStore, collections(), sharedClock());
        journal = std::make_unique<WpDocsInmoveStore>(collections(), session, sys, settingsStore);
        // The journals differ by one day, so the date of a registry tells which of the two it was
        // made in.
        ownJournal = addJournal(DateTime::fromParts(2024, 5, 9));
        browserJournal = addJournal(DateTime::fromParts(2024, 5, 10));
        // The journal store has the other journal open, not the one the closed documents name.
        // This lets a test tell the document's journal from the open one.
        journal->serIreestr(repo->getDocIreestr(browserJournal));
        updates = session->docsUpdatedNotifier.subscribe([this] { ++updateSignals; });
    }

    qint64 addJournal(DateTime date)
    {
        IreestrModel j;
        j.zskId = 3;
        j.wshiftId = 2;
        j.docDate = date;
        return repo->addDocIreestr(j);
    }

    // Gives a new document with no id set. The weights agree with each other: 25340 - 10000 =
    // 15340.
    template <typename Doc>
    Doc built(DocStatuses status, std::optional<qint64> ireestr)
    {
        Doc d;
        d.status = status;
        d.docNum = 150;
        d.docDate = DateTime::fromParts(2024, 5, 9);
        d.driverId = 13;
        d.ireestrLocalId = ireestr;
        d.brutto = 25340;
        d.tara = 10000;
        d.netto = 15340;
        return d;
    }

    // `std::type_identity_t` keeps `stored` out of template deduction, so callers can pass a bare
    // `std::nullopt` and `Doc` still comes from the other arguments. An empty `stored` means a
    // first save.
    template <typename Doc>
    MoveApplied<Doc> apply(const MovePolicy &policy, RecordingCalls<Doc> &calls, Doc doc,
                           const std::type_identity_t<std::optional<Doc>> &stored, MoveApplyState state = {}, QString reason = u"onSaveTap"_s)
    {
        auto out = start(applyMove(policy, calls, std::move(doc), stored, state, reason));
        settle();
        EXPECT_TRUE(out->done);
        // A failure inside the coroutine becomes an ordinary exception here, which lets the
        // removal test catch it; in the other tests it fails the test.
        if (out->failure)
            std::rethrow_exception(out->failure);
        return *out->value;
    }

    // Gives nothing for an empty id as well as for an id with no registry row.
    std::optional<DreestrModel> registryOf(const std::optional<qint64> &dreestr)
    {
        return dreestr ? repo->getDocDreestr(*dreestr) : std::nullopt;
    }

    // A download removed the receipt or the movement (the server no longer holds
    // it) after its page read it: the administrator's driver change takes it off
    // its driver registry, and the save fails with what every document page says
    // of a removed document, not the database's words; nothing is written.
    template <typename Doc>
    void expectRemovedToFailAsGone(const MovePolicy &policy, IDocumentType kind)
    {
        SCOPED_TRACE(kind.value());
        StoreMoveSaveCalls<Doc> real(policy, stores(), post(), boxes());
        RecordingCalls<Doc> calls(real);
        // The first save is of a closed document, so it gets the registry link that the later
        // change has to undo.
        const Doc first = apply(policy, calls, built<Doc>(DocStatuses::closed, ownJournal), std::nullopt).doc;
        std::optional<qint64> registry;
        // The two document types have separate repository calls. The registry id is read before
        // the removal, because the link does not outlast it.
        if constexpr (std::is_same_v<Doc, ProdIncomeModel>) {
            registry = repo->getModProdIncomeSetDreestrFromDoc(first.id)->dreestrLocalId;
            repo->removeDocProdIncomeList(QList<qint64>{first.id}, {.fromBase = true, .fromBaseBox = true});
        } else {
            registry = repo->getModInmoveSetDreestrFromDoc(first.id)->dreestrLocalId;
            repo->removeDocInmoveList(QList<qint64>{first.id}, {.fromBase = true, .fromBaseBox = true});
        }
        ASSERT_TRUE(registry);
        // Taken after the first save and the removal, so the later comparison covers only the
        // failed save.
        const auto queued = repo->getSendingShortQueue();

        Doc changed = first;
        // The change from 13 to 14 is the only difference in content. The registry id is set by
        // hand on the copy, while `first` goes in as the stored state.
        changed.driverId = 14;
        changed.dreestrLocalId = registry;
        try {
            apply(policy, calls, changed, std::optional(first), MoveApplyState{.adminEdit = true}, u"onAdminSave"_s);
            ADD_FAILURE() << "the save of a removed document said nothing";
        } catch (...) {
            // The exception is converted the way a page would show it. Only the start of the text
            // is fixed, and the database's constraint wording must not appear anywhere in it.
            const QString said = errDescription(asPageSaveFailure(std::current_exception()));
            EXPECT_TRUE(said.startsWith(documentRemovedFromServerText())) << qPrintable(said);
            EXPECT_FALSE(said.contains(u"FOREIGN KEY"_s)) << qPrintable(said);
        }
        EXPECT_EQ(repo->getSendingShortQueue(), queued);
        if constexpr (std::is_same_v<Doc, ProdIncomeModel>) {
            // The whole list is checked, so a link left under any document id would show up, not
            // just one for this document.
            EXPECT_TRUE(repo->getModProdIncomeSetDreestrList().isEmpty());
            EXPECT_FALSE(repo->getDocProdIncome(first.id));
        } else {
            EXPECT_TRUE(repo->getModInmoveSetDreestrList().isEmpty());
            EXPECT_FALSE(repo->getDocInmove(first.id));
        }
    }

    std::shared_ptr<WpStore> session;
    std::shared_ptr<WpSysStore> sys;
    std::shared_ptr<WpDocsStore> docs;
    std::unique_ptr<WpDocsInmoveStore> journal;
    // Real ids are set in `SetUp`; -1 is also the value a document carries for no journal.
    qint64 ownJournal = -1;
    qint64 browserJournal = -1;
    int posts = 0;
    int boxReloads = 0;
    int updateSignals = 0;
    // Declared last, so it is destroyed before the counter its callback increments and before the
    // session it listens to.
    Subscription updates;

    // Dereferences the store pointers, so it can be called only after `SetUp` has filled them.
    MoveStores stores() { return {*session, *docs, *sys, *journal}; }
    // Stands in for posting: it ignores the id, counts the call and finishes without suspending.
    std::function<QCoro::Task<>(qint64)> post()
    {
        return [this](qint64) -> QCoro::Task<> {
            ++posts;
            co_return;
        };
    }
    std::function<QCoro::Task<>()> boxes()
    {
        return [this]() -> QCoro::Task<> {
            ++boxReloads;
            co_return;
        };
    }
};

TEST_F(MoveSaveTest, aNewDraftReceiptIsAddedNumberedPostedAndToldWithoutJournalOrSend)
{
    StoreMoveSaveCalls<ProdIncomeModel> real(prodIncomeMovePolicy(), stores(), post(), boxes());
    RecordingCalls<ProdIncomeModel> calls(real);
    // The state is left at its default, with no weights, so no correction is expected. A draft
    // also gets no `attach` and no `shortSend`.
    const auto applied = apply(prodIncomeMovePolicy(), calls, built<ProdIncomeModel>(DocStatuses::draft, -1), std::nullopt);
    EXPECT_EQ(calls.log, (QStringList{u"add"_s, u"toNextNum"_s, u"post"_s, u"reloadBoxes"_s, u"reloadJournal"_s, u"docsUpdated"_s}));
    const auto stored = repo->getDocProdIncome(applied.doc.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->ireestrLocalId, std::nullopt) << "no journal (-1) is stored as none";
    // The document took 150, so the next number offered is 150 + 1.
    EXPECT_EQ(sys->getCheckedNextNum(numbering_kind::prodIncome()), 151);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(boxReloads, 1);
    EXPECT_EQ(updateSignals, 1);
}

TEST_F(MoveSaveTest, aNewClosedReceiptJoinsARegistryOfItsOwnJournalAndIsSent)
{
    StoreMoveSaveCalls<ProdIncomeModel> real(prodIncomeMovePolicy(), stores(), post(), boxes());
    RecordingCalls<ProdIncomeModel> calls(real);
    MoveApplyState state;
    // The entered gross weight differs from the scale's by 20 (25340 against 25320), which calls
    // for a correction; the tare is equal on both sides.
    state.weights = {.brutto = 25340, .scaleBrutto = 25320, .tara = 10000, .scaleTara = 10000,
                     .bruttoDate = DateTime::fromParts(2024, 5, 9, 10), .taraDate = DateTime::fromParts(2024, 5, 9, 9)};
    const auto applied =
        apply(prodIncomeMovePolicy(), calls, built<ProdIncomeModel>(DocStatuses::closed, ownJournal), std::nullopt, state);
    // The attach has to follow the add, since it needs the id that the add returns. The send comes
    // last, after the local stores have been told.
    EXPECT_EQ(calls.log, (QStringList{u"correction"_s, u"add"_s, u"toNextNum"_s, u"attach"_s, u"post"_s, u"reloadBoxes"_s,
                                      u"reloadJournal"_s, u"docsUpdated"_s, u"shortSend"_s}));
    const auto link = repo->getModProdIncomeSetDreestrFromDoc(applied.doc.id);
    ASSERT_TRUE(link);
    const auto registry = registryOf(link->dreestrLocalId);
    ASSERT_TRUE(registry);
    // 9 May is the date of the receipt's journal; a registry made in the open journal would carry
    // 10 May.
    EXPECT_EQ(registry->docDate, DateTime::fromParts(2024, 5, 9)) << "made in the receipt's own journal";
    ASSERT_TRUE(journal->ireestr());
    EXPECT_EQ(journal->ireestr()->id, browserJournal) << "the journal page keeps its journal";
}

TEST_F(MoveSaveTest, aMovementIsRewrittenOnlyWhenSomethingChangedAndAnAdministratorsDriverChangeMovesItsRegistry)
{
    StoreMoveSaveCalls<InmoveModel> real(inmoveMovePolicy(), stores(), post(), boxes());
    RecordingCalls<InmoveModel> calls(real);
    auto first = apply(inmoveMovePolicy(), calls, built<InmoveModel>(DocStatuses::closed, ownJournal), std::nullopt);
    EXPECT_EQ(calls.log, (QStringList{u"add"_s, u"toNextNum"_s, u"attach"_s, u"post"_s, u"reloadJournal"_s, u"docsUpdated"_s,
                                      u"shortSend"_s}))
        << "a movement's apply reads no box shares";
    const auto firstLink = repo->getModInmoveSetDreestrFromDoc(first.doc.id);
    ASSERT_TRUE(firstLink && firstLink->dreestrLocalId);

    calls.log.clear();
    // The same document is passed as the new and the stored state. No `update` is expected, yet
    // posting, the journal reload and the send still run.
    auto same = apply(inmoveMovePolicy(), calls, first.doc, std::optional(first.doc));
    EXPECT_FALSE(same.written);
    EXPECT_EQ(calls.log, (QStringList{u"post"_s, u"reloadJournal"_s, u"shortSend"_s}));
    EXPECT_EQ(updateSignals, 1) << "nothing changed, nothing told";

    calls.log.clear();
    InmoveModel changed = first.doc;
    changed.driverId = 14;
    changed.dreestrLocalId = firstLink->dreestrLocalId;
    MoveApplyState admin{.adminEdit = true};
    auto moved = apply(inmoveMovePolicy(), calls, changed, std::optional(first.doc), admin, u"onAdminSave"_s);
    // The old registry link is dropped before the rewrite and a new one is made after it. Unlike
    // the unchanged save above, the administrator's edit does not post.
    EXPECT_EQ(calls.log, (QStringList{u"detach"_s, u"update"_s, u"attach"_s, u"reloadJournal"_s, u"docsUpdated"_s, u"shortSend"_s}));
    // The caller's reason ends up in brackets after the fixed text of the movement page.
    EXPECT_EQ(calls.reasons, QStringList{u"docs_concrete_inmove_page_controller (0), onApplyTap (onAdminSave)"_s});
    // The registry id that went in with the changed document must not come back on the applied
    // one.
    EXPECT_FALSE(moved.doc.dreestrLocalId);
    const auto stored = repo->getDocInmove(first.doc.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->driverId, 14);
    // One signal from the first save and one from this change; the unchanged save in between added
    // none.
    EXPECT_EQ(updateSignals, 2);
}

TEST_F(MoveSaveTest, anAdministratorsDriverChangeOfADocumentTheServerRemoved_failsAsGoneAndWritesNothing)
{
    // Both kinds run in one fixture and database, and the trace inside the helper names the kind
    // that failed.
    expectRemovedToFailAsGone<ProdIncomeModel>(prodIncomeMovePolicy(), IDocumentType::prodIncome);
    expectRemovedToFailAsGone<InmoveModel>(inmoveMovePolicy(), IDocumentType::inmove);
}

} // namespace
} // namespace vm::test
