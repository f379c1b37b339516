// Pictures of the reference viewers and of the two pickers over a small site
// of their own: collections, stock balance, boxes, lots, plans and sorts,
// with a row's information dialog and an opened stock position.

#include "screens.h"
#include "ui/page/viewers/viewer_views.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/table_body.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace vm::screens {

namespace {

using namespace Qt::StringLiterals;

// The records refer to each other by id, so ids must be changed together: crop 100 is named by a
// material, a plan and a sort, and material 10 by a lot, a plan, stock positions and boxes.
// Everything is filled in the constructor, and the controllers reach it through view(), either
// directly or inside links().
struct ViewerSite {
    OwnedViewerLists lists;
    Services services;

    ViewerSite()
    {
        lists.cropList.assign({CropModel{.id = 100, .name = u"Пшеница озимая"_s, .ksId = 11},
                               CropModel{.id = 101, .name = u"Ячмень яровой"_s, .ksId = 12}});
        lists.matGroupList.assign({MatGroupModel{.id = 70, .name = u"Зерно"_s, .ksId = 7}});
        // Material 10 belongs to the only listed group, 70. Material 11 names group 71, which
        // matGroupList does not hold, so the site also has a row whose group cannot be looked up.
        lists.materialList.assign({MaterialModel{.id = 10, .materialGrp = 70, .matname = u"Пшеница 3 класса"_s, .dmcode = u"т"_s, .cropId = 100, .isFromField = true},
                                   MaterialModel{.id = 11, .materialGrp = 71, .matname = u"Ячмень фуражный"_s, .dmcode = u"т"_s, .cropId = 101}});
        lists.fondList.assign({FondModel{.id = 1, .fndName = u"Товарный"_s, .fndNum = 12}, FondModel{.id = 2, .fndName = u"Семенной"_s, .fndNum = 3}});
        lists.agnList.assign({AgnlistModel{.id = 7, .agnName = u"ООО «Агро-Юг»"_s, .signCarrier = true, .phone = u"+7 863 200-00-00"_s},
                              AgnlistModel{.id = 8, .agnName = u"Собственное"_s}});
        // Machine 1 is the one that store 1 points to through techId.
        lists.allTechList.assign({TechModel{.id = 1, .classname = u"Грузовой"_s, .regnumb = u"А123ВС 161"_s, .techModelName = u"КамАЗ 45143"_s, .harvbunkVol = 12.0},
                                  TechModel{.id = 2, .classname = u"Комбайн"_s, .regnumb = u"1234 РО"_s, .techModelName = u"Акрос 595"_s, .invNumb = u"ИН-5"_s}});
        lists.storeList.assign({StoreModel{.id = 1, .signLock = false, .techId = 1, .stNum = u"12"_s},
                                StoreModel{.id = 2, .signLock = true, .stNum = u"121"_s},
                                StoreModel{.id = 3, .stNum = u"Силос 3"_s}});
        lists.storeplaceList.assign({StoreplaceModel{.id = 501, .parentId = 1, .num = 4}, StoreplaceModel{.id = 502, .parentId = 1, .num = 5}});
        // The second shift runs over midnight, from 20 to 8 hours, so its timeto is less than its
        // timefrom. Code that reads shifts cannot take the difference of the two as a length.
        lists.workShiftList.assign({WorkShiftModel{.shiftNumb = 1, .timefrom = std::chrono::hours(8), .timeto = std::chrono::hours(20)},
                                    WorkShiftModel{.shiftNumb = 2, .timefrom = std::chrono::hours(20), .timeto = std::chrono::hours(8), .signNight = true}});
        lists.driverList.assign({DriverModel{.id = 1, .driverfio = u"Петров Пётр Петрович"_s, .drvTabnumb = u"0042"_s, .lic = u"61 12 345678"_s, .licDate = DateTime::fromParts(2030, 1, 2)}});
        lists.unsentNewDriverList.assign({DriverModel{.id = 9, .driverfio = u"Сидоров Иван"_s}});
        lists.partyList.assign({PartyModel{.id = 1, .numb = 15, .incomeDate = DateTime::fromParts(2026, 8, 1), .agn = 7, .fond = 1}});
        // A party from the unsent list carries the number -1 instead of a positive one, and uses
        // the second agent and the second fund, unlike the party above.
        lists.unsentNewPartyList.assign({PartyModel{.id = 40, .numb = -1, .incomeDate = DateTime::fromParts(2026, 12, 17), .agn = 8, .fond = 2}});
        lists.harvPlanList.assign({HarvPlanModel{.id = 1, .fieldId = 5, .fieldNum = u"П-5"_s, .cropZsk = 100, .harvMaterial = 10, .deptName = u"Отделение 1"_s},
                                   HarvPlanModel{.id = 2, .fieldId = 6, .fieldNum = u"П-6"_s, .cropZsk = 101, .harvMaterial = 11}});
        // The first lot is filled in and shares field 5 with the first plan. The second has no
        // sort, code or description, and its field 9 is in neither plan, so both full and sparse
        // rows get drawn.
        lists.harvLotList.assign({HarvLotModel{.id = 1234, .materialId = 10, .sortId = 3, .navCode = u"NAV-17"_s, .fieldId = 5, .harvDate = DateTime::fromParts(2026, 8, 3), .number = 17, .description = u"Северный край"_s},
                                  HarvLotModel{.id = 1235, .materialId = 11, .fieldId = 9, .harvDate = DateTime::fromParts(2026, 8, 5), .number = 18}});
        lists.materialSortList.assign({MaterialSortModel{.id = 3, .name = u"Гром"_s, .ksId = 301, .cropId = 100},
                                       MaterialSortModel{.id = 4, .name = u"Скипетр"_s}});
        // Store 1 holds material 10 three times for the same fund and agent: 120 without a cell,
        // 50 in cell 501 and 30.4 in cell 502, 200.4 in all. This is the position with cells that
        // openPosition wants to open. The row of store 2 is the only one with fund 2.
        lists.stockRemainderList.assign({
            {.storeId = 1, .cellId = std::nullopt, .materialId = 10, .partyFondId = 1, .partyAgnId = 8, .value = 120},
            {.storeId = 1, .cellId = 501, .materialId = 10, .partyFondId = 1, .partyAgnId = 8, .value = 50},
            {.storeId = 1, .cellId = 502, .materialId = 10, .partyFondId = 1, .partyAgnId = 8, .value = 30.4},
            {.storeId = 2, .cellId = 501, .materialId = 11, .partyFondId = 2, .partyAgnId = 7, .value = 2.5},
            {.storeId = 3, .cellId = std::nullopt, .materialId = 11, .partyFondId = 1, .partyAgnId = 7, .value = 8400},
        });
        std::vector<BoxModel> boxes;
        // Stores go round in threes, while material, lot, agent and fund alternate with the parity
        // of i. For i = 1 the box is number 1001 in store 2 with material 11, lot 1234, agent 7
        // and fund 2. The minutes i * 5 reach 40 at most, so the time stays valid; more than
        // twelve boxes would pass 59.
        for (int i = 0; i < 9; ++i)
            boxes.push_back(BoxModel{.id = i, .number = 1000 + i, .weight = 12.5 + i, .bruttoDate = DateTime::fromParts(2026, 12, 17, 9, i * 5),
                                     .storageId = 1 + i % 3, .materialId = 10 + i % 2, .harvLotId = i % 2 ? 1234 : 1235,
                                     .agnId = i % 2 ? 7 : 8, .fondId = 1 + i % 2});
        lists.boxList.assign(std::move(boxes));
    }
    // Only the lists are set; the other members of ViewerLinks keep their defaults.
    ViewerLinks links()
    {
        ViewerLinks l;
        l.lists = lists.view();
        return l;
    }
};

// The site is a function-local static, so its holder is set up on the first call and not at
// program start, and the builders below share it.
ViewerSite &viewerSite()
{
    static ScreenSite<ViewerSite> site;
    return site.get();
}

// A page's widget holding the controller it shows.
template <typename Controller>
class Holding final : public QWidget {
public:
    // In the initialiser the name outside the brackets is the member and the one inside is the
    // parameter. In the body the plain name would mean the parameter, which has already been moved
    // from.
    explicit Holding(std::unique_ptr<Controller> controller) : controller(std::move(controller))
    {
        // Giving the layout this widget as parent also installs it, which is why the builders can
        // call layout()->addWidget() straight away. That call makes the page a child of this
        // widget.
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    std::unique_ptr<Controller> controller;
};

QWidget *stockPicker()
{
    // The fund id is wrapped as qint64 on purpose: a plain 1 would be stored in the QVariant as an
    // int. Four of the five stock rows have fund 1. The picked value goes to an empty callback, so
    // choosing a row has no effect outside the page.
    auto *h = new Holding<StockBalancePageController>(std::make_unique<StockBalancePageController>(
        viewerSite().links(), RouteArgs({{u"partyFondIdFilter"_s, QVariant::fromValue(qint64(1))}}), nullptr, [](QVariant) {}));
    h->layout()->addWidget(new StockBalancePage(*h->controller, viewerSite().services, [] {}));
    return h;
}

QWidget *boxPicker()
{
    // Only boxes 1001 and 1007 have both agent 7 and store 2. The excluded numbers 1003 and 1005
    // also belong to agent 7, but lie in stores 1 and 3.
    auto *h = new Holding<BoxListPageController>(std::make_unique<BoxListPageController>(
        viewerSite().links(),
        RouteArgs({{u"partyAgnId"_s, QVariant::fromValue(qint64(7))},
                   {u"storeIdFilter"_s, QVariant::fromValue(qint64(2))},
                   {u"excludeNumbers"_s, QVariant::fromValue(QList<qint64>{1003, 1005})}}),
        [](QVariant) {}));
    BoxListController &list = h->controller->list();
    // The emptiness check guards the index, as the arguments might leave no box. The tap comes
    // before the page is made, so the page is built from the state the tap left.
    if (!list.shown().empty())
        list.onRowTap(list.shown()[0], 0);
    h->layout()->addWidget(new BoxListPage(*h->controller, viewerSite().services, [] {}));
    return h;
}

QWidget *stockSection()
{
    auto controller = std::make_unique<StockBalanceController>(StockBalanceController::Setup{.links = viewerSite().links()});
    // The reference is taken before the pointer is moved, because the order in which call
    // arguments are evaluated is not fixed. Moving a unique_ptr leaves the object where it is, so
    // c still refers to it afterwards. boxSection does the same.
    StockBalanceController &c = *controller;
    return new StockBalanceView(c, viewerSite().services, std::move(controller));
}

QWidget *boxSection()
{
    auto controller = std::make_unique<BoxListController>(BoxListController::Setup{.links = viewerSite().links()});
    BoxListController &c = *controller;
    return new BoxListView(c, viewerSite().services, std::move(controller));
}

QWidget *collections()
{
    return new CollectionsView(std::make_unique<CollectionsController>(viewerSite().links()));
}

QWidget *lots()
{
    return new SortedViewerView(std::make_unique<HarvLotViewerController>(viewerSite().lists.view()), viewerSite().services);
}

QWidget *plans()
{
    return new SortedViewerView(std::make_unique<HarvPlanViewerController>(viewerSite().lists.view()), viewerSite().services);
}

QWidget *sorts()
{
    return new SortedViewerView(std::make_unique<MaterialSortViewerController>(viewerSite().lists.view()), viewerSite().services);
}

// Taps the first data row of the first viewer table in the window.
void tapFirstRow(QWidget *window, int row = 0)
{
    const auto tables = widgetsOf<vw::AppTable>(window);
    if (tables.empty())
        return;
    vw::AppTableController &table = tables.front()->controller();
    // A negative row becomes a huge value in the cast and fails the bound, so nothing is tapped.
    // The handler is called directly, with no mouse event, so the row need not be in sight.
    if (std::size_t(row) < table.rows().size() && table.rows()[std::size_t(row)].onRowTap)
        table.rows()[std::size_t(row)].onRowTap();
}

// Opens the first sections of the collections viewer.
void openSections(QWidget *window)
{
    const auto sections = widgetsOf<vw::ExpansionWidget>(window);
    // Indices count from zero, so the fifth, seventh and fourteenth sections are toggled. The
    // bound 14 is the highest index plus one and must grow if a later section is added. The list
    // was taken before any toggling, so sections that appear meanwhile do not shift the numbering.
    for (std::size_t i = 0; i < sections.size() && i < 14; ++i) {
        if (i == 4 || i == 6 || i == 13)
            sections[i]->toggle();
    }
}

// Opens the last stock position (the one with cells, under the descending store order).
void openPosition(QWidget *window)
{
    const auto bodies = widgetsOf<vw::TableBody>(window);
    if (bodies.empty())
        return;
    vw::TableBody *body = bodies.front();
    const auto [first, count] = body->shownRange();
    // With no rows shown, first + count - 1 would not name a shown row.
    if (count == 0)
        return;
    // With first = 0 and count = 2 this is row 1. The click is a real mouse event sent to the
    // viewport, so the row has to be among those shown at this window size.
    const QRect row = body->rowRect(first + count - 1);
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, row.center());
}

} // namespace

// Each entry gives a name, a window size, the builder and a step to run on the window, with {} for
// no step. The steps that tap a row are lambdas because tapFirstRow has a second parameter, and
// its default is lost when the function is passed as a value.
std::vector<Screen> viewerScreens()
{
    return {
        {u"viewer-collections"_s, {1100, 900}, collections, openSections},
        {u"viewer-collections-small"_s, {640, 480}, collections, openSections},
        {u"viewer-stock-balance"_s, {1100, 600}, stockSection, {}},
        {u"viewer-stock-balance-small"_s, {640, 480}, stockSection, {}},
        {u"picker-stock-balance"_s, {1100, 600}, stockPicker, openPosition},
        {u"picker-stock-balance-small"_s, {640, 480}, stockPicker, {}},
        {u"viewer-box-list"_s, {1100, 600}, boxSection, {}},
        {u"viewer-box-list-small"_s, {640, 480}, boxSection, {}},
        {u"picker-box-list"_s, {1100, 600}, boxPicker, {}},
        {u"picker-box-list-small"_s, {640, 480}, boxPicker, {}},
        {u"viewer-lots"_s, {1100, 500}, lots, {}},
        {u"viewer-lots-small"_s, {640, 480}, lots, {}},
        {u"viewer-lot-info"_s, {1100, 900}, lots, [](QWidget *w) { tapFirstRow(w); }},
        {u"viewer-plans"_s, {1100, 500}, plans, {}},
        {u"viewer-plan-info"_s, {1100, 800}, plans, [](QWidget *w) { tapFirstRow(w, 1); }},
        {u"viewer-sorts"_s, {1100, 500}, sorts, {}},
        {u"viewer-sort-info"_s, {900, 600}, sorts, [](QWidget *w) { tapFirstRow(w); }},
        {u"viewer-sorts-small"_s, {640, 480}, sorts, {}},
    };
}

} // namespace vm::screens
