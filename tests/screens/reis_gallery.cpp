// Pictures of the harvest trip page: a draft, a trip in the laboratory, the
// container-group mode, an administrator editing a closed trip and the error
// panel, over session stores on a database file of their own.

#include "domain/store/weighing/weighing_store.h"
#include "page_site.h"
#include "screens.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_page.h"
#include "ui/page/docs_concrete_hreestr_reis/reis_page_controller.h"
#include "unowned.h"
#include "vorn_widgets/widgets/app_button.h"

#include <QTest>

namespace vm::screens {

namespace {

using namespace Qt::StringLiterals;

// A weighing point of the harvest with its vehicles, drivers, cargo, stores
// and one harvest registry; `mode1` weighs container groups.
struct ReisSite : PageSite {
    // An ordinary weigher without administrator rights. reisPage() copies this model and raises
    // flags on the copy, so the member itself stays plain and can be put back afterwards.
    PersonModel weigher{.id = 1, .name = u"Иванова Мария"_s, .userId = 1001, .signDocs = true};
    // Local id of the registry the trips belong to; trip() and the page arguments both use it, so
    // it has to be set before either.
    qint64 registryId = 0;

    // The mode goes into the configuration handed to the base class, before any store is filled.
    // It is fixed for the life of the site, so the container-group screens need a site of their
    // own.
    explicit ReisSite(bool mode1)
        : PageSite({.configure =
                        [mode1](test::MemorySettingsRepository &config) {
                            config.m_global.zskId = 3;
                            if (mode1)
                                config.m_global.appMode = AppMode({AppModes::conGroups});
                        },
                    .loadSettings = true})
    {
        // Vehicle, trailer, driver, cargo and store ids given in these lists are repeated in
        // trip(). The draft screen takes the first entry of the vehicle, driver and material
        // lists, so those must not be empty.
        session->transportList.assign(
            {TechModel{.id = 11, .regnumb = u"А123ВС 161"_s, .techModelName = u"6520"_s, .prodName = u"КАМАЗ"_s}});
        session->trailerList.assign({TechModel{.id = 21, .regnumb = u"РК 7731 61"_s, .techModelName = u"8560"_s,
                                               .prodName = u"СЗАП"_s}});
        session->agnList.assign({AgnlistModel{.id = 5, .agnName = u"ООО «Нива»"_s}});
        session->driverList.assign({DriverModel{.id = 31, .driverfio = u"Петров Пётр Петрович"_s,
                                                .drvTabnumb = u"0412"_s, .agnId = 5}});
        session->materialList.assign({MaterialModel{.id = 41, .matname = u"Пшеница озимая"_s, .isFromField = true}});
        session->storeList.assign({StoreModel{.id = 51, .stNum = u"7"_s, .harvIncome = true},
                                   StoreModel{.id = 52, .stNum = u"9"_s, .harvIncome = true}});
        FondModel fund;
        fund.id = 61;
        fund.fndName = u"Урожай 2026"_s;
        fund.type = FondTypes::type1;
        fund.yearStr = u"2026"_s;
        fund.isFromField = true;
        session->fondList.assign({fund});
        session->personList.assign({weigher});
        session->currentUser.set(weigher);
        WeightZoneModel wp;
        wp.id = 12;
        wp.zskId = 3;
        wp.agnId = 5;
        // Unit 1 has to exist in the list assigned below; the trips carry the same unit id.
        wp.dicmountId = 1;
        session->currentWp.set(wp);
        session->dicmountList.assign({DicmountModel{.id = 1, .dmcode = u"кг"_s}});
        HreestrModel registry;
        registry.zskId = 3;
        registry.whiftDate = DateTime::fromParts(2026, 12, 17);
        registryId = repo->addDocHreestr(registry);
        // A second registry the trip may be moved to.
        session->workShiftList.assign({WorkShiftModel{.id = 4, .shiftNumb = 2}});
        // Differs from the trip's own registry in shift, number and date, one day later, so the
        // two can be told apart in the move dialog. Its id is not kept, as no trip here points to
        // it.
        HreestrModel next;
        next.zskId = 3;
        next.wshiftId = 4;
        next.docPref = u"ПР"_s;
        next.docNum = 15;
        next.whiftDate = DateTime::fromParts(2026, 12, 18);
        next.weightUserId = weigher.userId.value_or(0);
        repo->addDocHreestr(next);

        putPageSeams({.numbering = true, .weighing = true});
    }

    // Builds a trip without storing it. Each has a gross weight; only a closed one also gets a
    // tare and a net, 31480 - 12260 = 19220. The times follow the course of a trip: created 8:55,
    // gross 9:12:40, tare 10:02:05.
    HreestrReisModel trip(DocStatuses status)
    {
        HreestrReisModel m;
        m.status = status;
        // The barcode is the same in every trip, which works because each screen has a new
        // database and stores at most one trip.
        m.barcode = u"5d0c7d52-2c1e-4b8e-9a51-0b6f3f1d2a77"_s;
        m.zskId = 3;
        m.parentLocalId = registryId;
        m.partyAgnId = 5;
        m.partyFondId = 61;
        m.transportId = 11;
        m.trailerId = 21;
        m.driverId = 31;
        m.storageId = 51;
        m.materialId = 41;
        m.brutto = 31480;
        m.bruttoInputType = InputType::automatic;
        m.bruttoDate = DateTime::fromParts(2026, 12, 17, 9, 12, 40);
        m.dicmountId = 1;
        m.createTimestamp = DateTime::fromParts(2026, 12, 17, 8, 55);
        if (status == DocStatuses::closed) {
            m.tara = 12260;
            m.taraInputType = InputType::automatic;
            m.taraDate = DateTime::fromParts(2026, 12, 17, 10, 2, 5);
            m.netto = 19220;
        }
        return m;
    }

    // Only constructs the controller. What its constructor reads from the session is fixed at this
    // moment, so the caller must set the current user before calling.
    std::shared_ptr<DocsConcreteHreestrReisPageController> open(ReisPageArgs args)
    {
        auto controller = std::make_shared<DocsConcreteHreestrReisPageController>(
            ReisPageLinks{*session, *docs, *sys, nullptr, *settingsStore, PageSeams::of(services), navigator()},
            std::move(args));
        return controller;
    }
};

// The argument of get() is used only when a site is built, and is ignored while one is reused. Two
// separate holders keep a request for one mode from being answered with a site of the other.
ReisSite &reisSite(bool mode1)
{
    static ScreenSite<ReisSite> plain;
    static ScreenSite<ReisSite> groups;
    return mode1 ? groups.get(true) : plain.get(false);
}

// `draft` has no stored trip; `laboratory` and `mode1` open the same laboratory trip, on different
// sites; `adminEditing` and `errors` open a closed one as an administrator, the latter with the
// support flag too.
enum class Shape { draft, laboratory, mode1, adminEditing, errors };

QWidget *reisPage(Shape shape)
{
    ReisSite &s = reisSite(shape == Shape::mode1);
    ReisPageArgs args;
    args.parentId = s.registryId;
    const bool admin = shape == Shape::adminEditing || shape == Shape::errors;
    PersonModel user = s.weigher;
    user.signAdmin = admin;
    user.signSupport = shape == Shape::errors;
    // The raised rights are in force only while the controller is constructed; the plain weigher
    // is restored right after open(). Moving either call changes which user the controller is made
    // under.
    s.session->currentUser.set(user);
    // The trip is stored and read back, so the page opens the row as the repository returns it,
    // with its local id.
    if (shape == Shape::laboratory || shape == Shape::mode1)
        args.doc = s.repo->getDocHreestrReis(s.repo->addDocHreestrReis(s.trip(DocStatuses::laboratory)));
    if (shape == Shape::adminEditing || shape == Shape::errors) {
        HreestrReisModel m = s.trip(DocStatuses::closed);
        // Set before the trip is stored, so this message comes from the row itself, while the two
        // set on the controller below exist only in memory.
        if (shape == Shape::errors)
            m.error = u"Рейс с таким штрих-кодом уже существует"_s;
        args.doc = s.repo->getDocHreestrReis(s.repo->addDocHreestrReis(m));
    }
    auto controller = s.open(std::move(args));
    s.session->currentUser.set(s.weigher);
    if (shape == Shape::draft) {
        controller->onTransportSelected(s.session->transportList.value()[0]);
        controller->onDriverSelected(s.session->driverList.value()[0], true);
        controller->onMaterialSelectedListener(s.session->materialList.value()[0]);
    }
    if (shape == Shape::errors) {
        controller->modUpdateError.set(u"Документ изменён на сервере"_s);
        controller->modDeleteError.set(u"Документ уже отработан"_s);
    }
    auto *page = new DocsConcreteHreestrReisPage(*controller, s.services, [] {});
    // The capture keeps the controller alive until the page is gone, and close() is called on it
    // at that point.
    QObject::connect(page, &QObject::destroyed, [controller] { controller->close(); });
    // The lambda captures nothing and takes the pointer as a parameter on purpose: parameters are
    // copied into the coroutine frame, while captures would die with the temporary lambda at the
    // end of this statement. The task is not awaited; the page's connection keeps the controller
    // alive meanwhile.
    if (shape == Shape::adminEditing)
        [](DocsConcreteHreestrReisPageController *c) -> QCoro::Task<> { co_await c->onAdminEdit(); }(controller.get());
    return page;
}

// Opens the registry-move dialog of an administrator's editing.
void reisOpenMove(QWidget *window)
{
    // The button is matched by type and object name; without a match nothing is clicked. The short
    // wait after it runs the event loop so that the dialog can appear.
    for (vw::AppButton *b : widgetsOf<vw::AppButton>(window))
        if (b->objectName() == u"vm.reisRegistry"_s)
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    QTest::qWait(50);
}

} // namespace

std::vector<Screen> reisScreens()
{
    const QSize page(1600, 900);
    // The move dialog needs the administrator's editing state underneath, so both of its entries
    // build that page and let `reisOpenMove` click once the window is shown.
    return {
        {u"reis-draft"_s, page, [] { return reisPage(Shape::draft); }, {}},
        {u"reis-laboratory"_s, page, [] { return reisPage(Shape::laboratory); }, {}},
        {u"reis-mode1"_s, page, [] { return reisPage(Shape::mode1); }, {}},
        {u"reis-admin-editing"_s, page, [] { return reisPage(Shape::adminEditing); }, {}},
        {u"reis-errors"_s, page, [] { return reisPage(Shape::errors); }, {}},
        {u"reis-min-size"_s, QSize(640, 480), [] { return reisPage(Shape::laboratory); }, {}},
        {u"reis-move-dialog"_s, page, [] { return reisPage(Shape::adminEditing); }, reisOpenMove},
        {u"reis-move-dialog-min-size"_s, QSize(640, 480), [] { return reisPage(Shape::adminEditing); }, reisOpenMove},
    };
}

} // namespace vm::screens
