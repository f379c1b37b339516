// The verification lists of harvest registries over a real database file.

#include "domain/store/wp_docs_store.h"
#include "page_doubles.h"
#include "stores/stores_test_support.h"
#include "ui/page/data_warn/data_warn_pages.h"
#include "ui/page/journals/docs_hreestr/docs_hreestr_controller.h"
#include "ui/ui_test_support.h"
#include "utils/services.h"

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

// Checks the two list pages that pick out harvest registries and trips whose ticket weights are
// incomplete, over rows written through the repository. The fixture adds the document store to the
// signed-in stores of its base, registers the services the pages look up and makes the navigator
// on first use. A test writes registries and trips with addRegistry and addTrip, builds a
// controller from links() and calls start(), which reads the database. The rows must therefore
// exist before start(), and a trip needs the id of a registry added earlier.
class DataWarnPagesTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        docs = std::make_shared<WpDocsStore>(settingsStore, collections(), sharedClock());
        // Shift id 4 is the default of addRegistry, and its shift number 2 is what the trip list's
        // label shows as "смена № 2".
        store->workShiftList.assign({WorkShiftModel{.id = 4, .zskId = 3, .shiftNumb = 2}});
        services.put<WpStore>(store);
        services.put<WpDocsStore>(docs);
        services.put<PageDialogs>(dialogs);
        services.put<PagePrint>(std::make_shared<RecordingPrint>());
        services.put<vw::Clipboard>(std::make_shared<FakeClipboard>());
        services.put<Clock>(unowned<Clock>(clock));
        services.put<TimerFactory>(timers);
        registerDataWarnPages(pages);
        // The trip page is replaced by a recording route, so a row tap is checked by the arguments
        // it pushed.
        routes.stand(pages, {route::docsConcreteHreestrReis});
    }
    void TearDown() override
    {
        // The open routes are popped before the base fixture's teardown; the null check covers a
        // test that never asked for nav().
        while (navigator && navigator->depth() > 0)
            navigator->pop();
        SignedInStoresTest::TearDown();
    }
    Navigator &nav()
    {
        // Made once, so that links() and a test's own nav().pop() work on the same route stack.
        if (!navigator)
            navigator = std::make_unique<Navigator>(services, pages);
        return *navigator;
    }
    // PageSeams::of throws when a seam is not registered, so this relies on the services put in by
    // SetUp.
    DataWarnPageLinks links() { return DataWarnPageLinks{*store, *docs, PageSeams::of(services), nav()}; }
    qint64 addRegistry(std::optional<qint64> shift = 4)
    {
        HreestrModel m{.zskId = 3};
        // "No shift" is stored as id 99, which matches no entry of the work shift list, and not as
        // an empty id.
        m.wshiftId = shift.value_or(99);
        m.whiftDate = DateTime::fromParts(2024, 5, 9);
        m.docNum = 12;
        return repo->addDocHreestr(m);
    }
    // A trip of the registry weighed at `minute` (none: no net weight) with
    // tickets of the given calculated weights.
    qint64 addTrip(qint64 registry, int minute, std::optional<double> netto, std::vector<std::optional<double>> tickets)
    {
        HreestrReisModel m;
        m.zskId = 3;
        m.parentLocalId = registry;
        m.netto = netto;
        // Trips differ in gross time by the minute alone: minute 30 gives 10:30 on 9 May 2024, so
        // `minute` sets their order within a registry.
        m.bruttoDate = DateTime::fromParts(2024, 5, 9, 10, minute);
        m.createTimestamp = clock.now();
        // The trip is stored first because its tickets need the new id as their parent.
        const qint64 id = repo->addDocHreestrReis(m);
        QList<HreestrTicketModel> list;
        for (const auto &w : tickets)
            list.push_back(HreestrTicketModel{.zskId = 3, .parentLocalId = id, .culcWeight = w});
        if (!list.isEmpty())
            repo->addDocHreestrTicketList(list);
        return id;
    }

    std::shared_ptr<WpDocsStore> docs;
    std::shared_ptr<RecordingPageDialogs> dialogs = std::make_shared<RecordingPageDialogs>();
    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>();
    Services services;
    PageRegistry pages;
    RecordingRoutes routes;
    // Declared after the services and the page registry it is built on, so it is destroyed before
    // them.
    std::unique_ptr<Navigator> navigator;
};

// A trip is flagged when it has a net weight and at least one ticket lacks a calculated weight:
// 25000 with tickets of 12500 and none counts, 25000 with two of 12500 does not. The predicate and
// the page must agree. Every case adds its own registry and lists by that id, so trips of earlier
// cases do not show up.
TEST_F(DataWarnPagesTest, aTripCountsWithANetWeightAndATicketWithoutCalculatedWeight)
{
    struct Case {
        const char *name;
        std::optional<double> netto;
        std::vector<std::optional<double>> tickets;
        bool counts;
    };
    const Case cases[] = {
        {"weighed, one ticket unspread", 25000, {12500, std::nullopt}, true},
        {"weighed, all spread", 25000, {12500, 12500}, false},
        {"not weighed, ticket unspread", std::nullopt, {std::nullopt}, false},
        {"weighed, no tickets", 25000, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 registry = addRegistry();
        const qint64 trip = addTrip(registry, 1, c.netto, c.tickets);
        EXPECT_EQ(dataWarnTripNeedsCheck(*docs, *repo->getDocHreestrReis(trip)), c.counts);
        DataWarnHreestrReisListPageController page(links(), RouteArgs(QVariantMap{{u"parentId"_s, registry}}));
        page.start();
        EXPECT_EQ(page.warnIdList.value(), c.counts ? QList<qint64>{trip} : QList<qint64>{});
        EXPECT_FALSE(page.isLoading.value());
    }
}

// The flagged registry holds trips at minutes 30, 20 and 10, added in that order. The middle one
// has its ticket spread and drops out, so the list reads minute 10, then minute 30, and the
// registry still appears once for its two trips. The clean registry has an unspread ticket but no
// net weight, which keeps it off the list.
TEST_F(DataWarnPagesTest, aRegistryIsListedOnceAndItsFlaggedTripsInGrossTimeOrder)
{
    const qint64 flagged = addRegistry();
    const qint64 late = addTrip(flagged, 30, 20000, {std::nullopt});
    addTrip(flagged, 20, 20000, {20000});
    const qint64 early = addTrip(flagged, 10, 20000, {std::nullopt, std::nullopt});
    const qint64 clean = addRegistry();
    addTrip(clean, 5, std::nullopt, {std::nullopt});
    const qint64 noShift = addRegistry(std::nullopt);
    addTrip(noShift, 5, 100, {std::nullopt});

    DataWarnHreestrListPageController list(links());
    list.start();
    EXPECT_EQ(list.warnIdList.value(), (QList<qint64>{flagged, noShift}));
    // The harvest registry list shows just these, each with the red warning.
    const std::vector<vw::TableRow> registryRows = list.list().tableController().rows();
    ASSERT_EQ(registryRows.size(), 2u);
    for (const vw::TableRow &row : registryRows) {
        EXPECT_EQ(row.actionIcon, vw::Icon::Warning);
        EXPECT_EQ(row.actionIconColor, std::optional<QColor>(QColor(Qt::red)));
    }

    DataWarnHreestrReisListPageController trips(links(), RouteArgs(QVariantMap{{u"parentId"_s, flagged}}));
    trips.start();
    EXPECT_EQ(trips.warnIdList.value(), (QList<qint64>{early, late}));
    // The trip journal's table alone: the flagged trips, each warned, none removable.
    ASSERT_TRUE(trips.journal());
    EXPECT_FALSE(trips.journal()->isJournal());
    ASSERT_EQ(trips.journal()->rows().size(), 2u);
    EXPECT_EQ(trips.journal()->rows()[0].first.id, early);
    for (const auto &[trip, number] : trips.journal()->rows()) {
        const vw::TableRow row = trips.journal()->getTableRow(trip, number);
        EXPECT_EQ(row.actionIcon, vw::Icon::Warning);
        EXPECT_FALSE(bool(row.onActionTap));
    }
    EXPECT_EQ(trips.label(), u"№ 12, смена № 2 за 09.05.2024"_s);
    EXPECT_EQ(trips.idsText(), u"Local: "_s + QString::number(flagged));

    DataWarnHreestrReisListPageController other(links(), RouteArgs(QVariantMap{{u"parentId"_s, noShift}}));
    other.start();
    EXPECT_EQ(other.label(), u"№ 12, смена №  за 09.05.2024"_s) << "no shift: an empty number";
}

// Follows a correction from start to end: the tapped row pushes the trip page, the ticket gets its
// weight while that page is open, and popping the page makes the list read again. Both the push
// and the re-read finish through the event loop, hence the waits.
TEST_F(DataWarnPagesTest, fixingATripOnItsPageEmptiesTheListWhenThePageCloses)
{
    const qint64 registry = addRegistry();
    const qint64 trip = addTrip(registry, 1, 25000, {std::nullopt});
    DataWarnHreestrReisListPageController page(links(), RouteArgs(QVariantMap{{u"parentId"_s, registry}}));
    // A failed pending update marks the row; the trip page gets the trip without the mark.
    raw().exec("INSERT INTO doc_mod_doc_update (doc_type, doc_local_id, error, create_timestamp) VALUES (7, ?, 'отказ', 0)",
               {trip});
    page.start();
    ASSERT_EQ(page.trips().size(), 1u);
    ASSERT_TRUE(page.journal());
    ASSERT_EQ(page.journal()->rows().size(), 1u);
    const auto &[listed, number] = page.journal()->rows()[0];
    EXPECT_EQ(listed.error, u"."_s);
    page.journal()->getTableRow(listed, number).onRowTap();
    ASSERT_TRUE(QTest::qWaitFor([&] { return routes.openings.size() == 1; }, 5000));
    const HreestrReisModel handed = routes.openings[0].args.value(u"hreestrReisDoc"_s).value<HreestrReisModel>();
    EXPECT_EQ(handed.id, trip);
    EXPECT_FALSE(handed.error);
    // Without a WHERE clause this fills every ticket in the table, which is enough because the
    // test has one trip with one ticket.
    raw().exec("UPDATE doc_new_hreestr_ticket SET culc_weight = 25000");
    nav().pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.warnIdList.value().isEmpty(); }, 5000));
    EXPECT_TRUE(page.journal()->rows().empty()) << "the journal follows the new id list";
}

// No registry has id 404. Loading must end even though the lookup fails, and the list kept here is
// the initial empty one.
TEST_F(DataWarnPagesTest, aMissingRegistryIsReportedAndTheLastListKept)
{
    DataWarnHreestrReisListPageController page(links(), RouteArgs(QVariantMap{{u"parentId"_s, 404}}));
    page.start();
    EXPECT_FALSE(page.isLoading.value());
    EXPECT_TRUE(page.warnIdList.value().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->requests.empty(); }, 5000));
    EXPECT_EQ(dialogs->kinds(), QStringList{u"failure"_s});
    EXPECT_EQ(dialogs->requests[0].message.text, DataWarnHreestrReisListPageController::kNoRegistry);
}

} // namespace
} // namespace vm::test
