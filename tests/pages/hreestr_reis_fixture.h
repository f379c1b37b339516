/*
 * Seeds one work point, one signed-in user, short reference lists and one registry, then builds
 * controllers of the trip page against them. Most tests make a trip, store it through the
 * repository, open it by its id and compare what the page shows with what the database holds. The
 * ids in a trip match the seeded lists, so its driver, store, fund and agent can be found. The
 * navigator is made by the first opening unless a test has set its own. The second fixture shows
 * the view over such a controller and takes back the process-wide widget settings when it ends.
 */
#pragma once
// The fixture of the harvest trip page's tests: the page's controller over
// real stores on a temporary database file, the stand-in central server and
// fake time, and its view shown offscreen.

#include "page_doubles.h"
#include "quiet_scale.h"
#include "stores/stores_test_support.h"
#include "domain/store/weighing/weighing_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/reis_lists_placing.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_page.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_page_controller.h"
#include "ui/router/routes.h"
#include "ui/theme/app_themes.h"
#include "ui/ui_test_support.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/app_button.h"

#include <QLocale>

namespace vm::test {

using namespace Qt::StringLiterals;

// Ties the numbering kind to its number reserve: both seeded records carry this doctype, and so
// does the driver registry the move tests store.
inline constexpr qint64 kDriverRegistryKind = 6;

class HreestrReisPageTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        // The lines below use settingsStore, ks, repo and store, which are members of the base
        // class, so its set-up runs first.
        SignedInStoresTest::SetUp();
        // Noon of the registry's own date. The year matches the fund's yearStr, and the hour lies
        // outside the night span of 22:00 to 6:00.
        clock.set(DateTime::fromParts(2024, 9, 2, 12));
        docs = std::make_shared<WpDocsStore>(settingsStore, collections(), sharedClock());
        sys = std::make_shared<WpSysStore>(collections(), ks, nullptr, sharedClock());
        collections::DocModel kind;
        kind.id = 1;
        kind.doctype = kDriverRegistryKind;
        kind.docpref = u"РВ"_s;
        kind.unitName = numbering_kind::dreestr();
        repo->addDocs({kind});
        // The reserve starts at 70, so the first driver registry a test prints takes 70 and the
        // next free number becomes 71.
        repo->addDocnumReserve({.doctype = kDriverRegistryKind, .docpref = u"РВ"_s, .min = 70, .max = 90});
        sys->reload();

        // The dereference needs a signed-in user. The administrator tests copy this user again, so
        // they keep the signDocs right.
        PersonModel weigher = *store->currentUser.value();
        weigher.signDocs = true;
        store->currentUser.set(weigher);
        // The site 3, legal person 5, agent 900 and unit 1 set here return in the trips made by
        // trip().
        WeightZoneModel wp = store->currentWp.value().value_or(WeightZoneModel{});
        wp.id = 12;
        wp.zskId = 3;
        wp.agnId = 900;
        wp.jurpersonId = 5;
        wp.dicmountId = 1;
        store->currentWp.set(wp);
        store->dicmountList.assign({DicmountModel{.id = 1, .dmcode = u"кг"_s}});
        store->transportList.assign({TechModel{.id = 11, .regnumb = u"А111АА"_s, .isTransport = true},
                                     TechModel{.id = 12, .regnumb = u"В222ВВ"_s, .isTransport = true}});
        store->trailerList.assign({TechModel{.id = 21, .regnumb = u"ПР 21"_s}});
        // Driver 31 belongs to agent 900, the work point's own, and driver 32 to the neighbour
        // 901.
        store->driverList.assign({DriverModel{.id = 31, .driverfio = u"Петров Пётр"_s, .agnId = 900},
                                  DriverModel{.id = 32, .driverfio = u"Сидоров Иван"_s, .agnId = 901}});
        store->unsentNewDriverList.assign({DriverModel{.id = 5, .driverfio = u"Новый Местный"_s}});
        store->agnList.assign({AgnlistModel{.id = 900, .agnName = u"Своё хозяйство"_s},
                               AgnlistModel{.id = 901, .agnName = u"Сосед"_s}});
        store->materialList.assign({MaterialModel{.id = 41, .matname = u"Пшеница"_s, .isFromField = true}});
        // Store 51 alone has harvIncome, which lets a new trip choose it without asking.
        store->storeList.assign({StoreModel{.id = 51, .harvIncome = true}, StoreModel{.id = 52}});
        FondModel fund;
        fund.id = 61;
        fund.fndName = u"Урожай 2024"_s;
        fund.type = FondTypes::type1;
        fund.yearStr = u"2024"_s;
        fund.isFromField = true;
        store->fondList.assign({fund});

        HreestrModel registry;
        registry.zskId = 3;
        registry.serverId = 7001;
        registry.whiftDate = DateTime::fromParts(2024, 9, 2);
        registryId = repo->addDocHreestr(registry);

        // The page takes its doubles from services when it is opened, so a test that needs another
        // dialog double must put it in before calling open.
        services.put<PageDialogs>(dialogs);
        services.put<PagePrint>(print);
        services.put<vw::Clipboard>(std::make_shared<FakeClipboard>());
        services.put<Clock>(unowned<Clock>(clock));
        services.put<TimerFactory>(timers);
        routes.stand(pages, {route::docsConcreteTare, route::docChangeLog});
    }

    void TearDown() override
    {
        // Sends started by saves end before the stand-in goes.
        run(store->docsShortSendingSynchronize(true));
        SignedInStoresTest::TearDown();
    }

    std::unique_ptr<DocsConcreteHreestrReisPageController> open(ReisPageArgs args)
    {
        // A test that registers the real page sets its own navigator first, and this line then
        // leaves it alone.
        if (!navigator)
            navigator = std::make_unique<Navigator>(services, pages);
        auto page = std::make_unique<DocsConcreteHreestrReisPageController>(
            ReisPageLinks{*store, *docs, *sys, nullptr, *settingsStore, PageSeams::of(services), *navigator},
            std::move(args));
        page->start();
        return page;
    }
    // Without a document in the arguments the page starts a new trip under the seeded registry.
    std::unique_ptr<DocsConcreteHreestrReisPageController> openNew()
    {
        ReisPageArgs args;
        args.parentId = registryId;
        return open(args);
    }
    std::unique_ptr<DocsConcreteHreestrReisPageController> openStored(qint64 id)
    {
        ReisPageArgs args;
        // The trip is read once, here. What a test writes to the database later reaches the page
        // only when the page reads it again.
        args.doc = repo->getDocHreestrReis(id);
        return open(args);
    }
    // A trip of the registry as the page stores it, with everything a close needs.
    HreestrReisModel trip(DocStatuses status)
    {
        HreestrReisModel m;
        m.status = status;
        // All trips made here share this barcode; a test that needs distinct ones sets its own.
        m.barcode = u"11111111-2222-3333-4444-555555555555"_s;
        m.zskId = 3;
        m.jurpersonId = 5;
        m.parentLocalId = registryId;
        // The server id of the seeded registry, while parentLocalId holds its local id. A move to
        // another registry has to change both.
        m.parentId = 7001;
        m.partyAgnId = 900;
        m.partyFondId = 61;
        m.transportId = 11;
        m.driverId = 31;
        m.storageId = 51;
        m.materialId = 41;
        // The weights agree with each other: 30000 gross less 12000 tare is 18000 net. The times
        // run in order too: created at 8, gross at 9, tare at 10, all before the clock's noon.
        m.brutto = 30000;
        m.bruttoInputType = InputType::automatic;
        m.taraInputType = InputType::automatic;
        m.bruttoDate = DateTime::fromParts(2024, 9, 2, 9);
        m.tara = 12000;
        m.taraDate = DateTime::fromParts(2024, 9, 2, 10);
        m.netto = 18000;
        m.dicmountId = 1;
        m.createTimestamp = DateTime::fromParts(2024, 9, 2, 8);
        return m;
    }
    void setModes(QList<AppModes> modes)
    {
        // The list replaces the earlier modes and does not add to them.
        settings.m_global.appMode = AppMode(std::move(modes));
        runVoid(settingsStore->realoadSettings({.all = true}));
    }
    // Fills what a draft needs to be saved in work.
    void fill(DocsConcreteHreestrReisPageController &page)
    {
        page.onTransportSelected(store->transportList.value()[0]);
        page.onDriverSelected(store->driverList.value()[0], true);
        page.onMaterialSelectedListener(store->materialList.value()[0]);
    }
    // Counts the corrections of all trips, so a test compares the counts before and after its own
    // step.
    qint64 corrections() { return std::get<qint64>(raw().scalar("SELECT count(*) FROM doc_new_weight_corrections")); }

    std::shared_ptr<WpDocsStore> docs;
    std::shared_ptr<WpSysStore> sys;
    std::shared_ptr<RecordingPageDialogs> dialogs = std::make_shared<RecordingPageDialogs>();
    std::shared_ptr<RecordingPrint> print = std::make_shared<RecordingPrint>();
    std::shared_ptr<FakeTimerFactory> timers = std::make_shared<FakeTimerFactory>();
    RecordingRoutes routes;
    Services services;
    PageRegistry pages;
    // Declared after services and pages, from which it is built, so it is destroyed before them.
    std::unique_ptr<Navigator> navigator;
    qint64 registryId = 0;
};

class HreestrReisViewTest : public HreestrReisPageTest {
protected:
    void SetUp() override
    {
        HreestrReisPageTest::SetUp();
        QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
        vw::setAnimationsEnabled(false);
        vw::NorvTheme::instance().reset();
        initAppThemes([] { return std::optional<int>(2); });
        // The widgets get a bare pointer to this fixture's timers, which is why TearDown sets it
        // back to null.
        vw::setTimerFactory(timers.get());
        services.put<WeighingStore>(std::make_shared<WeighingStore>(std::make_shared<QuietScale>()));
        services.put<SettingsStore>(settingsStore);
        services.put<WpStore>(store);
    }
    void TearDown() override
    {
        // The view goes before the base fixture takes down the stores the view was built over.
        view.reset();
        settle();
        vw::setTimerFactory(nullptr);
        QLocale::setDefault(QLocale::c());
        HreestrReisPageTest::TearDown();
    }
    void show(DocsConcreteHreestrReisPageController &page)
    {
        view = std::make_unique<DocsConcreteHreestrReisPage>(page, services, [] {});
        view->resize(1400, 900);
        view->show();
        settle();
    }
    vw::AppButton *button(const QString &name) const
    {
        // Gives null both when no widget has the name and when it is not an AppButton, so callers
        // check the result before pressing it.
        return dynamic_cast<vw::AppButton *>(view->findChild<QWidget *>(name));
    }
    // An unloading ticket of the trip, closed, as the ticket dialog stores it.
    qint64 addTicket(qint64 tripId, qint64 number)
    {
        HreestrTicketModel ticket;
        ticket.status = DocStatuses::closed;
        ticket.parentLocalId = tripId;
        ticket.driverId = 31;
        ticket.bunkerFill = 2;
        ticket.talonNumb = number;
        return repo->addOldDocHreestrTicket(ticket);
    }
    // The trip's lists placed into the page's sections, as the route's view does.
    void placeLists(DocsConcreteHreestrReisPageController &page)
    {
        // Needs a view already shown and a controller already opened, since both the view and the
        // navigator are dereferenced.
        placeReisLists(*view, page, RouteContext{m_route, m_routeArgs, services, *navigator});
    }
    // A trip in the laboratory with one ticket, shown with its lists placed.
    auto showTripWithATicket()
    {
        // The lists take these two stores from services, while the controller gets them through
        // its links.
        services.put<WpDocsStore>(docs);
        services.put<WpSysStore>(sys);
        const qint64 id = repo->addDocHreestrReis(trip(DocStatuses::laboratory));
        addTicket(id, 4512);
        auto page = openStored(id);
        show(*page);
        placeLists(*page);
        return page;
    }
    std::unique_ptr<DocsConcreteHreestrReisPage> view;
    const QString m_route = route::docsConcreteHreestrReis;
    const RouteArgs m_routeArgs;
};

} // namespace vm::test
