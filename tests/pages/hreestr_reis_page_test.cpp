// The harvest trip page's controller over real stores on a temporary
// database file, the stand-in central server and fake time.

#include "hreestr_reis_fixture.h"
#include "page_doubles.h"
#include "status_close_check.h"
#include "table_columns_check.h"
#include "ui/widget/app_docs_status_panel.h"
#include "stores/stores_test_support.h"
#include "domain/model/mod/hreestr_reis_mod_dreestr_model.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_sys_store.h"
#include "domain/store/wp_store/outbox.h"
#include "utils/zone/unhandled_error.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_page.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/reis_lists_placing.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_ticket_list.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_page_controller.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_rules.h"
#include "ui/router/routes.h"
#include "ui/ui_test_support.h"
#include "domain/store/weighing/weighing_store.h"
#include "quiet_scale.h"
#include "log_capture.h"
#include "ui/page/doc_core/doc_error_panel.h"
#include "ui/page/doc_core/doc_gone.h"
#include "ui/widget/modal_wrapper.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/table_body.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"
#include "ui/widget/app_introduce_controller.h"
#include "ui/widget/app_weighing_form.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <QLabel>
#include <QUuid>
#include "utils/services.h"

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {


// Opens a page at four times of day and then once more to read the other defaults. The night sign
// holds from 22:00 up to, but not including, 6:00: 21:59 and 6:00 give false, 22:00 and 5:59 give
// true.
TEST_F(HreestrReisPageTest, aNewTripOpensWithItsDefaults)
{
    EXPECT_EQ(ReisPageArgs::of(RouteArgs()).parentId, -1) << "no registry given";
    struct Case {
        int hour, minute;
        bool night;
    };
    for (const Case c : {Case{21, 59, false}, Case{22, 0, true}, Case{5, 59, true}, Case{6, 0, false}}) {
        // The trace shows the time as one number, 2159 for 21:59 and 559 for 5:59.
        SCOPED_TRACE(c.hour * 100 + c.minute);
        clock.set(DateTime::fromParts(2024, 9, 2, c.hour, c.minute));
        auto page = openNew();
        EXPECT_EQ(page->signNight.value(), c.night);
    }
    // The clock still stands at 6:00 of the loop's last case, on the same day of 2024, so the
    // seeded fund of 2024 is the one of this year.
    auto page = openNew();
    EXPECT_EQ(page->parentId(), registryId);
    EXPECT_EQ(page->statusList.value(), (QList<DocStatuses>{DocStatuses::draft, DocStatuses::inWork, DocStatuses::closed,
                                                            DocStatuses::receivingVSD, DocStatuses::laboratory}));
    ASSERT_TRUE(page->selectedFond.value());
    EXPECT_EQ(page->selectedFond.value()->id, 61) << "the fund of type 1 of this year";
    ASSERT_TRUE(page->selectedStore.value());
    EXPECT_EQ(page->selectedStore.value()->id, 51) << "the only harvest-income store";
    ASSERT_TRUE(page->selectedAgn.value());
    EXPECT_EQ(page->selectedAgn.value()->id, 900) << "the work point's own agent";
    EXPECT_FALSE(page->isForeignAgn.value());
    // The unit comes from the work point's dicmountId 1, which the seeded list names.
    EXPECT_EQ(page->dicmountStr(), u" (кг)"_s);
    // An empty draft may be saved as it is, but not moved on.
    EXPECT_TRUE(page->isSaveEnabled.value());
    // Of the five statuses offered these three are disabled. The draft itself and receivingVSD
    // stay open even for a trip with nothing filled in.
    EXPECT_EQ(page->disabledStatusList.value(),
              (QList<DocStatuses>{DocStatuses::inWork, DocStatuses::closed, DocStatuses::laboratory}));

    // The list is replaced before the next page opens, because the default is chosen at the
    // opening. With two harvest-income stores there is no single candidate, and the field stays
    // empty rather than taking the first.
    store->storeList.assign({StoreModel{.id = 51, .harvIncome = true}, StoreModel{.id = 53, .harvIncome = true}});
    EXPECT_FALSE(openNew()->selectedStore.value()) << "two stores: none chosen";
}

// The mixed-mode tick narrows the plans to the fields that have lots, and
// ticking it off offers every plan again, without reopening the trip.
TEST_F(HreestrReisPageTest, theBoxTickRebuildsTheHarvestPlansForItsMode)
{
    // The mode is set before the page opens. Lot 7 lies on field 70, and field 71 has a plan but
    // no lot, so the box tick must leave plan 1 and drop plan 2.
    setModes({AppModes::mixedCargoShape});
    store->harvLotList.assign({HarvLotModel{.id = 7, .materialId = 41, .fieldId = 70, .number = 1}});
    store->harvPlanList.assign({HarvPlanModel{.id = 1, .fieldId = 70, .fieldNum = u"П-70"_s},
                                HarvPlanModel{.id = 2, .fieldId = 71, .fieldNum = u"П-71"_s}});
    // Takes the ids in the order of the list, so the comparisons below check the order of the
    // plans as well as which ones are offered.
    const auto ids = [](const std::vector<HarvPlanModel> &plans) {
        std::vector<qint64> out;
        for (const HarvPlanModel &p : plans)
            out.push_back(p.id);
        return out;
    };
    auto page = openNew();
    EXPECT_EQ(ids(page->harvPlanList.value()), (std::vector<qint64>{1, 2}));
    page->onSwitchToBoxChanged(true);
    EXPECT_EQ(ids(page->harvPlanList.value()), (std::vector<qint64>{1})) << "only the field with a lot";
    page->onSwitchToBoxChanged(false);
    EXPECT_EQ(ids(page->harvPlanList.value()), (std::vector<qint64>{1, 2})) << "every plan again";

    // A trip stored in box mode opens narrowed and widens once ticked off.
    HreestrReisModel boxed = trip(DocStatuses::draft);
    // Here no tick is made on the page: the stored flag alone has to narrow the plans during the
    // opening. Ticking it off must then find the full list again, though this page has never shown
    // it.
    boxed.switchToBox = true;
    auto stored = openStored(repo->addDocHreestrReis(boxed));
    EXPECT_EQ(ids(stored->harvPlanList.value()), (std::vector<qint64>{1}));
    stored->onSwitchToBoxChanged(false);
    EXPECT_EQ(ids(stored->harvPlanList.value()), (std::vector<qint64>{1, 2}));
}

TEST_F(HreestrReisPageTest, aStoredTripOffersTheStatusesOfItsState)
{
    struct Case {
        DocStatuses status;
        QList<DocStatuses> offered;
    };
    // A trip in the laboratory can only stay there or be closed, a closed one offers nothing but
    // its own status, and one in work offers the same five statuses as a new trip.
    const Case cases[] = {
        {DocStatuses::laboratory, {DocStatuses::laboratory, DocStatuses::closed}},
        {DocStatuses::closed, {DocStatuses::closed}},
        {DocStatuses::inWork,
         {DocStatuses::draft, DocStatuses::inWork, DocStatuses::closed, DocStatuses::receivingVSD,
          DocStatuses::laboratory}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.value());
        auto page = openStored(repo->addDocHreestrReis(trip(c.status)));
        EXPECT_EQ(page->statusList.value(), c.offered);
        EXPECT_EQ(page->isNotClosed.value(), c.status != DocStatuses::closed);
        EXPECT_EQ(page->isLaboratory.value(), c.status == DocStatuses::laboratory);
        // A closed trip's page reads itself again on a timer, so each page is closed before the
        // next case opens its own.
        page->close();
    }
    // Created 24 h 59 min before the opening: not yet older than a day; 25 h: older.
    HreestrReisModel young = trip(DocStatuses::closed);
    // This is 89 940 seconds, 24 whole hours and 59 minutes, and the next trip is 90 000 seconds
    // old. Only the second counts as older than a day, so the limit is not at 86 400 seconds
    // exactly.
    young.createTimestamp = clock.now().addSeconds(-(24 * 3600 + 59 * 60));
    EXPECT_FALSE(openStored(repo->addDocHreestrReis(young))->isOlderThanDay);
    HreestrReisModel old = trip(DocStatuses::closed);
    old.createTimestamp = clock.now().addSeconds(-25 * 3600);
    EXPECT_TRUE(openStored(repo->addDocHreestrReis(old))->isOlderThanDay);
}

// A trip can name its driver by a server id, a local id or both. The page looks up the server id
// first and turns to the local id when the first is missing or not in the list.
TEST_F(HreestrReisPageTest, aStoredDriverMadeHereIsKeptWhenTheServersOneIsUnknown)
{
    struct Case {
        const char *name;
        std::optional<qint64> driverId, driverLocalId;
        std::optional<qint64> shown;
    };
    // Driver 32 is in the reference list and driver 5 in the list of those made here and not yet
    // sent. The ids 99 and 77 are in neither, so the last case must leave the driver empty instead
    // of keeping an id that names nobody.
    const Case cases[] = {
        {"server id known", 32, 5, 32},
        {"server id unknown, local id known", 99, 5, 5},
        {"only the local id", std::nullopt, 5, 5},
        {"neither known", 99, 77, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HreestrReisModel m = trip(DocStatuses::inWork);
        m.driverId = c.driverId;
        m.driverLocalId = c.driverLocalId;
        auto page = openStored(repo->addDocHreestrReis(m));
        const std::optional<DriverModel> &driver = page->vehicles.driver.value();
        // The optional is turned into an optional id first, so a missing driver compares as empty
        // and is never dereferenced.
        EXPECT_EQ(driver ? std::optional<qint64>(driver->id) : std::nullopt, c.shown);
        page->close();
    }
}

TEST_F(HreestrReisPageTest, aSavedTripNamesItsDriverByOneIdAndRecordsTypedWeights)
{
    struct Case {
        const char *name;
        bool localDriver;
        std::optional<double> scale;   // the scale's gross
        double gross;
        std::optional<InputType> type;
        int corrections;
    };
    // The gross counts as automatic only when it equals the scale's reading. A correction is
    // recorded when there is a reading and the gross differs from it: 30500 over 30000 gives one
    // record, while 30500 without a reading is manual but corrects nothing.
    const Case cases[] = {
        {"reference driver, gross from the scale", false, 30000.0, 30000, InputType::automatic, 0},
        {"driver made here, gross typed over the scale", true, 30000.0, 30500, InputType::manual, 1},
        {"gross typed without a reading", false, std::nullopt, 30500, InputType::manual, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 before = corrections();
        auto page = openNew();
        // No material is chosen here. The trip is still a draft, and a draft can be stored without
        // it.
        page->onTransportSelected(store->transportList.value()[0]);
        page->onDriverSelected(c.localDriver ? store->unsentNewDriverList.value()[0] : store->driverList.value()[0],
                               true);
        // The reading and the gross are set straight on the page, without telling it of a weight
        // change, so the save itself has to settle the input type.
        page->bruttoScale.set(c.scale);
        page->brutto.set(c.gross);
        page->bruttoDate.set(clock.now());
        EXPECT_TRUE(valueOf(run(page->onApplyTap(u"AppButton.apply"_s))));
        ASSERT_TRUE(page->trip());
        const std::optional<HreestrReisModel> stored = repo->getDocHreestrReis(page->trip()->id);
        ASSERT_TRUE(stored);
        // Exactly one of the two ids is stored: 31 with an empty local id, or 5 with an empty
        // server id. Filling both would leave two answers to who drove.
        EXPECT_EQ(stored->driverId, c.localDriver ? std::nullopt : std::optional<qint64>(31));
        EXPECT_EQ(stored->driverLocalId, c.localDriver ? std::optional<qint64>(5) : std::nullopt);
        EXPECT_EQ(stored->bruttoInputType, c.type);
        EXPECT_EQ(stored->parentLocalId, registryId);
        // The trip was opened with the local registry id only; the save looks up the registry and
        // adds its server id.
        EXPECT_EQ(stored->parentId, 7001);
        // A GUID written with its hyphens and without braces has 36 characters: 32 digits and 4
        // hyphens.
        EXPECT_EQ(stored->barcode.size(), 36);
        EXPECT_EQ(corrections() - before, c.corrections);
        // A second save writes the correction again while the weights differ.
        EXPECT_TRUE(valueOf(run(page->onApplyTap(u"AppButton.apply"_s))));
        EXPECT_EQ(corrections() - before, 2 * c.corrections);
        // Each case stores one trip, so the expected count is the index of the case plus one. The
        // loop variable has to stay a reference, because the index is taken from its address
        // within the array.
        EXPECT_EQ(repo->getDocHreestrReisList().size(), qsizetype(&c - cases + 1)) << "updated, not added again";
        page->close();
    }
}

TEST_F(HreestrReisPageTest, aRefusedSaveGivesFalseAndTheOkButtonClosesOnlyAfterAWrittenSave)
{
    // In this test the registered route builds the page itself and takes the stores from services,
    // so they are put there before the push.
    services.put<WpStore>(store);
    services.put<WpDocsStore>(docs);
    services.put<WpSysStore>(sys);
    services.put<SettingsStore>(settingsStore);
    registerHreestrReisPage(pages);
    // Made after the page is registered and kept in the fixture's member, so that the route leads
    // to the real page.
    navigator = std::make_unique<Navigator>(services, pages);
    struct Case {
        const char *name;
        qint64 parentId;
        bool ticketEdit;
        bool closes;
        bool failureShown;
    };
    // The two cases that do not close differ in how they tell it: a save refused because tickets
    // are being edited shows no failure dialog, while a save that fails for want of its registry
    // shows one.
    const Case cases[] = {
        {"tickets being edited: the save is refused", registryId, true, false, false},
        {"no such registry: the save fails", -1, false, false, true},
        {"a written save", registryId, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->requests.clear();
        const RouteArgs args(QVariantMap{{u"parentId"_s, c.parentId}});
        // The push is started and not awaited, since its task ends only when the page is left. The
        // result is read from closed after that.
        auto closed = start(navigator->push(route::docsConcreteHreestrReis, args));
        ASSERT_EQ(navigator->currentName(), route::docsConcreteHreestrReis);
        // The cast is unchecked; the assertion on the route's name just above is what makes it
        // valid.
        auto *page = static_cast<DocsConcreteHreestrReisPageController *>(navigator->currentController());
        fill(*page);
        // Set after the trip is filled in. The save button stays enabled, as the next assertion
        // states, so the refusal has to come from the save itself.
        page->isTicketEdit.set(c.ticketEdit);
        ASSERT_TRUE(page->isSaveEnabled.value());
        const qsizetype before = repo->getDocHreestrReisList().size();
        runVoid(page->onSaveTap());
        EXPECT_EQ(dialogs->kinds().contains(u"failure"_s), c.failureShown);
        for (const RecordingPageDialogs::Request &r : dialogs->requests) {
            if (r.kind == u"failure"_s) {
                EXPECT_EQ(r.message.text, u"Реестр весовщика не найден"_s);
            }
        }
        EXPECT_EQ(repo->getDocHreestrReisList().size() - before, c.closes ? 1 : 0);
        // The navigator starts empty, so its depth is 1 with the trip page open and 0 once the
        // page has closed itself.
        EXPECT_EQ(navigator->depth(), c.closes ? 0 : 1) << "the page stays open with its edits unless stored";
        if (c.closes) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return closed->done; }, 5000));
            ASSERT_TRUE(closed->value);
            // The page hands true to whoever opened it, which tells the opener that something was
            // stored.
            EXPECT_EQ(closed->value->toBool(), true);
        } else {
            // The page that stayed open is left by hand, with the ticket editing ended first, so
            // the next case starts from an empty navigator again.
            page->isTicketEdit.set(false);
            navigator->pop();
            ASSERT_TRUE(QTest::qWaitFor([&] { return closed->done; }, 5000));
        }
    }
}

TEST_F(HreestrReisPageTest, anAutomaticSaveOfALaboratoryTripStillNeedsTheChecks)
{
    // A trip sent on from the laboratory with a tare at the gross: the scale's
    // weighing must not write it past the net check.
    HreestrReisModel m = trip(DocStatuses::laboratory);
    const qint64 id = repo->addDocHreestrReis(m);
    auto page = openStored(id);
    // A tare of 30000 equals the gross and leaves a net of 0. The values are set on the page
    // alone, and the database still holds the tare of 12000 that the check below looks for.
    page->tara.set(30000.0);
    page->netto.set(0.0);
    // The second argument marks the save as automatic. For a trip in the laboratory that must not
    // lift the checks, so the call gives false.
    EXPECT_FALSE(valueOf(run(page->onApplyTap(u"onWeighingChanged"_s, true))));
    EXPECT_EQ(repo->getDocHreestrReis(id)->tara, 12000.0) << "nothing written";

    // A draft's automatic save skips the checks.
    auto draft = openNew();
    draft->status.set(DocStatuses::draft);
    draft->brutto.set(0.0);   // a gross of 0 fails even the draft's checks
    // The weight change makes the page run its checks again, and the next assertion makes sure
    // that they do refuse this draft. Without it the automatic save could succeed simply because
    // nothing was wrong.
    runVoid(draft->onWeightChanged());
    ASSERT_FALSE(draft->isSaveEnabled.value());
    EXPECT_TRUE(valueOf(run(draft->onApplyTap(u"onWeighingChanged"_s, true))));
    // One row is the laboratory trip and the other the draft, which shows that the automatic save
    // really added it.
    EXPECT_EQ(repo->getDocHreestrReisList().size(), 2);
}

// Every weight change starts the one-second wait again, and the save writes the values the page
// holds when the wait runs out.
TEST_F(HreestrReisPageTest, aRunOfWeightChangesSavesOnceASecondAfterTheLast)
{
    const qint64 id = repo->addDocHreestrReis(trip(DocStatuses::inWork));
    auto page = openStored(id);
    int saves = 0;
    // A save has the unloadings list loaded again through this loader, so counting its calls
    // counts the saves.
    page->setListLoader(ReisTab::unloadings, [&saves]() -> QCoro::Task<> {
        ++saves;
        co_return;
    });
    // The changes come at 0, 500 and 1000 ms, and the loop ends at 1500 ms, half a second after
    // the last one. If a change did not restart the wait, the first one's save would have run at
    // 1000 ms and the stored gross would no longer be 30000.
    for (double gross : {30100.0, 30200.0, 30300.0}) {
        page->brutto.set(gross);
        runVoid(page->onWeightChanged());
        timers->advanceMs(500);
    }
    EXPECT_EQ(repo->getDocHreestrReis(id)->brutto, 30000.0) << "not before the second is up";
    timers->advanceMs(500);
    // Fake time fires the timer at once, but the save it starts finishes later, so the test waits
    // in real time for the stored value.
    EXPECT_TRUE(QTest::qWaitFor([&] { return repo->getDocHreestrReis(id)->brutto == 30300.0; }, 5000));
    EXPECT_EQ(saves, 1) << "one save for the run";
    page->close();

    // A closed trip is never saved by a weight change.
    const qint64 closedId = repo->addDocHreestrReis(trip(DocStatuses::closed));
    auto closed = openStored(closedId);
    closed->brutto.set(31000.0);
    runVoid(closed->onWeightChanged());
    // One and a half seconds is longer than the delay, so a save that had been put off would have
    // run by now.
    timers->advanceMs(1500);
    EXPECT_EQ(repo->getDocHreestrReis(closedId)->brutto, 30000.0);
    EXPECT_FALSE(closed->isDelayedSavePending());
}

TEST_F(HreestrReisPageTest, closingAsksFirstAndADeclinedCloseSavesNothing)
{
    const qint64 id = repo->addDocHreestrReis(trip(DocStatuses::laboratory));
    auto page = openStored(id);
    // No list section is placed in this test, so the ticket that the page's checks read is handed
    // over directly.
    page->setTickets({HreestrTicketModel{}});
    // The answer is queued before the question is asked, as the dialog double takes its answers
    // from this list.
    dialogs->confirmAnswers.push_back(false);
    // The status is changed first and the page told afterwards, with the old and the new value.
    // When the weigher declines, the page uses the old one to put its status back.
    page->status.set(DocStatuses::closed);
    runVoid(page->onStatusChanged(DocStatuses::laboratory, DocStatuses::closed));
    EXPECT_EQ(page->status.value(), DocStatuses::laboratory);
    EXPECT_EQ(repo->getDocHreestrReis(id)->status, DocStatuses::laboratory);
    EXPECT_FALSE(page->isPolling());

    // The same change again, now confirmed. The declined attempt must have left nothing behind
    // that would stop this one.
    dialogs->confirmAnswers.push_back(true);
    page->status.set(DocStatuses::closed);
    runVoid(page->onStatusChanged(DocStatuses::laboratory, DocStatuses::closed));
    EXPECT_EQ(repo->getDocHreestrReis(id)->status, DocStatuses::closed);
    EXPECT_EQ(page->statusList.value(), QList<DocStatuses>{DocStatuses::closed});
    EXPECT_FALSE(page->isNotClosed.value());
    EXPECT_TRUE(page->isPolling()) << "a closed trip is re-read";
}

// The status panel's "Закрыть" asks first: while the question is open, and
// after "ОТМЕНА", the page shows the status the trip has stored.
TEST_F(HreestrReisPageTest, theStatusShowsClosedOnlyOnceTheCloseIsStored)
{
    const qint64 id = repo->addDocHreestrReis(trip(DocStatuses::laboratory));
    auto page = openStored(id);
    page->setTickets({HreestrTicketModel{}});
    // The database status is passed as a function and not as a value, so the shared check can read
    // it afresh at each stage of the question and compare it with what the page shows.
    expectStatusShownOnlyOnceStored(
        page->status, *dialogs,
        {.operation = DocStatusOperations::labToClosed,
         .before = DocStatuses::laboratory,
         .start = startsStatusChange(*page),
         .stored = [&] { return repo->getDocHreestrReis(id)->status; }},
        kTaskLimitMs);
}

// The database refuses the close: the page goes on showing the trip as stored.
TEST_F(HreestrReisPageTest, aCloseTheDatabaseRefusedLeavesThePageShowingTheStatusStored)
{
    const qint64 id = repo->addDocHreestrReis(trip(DocStatuses::laboratory));
    auto page = openStored(id);
    page->setTickets({HreestrTicketModel{}});
    expectARefusedCloseShowsTheStoredStatus(
        *page, page->status, *dialogs,
        {.operation = DocStatusOperations::labToClosed,
         .before = DocStatuses::laboratory,
         .stored = [&] { return repo->getDocHreestrReis(id)->status; }},
        [&] {
            // The trigger runs before an update of the trip table, and RAISE(ABORT) undoes the
            // statement that set it off. The row therefore keeps its laboratory status, and it can
            // still be read.
            raw().exec("CREATE TRIGGER refuse_close BEFORE UPDATE ON doc_new_hreestr_reis BEGIN "
                       "SELECT RAISE(ABORT, 'database or disk is full'); END");
        },
        kTaskLimitMs);
    EXPECT_TRUE(dialogs->kinds().contains(u"failure"_s)) << "the weigher is told";
}

TEST_F(HreestrReisPageTest, theClosedTripsReadTakesTheLockOfItsRegistry)
{
    // The lock date comes from the site and not from the registry, which holds only a flag. The
    // trip takes the date once its registry is marked as locked.
    ZskModel site;
    site.id = 3;
    site.harvLockDate = DateTime::fromParts(2024, 8, 31);
    store->currentZsk.set(site);
    const qint64 id = repo->addDocHreestrReis(trip(DocStatuses::closed));
    auto page = openStored(id);
    ASSERT_TRUE(page->isPolling());
    EXPECT_FALSE(page->trip()->lockDate);
    // The registry and the trip are changed in the database behind the open page, as a download
    // would do. The page can learn of both only by reading the trip again.
    HreestrModel registry = *repo->getDocHreestr(registryId);
    registry.locked = true;
    repo->updateDocHreestr(registry, false);
    HreestrReisModel stored = *repo->getDocHreestrReis(id);
    stored.error = u"Ошибка сервера"_s;
    repo->updateDocHreestrReisList({stored});
    // Three seconds of fake time bring the next reading. It runs asynchronously, so the wait below
    // gives it real time to end.
    timers->advanceMs(3000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->trip()->lockDate.has_value(); }, 5000));
    // The trip carries the site's lock date of 31 August, not the time at which the lock was
    // noticed.
    EXPECT_EQ(*page->trip()->lockDate, DateTime::fromParts(2024, 8, 31));
    EXPECT_EQ(page->docError.value(), u"Ошибка сервера"_s);
    ASSERT_EQ(page->errorLines().size(), 1u);

    // Administrator editing stops the re-read until its save.
    runVoid(page->onListEdit(ReisTab::unloadings));
    EXPECT_TRUE(dialogs->kinds().contains(u"message"_s)) << "a locked trip is refused";
    EXPECT_FALSE(page->isTicketEdit.value());
    page->close();
    // Six more seconds would be enough for further readings. No active timer may remain, since one
    // would call into a page that has been closed.
    timers->advanceMs(6000);
    EXPECT_EQ(timers->activeCount(), 0) << "a closed page arms nothing";
}

TEST_F(HreestrReisPageTest, aSiblingWithTheSameDriverLendsItsDriverRegistryElseANewOneIsNumbered)
{
    // The first trip gets a new closed driver registry with the next number.
    const qint64 first = repo->addDocHreestrReis(trip(DocStatuses::closed));
    // Printing needs a driver registry for the trip, and the database holds none yet, so this
    // first print has to make one.
    auto page = openStored(first);
    EXPECT_FALSE(page->isPrinted.value());
    runVoid(page->onSP310Print());
    const QList<DreestrModel> registries = repo->getDocDreestrList();
    ASSERT_EQ(registries.size(), 1);
    EXPECT_EQ(registries[0].docNum, 70);
    EXPECT_EQ(registries[0].status, DocStatuses::closed);
    EXPECT_EQ(registries[0].docPref, u"РВ"_s);
    const qint64 kind = sys->getInfo(numbering_kind::dreestr()).doctype;
    const QList<DocnumCursorModel> cursors = repo->getDocnumCursorList();
    // Cursors are kept by the number of the document kind, which is looked up from sys instead of
    // being written out here.
    const auto cursor = std::find_if(cursors.begin(), cursors.end(), [&](const auto &c) { return c.doctype == kind; });
    ASSERT_NE(cursor, cursors.end());
    // The cursor holds the next free number and not the last one used: registry 70 was made, so it
    // stands at 71.
    EXPECT_EQ(cursor->cur, 71) << "the stored cursor, which outlives the documents";
    EXPECT_EQ(sys->getCheckedNextNum(numbering_kind::dreestr()), 71) << "the cursor moved past it";
    // The attachment is a record of its own that ties the trip's local id to the registry's local
    // id.
    const auto link = repo->getModHreestrReisModDreestrFromPpu(first);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->dreestrLocalId, registries[0].id);
    EXPECT_TRUE(page->isPrinted.value());
    ASSERT_EQ(print->requests.size(), 1u);
    EXPECT_EQ(print->requests[0].form, PrintForm::sp310);
    EXPECT_EQ(print->requests[0].ids, QList<qint64>{first});

    // Printing it again attaches nothing more.
    runVoid(page->onSP310Print());
    // The trip already has its attachment, so a second print uses it. A second record would attach
    // the same trip twice.
    EXPECT_EQ(repo->getModHreestrReisModDreestrList().size(), 1);

    // A second trip of the same driver and agent joins it; another agent's gets its own.
    const qint64 second = repo->addDocHreestrReis(trip(DocStatuses::closed));
    // The page is a temporary that lives until the end of this statement, and the print is run to
    // its end within it.
    runVoid(openStored(second)->onSP310Print());
    ASSERT_TRUE(repo->getModHreestrReisModDreestrFromPpu(second));
    EXPECT_EQ(repo->getModHreestrReisModDreestrFromPpu(second)->dreestrLocalId, registries[0].id);
    HreestrReisModel foreign = trip(DocStatuses::closed);
    // The driver is still 31 and only the agent differs, 901 instead of 900. That alone must keep
    // this trip out of the first registry.
    foreign.partyAgnId = 901;
    const qint64 third = repo->addDocHreestrReis(foreign);
    // The mode is changed only before the third trip is opened, so the first two prints show the
    // ordinary form and this one the M1 form.
    setModes({AppModes::conGroups});
    runVoid(openStored(third)->onSP310Print());
    EXPECT_EQ(repo->getDocDreestrList().size(), 2);
    EXPECT_EQ(print->requests.back().form, PrintForm::sp310m1) << "mode 1 prints the M1 form";
}

// A trip that holds no site (-1) gets no driver registry: the print says why
// on the page, and nothing is made, numbered, linked, printed or sent.
// A trip made elsewhere arrives without a site, and no download gives it
// one: its harvest registry's site stands in. Only when that has none too is
// the driver registry refused, with what to do about it.
TEST_F(HreestrReisPageTest, aTripWithoutItsSite_takesItsRegistrysSiteAndIsRefusedOnlyWhenThatHasNoneEither)
{
    HreestrReisModel siteless = trip(DocStatuses::closed);
    // A site of -1 stands for none. The seeded registry of this trip holds site 3, which is the
    // one the new driver registry must take.
    siteless.zskId = -1;
    const qint64 id = repo->addDocHreestrReis(siteless);
    auto page = openStored(id);
    runVoid(page->onSP310Print());
    EXPECT_TRUE(dialogs->kinds().isEmpty()) << qPrintable(dialogs->kinds().join(u','));
    const QList<DreestrModel> made = repo->getDocDreestrList();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].zskId, 3) << "the harvest registry's site";
    EXPECT_TRUE(page->isPrinted.value());
    page->close();

    HreestrModel elsewhere;
    elsewhere.zskId = -1;
    // This registry has a server id but no site either, so there is nothing left for the trip to
    // fall back on.
    elsewhere.serverId = 7002;
    elsewhere.whiftDate = DateTime::fromParts(2024, 9, 2);
    siteless.parentLocalId = repo->addDocHreestr(elsewhere);
    siteless.parentId = 7002;
    siteless.barcode = u"11111111-2222-3333-4444-666666666666"_s;
    const qint64 orphan = repo->addDocHreestrReis(siteless);
    // The queue, the next number and the count of prints are noted before the attempt. The first
    // half of the test has already changed them, so only a comparison can show that the refusal
    // touched nothing.
    const qsizetype queued = repo->getSendingShortQueue().size();
    const qint64 next = sys->getCheckedNextNum(numbering_kind::dreestr());
    const qsizetype printed = print->requests.size();
    dialogs->requests.clear();
    auto refused = openStored(orphan);
    runVoid(refused->onSP310Print());
    ASSERT_EQ(dialogs->kinds(), QStringList{u"failure"_s});
    EXPECT_EQ(dialogs->requests[0].message.text,
              u"Реестр водителя не создан: площадка не указана ни у рейса, ни у его реестра весовщика. Укажите "
              "площадку реестра весовщика на сервере и выполните синхронизацию документов с сервером."_s);
    // The one driver registry is that of the first trip; the refused one added none.
    EXPECT_EQ(repo->getDocDreestrList().size(), 1);
    EXPECT_FALSE(repo->getModHreestrReisModDreestrFromPpu(orphan));
    EXPECT_EQ(sys->getCheckedNextNum(numbering_kind::dreestr()), next) << "no number is taken";
    EXPECT_EQ(print->requests.size(), printed);
    EXPECT_FALSE(refused->isPrinted.value());
    EXPECT_EQ(repo->getSendingShortQueue().size(), queued);
}

TEST_F(HreestrReisPageTest, aWaybillNoViewerOpensIsOneHandledMessageAndTheTripStaysAttached)
{
    std::vector<QString> unhandled;
    // Collects whatever escapes the page's own handling. The print's error must end in the dialog
    // and must not show up here as well.
    setUnhandledErrorHandler([&](std::exception_ptr e, const QString &) { unhandled.push_back(errDescription(e)); });
    const qint64 id = repo->addDocHreestrReis(trip(DocStatuses::closed));
    auto page = openStored(id);
    const QString refusal = u"Невозможно открыть документ: file:///tmp/temp_vellmora_sp31_1700000000000.pdf"_s;
    // The error reaches the page as a standard exception, and its text has to come back in the
    // dialog unchanged, with the file's name in it.
    print->failWith = std::make_exception_ptr(std::runtime_error(refusal.toStdString()));
    runVoid(page->onSP310Print());
    ASSERT_EQ(print->requests.size(), 1u);
    ASSERT_EQ(dialogs->kinds(), QStringList{u"failure"_s});
    EXPECT_EQ(dialogs->requests[0].message.text, refusal) << "the message names the written file";
    // The trip is attached before the printing starts, and a failed print does not undo that.
    // Another try finds the attachment and makes no second one.
    EXPECT_TRUE(repo->getModHreestrReisModDreestrFromPpu(id)) << "the attachment made before the print stays";
    EXPECT_TRUE(page->isPrinted.value());
    EXPECT_EQ(unhandled.size(), 0u) << "no print failure reaches the unhandled-error report";
    page->close();
    // The handler refers to a vector of this test, so it is taken off before the vector goes.
    setUnhandledErrorHandler({});
}

TEST_F(HreestrReisPageTest, theContainerGroupsWeightIsTheTareLessTheLastGroups)
{
    setModes({AppModes::conGroups});
    const qint64 id = repo->addDocHreestrReis(trip(DocStatuses::laboratory));
    auto page = openStored(id);
    // The weight shown is this tare less the sum of the last groups: 1200 - (300 + 500) = 400.
    // With 700 and 500 nothing is left, and the page then shows no weight rather than 0.
    page->tara.set(1200.0);
    const auto group = [](std::optional<double> gross) {
        HreestrConGroupModel g;
        g.brutto = gross;
        return g;
    };
    struct Case {
        const char *name;
        QList<HreestrConGroupModel> last;
        std::optional<double> weight;
    };
    const Case cases[] = {
        {"300 and 500", {group(300), group(500)}, 400.0},
        {"700 and 500", {group(700), group(500)}, std::nullopt},
        {"none", {}, 1200.0},
        {"a group not weighed counts as 0", {group(300), group(std::nullopt)}, 900.0},
    };
    // The first argument, a group of 100, is the same in every case and changes none of the
    // results. With no last groups the weight is the whole 1200, not 1100.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        page->setConGroups({group(100)}, c.last);
        EXPECT_EQ(page->conGroupWeight.value(), c.weight);
    }
}

// Each tare entry the weigher picks or makes from the trip is logged with
// its id; a cleared choice logs a null id.
TEST_F(HreestrReisPageTest, theWeighersTareChoiceIsLoggedWithTheEntrysId)
{
    auto page = openNew();
    TaraModel entry;
    entry.transportId = 11;
    entry.driverId = 31;
    entry.wVal = 12000;
    entry.wDate = clock.now();
    // The entry is stored before it is chosen, because the log line has to carry the id the
    // database gave it.
    entry.id = docs->addDocTare(entry);
    const QString prefix = u"Ручной выбор тары (DocsConcreteHreestrReisPageController :: "_s;
    {
        // The capture lives in its own block, so it has ended before the next one begins and the
        // two parts do not read each other's lines.
        LogCapture log;
        page->onTaraSelected(entry);
        page->onTaraSelected(std::nullopt);
        EXPECT_TRUE(log.has(QtInfoMsg, prefix + u"onTaraSelected :: {\"id\":%1})"_s.arg(entry.id)));
        EXPECT_TRUE(log.has(QtInfoMsg, prefix + u"onTaraSelected :: {\"id\":null})"_s));
    }
    LogCapture log;
    // Started without waiting, since the call stops at the tare page it has opened until that page
    // gives its answer.
    auto waiting = startVoid(page->onCreateTareTap());
    TaraModel made = entry;
    made.wVal = 11800;
    const qint64 madeId = docs->addDocTare(made);
    // Popping with an id plays the part of the tare page that has stored an entry. The trip page
    // then fetches the entry by this id and selects it.
    navigator->pop(QVariant(madeId));
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting->done; }, 5000));
    EXPECT_TRUE(log.has(QtInfoMsg, prefix + u"onCreateTareTap :: {\"id\":%1})"_s.arg(madeId)));
    ASSERT_TRUE(page->selectedTara.value());
    EXPECT_EQ(page->selectedTara.value()->id, madeId);
}

TEST_F(HreestrReisPageTest, aTareEntryMadeAfterThePageClosedTouchesNothing)
{
    // The page is closed while its call still waits for the tare page. The call must end quietly
    // when the answer comes and must not write into the closed page.
    auto page = openNew();
    auto waiting = startVoid(page->onCreateTareTap());
    ASSERT_EQ(routes.names(), QStringList{route::docsConcreteTare});
    TaraModel entry;
    entry.transportId = 11;
    entry.driverId = 31;
    entry.wVal = 12000;
    entry.wDate = clock.now();
    const qint64 entryId = docs->addDocTare(entry);
    page->close();
    // The answer names a real, stored entry, so an empty tare afterwards shows that the page
    // dropped it and not that the entry was missing.
    navigator->pop(QVariant(entryId));
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting->done; }, 5000));
    EXPECT_FALSE(page->selectedTara.value()) << "the closed page keeps what it had";
    EXPECT_FALSE(page->tara.value());
}


// What the registry-move dialog was shown, and what the weigher does in it.
struct ReisMoveScript {
    std::vector<ReisHreestrMove::Card> shown;
    std::optional<qint64> firstSelected;
    std::optional<qint64> pick;   // the card tapped; none: no tap
    bool ok = true;
    int opened = 0;
};

// Stands in for the dialog. The pointer and the shared move are copied into the coroutine's frame,
// so they last as long as it does, but the script they point to must outlive the call.
QCoro::Task<bool> reisAnswerMove(ReisMoveScript *script, std::shared_ptr<ReisHreestrMove> move)
{
    ++script->opened;
    script->shown = move->cards;
    // Read before the tap below, so it keeps the card the dialog opened with and not the one the
    // script picks.
    script->firstSelected = move->selectedHreestr.value();
    if (script->pick)
        move->selectHreestr(*script->pick);
    co_return script->ok;
}

class HreestrReisMoveTest : public HreestrReisPageTest {
protected:
    // Adds a second registry to move trips to. Its shift 2, prefix, number 15 and weigher fill the
    // title and subtitle of its card, while the seeded registry has none of them and shows what a
    // card looks like without.
    void SetUp() override
    {
        HreestrReisPageTest::SetUp();
        store->workShiftList.assign({WorkShiftModel{.id = 4, .shiftNumb = 2}});
        store->personList.assign({PersonModel{.id = 1, .name = u"Иванов"_s, .userId = 1001}});
        HreestrModel other;
        other.zskId = 3;
        other.serverId = 7002;
        other.wshiftId = 4;
        other.docPref = u"ПР"_s;
        other.docNum = 15;
        other.whiftDate = DateTime::fromParts(2024, 9, 3);
        // The weigher is matched by userId 1001, not by the person's own id, which is 1.
        other.weightUserId = 1001;
        otherId = repo->addDocHreestr(other);
        DreestrModel drivers;
        drivers.status = DocStatuses::closed;
        drivers.zskId = 3;
        drivers.jurpersonId = 5;
        drivers.docType = kDriverRegistryKind;
        drivers.docPref = u"РВ"_s;
        drivers.docNum = 70;
        drivers.docDate = clock.now();
        drivers.createTimestamp = clock.now();
        drivers.reestrType = DreestrTypes::harvest;
        dreestrId = repo->addDocDreestr(drivers);
    }
    void answerWith(DocsConcreteHreestrReisPageController &page, ReisMoveScript &script)
    {
        // The script is held by reference, so it must still exist whenever the page opens the
        // dialog.
        page.setHreestrDialog(
            [&script](std::shared_ptr<ReisHreestrMove> move) { return reisAnswerMove(&script, std::move(move)); });
    }
    // A record with a driver registry attaches the trip, and one without takes it off. The latest
    // record tells which of the two is on its way.
    void addLink(qint64 tripId, std::optional<qint64> dreestrLocalId)
    {
        HreestrReisModDreestrModel record;
        record.hreestrReisLocalId = tripId;
        record.dreestrLocalId = dreestrLocalId;
        record.timestamp = clock.now();
        repo->addModHreestrReisModDreestr(record);
    }
    qint64 otherId = 0;
    qint64 dreestrId = 0;   // a driver registry the trips may be attached to
};

TEST_F(HreestrReisMoveTest, theMoveOffersEveryRegistryAndMarksAnAttachedTripForDetaching)
{
    enum class Link { none, attaching, detaching };
    struct Case {
        const char *name;
        bool attached;   // the trip itself names its driver registry
        Link record;     // its latest driver-registry record
        bool toOther;    // the card tapped: the other registry, else its own
        bool ok;
        bool moved;
        bool changed;
    };
    // The mark is set when the trip really moves and an attachment still stands, either in the
    // trip itself or in its latest record. A latest record that already detaches needs no second
    // one, so that case stays unmarked. Cancelling, or choosing the same registry again, changes
    // nothing.
    const Case cases[] = {
        {"free trip", false, Link::none, true, true, true, false},
        {"free trip with an attachment on its way", false, Link::attaching, true, true, true, true},
        {"attached trip", true, Link::none, true, true, true, true},
        {"attached trip with its record", true, Link::attaching, true, true, true, true},
        {"attached trip already being detached", true, Link::detaching, true, true, true, false},
        {"cancelled", true, Link::none, true, false, false, false},
        {"OK on its own registry", true, Link::none, false, true, false, false},
    };
    // Declared outside the loop because the cards it was shown in the last case are examined after
    // the loop.
    ReisMoveScript script;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HreestrReisModel m = trip(DocStatuses::closed);
        if (c.attached)
            m.dreestrLocalId = dreestrId;
        const qint64 id = repo->addDocHreestrReis(m);
        if (c.record != Link::none)
            addLink(id, c.record == Link::attaching ? std::optional<qint64>(dreestrId) : std::nullopt);
        auto page = openStored(id);
        // A fresh script for each case sets the count of openings back to 0 and forgets the
        // earlier cards.
        script = ReisMoveScript{.pick = c.toOther ? otherId : registryId, .ok = c.ok};
        answerWith(*page, script);
        runVoid(page->onHreestrTap());
        EXPECT_EQ(script.opened, 1);
        EXPECT_EQ(script.firstSelected, registryId) << "the dialog opens on the trip's registry";
        EXPECT_EQ(page->trip()->parentLocalId, c.moved ? otherId : registryId);
        // The server id has to follow the local one. If it stayed at 7001, the trip would name one
        // registry here and another to the server.
        EXPECT_EQ(page->trip()->parentId, c.moved ? 7002 : 7001);
        EXPECT_EQ(page->isHreestrChanged, c.changed);
        // Moving changes the trip held by the page only; the database keeps the old registry until
        // the save.
        EXPECT_EQ(repo->getDocHreestrReis(id)->parentLocalId, registryId) << "nothing is stored before the save";
        page->close();
    }
    // Both registries are offered, the trip's own included. Missing values leave their places in
    // the texts empty, so the words and brackets of a card stay the same.
    ASSERT_EQ(script.shown.size(), 2u);
    EXPECT_EQ(script.shown[0].id, registryId);
    EXPECT_EQ(script.shown[0].title, u"Смена:  ( - )"_s) << "no shift, prefix or number known";
    EXPECT_EQ(script.shown[0].subtitle, u"02.09.2024 ()"_s);
    EXPECT_EQ(script.shown[1].id, otherId);
    EXPECT_EQ(script.shown[1].title, u"Смена: 2 (ПР - 15)"_s);
    EXPECT_EQ(script.shown[1].subtitle, u"03.09.2024 (Иванов)"_s);

    // A new trip and a trip whose registry is gone open no dialog.
    script = ReisMoveScript{};
    auto fresh = openNew();
    answerWith(*fresh, script);
    runVoid(fresh->onHreestrTap());
    HreestrReisModel orphan = trip(DocStatuses::closed);
    // No registry has the local id 999, so the page cannot tell where the trip would be moved from
    // and does not ask.
    orphan.parentLocalId = 999;
    auto lost = openStored(repo->addDocHreestrReis(orphan));
    answerWith(*lost, script);
    runVoid(lost->onHreestrTap());
    EXPECT_EQ(script.opened, 0);
}

TEST_F(HreestrReisMoveTest, aMovedTripIsStoredInItsNewRegistryAndAnAttachedOneLeavesItsDriverRegistry)
{
    // The move of a closed trip is stored through the administrator's editing, so the user is
    // given that right before the page opens.
    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    store->currentUser.set(admin);
    struct Case {
        const char *name;
        bool attached;
        bool detached;   // a detaching record follows the save
    };
    for (const Case c : {Case{"attached", true, true}, Case{"free", false, false}}) {
        SCOPED_TRACE(c.name);
        HreestrReisModel m = trip(DocStatuses::closed);
        if (c.attached)
            m.dreestrLocalId = dreestrId;
        const qint64 id = repo->addDocHreestrReis(m);
        auto page = openStored(id);
        // The trip is closed, so it has to be opened for editing before the move and stored with
        // the administrator's save after it.
        runVoid(page->onAdminEdit());
        ASSERT_TRUE(page->isAdminEdit.value());
        ReisMoveScript script{.pick = otherId};
        answerWith(*page, script);
        runVoid(page->onHreestrTap());
        runVoid(page->onAdminSave());
        EXPECT_FALSE(page->isAdminEdit.value()) << "the save was written";
        const auto stored = repo->getDocHreestrReis(id);
        EXPECT_EQ(stored->parentLocalId, otherId);
        EXPECT_EQ(stored->parentId, 7002);
        const auto link = repo->getModHreestrReisModDreestrFromPpu(id);
        // A trip that was never attached gets no record at all. For an attached one the save
        // writes a record with no driver registry in it.
        EXPECT_EQ(link.has_value(), c.detached);
        if (link) {
            EXPECT_FALSE(link->dreestrLocalId) << "the record takes the trip off its driver registry";
        }
        page->close();
    }
}

// A download removed the trip (the server no longer holds it) after its page
// read it: the administrator's move takes it off its driver registry, and the
// save says what every document page says of a removed document, not the
// database's words; nothing is written.
TEST_F(HreestrReisMoveTest, aMoveOfATripTheServerRemoved_saysTheDocumentWasRemovedAndWritesNoRegistryLink)
{
    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    store->currentUser.set(admin);
    HreestrReisModel m = trip(DocStatuses::closed);
    // The attachment matters here: the move has to write a detaching record, and that record would
    // refer to a trip that is no longer in the database.
    m.dreestrLocalId = dreestrId;
    const qint64 id = repo->addDocHreestrReis(m);
    auto page = openStored(id);
    runVoid(page->onAdminEdit());
    ASSERT_TRUE(page->isAdminEdit.value());
    ReisMoveScript script{.pick = otherId};
    answerWith(*page, script);
    runVoid(page->onHreestrTap());
    // Taken out after the page has read the trip and the move has been chosen. The page still
    // holds its copy, so only the save can find out that the row is gone.
    repo->removeDocHreestrReisList(QList<qint64>{id}, {.fromBase = true, .fromBaseChildren = true});
    ASSERT_FALSE(repo->getDocHreestrReis(id));

    std::vector<QString> unhandled;
    setUnhandledErrorHandler([&](std::exception_ptr e, const QString &) { unhandled.push_back(errDescription(e)); });
    dialogs->requests.clear();
    // The failure can come out in three ways: through the handler of unhandled errors, as the
    // failure of the call itself, or in a dialog. All of them are gathered in one list, so the
    // text is checked wherever it appears.
    const auto saved = runVoid(page->onAdminSave());
    // The handler is needed for this one save only and refers to a vector of this test.
    setUnhandledErrorHandler({});
    std::vector<QString> said = unhandled;
    if (saved->failure)
        said.push_back(errDescription(saved->failure));
    for (const auto &r : dialogs->requests)
        said.push_back(r.message.text);
    // Without this line a save that failed without a word would pass the loop below unnoticed.
    ASSERT_FALSE(said.empty());
    for (const QString &text : said) {
        EXPECT_FALSE(text.contains(u"FOREIGN KEY"_s)) << qPrintable(text);
        EXPECT_TRUE(text.startsWith(documentRemovedFromServerText()) || text.startsWith(u"Документа нет"_s))
            << qPrintable(text);
    }
    EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                            [](const QString &t) { return t.startsWith(documentRemovedFromServerText()); }));
    EXPECT_TRUE(page->isAdminEdit.value()) << "the page keeps what was chosen";
    EXPECT_FALSE(repo->getModHreestrReisModDreestrFromPpu(id));
    EXPECT_TRUE(repo->getModHreestrReisModDreestrList().isEmpty());
    // A link in the send queue would reach the server even though the trip it speaks of is gone,
    // so the queue is checked along with the table.
    for (const auto &entry : repo->getSendingShortQueue())
        EXPECT_NE(entry.docType, IDocumentType::hreestrReisModDreestr) << "no registry link goes to the server";
    page->close();
}

TEST_F(HreestrReisPageTest, theStoreButtonChoosesTheStoreTheServerKeepsTheTripsPartyIn)
{
    // Both stores are offered, and the stored trip names 51, so a change to 53 can come only from
    // the server's answer.
    store->storeList.assign({StoreModel{.id = 51, .harvIncome = true}, StoreModel{.id = 53, .harvIncome = true}});
    struct Case {
        const char *name;
        bool idOpened;        // the trip as the page got it has its server id
        bool idStored;        // the trip in the database has it
        const char *answer;   // the server's stores; none: the server fails
        bool notifyError;
        std::optional<qint64> store;   // the store chosen afterwards
        bool failureShown;
    };
    // The trip's server id is taken from the database and not from the page's copy, which is why a
    // trip sent after the opening can still be asked about. A store that is not in the list clears
    // the choice, while an empty answer leaves 51. A trip that was never sent makes no request.
    const Case cases[] = {
        {"known to the server", true, true, R"({"storage": [53]})", true, 53, false},
        {"sent after the page opened", false, true, R"({"storage": [53]})", true, 53, false},
        {"a store not offered here", true, true, R"({"storage": [99]})", true, std::nullopt, false},
        {"no store on the server", true, true, R"({"storage": []})", true, 51, false},
        {"never sent", false, false, R"({"storage": [53]})", true, 51, false},
        {"server down, notices on", true, true, nullptr, true, 51, true},
        {"server down, notices off", true, true, nullptr, false, 51, false},
    };
    // Each case gets its own server id, counted up from 8801, so a request can be matched to the
    // case that made it.
    qint64 serverId = 8800;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++serverId;
        const std::optional<qint64> asked = c.idStored ? std::optional<qint64>(serverId) : std::nullopt;
        settings.m_connection.notifyError = c.notifyError;
        runVoid(settingsStore->realoadSettings({.all = true}));
        HreestrReisModel m = trip(DocStatuses::laboratory);
        m.serverId = asked;
        const qint64 id = repo->addDocHreestrReis(m);
        ReisPageArgs args;
        args.doc = repo->getDocHreestrReis(id);
        if (!c.idOpened)
            args.doc->serverId.reset();
        auto page = open(args);
        ASSERT_EQ(page->selectedStore.value()->id, 51);
        if (c.answer)
            server.store().seed(c.answer);
        else
            server.failNext(500, -1, u"down"_s);
        dialogs->requests.clear();
        const qsizetype before = server.requests().size();
        // The requests are counted from just before the tap, so what the opening of the page may
        // have sent is left out.
        runVoid(page->getStoreTap());
        EXPECT_EQ(server.requests().size() - before, asked ? 1 : 0);
        // The body belongs to the latest request. If none was sent, it would be that of an earlier
        // case, so it is read only when the count has grown.
        if (asked && server.requests().size() > before) {
            EXPECT_EQ(server.body()["party_id"].get<qint64>(), *asked);
        }
        const std::optional<StoreModel> &chosen = page->selectedStore.value();
        EXPECT_EQ(chosen ? std::optional<qint64>(chosen->id) : std::nullopt, c.store);
        EXPECT_EQ(dialogs->kinds().contains(u"failure"_s), c.failureShown);
        for (const RecordingPageDialogs::Request &r : dialogs->requests) {
            if (r.kind == u"failure"_s) {
                // The message gives the HTTP status, the error code and the server's own text, in
                // that order.
                EXPECT_EQ(r.message.text, u"Ошибка сервера [Статус: 500, код ошибки: -1] : down"_s);
            }
        }
        page->close();
    }
}

TEST_F(HreestrReisPageTest, aNewTripsPostingChoiceGoesWithItsFirstSaveAndFollowsItAfterwards)
{
    auto page = openNew();
    fill(*page);
    // The tick exists before the trip has an id to tie it to, so it stays with the page until the
    // first save.
    ASSERT_EQ(page->introduceController().introduce.value(), true) << "a new trip is posted unless unticked";
    ASSERT_TRUE(valueOf(run(page->onApplyTap(u"AppButton.apply"_s))));
    ASSERT_TRUE(page->docId.value());
    const qint64 id = *page->docId.value();
    // The first save passes the new id on to the posting controller. Without it a later change of
    // the tick would not know its trip.
    EXPECT_EQ(page->introduceController().docId(), id);
    const auto posting = repo->getModIntroduceFromDoc(id, IDocumentType::hreestrReis);
    ASSERT_TRUE(posting) << "the choice is stored with the new trip";
    EXPECT_TRUE(posting->introduceDirection);
    // Unticked before anything was sent: the pending posting of this trip goes.
    page->introduceController().change(false);
    EXPECT_FALSE(repo->getModIntroduceFromDoc(id, IDocumentType::hreestrReis));
}

// The view over a real controller, offscreen, in Russian.

TEST_F(HreestrReisViewTest, aDraftShowsItsSaveButtonsAndTheListSectionsTakeTheirLists)
{
    // A new trip in the ordinary mode at a work point without lots: of the three list sections
    // only the unloadings are shown.
    auto page = openNew();
    show(*page);
    EXPECT_TRUE(view->tabSection(ReisTab::unloadings)->isVisible());
    EXPECT_FALSE(view->tabSection(ReisTab::weighings)->isVisible()) << "container groups only in mode 1";
    EXPECT_FALSE(view->tabSection(ReisTab::boxes)->isVisible()) << "no lots at this work point";
    EXPECT_TRUE(view->applyButton()->isVisible());
    EXPECT_TRUE(view->okButton()->isActive());
    int headerButtons = 0;
    // The slots of the header exist even when they are empty, so the buttons inside them are
    // counted and not the slots.
    for (QWidget *slot : view->headerActions()) {
        for (QWidget *w : slot->findChildren<QWidget *>())
            headerButtons += dynamic_cast<vw::AppButton *>(w) != nullptr;
    }
    EXPECT_EQ(headerButtons, 0) << "nothing to print or edit yet";
    EXPECT_TRUE(view->errorPanel()->rows().empty());

    // The label is made without a parent. Once it is given to the page the section owns it, and
    // the test must not delete it.
    auto *list = new QLabel(u"талоны"_s);
    view->setTabContent(ReisTab::unloadings, list);
    settle();
    EXPECT_EQ(view->tabContent(ReisTab::unloadings), list);
    EXPECT_TRUE(list->isVisible());
    auto *other = new QLabel(u"другие"_s);
    // QPointer turns null when the widget it watches is destroyed. It is set before the second
    // content goes in, and so shows whether the first one was deleted or merely hidden.
    QPointer<QLabel> first = list;
    view->setTabContent(ReisTab::unloadings, other);
    settle();
    EXPECT_FALSE(first) << "the first content went";
    EXPECT_EQ(view->tabContent(ReisTab::unloadings), other);

    // A status the checks refuse disables both save buttons.
    page->status.set(DocStatuses::inWork);
    settle();
    EXPECT_FALSE(view->okButton()->isActive());
    EXPECT_FALSE(view->applyButton()->isActive());
    // The view is built over the controller, which is a local of this test and is gone before
    // TearDown runs. The view is therefore destroyed here, while the controller still exists.
    view.reset();
    settle();
}

TEST_F(HreestrReisViewTest, anAdministratorEditsAClosedTripThroughTheHeader)
{
    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    admin.signDocs = true;
    store->currentUser.set(admin);
    HreestrReisModel m = trip(DocStatuses::closed);
    // The trip carries its own error from the start, and the error panel must show it as a
    // document error with the prefix checked below.
    m.error = u"Нет связи"_s;
    auto page = openStored(repo->addDocHreestrReis(m));
    show(*page);
    EXPECT_FALSE(view->applyButton()->isVisible()) << "a closed trip has no save buttons";
    ASSERT_TRUE(button(u"vm.reisEditTickets"_s));
    ASSERT_TRUE(button(u"vm.reisEditDocument"_s));
    EXPECT_EQ(button(u"vm.reisEditDocument"_s)->setup().text, u"Редактировать документ"_s);
    ASSERT_TRUE(view->findChild<QLabel *>(u"vm.reisIds"_s));
    const QString local = u"Local: "_s + QString::number(page->trip()->id);
    EXPECT_EQ(view->findChild<QLabel *>(u"vm.reisIds"_s)->text(), local);
    // The server answers the send: the next re-read shows its id.
    HreestrReisModel sent = *repo->getDocHreestrReis(page->trip()->id);
    sent.serverId = 901;
    repo->updateDocHreestrReis(sent, false);
    runVoid(page->handleUpdateDocState());
    settle();
    ASSERT_TRUE(view->findChild<QLabel *>(u"vm.reisIds"_s));
    EXPECT_EQ(view->findChild<QLabel *>(u"vm.reisIds"_s)->text(), u"Srv: 901 "_s + local);
    ASSERT_EQ(view->errorPanel()->rows().size(), 1u);
    EXPECT_EQ(view->errorPanel()->rows()[0].text, u"Ошибка документа: Нет связи"_s);

    // The same button opens the editing and stores it; only its text changes. It is looked up by
    // name after each press, as the header may have been built anew.
    button(u"vm.reisEditDocument"_s)->press();
    settle();
    EXPECT_TRUE(page->isAdminEdit.value());
    // The regular reading is stopped while the document is edited, and the end of this test checks
    // that the save starts it again.
    EXPECT_FALSE(page->isPolling());
    ASSERT_TRUE(button(u"vm.reisEditDocument"_s));
    EXPECT_EQ(button(u"vm.reisEditDocument"_s)->setup().text, u"Применить изменения"_s);
    EXPECT_FALSE(button(u"vm.reisEditTickets"_s)->isActive()) << "one edit mode at a time";
    EXPECT_TRUE(view->transportField()->isEnabled());

    page->brutto.set(30500.0);
    button(u"vm.reisEditDocument"_s)->press();
    // The press only starts the save. The editing ends after the trip has been written, so the
    // database can be read once the sign is off.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isAdminEdit.value(); }, 5000));
    EXPECT_EQ(repo->getDocHreestrReis(page->trip()->id)->brutto, 30500.0);
    EXPECT_TRUE(page->isPolling());
    settle();
    EXPECT_EQ(button(u"vm.reisEditDocument"_s)->setup().text, u"Редактировать документ"_s);
    view.reset();
    settle();
}

TEST_F(HreestrReisViewTest, theEditButtonsWaitForAnUnansweredPostingChangeAndForARefusedUnposting)
{
    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    admin.signDocs = true;
    store->currentUser.set(admin);
    const qint64 id = repo->addDocHreestrReis(trip(DocStatuses::closed));
    // A posting that was sent and came back with an error. It still counts as posted, with the
    // error beside it.
    ModIntroduceModel failed;
    failed.docType = IDocumentType::hreestrReis;
    failed.docLocalId = id;
    failed.introduceDirection = true;
    failed.error = u"Период закрыт"_s;
    failed.sendingTimestamp = clock.now();
    failed.createTimestamp = clock.now();
    repo->addModIntroduce(failed);
    auto page = openStored(id);
    show(*page);
    AppIntroduceController &posting = page->introduceController();
    // Gives the document button first and the tickets button second. A button that is absent
    // counts the same as one that is disabled.
    const auto editable = [&] {
        return std::pair{button(u"vm.reisEditDocument"_s) && button(u"vm.reisEditDocument"_s)->isActive(),
                         button(u"vm.reisEditTickets"_s) && button(u"vm.reisEditTickets"_s)->isActive()};
    };
    ASSERT_TRUE(posting.isIntroduced.value() && posting.hasError.value());
    EXPECT_EQ(editable(), std::pair(true, true)) << "a failed posting does not block";

    // The undo of the failed posting is not yet read back.
    posting.onBackTap();
    settle();
    ASSERT_TRUE(posting.isActionStarted.value());
    EXPECT_EQ(editable(), std::pair(false, false));
    // Reading the state back ends the wait. The posting is then off, and both buttons can be used
    // again.
    runVoid(page->handleUpdateDocState());
    settle();
    EXPECT_FALSE(posting.isActionStarted.value()) << "the undo is stored as sent";
    EXPECT_EQ(posting.introduce.value(), std::optional(false));
    EXPECT_EQ(editable(), std::pair(true, true));

    // Posted again, then an unposting the server refused: the trip stays posted.
    ModIntroduceModel posted = failed;
    posted.error.reset();
    repo->addModIntroduce(posted);
    ModIntroduceModel unposting = posted;
    unposting.introduceDirection = false;
    unposting.sendingTimestamp.reset();
    repo->addModIntroduce(unposting);
    // The latest record of the trip is the one returned, and it must be the unposting. The
    // server's refusal is then written into that record, with the time of its sending.
    std::optional<ModIntroduceModel> refused = repo->getModIntroduceFromDoc(id, IDocumentType::hreestrReis);
    ASSERT_TRUE(refused && !refused->introduceDirection);
    refused->error = u"Документ уже в отчёте"_s;
    refused->sendingTimestamp = clock.now();
    repo->updateModIntroduce(*refused);
    runVoid(page->handleUpdateDocState());
    settle();
    // The unposting failed, so the posting before it still holds: the trip counts as posted while
    // the latest action is not a posting. The document cannot be edited in this state, but its
    // tickets can.
    EXPECT_EQ(posting.introduce.value(), std::optional(true));
    EXPECT_FALSE(posting.isIntroduced.value());
    EXPECT_EQ(editable(), std::pair(false, true)) << "the tickets of a trip of today wait only for a change asked here";
    view.reset();
    settle();
}

TEST_F(HreestrReisViewTest, anAdministratorMovesAClosedTripToAnotherRegistryThroughTheDialog)
{
    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    store->currentUser.set(admin);
    HreestrModel other;
    other.zskId = 3;
    other.serverId = 7002;
    other.docPref = u"ПР"_s;
    other.docNum = 15;
    other.whiftDate = DateTime::fromParts(2024, 9, 3);
    const qint64 otherId = repo->addDocHreestr(other);
    auto page = openStored(repo->addDocHreestrReis(trip(DocStatuses::closed)));
    // The trip is closed and not being edited, so neither button applies: one belongs to editing,
    // the other to the laboratory.
    show(*page);
    EXPECT_FALSE(view->registryButton()->isVisible()) << "only while the document is edited";
    EXPECT_FALSE(view->storeRefreshButton()->isVisible()) << "only in the laboratory";

    button(u"vm.reisEditDocument"_s)->press();
    settle();
    ASSERT_TRUE(view->registryButton()->isVisible());
    view->registryButton()->press();
    settle();
    // Looked up by name and then cast, so a missing dialog and a widget of another type both end
    // in a null pointer and stop the test here.
    auto *dialog = dynamic_cast<vw::AppDialog *>(view->window()->findChild<QWidget *>(u"vm.reisMoveDialog"_s));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->isOpen());
    QStringList dialogTexts;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        dialogTexts << label->text();
    EXPECT_TRUE(dialogTexts.contains(u"Изменить реестр весовщика"_s)) << qPrintable(dialogTexts.join(u" | "_s));
    // Each card's name ends with the local id of its registry, so the right card is found whatever
    // order they stand in.
    QWidget *card = dialog->findChild<QWidget *>(u"vm.reisMove."_s + QString::number(otherId));
    ASSERT_TRUE(card);
    QStringList cardTexts;
    // Empty labels are left out, so the card is compared by the texts a weigher can see.
    for (const QLabel *label : card->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            cardTexts << label->text();
    // This registry has no shift and no weigher. That leaves two spaces after the colon and empty
    // brackets after the date.
    EXPECT_EQ(cardTexts, (QStringList{u"Смена:  (ПР - 15)"_s, u"03.09.2024 ()"_s}));
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    settle();
    // The tap marks a card inside the dialog only. If the trip changed already here, closing the
    // dialog without OK would not bring the old registry back.
    EXPECT_EQ(page->trip()->parentLocalId, registryId) << "the choice counts only with OK";
    auto *ok = dynamic_cast<vw::AppButton *>(dialog->findChild<QWidget *>(u"vm.reisMove.ok"_s));
    ASSERT_TRUE(ok);
    ok->press();
    settle();
    EXPECT_EQ(page->trip()->parentLocalId, otherId);
    EXPECT_EQ(page->trip()->parentId, 7002);
    view.reset();
    settle();

    // A trip in the laboratory shows the opposite pair: the store can be asked of the server, but
    // the registry cannot be changed.
    auto lab = openStored(repo->addDocHreestrReis(trip(DocStatuses::laboratory)));
    show(*lab);
    EXPECT_TRUE(view->storeRefreshButton()->isVisible());
    EXPECT_FALSE(view->registryButton()->isVisible());
    view.reset();
    settle();
}

TEST_F(HreestrReisViewTest, thePageFitsTheSmallestWindowInEveryState)
{
    // The administrator's right brings the editing buttons into the header, so the closed trip is
    // measured with its fullest header.
    PersonModel admin = *store->currentUser.value();
    admin.signAdmin = true;
    store->currentUser.set(admin);
    struct Case {
        const char *name;
        std::optional<DocStatuses> stored;   // none: a new trip
        bool adminEdit;
    };
    const Case cases[] = {
        {"new trip", std::nullopt, false},
        {"in work", DocStatuses::inWork, false},
        {"laboratory", DocStatuses::laboratory, false},
        {"closed, with the header's buttons", DocStatuses::closed, false},
        {"closed, edited by the administrator", DocStatuses::closed, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto page = c.stored ? openStored(repo->addDocHreestrReis(trip(*c.stored))) : openNew();
        show(*page);
        if (c.adminEdit) {
            // The editing starts after the page is shown, so the change of layout it causes is
            // part of what is measured.
            runVoid(page->onAdminEdit());
            ASSERT_TRUE(page->isAdminEdit.value());
        }
        view->resize(640, 480);
        settle();
        // Qt does not let a window shrink below its layout's minimum. The hint tells how much room
        // the content asks for, and the width below shows that the window really took the size.
        EXPECT_LE(view->minimumSizeHint().width(), 640);
        EXPECT_EQ(view->width(), 640);
        // Every action of the header stands inside the window.
        for (QWidget *w : view->frame()->findChildren<QWidget *>()) {
            if (!w->isVisible() || !dynamic_cast<vw::AppButton *>(w))
                continue;
            // The buttons sit at different depths, so each corner is mapped into the coordinates
            // of the whole view before it is compared with the edge.
            const QRect r(w->mapTo(view.get(), QPoint(0, 0)), w->size());
            EXPECT_LE(r.right(), view->width()) << qPrintable(w->objectName());
        }
        view.reset();
        settle();
        page->close();
    }
}

} // namespace
// The trip's lists placed into the page's sections, as the route's view does.
TEST_F(HreestrReisViewTest, theTripsTicketsStandInItsUnloadingsSection)
{
    // The trip is in the database with one ticket before the lists are placed, so the count in the
    // section's title comes from a real load.
    auto page = showTripWithATicket();
    settle();
    QWidget *section = view->tabContent(ReisTab::unloadings);
    ASSERT_TRUE(section);
    EXPECT_EQ(section->objectName(), u"vm.tripTickets"_s);
    QStringList texts;
    for (const QLabel *label : section->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(u"Выгрузки (1)"_s)) << qPrintable(texts.join(u'|'));
    // The same load fills the page's own list, from which its checks work; the section on screen
    // does not keep the tickets to itself.
    EXPECT_EQ(page->ticketList.value().size(), 1) << "the page's checks read the loaded tickets";
    view.reset();
    settle();
}

// In the smallest window the unloadings' table keeps every column, the
// bunker's "Количество" and "Суммарный вес" as well: each can be scrolled
// into view and shows its title whole.
TEST_F(HreestrReisViewTest, theUnloadingsTableKeepsEveryColumnAndItsWholeTitleInTheSmallestWindow)
{
    auto page = showTripWithATicket();
    // The window is made small after the lists are placed, so the finished table has to adapt to
    // it.
    view->resize(640, 480);
    settle();
    ASSERT_EQ(view->width(), 640);
    QWidget *section = view->tabContent(ReisTab::unloadings);
    ASSERT_TRUE(section);
    auto *table = dynamic_cast<vw::AppTable *>(section->findChild<QWidget *>(u"vm.tripTickets.table"_s));
    ASSERT_TRUE(table);
    expectEveryColumnReachableWithItsTitleWhole(*table, {u"Талон"_s, u"Поле"_s, u"Бункерист"_s, u"Комбайнёр"_s,
                                                         u"Номер"_s, u"Количество"_s, u"Суммарный вес"_s});
    view.reset();
    settle();
}

// A closed trip's tickets are locked and open read-only; the header's edit
// button unlocks the rows on screen (a tap opens the ticket for saving, the
// action cell asks to remove it), and closing the edit locks them again.
TEST_F(HreestrReisViewTest, theTicketRowsOfAClosedTripFollowTheEditButton)
{
    services.put<WpDocsStore>(docs);
    services.put<WpSysStore>(sys);
    const qint64 id = repo->addDocHreestrReis(trip(DocStatuses::closed));
    addTicket(id, 4512);
    addTicket(id, 4513);
    auto page = openStored(id);
    show(*page);
    placeLists(*page);
    settle();
    // The section's table as it stands now (a reload may build the section anew).
    const auto body = [&]() -> vw::TableBody * {
        // Looked up at every call, since a pointer kept from before a reload could belong to a
        // table that is gone.
        auto *table = view->tabContent(ReisTab::unloadings)->findChild<vw::AppTable *>(u"vm.tripTickets.table"_s);
        return table ? table->body() : nullptr;
    };
    // The end of the shown range is 2 when both rows are laid out. Taps need the place of a row,
    // so the test waits for this first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return body() && body()->shownRange().second == 2; }, 5000));

    // Taps the first row (its action cell or its middle) and reports what came of it.
    struct Outcome {
        bool opened = false, savable = false, removalAsked = false;
    };
    // A tap has two possible results: the ticket's dialog with its cancel button, or a question in
    // the dialog double. The wait ends with whichever comes first.
    const auto tapFirstRow = [&](bool actionCell) {
        Outcome out;
        dialogs->requests.clear();
        const QRect row = body()->rowRect(0);
        // A point 30 pixels from the left falls into the action cell, and half the row's width
        // lies well away from it. Both are given in the coordinates of the viewport, where the
        // rows are drawn.
        QTest::mouseClick(body()->viewport(), Qt::LeftButton, {}, QPoint(actionCell ? 30 : row.width() / 2, row.center().y()));
        QWidget *cancel = nullptr;
        // The wait also succeeds when only a question was asked, so the cancel button is tested
        // once more to tell whether the ticket itself opened.
        out.opened = QTest::qWaitFor(
            [&] {
                cancel = view->window()->findChild<QWidget *>(u"vm.tripTicket.cancel"_s);
                return cancel != nullptr || !dialogs->requests.empty();
            },
            5000) && cancel;
        settle();
        for (const auto &r : dialogs->requests)
            out.removalAsked |= r.kind == u"confirm"_s && r.message.title == u"Удалить?"_s;
        if (cancel) {
            // The save button exists only in a ticket opened for saving, so its presence tells the
            // two kinds of opening apart.
            out.savable = view->window()->findChild<QWidget *>(u"vm.tripTicket.save"_s) != nullptr;
            // The dialog is closed again, because its cancel button would otherwise be found by
            // the next tap and count as a new opening.
            dynamic_cast<vw::AppButton *>(cancel)->press();
            settle();
        }
        return out;
    };
    struct Step {
        const char *name;
        bool editing;
    };
    // The first step matches the state of the freshly opened page, so no button is pressed for it.
    // The other two press the same button, once to begin the editing and once to end it.
    for (const Step s : {Step{"closed", false}, Step{"editing the tickets", true}, Step{"edit closed", false}}) {
        SCOPED_TRACE(s.name);
        if (page->isTicketEdit.value() != s.editing) {
            ASSERT_TRUE(button(u"vm.reisEditTickets"_s));
            button(u"vm.reisEditTickets"_s)->press();
            ASSERT_TRUE(QTest::qWaitFor([&] { return page->isTicketEdit.value() == s.editing; }, 5000));
            settle();
        }
        const Outcome tapped = tapFirstRow(false);
        EXPECT_TRUE(tapped.opened);
        EXPECT_EQ(tapped.savable, s.editing) << "read-only unless the tickets are edited";
        const Outcome action = tapFirstRow(true);
        EXPECT_EQ(action.removalAsked, s.editing) << "a locked row's mark is no removal button";
        EXPECT_EQ(action.opened, !s.editing) << "a locked row's mark opens the row";
    }
    // No answer was queued for the question, and both tickets are still stored, so asking alone
    // removes nothing.
    EXPECT_EQ(repo->getDocHreestrTicketListFromReis(id).size(), 2) << "the removal asked was declined";
    view.reset();
    settle();
}

// Opened from a ticket's change-log entry: that ticket's dialog opens read-only once the tickets are read.
TEST_F(HreestrReisViewTest, theTicketNamedByTheOpeningOpensReadOnlyAndAnUnknownOneOpensNothing)
{
    services.put<WpDocsStore>(docs);
    services.put<WpSysStore>(sys);
    const qint64 id = repo->addDocHreestrReis(trip(DocStatuses::laboratory));
    const qint64 ticketId = addTicket(id, 4512);
    struct Case {
        const char *name;
        qint64 shown;
        bool opens;
    };
    for (const Case c : {Case{"a ticket of the trip", ticketId, true}, Case{"no such ticket", ticketId + 100, false}}) {
        SCOPED_TRACE(c.name);
        ReisPageArgs args;
        args.doc = repo->getDocHreestrReis(id);
        // The page gets the id of the ticket along with the trip. It can open it only after the
        // tickets are loaded, which happens once the lists are placed.
        args.showTiket = c.shown;
        auto page = open(args);
        show(*page);
        placeLists(*page);
        QWidget *cancel = nullptr;
        // An opening is awaited for up to five seconds. That nothing opens can only be watched for
        // a while, and 300 ms keeps that case short.
        const bool appeared = QTest::qWaitFor(
            [&] {
                cancel = view->window()->findChild<QWidget *>(u"vm.tripTicket.cancel"_s);
                return cancel != nullptr;
            },
            c.opens ? 5000 : 300);
        settle();
        EXPECT_EQ(appeared, c.opens);
        // The tickets were loaded in both cases, so when nothing opens it is because the id is
        // unknown and not because the list was still empty.
        EXPECT_EQ(page->ticketList.value().size(), 1);
        EXPECT_EQ(cancel != nullptr, c.opens);
        if (cancel) {
            EXPECT_FALSE(view->window()->findChild<QWidget *>(u"vm.tripTicket.save"_s)) << "read-only: nothing to save";
            dynamic_cast<vw::AppButton *>(cancel)->press();
            settle();
        }
        view.reset();
        settle();
        page->close();
    }
}

// In box mode the page compares the fields its tickets unloaded on with the
// fields of its boxes' lots, and a difference closes the way to "closed".
TEST_F(HreestrReisViewTest, theTicketsFieldsAreComparedWithTheBoxesLotsInBoxMode)
{
    services.put<WpDocsStore>(docs);
    services.put<WpSysStore>(sys);
    // The work point must use lots, as the boxes take their field from the lot they name.
    WeightZoneModel wp = *store->currentWp.value();
    wp.useLots = true;
    store->currentWp.set(wp);
    // Lot 7 lies on field 70 and lot 8 on field 71, and the ticket below was unloaded on field 70.
    // A box of lot 7 therefore agrees with the ticket, and a box of lot 8 does not.
    store->harvLotList.assign({HarvLotModel{.id = 7, .materialId = 41, .fieldId = 70, .number = 1},
                               HarvLotModel{.id = 8, .materialId = 41, .fieldId = 71, .number = 2}});
    struct Case {
        const char *name;
        qint64 boxLot;
        bool mismatch;
    };
    for (const Case &k : {Case{"a box of the ticket's field", 7, false}, Case{"a box of another field", 8, true}}) {
        const qint64 id = repo->addDocHreestrReis(trip(DocStatuses::laboratory));
        HreestrTicketModel ticket;
        ticket.status = DocStatuses::closed;
        ticket.parentLocalId = id;
        ticket.fieldId = 70;
        ticket.driverId = 31;
        ticket.bunkerFill = 2;
        ticket.talonNumb = 4512;
        repo->addOldDocHreestrTicket(ticket);
        HreestrBoxModel box;
        box.status = DocStatuses::closed;
        box.zskId = 3;
        box.parentLocalId = id;
        box.number = 100245;
        box.harvLotId = k.boxLot;
        box.typeId = 5;
        const qint64 boxId = repo->addDocHreestrBox(box);
        box = *repo->getDocHreestrBox(boxId);
        box.weight = 400;
        repo->updateDocHreestrBox(box, false);
        auto page = openStored(id);
        show(*page);
        placeLists(*page);
        settle();
        // Both lists have to be loaded before the comparison means anything: with one of them
        // empty the case without a difference would prove nothing.
        ASSERT_EQ(page->boxList.size(), 1) << k.name;
        ASSERT_EQ(page->ticketList.value().size(), 1) << k.name;
        EXPECT_EQ(page->isFieldsMismatch.value(), k.mismatch) << k.name;
        // The difference does more than show a sign: it puts the closed status among the disabled
        // ones.
        EXPECT_EQ(page->disabledStatusList.value().contains(DocStatuses::closed), k.mismatch) << k.name;
        view.reset();
        settle();
    }
}

// ---- the close button right after a confirmed close

TEST_F(HreestrReisViewTest, theCloseButtonRightAfterAConfirmedCloseLeavesOnlyOnceTheCloseIsStored)
{
    auto held = std::make_shared<HeldConfirmDialogs>();
    // Put in before the page opens, because the page takes its dialogs from services at that
    // moment. This double leaves its question open until the test answers it.
    services.put<PageDialogs>(held);
    const qint64 id = repo->addDocHreestrReis(trip(DocStatuses::laboratory));
    auto page = openStored(id);
    page->setTickets({HreestrTicketModel{}});
    int leaves = 0;
    std::optional<DocStatuses> storedWhenLeft;
    // The view is built here and not by show, because the test needs its own action for leaving.
    // It notes the status stored at that very moment, which a look at the database afterwards
    // could not tell.
    view = std::make_unique<DocsConcreteHreestrReisPage>(*page, services, [&] {
        ++leaves;
        storedWhenLeft = repo->getDocHreestrReis(id)->status;
    });
    view->resize(1400, 900);
    view->show();
    settle();
    auto *closeStatus = button(u"vm.statusOperation."_s + QString::number(DocStatusOperations::labToClosed.id()));
    auto *closeButton = view->findChild<QWidget *>(u"vm.pageClose"_s);
    ASSERT_TRUE(closeStatus && closeButton);

    closeStatus->press();
    // The question must be on screen first; an answer given before it was asked would not belong
    // to this close.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->questions == 1; }, 5000));
    // "Yes", and the close button before the page has taken the answer in.
    held->answer.complete(true);
    // Clicked straight after the answer, with no wait between the two, so the close has not been
    // stored yet. The page has to remember the click and leave later.
    QTest::mouseClick(closeButton, Qt::LeftButton);
    EXPECT_EQ(leaves, 0) << "the page waits for the close it was asked for";
    ASSERT_TRUE(QTest::qWaitFor([&] { return leaves > 0; }, 5000));
    settle();
    // Leaving once is checked as well: the remembered click and the end of the close must not both
    // lead to it.
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(storedWhenLeft, DocStatuses::closed);
    EXPECT_EQ(repo->getDocHreestrReis(id)->status, DocStatuses::closed);
    view.reset();
    settle();
}

// What the weigher can reach on the page: each named control, whether it
// shows and whether, shown, it takes input.
std::map<QString, std::pair<bool, bool>> reachable(QWidget *view)
{
    std::map<QString, std::pair<bool, bool>> state;
    for (QWidget *w : view->findChildren<QWidget *>()) {
        // Visibility is taken relative to the given view, so the result does not depend on whether
        // the window itself is on screen.
        const bool shown = w->isVisibleTo(view);
        if (w->objectName().startsWith(u"vm."_s))
            state.emplace(w->objectName(), std::pair{shown, shown && w->isEnabled()});
    }
    return state;
}

// Right after "Закрыть" and its confirmation the page is what the closed trip
// reopened is: the store and the production order no longer take a choice
// that nothing would store.
TEST_F(HreestrReisViewTest, aTripClosedOnItsPage_offersWhatTheClosedTripReopenedOffers)
{
    // Two stores leave the weigher a real choice. The order carries agent 900 and fund 61, the
    // same as the trip, and the trip names it below.
    store->storeList.assign({StoreModel{.id = 51, .stNum = u"С-1"_s, .inType = true, .harvIncome = true},
                             StoreModel{.id = 52, .stNum = u"С-2"_s, .inType = true, .harvIncome = true}});
    store->prodOrderList.assign({ProdOrderModel{.id = 71, .orderNum = 7002, .orderStatus = 1, .agnId = 900, .fondId = 61}});
    HreestrReisModel m = trip(DocStatuses::laboratory);
    m.prodOrderId = 71;
    const qint64 id = repo->addDocHreestrReis(m);
    auto page = openStored(id);
    page->setTickets({HreestrTicketModel{}});
    show(*page);
    // Both fields are looked up again at each use, since the change of status may have rebuilt
    // that part of the page.
    const auto storeField = [this] { return view->findChild<QWidget *>(u"vm.storeForm.store"_s); };
    const auto orderField = [this] { return view->findChild<QWidget *>(u"vm.reisProdOrder"_s); };
    ASSERT_TRUE(storeField() && orderField());
    ASSERT_TRUE(orderField()->isVisible()) << "the store takes production: its orders are offered";
    EXPECT_TRUE(storeField()->isEnabled()) << "in the laboratory";
    EXPECT_TRUE(orderField()->isEnabled()) << "in the laboratory";

    dialogs->confirmAnswers.push_back(true);   // "ПРИНЯТЬ"
    auto *closeStatus = button(u"vm.statusOperation."_s + QString::number(DocStatusOperations::labToClosed.id()));
    ASSERT_TRUE(closeStatus);
    closeStatus->press();
    ASSERT_TRUE(QTest::qWaitFor([&] { return repo->getDocHreestrReis(id)->status == DocStatuses::closed; }, 5000));
    settle();
    EXPECT_EQ(dialogs->kinds(), QStringList{u"confirm"_s});
    EXPECT_FALSE(storeField()->isEnabled()) << "closed";
    EXPECT_FALSE(orderField()->isEnabled()) << "closed";
    // The state is copied into a map of names and signs, so it can still be compared after this
    // view and its controller are gone.
    const std::map<QString, std::pair<bool, bool>> closedHere = reachable(view.get());

    view.reset();
    // The first controller goes too, and the second page then knows only what the database holds.
    page.reset();
    settle();
    auto reopened = openStored(id);
    show(*reopened);
    const std::map<QString, std::pair<bool, bool>> closedReopened = reachable(view.get());
    // Compared in both directions: this loop finds controls that are missing or differ right after
    // the close, and the last one finds those that only the page just closed still had.
    for (const auto &[name, shown] : closedReopened) {
        const auto here = closedHere.find(name);
        if (here == closedHere.end()) {
            ADD_FAILURE() << name.toStdString() << " only on the reopened page";
            continue;
        }
        EXPECT_EQ(here->second.first, shown.first) << name.toStdString() << " shown";
        EXPECT_EQ(here->second.second, shown.second) << name.toStdString() << " enabled";
    }
    for (const auto &[name, shown] : closedHere)
        EXPECT_TRUE(closedReopened.count(name)) << name.toStdString() << " only right after the close";
}

// ---- a reading asked of the scale while the page reads its net weight back

TEST_F(HreestrReisViewTest, aTareAskedOfTheScaleReachesTheTripThoughTheWeighingFormIsRebuiltMeanwhile)
{
    setModes({AppModes::conGroups});
    HreestrReisModel m = trip(DocStatuses::laboratory);
    // Tare and net are removed, so the trip waits for its empty weighing, and the tare button is
    // offered.
    m.tara.reset();
    m.taraDate.reset();
    m.taraInputType.reset();
    m.netto.reset();
    const qint64 id = repo->addDocHreestrReis(m);
    auto page = openStored(id);
    show(*page);
    // Kept to be compared with the form of later. After the rebuild the pointer is only compared
    // and no longer followed.
    AppWeighingForm *before = view->weighingForm();
    ASSERT_TRUE(before);
    auto *tareButton = dynamic_cast<vw::AppButton *>(before->findChild<QWidget *>(u"vm.taraScale"_s));
    ASSERT_TRUE(tareButton);
    ASSERT_TRUE(tareButton->isActive()) << "a weighed laboratory trip with its store takes its tare";

    // The press only asks for a reading. The scale double stays silent until the test puts a value
    // into its stream.
    tareButton->press();
    // The container-group lists finish a load and the page reads the stored
    // net weight back before the scale has answered.
    runVoid(page->reloadAfterListChange());
    settle();
    ASSERT_NE(view->weighingForm(), before) << "the read-back rebuilds the weighing form";
    services.get<WeighingStore>().weightStream().set(8120.0);
    settle();

    EXPECT_EQ(page->tara.value(), 8120.0);
    // The reading is kept beside the tare itself, which lets the page tell a weight from the scale
    // from one typed by hand.
    EXPECT_EQ(page->taraScale.value(), 8120.0);
    // Searched for in the form as it is now, which is not the one whose button was pressed.
    auto *tareField = dynamic_cast<vw::AppTextField *>(view->weighingForm()->findChild<QWidget *>(u"vm.taraField"_s));
    ASSERT_TRUE(tareField);
    EXPECT_TRUE(tareField->text().startsWith(u"8120"_s)) << qPrintable(tareField->text());
    ASSERT_TRUE(QTest::qWaitFor([&] { return repo->getDocHreestrReis(id)->tara == 8120.0; }, 5000))
        << "the weighing is saved with the trip";
    view.reset();
    settle();
}

TEST_F(HreestrReisViewTest, aReweighingEmptiesTheCommentFieldSoATypedWeightAsksForANewComment)
{
    auto page = openStored(repo->addDocHreestrReis(trip(DocStatuses::inWork)));
    show(*page);
    // The gross is changed with no reading behind it, so it counts as typed and the page asks for
    // a comment.
    page->brutto.set(30500);
    runVoid(page->onWeightChanged());
    settle();
    ASSERT_TRUE(page->isWeightCommentNeed.value()) << "the gross was typed";
    auto *row = dynamic_cast<vw::AppTextFieldContent *>(view->findChild<QWidget *>(u"vm.reisComment"_s));
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->isVisible());
    vw::AppTextField *field = row->field();
    // Typed key by key into the line edit, so the text enters through the widget as a weigher's
    // would.
    QTest::keyClicks(field->lineEdit(), u"scale off"_s);

    // Now the reading equals the gross of 30500, so the weight counts as weighed and the comment
    // is no longer needed. The text must leave the field too, or the weigher would see a comment
    // that the page does not hold.
    page->bruttoScale.set(30500);
    runVoid(page->onWeightChanged());
    settle();
    ASSERT_FALSE(page->isWeightCommentNeed.value());
    EXPECT_EQ(field->text(), QString()) << "the field holds no comment the page dropped";

    // The gross of 30700 differs from the reading of 30500, so a comment is needed again. The old
    // text must not return to answer for a new correction.
    page->brutto.set(30700);
    runVoid(page->onWeightChanged());
    settle();
    ASSERT_TRUE(page->isWeightCommentNeed.value());
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(field->isMarked()) << "a new comment is asked for";
    view.reset();
    settle();
    page->close();
}

// ---- the tickets' shares after the tare

TEST_F(HreestrReisViewTest, theTicketTableShowsTheSharesTheTareGaveTheTickets)
{
    services.put<WpDocsStore>(docs);
    services.put<WpSysStore>(sys);
    // Both tickets name this harvester, and its bunker volume is what their fills are measured
    // against. It is added to the database before the tickets that refer to it.
    TechModel harvester;
    harvester.id = 41;
    harvester.regnumb = u"КЗС-1"_s;
    harvester.isFieldWork = true;
    harvester.harvbunkVol = 10;
    repo->addTechlist({harvester});
    HreestrReisModel m = trip(DocStatuses::laboratory);
    m.tara.reset();
    m.taraDate.reset();
    m.taraInputType.reset();
    m.netto.reset();
    const qint64 id = repo->addDocHreestrReis(m);
    // One ticket is a full bunker and the other half of one, so their shares of the net weight
    // must stand as 2 to 1.
    for (const double bunkers : {1.0, 0.5}) {
        HreestrTicketModel ticket;
        ticket.status = DocStatuses::closed;
        ticket.parentLocalId = id;
        ticket.driverId = 31;
        ticket.techId = 41;
        ticket.bunkerFill = bunkers;
        ticket.culcWeight = 0.0;
        ticket.talonNumb = bunkers == 1.0 ? 1001 : 1002;
        repo->addOldDocHreestrTicket(ticket);
    }
    auto page = openStored(id);
    show(*page);
    placeLists(*page);
    settle();
    QWidget *section = view->tabContent(ReisTab::unloadings);
    ASSERT_TRUE(section);
    // The labels are sorted as text, so the order of the rows does not matter. As text, 12000
    // comes before 6000.
    const auto shown = [section] {
        QStringList texts;
        for (const QLabel *label : section->findChildren<QLabel *>(u"vm.tripTickets.weight"_s))
            texts << label->text();
        texts.sort();
        return texts;
    };
    ASSERT_EQ(shown(), (QStringList{u"<b>0</b>.00"_s, u"<b>0</b>.00"_s})) << "no net weight yet";

    // The empty truck from the scale: the net weight is spread over the tickets.
    auto *tareButton = dynamic_cast<vw::AppButton *>(view->weighingForm()->findChild<QWidget *>(u"vm.taraScale"_s));
    ASSERT_TRUE(tareButton && tareButton->isActive());
    tareButton->press();
    // The net is 30000 - 12000 = 18000, spread over 1.5 bunkers. That gives 18000 * 1 / 1.5 =
    // 12000 for the full one and 18000 * 0.5 / 1.5 = 6000 for the half.
    services.get<WeighingStore>().weightStream().set(12000.0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The shares are awaited in the database first and only then read from the table,
            // which must show them without the page being opened again.
            const QList<HreestrTicketModel> stored = repo->getDocHreestrTicketListFromReis(id);
            return stored.size() == 2 && stored[0].culcWeight.value_or(0) > 0;
        },
        5000));
    settle();
    EXPECT_EQ(shown(), (QStringList{u"<b>12000</b>.00"_s, u"<b>6000</b>.00"_s}));
    view.reset();
    settle();
}

// A closed trip whose send could not sign in (the central server does not
// answer): its error lines say that the send failed and why, though the trip
// itself holds no error; the line goes once a send signs in again.
TEST_F(HreestrReisPageTest, aClosedTripWhoseSendCouldNotSignIn_saysWhyInItsErrorLinesUntilASendSignsIn)
{
    const qint64 id = repo->addDocHreestrReis(trip(DocStatuses::closed));
    repo->addSendingShortQueueElement({.docType = IDocumentType::hreestrReis, .docId = id});
    auto page = openStored(id);
    settle();
    // Finds the line about sending and passes over lines of other kinds. An empty result means
    // that the page says nothing of a failed send.
    const auto sendLine = [&]() -> std::optional<QString> {
        for (const DocErrorLine &line : page->errorLines()) {
            if (line.kind == DocErrorKind::sending)
                return line.text;
        }
        return std::nullopt;
    };
    EXPECT_FALSE(sendLine());

    // With the server stopped the send cannot even sign in, so it never gets as far as the trip,
    // and the reason is kept in the store and not in the document.
    server.stop();
    EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize(true))));
    settle();
    ASSERT_TRUE(store->docsSendSignInFailure.value());
    EXPECT_EQ(sendLine(), errDescription(store->docsSendSignInFailure.value()));
    // The page shows a line although the trip itself holds no error: the two come from different
    // places.
    EXPECT_FALSE(page->docError.value()) << "nothing was written into the trip";

    ASSERT_TRUE(server.resume());
    // This is the long-term send and not the short one that failed. The line goes with any
    // successful sign-in shown here, not with the sending of this trip.
    run(store->docsLongtermSendingSynchronize());
    settle();
    EXPECT_FALSE(sendLine());
    page->close();
}

// The server takes a closed trip's create and its answer is lost (a gateway
// time-out; the connection closed before the answer's header) or cannot be
// read at all (no body, no JSON object): from that send on, the open page
// says that the trip waits for the server to be asked, not that the
// connection failed or the answer was unreadable.
TEST_F(HreestrReisViewTest, aTripWhoseCreatesAnswerIsLost_saysAtOnceThatItWaitsForTheServer)
{
    // Four ways of losing the answer: an error status from a gateway, a dropped connection, a body
    // that is JSON but no object, and a body with nothing in it.
    const StandInReply lost[] = {StandInReply::failure(504, std::nullopt, u"Gateway Time-out"_s),
                                 StandInReply::dropped(), StandInReply{200, QByteArrayLiteral("[1, 2]")},
                                 StandInReply{200, QByteArray()}};
    for (const StandInReply &answer : lost) {
        SCOPED_TRACE(answer.status);
        HreestrReisModel m = trip(DocStatuses::closed);
        // Each turn stores another trip in the same database and sends it to the same server, so
        // each gets a barcode of its own.
        m.barcode = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const qint64 id = repo->addDocHreestrReis(m);
        // Stored closed, it waits in the short queue once.
        const QList<SendingQueueElementModel> queued = repo->getSendingShortQueue();
        ASSERT_EQ(std::ranges::count_if(queued, [](const SendingQueueElementModel &e) {
                      return e.docType == IDocumentType::hreestrReis;
                  }),
                  1);
        auto page = openStored(id);
        show(*page);
        const QString create = u"create_hreestr_reis"_s;
        // Counted before the send. One record more afterwards proves that the server took the trip
        // although its answer never arrived.
        const qsizetype records = qsizetype(server.store().value(u"get_harv_party_list"_s).size());
        // The counter is shared by pointer, so it is the same one in every copy of the handler.
        auto seen = std::make_shared<int>(0);
        server.wrap(create, [answer, seen](const Json &body, CentralServerStandIn &s,
                                           const CentralServerStandIn::Handler &take,
                                           CentralServerStandIn::Responder respond) {
            // The trip is stored on the first request only, while every request gets the lost
            // answer. A repeated create would therefore not raise the count of records.
            if (++*seen == 1)
                take(body, s);
            respond(answer);
        });
        EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize(true))));
        // The handler is taken off before the next turn wraps the same method with another answer.
        server.unwrap(create);
        ASSERT_EQ(qsizetype(server.store().value(u"get_harv_party_list"_s).size()), records + 1);
        runVoid(page->handleUpdateDocState());
        settle();
        ASSERT_FALSE(view->errorPanel()->rows().empty());
        EXPECT_TRUE(view->errorPanel()->rows()[0].text.startsWith(
            u"Ошибка документа: Документ ожидает проверки на сервере: ответ на его отправку не получен"_s))
            << qPrintable(view->errorPanel()->rows()[0].text);
        // The waiting text is stored in the trip as its error, so it would also be there after the
        // page is opened again.
        EXPECT_EQ(repo->getDocHreestrReis(id)->error, Outbox::waitsForServerText(false));
        view.reset();
        page->close();
        settle();
    }
}

TEST_F(HreestrReisViewTest, aHiredDriversCaptionStaysWhenAStoredTripIsReopenedAndLaidOutAgain)
{
    // A driver of another farm is hired: the caption says so.
    std::vector<DriverModel> drivers = store->driverList.value();
    drivers[1].signFired = true;
    store->driverList.assign(drivers);
    for (const DocStatuses status : {DocStatuses::inWork, DocStatuses::closed}) {
        SCOPED_TRACE(status.value());
        HreestrReisModel m = trip(status);
        m.driverId = 32;
        auto page = openStored(repo->addDocHreestrReis(m));
        show(*page);
        // A later layout (the window resized) reads the caption again.
        view->resize(1000, 700);
        settle();
        view->resize(1400, 900);
        settle();
        // The caption is not a child of the dropdown. It is searched for from two levels up, in
        // the block that holds both.
        const auto *caption = view->findChild<vw::AppDropdown *>(u"vm.reisDriver"_s)
                                  ->parentWidget()
                                  ->parentWidget()
                                  ->findChild<QLabel *>(u"vw.caption"_s);
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text(), u"Водитель (наёмный)"_s);
        view.reset();
        settle();
    }
}

// The trip's GUID shows whole where the window gives its column the room,
// and from its start with its tooltip where it does not.
TEST_F(HreestrReisViewTest, theGuidShowsWholeInItsField_atFullSize_andFromItsStartWithItsTooltipInANarrowerWindow)
{
    // One stored trip serves all three sizes, and each turn opens its own page and view.
    const qint64 id = repo->addDocHreestrReis(trip(DocStatuses::closed));
    // The same GUID must fit at widths of 1920 and 1600. At 1280 the column is too narrow, and its
    // beginning is shown with the whole value in the tooltip.
    const struct {
        QSize size;
        bool whole;
    } cases[] = {{{1920, 1080}, true}, {{1600, 900}, true}, {{1280, 720}, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size.width());
        auto page = openStored(id);
        show(*page);
        // The view is first shown at 1400 by 900 and resized afterwards, so the field has to
        // follow the new width.
        view->resize(c.size);
        settle();
        auto *row = view->findChild<QWidget *>(u"vm.reisGuid"_s);
        ASSERT_NE(row, nullptr);
        auto *edit = row->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(showsTheGuid(*edit, u"11111111-2222-3333-4444-555555555555"_s, c.whole));
        view.reset();
        settle();
    }
}

} // namespace vm::test
