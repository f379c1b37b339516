// Pictures of the registry pages over a session store on a database file of
// their own: the driver registries (a new one of two trips, a closed one with
// its errors, one of movements and receipts with its crop choice), the
// shipment order (new, stored, in the edit mode), the new shift registries
// and the verification lists.

#include "indicator/coro_outcome.h"
#include "page_site.h"
#include "screens.h"
#include "ui/page/docs_concrete_dreestr/dreestr_inmove_page_controller.h"
#include "ui/page/docs_concrete_dreestr/dreestr_page_controller.h"
#include "ui/page/docs_concrete_dreestr/dreestr_pages.h"
#include "ui/page/data_warn/data_warn_pages.h"
#include "ui/page/docs_concrete_outcome_task/outcome_task_page.h"
#include "ui/page/docs_concrete_outcome_task/outcome_task_page_controller.h"
#include "ui/page/docs_shift_registry/shift_registry_page_controller.h"
#include "ui/page/docs_shift_registry/shift_registry_pages.h"
#include "unowned.h"
#include "vorn_widgets/widgets/app_button.h"

#include <QTest>

namespace vm::screens {

namespace {

using namespace Qt::StringLiterals;

// A weighing point with reference lists, numbering, trips and movements; no server.
struct DreestrSite : PageSite {
    // Local ids of the two trips that belong to no registry yet, in the order they were added; the
    // new-registry page gets this list as its route argument.
    QList<qint64> newTrips;
    // Kept as whole models with their stored ids, because the pages receive the registry itself in
    // the route arguments and not just its id. Any field changed after storing has to be set here
    // and written to the repository, or the two copies differ.
    DreestrModel closedRegistry;
    DreestrModel movesRegistry;
    OutcomeTaskModel order;
    // Local id of the registry that both verification lists are opened for; 0 until addWarnData()
    // stores it.
    qint64 warnRegistry = 0;

    // Rows are stored parents first: a registry or journal must have its local id before the
    // trips, movements and receipts that point to it are added. The numeric ids in the reference
    // lists are repeated by hand in those rows, so changing one means changing it everywhere in
    // this struct.
    DreestrSite()
        : PageSite({.configure =
                        [](test::MemorySettingsRepository &config) {
                            // Zone 3 and user 1001 recur below: the weighing point, the trips and
                            // the registries carry zskId 3, and the administrator and the person
                            // list carry userId 1001.
                            config.m_global.zskId = 3;
                            config.m_global.userId = 1001;
                        },
                    .loadSettings = true})
    {
        // Type 70 and the prefix must match what registry() writes into its documents. The number
        // reserve of 1201 to 1400 starts above 1187 and 1190, the numbers given to the two stored
        // registries, so a number taken from it cannot repeat theirs.
        collections::DocModel kind;
        kind.id = 1;
        kind.doctype = 70;
        kind.docpref = u"РВ"_s;
        kind.unitName = numbering_kind::dreestr();
        repo->addDocs({kind});
        repo->addDocnumReserve({.doctype = 70, .docpref = u"РВ"_s, .min = 1201, .max = 1400});
        sys->reload();

        session->driverList.assign({DriverModel{.id = 601, .driverfio = u"Кузнецов Алексей Викторович"_s},
                                    DriverModel{.id = 602, .driverfio = u"Петров П.И."_s}});
        session->transportList.assign({TechModel{.id = 501, .regnumb = u"А123ВС 161"_s, .techModelName = u"КамАЗ 65115"_s},
                                       TechModel{.id = 502, .regnumb = u"Е777КХ 61"_s, .techModelName = u"МАЗ 6501"_s}});
        session->trailerList.assign({TechModel{.id = 511, .regnumb = u"РО 4521 61"_s, .techModelName = u"СЗАП 8551"_s}});
        // The two materials belong to different crops, 21 and 22. The registry of movements uses
        // both materials, and that is what gives its print button a crop choice to offer.
        session->materialList.assign({MaterialModel{.id = 701, .matname = u"Пшеница 3 класс"_s, .cropId = 21},
                                      MaterialModel{.id = 702, .matname = u"Ячмень пивоваренный"_s, .cropId = 22}});
        session->cropList.assign({CropModel{.id = 21, .name = u"Пшеница озимая"_s}, CropModel{.id = 22, .name = u"Ячмень яровой"_s}});
        PersonModel admin;
        admin.id = 1;
        admin.name = u"Иванов"_s;
        admin.userId = 1001;
        // The same administrator is current for every screen of this site, including the shipment
        // order that is switched to its edit mode.
        admin.signAdmin = true;
        session->currentUser.set(admin);
        WeightZoneModel wp;
        wp.id = 12;
        wp.zskId = 3;
        wp.jurpersonId = 77;
        session->currentWp.set(wp);

        // No registry and no server id: these trips are still free to be put into a new registry.
        // Their net weights come out as 41250 - 15020 = 26230 and 38900 - 14880 = 24020. The shift
        // operators evaluate left to right, so the list keeps this order.
        newTrips << addTrip(501, 601, 41250, 15020, std::nullopt, std::nullopt)
                 << addTrip(502, 602, 38900, 14880, std::nullopt, std::nullopt);
        // Stored first to obtain its id; the server id and the error are then set on the member
        // and written by the update, so the row and the model passed to the page agree.
        closedRegistry = registry(DocStatuses::closed, DreestrTypes::harvest, 1187);
        closedRegistry.serverId = 55012;
        closedRegistry.error = u"Водитель не найден на сервере"_s;
        repo->updateDocDreestr(closedRegistry);
        // The local id of the first trip is kept for the link below, which names the trip both by
        // this id and by its server id 8841. The second trip has no link and so no error of its
        // own.
        const qint64 marked = addTrip(501, 601, 40100, 15010, closedRegistry.id, 8841);
        addTrip(502, 602, 39350, 14900, closedRegistry.id, 8842);
        // Ties trip and registry by both pairs of ids: 8841 with the local trip id, 55012 with the
        // local registry id. The id of -1 stands only until the insert returns the real one, which
        // the update after it needs to find the row.
        HreestrReisModDreestrModel link{.id = -1, .hreestrReisId = 8841, .hreestrReisLocalId = marked,
                                        .dreestrId = 55012, .dreestrLocalId = closedRegistry.id, .timestamp = clock.now()};
        link.id = repo->addModHreestrReisModDreestr(link);
        link.error = u"Рейс уже в другом реестре"_s;
        repo->updateModHreestrReisModDreestr(link);

        // One journal holds all three movements and the receipt; they share its local id as well
        // as that of the registry.
        IreestrModel journal;
        journal.zskId = 3;
        journal.wshiftId = 2;
        journal.docDate = DateTime::fromParts(2026, 12, 17);
        const qint64 journalId = repo->addDocIreestr(journal);
        movesRegistry = registry(DocStatuses::closed, DreestrTypes::inmove, 1190);
        // The rows alternate so that the table has something to tell apart: materials 701, 702,
        // 701 and vehicles 501, 502, 501. Gross goes 40000, 41250, 42500 and net 25000, 26250,
        // 27500 over a constant tare of 15000; both steps must stay equal for net to remain gross
        // minus tare. The times are 9:00, 9:10 and 9:20.
        for (int i = 0; i < 3; ++i) {
            InmoveModel m;
            m.status = DocStatuses::closed;
            m.zskFromId = 3;
            m.ireestrLocalId = journalId;
            m.dreestrLocalId = movesRegistry.id;
            m.materialId = i == 1 ? 702 : 701;
            m.transportId = 501 + i % 2;
            m.trailerId = 511;
            m.driverId = 601;
            m.brutto = 40000 + i * 1250;
            m.tara = 15000;
            m.netto = 25000 + i * 1250;
            m.createTimestamp = DateTime::fromParts(2026, 12, 17, 9, 10 * i);
            repo->addDocInmove(m);
        }
        // A receipt in the same registry as the movements, created after the last of them at 9:45,
        // with a net of 21300 - 9800 = 11500. It sets no trailer, unlike the movements.
        ProdIncomeModel receipt;
        receipt.status = DocStatuses::closed;
        receipt.zskId = 3;
        receipt.ireestrLocalId = journalId;
        receipt.dreestrLocalId = movesRegistry.id;
        receipt.materialId = 701;
        receipt.transportId = 502;
        receipt.driverId = 601;
        receipt.brutto = 21300;
        receipt.tara = 9800;
        receipt.netto = 11500;
        receipt.createTimestamp = DateTime::fromParts(2026, 12, 17, 9, 45);
        repo->addDocProdIncome(receipt);

        addOrderData();
        addWarnData();

        putPageSeams({.numbering = true});
    }

    // Stores a closed trip and returns its local id. An empty `registry` leaves the trip outside
    // any registry and an empty `serverId` leaves it without a server id; net is computed here, so
    // callers pass only gross and tare. Trailer 511 and material 701 are the same for every trip
    // made this way.
    qint64 addTrip(qint64 transport, qint64 driver, double brutto, double tara, std::optional<qint64> registry,
                   std::optional<qint64> serverId)
    {
        HreestrReisModel m;
        m.status = DocStatuses::closed;
        m.zskId = 3;
        m.jurpersonId = 77;
        m.transportId = transport;
        m.trailerId = 511;
        m.driverId = driver;
        m.materialId = 701;
        m.brutto = brutto;
        m.tara = tara;
        m.netto = brutto - tara;
        m.bruttoDate = clock.now();
        m.dreestrLocalId = registry;
        m.serverId = serverId;
        m.createTimestamp = clock.now();
        return repo->addDocHreestrReis(m);
    }
    // Stores a registry and returns the model with the id the repository gave it, ready to be
    // referred to by trips. A server id or an error is left to the caller, who must then update
    // the row as well.
    DreestrModel registry(DocStatuses status, DreestrTypes type, qint64 number)
    {
        DreestrModel m{.status = status,
                       .zskId = 3,
                       .jurpersonId = 77,
                       .docType = 70,
                       .docDate = DateTime::fromParts(2026, 12, 16),
                       .docPref = u"РВ"_s,
                       .docNum = number,
                       .reestrType = type,
                       .createTimestamp = clock.now()};
        m.id = repo->addDocDreestr(m);
        return m;
    }
    // Fills the lists that the order's ids are looked up in, then stores the order. The shipment
    // runs from zone 3, agent 40 and cargo point 91 to zone 8, agent 42 and cargo point 92; the
    // personal account 61 also belongs to agent 42.
    void addOrderData()
    {
        session->fondList.assign({FondModel{.id = 51, .fndName = u"Товарное зерно"_s}});
        // The order of this list matters: registryOrderPage() picks the receiving agent of a new
        // order by position, and index 1 has to stay agent 42.
        session->agnList.assign({AgnlistModel{.id = 40, .agnName = u"ООО «Агрохолдинг Юг»"_s},
                                 AgnlistModel{.id = 42, .agnName = u"АО «Северный терминал»"_s}});
        session->cargoPointList.assign(
            {CargoPointModel{.id = 91, .name = u"Элеватор"_s, .address = u"ст. Тихорецкая"_s, .code = u"511203"_s, .agnId = 40, .zskId = 3},
             CargoPointModel{.id = 92, .name = u"Терминал"_s, .address = u"г. Новороссийск, Портовая 1"_s, .code = u"524108"_s, .agnId = 42, .zskId = 8}});
        session->zskList.assign({ZskModel{.id = 3, .name = u"ЗСК Тихорецкий"_s, .agnId = 40},
                                 ZskModel{.id = 8, .name = u"ЗСК Новороссийский"_s, .agnId = 42}});
        session->faceaccList.assign({FaceaccModel{.id = 61, .agentId = 42, .facNum = 40702, .facName = u"Хранение 2026"_s}});
        session->storeoperList.assign({StoreoperModel{.id = 2129, .opername = u"Приход урожая"_s, .signInc = true}});
        // Shift 5 lasts from 8:00 to 20:00; addWarnData() assigns its registry to this shift, and
        // its trips, weighed at 9:00 and 9:10, fall inside it.
        session->workShiftList.assign({WorkShiftModel{.id = 5, .zskId = 3, .shiftNumb = 1, .timefrom = std::chrono::hours(8), .timeto = std::chrono::hours(20)}});
        session->personList.assign({PersonModel{.id = 1, .name = u"Иванов И.И."_s, .userId = 1001, .signDocs = true}});
        order = OutcomeTaskModel{.zskToId = 8};
        order.status = DocStatuses::inWork;
        order.docDate = DateTime::fromParts(2026, 12, 15);
        order.materialId = 701;
        order.partyFondId = 51;
        order.partyAgnId = 40;
        order.zskFromId = 3;
        order.agnToId = 42;
        order.cargoPointFromId = 91;
        order.cargoPointToId = 92;
        order.faceaccId = 61;
        order.declarationNumb = u"10317110/151226/0012345"_s;
        order.createTimestamp = clock.now();
        // The id goes back into the member, since the stored and edit screens open the page with
        // this very model.
        order.id = repo->addDocOutcomeTask(order);
    }
    // Stores one harvest registry with two trips under it and a ticket under each trip. Unlike
    // addTrip(), it leaves the status of the rows at the model's default.
    void addWarnData()
    {
        HreestrModel registry{.zskId = 3};
        registry.wshiftId = 5;
        registry.whiftDate = DateTime::fromParts(2026, 12, 16);
        registry.docNum = 1204;
        registry.serverId = 7741;
        warnRegistry = repo->addDocHreestr(registry);
        // Trip 0 takes vehicle 501, driver 601 and 41000 gross, trip 1 vehicle 502, driver 602 and
        // 41500; with a tare of 15000 the nets are 26000 and 26500. The ids are formed by adding
        // the index, so the lists must keep consecutive ids.
        for (int i = 0; i < 2; ++i) {
            HreestrReisModel trip;
            trip.zskId = 3;
            trip.parentLocalId = warnRegistry;
            trip.transportId = 501 + i;
            trip.driverId = 601 + i;
            trip.materialId = 701;
            trip.brutto = 41000 + i * 500;
            trip.tara = 15000;
            trip.netto = 26000 + i * 500;
            trip.bruttoDate = DateTime::fromParts(2026, 12, 16, 9, 10 * i);
            trip.createTimestamp = clock.now();
            const qint64 id = repo->addDocHreestrReis(trip);
            // The ticket hangs on the trip by local id, so the trip has to be stored first; its
            // `culcWeight` is left explicitly empty.
            repo->addDocHreestrTicketList({HreestrTicketModel{.zskId = 3, .parentLocalId = id, .culcWeight = std::nullopt}});
        }
    }
    // Builds the links of a page from this site's own stores. The aggregates differ in their
    // members, so the branch is chosen at compile time: the discarded one is not instantiated, and
    // a type without the settings store still compiles.
    template <typename Links>
    Links linksOf()
    {
        if constexpr (std::is_same_v<Links, DataWarnPageLinks>)
            return Links{*session, *docs, PageSeams::of(services), navigator()};
        else
            return Links{*session, *docs, *settingsStore, PageSeams::of(services), navigator()};
    }
    DreestrPageLinks links()
    {
        return DreestrPageLinks{*session, *docs, *sys, PageSeams::of(services), navigator(), nullptr};
    }
};

// Calls made while one screen is being built share a site. The first call after the screen counter
// moves on destroys the old site and builds a new one, so neither this reference nor an id read
// through it may be kept for a later screen.
DreestrSite &dreestrSite()
{
    static ScreenSite<DreestrSite> site;
    return site.get();
}

QWidget *dreestrTripsPage(bool closed)
{
    auto &s = dreestrSite();
    // The page tells the two cases apart by the key: a stored registry travels as a whole model, a
    // new one as the list of local trip ids it is to be made of.
    const RouteArgs args = closed ? RouteArgs(QVariantMap{{u"dreestrDoc"_s, QVariant::fromValue(s.closedRegistry)}})
                                  : RouteArgs(QVariantMap{{u"dreestrDocPpuList"_s, QVariant::fromValue(s.newTrips)}});
    auto controller = std::make_shared<DocsConcreteDreestrPageController>(s.links(), args);
    auto *page = new DocsConcreteDreestrPage(*controller, s.services, [] {});
    // The empty handler exists for its capture: it holds the controller for as long as the page's
    // connection lives. The page uses the controller by reference, and the connection goes only
    // after the page's own destructor has run.
    QObject::connect(page, &QObject::destroyed, [controller] {});
    controller->start();
    return page;
}

QWidget *dreestrMovesPage()
{
    auto &s = dreestrSite();
    auto controller = std::make_shared<DocsConcreteDreestrInmovePageController>(
        s.links(), RouteArgs(QVariantMap{{u"dreestrInmoveDoc"_s, QVariant::fromValue(s.movesRegistry)}}));
    auto *page = new DocsConcreteDreestrInmovePage(*controller, s.services, [] {});
    QObject::connect(page, &QObject::destroyed, [controller] {});
    controller->start();
    // Sorting is applied after the start, so the picture shows the table in a sorted state rather
    // than as first loaded.
    controller->onSortTap(3);
    return page;
}

// Presses the print button: two crops open the choice.
void dreestrOpenCropChoice(QWidget *window)
{
    // Buttons are found by C++ type and then by object name. With no button of that name nothing
    // is clicked, and the window stays as it was.
    for (vw::AppButton *b : widgetsOf<vw::AppButton>(window))
        if (b->objectName() == u"vm.dreestrPrint"_s)
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    // Lets the event loop run for 50 ms, so that whatever the click opened is there before the
    // picture is taken.
    QTest::qWait(50);
}

// State 0 is a new order with cargo and receiver chosen, 1 the stored order, 2 the stored order
// switched to editing. The controller is started and brought to its state before the page is made
// over it.
QWidget *registryOrderPage(int state)
{
    auto &s = dreestrSite();
    QVariantMap args;
    if (state > 0)
        args.insert(u"outcomeTaskDoc"_s, QVariant::fromValue(s.order));
    auto controller = std::make_shared<DocsConcreteOutcomeTaskPageController>(s.linksOf<OutcomeTaskPageLinks>(), RouteArgs(args));
    controller->start();
    if (state == 0) {
        // Index 0 is material 701 and index 1 of the agents is 42, the same pair that the stored
        // order has.
        controller->onMaterialSelected(s.session->materialList.value()[0]);
        controller->onAgnToSelected(s.session->agnList.value()[1]);
    }
    if (state == 2)
        controller->onAdminEdit();
    auto *page = new DocsConcreteOutcomeTaskPage(*controller, s.services, [] {});
    QObject::connect(page, &QObject::destroyed, [controller] {});
    page->rebuildNow();
    return page;
}

// Both kinds of shift registry share one view over a common controller base; only the concrete
// controller decides which registry is shown.
QWidget *registryShiftPage(bool harvest)
{
    auto &s = dreestrSite();
    std::shared_ptr<ShiftRegistryPageController> controller;
    if (harvest)
        controller = std::make_shared<DocsConcreteHreestrPageController>(s.linksOf<ShiftRegistryPageLinks>());
    else
        controller = std::make_shared<DocsIreestrPageController>(s.linksOf<ShiftRegistryPageLinks>());
    auto *page = new ShiftRegistryPage(*controller, s.services, [] {});
    QObject::connect(page, &QObject::destroyed, [controller] {});
    return page;
}

// Goes through the page registration instead of naming the classes: the route's own factories make
// the controller and then the view. The view gets a bare pointer, so the connection below has to
// keep the shared owner alive.
QWidget *registryWarnPage(bool trips)
{
    auto &s = dreestrSite();
    PageRegistry pages;
    registerDataWarnPages(pages);
    // The local variable may share its name with the namespace, because a name before `::` is
    // looked up only among namespaces and types.
    const QString route = trips ? route::dataWarnHreestrReisList : route::dataWarnHreestrList;
    const RouteArgs args(QVariantMap{{u"parentId"_s, s.warnRegistry}});
    Navigator &navigator = s.navigator();
    const RouteContext context{route, args, s.services, navigator};
    std::shared_ptr<PageController> controller = pages.find(route)->makeController(context);
    QWidget *page = pages.find(route)->makeView(controller.get(), context);
    controller->start();
    QObject::connect(page, &QObject::destroyed, [controller] {});
    return page;
}

} // namespace

std::vector<Screen> dreestrScreens()
{
    const QSize page(1280, 720);
    const QSize small(640, 480);
    // Each `make` builds its page anew when called, so nothing is shared between entries but the
    // site's fixed data. The small variants repeat a state of the larger ones to show how it fits
    // 640 by 480.
    return {
        {u"dreestr-new"_s, page, [] { return dreestrTripsPage(false); }, {}},
        {u"dreestr-closed-errors"_s, page, [] { return dreestrTripsPage(true); }, {}},
        {u"dreestr-min-size"_s, small, [] { return dreestrTripsPage(false); }, {}},
        {u"dreestr-inmove"_s, page, [] { return dreestrMovesPage(); }, {}},
        {u"dreestr-inmove-crops"_s, page, [] { return dreestrMovesPage(); }, dreestrOpenCropChoice},
        {u"dreestr-inmove-min-size"_s, small, [] { return dreestrMovesPage(); }, {}},
        {u"outcome-task-new"_s, page, [] { return registryOrderPage(0); }, {}},
        {u"outcome-task-stored"_s, page, [] { return registryOrderPage(1); }, {}},
        {u"outcome-task-edit"_s, page, [] { return registryOrderPage(2); }, {}},
        {u"outcome-task-min-size"_s, small, [] { return registryOrderPage(2); }, {}},
        {u"hreestr-new"_s, page, [] { return registryShiftPage(true); }, {}},
        {u"ireestr-new"_s, page, [] { return registryShiftPage(false); }, {}},
        {u"shift-registry-min-size"_s, small, [] { return registryShiftPage(true); }, {}},
        {u"data-warn-registries"_s, page, [] { return registryWarnPage(false); }, {}},
        {u"data-warn-trips"_s, page, [] { return registryWarnPage(true); }, {}},
        {u"data-warn-min-size"_s, small, [] { return registryWarnPage(true); }, {}},
    };
}

} // namespace vm::screens
