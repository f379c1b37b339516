#pragma once
// Fixture of the tests of the application's controls over the stores: the
// document store on a real database file, the session's lists held by the
// test, a Russian interface.

#include "data/documents/documents_test_support.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "indicator/coro_outcome.h"
#include "ui/router/page_life.h"
#include "ui/widget/session_lists.h"
#include "unowned.h"
#include "vorn_widgets/core/completion.h"

#include <QLocale>
#include <QTest>

#include <memory>

namespace vm::test {

class ControlsTest : public DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
        SettingsStoreLinks links;
        links.repository = unowned<SettingsRepository>(settings);
        settingsStore = std::make_shared<SettingsStore>(links);
        docs = std::make_shared<WpDocsStore>(settingsStore, unowned<WpCollectionsRepository>(*repo),
                                             unowned<const Clock>(clock));
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        DocumentsTest::TearDown();
    }

    // Done, and ended by nothing but the close of its page or journal.
    static bool endedWithItsPage(const Outcome<bool> &o)
    {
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

    // A short send that ends when the test completes `mayEnd`; `sends` counts its starts.
    static std::function<QCoro::Task<bool>()> heldSend(vw::Completion<bool> &mayEnd, int &sends)
    {
        return [&mayEnd, &sends] {
            ++sends;
            return [](vw::Completion<bool> &held) -> QCoro::Task<bool> { co_return co_await held; }(mayEnd);
        };
    }

    // Saves the journal's edited status while its send is held, closes the
    // journal and lets the send end: the save ends with the journal, and
    // `told` (the browser told of the saved parent) does not move after the close.
    template <typename Journal>
    void closeDuringStatusSend(std::unique_ptr<Journal> journal, vw::Completion<bool> &sendMayEnd, const int &told)
    {
        auto saving = startVoid(journal->onSaveStatusTap());
        EXPECT_EQ(told, 1) << "the saved status reaches the browser before the send";
        journal.reset();
        sendMayEnd.complete(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return saving->done; }, 5000));
        EXPECT_TRUE(endedWithItsPage(*saving));
        EXPECT_EQ(told, 1) << "a closed journal reads nothing again";
    }

    // Runs a task to its end (the fakes answer at once or from the event loop).
    template <typename T>
    std::shared_ptr<Outcome<T>> run(QCoro::Task<T> task)
    {
        auto outcome = start(std::move(task));
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, 5000)) << "the task did not finish";
        if (outcome->failure)
            ADD_FAILURE() << "the task failed";
        return outcome;
    }
    void runVoid(QCoro::Task<> task)
    {
        auto outcome = startVoid(std::move(task));
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, 5000)) << "the task did not finish";
        if (outcome->failure)
            ADD_FAILURE() << "the task failed";
    }

    void signIn(bool admin, bool support)
    {
        PersonModel user;
        user.id = 1;
        user.userId = 1001;
        user.name = QStringLiteral("Иванов");
        user.signAdmin = admin;
        user.signSupport = support;
        lists.currentUser.set(user);
    }

public:
    // Public so that the lambdas of a table of cases can arrange them.
    std::shared_ptr<SettingsStore> settingsStore;
    std::shared_ptr<WpDocsStore> docs;
    OwnedSessionLists lists;
};

} // namespace vm::test
