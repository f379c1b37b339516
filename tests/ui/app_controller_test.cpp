// The application controller under QCoreApplication rules: the scheduler on
// fake time, the progress notices and the button lock, the support reminder.

#include "ui/app_controller.h"
#include "ui/app_frame.h"
#include "ui/page/browser/browser_page.h"
#include "ui/router/navigator.h"
#include "ui/widget/sync_notice.h"

#include "domain/store/settings/settings_store.h"
#include "fake_time.h"
#include "indicator/coro_outcome.h"
#include "memory_settings_repository.h"
#include "unowned.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/core/completion.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

namespace vm::test {
namespace {

// The session store's side as the scheduler sees it. Controls: the two
// observables, `fail` (the operation named fails), `runs` (what ran, in order).
struct FakeSchedulerSession {
    // The tests play the session store through these observables. The progress values start at
    // 100, the value at which a run's notice closes, so a fresh controller has nothing to show
    // until a test sets 1.
    Obs<bool> isLoggedIn{false};
    Obs<std::optional<PersonModel>> currentUser;
    Obs<int> collsProgress{100}, sendProgress{100}, loadProgress{100};
    Obs<std::exception_ptr> collsException, sendException, loadException;
    bool hideSendMessage = false;
    QStringList runs;
    QString fail;

    // The name goes into `runs` before the check against `fail`, so a step that throws still
    // counts as started. It is taken by value because the coroutine frame must own its copy. The
    // fake step stores no time of its run: a step that was due stays due until a test changes its
    // timestamp.
    QCoro::Task<> record(QString name)
    {
        runs << name;
        if (name == fail)
            throw std::runtime_error("failed: " + name.toStdString());
        co_return;
    }
};

// Nothing is scheduled by the fixture itself: a test calls make(), usually signIn(), then moves
// the clock or the stored times and reads what tick() returns. A change made straight in `repo`
// needs reloadSettings() afterwards.
class AppControllerTest : public ::testing::Test {
protected:
    // Every stored time starts at the clock's present, so no step is due at first. A test makes
    // one due by moving the clock on or by putting a stored time back.
    void SetUp() override
    {
        clock = std::make_shared<FakeClock>(DateTime::fromParts(2026, 12, 17, 10));
        // The factory gets a plain pointer to the clock. `clock` is declared before `timers`, so
        // the fixture releases it later.
        timers = std::make_shared<FakeTimerFactory>(clock.get());
        repo = std::make_shared<MemorySettingsRepository>();
        repo->m_global.collectionsSyncTimestamp = clock->now();
        repo->m_global.docsSyncTimestamp = clock->now();
        repo->m_global.docsBaseSyncTimestamp = clock->now();
        repo->m_global.docsBaseFullSyncTimestamp = clock->now();
        repo->m_global.loginTimestamp = clock->now();
        // Long enough for the tests that move a day on; the session test sets its own.
        repo->m_global.sessionMaxLength = 1000;
        settings = std::make_shared<SettingsStore>(SettingsStoreLinks{.repository = repo});
        reloadSettings();
    }

    // Waits until the store has read the repository again. Tests write to repo->m_global and
    // repo->m_connection directly, and the controller reads the settings through the store, so the
    // edit and this call belong together.
    void reloadSettings() { QCoro::waitFor(settings->realoadSettings({.all = true})); }

    // Builds the controller over the fixture's fakes. The fixture keeps ownership, so the returned
    // reference holds until `controller` is reset or make() is called again. The links carry
    // addresses of fixture members and lambdas that capture `this`, so the controller must not
    // outlive the fixture.
    AppController &make()
    {
        AppControllerLinks l;
        l.settings = settings;
        l.clock = clock;
        l.timers = timers;
        l.isLoggedIn = &session.isLoggedIn;
        l.currentUser = &session.currentUser;
        // This is a plain lambda, not a coroutine: the signed-in flag drops during the call
        // itself, before the task is handed back, and the observers of the flag run then.
        l.logout = [this]() -> QCoro::Task<> {
            session.isLoggedIn.set(false);
            return session.record(QStringLiteral("logout"));
        };
        l.collectionsSynchronize = [this] { return session.record(QStringLiteral("colls")); };
        l.docsLongtermSendingSynchronize = [this] { return session.record(QStringLiteral("send")); };
        // The two downloads share one link, so the flag is turned into two names. That is how the
        // tests tell a full download from an incremental one.
        l.docsBaseSynchronize = [this](bool full) { return session.record(full ? QStringLiteral("full") : QStringLiteral("docs")); };
        l.collections = {&session.collsProgress, &session.collsException};
        l.docsSend = {&session.sendProgress, &session.sendException};
        l.docsLoad = {&session.loadProgress, &session.loadException};
        l.docsSendHidesMessage = [this] { return session.hideSendMessage; };
        l.lastError = &lastError;
        l.buttonLock = &buttonLock;
        l.openPageFrames = [this] { return openFrames; };
        l.clearTapHook = [this] { tapHookCleared = true; };
        l.setSupportSign = [this](bool on) { supportSign = on; };
        l.showLogin = [this] { ++loginShown; };
        l.showError = [this](std::exception_ptr) -> QCoro::Task<> {
            ++errorsShown;
            co_return;
        };
        // The number is written into the text, so one comparison covers both the record and its
        // number. A missing number would read as "#-1".
        l.showLogRecord = [this](SysLogModel record, std::optional<qint64> number) -> QCoro::Task<> {
            shownRecords << record.message + QStringLiteral(" #") + QString::number(number.value_or(-1));
            co_return;
        };
        // The count goes up before the wait, so a reminder is counted when it opens. The coroutine
        // then stays suspended until a test completes `reminderClosed`, which plays the user
        // closing the dialog.
        l.showSupportReminder = [this]() -> QCoro::Task<> {
            ++remindersShown;
            co_await reminderClosed;
        };
        controller = std::make_unique<AppController>(std::move(l));
        return *controller;
    }

    // The person is set before the flag, so whoever reacts to the sign-in already finds the
    // current user.
    void signIn(PersonModel person = {.id = 1, .name = QStringLiteral("Иванов")})
    {
        session.currentUser.set(person);
        session.isLoggedIn.set(true);
    }

    // One tick at the clock's time, run to its end.
    QStringList tick()
    {
        // The list is emptied first, so the result holds this tick's steps alone. The fake steps
        // end without suspending, which is why the callback must be done as soon as it was
        // started.
        session.runs.clear();
        auto out = startVoid(controller->timerCallback());
        EXPECT_TRUE(out->done);
        return session.runs;
    }

    // The factor is widened before the multiplication: in a 32-bit int the milliseconds would
    // overflow from 35792 minutes on.
    void advanceMinutes(int minutes) { clock->advanceMs(qint64(minutes) * 60 * 1000); }

    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<FakeTimerFactory> timers;
    std::shared_ptr<MemorySettingsRepository> repo;
    std::shared_ptr<SettingsStore> settings;
    FakeSchedulerSession session;
    Obs<std::optional<SysLogModel>> lastError;
    Obs<bool> buttonLock{false};
    int openFrames = 0;
    // This flag and `supportSign` start at the opposite of what a sign-out leaves, so the sign-out
    // test can see that both links were called.
    bool tapHookCleared = false;
    bool supportSign = true;
    int loginShown = 0;
    int errorsShown = 0;
    int remindersShown = 0;
    vw::Completion<bool> reminderClosed;
    QStringList shownRecords;
    // Declared last and therefore destroyed first, while the observables and the lock it points to
    // still exist.
    std::unique_ptr<AppController> controller;
};

// A day and one minute puts the stored times 86460 seconds back, 60 more than the daily period of
// 86400, so the steps are due throughout and the last press alone decides between the two ticks.
TEST_F(AppControllerTest, recentButtonPress_holdsTheTickOff_andAfterTheDelayEveryDueStepRuns)
{
    make();
    signIn();
    // Everything last ran a day ago.
    advanceMinutes(24 * 60 + 1);
    // The delay is 300 seconds: a press 240 seconds old holds the tick off, one 360 seconds old no
    // longer does.
    controller->lastActivity = clock->now().addSeconds(-4 * 60);
    EXPECT_TRUE(tick().isEmpty());

    controller->lastActivity = clock->now().addSeconds(-6 * 60);
    EXPECT_EQ(tick(), (QStringList{QStringLiteral("colls"), QStringLiteral("send"), QStringLiteral("full")}));
}

// The browser page counts every button press as the user's activity. The
// process-wide hook it sets must not outlive it: a press afterwards (another
// page, or after the controller of the scheduler went) touches nothing gone.
TEST_F(AppControllerTest, buttonPressesCountAsActivityOnlyWhileTheBrowserPageIsOpen)
{
    AppController &app = make();
    Services services;
    // The fixture's unique_ptr stays the owner. That is why the services are cleared below before
    // the controller is reset: no entry is left pointing at a destroyed object.
    services.put<AppController>(unowned(app));
    services.put<Clock>(clock);
    PageRegistry pages;
    Navigator navigator(services, pages);
    // Does what a pressed button does with the hook. An empty function means that no hook is set,
    // and calling it would throw std::bad_function_call.
    const auto press = [] {
        if (const std::function<void()> &hook = vw::AppButton::tapHook())
            hook();
    };
    {
        // The page lives for this block alone, so the hook it sets has to be gone at the closing
        // brace.
        BrowserPageController page(services, navigator);
        press();
        EXPECT_EQ(app.lastActivity, clock->now());
    }
    // The stamp of the first press is removed, otherwise it would pass for one left by the press
    // after the closing.
    app.lastActivity.reset();
    press();
    EXPECT_FALSE(app.lastActivity) << "the closed page's presses count no more";
    services.clear();
    controller.reset();
    press();   // the sanitizer build reads a touch of the gone controller
    // The hook belongs to the whole process, so it is emptied for the tests that run after this
    // one.
    vw::AppButton::setTapHook({});
}

// Pins the edge of the delay: an age of exactly 300 seconds still holds the tick off, and one
// microsecond more lets it run.
TEST_F(AppControllerTest, pressExactlyTheDelayAgo_stillHoldsOff)
{
    make();
    signIn();
    advanceMinutes(24 * 60 + 1);
    controller->lastActivity = clock->now().addSeconds(-300);
    EXPECT_TRUE(tick().isEmpty());
    controller->lastActivity = clock->now().addSeconds(-300).addMicroseconds(-1);
    EXPECT_FALSE(tick().isEmpty());
}

// No press is recorded here, so the open frame is the one thing that can hold the tick off. The
// frame stays open for the second tick, and the changed setting makes the difference.
TEST_F(AppControllerTest, openPageFrame_holdsOffOnlyWhileTheSettingAsksForIt)
{
    make();
    signIn();
    advanceMinutes(24 * 60 + 1);
    openFrames = 1;
    EXPECT_TRUE(tick().isEmpty());
    repo->m_connection.syncDelayWhenDocumentIsOpen = false;
    reloadSettings();
    EXPECT_FALSE(tick().isEmpty());
}

// Both downloads are overdue by the same stored time, so the result shows which one is chosen and
// not merely which is due.
TEST_F(AppControllerTest, fullAndIncrementalBothDue_onlyTheFullDownloadRuns)
{
    make();
    signIn();
    advanceMinutes(24 * 60 + 1);
    const QStringList runs = tick();
    EXPECT_TRUE(runs.contains(QStringLiteral("full")));
    EXPECT_FALSE(runs.contains(QStringLiteral("docs")));
}

// A missing time counts as due. The other stored times equal the clock's present, so the full
// download runs alone. The time is still missing at the second tick, where the manual setting
// keeps the step from running.
TEST_F(AppControllerTest, noStoredFullDownload_runsAtTheFirstTick_unlessManual)
{
    repo->m_global.docsBaseFullSyncTimestamp = std::nullopt;
    reloadSettings();
    make();
    signIn();
    EXPECT_EQ(tick(), QStringList{QStringLiteral("full")});

    repo->m_connection.docsBaseFullSyncPeriodicity = Periodicity::manually;
    reloadSettings();
    EXPECT_TRUE(tick().isEmpty());
}

TEST_F(AppControllerTest, differenceExactlyThePeriod_doesNotStartTheStep_theNextTickDoes)
{
    make();
    signIn();
    // Incremental download every 15 minutes.
    advanceMinutes(15);
    // Exactly 900 seconds have passed. The comparison is strict, so a difference equal to the
    // period is not yet due.
    EXPECT_TRUE(tick().isEmpty());
    // One timer interval later the difference is 930 seconds, and the step starts.
    clock->advanceMs(30 * 1000);
    EXPECT_EQ(tick(), QStringList{QStringLiteral("docs")});
}

// Walks through the periods with the clock standing still and moves the stored time instead. With
// hour3, for example, 10800 seconds back must not start the step and 10801 seconds back must.
TEST_F(AppControllerTest, eachPeriodicity_startsJustAfterItsPeriod)
{
    const struct {
        Periodicity periodicity;
        qint64 seconds;
    } rows[] = {{Periodicity::daily, 86400}, {Periodicity::hour3, 10800}, {Periodicity::min15, 900},
                {Periodicity::min5, 300},    {Periodicity::min1, 60},     {Periodicity::sec30, 30}};
    make();
    signIn();
    for (const auto &row : rows) {
        repo->m_global.collectionsSyncTimestamp = clock->now().addSeconds(-row.seconds);
        repo->m_connection.collsSyncPeriodicity = row.periodicity;
        reloadSettings();
        // Only the presence of "colls" is asked for, so the test does not depend on what the other
        // steps do.
        EXPECT_FALSE(tick().contains(QStringLiteral("colls"))) << row.seconds;
        repo->m_global.collectionsSyncTimestamp = clock->now().addSeconds(-row.seconds - 1);
        reloadSettings();
        EXPECT_TRUE(tick().contains(QStringLiteral("colls"))) << row.seconds;
    }
    repo->m_connection.collsSyncPeriodicity = Periodicity::manually;
    // A time decades back would be due under any of the periods above, so a tick without the step
    // is the work of the manual setting.
    repo->m_global.collectionsSyncTimestamp = DateTime::fromParts(1969);
    reloadSettings();
    EXPECT_FALSE(tick().contains(QStringLiteral("colls")));
}

// The age of the session is cut to whole minutes before it is compared with the limit, which is
// stored in hours and counts as 12 * 60 = 720 minutes here.
TEST_F(AppControllerTest, sessionLength_countsWholeMinutes_thenSignsOutAndShowsTheSignIn)
{
    make();
    signIn({.id = 1, .signSupport = true});
    // The press stays younger than the delay of 300 seconds at both ticks, so the test also shows
    // that recent activity does not put off the end of the session.
    controller->lastActivity = clock->now();
    // 12 hours and 30 seconds: 720 whole minutes, not more than 720.
    repo->m_global.sessionMaxLength = 12;
    repo->m_global.loginTimestamp = clock->now().addSeconds(-(12 * 3600 + 30));
    reloadSettings();
    tick();
    EXPECT_EQ(loginShown, 0);
    EXPECT_TRUE(session.isLoggedIn.value());

    // The session is now 43290 seconds old, 721 whole minutes, which is more than 720.
    clock->advanceMs(60 * 1000);
    const QStringList runs = tick();
    // The logout is all that runs: the tick that ends the session starts no synchronization step.
    EXPECT_EQ(runs, QStringList{QStringLiteral("logout")});
    EXPECT_EQ(loginShown, 1);
    EXPECT_TRUE(tapHookCleared);
    EXPECT_FALSE(controller->lastActivity);
    EXPECT_FALSE(supportSign);
    EXPECT_FALSE(controller->isSupportReminderArmed());
}

// The steps are a day overdue, as in the tests where they run, and the missing sign-in is the
// difference.
TEST_F(AppControllerTest, nobodySignedIn_startsNothing)
{
    make();
    advanceMinutes(24 * 60 + 1);
    EXPECT_TRUE(tick().isEmpty());
}

TEST_F(AppControllerTest, runTimer_ticksAtOnceThenEveryThirtySeconds_andOnlyOnce)
{
    make();
    signIn();
    // With a period of 30 seconds and a stored time in 1969, which the fake step never updates,
    // the step is due at each tick. The number of its runs is then the number of ticks.
    repo->m_connection.collsSyncPeriodicity = Periodicity::sec30;
    repo->m_global.collectionsSyncTimestamp = DateTime::fromParts(1969);
    reloadSettings();
    auto first = startVoid(controller->runTimer());
    ASSERT_TRUE(first->done);
    EXPECT_EQ(session.runs.count(QStringLiteral("colls")), 1);
    EXPECT_TRUE(controller->isTimerRunning());
    // The second call must neither tick nor add a timer. A second timer would show below, where
    // the count goes up by one per interval.
    auto second = startVoid(controller->runTimer());
    EXPECT_TRUE(second->done);
    EXPECT_EQ(session.runs.count(QStringLiteral("colls")), 1);

    timers->advanceMs(AppController::kTickMs);
    EXPECT_EQ(session.runs.count(QStringLiteral("colls")), 2);
    timers->advanceMs(AppController::kTickMs);
    EXPECT_EQ(session.runs.count(QStringLiteral("colls")), 3);
}

// This computer's clock came back from hours ahead: a stored time of a step
// lies ahead of it. When the step last ran is not known then: the program's
// first tick, at once, runs it (not some hours later, once the clock has
// caught up), each step alone and all of them together; a step switched to
// manual still never runs by itself.
TEST_F(AppControllerTest, storedTimeAheadOfThisComputersClock_theStepRunsAtTheFirstTick)
{
    using G = GlobalSettingsModel;
    // Makes all four steps not due, so that the one time a row moves ahead is the only reason for
    // a run.
    const auto fresh = [this] {
        repo->m_global.collectionsSyncTimestamp = clock->now();
        repo->m_global.docsSyncTimestamp = clock->now();
        repo->m_global.docsBaseSyncTimestamp = clock->now();
        repo->m_global.docsBaseFullSyncTimestamp = clock->now();
    };
    // A row holds the name the fake step records, a setter for its stored time and the switch to
    // manual.
    const struct {
        const char *step;
        std::function<void(G &, DateTime)> ahead;
        std::function<void(ConnectionSettingsModel &)> manual;
    } rows[] = {
        {"colls", [](G &g, DateTime t) { g.collectionsSyncTimestamp = t; },
         [](ConnectionSettingsModel &c) { c.collsSyncPeriodicity = Periodicity::manually; }},
        {"send", [](G &g, DateTime t) { g.docsSyncTimestamp = t; },
         [](ConnectionSettingsModel &c) { c.docsLongtermSendPeriodicity = Periodicity::manually; }},
        {"full", [](G &g, DateTime t) { g.docsBaseFullSyncTimestamp = t; },
         [](ConnectionSettingsModel &c) { c.docsBaseFullSyncPeriodicity = Periodicity::manually; }},
        {"docs", [](G &g, DateTime t) { g.docsBaseSyncTimestamp = t; },
         [](ConnectionSettingsModel &c) { c.docsBaseSyncPeriodicity = Periodicity::manually; }},
    };
    make();
    signIn();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.step);
        // One second and fifteen hours: the size of the lead must not matter.
        for (const qint64 seconds : {1LL, 15LL * 3600}) {
            fresh();
            row.ahead(repo->m_global, clock->now().addSeconds(seconds));
            reloadSettings();
            EXPECT_EQ(tick(), QStringList{QString::fromLatin1(row.step)}) << seconds << " s ahead";
        }
        // The stored time is still fifteen hours ahead here, so the step would run if it were not
        // manual. The copy restores the connection settings, otherwise the steps of earlier rows
        // would stay manual for the later rows and for the joint start.
        const ConnectionSettingsModel before = repo->m_connection;
        row.manual(repo->m_connection);
        reloadSettings();
        EXPECT_TRUE(tick().isEmpty());
        repo->m_connection = before;
    }

    // All of them, as a start after the clock came back finds them.
    const DateTime ahead = clock->now().addSeconds(15 * 3600);
    for (const auto &row : rows)
        row.ahead(repo->m_global, ahead);
    reloadSettings();
    // runTimer() is started directly and not through tick(), so the steps of earlier ticks have to
    // be cleared by hand.
    session.runs.clear();
    auto first = startVoid(controller->runTimer());
    ASSERT_TRUE(first->done);
    // "docs" is missing although its time is ahead too: the full download takes its place.
    EXPECT_EQ(session.runs, (QStringList{QStringLiteral("colls"), QStringLiteral("send"), QStringLiteral("full")}));
}

TEST_F(AppControllerTest, failingStep_isShownWhenAsked_andTheNextStepsStillRun)
{
    make();
    signIn();
    advanceMinutes(24 * 60 + 1);
    session.fail = QStringLiteral("colls");
    // Set as an open notice would leave it. The check after the tick shows that the failure frees
    // the buttons.
    buttonLock.set(true);
    EXPECT_EQ(tick(), (QStringList{QStringLiteral("colls"), QStringLiteral("send"), QStringLiteral("full")}));
    EXPECT_EQ(errorsShown, 1);
    EXPECT_FALSE(buttonLock.value());

    // A failure the run kept as its error value is shown too.
    session.fail.clear();
    // Here no step throws. The exception lies in the observable, and the controller has to look
    // there after the run to report it.
    session.sendException.set(std::make_exception_ptr(std::runtime_error("kept")));
    advanceMinutes(24 * 60 + 1);
    tick();
    EXPECT_EQ(errorsShown, 2);

    // With the notification off, a step fails by throwing once more and the number of shown errors
    // stays at two.
    repo->m_connection.notifyError = false;
    reloadSettings();
    session.fail = QStringLiteral("colls");
    advanceMinutes(24 * 60 + 1);
    tick();
    EXPECT_EQ(errorsShown, 2);
}

// Nobody is signed in here: the notices follow the progress values alone.
TEST_F(AppControllerTest, progressNotices_openAtOne_followWithoutReopening_closeAtHundredOrFailure)
{
    make();
    session.loadProgress.set(1);
    EXPECT_EQ(controller->openNotice.value(), SyncNoticeKind::docsLoad);
    EXPECT_TRUE(buttonLock.value());
    int reopened = 0;
    // Counts the changes of the open notice after it opened. Zero after the move from 1 to 50
    // means that the notice was left in place.
    auto sub = controller->openNotice.subscribe([&](const auto &) { ++reopened; });
    session.loadProgress.set(50);
    EXPECT_EQ(reopened, 0);
    session.loadProgress.set(100);
    EXPECT_FALSE(controller->openNotice.value());
    EXPECT_FALSE(buttonLock.value());

    session.collsProgress.set(1);
    // A progress of -1 marks a failed run. It must close the notice and free the buttons just as
    // 100 does.
    session.collsProgress.set(-1);
    EXPECT_FALSE(controller->openNotice.value());
    EXPECT_FALSE(buttonLock.value());
}

TEST_F(AppControllerTest, noticeView_showsTheRunsTitleAndFollowsItsProgress_atTheBottomOfTheWindow)
{
    make();
    // The titles are compared as Russian text, so the language is fixed and not left to what an
    // earlier test chose.
    applyInterfaceLanguage(QStringLiteral("ru"));
    QWidget window;
    window.resize(1000, 700);
    window.show();
    // The notice is a child of the window and lives on the stack, so it has to be declared after
    // it: it is then destroyed first and the window does not try to delete it.
    SyncNotice notice(*controller, &window);
    EXPECT_FALSE(notice.isVisible());

    session.collsProgress.set(1);
    ASSERT_TRUE(notice.isVisible());
    EXPECT_EQ(notice.title(), QStringLiteral("Получение справочников (Не закрывайте приложение!)"));
    EXPECT_EQ(notice.progress(), 1);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1: with a height of
    // 700 and a margin of 16 it is 683.
    EXPECT_EQ(notice.geometry().bottom(), window.height() - 16 - 1);
    session.collsProgress.set(40);
    EXPECT_EQ(notice.progress(), 40);

    // Another run's notice takes the place; the bar follows that run only.
    session.loadProgress.set(1);
    EXPECT_EQ(notice.title(), QStringLiteral("Синхронизация документов с сервером (Не закрывайте приложение!)"));
    // The replaced run goes on, but its 90 must not reach the bar, which still shows the 1 of the
    // run that took the place.
    session.collsProgress.set(90);
    EXPECT_EQ(notice.progress(), 1);
    session.loadProgress.set(100);
    EXPECT_FALSE(notice.isVisible());
}

TEST_F(AppControllerTest, notice_staysUpAnHourAtMost_andThenFreesTheButtons)
{
    make();
    session.loadProgress.set(1);
    // One millisecond short of the limit the notice and the lock must still be there. The next
    // millisecond removes both.
    timers->advanceMs(AppController::kNoticeMaxMs - 1);
    EXPECT_EQ(controller->openNotice.value(), SyncNoticeKind::docsLoad);
    EXPECT_TRUE(buttonLock.value());
    timers->advanceMs(1);
    EXPECT_FALSE(controller->openNotice.value());
    EXPECT_FALSE(buttonLock.value());
    // The run ending later changes nothing; the next run's notice opens again.
    session.loadProgress.set(100);
    session.loadProgress.set(1);
    EXPECT_EQ(controller->openNotice.value(), SyncNoticeKind::docsLoad);
}

TEST_F(AppControllerTest, hiddenShortSend_showsNoNotice)
{
    make();
    session.hideSendMessage = true;
    session.sendProgress.set(1);
    EXPECT_FALSE(controller->openNotice.value());
    EXPECT_FALSE(buttonLock.value());
    session.hideSendMessage = false;
    // The notice opens at a progress of 1, so the run is ended and begun again for the changed
    // answer to take effect.
    session.sendProgress.set(100);
    session.sendProgress.set(1);
    EXPECT_EQ(controller->openNotice.value(), SyncNoticeKind::docsSend);
}

TEST_F(AppControllerTest, buttonsStayLocked_whileTheNoticeOfAnotherRunIsOpen)
{
    make();
    session.collsProgress.set(1);
    session.sendProgress.set(1);   // replaces the reference-data notice
    EXPECT_EQ(controller->openNotice.value(), SyncNoticeKind::docsSend);
    // The end of a replaced run must not close the notice of the other one or free the buttons:
    // the lock belongs to the run whose notice is open.
    session.collsProgress.set(100);   // its notice is already gone
    EXPECT_EQ(controller->openNotice.value(), SyncNoticeKind::docsSend);
    EXPECT_TRUE(buttonLock.value());
    session.sendProgress.set(100);
    EXPECT_FALSE(buttonLock.value());
}

TEST_F(AppControllerTest, lastError_opensTheDialogWithItsNumber_onlyForARecordWithAnError)
{
    make();
    // This record has no error text and must be passed over. The comparison with a one-entry list
    // below shows that it opened nothing.
    lastError.set(SysLogModel{.message = QStringLiteral("no error")});
    lastError.set(SysLogModel{.message = QStringLiteral("Unhandled"), .errorNumber = 2,
                              .error = QStringLiteral("boom")});
    EXPECT_EQ(shownRecords, QStringList{QStringLiteral("Unhandled #2")});
}

TEST_F(AppControllerTest, supportReminder_fiveMinutesAfterSignInAndAfterEachDismissal_notAfterSignOut)
{
    make();
    signIn({.id = 7, .signSupport = true});
    controller->supportCheck();
    // One millisecond before the interval is over nothing may show yet.
    timers->advanceMs(AppController::kSupportReminderMs - 1);
    EXPECT_EQ(remindersShown, 0);
    timers->advanceMs(1);
    EXPECT_EQ(remindersShown, 1);
    EXPECT_TRUE(controller->isSupportAlertShown());
    // While it is open no second one comes.
    timers->advanceMs(AppController::kSupportReminderMs);
    EXPECT_EQ(remindersShown, 1);

    reminderClosed.complete(false);
    // Lets a continuation queued on the event loop run before the flag is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->isSupportAlertShown());
    // supportCheck() is not called again here: the dismissal itself starts the next interval.
    timers->advanceMs(AppController::kSupportReminderMs);
    EXPECT_EQ(remindersShown, 2);

    // After the sign-out the check must not arm the reminder. Ten intervals pass to show that no
    // earlier timer is left either.
    session.isLoggedIn.set(false);
    controller->supportCheck();
    timers->advanceMs(10 * AppController::kSupportReminderMs);
    EXPECT_EQ(remindersShown, 2);
}

// The same call as in the test above, with the support sign off: nothing is armed, so there is no
// need to move the time.
TEST_F(AppControllerTest, ordinaryUser_getsNoReminder)
{
    make();
    signIn({.id = 8, .signSupport = false});
    controller->supportCheck();
    EXPECT_FALSE(controller->isSupportReminderArmed());
}

} // namespace
} // namespace vm::test
