// The welcome screen's pure texts (queue breakdown, load-time report), its
// warnings and administrators' log, and the refresh rows.

#include "browser_test_support.h"

#include "domain/enums/periodicity.h"
#include "domain/store/wp_store/wp_colls_loader.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "ui/page/browser/components/welcome/welcome_component_controller.h"
#include "ui/widget/sync_row/sync_row_controller.h"
#include "utils/http_error.h"
#include "vorn_widgets/core/completion.h"

namespace vm::test {
namespace {

// Turns pairs of kind index and count into single queue elements: {26, 3} gives three elements of
// kind 26. They keep the order of the pairs, so a case can queue kinds out of their display order.
QList<SendingQueueElementModel> entries(std::initializer_list<std::pair<int, int>> kindCounts)
{
    QList<SendingQueueElementModel> out;
    for (const auto &[kind, count] : kindCounts)
        for (int i = 0; i < count; ++i)
            out.append({-1, IDocumentType::fromIndex(kind), i});
    return out;
}

TEST(WelcomeTexts, sendQueueBreakdown_groupsKindsInTheirOrder)
{
    const QString crlf = QStringLiteral("\r\n");
    struct Case {
        const char *name;
        QList<SendingQueueElementModel> queue;
        QString text;
    };
    // The ends matter as much as the lines: kind 20 closes its text without CR LF, while the other
    // non-empty texts keep one after their last line. In the group order case the four elements of
    // kind 7 are queued last, yet "ППУ: 4" opens its group, and the two of kind 5 move down to the
    // summary documents.
    const Case cases[] = {
        {"empty", {}, QString()},
        {"container groups only", entries({{26, 3}}), QString()},
        {"one order: no CR LF after the last kind", entries({{20, 1}}),
         QStringLiteral("Сводные документы:") + crlf + QStringLiteral("    Распоряжение на отгрузку: 1")},
        {"introduces and a ticket", entries({{15, 3}, {8, 1}}),
         QStringLiteral("Операции:") + crlf + QStringLiteral("    Проведение: 3") + crlf + QStringLiteral("Документы:") + crlf
             + QStringLiteral("    Талон комбайнёра: 1") + crlf},
        {"group order, kind order within", entries({{0, 1}, {5, 2}, {22, 1}, {7, 4}}),
         QStringLiteral("Операции:") + crlf + QStringLiteral("    Гашение ВСД: 1") + crlf + QStringLiteral("Документы:")
             + crlf + QStringLiteral("    ППУ: 4") + crlf + QStringLiteral("    Водитель: 1") + crlf
             + QStringLiteral("Сводные документы:") + crlf + QStringLiteral("    Реестр весовщика: 2") + crlf},
        {"trips' links to a driver registry, after the postings",
         entries({{IDocumentType::hreestrReisModDreestr.value(), 2}, {IDocumentType::modIntroduce.value(), 1}}),
         QStringLiteral("Операции:") + crlf + QStringLiteral("    Проведение: 1") + crlf
             + QStringLiteral("    Привязка «ППУ» к «Реестру водителя»: 2") + crlf},
        {"harvest box label keeps its two blanks", entries({{23, 1}}),
         QStringLiteral("Документы:") + crlf + QStringLiteral("    Ящик  с поля: 1") + crlf},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sendQueueBreakdown(c.queue), c.text) << c.name;
}

TEST(WelcomeTexts, loadReport_hasTheFullLine_theHeading_andFourteenKindLinesAgainstTheNewest)
{
    GlobalSettingsModel g;
    ConnectionSettingsModel connection;
    connection.docsBaseSyncPeriodicity = Periodicity::min15;
    connection.docsBaseFullSyncPeriodicity = Periodicity::daily;
    // Ages are measured from the newest time among the settings, not from the clock, so a fixed
    // date gives the same colours on any day.
    const DateTime newest = DateTime::fromParts(2024, 5, 10, 12, 0, 0);
    g.docsBaseSyncTimestamp = newest;
    g.docsBaseFullSyncTimestamp = std::nullopt;
    g.docsBaseHreestrSyncTimestamp = newest;
    // The 15 minute period is 900 seconds and the bound is strict: 899 is still green, 900 is
    // already amber.
    g.docsBaseHreestrReisSyncTimestamp = newest.addSeconds(-899);   // within the period
    g.docsBaseHreestrTicketSyncTimestamp = newest.addSeconds(-900); // one period before: amber
    const std::vector<ReportSpan> spans = docsLoadingReport(g, connection);
    // Five spans make up the full load's part, then each of the 14 kinds has a label and a time.
    // Kind k, counted from 0, has its label at 5 + 2k and its time at 6 + 2k, so 8 and 10 are the
    // times of kinds 1 and 2, and 31 is the label of the last, kind 13.
    ASSERT_EQ(spans.size(), 5u + 28u);
    EXPECT_EQ(spans[1].text, QStringLiteral("ПОЛНАЯ"));
    EXPECT_EQ(spans[3], (ReportSpan{QStringLiteral("НЕТ ДАННЫХ!\r\n\r\n"), ReportColor::bad, true}));
    EXPECT_EQ(spans[5].text, QStringLiteral("Реестры весовщиков: "));
    EXPECT_EQ(spans[6], (ReportSpan{QStringLiteral("10.05.2024 12:00:00\r\n"), ReportColor::good}));
    EXPECT_EQ(spans[8].color, ReportColor::good);
    EXPECT_EQ(spans[10].color, ReportColor::warn);
    EXPECT_EQ(spans[12], (ReportSpan{QStringLiteral("НЕТ ДАННЫХ!\r\n"), ReportColor::bad}));
    EXPECT_EQ(spans[31].text, QStringLiteral("ВСД: "));
    EXPECT_EQ(spans[32], (ReportSpan{QStringLiteral("НЕТ ДАННЫХ!"), ReportColor::bad})) << "no suffix after the last line";

    // Manually: anything younger than 3650 days is green.
    connection.docsBaseFullSyncPeriodicity = Periodicity::manually;
    // Span 3 is the full load's time. At 3649 days it is still green, and at 3650 it turns amber
    // by the same strict bound.
    g.docsBaseFullSyncTimestamp = newest.addSeconds(-3649LL * 86400);
    EXPECT_EQ(docsLoadingReport(g, connection)[3].color, ReportColor::good);
    g.docsBaseFullSyncTimestamp = newest.addSeconds(-3650LL * 86400);
    EXPECT_EQ(docsLoadingReport(g, connection)[3].color, ReportColor::warn);
}

// What the reference row says of the steps a load did not receive: each by
// the name a person reads; "Справочники не получены." when no reference list
// came, whatever else did.
TEST(WelcomeTexts, referencesNotReceived_namesEachStepInRussian_andSaysSoWhenNoListCame)
{
    EXPECT_EQ(referencesNotReceivedText({}), QString());
    // The names are joined in the order given, under one heading and with one full stop.
    EXPECT_EQ(referencesNotReceivedText({QStringLiteral("get_stores"), QStringLiteral("get_work_shifts")}),
              QStringLiteral("Не получены: Склады, Смены."));
    EXPECT_EQ(referencesNotReceivedText({QStringLiteral("get_zsk_stat")}), QStringLiteral("Не получены: Состояние ЗСК."));
    QStringList lists{QStringLiteral("get_w_points")};
// The names come from the loader's own table of downloads, so a download added there is checked
// here without touching this test, and fails it until it has a readable name.
#define VM_TEST_METHOD(Collection, method) lists.append(QStringLiteral(method));
    VM_COLLS_DOWNLOADS(VM_TEST_METHOD)
#undef VM_TEST_METHOD
    lists << QStringLiteral("get_box_list") << QStringLiteral("get_remn_list") << QStringLiteral("get_prod_order");
    // One list missing alone means the others came, so each text must use the naming form and not
    // the general sentence.
    for (const QString &list : std::as_const(lists)) {
        const QString text = referencesNotReceivedText({list});
        EXPECT_FALSE(text.contains(list)) << "named by its operation: " << qPrintable(text);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Не получены: "))) << qPrintable(text);
    }
    // The extra step is not a reference list. Its failure neither prevents the general sentence
    // nor gets named beside it.
    EXPECT_EQ(referencesNotReceivedText(lists + QStringList{QStringLiteral("get_docnum_reserve")}),
              QStringLiteral("Справочники не получены."));
    // Dropping a single list from the missing ones means that it was received, which is enough to
    // go back to naming the rest.
    lists.removeLast();
    EXPECT_TRUE(referencesNotReceivedText(lists).startsWith(QStringLiteral("Не получены: "))) << "one list came";
}

using WelcomeControllerTest = BrowserTest;

TEST_F(WelcomeControllerTest, warnings_onlyForAWorkPointWithoutUnit)
{
    signInAs(true, true);
    auto browser = makeBrowser();
    {
        // Each state gets a controller of its own, whose warnings are read straight after
        // construction.
        WelcomeComponentController welcome(services, *browser);
        EXPECT_TRUE(welcome.warnings.empty()) << "no work point, no warning";
    }
    // The second argument is the unit: nullopt leaves the work point without one, and the 1
    // further down gives it one.
    addWorkPoint(false, std::nullopt);
    {
        WelcomeComponentController welcome(services, *browser);
        ASSERT_EQ(welcome.warnings.size(), 1u);
        EXPECT_EQ(welcome.warnings.at(0).label, QStringLiteral("ВНИМАНИЕ: Не указаны единицы измерения!"));
    }
    addWorkPoint(false, 1);
    WelcomeComponentController welcome(services, *browser);
    EXPECT_TRUE(welcome.warnings.empty());
}

TEST_F(WelcomeControllerTest, queueCounters_countBothQueues)
{
    signInAs(true, true);
    auto browser = makeBrowser();
    addLong(15, 1);
    addLong(15, 2);
    addShort(26, 3);
    WelcomeComponentController welcome(services, *browser);
    // The two counters differ on purpose: the length takes all three elements from both queues,
    // while the text shows only the two of kind 15, since kind 26 has no line in the breakdown.
    EXPECT_EQ(welcome.sendQueueLength.value(), 3);
    EXPECT_EQ(welcome.sendQueueInfo.value(), QStringLiteral("Операции:\r\n    Проведение: 2\r\n"));
}

// The sending row tells when documents last went, whichever send took them:
// a page's own short send moves it as the row's long-term send does, while
// the scheduler's long-term period keeps to the long-term send's own time.
TEST_F(WelcomeControllerTest, theSendingRowsTime_isTheEndOfTheLastSend_shortOrLongTerm)
{
    signInAs(true, true);
    auto browser = makeBrowser();
    WelcomeComponentController welcome(services, *browser);
    WpDocsSender &sender = store->docsSender();
    // A send that ended without a value counts as false here, so the test does not go on from a
    // send that failed.
    ASSERT_TRUE(run(sender.sendLongterm())->value.value_or(false));
    // The test's clock moves only when told to, so times can be compared exactly.
    const DateTime longterm = clock.now();
    EXPECT_EQ(welcome.docsSyncTimestamp.value(), longterm);
    struct Case {
        const char *name;
        bool longterm;
    };
    for (const Case c : {Case{"a page's short send", false}, Case{"another short send", false},
                         Case{"the long-term send", true}}) {
        // The 90 seconds give each send a time of its own. The row goes to +90, +180 and +270
        // seconds, while the sender's own time stays at the first send through both short ones and
        // jumps to +270 with the last.
        clock.advanceMs(90'000);
        ASSERT_TRUE(run(c.longterm ? sender.sendLongterm() : sender.sendShort())->value.value_or(false)) << c.name;
        EXPECT_EQ(welcome.docsSyncTimestamp.value(), clock.now()) << c.name;
        EXPECT_EQ(sender.timestamp.value(), c.longterm ? clock.now() : longterm) << c.name;
    }
}

// The store's callback must not outlive the screen that set it; a newer
// screen's callback is not cleared by an older one going.
TEST_F(WelcomeControllerTest, adminLogCallback_isClearedWhenItsScreenGoes)
{
    signInAs(true, true);
    auto browser = makeBrowser();
    store->addAdmLog(QStringLiteral("first"));
    // The first entry was logged before this screen existed, so the text must be filled from the
    // store's log at construction and not only by the callback.
    auto welcome = std::make_unique<WelcomeComponentController>(services, *browser);
    EXPECT_TRUE(welcome->adminLogText.value().contains(QStringLiteral("first")));
    store->addAdmLog(QStringLiteral("second"));
    // New entries go on top, so the latest is looked for in the first line.
    EXPECT_TRUE(welcome->adminLogText.value().section(QStringLiteral("\r\n"), 0, 0).endsWith(QStringLiteral("second")));
    welcome.reset();
    EXPECT_FALSE(store->admLogCallback) << "the gone screen's callback";
    store->addAdmLog(QStringLiteral("third"));   // the sanitizer build sees a touch of the gone screen

    auto older = std::make_unique<WelcomeComponentController>(services, *browser);
    auto newer = std::make_unique<WelcomeComponentController>(services, *browser);
    // The newer screen has already replaced the callback. If the older one cleared it without
    // checking whose it is, the newer log would stop growing.
    older.reset();
    ASSERT_TRUE(store->admLogCallback);
    store->addAdmLog(QStringLiteral("fourth"));
    EXPECT_TRUE(newer->adminLogText.value().section(QStringLiteral("\r\n"), 0, 0).endsWith(QStringLiteral("fourth")));
}

TEST_F(WelcomeControllerTest, downloadWithoutReferenceData_showsTheGuard_andStartsNothing)
{
    signInAs(true, true, true);
    auto browser = makeBrowser();
    WelcomeComponentController welcome(services, *browser);
    int guards = 0, confirms = 0;
    welcome.dialogs.referenceGuard = [&guards]() -> QCoro::Task<> {
        ++guards;
        co_return;
    };
    welcome.dialogs.confirmHardDownload = [&confirms]() -> QCoro::Task<bool> {
        ++confirms;
        // Answers no, but the count is what matters: the guard has to stop the hard download
        // before the question is even asked.
        co_return false;
    };
    runVoid(welcome.onDocBaseSyncTap());
    runVoid(welcome.onDocBaseFullSyncTap());
    runVoid(welcome.onDocBaseHardSyncTap());
    EXPECT_EQ(guards, 3);
    EXPECT_EQ(confirms, 0);
    EXPECT_TRUE(server.requests().isEmpty());
}

// The screen closes while the user is still asked about rewriting the
// documents; the yes that comes after starts nothing of the gone screen.
TEST_F(WelcomeControllerTest, hardDownloadAnsweredAfterTheScreenClosed_startsNothing)
{
    signInAs(true, true);
    addWorkPoint();
    // A work point and a time of the last reference load are what the test above lacks; with them
    // the tap gets past the guard to the question.
    store->collsLoader().collectionsSyncTimestamp.set(DateTime::fromParts(2024, 5, 10, 12));
    auto browser = makeBrowser();
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "still open");
        Obs<int> &progress = store->docsLoader().docBaseSyncProgress;
        // The mark is set again on each pass, because the open screen's download moves it.
        progress.set(77);   // a download that starts moves it
        WelcomeComponentController welcome(services, *browser);
        vw::Completion<bool> answered;
        // The copy held by the dialog shares its state with the one outside, so completing that
        // one resumes the wait. The captured copy lives in the stored function, not in the
        // coroutine, so welcome must last until the coroutine has ended.
        welcome.dialogs.confirmHardDownload = [answered]() -> QCoro::Task<bool> { co_return co_await answered; };
        // Runs as far as the unanswered question and returns, which leaves room to close the
        // screen in between.
        auto asked = startVoid(welcome.onDocBaseHardSyncTap());
        if (closed)
            welcome.close();
        answered.complete(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked->done; }, 5000));
        EXPECT_FALSE(asked->failure);
        // Closed, the mark must still be 77; open, it must have moved. The open pass shows that a
        // started download does touch the mark, without which the closed pass would prove nothing.
        EXPECT_EQ(progress.value() == 77, closed) << "the rewrite starts only from an open screen";
    }
}

// A refresh whose sign-in fails is that refresh's failure, kept by the
// store: a row shows it wherever the refresh was started (here by a list
// opening, before the row was made), and not on the reference-data row.
// (No one signed in to the server here: every sign-in again fails.)
TEST_F(WelcomeControllerTest, failedSignInOfARefresh_showsOnItsOwnRow_whereverItWasStarted)
{
    signInAs(true, true);
    for (const SyncRowController::Kind kind : {SyncRowController::Kind::boxes, SyncRowController::Kind::stockBalance}) {
        auto refreshed = run(kind == SyncRowController::Kind::boxes ? store->boxesSynchronize()
                                                                    : store->stockBalanceSynchronize());
        // The default is true here, so a refresh that ended without any value fails the test: the
        // failure has to be reported as an explicit false.
        EXPECT_FALSE(refreshed->value.value_or(true));
        // Made after the failure, so the row can only learn of it from what the store has kept.
        SyncRowController row(*store, kind);
        // -1 is the row's sign of a failure, in place of a percentage.
        EXPECT_EQ(row.rowProgress.value(), -1);
        ASSERT_TRUE(row.shownError());
        EXPECT_EQ(errDescription(row.shownError()), errDescription(row.exception().value()));
        EXPECT_FALSE(row.isRunned().value());
        // The reference row has its own exception and progress, and both must look as if nothing
        // had happened.
        EXPECT_FALSE(store->collsLoader().collectionsSyncException.value());
        EXPECT_EQ(store->collsLoader().collectionsSyncProgress.value(), 100);
        // Cleared by the next refresh's start: the row follows.
        row.exception().set(nullptr);
        // No progress was set in between: clearing the exception alone brings the row from -1 back
        // to 100, so the row's value is derived from both.
        EXPECT_EQ(row.rowProgress.value(), 100);
    }
}

TEST_F(WelcomeControllerTest, boxListCallback_runsOnEveryChange_andNotAfterDispose)
{
    signInAs(true, true);
    int changes = 0;
    // The callback refers to changes, which is declared first and so outlives the row.
    SyncRowController row(*store, SyncRowController::Kind::boxes, [&changes] { ++changes; });
    EXPECT_EQ(changes, 0) << "not at creation";
    // Assigning an empty list is still a change: the callback follows the assignment and does not
    // look at the contents.
    store->boxList.assign({});
    EXPECT_EQ(changes, 1);
    // The row object lives on after dispose(), so it is this call, not the destructor, that has to
    // end the subscription.
    row.dispose();
    store->boxList.assign({});
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace vm::test
