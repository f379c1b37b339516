// The document page core on fake time: saves that never overlap, the delayed
// save, the poll of each page instance, the guarded tasks of a closed page,
// the lock and read-only rules, the check table and the error panel's rows.

#include "domain/store/store_tasks.h"
#include "domain/store/wp_store/outbox.h"
#include "fake_time.h"
#include "indicator/coro_outcome.h"
#include "page_doubles.h"
#include "ui/page/doc_core/admin_edit.h"
#include "ui/page/doc_core/doc_errors.h"
#include "ui/page/doc_core/doc_lifecycle.h"
#include "ui/page/doc_core/doc_rules.h"
#include "ui/page/doc_core/page_seams.h"
#include "ui/page/doc_core/status_change_gate.h"
#include "ui/router/page_life.h"
#include "ui/ui_test_support.h"
#include "utils/services.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

// A store call that waits for the test to let it finish.
struct Gate {
    // The value given to complete() becomes the result of pass(), so the test decides both when
    // the store call ends and whether it succeeded.
    vw::Completion<bool> open;
    QCoro::Task<bool> pass() { co_return co_await open; }
};

// The page side of the lifecycle: a document added on the first save and
// updated by every later one, each save held at a gate the test opens.
struct FakeDocPage {
    // The callbacks capture `this` and read members declared after the lifecycle, such as `edit`
    // and `closedStatus`. They may therefore run only once the page is fully built, and the page
    // must stay at its address.
    explicit FakeDocPage(TimerFactory &timers)
        : life(timers),
          lifecycle(life, {.save = [this] { return save(); },
                           .delayedSaveAllowed = [this] { return !closedStatus; },
                           .editable = [this] { return edit.editable(); },
                           .poll = [this] { return poll(); }})
    {
    }

    QCoro::Task<bool> save()
    {
        // Counted before the wait, so storeCalls is the number of saves started, while `added` and
        // `updated` grow only when a save has succeeded.
        ++storeCalls;
        // Owned by both the list and this coroutine, because finishSave takes the gate off the
        // list before the save resumes from it.
        auto gate = std::make_shared<Gate>();
        gates.push_back(gate);
        const bool ok = co_await gate->pass();
        if (ok) {
            // The first success gives the document id 1; later ones find an id and count as
            // updates. A failed save changes neither, so the next success would still be the add.
            if (!docId)
                docId = ++added;
            else
                ++updated;
        }
        co_return ok;
    }
    QCoro::Task<> poll()
    {
        ++polls;
        co_return;
    }
    // Lets the oldest waiting save finish.
    void finishSave(bool ok = true)
    {
        // A failed ASSERT returns from finishSave only; the calling test goes on.
        ASSERT_FALSE(gates.empty());
        auto gate = gates.front();
        gates.erase(gates.begin());
        gate->open.complete(ok);
        // Lets the waiting coroutines resume, including a merged run that may put a new gate on
        // the list, so callers can check the counts straight away.
        settle();
    }

    // Declared before the lifecycle, which is constructed with it; the page life is thus built
    // first and destroyed last of the two.
    PageLife life;
    DocPageLifecycle lifecycle;
    EditState edit;
    bool closedStatus = false;
    std::optional<int> docId;
    int added = 0;
    int updated = 0;
    int storeCalls = 0;
    int polls = 0;
    // The saves still waiting, oldest first; empty when no store call is held.
    std::vector<std::shared_ptr<Gate>> gates;
};

class DocCoreTest : public ::testing::Test {
protected:
    // Shared by the pages of one test, so advancing it moves the timers of all of them together.
    FakeTimerFactory timers;
};

// The second and third requests arrive while the first save is held at its gate. Store calls go
// from 1 to 2 and not to 3: one add, then one update that answers both late requests.
TEST_F(DocCoreTest, twoSaveRequestsTenMillisecondsApartAddTheDocumentOnce)
{
    FakeDocPage page(timers);
    auto first = start(page.lifecycle.save());
    timers.advanceMs(10);
    auto second = start(page.lifecycle.save());
    auto third = start(page.lifecycle.save());
    EXPECT_EQ(page.storeCalls, 1) << "a save asked for while one runs waits for it";
    page.finishSave();
    EXPECT_EQ(page.storeCalls, 2) << "the requests made meanwhile are merged into one more run";
    page.finishSave();
    ASSERT_TRUE(first->done && second->done && third->done);
    EXPECT_TRUE(*first->value && *second->value && *third->value);
    EXPECT_EQ(page.added, 1);
    EXPECT_EQ(page.updated, 1);
    EXPECT_FALSE(page.lifecycle.isSaving());
}

// The changes fall at 0, 500, 1000 and 1500 ms and the loop ends at 2000 ms. Each change restarts
// the one-second delay, so the save is due at 2500 ms: nothing at 2499, one store call a
// millisecond later. The last 5000 ms show that the delayed save does not repeat.
TEST_F(DocCoreTest, weightChangesHalfASecondApartSaveOnceASecondAfterTheLast)
{
    FakeDocPage page(timers);
    for (int i = 0; i < 4; ++i) {
        page.lifecycle.weightChanged();
        timers.advanceMs(500);
    }
    EXPECT_EQ(page.storeCalls, 0);
    timers.advanceMs(499);
    EXPECT_EQ(page.storeCalls, 0) << "one second after the last change is not yet up";
    timers.advanceMs(1);
    EXPECT_EQ(page.storeCalls, 1);
    page.finishSave();
    timers.advanceMs(5000);
    EXPECT_EQ(page.storeCalls, 1);
}

// Two separate rules are checked. The closed status holds back the delayed save, and the edit
// state decides whether the page may write by either way, delayed or asked for. Administrator
// editing overrides both the lock and read-only.
TEST_F(DocCoreTest, theDelayedSaveSkipsAClosedDocumentAndAReadOnlyPageNeverWrites)
{
    FakeDocPage closed(timers);
    closed.closedStatus = true;
    closed.lifecycle.weightChanged();
    timers.advanceMs(1000);
    EXPECT_EQ(closed.storeCalls, 0);

    struct Case {
        const char *name;
        EditState edit;
        bool writes;
    };
    const Case cases[] = {
        {"editable", {}, true},
        {"opened read-only", {.readOnly = true}, false},
        {"locked", {.locked = true}, false},
        {"locked, administrator editing", {.locked = true, .adminEdit = true}, true},
        {"read-only, administrator editing", {.readOnly = true, .adminEdit = true}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeDocPage page(timers);
        page.edit = c.edit;
        page.lifecycle.weightChanged();
        timers.advanceMs(1000);
        // Asked for on top of the delayed save, so a page that may not write is tried both ways.
        auto asked = start(page.lifecycle.save());
        if (c.writes) {
            EXPECT_GE(page.storeCalls, 1);
            // Finishing the delayed save can start the merged run for the explicit request, which
            // adds another gate; the loop goes on until none is left.
            while (!page.gates.empty())
                page.finishSave();
        } else {
            EXPECT_EQ(page.storeCalls, 0);
            ASSERT_TRUE(asked->done);
            EXPECT_FALSE(*asked->value) << "the apply of a page that may not write gives false";
        }
    }
}

// The lower page polls at 0, 3000, 6000 and 9000 ms, which makes 4, and the 6000 ms poll happens
// while the other page is open. That page counts its own two: one at its start and one 3000 ms
// later.
TEST_F(DocCoreTest, aPageOpenedOnTopKeepsThePollOfThePageBelowRunning)
{
    FakeDocPage below(timers);
    below.lifecycle.startPoll();
    EXPECT_EQ(below.polls, 1) << "the first re-read runs at once";
    timers.advanceMs(3000);
    EXPECT_EQ(below.polls, 2);
    {
        FakeDocPage onTop(timers);
        onTop.lifecycle.startPoll();
        timers.advanceMs(3000);
        EXPECT_EQ(onTop.polls, 2);
        onTop.life.end();
    }
    timers.advanceMs(3000);
    EXPECT_EQ(below.polls, 4) << "opening and closing another page neither stops nor doubles this one's poll";
    below.lifecycle.stopPoll();
    timers.advanceMs(9000);
    EXPECT_EQ(below.polls, 4);
}

// The two active timers are the poll and the delayed save, and ending the page life cancels both.
// The single poll counted is the one startPoll runs at once.
TEST_F(DocCoreTest, afterCloseNoTimerFiresAndNoStoreCallHappens)
{
    FakeDocPage page(timers);
    page.lifecycle.startPoll();
    page.lifecycle.weightChanged();
    EXPECT_EQ(timers.activeCount(), 2);
    page.life.end();
    EXPECT_EQ(timers.activeCount(), 0);
    timers.advanceMs(10000);
    EXPECT_EQ(page.storeCalls, 0);
    EXPECT_EQ(page.polls, 1);
    auto asked = start(page.lifecycle.save());
    settle();
    EXPECT_EQ(page.storeCalls, 0) << "a closed page does not start a save";
}

// The page ends while its save is held at the gate and a second caller waits for a merged run. The
// store call already made is allowed to finish, but nothing follows from it: the page's coroutine
// stays where it was and no second store call starts.
TEST_F(DocCoreTest, aSaveRunningWhenThePageClosesEndsQuietlyWithoutItsMergedRun)
{
    FakeDocPage page(timers);
    bool resumed = false;
    // The page and the flag are passed as parameters, not captured: a coroutine keeps its
    // parameters in its own frame, while the captures of this temporary lambda would be gone once
    // the statement ends.
    page.life.spawn([](FakeDocPage &p, bool &after) -> QCoro::Task<> {
        co_await p.lifecycle.save();
        after = true;
    }(page, resumed));
    auto joined = start(page.lifecycle.save());
    page.life.end();
    page.finishSave();
    settle();
    EXPECT_FALSE(resumed) << "the page's coroutine does not resume after close";
    EXPECT_EQ(page.storeCalls, 1) << "the merged run does not start on a closed page";
    ASSERT_TRUE(joined->done);
    // This caller was started outside the page life, so it is ended with an exception and not left
    // waiting for good.
    EXPECT_TRUE(joined->failure) << "a joined caller ends with its page";
}

// On an ended page the guarded wait never comes back, so the step after it is not counted. On an
// open page the guard is transparent and the original exception reaches the awaiting caller with
// its type kept.
TEST_F(DocCoreTest, guardEndsTheCoroutineOfAClosedPageAndPassesFailuresOfAnOpenOne)
{
    PageLife life(timers);
    Gate gate;
    int steps = 0;
    life.spawn([](PageLife &l, Gate &g, int &n) -> QCoro::Task<> {
        co_await l.guard(g.pass());
        ++n;
    }(life, gate, steps));
    life.end();
    gate.open.complete(true);
    settle();
    EXPECT_EQ(steps, 0);

    PageLife open(timers);
    auto failing = start(open.guard([]() -> QCoro::Task<int> {
        throw std::runtime_error("store failed");
        // Never reached, but it makes the lambda a coroutine; without it the exception would be
        // thrown by the call itself, before guard() had a task to wait for.
        co_return 1;
    }()));
    settle();
    ASSERT_TRUE(failing->done);
    EXPECT_THROW(std::rethrow_exception(failing->failure), std::runtime_error);
}

// The same failing task runs twice, detached. When its page closes during the wait, neither the
// task's own error nor the way the guard ends it may reach the unhandled error handler. When the
// page stays open, the error must arrive there.
TEST_F(DocCoreTest, aClosedPagesTaskStartedDetachedByItsViewEndsWithoutAnUnhandledError)
{
    std::vector<QString> unhandled;
    setUnhandledErrorHandler([&](std::exception_ptr e, const QString &) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &failure) {
            unhandled.push_back(QString::fromUtf8(failure.what()));
        } catch (...) {
            unhandled.push_back(u"unknown"_s);
        }
    });
    const auto action = [](PageLife &l, Gate &g, bool fail) -> QCoro::Task<> {
        const bool passed = co_await l.guard(g.pass());
        // Both runs pass `fail` as true, so this throws whenever the guard lets the task go on.
        if (fail || !passed)
            throw std::runtime_error("store failed");
    };
    PageLife closing(timers);
    Gate slow;
    runDetached(action(closing, slow, true));
    closing.end();
    slow.open.complete(true);
    settle();
    EXPECT_TRUE(unhandled.empty()) << "the page closed while its task waited";

    PageLife open(timers);
    Gate failing;
    runDetached(action(open, failing, true));
    failing.open.complete(true);
    settle();
    EXPECT_EQ(unhandled, std::vector<QString>{u"store failed"_s}) << "a failure of an open page is still reported";
    // The handler refers to a local vector of this test, so it must be removed before the test
    // returns.
    setUnhandledErrorHandler({});
}

// A bound callback may be kept by something that outlives the page. It turns into a no-op both
// after end() and after the life object is destroyed.
TEST_F(DocCoreTest, aCallbackBoundToAPageLifeRunsWhileThePageLivesAndNeverAfter)
{
    auto life = std::make_unique<PageLife>(timers);
    int calls = 0;
    const std::function<void()> refresh = life->bind([&] { ++calls; });
    refresh();
    EXPECT_EQ(calls, 1);
    life->end();
    refresh();
    EXPECT_EQ(calls, 1) << "an ended page";
    auto gone = std::make_unique<PageLife>(timers);
    const std::function<void()> late = gone->bind([&] { ++calls; });
    // Destroyed without a call to end() first, so the callback must notice the missing object
    // without touching it.
    gone.reset();
    late();
    EXPECT_EQ(calls, 1) << "a page no longer there";
}

// The time of day in the site's lock date does not count: a lock at 15:30 on 10 March covers
// documents up to 23:59:59 that day and frees those from 00:00:00 on 11 March. A lock date of the
// document's own is decisive by its presence, so one from 2020 locks a document dated 2030. A
// document without a date is not locked by the site.
TEST_F(DocCoreTest, lockBoundaryIsTheEndOfTheSitesLockDay)
{
    ZskModel site;
    site.outcomeLockDate = DateTime::fromParts(2024, 3, 10, 15, 30);
    site.harvLockDate = DateTime::fromParts(2024, 3, 1);
    const DocKindPolicy outcome{.kind = 13, .lockSource = LockDateSource::outcome};
    // The site's harvest lock is 1 March and its outcome lock 10 March, so a document of 10 March
    // 8:00 is locked under one policy and free under the other.
    const DocKindPolicy harvest{.kind = 7, .lockSource = LockDateSource::harvest};
    struct Case {
        const char *name;
        const DocKindPolicy *policy;
        std::optional<DateTime> own;
        std::optional<DateTime> docDate;
        bool locked;
    };
    const Case cases[] = {
        {"23:59:59 of the lock day", &outcome, {}, DateTime::fromParts(2024, 3, 10, 23, 59, 59), true},
        {"00:00:00 of the next day", &outcome, {}, DateTime::fromParts(2024, 3, 11), false},
        {"before the lock date's time of day", &outcome, {}, DateTime::fromParts(2024, 3, 10, 8), true},
        {"another kind's lock date", &harvest, {}, DateTime::fromParts(2024, 3, 10, 8), false},
        {"its own lock date", &harvest, DateTime::fromParts(2020, 1, 1), DateTime::fromParts(2030, 1, 1), true},
        {"no date", &outcome, {}, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(docLock(*c.policy, c.own, c.docDate, site).locked, c.locked);
    }
    EXPECT_FALSE(docLock(outcome, {}, DateTime::fromParts(2000, 1, 1), std::nullopt).locked) << "no site, no lock";
    // Each kind reads its own lock date of the site.
    ZskModel dated;
    dated.harvLockDate = DateTime::fromParts(2024, 1, 1);
    dated.inmoveLockDate = DateTime::fromParts(2024, 2, 1);
    dated.prodIncomeLockDate = DateTime::fromParts(2024, 3, 1);
    dated.outcomeLockDate = DateTime::fromParts(2024, 4, 1);
    const struct {
        const DocKindPolicy &policy;
        DateTime lastLocked;
    } kinds[] = {{hreestrReisPolicy(), *dated.harvLockDate}, {inmovePolicy(), *dated.inmoveLockDate},
                 {prodIncomePolicy(), *dated.prodIncomeLockDate}, {outcomePolicy(), *dated.outcomeLockDate}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.policy.kind);
        // From midnight of the lock day, 86399 seconds lead to 23:59:59 and 86400 to the next
        // midnight. The four dates are about a month apart, so a policy that read another kind's
        // date would fail one of the two checks.
        EXPECT_TRUE(docLock(k.policy, {}, k.lastLocked.addSeconds(86399), dated).locked);
        EXPECT_FALSE(docLock(k.policy, {}, k.lastLocked.addSeconds(86400), dated).locked);
    }
    EXPECT_FALSE(docLock(tarePolicy(), {}, DateTime::fromParts(2000, 1, 1), dated).locked) << "the tare journal has no lock";
}

// A small document for the check table.
struct Doc {
    QString number;
    // Empty means no weight was given, which is a different fault from a weight of zero; the table
    // has a row for each.
    std::optional<double> brutto;
    bool vehicle = false;
    // Relaxes the transport check: without a vehicle such a document is barred from closed only,
    // and not from inWork.
    bool incoming = false;
};

// A row names the statuses it bars, a predicate that is true when the fault is present, the label
// and fault text in English and Russian, and the number of the status whose button shows the
// tooltip. The optional last function replaces the barred statuses according to the document, as
// the transport row does for incoming ones.
const DocCheck<Doc> kChecks[] = {
    {{DocStatuses::draft, DocStatuses::inWork, DocStatuses::closed}, [](const Doc &d) { return d.number.isEmpty(); },
     u"Document number ", u"Номер документа ", u"NOT FOUND!", u"НЕ НАЙДЕН!", 0},
    {{DocStatuses::draft, DocStatuses::inWork, DocStatuses::closed},
     [](const Doc &d) { return d.brutto && *d.brutto <= 0; }, u"Gross weight ", u"Вес брутто ",
     u"MUST BE GREATER THAN 0!", u"ДОЛЖЕН БЫТЬ БОЛЬШЕ 0!", 1},
    {{DocStatuses::inWork, DocStatuses::closed}, [](const Doc &d) { return !d.vehicle; }, u"Transport is ",
     u"Транспорт ", u"NOT FILLED!", u"НЕ ЗАПОЛНЕН!", 1,
     [](const Doc &d) { return d.incoming ? QList<DocStatuses>{DocStatuses::closed} : QList<DocStatuses>{DocStatuses::inWork, DocStatuses::closed}; }},
    {{DocStatuses::closed}, [](const Doc &d) { return !d.brutto; }, u"Gross weight ", u"Вес брутто ", u"NOT FILLED!",
     u"НЕ ЗАПОЛНЕН!", 3},
};

// The disabled list joins the statuses barred by the failing checks and, when locked, those the
// policy names for a lock. An empty draft fails on number, transport and weight, which bars draft,
// inWork and closed. In these cases the status is invalid just where the current one is among the
// disabled: an incoming document without a vehicle stays valid in inWork because only closed is
// barred, yet its tooltip row is still shown.
TEST_F(DocCoreTest, checkTableGivesDisabledStatusesValidityAndTooltipRows)
{
    // The default locale chooses between the Russian and English texts of the table.
    QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
    const DocKindPolicy policy{.kind = 1,
                               .statuses = {DocStatuses::draft, DocStatuses::inWork, DocStatuses::laboratory,
                                            DocStatuses::closed},
                               .lockDisables = {DocStatuses::closed},
                               .neverDisabled = {DocStatuses::laboratory}};
    // Flattens each tooltip to "status:label and fault", so that a whole result compares as a list
    // of strings.
    const auto labels = [](const DocValidation &v) {
        QStringList out;
        for (const StatusButtonTooltip &r : v.rows)
            out << QString::number(r.statusNum) + QLatin1Char(':') + r.row.at(0).text + r.row.at(1).text;
        return out;
    };
    struct Case {
        const char *name;
        Doc doc;
        DocStatuses current;
        bool locked;
        QList<DocStatuses> disabled;
        bool valid;
        QStringList rows;
    };
    const Case cases[] = {
        {"empty new document", {}, DocStatuses::draft, false, {DocStatuses::draft, DocStatuses::inWork, DocStatuses::closed},
         false, {u"0:Номер документа НЕ НАЙДЕН!"_s, u"1:Транспорт НЕ ЗАПОЛНЕН!"_s, u"3:Вес брутто НЕ ЗАПОЛНЕН!"_s}},
        {"numbered, zero gross", {u"1"_s, 0.0, true}, DocStatuses::inWork, false,
         {DocStatuses::draft, DocStatuses::inWork, DocStatuses::closed}, false, {u"1:Вес брутто ДОЛЖЕН БЫТЬ БОЛЬШЕ 0!"_s}},
        {"complete", {u"1"_s, 100.0, true}, DocStatuses::inWork, false, {}, true, {}},
        {"complete but locked", {u"1"_s, 100.0, true}, DocStatuses::inWork, true, {DocStatuses::closed}, true, {}},
        {"incoming copy without vehicle may go in work", {u"1"_s, 100.0, false, true}, DocStatuses::inWork, false,
         {DocStatuses::closed}, true, {u"1:Транспорт НЕ ЗАПОЛНЕН!"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DocValidation v = validate<Doc>(policy, kChecks, c.doc, c.current, c.locked);
        EXPECT_EQ(v.disabled, c.disabled);
        EXPECT_EQ(v.statusValid, c.valid);
        EXPECT_EQ(labels(v), c.rows);
    }
    // The default locale is global to the process, so it is put back for later tests; the English
    // check below depends on it too.
    QLocale::setDefault(QLocale::c());
    const DocValidation english = validate<Doc>(policy, kChecks, Doc{}, DocStatuses::draft, false);
    EXPECT_EQ(english.rows.at(0).row.at(0).text, u"Document number "_s);
}

// Four lines give three rows, because the correction line has no text while the frozen line needs
// none. The first flag lets the deletion row offer its cancel action, and the second lets the
// correction row offer clearing the updates.
TEST_F(DocCoreTest, errorPanelRowsFollowTheReportedOrderAndTheUsersRoles)
{
    QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
    const std::vector<DocErrorLine> lines = {{DocErrorKind::document, u"нет склада"_s},
                                             {DocErrorKind::deletion, u"занят"_s},
                                             {DocErrorKind::correction, {}},
                                             {DocErrorKind::frozen, {}}};
    const auto admin = errorRows(lines, true, false);
    ASSERT_EQ(admin.size(), 3u) << "a line without its text is left out, a label-only line stays";
    EXPECT_EQ(admin[0].text, u"Ошибка документа: нет склада"_s);
    EXPECT_EQ(admin[1].action, DocErrorAction::cancelDeletion);
    EXPECT_EQ(admin[1].actionLabel, u"Отменить удаление"_s);
    EXPECT_EQ(admin[2].text, u"Запрет редактирования, до получения парного документа."_s);
    const auto weigher = errorRows(lines, false, false);
    EXPECT_EQ(weigher[1].action, DocErrorAction::none) << "only an administrator cancels a deletion";
    const auto support = errorRows({{DocErrorKind::correction, u"x"_s}}, false, true);
    EXPECT_EQ(support.at(0).action, DocErrorAction::clearUpdates);
    QLocale::setDefault(QLocale::c());
}

// A posting or withdrawal whose answer was lost is no failure: the receipt's,
// the movement's and the trip's panels say that it waits, without the
// failure's label, and a real failure keeps it.
TEST_F(DocCoreTest, aPostingThatWaitsForTheServerIsNoFailureOnTheErrorPanel)
{
    QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
    const QString posting = Outbox::changeWaitsText(true);
    const QString withdrawal = Outbox::changeWaitsText(false);
    // All three lines are of the same kind, so only their text tells them apart: the two waiting
    // texts come out bare, and the third gets the failure label in front. Both role flags are on,
    // and still no row offers an action.
    const auto rows = errorRows({{DocErrorKind::introduce, posting},
                                 {DocErrorKind::introduce, withdrawal},
                                 {DocErrorKind::introduce, u"Период закрыт"_s}},
                                true, true);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, posting);
    EXPECT_EQ(rows[1].text, withdrawal);
    EXPECT_EQ(rows[2].text, u"Ошибка отработки: Период закрыт"_s);
    for (const DocErrorRow &row : rows)
        EXPECT_EQ(row.action, DocErrorAction::none);
    QLocale::setDefault(QLocale::c());
}

// A lock date passed to begin() refuses the correction, names that date in a dialog and leaves the
// poll alone. Without one the correction begins and the poll stops, so 9000 ms add nothing to the
// first poll. A failed save changes none of this; a successful one ends the correction and
// restarts the poll, whose immediate run makes 2.
TEST_F(DocCoreTest, administratorEditingIsRefusedOnALockedDocumentAndStopsThePollUntilSaved)
{
    FakeDocPage page(timers);
    RecordingPageDialogs dialogs;
    // It gets the dialogs and the lifecycle but not the page's edit state, which is editable by
    // default, so its saves do reach the gate.
    AdminEdit admin(dialogs, page.lifecycle);
    page.lifecycle.startPoll();
    auto refused = start(admin.begin(DateTime::fromParts(2024, 3, 10, 0, 0, 5)));
    ASSERT_TRUE(refused->done);
    EXPECT_FALSE(*refused->value);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].message.text, u"Редактирование документа запрещено!\r\n(От 10.03.2024 00:00:05)!"_s);
    EXPECT_TRUE(page.lifecycle.isPolling());

    auto began = start(admin.begin(std::nullopt));
    EXPECT_TRUE(*began->value);
    EXPECT_FALSE(page.lifecycle.isPolling());
    timers.advanceMs(9000);
    EXPECT_EQ(page.polls, 1);
    auto saved = start(admin.save(true));
    page.finishSave(false);
    EXPECT_FALSE(*saved->value);
    EXPECT_TRUE(admin.active.value()) << "a failed save keeps the correction on";
    auto again = start(admin.save(true));
    page.finishSave();
    EXPECT_TRUE(*again->value);
    EXPECT_FALSE(admin.active.value());
    EXPECT_EQ(page.polls, 2) << "the poll starts again with a re-read";
}

// With only a clock registered, the error must name the missing dialogs. The other seams are then
// added except the timers, which still fails, and with the timers in place the lookup succeeds.
TEST_F(DocCoreTest, aPageWithoutItsSeamsRegisteredDoesNotOpen)
{
    Services services;
    services.put<Clock>(std::make_shared<FakeClock>());
    try {
        PageSeams::of(services);
        FAIL() << "the seams were given without a dialogs, print, clipboard and timers";
    } catch (const RouteError &e) {
        EXPECT_NE(std::string(e.what()).find("PageDialogs"), std::string::npos) << e.what();
    }
    services.put<PageDialogs>(std::make_shared<RecordingPageDialogs>());
    services.put<PagePrint>(std::make_shared<RecordingPrint>());
    services.put<vw::Clipboard>(std::make_shared<FakeClipboard>());
    EXPECT_THROW(PageSeams::of(services), RouteError) << "no timers: no silent run-at-once";
    services.put<TimerFactory>(std::make_shared<FakeTimerFactory>());
    EXPECT_NO_THROW(PageSeams::of(services));
}

// A page that counts its start and close.
class CountingPage final : public PageController {
public:
    // The count lives in the test and is held by reference, because the navigator owns the page
    // and may destroy it; the counter has to outlive the navigator.
    explicit CountingPage(int &starts) : m_starts(starts) {}
    void start() override { ++m_starts; }

private:
    int &m_starts;
};

// push() gives a task that completes when its route is popped and carries the value given to
// pop(): 42 for the second page. That page is popped before the event loop runs, so its pending
// start is dropped and the count stays at 1.
TEST_F(DocCoreTest, theNavigatorStartsAPageOnceFromTheEventLoopAndNeverARemovedOne)
{
    Services services;
    PageRegistry pages;
    int starts = 0;
    for (const QString &route : {route::docsConcreteTare, route::docsConcreteNewParty})
        pages.add(route, PageBinding{.makeController = [&starts](const RouteContext &) -> std::unique_ptr<PageController> {
                                         return std::make_unique<CountingPage>(starts);
                                     }});
    Navigator navigator(services, pages);
    auto opened = start(navigator.push(route::docsConcreteTare));
    EXPECT_EQ(starts, 0) << "not inside the push: the page's view is made first";
    settle();
    EXPECT_EQ(starts, 1);
    settle();
    EXPECT_EQ(starts, 1);
    auto removed = start(navigator.push(route::docsConcreteNewParty));
    navigator.pop(42);
    settle();
    EXPECT_EQ(starts, 1) << "a route removed before the event loop came back is never started";
    ASSERT_TRUE(removed->done);
    EXPECT_EQ(removed->value->toInt(), 42);
    navigator.pop();
    settle();
    EXPECT_TRUE(opened->done);
}

// ---- the close button and the status changes under way

TEST_F(DocCoreTest, theCloseButtonWaitsForTheStatusChangesUnderWayAndLeavesOnce)
{
    PageLife life(timers);
    StatusChangeGate gate(life);
    int leaves = 0;
    const auto leave = [&] { ++leaves; };

    // A change whose save is still to come, then a second one.
    auto first = std::make_optional(gate.hold());
    // Each hold() gives a token that keeps the gate busy for as long as it exists; the optional
    // lets the test release it at a chosen moment with reset().
    auto second = std::make_optional(gate.hold());
    EXPECT_TRUE(gate.busy());
    gate.close(leave);
    gate.close(leave);
    settle();
    EXPECT_EQ(leaves, 0) << "the close waits for the changes";
    first.reset();
    settle();
    EXPECT_EQ(leaves, 0) << "one change still runs";
    second.reset();
    EXPECT_FALSE(gate.busy());
    settle();
    EXPECT_EQ(leaves, 1) << "then it leaves, once for both taps";
}

// With nothing held, close() calls the action before it returns, so no settle() is needed. In the
// second half the page life ends while a tap is still waiting, and releasing the last hold
// afterwards must not run that tap's action.
TEST_F(DocCoreTest, withoutAStatusChangeTheCloseButtonLeavesAtOnce_andAPageEndedMeanwhileIsNotLeftAgain)
{
    PageLife idleLife(timers);
    StatusChangeGate idle(idleLife);
    int leaves = 0;
    idle.close([&] { ++leaves; });
    EXPECT_EQ(leaves, 1);

    // The change itself left the page (its own close) before the waiting tap went.
    PageLife life(timers);
    StatusChangeGate gate(life);
    int late = 0;
    auto running = std::make_optional(gate.hold());
    gate.close([&] { ++late; });
    life.end();
    running.reset();
    settle();
    EXPECT_EQ(late, 0);
}

} // namespace
} // namespace vm::test
