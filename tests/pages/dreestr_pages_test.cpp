// The driver registry pages (harvest trips; internal movements and
// production receipts): their controllers over real stores on a temporary
// database file with the stand-in central server and fake time.

#include "page_doubles.h"
#include "ui/page/doc_core/doc_gone.h"
#include "stores/stores_test_support.h"
#include "ui/ui_test_support.h"
#include "ui/page/docs_concrete_dreestr/dreestr_inmove_page_controller.h"
#include "ui/page/docs_concrete_dreestr/dreestr_page_controller.h"
#include "ui/page/docs_concrete_dreestr/dreestr_pages.h"
#include "ui/l18n/app_localization.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_table/app_table.h"

#include <QLabel>
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_sys_store.h"
#include "utils/services.h"

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

// Each test arranges rows through the repository, opens a registry page over them and compares
// what the page shows with what the database, the number cursor and the recording doubles hold
// afterwards. The base fixture builds one world of stores, lists and services, and the movement
// fixture adds a journal and a registry to it. A controller is mostly created and started
// directly. Only tests about a page closing itself push it through the navigator, which also
// carries the document pages opened from rows. Saving, sending and row opening are asynchronous,
// so tests either run the task to its end or start it and wait for a condition.
constexpr qint64 kDreestrDocType = 70;
// The doc_type under which a registry stands in the short sending queue. It is a numbering apart
// from the document type 70 above, so the two must not be swapped in queries.
constexpr int kDreestrQueueKind = 6;

// Holds the stores, doubles and navigator shared by both groups of tests. The helpers create rows
// that fit together: the ids they use for driver, vehicles, material, site and legal person are
// the ones SetUp() puts into the lists and the work point.
class DreestrPagesTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        collections::DocModel kind;
        kind.id = 1;
        kind.doctype = kDreestrDocType;
        kind.docpref = u"РВ"_s;
        // This ties the dreestr numbering kind to type 70 and the prefix РВ. The reserve added by
        // reserveNumbers() carries the same pair, and a registry numbered through the page is
        // expected to be stored with both.
        kind.unitName = numbering_kind::dreestr();
        repo->addDocs({kind});
        docs = std::make_shared<WpDocsStore>(settingsStore, collections(), sharedClock());
        sys = std::make_shared<WpSysStore>(collections(), ks, nullptr, sharedClock());
        reserveNumbers();
        // The trip rows show this name exactly as it is written here, while the movement rows
        // shorten it to "Петров П. И.", so both expectations depend on this spelling.
        store->driverList.assign({DriverModel{.id = 601, .driverfio = u"ПЕТРОВ петр ильич"_s}});
        // This driver is found by the local id 9 that a trip keeps in driverLocalId, not by
        // driverId.
        store->unsentNewDriverList.assign({DriverModel{.id = 9, .driverfio = u"Сидоров С.С."_s}});
        store->transportList.assign({TechModel{.id = 501, .regnumb = u"А123ВС"_s, .techModelName = u"КамАЗ"_s},
                                     TechModel{.id = 502, .regnumb = u"Б777ОР"_s, .techModelName = u"МАЗ"_s}});
        store->trailerList.assign({TechModel{.id = 511, .regnumb = u"ПР01"_s, .techModelName = u"СЗАП"_s}});
        // Materials 701 and 703 share crop 21 and 702 has crop 22. The printing test relies on
        // this to get two materials merged into one form and two crops offered as a choice.
        store->materialList.assign({MaterialModel{.id = 701, .matname = u"Пшеница 3 кл"_s, .cropId = 21},
                                    MaterialModel{.id = 702, .matname = u"Ячмень"_s, .cropId = 22},
                                    MaterialModel{.id = 703, .matname = u"Пшеница 4 кл"_s, .cropId = 21}});
        store->cropList.assign({CropModel{.id = 21, .name = u"Пшеница"_s}, CropModel{.id = 22, .name = u"Ячмень"_s}});
        // A work point left by the base fixture is kept apart from its legal person; the fallback
        // with site 3 is used only when there is none. The 77 must match trip() and registry(),
        // and a newly saved registry is expected to carry it.
        WeightZoneModel wp = store->currentWp.value().value_or(WeightZoneModel{.id = 12, .zskId = 3});
        wp.jurpersonId = 77;
        store->currentWp.set(wp);
        // The navigator and PageSeams::of() are given this container, so it is filled before nav()
        // or links() is first called.
        services.put<WpStore>(store);
        services.put<WpDocsStore>(docs);
        services.put<WpSysStore>(sys);
        services.put<SettingsStore>(settingsStore);
        services.put<PageDialogs>(dialogs);
        services.put<PagePrint>(print);
        services.put<vw::Clipboard>(std::make_shared<FakeClipboard>());
        // The clock belongs to the fixture, so the services refer to it without owning it. Tests
        // and pages then read the same time, which makes exact comparisons with clock.now()
        // possible.
        services.put<Clock>(unowned<Clock>(clock));
        services.put<TimerFactory>(timers);
        registerDreestrPage(pages);
        registerDreestrInmovePage(pages);
        routes.stand(pages, {route::docsConcreteHreestrReis, route::docsConcreteInmove, route::docsConcreteProdIncome});
    }
    void TearDown() override
    {
        // Pages still open are popped while the stores under them exist, before the base fixture
        // takes its part down. The navigator is null in a test that never asked for it.
        while (navigator && navigator->depth() > 0)
            navigator->pop();
        SignedInStoresTest::TearDown();
    }

    // Gives the registry numbers from 500 to 600, so the first number taken is 500 and the cursor
    // then stands at 501. The row is written straight to the database, and reload() is what makes
    // the system store take it up.
    void reserveNumbers()
    {
        repo->addDocnumReserve({.doctype = kDreestrDocType, .docpref = u"РВ"_s, .min = 500, .max = 600});
        sys->reload();
    }
    // Creates the navigator on first use, after SetUp() has filled the services and the page
    // registry, and gives the same one from then on.
    Navigator &nav()
    {
        if (!navigator)
            navigator = std::make_unique<Navigator>(services, pages);
        return *navigator;
    }
    // The sort key is passed by address, so pages opened one after another in a test share it. The
    // stores are passed by dereferencing the fixture's pointers, so a page must not outlive the
    // fixture.
    DreestrPageLinks links() { return DreestrPageLinks{*store, *docs, *sys, PageSeams::of(services), nav(), &keptSort}; }
    // The controller is made and started by hand and never enters the navigator. A later
    // nav().pop() therefore closes the document page opened from a row, not this one. The caller
    // owns the controller.
    std::unique_ptr<DocsConcreteDreestrPageController> openTrips(RouteArgs args)
    {
        auto page = std::make_unique<DocsConcreteDreestrPageController>(links(), args);
        page->start();
        return page;
    }
    std::unique_ptr<DocsConcreteDreestrPageController> openTrips(const DreestrModel &registry)
    {
        return openTrips(RouteArgs(QVariantMap{{u"dreestrDoc"_s, QVariant::fromValue(registry)}}));
    }
    // Opens a page for a registry that does not exist yet: the argument holds trip ids instead of
    // a registry. An empty list is allowed and gives a page without trips.
    std::unique_ptr<DocsConcreteDreestrPageController> openNew(const QList<qint64> &trips)
    {
        return openTrips(RouteArgs(QVariantMap{{u"dreestrDocPpuList"_s, QVariant::fromValue(trips)}}));
    }
    std::unique_ptr<DocsConcreteDreestrInmovePageController> openMoves(const DreestrModel &registry)
    {
        auto page = std::make_unique<DocsConcreteDreestrInmovePageController>(
            links(), RouteArgs(QVariantMap{{u"dreestrInmoveDoc"_s, QVariant::fromValue(registry)}}));
        page->start();
        return page;
    }

    // Builds a trip without storing it, so a test can change fields first. Netto agrees with the
    // other weights: 40000 - 15000 = 25000. A registry given here goes into the trip's own
    // dreestrLocalId, which is a different thing from a link record between a trip and a registry.
    HreestrReisModel trip(DocStatuses status, std::optional<qint64> registry = std::nullopt)
    {
        HreestrReisModel m;
        m.status = status;
        m.zskId = 3;
        m.jurpersonId = 77;
        m.driverId = 601;
        m.transportId = 501;
        m.trailerId = 511;
        m.materialId = 701;
        m.brutto = 40000;
        m.tara = 15000;
        m.netto = 25000;
        m.bruttoDate = clock.now();
        m.dreestrLocalId = registry;
        m.createTimestamp = clock.now();
        return m;
    }
    qint64 addTrip(DocStatuses status, std::optional<qint64> registry = std::nullopt)
    {
        return repo->addDocHreestrReis(trip(status, registry));
    }
    // Stores a registry and returns it with its new id. Its number 42 lies outside the reserve of
    // 500 to 600, so an assertion can tell a kept number from a newly taken one. Storing it this
    // way does not put it in the sending queue.
    DreestrModel registry(DocStatuses status, DreestrTypes type = DreestrTypes::harvest)
    {
        DreestrModel m{.status = status,
                       .zskId = 3,
                       .jurpersonId = 77,
                       .docType = kDreestrDocType,
                       .docDate = DateTime::fromParts(2024, 5, 10),
                       .docPref = u"РВ"_s,
                       .docNum = 42,
                       .reestrType = type,
                       .createTimestamp = clock.now()};
        m.id = repo->addDocDreestr(m);
        return m;
    }
    // Reads the queue table directly and returns one entry per row. A document queued twice would
    // appear twice, so comparing with a list of one id also checks for duplicates.
    QList<qint64> queued(int docType)
    {
        QList<qint64> ids;
        db::Query q = raw().query("SELECT doc_local_id FROM sys_sending_short_queue WHERE doc_type = ? ORDER BY doc_local_id",
                                  {qint64(docType)});
        while (q.next())
            ids << q.int64(0);
        return ids;
    }
    // Keeps the signed-in user's other fields and adds the administrator sign. Tests call it
    // before opening a page.
    void becomeAdmin()
    {
        PersonModel admin = store->currentUser.value().value_or(PersonModel{});
        admin.signAdmin = true;
        admin.userId = 1001;
        store->currentUser.set(admin);
    }

    std::shared_ptr<WpDocsStore> docs;
    std::shared_ptr<WpSysStore> sys;
    std::shared_ptr<RecordingPageDialogs> dialogs = std::make_shared<RecordingPageDialogs>();
    std::shared_ptr<RecordingPrint> print = std::make_shared<RecordingPrint>();
    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>();
    // Stands in for the place where the sort key is kept between pages; 0 means that no column has
    // been chosen.
    Obs<int> keptSort{0};
    Services services;
    PageRegistry pages;
    RecordingRoutes routes;
    // Declared last so that it is destroyed first, while the services, the page registry and the
    // stores it works with still exist.
    std::unique_ptr<Navigator> navigator;
};

// ---- Driver registry of trips

TEST_F(DreestrPagesTest, aRegistryMayBeSavedOnlyWithASiteAndTripsThatAreAllClosed)
{
    struct Case {
        const char *name;
        std::vector<DocStatuses> trips;
        qint64 zsk;
        bool canSave;
    };
    // The site is set on the trips alone and the work point stays as it was, so the -1 case shows
    // that the page looks at the site of its trips. The last two cases mark the limit: -1 refuses
    // and 0 is accepted. One trip still in work is enough to refuse the whole registry.
    const Case cases[] = {
        {"one closed trip", {DocStatuses::closed}, 3, true},
        {"all closed", {DocStatuses::closed, DocStatuses::closed}, 3, true},
        {"one in work", {DocStatuses::closed, DocStatuses::inWork}, 3, false},
        {"a draft", {DocStatuses::draft}, 3, false},
        {"no trip", {}, 3, false},
        {"site below 0", {DocStatuses::closed}, -1, false},
        {"site 0", {DocStatuses::closed}, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<qint64> ids;
        for (DocStatuses s : c.trips) {
            HreestrReisModel m = trip(s);
            m.zskId = c.zsk;
            ids << repo->addDocHreestrReis(m);
        }
        auto page = openNew(ids);
        EXPECT_EQ(page->canSave.value(), c.canSave);
        EXPECT_EQ(page->validateFromStatus(), c.canSave);
        page->close();
    }
    // The trips of a stored draft registry count the same way.
    const DreestrModel stored = registry(DocStatuses::draft);
    addTrip(DocStatuses::closed, stored.id);
    const qint64 open = addTrip(DocStatuses::inWork, stored.id);
    // Each call opens a new page that reads the trips again, so the result follows the database:
    // false while one of the two trips is in work, true after that trip has been stored as closed.
    EXPECT_FALSE(openTrips(stored)->canSave.value());
    HreestrReisModel closed = *repo->getDocHreestrReis(open);
    closed.status = DocStatuses::closed;
    repo->updateDocHreestrReis(closed, false);
    EXPECT_TRUE(openTrips(stored)->canSave.value());
}

TEST_F(DreestrPagesTest, eachTripRowNamesDriverVehicleTrailerWeightsMaterialAndWhetherSent)
{
    struct Case {
        const char *name;
        std::function<void(HreestrReisModel &)> change;
        QStringList row;
    };
    // The first and last cells hold localisation keys, not texts; they are translated just before
    // the comparison. The last cell is empty for a trip that was not sent.
    const Case cases[] = {
        {"all found", [](HreestrReisModel &) {},
         {u"browserPage_st_3"_s, u"ПЕТРОВ петр ильич"_s, u"А123ВС"_s, u"КамАЗ"_s, u"ПР01"_s, u"СЗАП"_s, u"40000.0"_s, u"15000.0"_s,
          u"25000.0"_s, u"Пшеница 3 кл"_s, QString()}},
        {"unsent new driver, sent trip",
         [](HreestrReisModel &m) {
             // With no driverId the name has to come from the unsent new drivers by local id 9.
             // The server id is what turns the last cell into a yes.
             m.driverId.reset();
             m.driverLocalId = 9;
             m.serverId = 88;
         },
         {u"browserPage_st_3"_s, u"Сидоров С.С."_s, u"А123ВС"_s, u"КамАЗ"_s, u"ПР01"_s, u"СЗАП"_s, u"40000.0"_s, u"15000.0"_s,
          u"25000.0"_s, u"Пшеница 3 кл"_s, u"browserPage_docStatusYes"_s}},
        {"nothing found, no weights",
         [](HreestrReisModel &m) {
             m.status = DocStatuses::inWork;
             // The id 999 is in none of the lists, and the cell is then empty instead of showing
             // the id. A missing weight is likewise an empty cell, not 0.0, while the present
             // 12500.5 keeps its one decimal.
             m.driverId = 999;
             m.transportId = 999;
             m.trailerId.reset();
             m.materialId = 999;
             m.brutto.reset();
             m.tara = 12500.5;
             m.netto.reset();
         },
         {u"browserPage_st_1"_s, QString(), QString(), QString(), QString(), QString(), QString(), u"12500.5"_s, QString(),
          QString(), QString()}},
    };
    // ppuRow() takes the trip as its argument, so one page without trips serves all the cases and
    // the trips need not be stored.
    auto page = openNew({});
    const auto label = [](QStringView key) { return l10n::text(key.toString()); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HreestrReisModel m = trip(DocStatuses::closed);
        c.change(m);
        QStringList expected = c.row;
        expected[0] = label(expected[0]);
        if (!expected[10].isEmpty())
            expected[10] = label(expected[10]);
        EXPECT_EQ(page->ppuRow(m), expected);
    }
}

TEST_F(DreestrPagesTest, aNewRegistryForTwoTripsIsNumberedStoredClosedLinkedQueuedAndSentAfterThePageCloses)
{
    const qint64 first = addTrip(DocStatuses::closed);
    const qint64 second = addTrip(DocStatuses::closed);
    // The page goes through the navigator here because the save must close it and hand a result to
    // whoever pushed it. The list holds an id with no trip, 404, and names the second trip before
    // the first, so the order of the links can be checked later.
    auto opened = start(nav().push(route::docsConcreteDreestr,
                                   RouteArgs(QVariantMap{{u"dreestrDocPpuList"_s, QVariant::fromValue(QList<qint64>{second, 404, first})}})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav().currentController() != nullptr; }, 5000));
    auto *page = static_cast<DocsConcreteDreestrPageController *>(nav().currentController());
    // The number appears only after the page has opened, so it is waited for. It is 500, the
    // lowest of the reserve.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->docNumText.value() == u"500"_s; }, 5000));
    ASSERT_EQ(page->addedPpuList.value().size(), 2u);   // the missing id is skipped
    ASSERT_TRUE(page->canSave.value());

    runVoid(page->onSavePressed());
    // The pushed task ends only when the page has closed, so reaching this point shows that the
    // save closed it; the true value reports a successful save.
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened->done; }, 5000));
    EXPECT_EQ(opened->value->toBool(), true);
    EXPECT_EQ(nav().depth(), 0);

    const QList<DreestrModel> stored = repo->getDocDreestrList(std::nullopt);
    ASSERT_EQ(stored.size(), 1);
    const DreestrModel &made = stored[0];
    EXPECT_EQ(made.status, DocStatuses::closed);
    EXPECT_EQ(made.docNum, 500);
    EXPECT_EQ(made.docType, kDreestrDocType);
    EXPECT_EQ(made.docPref, u"РВ"_s);
    EXPECT_EQ(made.zskId, 3);
    EXPECT_EQ(made.jurpersonId, 77);
    EXPECT_EQ(made.reestrType, DreestrTypes::harvest);
    EXPECT_EQ(sys->getCheckedNextNum(numbering_kind::dreestr()), 501) << "the cursor moved past the number";

    const QList<HreestrReisModDreestrModel> links = repo->getModHreestrReisModDreestrListFromDreestr(made.id);
    ASSERT_EQ(links.size(), 2);
    // The links keep the order of the ids given to the page, not the order in which the trips were
    // stored.
    EXPECT_EQ(links[0].hreestrReisLocalId, second);
    EXPECT_EQ(links[1].hreestrReisLocalId, first);
    // The registry is linked by its local id; the dreestrId field of a fresh link stays empty.
    EXPECT_FALSE(links[0].dreestrId);

    // The send was started by the page before it closed and runs on without it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return operations().contains(u"create_driver_reestr"_s); }, 10000))
        << operations().join(u',').toStdString();
}

TEST_F(DreestrPagesTest, anOpenedDraftRegistryIsSavedClosedWithoutNewLinksAndIsQueuedForSending)
{
    const DreestrModel stored = registry(DocStatuses::draft);
    // The trip already belongs to the registry through its own field. That is why the save below
    // closes the registry but is expected to write no link record.
    addTrip(DocStatuses::closed, stored.id);
    ASSERT_TRUE(queued(kDreestrQueueKind).isEmpty());
    auto page = openTrips(stored);
    ASSERT_EQ(page->ppuList.value().size(), 1u);
    ASSERT_TRUE(page->canSave.value());
    // onApplyTap() gives back whether the save succeeded, and the page stays usable afterwards, as
    // the second save below shows.
    ASSERT_TRUE(valueOf(run(page->onApplyTap())));
    EXPECT_EQ(page->status.value(), DocStatuses::closed);
    const DreestrModel saved = *repo->getDocDreestr(stored.id);
    EXPECT_EQ(saved.status, DocStatuses::closed);
    EXPECT_EQ(saved.docNum, 42);
    EXPECT_TRUE(repo->getModHreestrReisModDreestrListFromDreestr(stored.id).isEmpty());
    EXPECT_EQ(queued(kDreestrQueueKind), QList<qint64>{stored.id}) << "a registry closed by a save is queued";
    // Saved again closed, it is not queued twice.
    ASSERT_TRUE(valueOf(run(page->onApplyTap())));
    EXPECT_EQ(queued(kDreestrQueueKind), QList<qint64>{stored.id});
    // The send goes on after the save has returned, so the operation is waited for instead of
    // checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return operations().contains(u"create_driver_reestr"_s); }, 10000));
}

TEST_F(DreestrPagesTest, aRefusedSaveLeavesTheRegistryADraftAndStoresNothing)
{
    struct Case {
        const char *name;
        std::function<void()> arrange;
        QString error;
    };
    // The cases share one database and run in this order. The reserve deleted by the first is not
    // restored, so the second has neither a number nor a work point, and the missing work point is
    // still the reason reported.
    const Case cases[] = {
        {"no number left", [this] { raw().exec("DELETE FROM sys_docnum_reserve"); sys->reload(); },
         DocsConcreteDreestrPageController::kBadNumber},
        {"no work point", [this] { store->currentWp.set(std::nullopt); },
         DocsConcreteDreestrPageController::kNoWorkPoint},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        dialogs->requests.clear();
        auto page = openNew({addTrip(DocStatuses::closed)});
        // canSave looks only at the trips and their site. A missing number or work point does not
        // clear it, so the refusal has to come from the save itself.
        ASSERT_TRUE(page->canSave.value());
        EXPECT_FALSE(valueOf(run(page->onApplyTap())));
        EXPECT_EQ(page->status.value(), DocStatuses::draft) << "shown closed only once stored";
        ASSERT_FALSE(dialogs->requests.empty());
        EXPECT_EQ(dialogs->requests.back().message.text, c.error);
        EXPECT_TRUE(repo->getDocDreestrList(std::nullopt).isEmpty());
        page->close();
    }
}

// A trip the page read was removed by a download since (the server no
// longer holds it): the save says what every document page says of a
// removed document, not the database's words, and writes nothing: no
// registry, no link, no number taken.
TEST_F(DreestrPagesTest, aSaveWithATripTheServerRemoved_saysTheDocumentWasRemovedAndWritesNothing)
{
    const qint64 kept = addTrip(DocStatuses::closed);
    const qint64 gone = addTrip(DocStatuses::closed);
    auto page = openNew({kept, gone});
    ASSERT_EQ(page->addedPpuList.value().size(), 2u);
    ASSERT_TRUE(page->canSave.value());
    // The trip is removed after the page has read it, so the page still holds two trips and offers
    // the save, while a link to the second can no longer be stored.
    repo->removeDocHreestrReisList(QList<qint64>{gone}, {.fromBase = true, .fromBaseChildren = true});
    ASSERT_FALSE(repo->getDocHreestrReis(gone));
    // Asking for the next number does not take it, so the same call after the refused save must
    // give the same value.
    const qint64 next = sys->getCheckedNextNum(numbering_kind::dreestr());
    dialogs->requests.clear();

    EXPECT_FALSE(valueOf(run(page->onApplyTap())));

    ASSERT_EQ(dialogs->requests.size(), 1u);
    const QString said = dialogs->requests.back().message.text;
    // Only the beginning is compared, since more text may follow it. The next check makes sure
    // that this text does not bring the database's constraint message to the user.
    EXPECT_TRUE(said.startsWith(documentRemovedFromServerText())) << qPrintable(said);
    EXPECT_FALSE(said.contains(u"FOREIGN KEY"_s)) << qPrintable(said);
    EXPECT_EQ(page->status.value(), DocStatuses::draft);
    EXPECT_TRUE(repo->getDocDreestrList(std::nullopt).isEmpty());
    EXPECT_TRUE(repo->getModHreestrReisModDreestrList().isEmpty());
    EXPECT_TRUE(queued(kDreestrQueueKind).isEmpty());
    EXPECT_EQ(sys->getCheckedNextNum(numbering_kind::dreestr()), next) << "no number is taken";
    page->close();
}

TEST_F(DreestrPagesTest, aRenumberedRegistryKeepsItsNewNumberOnTheNextSave)
{
    becomeAdmin();
    const DreestrModel stored = registry(DocStatuses::draft);
    addTrip(DocStatuses::closed, stored.id);
    auto page = openTrips(stored);
    // Editing has to be entered before the number is changed, because a number accepted outside it
    // is not kept by a later save, as the next test shows.
    runVoid(page->onAdminEditPressed());
    ASSERT_TRUE(page->isAdminEdit.value());
    // Answers are queued before the press that asks the question; the dialog double hands them out
    // in turn.
    dialogs->confirmAnswers.push_back(true);
    runVoid(page->onDocNumPressed());
    ASSERT_EQ(dialogs->requests.back().message.text, DreestrPageCore::kNewNumberQuestion);
    EXPECT_EQ(dialogs->requests.back().message.description, DreestrPageCore::kNewNumberWarning);
    // At this point the page shows 500 while the database still holds 42; only
    // onAdminSavePressed() writes the new number and moves the cursor to 501.
    EXPECT_EQ(page->docNumText.value(), u"500"_s);
    EXPECT_EQ(repo->getDocDreestr(stored.id)->docNum, 42) << "nothing stored before the editing is applied";

    runVoid(page->onAdminSavePressed());
    EXPECT_FALSE(page->isAdminEdit.value());
    EXPECT_EQ(repo->getDocDreestr(stored.id)->docNum, 500);
    EXPECT_EQ(sys->getCheckedNextNum(numbering_kind::dreestr()), 501);

    // The page was opened with a model numbered 42. An ordinary save after the renumbering must
    // write 500 and not put that older number back.
    ASSERT_TRUE(valueOf(run(page->onApplyTap())));
    EXPECT_EQ(repo->getDocDreestr(stored.id)->docNum, 500);
    EXPECT_EQ(repo->getDocDreestr(stored.id)->status, DocStatuses::closed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return operations().contains(u"create_driver_reestr"_s); }, 10000));
}

TEST_F(DreestrPagesTest, aSaveAfterADeclinedOrUnappliedNumberKeepsTheStoredNumber)
{
    becomeAdmin();
    const DreestrModel stored = registry(DocStatuses::draft);
    addTrip(DocStatuses::closed, stored.id);
    auto page = openTrips(stored);
    // A declined question leaves 42 on the page. The accepted one below changes the shown number
    // to 500, but the page never entered administrator editing and nothing applied the number, so
    // the ordinary save stores 42.
    dialogs->confirmAnswers.push_back(false);
    runVoid(page->onDocNumPressed());
    EXPECT_EQ(page->docNumText.value(), u"42"_s);
    dialogs->confirmAnswers.push_back(true);
    runVoid(page->onDocNumPressed());
    EXPECT_EQ(page->docNumText.value(), u"500"_s);
    ASSERT_TRUE(valueOf(run(page->onApplyTap())));
    EXPECT_EQ(repo->getDocDreestr(stored.id)->docNum, 42);
    EXPECT_TRUE(QTest::qWaitFor([&] { return operations().contains(u"create_driver_reestr"_s); }, 10000));
}

TEST_F(DreestrPagesTest, administratorEditingIsRefusedOnALockedRegistry)
{
    becomeAdmin();
    DreestrModel stored = registry(DocStatuses::closed);
    // The registry is dated 10 May 2024 and the lock reaches to the end of 11 May. The lock date
    // is also what the message must show, written as day, month, year and time.
    stored.lockDate = DateTime::fromParts(2024, 5, 11, 23, 59, 59);
    repo->updateDocDreestr(stored);
    auto page = openTrips(stored);
    runVoid(page->onAdminEditPressed());
    EXPECT_FALSE(page->isAdminEdit.value());
    // Exactly one dialog, a plain message, is expected: the refusal comes without any question.
    ASSERT_EQ(dialogs->kinds(), QStringList{u"message"_s});
    EXPECT_EQ(dialogs->requests[0].message.text, u"Редактирование документа запрещено!"_s);
    EXPECT_EQ(dialogs->requests[0].message.description, u"(От 11.05.2024 23:59:59)!"_s);
}

TEST_F(DreestrPagesTest, theDatePickerOffersYesterdayToTomorrowAndOnlyForADraft)
{
    const DateTime now = clock.now();
    auto page = openNew({addTrip(DocStatuses::closed)});
    // The picker double needs its answer beforehand. Midnight of today lies inside the offered
    // range and differs from the initial value, which keeps the time of day.
    dialogs->dateAnswers.push_back(DateTime::fromParts(now.year(), now.month(), now.day()));
    runVoid(page->onDocDatePressed());
    ASSERT_EQ(dialogs->requests.size(), 1u);
    const DatePick pick = *dialogs->requests[0].pick;
    const DateTime today = DateTime::fromParts(now.year(), now.month(), now.day());
    EXPECT_EQ(pick.initial, now);
    // The limits are counted from midnight, not from the current moment. At 14:30 on 10 May they
    // would be 9 May 00:00 and 11 May 00:00, with 10 May 14:30 as the initial value.
    EXPECT_EQ(pick.first, today.addSeconds(-86400));
    EXPECT_EQ(pick.last, today.addSeconds(86400));
    EXPECT_EQ(page->docDate(), today);
    EXPECT_EQ(page->docDateText.value(), today.toQDateTime().toString(u"dd.MM.yyyy"_s));

    auto closed = openTrips(registry(DocStatuses::closed));
    runVoid(closed->onDocDatePressed());
    EXPECT_EQ(dialogs->requests.size(), 1u) << "no picker on a closed registry";
    EXPECT_TRUE(closed->openedClosed());
    // This registry has no trips, yet canSave is true: the demand for closed trips applies to a
    // draft, not to a registry that was opened closed. The view decides separately and gives such
    // a registry no save button.
    EXPECT_TRUE(closed->canSave.value());
}

TEST_F(DreestrPagesTest, aLinkRefusedByTheServerMarksItsTripAndTheRegistryItPointsTo)
{
    const DreestrModel mine = registry(DocStatuses::draft);
    const DreestrModel other = registry(DocStatuses::draft);
    const qint64 marked = addTrip(DocStatuses::closed);
    addTrip(DocStatuses::closed, mine.id);
    // The marked trip names no registry of its own; only this record leads it to the other
    // registry. The -1 is a placeholder until the repository returns the real id, which the update
    // with the error then needs.
    HreestrReisModDreestrModel link{.id = -1, .hreestrReisLocalId = marked, .dreestrLocalId = other.id,
                                    .timestamp = clock.now()};
    link.id = repo->addModHreestrReisModDreestr(link);
    link.error = u"нет такого реестра"_s;
    repo->updateModHreestrReisModDreestr(link);

    auto forOther = openTrips(other);
    // The value is present but its text is empty. That differs from the page of the untouched
    // registry below, where no value is set at all.
    EXPECT_EQ(forOther->modSetDreestrError.value(), std::optional<QString>(QString()));
    ASSERT_EQ(forOther->ppuList.value().size(), 1u) << "the trip's latest link counts in place of its own";
    // A lone dot as the trip's error is enough to mark its row with a warning, although elsewhere
    // a dot counts as no error of the registry itself.
    EXPECT_EQ(forOther->ppuList.value()[0].error, std::optional<QString>(u"."_s));
    EXPECT_TRUE(forOther->table.rows()[0].warning);

    auto forMine = openTrips(mine);
    EXPECT_FALSE(forMine->modSetDreestrError.value());
    ASSERT_EQ(forMine->ppuList.value().size(), 1u);
    EXPECT_FALSE(forMine->table.rows()[0].warning);
}

TEST_F(DreestrPagesTest, aTripOpenedFromTheTableIsReadAgainWhenItsPageCloses)
{
    const DreestrModel stored = registry(DocStatuses::draft);
    const qint64 id = addTrip(DocStatuses::inWork, stored.id);
    auto page = openTrips(stored);
    EXPECT_FALSE(page->canSave.value());
    // The task ends only when the opened trip page closes, so it is started here and not run to
    // its end, which would wait for the pop further down.
    auto done = startVoid(page->onRowPressed(page->ppuList.value()[0]));
    ASSERT_EQ(routes.openings.size(), 1u);
    EXPECT_EQ(routes.openings[0].name, route::docsConcreteHreestrReis);
    EXPECT_EQ(routes.openings[0].args.value(u"hreestrReisDoc"_s).value<HreestrReisModel>().id, id);
    // The trip is changed in the database behind the open page, as its own page would do. The
    // registry page learns of it only by reading the trip again after the pop, and then the save
    // becomes possible.
    HreestrReisModel closed = *repo->getDocHreestrReis(id);
    closed.status = DocStatuses::closed;
    repo->updateDocHreestrReis(closed, false);
    nav().pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->done; }, 5000));
    EXPECT_TRUE(page->canSave.value());
}

// The view: a closed registry has no save button and no calendar; a draft's
// save button follows the trips; an administrator sees the ids and the
// edit button, and the error panel only for a real error.
TEST_F(DreestrPagesTest, theViewOffersSaveOnlyForAnOpenRegistryAndShowsItsErrors)
{
    // The locale, the animation switch, the theme and the timer factory are shared by the whole
    // process. The timer factory belongs to the fixture, so it is taken away at the end, after the
    // views that may use it are gone.
    QLocale::setDefault(QLocale(u"ru_RU"_s));
    vw::setAnimationsEnabled(false);
    vw::NorvTheme::instance().reset();
    initAppThemes([] { return std::optional<int>(2); });
    vw::setTimerFactory(timers.get());
    becomeAdmin();
    DreestrModel closed = registry(DocStatuses::closed);
    closed.error = u"."_s;
    auto closedPage = openTrips(closed);
    auto closedView = std::make_unique<DocsConcreteDreestrPage>(*closedPage, services, [] {});
    closedView->show();
    settle();
    // A closed registry has no save button at all, while the draft below has one that is merely
    // inactive as long as its trip is in work.
    EXPECT_FALSE(closedView->saveButton());
    EXPECT_FALSE(closedView->parts().errorPanel->isVisible()) << "an error of a dot is none";
    ASSERT_TRUE(closedView->parts().ids);
    EXPECT_EQ(closedView->parts().ids->text(), u"Local: "_s + QString::number(closed.id));
    ASSERT_TRUE(closedView->parts().admin);

    DreestrModel draft = registry(DocStatuses::draft);
    draft.error = u"нет водителя"_s;
    const qint64 trip = addTrip(DocStatuses::inWork, draft.id);
    auto draftPage = openTrips(draft);
    auto draftView = std::make_unique<DocsConcreteDreestrPage>(*draftPage, services, [] {});
    draftView->show();
    settle();
    ASSERT_TRUE(draftView->saveButton());
    EXPECT_FALSE(draftView->saveButton()->isActive());
    EXPECT_TRUE(draftView->parts().errorPanel->isVisible());
    EXPECT_TRUE(draftView->parts().errorText->text().startsWith(u"Ошибка документа: нет водителя"_s));
    HreestrReisModel closedTrip = *repo->getDocHreestrReis(trip);
    closedTrip.status = DocStatuses::closed;
    repo->updateDocHreestrReis(closedTrip, false);
    // The view is left alone here: the controller reads the trip again and the button has to
    // become active through the value it follows.
    auto reopened = startVoid(draftPage->onRowPressed(draftPage->ppuList.value()[0]));
    nav().pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reopened->done; }, 5000));
    EXPECT_TRUE(draftView->saveButton()->isActive()) << "the trips read again after the trip page";
    draftView.reset();
    closedView.reset();
    settle();
    vw::setTimerFactory(nullptr);
    QLocale::setDefault(QLocale::c());
}

// A closed registry whose send could not even sign in says so on its error
// panel until a send signs in.
TEST_F(DreestrPagesTest, aClosedRegistryWhoseSendCouldNotSignIn_saysWhyUntilASendSignsIn)
{
    QLocale::setDefault(QLocale(u"ru_RU"_s));
    vw::setAnimationsEnabled(false);
    vw::NorvTheme::instance().reset();
    initAppThemes([] { return std::optional<int>(2); });
    vw::setTimerFactory(timers.get());
    const DreestrModel closed = registry(DocStatuses::closed);
    // registry() only stores the row, so the registry is queued by hand to give the send something
    // to deliver.
    repo->addSendingShortQueueElement({.docType = IDocumentType::dreestr, .docId = closed.id});
    auto page = openTrips(closed);
    auto view = std::make_unique<DocsConcreteDreestrPage>(*page, services, [] {});
    view->show();
    settle();
    EXPECT_FALSE(view->parts().errorPanel->isVisible());

    // With the server stopped the send cannot sign in. It returns false and leaves its reason in
    // the store, and the view that is already open must pick it up without being reopened.
    server.stop();
    EXPECT_FALSE(valueOf(run(store->docsShortSendingSynchronize(true))));
    settle();
    ASSERT_TRUE(store->docsSendSignInFailure.value());
    EXPECT_TRUE(view->parts().errorPanel->isVisible());
    // The opening words differ from those for an error of the document itself, "Ошибка
    // документа:", so the user can tell a failed send from a refused registry.
    EXPECT_EQ(view->parts().errorText->text(),
              u"Ошибка отправки документа: "_s + errDescription(store->docsSendSignInFailure.value()));

    ASSERT_TRUE(server.resume());
    // This is a different send from the one that failed. Signing in is enough to clear the stored
    // failure and hide the panel.
    run(store->docsLongtermSendingSynchronize());
    settle();
    EXPECT_FALSE(view->parts().errorPanel->isVisible());
    view.reset();
    settle();
    vw::setTimerFactory(nullptr);
    QLocale::setDefault(QLocale::c());
}

TEST_F(DreestrPagesTest, theTripsCardPrintsTheDriversRegistryOnlyOfAClosedRegistry)
{
    QLocale::setDefault(QLocale(u"ru_RU"_s));
    vw::setAnimationsEnabled(false);
    vw::NorvTheme::instance().reset();
    initAppThemes([] { return std::optional<int>(2); });
    vw::setTimerFactory(timers.get());
    struct Case {
        const char *name;
        DocStatuses status;
        int trips;
        bool enabled;
        bool printed;
    };
    // The second case sets the two results apart: the button is active on any closed registry in
    // the table, but without trips a press on print gives no request. For a draft the button is
    // inactive, even though it has a closed trip.
    const Case cases[] = {
        {"a closed registry with trips", DocStatuses::closed, 2, true, true},
        {"a closed registry without trips", DocStatuses::closed, 0, true, false},
        {"a draft registry", DocStatuses::draft, 1, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by the cases, so it is emptied first; otherwise a print from the
        // first case would count in the later ones.
        print->requests.clear();
        const DreestrModel r = registry(c.status);
        QList<qint64> ids;
        for (int i = 0; i < c.trips; ++i)
            ids << addTrip(DocStatuses::closed, r.id);
        auto page = openTrips(r);
        auto view = std::make_unique<DocsConcreteDreestrPage>(*page, services, [] {});
        view->resize(1280, 800);
        view->show();
        settle();
        ASSERT_TRUE(view->printButton());
        EXPECT_EQ(view->printButton()->setup().text, u"Печать"_s);
        EXPECT_EQ(view->printButton()->isActive(), c.enabled);
        // The button is the trips card's own: on screen in the card that holds the trips.
        QWidget *card = view->table();
        // Climbs from the table through its parents to the nearest card and ends with null if
        // there is none, which the assertion below reports.
        while (card && !dynamic_cast<vw::AppCard *>(card))
            card = card->parentWidget();
        ASSERT_TRUE(card) << "the trips are on a card";
        EXPECT_TRUE(card->isAncestorOf(view->printButton())) << "the print button is on the trips card";
        EXPECT_TRUE(view->printButton()->isVisible());
        // The button's rectangle is moved into the card's coordinates before the comparison. Being
        // a descendant would not be enough, since a child can lie partly outside its card.
        const QRect onCard(view->printButton()->mapTo(card, QPoint(0, 0)), view->printButton()->size());
        EXPECT_TRUE(card->rect().contains(onCard)) << "drawn inside the card";
        if (c.printed) {
            QTest::mouseClick(view->printButton(), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !print->requests.empty(); }, 5000));
            // Both lists are sorted, so the test demands the same trips in the request but not a
            // particular order.
            std::sort(ids.begin(), ids.end());
            ASSERT_EQ(print->requests.size(), 1u);
            QList<qint64> printedIds = print->requests[0].ids;
            std::sort(printedIds.begin(), printedIds.end());
            EXPECT_EQ(print->requests[0].form, PrintForm::sp8);
            EXPECT_EQ(printedIds, ids);
            EXPECT_FALSE(print->requests[0].extended);
        } else {
            // The controller refuses on its own what the button does not offer.
            runVoid(page->onPrintPressed());
            EXPECT_TRUE(print->requests.empty());
        }
        view.reset();
    }
    settle();
    vw::setTimerFactory(nullptr);
    QLocale::setDefault(QLocale::c());
}

// ---- Driver registry of internal movements

class DreestrInmovePageTest : public DreestrPagesTest {
protected:
    void SetUp() override
    {
        DreestrPagesTest::SetUp();
        IreestrModel journal;
        journal.zskId = 3;
        journal.wshiftId = 2;
        journal.docDate = DateTime::fromParts(2024, 5, 9);
        journalId = repo->addDocIreestr(journal);
        moves = registry(DocStatuses::closed, DreestrTypes::inmove);
    }
    // Stores a movement and then moves its creation time to 10:00 plus `minute`, so tests set the
    // order of rows by minutes and not by the order of insertion. Material, weight and vehicle may
    // be left empty.
    qint64 addMove(DocStatuses status, std::optional<qint64> material, std::optional<double> brutto, int minute,
                   std::optional<qint64> transport = 501)
    {
        InmoveModel m;
        m.status = status;
        m.zskFromId = 3;
        m.ireestrLocalId = journalId;
        m.dreestrLocalId = moves.id;
        m.materialId = material;
        m.brutto = brutto;
        m.transportId = transport;
        m.driverId = 601;
        m.createTimestamp = DateTime::fromParts(2024, 5, 9, 10, minute);
        const qint64 id = repo->addDocInmove(m);
        stampCreation(u"doc_new_inmove", id, minute);
        return id;
    }
    // The receipt counterpart of addMove(), kept in another table but shown in the same list. It
    // uses vehicle 502 and the same minute scale, so receipts and movements can be interleaved.
    qint64 addReceipt(DocStatuses status, std::optional<qint64> material, std::optional<double> brutto, int minute)
    {
        ProdIncomeModel m;
        m.status = status;
        m.zskId = 3;
        m.ireestrLocalId = journalId;
        m.dreestrLocalId = moves.id;
        m.materialId = material;
        m.brutto = brutto;
        m.transportId = 502;
        m.createTimestamp = DateTime::fromParts(2024, 5, 9, 10, minute);
        const qint64 id = repo->addDocProdIncome(m);
        stampCreation(u"doc_new_prod_income", id, minute);
        return id;
    }
    // The store stamps its own creation time; the rows are made older by `minute`.
    void stampCreation(QStringView table, qint64 id, int minute)
    {
        // The column holds whole seconds, so the microseconds are divided by 1000000.
        const qint64 seconds = DateTime::fromParts(2024, 5, 9, 10, minute).microsecondsSinceEpoch() / 1000000;
        raw().exec("UPDATE " + table.toString().toStdString() + " SET create_timestamp = ? WHERE id = ?", {seconds, id});
    }
    // Identifies rows by their weight, in the order shown. An empty weight becomes -1, a value
    // that none of the test documents has.
    static QList<double> bruttos(const DocsConcreteDreestrInmovePageController &page)
    {
        QList<double> out;
        for (const InmoveViewModel &d : page.docList.value())
            out << d.brutto.value_or(-1);
        return out;
    }

    qint64 journalId = 0;
    DreestrModel moves;
};

TEST_F(DreestrInmovePageTest, rowsOpenInCreationOrderAndHeaderTapsSortDescendingThenAscending)
{
    addMove(DocStatuses::closed, 701, 30000, 3);
    addMove(DocStatuses::closed, 702, std::nullopt, 1);
    addReceipt(DocStatuses::closed, 703, 45000, 2);
    // A key kept from an earlier page is taken over as the current one, but the rows still open in
    // creation order; the key acts only from the next tap.
    keptSort.set(3);
    auto page = openMoves(moves);
    EXPECT_EQ(bruttos(*page), (QList<double>{-1, 45000, 30000})) << "creation order whatever key is kept";
    EXPECT_EQ(page->sortColumn.value(), 3);

    struct Step {
        int tap;
        int key;
        QList<double> order;
    };
    // The steps build on each other. A positive key sorts descending and a negative one ascending;
    // tapping the current column flips the sign, and another column starts descending. Equal rows
    // keep their order: after {45000, 30000, -1} the tap on column 1 leaves the two movements as
    // 30000, -1 behind the receipt, and the flip brings them to the front unchanged.
    const Step steps[] = {
        {3, -3, {-1, 30000, 45000}},   // the kept key again: ascending, an empty weight as 0
        {3, 3, {45000, 30000, -1}},
        {5, 5, {45000, 30000, -1}},    // no netto anywhere: the order stays
        {-3, 3, {45000, 30000, -1}},   // a negative column number counts as its value
        {1, 1, {45000, 30000, -1}},    // kinds descending: "Приход…" after "Внутреннее…" in text order
        {1, -1, {30000, -1, 45000}},
        {6, 6, {-1, 45000, 30000}},    // material names descending: Ячмень, Пшеница 4, Пшеница 3
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.tap);
        page->onSortTap(s.tap);
        EXPECT_EQ(page->sortColumn.value(), s.key);
        EXPECT_EQ(keptSort.value(), s.key) << "the key outlives the page";
        EXPECT_EQ(bruttos(*page), s.order);
        EXPECT_EQ(page->table.rows().size(), 3u);
    }
    // After the last step the third row is the movement weighing 30000. Cell 1 is the kind of
    // document, cell 2 the driver and cell 7 the gross weight.
    EXPECT_EQ(page->row(page->docList.value()[2])[1], u"Внутреннее перемещение"_s);
    EXPECT_EQ(page->row(page->docList.value()[2])[2], u"Петров П. И."_s) << "the driver shortened";
    EXPECT_EQ(page->row(page->docList.value()[2])[7], u"30000.0"_s);
}

TEST_F(DreestrInmovePageTest, printingGivesOneFormPerCropAndIsRefusedWhileADocumentIsOpen)
{
    struct Case {
        const char *name;
        std::function<void()> arrange;
        std::vector<PrintRequest> printed;
        std::vector<DreestrCropChoice> offered;
        QStringList dialogs;
        QString text;
    };
    const qint64 id = moves.id;
    // Crops are gathered from the materials in row order and named once each. In the first case
    // 701 and 703 both give crop 21 and the document without material is passed over, so one form
    // is printed. In the second, 702 comes first, so crop 22 is offered before 21.
    const Case cases[] = {
        {"one crop prints at once",
         [this] {
             addMove(DocStatuses::closed, 701, 1, 1);
             addReceipt(DocStatuses::closed, 703, 1, 2);
             addMove(DocStatuses::closed, std::nullopt, 1, 3);
         },
         {PrintRequest{PrintForm::sp8Inmove, {id, 21}}}, {}, {}, {}},
        {"two crops open the choice in order of first occurrence",
         [this] {
             addMove(DocStatuses::closed, 702, 1, 1);
             addReceipt(DocStatuses::closed, 701, 1, 2);
             addMove(DocStatuses::closed, 703, 1, 3);
         },
         {}, {{22, u"Ячмень"_s}, {21, u"Пшеница"_s}}, {}, {}},
        {"an open document refuses",
         [this] {
             addMove(DocStatuses::closed, 701, 1, 1);
             addReceipt(DocStatuses::inWork, 702, 1, 2);
         },
         {}, {}, {u"message"_s}, DocsConcreteDreestrInmovePageController::kUnclosedText},
        {"a material missing from the list refuses with an error",
         [this] { addMove(DocStatuses::closed, 799, 1, 1); },
         {}, {}, {u"message"_s}, DocsConcreteDreestrInmovePageController::kNoMaterial},
        {"no material at all prints nothing", [this] { addMove(DocStatuses::closed, std::nullopt, 1, 1); }, {}, {},
         {}, {}},
        {"no documents print nothing", [] {}, {}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the documents are removed between cases; the registry and the journal stay, so the
        // registry id captured above remains valid.
        raw().exec("DELETE FROM doc_new_inmove");
        raw().exec("DELETE FROM doc_new_prod_income");
        c.arrange();
        print->requests.clear();
        dialogs->requests.clear();
        std::vector<DreestrCropChoice> offered;
        auto page = openMoves(moves);
        // The page only hands over the title and the crops. The callback writes to a local
        // variable declared before the page, so the variable outlives it.
        page->showCropChoice = [&](QString title, std::vector<DreestrCropChoice> crops) {
            EXPECT_EQ(title, u"Печать реестра водителя"_s);
            offered = std::move(crops);
        };
        runVoid(page->onPrintPressed());
        // The ids are compared on their own before the whole requests, so a failure shows which
        // registry and crop were wrong.
        const auto idsOf = [](const std::vector<PrintRequest> &requests) {
            QList<QList<qint64>> out;
            for (const PrintRequest &r : requests)
                out << r.ids;
            return out;
        };
        EXPECT_EQ(idsOf(print->requests), idsOf(c.printed));
        EXPECT_EQ(print->requests, c.printed);
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(dialogs->kinds(), c.dialogs);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(dialogs->requests[0].message.text, c.text);
        }
        // Every crop button of the choice prints its crop; the choice stays open.
        for (const DreestrCropChoice &crop : offered)
            runVoid(page->printCrop(crop.cropId));
        // Pressing the crop buttons adds one request per offered crop. With two crops that is 0 +
        // 2, and with one crop 1 + 0.
        EXPECT_EQ(print->requests.size(), c.printed.size() + offered.size());
        page->close();
    }
}

TEST_F(DreestrInmovePageTest, theRegistryIsLockedWithoutAJournalAndUpToTheSitesLockDate)
{
    struct Case {
        const char *name;
        bool withDocument;
        std::optional<DateTime> inmoveLock, receiptLock;
        bool locked;
    };
    const DateTime journalDate = DateTime::fromParts(2024, 5, 9);
    // A lock counts only when both dates are set, and the earlier of them decides. In the fourth
    // case that is the journal date itself, and an equal date is locked. In the last it is one
    // second before the journal date, so the registry is open although the other date equals it.
    // Without documents no journal is known, and the registry counts as locked.
    const Case cases[] = {
        {"no documents, no journal", false, std::nullopt, std::nullopt, true},
        {"no lock date", true, std::nullopt, std::nullopt, false},
        {"only one of the two dates", true, journalDate, std::nullopt, false},
        {"journal date equal to the lock", true, journalDate, journalDate.addSeconds(3600), true},
        {"journal date later than the lock", true, journalDate.addSeconds(-1), journalDate, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        raw().exec("DELETE FROM doc_new_inmove");
        if (c.withDocument)
            addMove(DocStatuses::closed, 701, 1, 1);
        // The site must carry the id 3 used by the journal and the documents, and it is set before
        // the page opens.
        ZskModel zsk{.id = 3, .inmoveLockDate = c.inmoveLock, .prodIncomeLockDate = c.receiptLock};
        store->currentZsk.set(zsk);
        auto page = openMoves(moves);
        EXPECT_EQ(page->locked(), c.locked);
        page->close();
    }
}

TEST_F(DreestrInmovePageTest, aPostedDocumentOpensAsPostedAndAReceiptOpensItsOwnPage)
{
    const qint64 move = addMove(DocStatuses::closed, 701, 1, 1);
    const qint64 receipt = addReceipt(DocStatuses::closed, 701, 1, 2);
    // The movement itself is stored without a posted sign; only this record says that it was
    // posted. The receipt gets no such record and serves as the contrast.
    repo->addModIntroduce(ModIntroduceModel{.docType = IDocumentType::inmove, .docLocalId = move,
                                            .introduceDirection = true, .createTimestamp = clock.now()});
    auto page = openMoves(moves);
    ASSERT_EQ(page->docList.value().size(), 2u);
    // The movement is the first row because its creation minute is earlier. Its page is closed
    // before the receipt is opened, so the two openings are recorded in a known order.
    auto first = startVoid(page->onRowPressed(page->docList.value()[0]));
    nav().pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->done; }, 5000));
    auto second = startVoid(page->onRowPressed(page->docList.value()[1]));
    nav().pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->done; }, 5000));
    ASSERT_EQ(routes.names(), (QStringList{route::docsConcreteInmove, route::docsConcreteProdIncome}));
    const InmoveModel openedMove = routes.openings[0].args.value(u"inmoveDoc"_s).value<InmoveModel>();
    EXPECT_EQ(openedMove.id, move);
    EXPECT_TRUE(openedMove.introduceStatus) << "a posting record opens it posted";
    const ProdIncomeModel openedReceipt = routes.openings[1].args.value(u"prodIncomeDoc"_s).value<ProdIncomeModel>();
    EXPECT_EQ(openedReceipt.id, receipt);
    EXPECT_FALSE(openedReceipt.introduceStatus);
}

TEST_F(DreestrInmovePageTest, aRegistryErrorOfADotIsNoErrorAndAMissingRegistryIsReportedAndClosed)
{
    // Only the model handed to the page is changed and the stored row is not, so the error shown
    // comes from the argument.
    moves.error = u"."_s;
    EXPECT_FALSE(openMoves(moves)->docError());
    moves.error = u"нет водителя"_s;
    EXPECT_EQ(openMoves(moves)->docError(), std::optional<QString>(u"нет водителя"_s));

    // Pushed without arguments, the page has no registry to show. It reports this and closes
    // itself: the task ends and the depth returns to 0 without a pop from the test.
    auto opened = start(nav().push(route::docsConcreteDreestrInmove));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened->done; }, 5000));
    EXPECT_EQ(nav().depth(), 0);
    ASSERT_EQ(dialogs->kinds(), QStringList{u"message"_s});
    EXPECT_EQ(dialogs->requests[0].message.text, DocsConcreteDreestrInmovePageController::kNoRegistry);
}

} // namespace
} // namespace vm::test
