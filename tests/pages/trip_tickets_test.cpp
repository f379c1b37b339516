// The unloading tickets of a harvest trip over real stores on a temporary
// database file: the ticket rows and their locks, the removal refusals, the
// reloads around a send, and the ticket dialog's checks, number ranges, scan
// and unload time.

#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "indicator/coro_outcome.h"
#include "pages/page_doubles.h"
#include "pages/trip_list_doubles.h"
#include "stores/stores_test_support.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_ticket_dialog.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_ticket_list.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_ticket_views.h"
#include "ui/router/page_life.h"
#include "ui/theme/app_themes.h"
#include "ui/ui_test_support.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <QLabel>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

// Drives the ticket list and the ticket dialog of one trip against real stores, with scripted
// dialogs, fake timers and a counted send in place of the outer parts. SetUp fills the repository,
// reloads the store and creates an empty trip; a test then adds tickets, builds a list or a dialog
// and awaits its coroutines through finish. The callbacks handed to the list read the fixture's
// fields when called, so a test steers it by changing those fields. Results are read back from the
// recorded dialog requests, the counters changes and sends, and the repository.
class TripTicketsTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        // The expected texts are Russian, so the default locale is fixed before any list or dialog
        // is built.
        QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
        repo->addDrivers({DriverModel{.id = 31, .driverfio = u"ИВАНОВ ИВАН ИВАНОВИЧ"_s},
                          DriverModel{.id = 32, .driverfio = u"ПЕТРИВАЕВ ПЁТР"_s},
                          DriverModel{.id = 33, .driverfio = u"СИДОРОВ ИВАН"_s},
                          DriverModel{.id = 34, .driverfio = u"УВОЛЕН УВОЛЕНОВ"_s, .dismissed = true}});
        // Operator 31 gets two ranges with a gap, so 250 lies between them; the other operators
        // get none, which is the case of no limit.
        repo->addDriverTiketSeries({DriverTiketSeriesModel{.id = 1, .driverId = 31, .min = 100, .max = 199},
                                    DriverTiketSeriesModel{.id = 2, .driverId = 31, .min = 300, .max = 349}});
        TechModel harvester;
        harvester.id = 41;
        harvester.regnumb = u"КЗС-1"_s;
        harvester.isFieldWork = true;
        harvester.harvbunkVol = 10;
        // The tractor copies the harvester, field work flag included, so both can be picked as
        // field machines. Only the missing bunker volume sets it apart in kind, and the dialog
        // tests expect it to be refused for that.
        TechModel tractor = harvester;
        tractor.id = 42;
        tractor.regnumb = u"МТЗ-2"_s;
        tractor.harvbunkVol.reset();
        repo->addTechlist({harvester, tractor});
        repo->addHarvPlans({HarvPlanModel{.id = 1, .fieldId = 70, .fieldNum = u"F7"_s}});
        // The rows above went straight into the repository; the reload brings them into the
        // store's lists, which the tests index and the list and dialog read.
        store->reloadAll();
        docs = std::make_shared<WpDocsStore>(settingsStore, collections(), sharedClock());
        realReads = std::make_unique<StoreTripPartReads>(*repo);
        reads = std::make_unique<GatedTripReads>(*realReads);
        tripId = repo->addDocHreestrReis(HreestrReisModel{});
        life = std::make_unique<PageLife>(timers);
    }
    void TearDown() override
    {
        // The list was built on life, so it goes first. Ending life and then settling lets
        // leftover coroutine work run out while the stores of the base fixture still exist.
        list.reset();
        life->end();
        settle();
        // The default locale belongs to the whole process; without this reset the Russian or
        // English one would leak into later tests.
        QLocale::setDefault(QLocale::c());
        SignedInStoresTest::TearDown();
    }

    // Must run before the list or dialog that should see the mode is used. Nothing switches it
    // back within a test, so whatever follows in the same test runs with server tickets too.
    void serverTicketsOn()
    {
        settings.m_global.appMode = AppMode({AppModes::ticketsOnServer});
        runVoid(settingsStore->realoadSettings({.all = true}));
    }

    // Every send the list asks for ends in sendOnce, where it is counted and can be held. The
    // lambda captures the fixture, so the links must not outlive it.
    TripTicketLinks links()
    {
        return TripTicketLinks{.session = *store,
                               .docs = *docs,
                               .settings = *settingsStore,
                               .reads = *reads,
                               .dialogs = dialogs,
                               .timers = timers,
                               .clock = clock,
                               .opener = opener,
                               .shortSend = [this] { return sendOnce(); },
                               .openChangeLog = {}};
    }
    // A second call destroys the list of the first, and references returned earlier die with it.
    // The trip status is copied to the field because the context callback reads the field, not the
    // parameter.
    TripTicketList &makeList(DocStatuses status = DocStatuses::laboratory)
    {
        this->status = status;
        TripListContext context;
        context.tripId = [this] { return std::optional(tripId); };
        context.status = [this] { return this->status; };
        context.readonly = [this] { return readonly; };
        context.posted = [this] { return posted; };
        context.netto = [this] { return netto; };
        context.harvPlans = [this] { return store->harvPlanList.value(); };
        context.offeredPlans = [this] { return store->harvPlanList.value(); };
        // Tests use this counter to see reloads: each further step of changes stands for one more
        // reported load.
        context.listChanged = [this] { ++changes; };
        list = std::make_unique<TripTicketList>(links(), context, *life);
        return *list;
    }
    std::shared_ptr<TripTicketDialog> dialog(std::optional<qint64> ticketId = std::nullopt, bool admin = false)
    {
        TripTicketDialog::Setup setup;
        setup.ticketId = ticketId;
        setup.isAdmin = admin;
        setup.tripId = tripId;
        setup.offeredPlans = store->harvPlanList.value();
        // The links live in the fixture because the dialog goes on after this function returns.
        // Each call replaces the links of the call before.
        keptLinks = std::make_unique<TripTicketLinks>(links());
        auto d = std::make_shared<TripTicketDialog>(*keptLinks, *life, std::move(setup));
        // The dialog is handed out only after its start has finished, so tests can look at its
        // title, rows and texts right away.
        finish(d->start());
        return d;
    }

    // Stands in for sending. It counts before it waits, so sends is already 1 while a send is
    // held. The gate kept in sendGates shares its state with the awaited one, and completing it
    // there lets this coroutine go on.
    QCoro::Task<> sendOnce()
    {
        ++sends;
        if (holdSends) {
            vw::Completion<bool> gate;
            sendGates.push_back(gate);
            co_await gate;
        }
    }
    // Runs the task to its end, then settles so that work it started on the side is done too. An
    // exception from the task is thrown again here and fails the calling test. The assertion
    // leaves only this function, so after a timeout the test itself still continues.
    void finish(QCoro::Task<> task)
    {
        auto out = startVoid(std::move(task));
        ASSERT_TRUE(waitFor([&] { return out->done; })) << "the task did not finish";
        settle();
        if (out->failure)
            std::rethrow_exception(out->failure);
    }
    // Writes a ticket straight to the repository, past the dialog's checks, so numbers such as 15
    // are possible although they lie outside operator 31's ranges. Without a trip argument the
    // ticket belongs to the fixture's trip. Returns the local id.
    qint64 addTicket(qint64 number, std::optional<double> bunkers = 2, std::optional<qint64> trip = {},
                     std::optional<qint64> serverId = {})
    {
        HreestrTicketModel t;
        t.serverId = serverId;
        t.status = DocStatuses::closed;
        t.zskId = 3;
        t.parentLocalId = trip ? trip : std::optional(tripId);
        t.fieldId = 70;
        t.techId = 41;
        t.driverId = 31;
        t.bunkerFill = bunkers;
        t.talonNumb = number;
        return repo->addOldDocHreestrTicket(t);
    }
    // Turns each row into one string of text/type pairs, so one comparison covers wording and
    // style. A part "Поле " of type 0 and a part "НЕ ЗАПОЛНЕНО!" of type 1 become "Поле /0 НЕ
    // ЗАПОЛНЕНО!/1"; the blank before the slash is the part's own, and trimming drops the last
    // separator.
    static QStringList rowTexts(const std::vector<TripTooltipRow> &rows)
    {
        QStringList out;
        for (const TripTooltipRow &row : rows) {
            QString line;
            for (const TripTooltipPart &p : row)
                line += p.text + u'/' + QString::number(p.type) + u' ';
            out << line.trimmed();
        }
        return out;
    }

    FakeTimerFactory timers;
    std::shared_ptr<WpDocsStore> docs;
    std::unique_ptr<StoreTripPartReads> realReads;
    // Declared after realReads because it keeps a reference to it: members are destroyed in
    // reverse order, so the wrapper goes first.
    std::unique_ptr<GatedTripReads> reads;
    RecordingPageDialogs dialogs;
    ScriptedTicketDialogs opener;
    std::unique_ptr<PageLife> life;
    std::unique_ptr<TripTicketList> list;
    std::unique_ptr<TripTicketLinks> keptLinks;
    qint64 tripId = 0;
    DocStatuses status = DocStatuses::laboratory;
    bool readonly = false;
    bool posted = false;
    std::optional<double> netto;
    int changes = 0, sends = 0;
    bool holdSends = false;
    std::vector<vw::Completion<bool>> sendGates;
};

TEST_F(TripTicketsTest, theWeightCellIsBoldWholeThenTwoDecimals)
{
    // The decimals keep their point and always have two digits, so the two parts joined give the
    // plain number back, and 7 shows as 7.00. A missing weight gives no cell rather than a zero.
    EXPECT_EQ(tripWeightCell(1234.05), (TripWeightCell{u"1234"_s, u".05"_s}));
    EXPECT_EQ(tripWeightCell(7), (TripWeightCell{u"7"_s, u".00"_s}));
    EXPECT_EQ(tripWeightCell(1234.05)->text(), u"1234.05"_s);
    EXPECT_EQ(tripWeightCell(std::nullopt), std::nullopt);

    TripTicketList &tickets = makeList();
    HreestrTicketModel t{.driverId = 31, .bunkerFill = 1.5, .talonNumb = 15, .bDriverId = 33};
    t.fieldId = 70;
    t.techId = 41;
    t.culcWeight.reset();
    // The third cell comes from bDriverId 33 and the fourth from driverId 31, each shortened to
    // surname and initials; one without a patronymic gets a single initial. F7 is found through
    // the harvest plan of field 70.
    EXPECT_EQ(tickets.rowOf(t, 0).cells,
              (QStringList{u"15"_s, u"F7"_s, u"Сидоров И."_s, u"Иванов И. И."_s, u"КЗС-1"_s, u"1.5"_s}));
    EXPECT_FALSE(tickets.rowOf(t, 0).warning) << "no net weight: no share is missing";
    // The same list sees this change through its callback. A ticket without a computed weight is a
    // fault only once the trip has a net weight to share out.
    netto = 5000;
    EXPECT_TRUE(tickets.rowOf(t, 0).weightMissing);
    EXPECT_TRUE(tickets.rowOf(t, 0).warning);
    t.culcWeight = 1234.05;
    EXPECT_FALSE(tickets.rowOf(t, 0).warning);
}

TEST_F(TripTicketsTest, aRowLocksWhenDeletedReadOnlyOldFormUnderServerTicketsOrFilledWithoutTheRemovalRight)
{
    struct Case {
        const char *name;
        DocStatuses status;
        bool readonly, deleted, serverTickets;
        std::optional<double> bunkers;
        bool locked;
    };
    // The server ticket row has to stay last, since serverTicketsOn is not undone and would change
    // the meaning of rows after it. The two closed rows differ only in the bunker fill: 2 locks
    // the row, 0 leaves it open for filling in.
    const Case cases[] = {
        {"laboratory", DocStatuses::laboratory, false, false, false, 2, false},
        {"deleted", DocStatuses::laboratory, false, true, false, 2, true},
        {"read-only", DocStatuses::laboratory, true, false, false, 2, true},
        {"closed, filled", DocStatuses::closed, false, false, false, 2, true},
        {"closed, bunker fill 0", DocStatuses::closed, false, false, false, 0, false},
        {"old form under server tickets", DocStatuses::laboratory, false, false, true, 2, true},
    };
    for (const Case &c : cases) {
        if (c.serverTickets)
            serverTicketsOn();
        readonly = c.readonly;
        TripTicketList &tickets = makeList(c.status);
        HreestrTicketModel t{.driverId = 31, .bunkerFill = c.bunkers, .talonNumb = 15};
        t.signDel = c.deleted;
        EXPECT_EQ(tickets.rowOf(t, 0).locked, c.locked) << c.name;
        // Opening read-only is expected to follow the trip's status alone: the deleted and the
        // read-only laboratory rows are locked, yet they do not open read-only.
        EXPECT_EQ(tickets.rowOf(t, 0).opensReadOnly, c.status != DocStatuses::laboratory) << c.name;
    }
}

TEST_F(TripTicketsTest, removalsAreRefusedForTheLastTicketAndALockedOneAndAskedOtherwise)
{
    // With a single ticket in the trip the removal must end in a refusal, before any question is
    // asked.
    const qint64 first = addTicket(15);
    TripTicketList &tickets = makeList(DocStatuses::closed);
    finish(tickets.load());
    finish(tickets.onRemoveTap(tickets.rows()[0].ticket));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].message.text, u"Существование документа БЕЗ талонов ЗАПРЕЩЕНО!"_s);

    // A second ticket takes the last-ticket rule out of play, so the next refusal can only come
    // from the lock date set on the first one.
    addTicket(16);
    HreestrTicketModel locked = *repo->getDocHreestrTicket(first);
    locked.lockDate = DateTime::fromParts(2024, 5, 10, 12);
    repo->updateDocHreestrTicket(locked, false);
    finish(tickets.load());
    dialogs.requests.clear();
    finish(tickets.onRemoveTap(locked));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].message.text, u"Редактирование талона 15 запрещено!\r\n(От 10.05.2024 12:00:00)!"_s);

    dialogs.requests.clear();
    dialogs.confirmAnswers = {true};
    // Ticket 16 has no lock date and is not the last, so the removal gets as far as the question,
    // which is answered yes in advance.
    finish(tickets.onRemoveTap(tickets.rows()[1].ticket));
    ASSERT_EQ(dialogs.kinds(), QStringList{u"confirm"_s});
    EXPECT_EQ(dialogs.requests[0].message.text, u"Вы действительно хотите удалить выгрузку:\r\nТалон: 16?"_s);
    EXPECT_EQ(tickets.rows().size(), 1u);
    // One send in total: the confirmed removal caused it and the two refusals caused none.
    EXPECT_EQ(sends, 1);
}

TEST_F(TripTicketsTest, aSavedTicketReloadsTheListAtOnceAndAgainAfterTheSend)
{
    addTicket(15);
    TripTicketList &tickets = makeList();
    finish(tickets.load());
    const int loadsBefore = changes;
    // Plays the user inside the shown dialog. Number 120 lies in the range 100-199, so saving is
    // not disturbed by a range alert.
    opener.onTicket = [this](std::shared_ptr<TripTicketDialog> d) -> QCoro::Task<> {
        d->onNumberTyped(u"120"_s);
        d->onPlanSelected(store->harvPlanList.value()[0]);
        co_await d->onTechSelected(store->fieldWorkTechList.value()[0]);
        d->onDriverSelected(store->driverList.value()[0]);
        d->onBunkerTyped(u"1.5"_s);
        co_await d->onSaveTap();
    };
    // Holding the send separates the two reloads, which would otherwise both be over before the
    // first check. As finish returns while the gate is still closed, onNewTap must not wait for
    // the send.
    holdSends = true;
    finish(tickets.onNewTap());
    EXPECT_EQ(tickets.rows().size(), 2u) << "reloaded at once";
    EXPECT_EQ(changes, loadsBefore + 1);
    ASSERT_EQ(sendGates.size(), 1u);
    sendGates[0].complete(true);
    ASSERT_TRUE(waitFor([&] { return changes == loadsBefore + 2; })) << "reloaded after the send";

    // Without a script the double cancels the dialog, so its result is false and neither a send
    // nor a reload may follow.
    opener.onTicket = {};
    finish(tickets.onNewTap());
    EXPECT_EQ(sends, 1) << "a cancelled dialog starts no send";
    EXPECT_EQ(changes, loadsBefore + 2);
}

TEST_F(TripTicketsTest, theSaveButtonNamesWhatIsMissing)
{
    // The ticket hangs on a second trip, which shows that a number counts as used across trips and
    // not just within the open one.
    addTicket(15, 2, repo->addDocHreestrReis(HreestrReisModel{}));   // another trip's number
    auto d = dialog();
    EXPECT_EQ(d->title(), u"Добавить выгрузку"_s);
    EXPECT_FALSE(d->isSaveEnabled());
    // The empty number has no row of its own here, although it blocks saving as well; the end of
    // the test checks that case.
    EXPECT_EQ(rowTexts(d->tooltipRows()),
              (QStringList{u"Поле /0 НЕ ЗАПОЛНЕНО!/1"_s, u"Комбайн /0 НЕ ЗАПОЛНЕН!/1"_s, u"Комбайнёр /0 НЕ ЗАПОЛНЕН!/1"_s,
                           u"Количество бункеров /0 НЕ ЗАПОЛНЕНО!/1"_s}));
    d->onPlanSelected(store->harvPlanList.value()[0]);
    finish(d->onTechSelected(store->fieldWorkTechList.value()[0]));
    d->onDriverSelected(store->driverList.value()[1]);
    d->onNumberTyped(u"15"_s);
    EXPECT_EQ(d->oldNumberMessage(u"15"_s), u"Талон с номером 15 уже добавлен!"_s);
    struct Bunkers {
        QString text;
        bool ok;
    };
    // A bunker count must be above zero to count as filled, so "0" and a lone point are treated
    // like an empty field. The valid value comes last and leaves the used number as the only
    // complaint for the next check.
    for (const Bunkers &b : {Bunkers{u"0"_s, false}, Bunkers{u"."_s, false}, Bunkers{u""_s, false}, Bunkers{u"1.5"_s, true}}) {
        d->onBunkerTyped(b.text);
        EXPECT_EQ(rowTexts(d->tooltipRows()).contains(u"Количество бункеров /0 НЕ ЗАПОЛНЕНО!/1"_s), !b.ok)
            << qPrintable(b.text);
    }
    EXPECT_EQ(rowTexts(d->tooltipRows()), QStringList{u"Ведённый талон /0 УЖЕ СУЩЕСТВУЕТ!/1"_s});
    d->onNumberTyped(u""_s);
    EXPECT_TRUE(d->tooltipRows().empty());
    EXPECT_FALSE(d->isSaveEnabled()) << "a new ticket needs its number";
    d->onNumberTyped(u"16"_s);
    EXPECT_TRUE(d->isSaveEnabled());
    // The tractor has no bunker volume: the choice is reported and dropped, so the dialog ends up
    // with no machine selected.
    finish(d->onTechSelected(store->fieldWorkTechList.value()[1]));
    EXPECT_EQ(dialogs.requests.back().message.text, u"Выбранная техника не является комбайном!"_s);
    EXPECT_FALSE(d->selectedTech());
}

TEST_F(TripTicketsTest, anEnglishInterfaceGetsTheDialogsEnglishTexts)
{
    // Has to come before the dialog is created, as the title and rows are expected in English from
    // the start.
    QLocale::setDefault(QLocale(u"en_US"_s));
    addTicket(15);
    auto d = dialog();
    EXPECT_EQ(d->title(), u"Add unloading"_s);
    EXPECT_EQ(rowTexts(d->tooltipRows()),
              (QStringList{u"Field /0 NOT FILLED!/1"_s, u"Harvester /0 NOT FILLED!/1"_s,
                           u"Combine operator /0 NOT FILLED!/1"_s, u"Number of bunkers /0 NOT FILLED!/1"_s}));
    EXPECT_EQ(d->oldNumberMessage(u"15"_s), u"Ticket number 15 has already been added!"_s);
    // 250 falls in the gap between 100-199 and 300-349, so choosing operator 31 brings up the
    // range alert.
    d->onNumberTyped(u"250"_s);
    d->onDriverSelected(findById(store->driverList.value(), qint64(31)));
    settle();
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].message.title, u"Attention!"_s);
    EXPECT_EQ(dialogs.requests[0].message.description, u"Available ranges: [100-199], [300-349]"_s);
    finish(d->onTechSelected(store->fieldWorkTechList.value()[1]));
    EXPECT_EQ(dialogs.requests.back().message.text, u"The selected equipment is not a combine harvester!"_s);
}

TEST_F(TripTicketsTest, aNumberOutsideTheOperatorsRangesIsReportedBoundsIncluded)
{
    auto d = dialog();
    struct Case {
        QString number;
        qint64 driver;
        bool alert;
    };
    // 199 and 300 are an upper and a lower bound and still belong to their ranges. Operator 32 has
    // no ranges and an empty number has nothing to compare, so neither alerts. In the fourth row
    // 250 is typed while operator 31 is still selected and no alert is expected, so the check
    // belongs to choosing the operator, not to typing.
    for (const Case &c : {Case{u"250"_s, 31, true}, Case{u"199"_s, 31, false}, Case{u"300"_s, 31, false},
                          Case{u"250"_s, 32, false}, Case{u""_s, 31, false}}) {
        // One dialog serves all rows, so requests of the row before must go or they would be
        // counted again.
        dialogs.requests.clear();
        d->onNumberTyped(c.number);
        d->onDriverSelected(findById(store->driverList.value(), c.driver));
        settle();
        ASSERT_EQ(dialogs.requests.size(), c.alert ? 1u : 0u) << qPrintable(c.number);
        if (c.alert) {
            EXPECT_TRUE(dialogs.requests[0].message.text.startsWith(
                u"Номер талона не входит в закрепленный за данным комбайнером диапазон."_s));
            EXPECT_EQ(dialogs.requests[0].message.description, u"Доступные диапазоны: [100-199], [300-349]"_s);
        }
    }
    EXPECT_EQ(tripRangesText({DriverTiketSeriesModel{.min = 1, .max = 9}}), u"[1-9]"_s);
}

TEST_F(TripTicketsTest, hour25AndMinute70AreTwoTenOnTheNextDayAndHalfATimeIsNone)
{
    const DateTime may10 = DateTime::fromParts(2024, 5, 10);
    // Hours and minutes are added to the day rather than limited: 25 hours is 1:00 on the 11th,
    // and 70 minutes more make it 2:10.
    EXPECT_EQ(tripUnloadDate(may10, u"25"_s, u"70"_s), DateTime::fromParts(2024, 5, 11, 2, 10));
    EXPECT_EQ(tripUnloadDate(may10, u"7"_s, u""_s), std::nullopt);
    EXPECT_EQ(tripUnloadDate(std::nullopt, u"7"_s, u"5"_s), std::nullopt);

    auto d = dialog();
    dialogs.dateAnswers = {may10};
    finish(d->onUnloadDateTap());
    ASSERT_EQ(dialogs.requests.size(), 1u);
    // The picker runs from seven days back (604800 seconds) to one day ahead (86400 seconds) of
    // the fixture's clock.
    EXPECT_EQ(dialogs.requests[0].pick->first, clock.now().addSeconds(-604800));
    EXPECT_EQ(dialogs.requests[0].pick->last, clock.now().addSeconds(86400));
    d->onHourTyped(u"7"_s);
    d->onMinuteTyped(u"5"_s);
    d->onNumberTyped(u"120"_s);
    d->onPlanSelected(store->harvPlanList.value()[0]);
    finish(d->onTechSelected(store->fieldWorkTechList.value()[0]));
    d->onDriverSelected(store->driverList.value()[0]);
    d->onBunkerTyped(u"2"_s);
    finish(d->onSaveTap());
    ASSERT_EQ(d->result(), true);
    // Read back from the repository, so this checks that the picked day and the typed 7 and 5 were
    // stored as one moment, 07:05 on 10 May.
    const QList<HreestrTicketModel> stored = repo->getDocHreestrTicketListFromReis(tripId);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].unloadDate, DateTime::fromParts(2024, 5, 10, 7, 5));
    EXPECT_EQ(stored[0].talonNumb, 120);

    // Opening the stored ticket splits its moment again, now padded to two digits although single
    // digits were typed.
    auto opened = dialog(stored[0].id);
    EXPECT_EQ(opened->hourText(), u"07"_s);
    EXPECT_EQ(opened->minuteText(), u"05"_s);
    EXPECT_EQ(opened->title(), u"Изменить выгрузку"_s);
}

TEST_F(TripTicketsTest, aScannedNumberIsTakenOnceTheFieldWasStillForTheReadingDelay)
{
    serverTicketsOn();
    // Belongs to no trip, so a scan may take it; its copy below differs in number and in already
    // belonging to the open trip.
    HreestrTicketModel free;
    free.status = DocStatuses::closed;
    free.driverId = 32;
    free.techId = 41;
    free.talonNumbNew = u"A-17"_s;
    repo->addDocHreestrTicketList({free});
    HreestrTicketModel mine = free;
    mine.talonNumbNew = u"A-18"_s;
    mine.parentLocalId = tripId;
    repo->addDocHreestrTicketList({mine});
    auto d = dialog();
    EXPECT_EQ(rowTexts(d->tooltipRows()).first(), u"Талон /0 НЕ ВЫБРАН!/1"_s);
    // Each change starts the delay afresh. After the second one 299 ms pass, 499 ms since the
    // first, and still nothing is taken; the next millisecond completes the 300. Without the
    // restart the half-read A-1 would have been looked up.
    d->onScanChanged(u"A-1"_s);
    timers.advanceMs(200);
    d->onScanChanged(u"A-17"_s);
    timers.advanceMs(299);
    EXPECT_FALSE(d->selectedTicket()) << "still within the reading delay";
    timers.advanceMs(1);
    ASSERT_TRUE(d->selectedTicket());
    EXPECT_EQ(d->selectedTicket()->talonNumbNew, u"A-17"_s);
    EXPECT_EQ(d->numberInputMode(), 0);
    // The operator and the machine come along with the scanned ticket; nobody selected them in the
    // dialog.
    EXPECT_EQ(d->selectedDriver()->id, 32);
    EXPECT_FALSE(d->isTechEmpty());
    EXPECT_EQ(d->numberText(), u""_s);

    // A number already in this trip and a number found nowhere fail with different texts, and both
    // only after the reading delay.
    d->onScanChanged(u"A-18"_s);
    timers.advanceMs(300);
    EXPECT_EQ(d->numberError(), u"Талон с номером A-18 уже присутствует в списке!"_s);
    d->onScanChanged(u"Z-9"_s);
    timers.advanceMs(300);
    EXPECT_EQ(d->numberError(), u"Талон с номером Z-9 НЕ СУЩЕСТВУЕТ!"_s);
}

TEST_F(TripTicketsTest, driversAreFoundBySurnameFirst)
{
    // The search ignores case and looks at more than the start of the name: 31 has the letters at
    // the start of the surname, 32 inside it, and 33 only in the first name.
    const std::vector<DriverModel> found = tripFindDrivers(store->driverList.value(), u"ива"_s);
    std::vector<qint64> ids;
    for (const DriverModel &d : found)
        ids.push_back(d.id);
    EXPECT_EQ(ids, (std::vector<qint64>{31, 32, 33}));
    // An empty search offers everyone who is not dismissed, three of the four stored operators.
    EXPECT_EQ(dialog()->findDrivers(QString()).size(), 3u) << "a new ticket offers no dismissed operator";
}

// The ticket dialog on screen, typed into with QTest.
class TripTicketViewTest : public ShownWindowTest<TripTicketsTest, 900> {
protected:
    void SetUp() override
    {
        // The base has to run first, because it creates the window that the dialogs are shown in.
        ShownWindowTest::SetUp();
        shownDialogs = std::make_unique<WidgetTicketDialogs>(window.get());
    }

    std::unique_ptr<WidgetTicketDialogs> shownDialogs;
};

TEST_F(TripTicketViewTest, aUsedNumberIsNamedUnderTheFieldAndADoubleClickAddsOneTicket)
{
    addTicket(15);
    auto d = dialog();
    // Started without waiting for its end, since the dialog finishes only when a button is pressed
    // further down; the test waits for its widgets instead.
    auto shown = start(shownDialogs->ticketDialog(d));
    ASSERT_TRUE(waitFor([&] { return named(u"vm.tripTicket.number"_s) != nullptr; }));
    auto *number = named<vw::AppTextFieldContent>(u"vm.tripTicket.number"_s);
    auto *save = named<vw::AppButton>(u"vm.tripTicket.save"_s);
    ASSERT_TRUE(number && save);
    QTest::keyClicks(number->field()->lineEdit(), u"15"_s);
    QStringList shownTexts;
    for (const QLabel *label : number->findChildren<QLabel *>())
        if (label->isVisible())
            shownTexts << label->text();
    EXPECT_TRUE(shownTexts.contains(u"Талон с номером 15 уже добавлен!"_s)) << qPrintable(shownTexts.join(u'|'));
    EXPECT_FALSE(save->isActive());
    EXPECT_TRUE(save->toolTip().contains(u"УЖЕ СУЩЕСТВУЕТ!"_s));
    // Removes the 5 of 15, and the 7 then makes it 17, a number not used yet.
    QTest::keyClick(number->field()->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(number->field()->lineEdit(), u"7"_s);
    d->onPlanSelected(store->harvPlanList.value()[0]);
    finish(d->onTechSelected(store->fieldWorkTechList.value()[0]));
    d->onDriverSelected(store->driverList.value()[1]);
    QTest::keyClicks(named<vw::AppTextFieldContent>(u"vm.tripTicket.bunkers"_s)->field()->lineEdit(), u"1x.5"_s);
    EXPECT_EQ(d->bunkerText(), u"1.5"_s) << "only digits and the point are taken";
    ASSERT_TRUE(save->isActive());
    // Both presses come with no wait in between, so the second arrives before the first save could
    // be waited for. The count at the end must find one ticket 17, not two.
    save->press();
    save->press();
    ASSERT_TRUE(waitFor([&] { return shown->done; }));
    EXPECT_EQ(shown->value, true);
    int numbered17 = 0;
    for (const HreestrTicketModel &t : repo->getDocHreestrTicketListFromReis(tripId))
        numbered17 += t.talonNumb == 17 ? 1 : 0;
    EXPECT_EQ(numbered17, 1);
}

// An administrator's dialog of a stored ticket names its ids in the title:
// the server's as "Srv:" when it has one, its own as "Local:"; a new ticket
// and a weigher's dialog name none.
TEST_F(TripTicketViewTest, anAdministratorSeesTheTicketsServerIdAsSrvAndItsOwnAsLocal)
{
    const qint64 sentId = addTicket(120, 2, std::nullopt, 9012);
    const qint64 localId = addTicket(130);
    ASSERT_NE(sentId, localId);
    // An empty ids means that no card may be shown at all, as opposed to a card without text.
    const struct {
        const char *name;
        std::optional<qint64> ticket;
        bool admin;
        std::optional<QString> ids;
    } cases[] = {
        {"an administrator, a ticket the server has", sentId, true,
         u"Srv: 9012 Local: "_s + QString::number(sentId)},
        {"an administrator, a ticket of this computer alone", localId, true, u"Local: "_s + QString::number(localId)},
        {"a weigher", sentId, false, std::nullopt},
        {"an administrator, a new ticket", std::nullopt, true, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto shown = start(shownDialogs->ticketDialog(dialog(c.ticket, c.admin)));
        // Waits for the cancel button, which every row has; waiting for the card would time out in
        // the rows that must not show one.
        ASSERT_TRUE(waitFor([&] { return named(u"vm.tripTicket.cancel"_s) != nullptr; }));
        QWidget *card = named(u"vm.tripIdCard"_s);
        ASSERT_EQ(card != nullptr, c.ids.has_value());
        if (card) {
            QStringList texts;
            for (const QLabel *label : card->findChildren<QLabel *>())
                texts << label->text();
            EXPECT_EQ(texts, QStringList{*c.ids});
        }
        // The dialog must be closed and settled before the next row, or named could find the
        // widgets of this one.
        named<vw::AppButton>(u"vm.tripTicket.cancel"_s)->press();
        ASSERT_TRUE(waitFor([&] { return shown->done; }));
        settle();
    }
}

} // namespace
} // namespace vm::test
