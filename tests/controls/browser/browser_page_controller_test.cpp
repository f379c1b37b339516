// The browser page's state: the journals' memory and its start values, the
// section switch, the opened parents, the server clock and the container
// through which sections and pages find the controller.

#include "browser_test_support.h"

#include "ui/page/browser_core/browser_sections.h"
#include "vorn_widgets/widgets/app_table/app_table_controller.h"

namespace vm::test {
namespace {

using BrowserPageControllerTest = BrowserTest;

// Nothing is chosen, opened or advanced between makeBrowser and the checks, so they see the state
// a new controller starts with. A changed start column has to be changed here too.
TEST_F(BrowserPageControllerTest, newController_showsTheWelcomeScreen_withTheJournalsStartValues)
{
    signInAs(true, false);
    auto browser = makeBrowser();
    EXPECT_EQ(browser->currentPage.value(), Pages::main);
    // The names serve the failure message alone. The pairs are matched to the expected numbers by
    // position, so both arrays must keep one order: hreestr, the third pair, is compared with -10,
    // the third number.
    const std::pair<const char *, Obs<int> *> memory[] = {
        {"stockBalance", &browser->stockBalanceSortColumn},   {"hreestrList", &browser->hreestrListSortColumn},
        {"hreestr", &browser->hreestrSortColumn},             {"ireestrList", &browser->ireestrListSortColumn},
        {"dreestr", &browser->dreestrSortColumn},             {"dreestrInmove", &browser->dreestrInmoveSortColumn},
        {"inmove", &browser->inmoveSortColumn},               {"prodIncome", &browser->prodIncomeSortColumn},
        {"outcome", &browser->outcomeSortColumn},             {"outcomeTaskList", &browser->outcomeTaskListSortColumn},
    };
    // The sign carries the direction, as toggleSort does it: 3 turned round is -3, so -10 is
    // column 10 in the opposite direction.
    const int expected[] = {1, 6, -10, 3, 3, 0, 3, 4, 3, 4};
    // The bound comes from the pairs, so a pair added there needs its number too, or the index
    // runs past the end of the expected array.
    for (std::size_t i = 0; i < std::size(memory); ++i)
        EXPECT_EQ(memory[i].second->value(), expected[i]) << memory[i].first;
    for (TableFilterMemory *filter :
         {&browser->hreestrListFilter, &browser->ireestrListFilter, &browser->outcomeTaskListFilter}) {
        EXPECT_TRUE(filter->names->empty());
        EXPECT_TRUE(filter->values->empty());
        EXPECT_FALSE(filter->expression->value());
    }
    // An empty optional means that no time is known yet; the first read waits for the timer's
    // period or for a parent to be opened.
    EXPECT_FALSE(browser->actualDateTime.value()) << "no read at construction";
    EXPECT_FALSE(browser->openedReestrId.value());
    EXPECT_FALSE(browser->openedIreestr.value());
    EXPECT_FALSE(browser->openedOutcomeTaskId.value());
}

TEST_F(BrowserPageControllerTest, sortTap_setsTheColumn_andTheSameColumnFlipsIt)
{
    // The caller passes the plain positive column number and the observable remembers the
    // direction: 3 tapped with 3 gives -3, tapped again gives 3, and a tap on 5 replaces the
    // number with 5.
    Obs<int> sort{3};
    BrowserPageController::toggleSort(sort, 3);
    EXPECT_EQ(sort.value(), -3);
    BrowserPageController::toggleSort(sort, 3);
    EXPECT_EQ(sort.value(), 3);
    BrowserPageController::toggleSort(sort, 5);
    EXPECT_EQ(sort.value(), 5);
}

TEST_F(BrowserPageControllerTest, pagesEnum_hasFifteenSectionsInOrder_withTheirTextForm)
{
    // The numbers are pinned because code elsewhere uses a section as an int, the drawer's entryOf
    // among it. A section inserted before docsInmove would move it from 7 to 8 and fail here.
    EXPECT_EQ(kPagesCount, 15);
    EXPECT_EQ(int(Pages::docsInmove), 7);
    EXPECT_EQ(int(Pages::viewingAllDocs), 14);
    EXPECT_EQ(pagesText(Pages::main), QStringLiteral("Pages.main"));
    EXPECT_EQ(pagesText(Pages::docsDriverReestr), QStringLiteral("Pages.docsDriverReestr"));
    EXPECT_EQ(allPages()[12], Pages::docsHreestr);
}

TEST_F(BrowserPageControllerTest, internalMovementsAndReceipts_withoutAnOpenedJournal_leadToTheJournalList)
{
    signInAs(true, false);
    auto browser = makeBrowser();
    for (Pages page : {Pages::docsInmove, Pages::docsProdIncome}) {
        // Back to the welcome screen before each press: otherwise docsIreestr left by the first
        // pass would satisfy the second check even if the press did nothing.
        browser->currentPage.set(Pages::main);
        browser->onDrawerPressedListener(page);
        EXPECT_EQ(browser->currentPage.value(), Pages::docsIreestr);
    }
    IreestrModel journal;
    journal.id = 5;
    // With a journal opened, the same two presses reach the sections they name.
    browser->setOpenedIreestr(journal);
    for (Pages page : {Pages::docsInmove, Pages::docsProdIncome, Pages::docsTare}) {
        browser->onDrawerPressedListener(page);
        EXPECT_EQ(browser->currentPage.value(), page);
    }
    browser->drawerOpen.set(true);
    browser->onDrawerPressedListener(Pages::main);
    EXPECT_FALSE(browser->drawerOpen.value()) << "a choice closes the drawer";
}

TEST_F(BrowserPageControllerTest, whileOpen_theContainerHoldsTheController_andNotAfterItsClose)
{
    signInAs(true, false);
    auto browser = makeBrowser();
    EXPECT_EQ(services.find<BrowserPageController>(), browser.get());
    // The object is still owned here, so the empty result below comes from close() itself and not
    // from the destructor.
    browser->close();
    EXPECT_EQ(services.find<BrowserPageController>(), nullptr);
    browser.reset();
    // The second controller is destroyed without a close() call, so destruction alone must take
    // the entry out of the container as well.
    auto again = makeBrowser();
    EXPECT_EQ(services.find<BrowserPageController>(), again.get());
    again.reset();
    EXPECT_EQ(services.find<BrowserPageController>(), nullptr);
}

TEST_F(BrowserPageControllerTest, filterTriples_areOnePerList_andOutliveTheListsTableController)
{
    signInAs(true, false);
    auto browser = makeBrowser();
    {
        // The shipment order list builds its table over its triple.
        TableFilterMemory &memory = browser->outcomeTaskListFilter;
        // The inner scope ends this table controller's life. What the second one finds afterwards
        // can therefore come only from the triple that the browser controller keeps.
        vw::AppTableController table(memory.names, memory.values, memory.expression);
        table.setFilterExpression(std::make_shared<vw::FilterExpression>());
        table.filterValues().set(2, vw::FilterItem::notEmpty());
    }
    // Leaving for another section and coming back must not empty the triple either.
    browser->onDrawerPressedListener(Pages::docsTare);
    browser->onDrawerPressedListener(Pages::docsOutcome);
    vw::AppTableController again(browser->outcomeTaskListFilter.names, browser->outcomeTaskListFilter.values,
                                 browser->outcomeTaskListFilter.expression);
    EXPECT_TRUE(again.filterExpression().value());
    EXPECT_EQ(again.filterValues().size(), 1u);
    // One triple shared between lists would show the shipment orders' filter here.
    EXPECT_FALSE(browser->hreestrListFilter.expression->value());
    EXPECT_TRUE(browser->hreestrListFilter.values->empty());
    EXPECT_FALSE(browser->ireestrListFilter.expression->value());
}

TEST_F(BrowserPageControllerTest, isLots_followsTheCurrentWorkPoint)
{
    signInAs(true, false);
    auto browser = makeBrowser();
    // The same controller is asked three times, so the answer has to be worked out from the work
    // point of the moment and not kept from construction.
    EXPECT_FALSE(browser->isLots());
    addWorkPoint(true);
    EXPECT_TRUE(browser->isLots());
    addWorkPoint(false);
    EXPECT_FALSE(browser->isLots());
}

// ---- the server clock

TEST_F(BrowserPageControllerTest, tick_readsTheServerTime_andAnUnreachableServerGivesTheLocalTime)
{
    signInAs(true, false);
    // The server writes the day first: 05.03.2024 is read as 5 March, not 3 May.
    server.store().seed(R"({"server_time": "05.03.2024 14:07:09"})");
    auto browser = makeBrowser();
    // The fake timers move only when told to, but the answer arrives through the event loop, hence
    // the wait after the advance.
    timers.advanceMs(BrowserPageController::kServerTimePeriodMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->actualDateTime.value().has_value(); }, 5000));
    EXPECT_EQ(*browser->actualDateTime.value(), DateTime::fromParts(2024, 3, 5, 14, 7, 9));

    server.closeBeforeHeaders(4);
    // Emptied first, or the wait below would end at once on the time left by the successful read.
    browser->actualDateTime.set(std::nullopt);
    timers.advanceMs(BrowserPageController::kServerTimePeriodMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->actualDateTime.value().has_value(); }, 8000));
    EXPECT_EQ(*browser->actualDateTime.value(), clock.now()) << "the local time";
}

TEST_F(BrowserPageControllerTest, openingAParent_emptiesTheTime_untilItsOwnReadAnswers)
{
    signInAs(true, false);
    server.store().seed(R"({"server_time": "05.03.2024 14:07:09"})");
    auto browser = makeBrowser();
    // A year unlike the server's, so the old time cannot be mistaken for the answer.
    browser->actualDateTime.set(DateTime::fromParts(2020, 1, 1));
    HreestrModel reestr;
    reestr.id = 8;
    browser->setOpenedReestr(reestr, 8);
    // Checked before the test runs the event loop again: setOpenedReestr empties the time before
    // it returns. No timer is advanced in this test, so the time that arrives later comes from the
    // read that opening the parent starts.
    EXPECT_FALSE(browser->actualDateTime.value());
    EXPECT_EQ(browser->openedReestrId.value(), std::optional<qint64>(8));
    ASSERT_TRUE(browser->openedReestr);
    EXPECT_EQ(browser->openedReestr->id, 8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->actualDateTime.value().has_value(); }, 5000));
    EXPECT_EQ(*browser->actualDateTime.value(), DateTime::fromParts(2024, 3, 5, 14, 7, 9));

    browser->setOpenedReestr(std::nullopt, std::nullopt);
    EXPECT_FALSE(browser->openedReestr);
    EXPECT_FALSE(browser->openedReestrId.value());
}

// Two reads in flight: the first asked is answered last. Its older time
// must not replace the newer one.
TEST_F(BrowserPageControllerTest, lateServerTimeAnswer_neverOverwritesANewerOne)
{
    signInAs(true, false);
    int asked = 0;
    // The handler numbers the requests and gives the first the older time, so the time found in
    // the controller tells which answer was taken.
    server.on(QStringLiteral("get_time"), [&asked](const Json &, CentralServerStandIn &) {
        Json answer = Json::object();
        answer["server_time"] = ++asked == 1 ? "05.03.2024 10:00:00" : "05.03.2024 10:00:30";
        return StandInReply::json(answer);
    });
    auto browser = makeBrowser();
    server.delayNext(400);
    timers.advanceMs(BrowserPageController::kServerTimePeriodMs);
    // The second tick waits until the first request has reached the server; only then is it
    // certain that the delay and the older time belong to the first one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked == 1; }, 5000));
    timers.advanceMs(BrowserPageController::kServerTimePeriodMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->actualDateTime.value().has_value(); }, 5000));
    EXPECT_EQ(*browser->actualDateTime.value(), DateTime::fromParts(2024, 3, 5, 10, 0, 30));
    // The late answer arrives and changes nothing.
    QTest::qWait(600);
    // The 600 ms wait outlasts the 400 ms delay, so the late answer has had time to arrive. The
    // count of 2 shows that no third read could have restored the newer time.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(*browser->actualDateTime.value(), DateTime::fromParts(2024, 3, 5, 10, 0, 30));
}

TEST_F(BrowserPageControllerTest, close_stopsTheServerTimeTimer)
{
    signInAs(true, false);
    auto browser = makeBrowser();
    EXPECT_EQ(timers.activeCount(), 1);
    // The controller object is still alive at the check, so the timer must be stopped by close()
    // and not merely by destruction.
    browser->close();
    EXPECT_EQ(timers.activeCount(), 0);
}

} // namespace
} // namespace vm::test
