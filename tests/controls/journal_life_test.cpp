// The journals of an opened parent (a shipment order, a harvest registry)
// over their page life: a journal closed while it waits ends quietly and
// touches nothing after; and the shipment journal's second weighing.

#include "controls_test_support.h"
#include "journal_dialog_log.h"

#include "domain/model/docs/outcome_model.h"
#include "domain/model/registry/hreestr_model.h"
#include "domain/model/registry/outcome_task_model.h"
#include "ui/page/browser/components/docs_hreestr/docs_hreestr_controller.h"
#include "ui/page/browser/components/docs_outcome/docs_outcome_controller.h"
#include "ui/page/doc_core/page_life.h"
#include "vorn_widgets/core/completion.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// The site the journal is opened for. An order that leaves it gives outgoing shipments; an order
// with no sending site that ends at it gives incoming ones.
constexpr qint64 kLifeSite = 2;
constexpr qint64 kLifeOtherSite = 1;

class JournalLifeTest : public ControlsTest {
protected:
    // The journals get the signed-in person and the current site through `session.view()`, so both
    // are set before a test builds a controller.
    void SetUp() override
    {
        ControlsTest::SetUp();
        PersonModel user;
        user.id = 7;
        user.userId = 1007;
        user.signDocs = true;
        session.currentUser.set(user);
        ZskModel zsk;
        zsk.id = kLifeSite;
        session.currentZsk.set(zsk);
    }

    // Stores an order in work and returns it with its new row id, which shipments then name in
    // `taskLocalId`. An empty `from` stands for a receipt from outside.
    OutcomeTaskModel order(std::optional<qint64> from, std::optional<qint64> to)
    {
        OutcomeTaskModel t;
        t.docDate = DateTime::fromParts(2024, 5, 10, 8);
        t.zskFromId = from;
        t.zskToId = to;
        t.status = DocStatuses::inWork;
        t.id = repo->addDocOutcomeTask(t);
        return t;
    }

    OutcomeJournalLinks outcomeLinks()
    {
        OutcomeJournalLinks l;
        l.session = session.view();
        l.docs = docs;
        l.settings = settingsStore;
        l.clock = unowned<const Clock>(clock);
        l.zskId = kLifeSite;
        l.dialogs = log.dialogs();
        // This send ends at once, so a weighing that calls it finishes without help from the test.
        // `sends` is shared by the tests' links, and those that loop over cases set it back to
        // zero.
        l.shortSend = [this]() -> QCoro::Task<bool> {
            ++sends;
            co_return true;
        };
        return l;
    }

    // A send that ends when the test lets it.
    std::function<QCoro::Task<bool>()> slowSend()
    {
        return [this]() {
            ++sends;
            // The inner coroutine takes the completion as a parameter and captures nothing. It can
            // therefore go on waiting after the journal, and the copy of this function the journal
            // owned, are destroyed; a captured variable would be read from a dead closure.
            return [](vw::Completion<bool> &mayEnd) -> QCoro::Task<bool> { co_return co_await mayEnd; }(sendMayEnd);
        };
    }

    // Done, and ended by nothing but its journal's close.
    static bool endedWithItsJournal(const Outcome<bool> &o)
    {
        // A task still running has not ended. A finished one passes with no failure or with
        // `PageClosed`; rethrowing the stored exception is how its type is told, and another type
        // gives false.
        if (!o.done)
            return false;
        if (!o.failure)
            return true;
        try {
            std::rethrow_exception(o.failure);
        } catch (const PageClosed &) {
            return true;
        } catch (...) {
            return false;
        }
    }

    OwnedJournalSession session;
    JournalDialogLog log;
    int sends = 0;
    vw::Completion<bool> sendMayEnd;
};

TEST_F(JournalLifeTest, aShipmentJournalClosedDuringASlowReadEndsQuietly)
{
    const OutcomeTaskModel task = order(kLifeSite, kLifeOtherSite);
    vw::Completion<bool> readMayEnd;
    int reads = 0;
    OutcomeJournalLinks l = outcomeLinks();
    // The read's coroutine keeps what it needs: the journal's copy of this
    // function goes with the journal.
    l.readShipments = [&](qint64 id) {
        ++reads;
        return [](vw::Completion<bool> &mayEnd, WpCollectionsRepository &r, qint64 order)
                   -> QCoro::Task<QList<OutcomeModel>> {
            co_await mayEnd;
            co_return r.getDocOutcomeListFromRno(order);
        }(readMayEnd, *repo, id);
    };
    auto journal = std::make_unique<DocsOutcomeController>(l, task);
    auto reading = startVoid(journal->reload());
    ASSERT_EQ(reads, 1);
    // The journal is destroyed while its read is suspended, and only then is the read released.
    // The read resumes and hands its list to a reload whose controller is gone, and that reload
    // has to stop without using it.
    journal.reset();
    readMayEnd.complete(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reading->done; }, 5000));
    EXPECT_TRUE(endedWithItsJournal(*reading));
}

TEST_F(JournalLifeTest, aParentsJournalClosedDuringTheSendOfItsStatusTellsTheBrowserNothingMore)
{
    struct Case {
        const char *name;
        bool harvest;
    } cases[] = {{"shipment order", false}, {"harvest registry", true}};
    for (const Case &c : cases) {
        sends = 0;
        // The completion of the previous case has already ended, so a send waiting on it would not
        // wait. A new one holds the next case's send again.
        sendMayEnd = vw::Completion<bool>();
        int told = 0;
        std::shared_ptr<Outcome<bool>> saving;
        // Holds either controller without naming its type. `j` ends with its block, so the reset
        // further down gives up the test's last reference and destroys the journal.
        std::shared_ptr<void> journal;
        if (!c.harvest) {
            OutcomeJournalLinks l = outcomeLinks();
            l.shortSend = slowSend();
            l.setOpenedOrder = [&](const OutcomeTaskModel &) { ++told; };
            auto j = std::make_shared<DocsOutcomeController>(l, order(kLifeSite, kLifeOtherSite));
            // The new order has no shipments, so no open one stands in the way of closing it, and
            // the save that follows has a changed status to write.
            ASSERT_TRUE(j->selectStatus(DocStatuses::closed)) << c.name;
            saving = startVoid(j->onSaveStatusTap());
            journal = j;
        } else {
            HreestrModel r;
            r.zskId = kLifeSite;
            r.whiftDate = DateTime::fromParts(2024, 5, 10);
            r.status = DocStatuses::inWork;
            r.id = repo->addDocHreestr(r);
            HarvestJournalLinks l;
            l.session = session.view();
            l.docs = docs;
            l.settings = settingsStore;
            l.dialogs = log.dialogs();
            l.shortSend = slowSend();
            l.setOpenedReestr = [&](std::optional<HreestrModel>) { ++told; };
            auto j = std::make_shared<DocsHreestrController>(l, r);
            j->flow.status.set(DocStatuses::closed);
            saving = startVoid(j->onSaveStatusTap());
            journal = j;
        }
        EXPECT_EQ(sends, 1) << c.name;
        EXPECT_EQ(told, 1) << c.name << ": the saved status reaches the browser before the send";
        journal.reset();
        sendMayEnd.complete(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return saving->done; }, 5000)) << c.name;
        EXPECT_TRUE(endedWithItsJournal(*saving)) << c.name;
        // The count was already 1 before the send was released. A second call here would mean the
        // resumed save went on to publish the document after its journal was gone.
        EXPECT_EQ(told, 1) << c.name << ": a closed journal reads nothing again";
    }
}

TEST_F(JournalLifeTest, theSecondWeighingOfAShipmentRecordsTheWeightAndClosesOnlyWithBothWeights)
{
    struct Case {
        const char *name;
        bool outgoing;            // gross weighed second; else tare
        bool close;
        bool otherKnown;          // the first weight is there
        bool closed;
        QString warning;          // the dialog shown, empty: none
    } cases[] = {
        {"outgoing, weight only", true, false, true, false, {}},
        {"outgoing, closing", true, true, true, true, {}},
        {"outgoing, closing without tare", true, true, false, false,
         QStringLiteral("warn:Внимание!|Для завершения:\r\nВнесите «Тара» вес и произведите закрытие документа в ручную!")},
        {"incoming, closing", false, true, true, true, {}},
        {"incoming, closing without gross", false, true, false, false,
         QStringLiteral("warn:Внимание!|Для завершения:\r\nВнесите «Брутто» вес и произведите закрытие документа в ручную!")},
    };
    for (const Case &c : cases) {
        log.shown.clear();
        sends = 0;
        const OutcomeTaskModel task = c.outgoing ? order(kLifeSite, kLifeOtherSite) : order(std::nullopt, kLifeSite);
        OutcomeModel m;
        m.taskLocalId = task.id;
        m.zskFromId = task.zskFromId;
        m.zskToId = task.zskToId;
        m.status = DocStatuses::inWork;
        m.docPref = QStringLiteral("ОТ");
        m.docNum = 1;
        m.docDate = DateTime::fromParts(2024, 5, 10, 9);
        // Fills the weight that is not being taken now: tare for an outgoing shipment, gross for
        // an incoming one. When it is left empty, a request to close still stores the new weight,
        // but the shipment stays in work and a warning names the missing weight.
        if (c.otherKnown)
            (c.outgoing ? m.tara : m.brutto) = 15000.0;
        const qint64 id = repo->addDocOutcome(m);
        DocsOutcomeController journal(outcomeLinks(), task);
        ReverseWeighingResult r;
        r.weight = c.outgoing ? 52000 : 14000;
        r.weightAuto = r.weight;
        r.netto = 37000;
        r.date = DateTime::fromParts(2024, 5, 10, 11);
        r.closeDocument = c.close;
        runVoid(journal.onReverseWeighingTap(id, 1, r));
        const std::optional<OutcomeModel> saved = repo->getDocOutcome(id);
        ASSERT_TRUE(saved) << c.name;
        EXPECT_EQ(c.outgoing ? saved->brutto : saved->tara, std::optional<double>(r.weight)) << c.name;
        EXPECT_EQ(c.outgoing ? saved->bruttoInputType : saved->taraInputType, InputType::automatic) << c.name;
        EXPECT_EQ(saved->status == DocStatuses::closed, c.closed) << c.name;
        EXPECT_EQ(sends, c.closed ? 1 : 0) << c.name << ": a closed shipment is sent";
        EXPECT_EQ(log.shown, c.warning.isEmpty() ? QStringList{} : QStringList{c.warning}) << c.name;
        // The controller is built without a first reload, so the one counted here is the
        // weighing's own.
        EXPECT_EQ(journal.reloadCount(), 1) << c.name << ": the journal reads the order again";
    }
}

TEST_F(JournalLifeTest, aPageLifeCallbackRunsWhileThePageLivesAndNeverAfter)
{
    QtTimerFactory timers;
    auto life = std::make_unique<PageLife>(timers);
    int calls = 0;
    const std::function<void()> refresh = life->callback([&] { ++calls; });
    refresh();
    EXPECT_EQ(calls, 1);
    life->end();
    refresh();
    EXPECT_EQ(calls, 1) << "an ended page";
    // The first page was ended by a call and still existed; this one is destroyed without that
    // call. The wrapped function outlives both and has to find out for itself that its page is
    // gone, so the count stays at 1.
    auto gone = std::make_unique<PageLife>(timers);
    const std::function<void()> late = gone->callback([&] { ++calls; });
    gone.reset();
    late();
    EXPECT_EQ(calls, 1) << "a page no longer there";
}

} // namespace
} // namespace vm::test
