#pragma once
// A close tapped on the status panel of a page whose confirmations are held:
// the question cancelled, then accepted.

#include "indicator/coro_outcome.h"
#include "page_doubles.h"
#include "ui/widget/app_docs_status_panel.h"

#include <gtest/gtest.h>
#include <QTest>

#include <algorithm>
#include <functional>

namespace vm::test {

struct StatusCloseCheck {
    DocStatusOperations operation;
    DocStatuses before;
    // Starts the page's status change; what it returns tells when it is done.
    std::function<std::function<bool()>(DocStatuses, DocStatuses)> start;
    std::function<DocStatuses()> stored;
    // Whether the accepted close must be stored (a page whose checks may
    // refuse it only has to show what it stored).
    bool acceptedIsStored = true;
};

// The `start` of a page whose status change is its task `onStatusChanged`.
template <typename Page>
std::function<std::function<bool()>(DocStatuses, DocStatuses)> startsStatusChange(Page &page)
{
    return [&page](DocStatuses from, DocStatuses to) -> std::function<bool()> {
        return [change = startVoid(page.onStatusChanged(from, to))] { return change->done; };
    };
}

// While the question is open, after "ОТМЕНА" and after "ПРИНЯТЬ" the page
// shows the status its document has stored, and never one it has not.
inline void expectStatusShownOnlyOnceStored(Obs<DocStatuses> &status, RecordingPageDialogs &dialogs,
                                            const StatusCloseCheck &check, int limitMs)
{
    std::vector<DocStatuses> shown;
    auto watch = status.subscribe([&](const DocStatuses &s) { shown.push_back(s); });
    dialogs.holdConfirms = true;
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "accepted" : "cancelled");
        shown.clear();
        std::function<bool()> done;
        status_panel::tap(status, check.operation,
                          [&](DocStatuses from, DocStatuses to) { done = check.start(from, to); });
        ASSERT_TRUE(done);
        ASSERT_EQ(dialogs.heldCount(), 1u);
        EXPECT_EQ(status.value(), check.before) << "the question is open, nothing is shown changed yet";
        EXPECT_EQ(check.stored(), check.before) << "the question is open, nothing is stored yet";
        dialogs.answerHeld(yes);
        ASSERT_TRUE(QTest::qWaitFor(done, limitMs));
        const DocStatuses stored = check.stored();
        EXPECT_EQ(status.value(), stored) << "a close its checks refused is not shown either";
        if (!yes || check.acceptedIsStored) {
            EXPECT_EQ(stored, yes ? DocStatuses::closed : check.before);
            EXPECT_EQ(std::count(shown.begin(), shown.end(), DocStatuses::closed), yes ? 1 : 0)
                << "the page never showed a status it had not stored";
        }
    }
}

// The close accepted while the database refuses the write (a trigger that
// `refuseWrites` installs): the failure reaches whoever started the change,
// and the page shows the status its document still has stored, never the one
// it could not store.
template <typename Page>
void expectARefusedCloseShowsTheStoredStatus(Page &page, Obs<DocStatuses> &status, RecordingPageDialogs &dialogs,
                                             const StatusCloseCheck &check, const std::function<void()> &refuseWrites,
                                             int limitMs)
{
    refuseWrites();
    dialogs.holdConfirms = true;
    std::shared_ptr<Outcome<bool>> change;
    status_panel::tap(status, check.operation,
                      [&](DocStatuses from, DocStatuses to) { change = startVoid(page.onStatusChanged(from, to)); });
    ASSERT_TRUE(change);
    ASSERT_EQ(dialogs.heldCount(), 1u);
    dialogs.answerHeld(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return change->done; }, limitMs));
    EXPECT_TRUE(change->failure) << "the refused write is not taken for a stored close";
    EXPECT_EQ(check.stored(), check.before) << "the write was refused";
    EXPECT_EQ(status.value(), check.before) << "the page shows the status it has stored";
    dialogs.holdConfirms = false;
}

} // namespace vm::test
