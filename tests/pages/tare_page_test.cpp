// The tare weighing page's controller over real stores on a temporary
// database file, the stand-in central server and fake time.

#include "page_doubles.h"
#include "stores/stores_test_support.h"
#include "ui/page/docs_concrete_tare/tare_page.h"
#include "ui/page/docs_concrete_tare/tare_page_controller.h"
#include "ui/ui_test_support.h"
#include "domain/repository/rfid_repository.h"
#include "domain/store/rfid/rfid_store.h"
#include "domain/store/weighing/weighing_store.h"
#include "domain/store/wp_docs_store.h"
#include "quiet_scale.h"
#include "ui/widget/app_weighing_form.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include <QLabel>
#include "utils/services.h"

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

// A reader that answers each read from a script.
//   reads    the next answers (none left: no reader configured)
//   calls    the reads asked for
class ScriptedRfidRepository final : public RfidRepository {
public:
    // Consumed from the front, one per read, so a test queues its answers in the order the page
    // will ask for them.
    std::deque<RfidLastData> reads;
    int calls = 0;
    // Finishes without suspending. Asking is counted before the queue is looked at, so a read that
    // finds the script empty still raises `calls`.
    QCoro::Task<std::optional<RfidLastData>> getLastData() override
    {
        ++calls;
        if (reads.empty())
            co_return std::nullopt;
        // The answer is copied out before pop_front, which destroys the element that front()
        // refers to.
        RfidLastData out = reads.front();
        reads.pop_front();
        co_return out;
    }
    QCoro::Task<> realoadSettings() override { co_return; }
};

// Builds a shift from whole hours; the id doubles as the shift number. An end hour below the start
// hour, as in shift(2, 20, 8), makes a shift that runs over midnight.
WorkShiftModel shift(qint64 id, int fromHour, int toHour)
{
    using namespace std::chrono;
    return WorkShiftModel{.id = id, .zskId = 3, .shiftNumb = id, .timefrom = hours(fromHour), .timeto = hours(toHour)};
}

// Gives each test real stores filled with a small fixed set of reference data, and the service
// registry that pages and views take their dependencies from. Tests either build the controller
// directly with open() or push the page through the navigator when its result matters.
class TarePageTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        // Must run first: the stores below are built from what the base class sets up.
        SignedInStoresTest::SetUp();
        docs = std::make_shared<WpDocsStore>(settingsStore, collections(), sharedClock());
        rfidRepository = std::make_shared<ScriptedRfidRepository>();
        rfid = std::make_shared<RfidStore>(store, rfidRepository);
        // Ids differ across all the lists (11, 12 vehicles, 21 trailer, 31, 32 drivers, 5 local
        // driver), so an id saved into the wrong field shows up in a comparison.
        store->transportList.assign({TechModel{.id = 11, .regnumb = u"А111АА"_s, .isTransport = true},
                                     TechModel{.id = 12, .regnumb = u"В222ВВ"_s, .isTransport = true}});
        store->trailerList.assign({TechModel{.id = 21, .regnumb = u"ПР 21"_s}});
        // Driver 31 carries the number an RFID read refers to; driver 32 is dismissed and serves
        // to check that the page leaves such drivers out.
        store->driverList.assign({DriverModel{.id = 31, .driverfio = u"Петров Пётр"_s, .drvTabnumb = u"T31"_s},
                                  DriverModel{.id = 32, .driverfio = u"Уволен Иван"_s, .dismissed = true}});
        store->unsentNewDriverList.assign({DriverModel{.id = 5, .driverfio = u"Новый Местный"_s}});
        // Together the two shifts cover the whole day, so a page opened at whatever time has a
        // shift unless a test replaces this list.
        store->workShiftList.assign({shift(1, 8, 20), shift(2, 20, 8)});
        // Everything has to be registered before a page is opened, since open() collects the
        // page's seams from this registry.
        services.put<WpStore>(store);
        services.put<WpDocsStore>(docs);
        services.put<RfidStore>(rfid);
        services.put<SettingsStore>(settingsStore);
        services.put<PageDialogs>(dialogs);
        services.put<PagePrint>(std::make_shared<RecordingPrint>());
        services.put<vw::Clipboard>(std::make_shared<FakeClipboard>());
        services.put<Clock>(unowned<Clock>(clock));
        services.put<TimerFactory>(timers);
        registerTarePage(pages);
    }

    // Builds the controller without pushing a route, so the caller owns it. The stores are passed
    // by reference from the fixture and have to outlive the returned page.
    std::unique_ptr<DocsConcreteTaraPageController> open()
    {
        return std::make_unique<DocsConcreteTaraPageController>(
            TarePageLinks{*store, *docs, rfid.get(), *settingsStore, PageSeams::of(services), *navigatorFor()});
    }
    // Created on first use and then shared, so the navigator a test holds is the same one open()
    // hands to a page.
    Navigator *navigatorFor()
    {
        if (!navigator)
            navigator = std::make_unique<Navigator>(services, pages);
        return navigator.get();
    }
    // Fills in what a save needs besides the shift: vehicle 11, driver 31, the tare and its time.
    // The weights are set directly, and onWeightChanged comes last so that it sees the complete
    // set. Without `scale` the entry counts as typed with no reading behind it.
    void fill(DocsConcreteTaraPageController &c, double tara, std::optional<double> scale = std::nullopt)
    {
        c.onTransportSelected(store->transportList.value()[0]);
        c.onDriverSelected(store->driverList.value()[0]);
        c.scaleTara.set(scale);
        c.tara.set(tara);
        c.taraDate.set(clock.now());
        c.onWeightChanged();
    }
    QList<TaraModel> journal() { return docs->getDocTaraList(std::chrono::hours(12)); }
    // Counts the rows straight in the database, past the stores, so the check does not depend on
    // how a store reads them back.
    qint64 corrections() { return std::get<qint64>(raw().scalar("SELECT count(*) FROM doc_new_weight_corrections")); }

    std::shared_ptr<WpDocsStore> docs;
    std::shared_ptr<ScriptedRfidRepository> rfidRepository;
    std::shared_ptr<RfidStore> rfid;
    std::shared_ptr<RecordingPageDialogs> dialogs = std::make_shared<RecordingPageDialogs>();
    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>();
    Services services;
    PageRegistry pages;
    // Declared after `services` and `pages`, from which it is built, and therefore destroyed
    // before them.
    std::unique_ptr<Navigator> navigator;
};

TEST_F(TarePageTest, saveNeedsVehicleDriverAndAPositiveTareAndNamesWhatIsMissing)
{
    // The default locale is shared by the whole process, which is why the test sets it back to C
    // at its end.
    QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
    clock.set(DateTime::fromParts(2024, 5, 10, 12));
    struct Case {
        const char *name;
        bool vehicle, driver;
        std::optional<double> tara;
        bool enabled;
        QStringList missing;
    };
    // An empty tare and a tare of zero are told apart: std::nullopt is reported as not filled in,
    // while 0.0 is filled in but has to be greater than zero. The smallest accepted value tried
    // here is 1.0.
    const Case cases[] = {
        {"nothing", false, false, std::nullopt, false,
         {u"Транспорт НЕ ЗАПОЛНЕН!"_s, u"Водитель НЕ ЗАПОЛНЕН!"_s, u"Вес тары НЕ ЗАПОЛНЕН!"_s}},
        {"tare of zero", true, true, 0.0, false, {u"Вес тары ДОЛЖЕН БЫТЬ БОЛЬШЕ 0!"_s}},
        {"no driver", true, false, 1.0, false, {u"Водитель НЕ ЗАПОЛНЕН!"_s}},
        {"tare of one", true, true, 1.0, true, {}},
        {"tare cleared again", true, true, std::nullopt, false, {u"Вес тары НЕ ЗАПОЛНЕН!"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto page = open();
        page->onTransportSelected(c.vehicle ? std::optional(store->transportList.value()[0]) : std::nullopt);
        page->onDriverSelected(c.driver ? std::optional(store->driverList.value()[0]) : std::nullopt);
        page->tara.set(c.tara);
        page->onWeightChanged();
        EXPECT_EQ(page->saveEnabled.value(), c.enabled);
        // Each row's first two texts are joined without a separator, because the first one already
        // ends in a space ("Вес тары " + "НЕ ЗАПОЛНЕН!").
        QStringList missing;
        for (const StatusButtonTooltip &row : page->missing.value())
            missing << row.row.at(0).text + row.row.at(1).text;
        EXPECT_EQ(missing, c.missing);
        // Tapped even where saving is disabled, to show that the handler itself refuses and does
        // not rely on the button being inactive.
        runVoid(page->onSaveTap());
        EXPECT_EQ(journal().size(), c.enabled ? 1 : 0) << "a refused save stores nothing";
        // Only an accepted case leaves a row; removing it lets the next case count from zero.
        if (c.enabled)
            raw().exec("DELETE FROM doc_new_tara_weight_jurn");
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(TarePageTest, aShiftLessMomentRefusesTheSaveAndNamesTheShift)
{
    QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
    // The only shift ends at 12:00 and the clock stands at 13:00, so the page finds none. Both are
    // set before the page opens.
    store->workShiftList.assign({shift(1, 8, 12)});
    clock.set(DateTime::fromParts(2024, 5, 10, 13));
    auto page = open();
    fill(*page, 5000);
    EXPECT_FALSE(page->saveEnabled.value());
    ASSERT_EQ(page->missing.value().size(), 1u);
    EXPECT_EQ(page->missing.value()[0].row.at(0).text, u"Смена "_s);
    // A shift chosen by hand is enough for saving, although 13:00 lies outside its hours.
    page->onWorkShiftSelected(store->workShiftList.value()[0]);
    EXPECT_TRUE(page->saveEnabled.value());
    QLocale::setDefault(QLocale::c());
}

TEST_F(TarePageTest, shiftIsTheFirstThatHoldsTheMinuteOfTheDay)
{
    const std::vector<WorkShiftModel> shifts = {shift(1, 8, 20), shift(2, 20, 8)};
    struct Case {
        int hour, minute;
        std::optional<qint64> id;
    };
    // The day shift includes both its bounds: 20:00 and 8:00 give shift 1. The night shift takes
    // the minutes strictly between, from 20:01 through 0:00 to 7:59.
    const Case cases[] = {{20, 0, 1}, {20, 1, 2}, {7, 59, 2}, {8, 0, 1}, {12, 30, 1}, {0, 0, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1:%2").arg(c.hour).arg(c.minute).toStdString());
        // The 30 seconds show that only the minute counts: 20:00:30 is still 20:00 and belongs to
        // the day shift.
        const auto got = DocsConcreteTaraPageController::shiftAt(shifts, DateTime::fromParts(2024, 5, 10, c.hour, c.minute, 30));
        EXPECT_EQ(got ? std::optional(got->id) : std::nullopt, c.id);
    }
    EXPECT_FALSE(DocsConcreteTaraPageController::shiftAt({shift(1, 20, 8)}, DateTime::fromParts(2024, 5, 10, 8, 0)))
        << "a shift over midnight holds neither of its bounds";
    EXPECT_FALSE(DocsConcreteTaraPageController::shiftAt({}, DateTime::fromParts(2024, 5, 10, 8, 0)));
}

TEST_F(TarePageTest, theEntryKeepsHowTheTareWasWeighedAndATypedOverReadingIsCorrected)
{
    struct Case {
        const char *name;
        double tara;
        std::optional<double> scale;
        InputType type;
        qint64 corrections;
    };
    // The input is automatic only if the saved tare equals the reading. A correction needs both a
    // reading and a different value: 15100 over 15000 gives one, while 15000 without a reading is
    // manual but corrects nothing.
    const Case cases[] = {
        {"taken from the scale unchanged", 15000, 15000.0, InputType::automatic, 0},
        {"typed over the scale's reading", 15100, 15000.0, InputType::manual, 1},
        {"typed without a reading", 15000, std::nullopt, InputType::manual, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied before each case, so the single journal row and the correction
        // count belong to that case alone.
        raw().exec("DELETE FROM doc_new_tara_weight_jurn");
        raw().exec("DELETE FROM doc_new_weight_corrections");
        auto page = open();
        fill(*page, c.tara, c.scale);
        runVoid(page->onSaveTap());
        const QList<TaraModel> saved = journal();
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(saved[0].weightInputType, c.type);
        EXPECT_EQ(saved[0].wVal, c.tara);
        EXPECT_EQ(corrections(), c.corrections);
        // The correction keeps both weights: t_weight holds the scale's reading (15000), ch_weight
        // what was typed over it (15100).
        if (c.corrections) {
            db::Query q = raw().query("SELECT t_weight, ch_weight FROM doc_new_weight_corrections");
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.real(0), *c.scale);
            EXPECT_EQ(q.real(1), c.tara);
        }
    }
}

TEST_F(TarePageTest, theSavedEntryHoldsThePagesChoicesAndALocalDriverByItsLocalId)
{
    clock.set(DateTime::fromParts(2024, 5, 10, 9, 15));
    auto page = open();
    // Takes the second vehicle, a trailer and a local driver, so the ids in the entry cannot be
    // mistaken for the ones fill() would choose.
    page->onTransportSelected(store->transportList.value()[1]);
    page->onTrailerSelected(store->trailerList.value()[0]);
    page->onDriverSelected(store->unsentNewDriverList.value()[0]);
    page->tara.set(14000);
    page->taraDate.set(clock.now());
    page->onCommentChanged(u"  пустой  "_s);
    page->onWeightChanged();
    // entry() gives the record a save would store without storing it, so the fields can be checked
    // without the database.
    const std::optional<TaraModel> entry = page->entry();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->zskId, 3);
    EXPECT_EQ(entry->wshiftId, 1);
    EXPECT_EQ(entry->userId, 1001);
    EXPECT_EQ(entry->transportId, 12);
    EXPECT_EQ(entry->trailerId, 21);
    // A driver not yet sent has only a local id, so 5 goes to driverLocalId and driverId stays
    // empty.
    EXPECT_EQ(entry->driverId, std::nullopt);
    EXPECT_EQ(entry->driverLocalId, 5);
    EXPECT_EQ(entry->transportInputType, InputType::manual);
    EXPECT_EQ(entry->scomment, u"  пустой  "_s) << "the note is stored as typed";
    EXPECT_EQ(entry->whiftDate, clock.now()) << "an untouched date keeps the opening's time";
    // The two offered are driver 31 and the unsent local driver 5; the dismissed driver 32 is left
    // out.
    EXPECT_EQ(page->driverList.size(), 2u) << "a dismissed driver is not offered";
}

TEST_F(TarePageTest, anRfidReadSetsTheVehicleSetAndAMissingTrailerCountsAsRead)
{
    auto page = open();
    // A trailer is chosen beforehand so that the read has something to clear.
    page->onTrailerSelected(store->trailerList.value()[0]);
    int driverNotices = 0;
    Subscription s = page->vehicles.driver.subscribe([&](const auto &) { ++driverNotices; });
    // The fields are the driver's number, the trailer and the vehicle id: "T31" finds driver 31
    // through drvTabnumb, the trailer is absent, and 11 is the vehicle.
    rfidRepository->reads.push_back(RfidLastData{u"T31"_s, std::nullopt, 11});
    runVoid(page->onRfidLoadingTap());
    EXPECT_EQ(page->vehicles.transport.value()->id, 11);
    EXPECT_FALSE(page->vehicles.trailer.value()) << "a read without a trailer clears the chosen one";
    EXPECT_EQ(page->vehicles.driver.value()->id, 31);
    EXPECT_EQ(page->vehicles.transportInputType(), InputType::automatic);
    EXPECT_EQ(page->vehicles.trailerInputType(), InputType::automatic);
    EXPECT_EQ(page->vehicles.driverInputType(), InputType::automatic);
    // Choosing a vehicle by hand after a read turns its input type back from automatic to manual.
    page->onTransportSelected(store->transportList.value()[1]);
    EXPECT_EQ(page->vehicles.transportInputType(), InputType::manual);
    EXPECT_GE(driverNotices, 2) << "the driver is told again even when the read repeats it";

    page->close();
    rfidRepository->reads.push_back(RfidLastData{std::nullopt, std::nullopt, 12});
    // This read goes through the store and not through the page's button. The store is a parameter
    // because a coroutine keeps its parameters in its own frame, while captures would live in the
    // temporary lambda.
    runVoid([](RfidStore &r) -> QCoro::Task<> { co_await r.getLastData(); }(*rfid));
    EXPECT_EQ(page->vehicles.transport.value()->id, 12) << "unchanged";
    page->onTransportSelected(store->transportList.value()[1]);
}

TEST_F(TarePageTest, aPickedDateIsStoredAtMidnightAndADismissedPickerChangesNothing)
{
    clock.set(DateTime::fromParts(2024, 5, 10, 9, 15));
    auto page = open();
    // An empty answer stands for a picker dismissed without a choice; the date must stay at the
    // opening day.
    dialogs->dateAnswers.push_back(std::nullopt);
    runVoid(page->onDatePressed());
    EXPECT_EQ(page->docDate.value(), u"10.05.2024"_s);
    ASSERT_EQ(dialogs->requests.size(), 1u);
    const DatePick pick = *dialogs->requests[0].pick;
    // 31536000 seconds are 365 days, so the picker reaches from 11 May 2023 (29 February 2024 lies
    // between) to 10 May 2025.
    EXPECT_EQ(pick.first, clock.now().addSeconds(-31536000));
    EXPECT_EQ(pick.last, clock.now().addSeconds(31536000));
    dialogs->dateAnswers.push_back(DateTime::fromParts(2024, 5, 8));
    runVoid(page->onDatePressed());
    EXPECT_EQ(page->docDate.value(), u"08.05.2024"_s);
    // fill() sets the weighing time to now, 10 May, yet the entry keeps the picked 8 May: the two
    // dates are separate fields.
    fill(*page, 9000);
    EXPECT_EQ(page->entry()->whiftDate, DateTime::fromParts(2024, 5, 8));
}

TEST_F(TarePageTest, theNewEntrysLocalIdReachesThePageThatOpenedItAndTheEntryIsSent)
{
    Navigator &nav = *navigatorFor();
    // The task started here finishes only when the page is closed, and its value is the page's
    // result.
    auto opened = start(nav.push(route::docsConcreteTare));
    // The cast is unchecked and holds because the tare route has just been pushed on top.
    auto *page = static_cast<DocsConcreteTaraPageController *>(nav.currentController());
    ASSERT_TRUE(page);
    fill(*page, 12000);
    runVoid(page->onSaveTap());
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened->done; }, 5000));
    const QList<TaraModel> saved = journal();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(opened->value->toLongLong(), saved[0].id);
    EXPECT_EQ(nav.depth(), 0);
    // Sending goes on after the page has closed, so the operation is waited for and not checked at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return operations().contains(u"create_tw"_s); }, 10000))
        << "the short send starts after the save: " << operations().join(u',').toStdString();
}

TEST_F(TarePageTest, aPageClosedWithoutSavingGivesNoResultAndStoresNothing)
{
    Navigator &nav = *navigatorFor();
    auto opened = start(nav.push(route::docsConcreteTare));
    // The page is filled in completely, so nothing but the missing save tap keeps the entry from
    // being stored.
    fill(*static_cast<DocsConcreteTaraPageController *>(nav.currentController()), 12000);
    nav.pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened->done; }, 5000));
    EXPECT_FALSE(opened->value->isValid());
    EXPECT_TRUE(journal().isEmpty());
}

// The view: the save button follows what a save lacks, names it, and a press
// stores the entry; a tap on the date asks the page dialogs for a day.
// With RFID on the page offers the read button, and a click takes one read.
TEST_F(TarePageTest, withRfidOnTheReadButtonTakesOneRead)
{
    QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
    vw::setAnimationsEnabled(false);
    vw::NorvTheme::instance().reset();
    initAppThemes([] { return std::optional<int>(2); });
    // A process-wide pointer to an object the fixture owns; it is cleared at the end of the test,
    // before the fixture releases the factory.
    vw::setTimerFactory(timers.get());
    services.put<WeighingStore>(std::make_shared<WeighingStore>(std::make_shared<QuietScale>()));
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        settings.m_rfid.enabled = enabled;
        // The changed flag reaches the page through the settings store, so the reload has to come
        // before open().
        runVoid(settingsStore->realoadSettings({.all = true}));
        auto page = open();
        auto view = std::make_unique<DocsConcreteTaraPage>(*page, services, [] {});
        view->resize(1280, 720);
        view->show();
        settle();
        auto *button = view->findChild<QWidget *>(u"vm.tareRfid"_s);
        // With RFID off the button is not created at all, and not merely hidden.
        ASSERT_EQ(button != nullptr, enabled);
        if (button) {
            ASSERT_TRUE(button->isVisible());
            rfidRepository->reads.push_back(RfidLastData{u"T31"_s, std::nullopt, 11});
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            // The click only starts the read; the vehicle appearing on the page is the sign that
            // it has finished.
            ASSERT_TRUE(QTest::qWaitFor([&] { return page->vehicles.transport.value().has_value(); }, 3000));
            settle();
            EXPECT_EQ(rfidRepository->calls, 1);
            EXPECT_EQ(page->vehicles.transport.value()->id, 11);
            EXPECT_EQ(page->vehicles.driver.value()->id, 31);
        }
        // The view was built on a reference to the page, so it goes first.
        view.reset();
        page->close();
        settle();
    }
    vw::setTimerFactory(nullptr);
    QLocale::setDefault(QLocale::c());
}

TEST_F(TarePageTest, theViewNamesWhatASaveLacksAndItsSaveButtonStoresTheEntry)
{
    QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
    vw::setAnimationsEnabled(false);
    vw::NorvTheme::instance().reset();
    initAppThemes([] { return std::optional<int>(2); });
    vw::setTimerFactory(timers.get());
    services.put<WeighingStore>(std::make_shared<WeighingStore>(std::make_shared<QuietScale>()));
    auto page = open();
    auto view = std::make_unique<DocsConcreteTaraPage>(*page, services, [] {});
    view->resize(1280, 720);
    view->show();
    settle();
    EXPECT_FALSE(view->saveButton()->isActive());
    EXPECT_TRUE(view->missingLabel()->isVisible());
    EXPECT_TRUE(view->missingLabel()->text().contains(u"Транспорт НЕ ЗАПОЛНЕН!"_s));

    // The answer is queued before the click, since the dialog double replies from this queue when
    // the page asks.
    dialogs->dateAnswers.push_back(DateTime::fromParts(2024, 5, 9));
    QTest::mouseClick(view->dateField()->lineEdit(), Qt::LeftButton);
    settle();
    ASSERT_EQ(dialogs->kinds(), QStringList{u"pickDate"_s});
    EXPECT_EQ(view->dateField()->text(), u"09.05.2024"_s);

    fill(*page, 13500);
    settle();
    EXPECT_TRUE(view->saveButton()->isActive());
    EXPECT_FALSE(view->missingLabel()->isVisible());
    // A hired driver's caption says so, and a later layout keeps it whole.
    const auto driverCaption = [&]() -> QString {
        for (const QLabel *label : view->findChildren<QLabel *>(u"vw.caption"_s)) {
            if (label->text().startsWith(u"Водитель"_s))
                return label->text();
        }
        return {};
    };
    // This driver is in none of the store's lists; the caption depends only on the signFired flag
    // of the one passed in.
    page->onDriverSelected(DriverModel{.id = 33, .driverfio = u"Наёмный Олег"_s, .signFired = true});
    // Shrinking and then restoring the window forces new layouts after the caption has changed.
    view->resize(1000, 700);
    settle();
    view->resize(1280, 720);
    settle();
    EXPECT_EQ(driverCaption(), u"Водитель (наёмный)"_s);
    // Returning to an ordinary driver must drop the "(наёмный)" addition.
    page->onDriverSelected(store->driverList.value()[0]);
    settle();
    EXPECT_EQ(driverCaption(), u"Водитель"_s);
    view->saveButton()->press();
    // The press starts the save and returns, so the test polls the journal until the entry
    // appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return journal().size() == 1; }, 5000));
    EXPECT_EQ(journal()[0].wVal, 13500);
    // The day picked through the dialog is stored, although fill() ran later and set the weighing
    // time.
    EXPECT_EQ(journal()[0].whiftDate, DateTime::fromParts(2024, 5, 9));
    view.reset();
    settle();
    vw::setTimerFactory(nullptr);
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace vm::test
