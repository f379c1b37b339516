// The new driver and new party pages: their controllers over real stores on a
// temporary database file with the stand-in central server and fake time,
// and their views driven by key presses.

#include "page_doubles.h"
#include "stores/stores_test_support.h"
#include "ui/page/docs_concrete_new_driver/new_driver_page.h"
#include "ui/page/docs_concrete_new_driver/new_driver_page_controller.h"
#include "ui/page/docs_concrete_new_party/new_party_page.h"
#include "ui/page/docs_concrete_new_party/new_party_page_controller.h"
#include "ui/ui_test_support.h"
#include "domain/store/wp_docs_store.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "utils/services.h"

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

// The fixture holds the fakes and stores that both pages work on, and SetUp puts them into one
// service registry from which the page seams and the navigator are built. A test drives a page in
// one of two ways. It builds the controller directly to look at its fields, or pushes the route
// through nav() when it needs the result that an opener receives. Dialog answers are queued before
// the action that asks for them. What a save did is then read back from the database through
// collections(), count() and queued().
class NewRecordPagesTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        // Shares the settings, collections and clock with the fixture, so a record the page saves
        // can be read back through collections().
        docs = std::make_shared<WpDocsStore>(settingsStore, collections(), sharedClock());
        // Two entries per list with ids that differ across the lists: a test picks by index, and a
        // mixed-up counterparty and fund would show as 41 or 42 against 51 or 52.
        store->agnList.assign({AgnlistModel{.id = 41, .agnName = u"ООО Колос"_s},
                               AgnlistModel{.id = 42, .agnName = u"АО Нива"_s}});
        store->fondList.assign({FondModel{.id = 51, .fndName = u"Семенной"_s}, FondModel{.id = 52, .fndName = u"Товарный"_s}});
        // Keeps a work point that is already current and builds one only if there is none. Saved
        // records are later expected to carry its zskId 3 and the jurpersonId 77 set here.
        WeightZoneModel wp = store->currentWp.value().value_or(WeightZoneModel{.id = 12, .zskId = 3});
        wp.jurpersonId = 77;
        store->currentWp.set(wp);
        services.put<WpStore>(store);
        services.put<WpDocsStore>(docs);
        services.put<SettingsStore>(settingsStore);
        services.put<PageDialogs>(dialogs);
        services.put<PagePrint>(std::make_shared<RecordingPrint>());
        services.put<vw::Clipboard>(std::make_shared<FakeClipboard>());
        // The clock is a fixture object handed over without ownership, so clock.set() in a test
        // changes the time the pages see.
        services.put<Clock>(unowned<Clock>(clock));
        services.put<TimerFactory>(timers);
        // Registration matters only for routes pushed through nav(); openDriver() and openParty()
        // build their controllers without the registry.
        registerNewDriverPage(pages);
        registerNewPartyPage(pages);
    }

    void TearDown() override
    {
        // A page a test leaves open closes here; its opener's wait ends with the loop.
        navigator.reset();
        // Work woken by the closing pages has to finish while the stores and the database still
        // exist, hence before the base TearDown.
        settle();
        SignedInStoresTest::TearDown();
    }

    // The navigator is made on first use, after SetUp has filled the services and the page
    // registry, and is then kept, so the pushes and pops of one test act on the same stack.
    Navigator &nav()
    {
        if (!navigator)
            navigator = std::make_unique<Navigator>(services, pages);
        return *navigator;
    }
    // The controller is created beside the navigator's stack, not on it: no opener waits for a
    // result, and the test owns the page and can read it after a save.
    std::unique_ptr<DocsConcreteNewDriverPageController> openDriver()
    {
        return std::make_unique<DocsConcreteNewDriverPageController>(
            NewDriverPageLinks{*store, *docs, *settingsStore, PageSeams::of(services), nav()});
    }
    // Built off the stack in the same way as openDriver(), with the party page's own links.
    std::unique_ptr<DocsConcreteNewPartyPageController> openParty()
    {
        return std::make_unique<DocsConcreteNewPartyPageController>(
            NewPartyPageLinks{*store, *docs, *settingsStore, PageSeams::of(services), nav()});
    }
    // Everything a driver needs but the names.
    void fillLicence(DocsConcreteNewDriverPageController &c)
    {
        // Index 1 is the counterparty with id 42, the id the saved driver is checked against.
        c.onAgnSelected(store->agnList.value()[1]);
        c.onLicSer0Changed(u"12"_s);
        c.onLicSer1Changed(u"34"_s);
        c.onLicNumChanged(u"123456"_s);
        // The answer has to be waiting before the press, because the dialog double takes it from
        // this queue when the picker is asked for.
        dialogs->dateAnswers.push_back(DateTime::fromParts(2015, 3, 4));
        runVoid(c.onLicDatePressed());
    }
    // The table name is pasted into the SQL text, so pass a plain literal table name. The count
    // covers the whole table, including rows left by an earlier case of the same test.
    qint64 count(const char *table) { return std::get<qint64>(raw().scalar(std::string("SELECT count(*) FROM ") + table)); }
    // The short sending queue's rows of one document kind, as local ids.
    QList<qint64> queued(int docType)
    {
        QList<qint64> ids;
        // Drivers are queued under kind 0 and parties under kind 1. Sorting by local id lets a
        // test compare the result with a list of ids in the order of saving.
        db::Query q = raw().query("SELECT doc_local_id FROM sys_sending_short_queue WHERE doc_type = ? ORDER BY doc_local_id",
                                  {qint64(docType)});
        while (q.next())
            ids << q.int64(0);
        return ids;
    }

    std::shared_ptr<WpDocsStore> docs;
    std::shared_ptr<RecordingPageDialogs> dialogs = std::make_shared<RecordingPageDialogs>();
    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>();
    Services services;
    PageRegistry pages;
    // Declared after the services and the registry it is built from, so it is also destroyed
    // before them if TearDown has not already reset it.
    std::unique_ptr<Navigator> navigator;
};

// One page lives through all the steps, so each expected name depends on what the earlier steps
// left behind; reordering or removing a step changes the later results.
TEST_F(NewRecordPagesTest, theFullNameFollowsTheNamesUntilTypedOver)
{
    auto page = openDriver();
    struct Step {
        const char *name;
        std::function<void(DocsConcreteNewDriverPageController &)> act;
        QString fio;
    };
    // Names changed while the full name is typed by hand are still remembered. The middle name
    // "пётр" leaves "Сидоров С.С." alone, but once the full name is emptied and the last name
    // becomes "Петров", the result is "Петров И.П.". In the next step the typed text differs from
    // the generated one only by outer spaces, so it counts as generated, and the first name "олег"
    // gives "Петров О.П.".
    const std::vector<Step> steps = {
        {"last name alone keeps its trailing space", [](auto &c) { c.onLnameChanged(u"Иванов"_s); }, u"Иванов "_s},
        {"first name initial upper-cased", [](auto &c) { c.onFnameChanged(u"иван"_s); }, u"Иванов И."_s},
        {"middle name initial", [](auto &c) { c.onSnameChanged(u"петрович"_s); }, u"Иванов И.П."_s},
        {"typed by hand", [](auto &c) { c.onFioChanged(u"Сидоров С.С."_s); }, u"Сидоров С.С."_s},
        {"a typed name stays", [](auto &c) { c.onSnameChanged(u"пётр"_s); }, u"Сидоров С.С."_s},
        {"emptied, it follows again", [](auto &c) {
             c.onFioChanged(QString());
             c.onLnameChanged(u"Петров"_s);
         },
         u"Петров И.П."_s},
        {"equal to the last generated one, it follows", [](auto &c) {
             c.onFioChanged(u"  Петров И.П. "_s);
             c.onFnameChanged(u"олег"_s);
         },
         u"Петров О.П."_s},
        {"no last name", [](auto &c) {
             c.onLnameChanged(QString());
             c.onSnameChanged(QString());
         },
         u"О."_s},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.act(*page);
        EXPECT_EQ(page->fio.value(), s.fio);
    }
}

// The first case is complete and each later one spoils a single requirement, so a wrong result
// points to the check that failed.
TEST_F(NewRecordPagesTest, aDriverSaveNeedsFullNameCounterpartyTwoSeriesHalvesSixDigitsAndADate)
{
    struct Case {
        const char *name;
        QString fio, ser0, ser1, num;
        bool agent, date, enabled;
    };
    const Case cases[] = {
        {"complete", u"Иванов "_s, u"12"_s, u"34"_s, u"123456"_s, true, true, true},
        {"no full name", QString(), u"12"_s, u"34"_s, u"123456"_s, true, true, false},
        {"no counterparty", u"Иванов "_s, u"12"_s, u"34"_s, u"123456"_s, false, true, false},
        {"first half of one digit", u"Иванов "_s, u"1"_s, u"34"_s, u"123456"_s, true, true, false},
        {"second half of one digit", u"Иванов "_s, u"12"_s, u"3"_s, u"123456"_s, true, true, false},
        {"number of five digits", u"Иванов "_s, u"12"_s, u"34"_s, u"12345"_s, true, true, false},
        {"no date", u"Иванов "_s, u"12"_s, u"34"_s, u"123456"_s, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto page = openDriver();
        page->onFioChanged(c.fio);
        if (c.agent)
            page->onAgnSelected(store->agnList.value()[0]);
        // The return value tells the view whether to move the focus on: "12" gives true, "1" gives
        // false.
        EXPECT_EQ(page->onLicSer0Changed(c.ser0), c.ser0.size() == 2) << "a full half hands the focus on";
        page->onLicSer1Changed(c.ser1);
        EXPECT_EQ(page->onLicNumChanged(c.num), c.num.size() == 6);
        // Without a date the picker is not opened at all, and no unused answer is left for the
        // next case.
        if (c.date) {
            dialogs->dateAnswers.push_back(DateTime::fromParts(2020, 1, 2));
            runVoid(page->onLicDatePressed());
        }
        EXPECT_EQ(page->saveEnabled.value(), c.enabled);
        // Save is tapped even when it is disabled, which shows that the controller itself refuses
        // and does not rely on the button.
        runVoid(page->onSaveTap());
        EXPECT_EQ(count("doc_new_drivers"), c.enabled ? 1 : 0) << "a refused save stores nothing";
        // The cases share one database. Without this the row of the "complete" case would still be
        // counted in the refused cases, which expect 0.
        raw().exec("DELETE FROM doc_new_drivers");
    }
}

// The focus comes back to the field when the picker closes, so opening on each arrival would trap
// the user in it. The test walks through arrival, return, leaving and a new arrival, then a direct
// press.
TEST_F(NewRecordPagesTest, theLicenceDatePickerOffersAHundredYearsAndOpensOnceWhenTheFocusArrives)
{
    clock.set(DateTime::fromParts(2024, 5, 10, 9, 15));
    auto page = openDriver();
    // An empty answer stands for a picker closed without a choice.
    dialogs->dateAnswers.push_back(std::nullopt);
    page->onLicDateFocusChanged(true);
    // The focus handler starts the picker without giving back anything to wait on, so the event
    // loop has to run before the request can be checked.
    settle();
    ASSERT_EQ(dialogs->kinds(), QStringList{u"pickDate"_s}) << "the focus arriving opens the picker";
    DatePick pick = *dialogs->requests[0].pick;
    EXPECT_EQ(pick.initial, clock.now());
    // 3153600000 seconds are 100 times 365 days of 86400 seconds. Leap days are not counted, so
    // from 10.05.2024 the first date offered is 04.06.1924, not 10.05.1924. The number does not
    // fit into a 32-bit int.
    EXPECT_EQ(pick.first, clock.now().addSeconds(-3153600000));
    EXPECT_EQ(pick.last, clock.now());
    EXPECT_FALSE(page->licDate()) << "a dismissed picker changes nothing";
    EXPECT_EQ(page->licDateText.value(), QString());

    page->onLicDateFocusChanged(true);
    settle();
    EXPECT_EQ(dialogs->requests.size(), 1u) << "not again as the focus comes back from the picker";

    // Losing the focus re-arms the opening, so the next arrival asks for a date again.
    page->onLicDateFocusChanged(false);
    dialogs->dateAnswers.push_back(DateTime::fromParts(2010, 6, 7));
    page->onLicDateFocusChanged(true);
    settle();
    ASSERT_EQ(dialogs->requests.size(), 2u);
    EXPECT_EQ(page->licDateText.value(), u"07.06.2010"_s);
    dialogs->dateAnswers.push_back(std::nullopt);
    // A direct press opens the picker whatever the focus state, even though the field has already
    // opened it for this arrival.
    runVoid(page->onLicDatePressed());
    ASSERT_EQ(dialogs->requests.size(), 3u);
    EXPECT_EQ(dialogs->requests[2].pick->initial, DateTime::fromParts(2010, 6, 7)) << "a set date is where it opens";
    EXPECT_EQ(page->licDateText.value(), u"07.06.2010"_s);
}

// Follows a driver through the real navigator: the opener's wait must end with the local id, and
// the record must be stored and queued under that id.
TEST_F(NewRecordPagesTest, aSavedDriverReachesItsOpenerIsQueuedAndNothingIsSent)
{
    // The push stays pending until the page closes, so it is started here without waiting, and its
    // outcome is read from opened later.
    auto opened = start(nav().push(route::docsConcreteNewDriver));
    // The cast holds because the route just pushed is the driver page's; the type itself is not
    // checked.
    auto *page = static_cast<DocsConcreteNewDriverPageController *>(nav().currentController());
    ASSERT_TRUE(page);
    page->onLnameChanged(u"Иванов"_s);
    page->onFnameChanged(u"иван"_s);
    page->onSnameChanged(u"петрович"_s);
    // The checkbox may report no value at all. That must be accepted, and the later true is what
    // gets stored.
    page->onSignFiredChanged(std::nullopt);
    page->onSignFiredChanged(true);
    fillLicence(*page);
    // A successful save closes the page, so the page pointer is not to be used after this line.
    runVoid(page->onSaveTap());
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened->done; }, 5000));
    EXPECT_EQ(nav().depth(), 0);
    // The page's result is the local id of the new record, not the record itself.
    const qint64 id = opened->value->toLongLong();
    const std::optional<NewDriverModel> saved = collections()->getNewDriver(id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->fio, u"Иванов И.П."_s);
    EXPECT_EQ(saved->lname, u"Иванов"_s);
    EXPECT_EQ(saved->fname, u"иван"_s);
    EXPECT_EQ(saved->sname, u"петрович"_s);
    // The two halves are joined with one space: "12" and "34" become "12 34".
    EXPECT_EQ(saved->licSer, u"12 34"_s);
    EXPECT_EQ(saved->licNumber, u"123456"_s);
    EXPECT_EQ(saved->licDate, DateTime::fromParts(2015, 3, 4));
    EXPECT_EQ(saved->agnId, 42);
    EXPECT_TRUE(saved->signFired);
    EXPECT_EQ(saved->keyNumb, std::nullopt) << "an empty key card is stored as none";
    EXPECT_EQ(saved->zskId, 3);
    // The record has no server id, as it has been stored and queued but not sent.
    EXPECT_FALSE(saved->serverId);
    EXPECT_EQ(queued(0), QList<qint64>{id}) << "queued for the next short send";
    // A send started by the page would need a moment to reach the server, so a check made at once
    // could pass by mistake.
    QTest::qWait(200);
    EXPECT_FALSE(operations().contains(u"create_driver"_s)) << "the page starts no send";
}

TEST_F(NewRecordPagesTest, aDriverWithOnlyALastNameKeepsTheTrailingSpaceAndEmptyNamesAreNone)
{
    auto page = openDriver();
    page->onLnameChanged(u"Иванов"_s);
    page->onKeyNumChanged(u"AB-7"_s);
    fillLicence(*page);
    // Builds the record from the fields without saving it, so the mapping can be checked without
    // the database.
    const std::optional<NewDriverModel> d = page->driver();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->fio, u"Иванов "_s);
    // Untouched name fields come out as no value, not as empty strings.
    EXPECT_EQ(d->fname, std::nullopt);
    EXPECT_EQ(d->sname, std::nullopt);
    EXPECT_EQ(d->keyNumb, u"AB-7"_s);
    EXPECT_FALSE(d->signFired);
}

// Leaving either page by going back must still end the opener's wait; otherwise the caller would
// hang.
TEST_F(NewRecordPagesTest, closedPagesGiveNoResultAndStoreNothing)
{
    for (const QString &route : {route::docsConcreteNewDriver, route::docsConcreteNewParty}) {
        SCOPED_TRACE(route.toStdString());
        auto opened = start(nav().push(route));
        ASSERT_TRUE(nav().currentController());
        nav().pop();
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened->done; }, 5000));
        // An invalid value is how the opener tells a closed page from a saved one, whose value
        // holds an id.
        EXPECT_FALSE(opened->value->isValid());
    }
    EXPECT_EQ(count("doc_new_drivers"), 0);
    EXPECT_EQ(count("doc_new_parties"), 0);
}

TEST_F(NewRecordPagesTest, aPartyNeedsAFundAndAnOwner)
{
    struct Case {
        const char *name;
        bool fund, owner, enabled;
    };
    const Case cases[] = {
        {"neither", false, false, false},
        {"fund only", true, false, false},
        {"owner only", false, true, false},
        {"both", true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto page = openParty();
        if (c.fund)
            page->onFondSelected(store->fondList.value()[0]);
        // The two choices are independent of each other, so the cases cover all four combinations.
        if (c.owner)
            page->onAgnSelected(store->agnList.value()[0]);
        EXPECT_EQ(page->saveEnabled.value(), c.enabled);
        runVoid(page->onSaveTap());
        EXPECT_EQ(count("doc_new_parties"), c.enabled ? 1 : 0);
        // Clears the row of a successful case so that the count of a later case starts from zero.
        raw().exec("DELETE FROM doc_new_parties");
    }
    auto page = openParty();
    page->onFondSelected(store->fondList.value()[0]);
    page->onAgnSelected(store->agnList.value()[0]);
    // The selection can also report that nothing is chosen, and Save must follow it back to
    // disabled.
    page->onAgnSelected(std::nullopt);
    EXPECT_FALSE(page->saveEnabled.value()) << "an owner taken back disables it again";
}

TEST_F(NewRecordPagesTest, thePartyDateKeepsTheOpeningTimeUntilPickedAndItsWindowMovesWithIt)
{
    clock.set(DateTime::fromParts(2024, 5, 10, 9, 15));
    auto page = openParty();
    EXPECT_EQ(page->incDateText.value(), u"10.05.2024"_s);
    // The text shows the day alone, while the value behind it keeps 09:15.
    EXPECT_EQ(page->incDate(), clock.now());
    dialogs->dateAnswers.push_back(std::nullopt);
    runVoid(page->onIncDatePressed());
    EXPECT_EQ(page->incDate(), clock.now()) << "dismissed";
    // 365 days before 10.05.2024 is 11.05.2023, because 29.02.2024 lies between them. This is
    // therefore the first day in the picker's opening window.
    const DateTime yearBack = DateTime::fromParts(2023, 5, 11);
    dialogs->dateAnswers.push_back(yearBack);
    runVoid(page->onIncDatePressed());
    EXPECT_EQ(page->incDateText.value(), u"11.05.2023"_s);
    dialogs->dateAnswers.push_back(std::nullopt);
    runVoid(page->onIncDatePressed());
    ASSERT_EQ(dialogs->requests.size(), 3u);
    // 31536000 seconds are 365 days. The window reaches that far to both sides of the date
    // currently set, not of today.
    EXPECT_EQ(dialogs->requests[0].pick->first, clock.now().addSeconds(-31536000));
    EXPECT_EQ(dialogs->requests[0].pick->last, clock.now().addSeconds(31536000));
    EXPECT_EQ(dialogs->requests[2].pick->initial, yearBack);
    // With 11.05.2023 set, the window now begins on 11.05.2022, so repeated picks can move beyond
    // the first limit.
    EXPECT_EQ(dialogs->requests[2].pick->first, yearBack.addSeconds(-31536000)) << "a further year back";
    // The record is read without a check for an empty result, so the fund and the owner have to be
    // chosen first.
    page->onFondSelected(store->fondList.value()[1]);
    page->onAgnSelected(store->agnList.value()[0]);
    EXPECT_EQ(page->party()->incomeDate, yearBack) << "a picked date is stored at midnight";
}

TEST_F(NewRecordPagesTest, savedPartiesReachTheOpenerAreQueuedEachWithItsOwnIdAndNothingIsSent)
{
    clock.set(DateTime::fromParts(2024, 5, 10, 9, 15));
    QList<qint64> ids;
    // Both rounds enter exactly the same data under a clock that stands still, so nothing but the
    // id can tell the two records apart.
    for (int i = 0; i < 2; ++i) {
        auto opened = start(nav().push(route::docsConcreteNewParty));
        auto *page = static_cast<DocsConcreteNewPartyPageController *>(nav().currentController());
        ASSERT_TRUE(page);
        page->onFondSelected(store->fondList.value()[1]);
        page->onAgnSelected(store->agnList.value()[0]);
        runVoid(page->onSaveTap());
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened->done; }, 5000));
        ids << opened->value->toLongLong();
    }
    ASSERT_NE(ids[0], ids[1]) << "the same owner, fund and date twice are two parties";
    for (qint64 id : ids) {
        const std::optional<NewPartyModel> saved = collections()->getNewParty(id);
        ASSERT_TRUE(saved);
        // Index 1 of the funds is id 52 and index 0 of the counterparties is id 41; the other two
        // ids come from the work point set in SetUp.
        EXPECT_EQ(saved->fondId, 52);
        EXPECT_EQ(saved->agnId, 41);
        EXPECT_EQ(saved->jurpersonId, 77);
        EXPECT_EQ(saved->zskId, 3);
        EXPECT_EQ(saved->incomeDate, clock.now()) << "untouched, the date keeps the opening's time";
    }
    // Both parties must be in the queue, in the order they were saved; a queue that merged equal
    // records would hold one id.
    EXPECT_EQ(queued(1), ids);
    QTest::qWait(200);
    EXPECT_FALSE(operations().contains(u"create_party"_s)) << "the page starts no send";
}

TEST_F(NewRecordPagesTest, withoutAWorkPointThePartyIsRefusedWithAnErrorAndThePageStaysOpen)
{
    // SetUp always leaves a work point, so it has to be removed before the page is opened.
    store->currentWp.set(std::nullopt);
    auto opened = start(nav().push(route::docsConcreteNewParty));
    auto *page = static_cast<DocsConcreteNewPartyPageController *>(nav().currentController());
    ASSERT_TRUE(page);
    page->onFondSelected(store->fondList.value()[0]);
    page->onAgnSelected(store->agnList.value()[0]);
    runVoid(page->onSaveTap());
    EXPECT_EQ(dialogs->kinds(), QStringList{u"message"_s});
    EXPECT_EQ(count("doc_new_parties"), 0);
    // The page stays on the stack and the opener keeps waiting, so what was entered is not lost
    // and no result is reported.
    EXPECT_EQ(nav().depth(), 1);
    EXPECT_FALSE(opened->done);
    nav().pop();
}

// Adds what real widgets need on top of the controllers' fixture: a fixed locale, no animations, a
// fresh theme and fake timers. These are settings of the whole process, so TearDown takes back the
// locale and the timer factory for the tests that follow.
class NewRecordViewsTest : public NewRecordPagesTest {
protected:
    void SetUp() override
    {
        NewRecordPagesTest::SetUp();
        QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
        vw::setAnimationsEnabled(false);
        vw::NorvTheme::instance().reset();
        initAppThemes([] { return std::optional<int>(2); });
        // The widgets get a bare pointer to the fixture's factory, which is why TearDown has to
        // clear it before the fixture is destroyed.
        vw::setTimerFactory(timers.get());
    }
    void TearDown() override
    {
        // Pending widget work runs first, while the fake timer factory is still installed.
        settle();
        vw::setTimerFactory(nullptr);
        QLocale::setDefault(QLocale::c());
        NewRecordPagesTest::TearDown();
    }
};

// The name fields refuse spaces and digits, the full name digits only; the
// licence fields take digits and hand the focus on when full, and the date
// field opens the picker as the focus arrives; Save stores the driver.
TEST_F(NewRecordViewsTest, theDriverViewFiltersTypingMovesTheFocusAndSaves)
{
    clock.set(DateTime::fromParts(2024, 5, 10, 9, 15));
    auto page = openDriver();
    auto view = std::make_unique<DocsConcreteNewDriverPage>(*page, services, [] {});
    view->resize(1280, 720);
    view->show();
    // A widget reports the focus only in an active window, so the focus checks below depend on
    // this call.
    view->activateWindow();
    settle();
    EXPECT_TRUE(view->lnameField()->lineEdit()->hasFocus()) << "the last name takes the focus";
    // QTest types Latin letters only.
    QTest::keyClicks(view->lnameField()->lineEdit(), u"Iv 1anov"_s);
    // keyClicks sends the keys straight to the given widget, so this field receives them without
    // holding the focus.
    QTest::keyClicks(view->keyNumField()->lineEdit(), u"K 9x"_s);
    EXPECT_EQ(view->lnameField()->text(), u"Ivanov"_s);
    EXPECT_EQ(view->keyNumField()->text(), u"Kx"_s);
    EXPECT_EQ(view->fioField()->text(), u"Ivanov "_s);
    // The text is added after the generated "Ivanov ": "I" and "." go in, the "2" is dropped.
    QTest::keyClicks(view->fioField()->lineEdit(), u"I2."_s);
    EXPECT_EQ(view->fioField()->text(), u"Ivanov I."_s) << "a space kept, a digit dropped";
    EXPECT_FALSE(view->saveButton()->isActive());

    // The counterparty is set through the controller, since this test is about typing and focus,
    // not about the selection list.
    page->onAgnSelected(store->agnList.value()[0]);
    view->licSer0Field()->lineEdit()->setFocus();
    QTest::keyClicks(view->licSer0Field()->lineEdit(), u"1a2"_s);
    EXPECT_EQ(view->licSer0Field()->text(), u"12"_s);
    EXPECT_TRUE(view->licSer1Field()->lineEdit()->hasFocus()) << "a full half hands the focus on";
    // The focus leaves after "34", yet keyClicks still sends the "5" to this field, which tests
    // the length limit itself.
    QTest::keyClicks(view->licSer1Field()->lineEdit(), u"345"_s);
    EXPECT_EQ(view->licSer1Field()->text(), u"34"_s) << "two digits at most";
    EXPECT_TRUE(view->licNumField()->lineEdit()->hasFocus());
    // Queued before the typing, because the sixth digit moves the focus to the date and thereby
    // opens the picker.
    dialogs->dateAnswers.push_back(DateTime::fromParts(2012, 8, 9));
    QTest::keyClicks(view->licNumField()->lineEdit(), u"123456"_s);
    settle();
    EXPECT_EQ(dialogs->kinds(), QStringList{u"pickDate"_s}) << "the sixth digit leads to the date and its picker";
    EXPECT_EQ(view->licDateField()->text(), u"09.08.2012"_s);
    EXPECT_TRUE(view->saveButton()->isActive());
    view->saveButton()->press();
    // The button press does not give back the save to wait on, so the test polls the table until
    // the row appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("doc_new_drivers") == 1; }, 5000));
    const QList<NewDriverModel> saved = collections()->getNewDrivers();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].fio, u"Ivanov I."_s);
    EXPECT_EQ(saved[0].licSer, u"12 34"_s);
    EXPECT_EQ(saved[0].keyNumb, u"Kx"_s);
    // The view works on the controller by reference and must be gone before it.
    view.reset();
}

TEST_F(NewRecordViewsTest, thePartyViewPicksTheDateAndAddsOnceFundAndOwnerAreChosen)
{
    clock.set(DateTime::fromParts(2024, 5, 10, 9, 15));
    auto page = openParty();
    auto view = std::make_unique<DocsConcreteNewPartyPage>(*page, services, [] {});
    view->resize(800, 600);
    view->show();
    settle();
    EXPECT_EQ(view->dateField()->text(), u"10.05.2024"_s);
    EXPECT_FALSE(view->addButton()->isActive());
    // The click below opens the picker, so its answer has to be in the queue first.
    dialogs->dateAnswers.push_back(DateTime::fromParts(2024, 4, 1));
    QTest::mouseClick(view->dateField()->lineEdit(), Qt::LeftButton);
    settle();
    // A click can bring both the focus and a press to the field; exactly one picker may result.
    ASSERT_EQ(dialogs->kinds(), QStringList{u"pickDate"_s});
    EXPECT_EQ(view->dateField()->text(), u"01.04.2024"_s);
    page->onFondSelected(store->fondList.value()[0]);
    EXPECT_FALSE(view->addButton()->isActive());
    page->onAgnSelected(store->agnList.value()[1]);
    EXPECT_TRUE(view->addButton()->isActive());
    view->addButton()->press();
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("doc_new_parties") == 1; }, 5000));
    // The picked day replaces the opening time, so the stored date is midnight and not 09:15.
    EXPECT_EQ(collections()->getNewParties()[0].incomeDate, DateTime::fromParts(2024, 4, 1));
    view.reset();
}

} // namespace
} // namespace vm::test
