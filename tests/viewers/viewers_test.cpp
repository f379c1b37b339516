// The reference viewers' controllers under QCoreApplication: lists held by
// the test, the refreshes and routes counted by fakes.

#include "ui/page/viewers/box_list_controller.h"
#include "ui/page/viewers/collections_controller.h"
#include "ui/page/viewers/sorted_viewers.h"
#include "ui/page/viewers/stock_balance_controller.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

using namespace Qt::StringLiterals;

// The session's lists, and the refreshes and routes a viewer starts.
struct Site {
    // Controllers work on these same lists through view(), so a test that assigns or notifies one
    // of them after construction drives the controller's updates.
    OwnedViewerLists lists;
    int stockSyncs = 0;
    int boxSyncs = 0;
    int partyReloads = 0;
    QStringList routes;
    QVariant routeResult;

    // The callbacks capture this, so a Site must stay where it is and outlive each controller
    // built from its links; the tests declare the site first for that order of destruction. The
    // fakes finish without suspending, which lets a test read the counters with no event loop
    // running.
    ViewerLinks links()
    {
        ViewerLinks l;
        l.lists = lists.view();
        l.stockBalanceSynchronize = [this]() -> QCoro::Task<bool> {
            ++stockSyncs;
            co_return true;
        };
        l.boxesSynchronize = [this]() -> QCoro::Task<bool> {
            ++boxSyncs;
            co_return true;
        };
        l.reloadParties = [this] { ++partyReloads; };
        l.openRoute = [this](QString route, RouteArgs) -> QCoro::Task<QVariant> {
            routes.append(route);
            co_return routeResult;
        };
        return l;
    }
};

// The texts of the shown rows, in order.
std::vector<QStringList> shownTexts(vw::AppTableController &table)
{
    std::vector<QStringList> out;
    for (const vw::TableRow &row : table.rows()) {
        QStringList texts;
        for (const vw::TableCell &cell : row.elements)
            texts.append(cell.stringView());
        out.push_back(texts);
    }
    return out;
}

// Texts of one column from top to bottom. The position is zero-based and follows the layout in
// use: in the stock picker the leading button column moves the data cells by one.
QStringList column(vw::AppTableController &table, int position)
{
    QStringList out;
    for (const vw::TableRow &row : table.rows())
        out.append(row.cell(std::size_t(position)).stringView());
    return out;
}

// ---- shared texts and the sort key

TEST(ViewerTexts, cellTexts)
{
    using namespace std::chrono;
    EXPECT_EQ(cell_text::timeOfDay(hours(8)), u"08:00:00"_s);
    EXPECT_EQ(cell_text::timeOfDay(hours(23) + minutes(30)), u"23:30:00"_s);
    EXPECT_EQ(cell_text::timeOfDay(hours(20) + seconds(5) + milliseconds(900)), u"20:00:05"_s) << "no fractions";
    EXPECT_EQ(cell_text::real(12.0), u"12.0"_s);
    EXPECT_EQ(cell_text::real(12.25), u"12.25"_s);
    EXPECT_EQ(cell_text::real(std::nullopt), QString());
    // Halves go away from zero in both directions: 2.5 gives 3 and -2.5 gives -3, where rounding
    // to even would give 2 and -2.
    const std::pair<double, QString> rounding[] = {{2.5, u"3"_s}, {2.4, u"2"_s}, {-2.5, u"-3"_s}, {80.4, u"80"_s}, {0.5, u"1"_s}};
    for (const auto &[value, text] : rounding)
        EXPECT_EQ(cell_text::rounded(value), text) << value;
}

TEST(ViewerTexts, sortKeyTapsAndIcons)
{
    struct Case {
        int key, column, after;
    };
    // A key holds the one-based column in its size and the direction in its sign: positive is
    // descending, negative ascending. Tapping the column equal to the key negates it, 3 to -3;
    // otherwise the tapped column itself becomes the key, so -3 goes back to 3 and a tap on 2
    // gives 2.
    const Case taps[] = {{1, 1, -1}, {-1, 1, 1}, {1, 3, 3}, {3, 3, -3}, {-3, 3, 3}, {-3, 2, 2}, {2, -2, -2}};
    for (const Case &c : taps)
        EXPECT_EQ(sort_key::tapped(c.key, c.column), c.after) << c.key << " tap " << c.column;
    EXPECT_EQ(sort_key::icon(-3, 3), vw::Icon::ArrowDropUp);
    EXPECT_EQ(sort_key::icon(3, 3), vw::Icon::ArrowDropDown);
    EXPECT_EQ(sort_key::icon(3, 2), vw::Icon::UnfoldMore);
}

TEST(ViewerTexts, idIndexRebuildsOnlyAfterItsOwnListChanged)
{
    ObsList<StoreModel> stores;
    stores.assign({StoreModel{.id = 5, .stNum = u"first"_s}, StoreModel{.id = 5, .stNum = u"second"_s}});
    IdIndex<StoreModel> index(&stores);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(index.find(5)->stNum, u"first"_s) << "the first element with the id";
    // Three lookups share one build; the assignment made before the index was created adds none.
    EXPECT_EQ(index.builds(), 1);
    EXPECT_EQ(index.find(std::optional<qint64>()), nullptr);
    stores.assign({StoreModel{.id = 6, .stNum = u"other"_s}});
    EXPECT_EQ(index.find(5), nullptr);
    EXPECT_EQ(index.find(6)->stNum, u"other"_s);
    EXPECT_EQ(index.builds(), 2);
}

// ---- collections

TEST(CollectionsViewer, tablesOfTheCollections)
{
    Site site;
    site.lists.workShiftList.assign({WorkShiftModel{.shiftNumb = 1,
                                                     .timefrom = std::chrono::hours(8),
                                                     .timeto = std::chrono::hours(20),
                                                     .signNight = false},
                                      WorkShiftModel{.shiftNumb = 2,
                                                     .timefrom = std::chrono::hours(20),
                                                     .timeto = std::chrono::hours(8),
                                                     .signNight = true}});
    site.lists.allTechList.assign({TechModel{.id = 1, .techModelName = u"КамАЗ"_s, .harvbunkVol = 12.0},
                                   TechModel{.id = 2, .techModelName = u"Нива"_s}});
    site.lists.agnList.assign({AgnlistModel{.id = 7, .agnName = u"Агро"_s}});
    site.lists.fondList.assign({FondModel{.id = 3, .fndName = u"Семенной"_s}});
    // The second party points to agent 99, which agnList does not have, and carries number 0; both
    // cells come out empty. The unsent party has number -1 and no fund.
    site.lists.partyList.assign({PartyModel{.id = 1, .numb = 15, .incomeDate = DateTime::fromParts(2026, 8, 1), .agn = 7, .fond = 3},
                                 PartyModel{.id = 2, .numb = 0, .incomeDate = DateTime::fromParts(2026, 8, 5), .agn = 99, .fond = 3}});
    site.lists.unsentNewPartyList.assign({PartyModel{.id = 40, .numb = -1, .incomeDate = DateTime::fromParts(2026, 9, 2), .agn = 7}});
    site.lists.driverList.assign({DriverModel{.id = 1, .driverfio = u"Петров"_s, .licDate = DateTime::fromParts(2030, 1, 2)}});
    site.lists.unsentNewDriverList.assign({DriverModel{.id = 9, .driverfio = u"Новый"_s}});
    site.lists.storeList.assign({StoreModel{.id = 1, .signLock = true, .techId = 1, .stNum = u"12"_s},
                                 StoreModel{.id = 2, .techId = 77, .stNum = u"13"_s}});
    CollectionsController c(site.links());
    // Sections are found by position: 4 holds shifts, 5 vehicles and 6 drivers, and the next test
    // reads stores at 9. Putting a new section among them shifts these numbers.
    const auto rows = [&c](int section) { return c.sections()[std::size_t(section)].rows(); };
    ASSERT_EQ(c.sections().size(), 14u);

    EXPECT_EQ(rows(4), (std::vector<QStringList>{{u"1"_s, u"08:00:00"_s, u"20:00:00"_s, QString()},
                                                 {u"2"_s, u"20:00:00"_s, u"08:00:00"_s, kTick}}));
    EXPECT_EQ(rows(5)[0][5], u"12.0"_s) << "bunker 12";
    EXPECT_EQ(rows(5)[1][5], QString()) << "no bunker";
    EXPECT_EQ(rows(6), (std::vector<QStringList>{
                           {u"Петров"_s, {}, {}, {}, u"02.01.2030"_s, {}, {}},
                           {u"Новый"_s, {}, {}, {}, {}, {}, kTick},
                       })) << "unsent drivers last, local";
    EXPECT_EQ(c.partyRows.value(), (std::vector<QStringList>{
                                       {u"15"_s, u"01.08.2026"_s, u"Агро"_s, u"Семенной"_s, {}},
                                       {QString(), u"05.08.2026"_s, QString(), u"Семенной"_s, {}},
                                       {QString(), u"02.09.2026"_s, u"Агро"_s, QString(), kTick},
                                   })) << "a party numbered 0 or less shows no number; unsent parties last";
    EXPECT_EQ(c.storeRows.value(), (std::vector<QStringList>{{u"КамАЗ"_s, u"12"_s, kTick}, {QString(), u"13"_s, QString()}}));
}

TEST(CollectionsViewer, derivedRowsFollowTheirOwnListOnlyOneRowPerElement)
{
    Site site;
    site.lists.allTechList.assign({TechModel{.id = 1, .techModelName = u"КамАЗ"_s}});
    site.lists.storeList.assign({StoreModel{.id = 1, .techId = 1, .stNum = u"1"_s}});
    CollectionsController c(site.links());
    // A vehicles' reload alone keeps the store rows as they were.
    site.lists.allTechList.assign({TechModel{.id = 1, .techModelName = u"МАЗ"_s}});
    EXPECT_EQ(c.storeRows.value(), (std::vector<QStringList>{{u"КамАЗ"_s, u"1"_s, QString()}}));
    // Every store has its own row with its own lock, whatever the list's length.
    site.lists.storeList.assign({StoreModel{.id = 1, .techId = 1, .stNum = u"1"_s},
                                 StoreModel{.id = 2, .signLock = true, .stNum = u"2"_s},
                                 StoreModel{.id = 3, .stNum = u"3"_s}});
    // Rebuilding the stores picks up the vehicle's name as it is now, so the earlier reload shows
    // only at this point: КамАЗ becomes МАЗ.
    EXPECT_EQ(c.storeRows.value(), (std::vector<QStringList>{
                                       {u"МАЗ"_s, u"1"_s, QString()}, {QString(), u"2"_s, kTick}, {QString(), u"3"_s, QString()}}));
    const std::vector<QStringList> shown = c.sections()[9].rows();
    EXPECT_EQ(shown.size(), 3u);
    site.lists.storeList.clear();
    EXPECT_TRUE(c.sections()[9].rows().empty());
}

TEST(CollectionsViewer, newPartyRouteReloadsPartiesOnlyForASavedParty)
{
    struct Case {
        QVariant result;
        int reloads;
    };
    // The type of the result decides, not just its presence: an integer, as qint64 or int, counts
    // as a saved party's id, while an invalid QVariant and the text "41" do not.
    const Case cases[] = {{QVariant::fromValue(qint64(41)), 1}, {QVariant(41), 1}, {QVariant(), 0}, {QVariant(u"41"_s), 0}};
    for (const Case &k : cases) {
        Site site;
        site.routeResult = k.result;
        CollectionsController c(site.links());
        bool done = false;
        // References come in as parameters because the lambda is a temporary: captures would die
        // with it at the end of the statement, while parameters live in the coroutine's frame.
        auto task = [](CollectionsController &c, bool &done) -> QCoro::Task<> {
            co_await c.onCreatePartyButtonPressed();
            done = true;
        }(c, done);
        ASSERT_TRUE(done);
        EXPECT_EQ(site.routes, QStringList{u"/docs_concrete_new_party"_s});
        EXPECT_EQ(site.partyReloads, k.reloads) << k.result.typeName();
    }
}

// ---- stock balance

StockRemainderModel remainder(qint64 store, std::optional<qint64> cell, qint64 material, double value, qint64 fond = 1,
                              qint64 agn = 1)
{
    // The defaults put rows in fund 1 and agent 1, so two calls that agree on store and material
    // fall into one group unless a fund or agent is given. A cell of nullopt means stock outside
    // the cells.
    return StockRemainderModel{.storeId = store, .cellId = cell, .materialId = material, .partyFondId = fond,
                               .partyAgnId = agn, .value = value};
}

struct StockSite : Site {
    StockSite()
    {
        lists.storeList.assign({StoreModel{.id = 1, .stNum = u"С-1"_s}, StoreModel{.id = 2, .stNum = u"С-2"_s},
                                StoreModel{.id = 3, .stNum = u"С-3"_s}});
        lists.materialList.assign({MaterialModel{.id = 10, .matname = u"Пшеница"_s, .cropId = 100},
                                   MaterialModel{.id = 11, .matname = u"Ячмень"_s, .cropId = 101}});
        lists.cropList.assign({CropModel{.id = 100, .name = u"Зерновые"_s}, CropModel{.id = 101, .name = u"Ячмень яр."_s}});
        // The names do not follow the ids: descending by name gives funds 3, 1, 2, while by id it
        // would be 3, 2, 1. A sort on the wrong field therefore shows.
        lists.fondList.assign({FondModel{.id = 1, .fndName = u"Б"_s}, FondModel{.id = 2, .fndName = u"А"_s},
                               FondModel{.id = 3, .fndName = u"В"_s}});
        lists.agnList.assign({AgnlistModel{.id = 1, .agnName = u"Своя"_s}});
        lists.storeplaceList.assign({StoreplaceModel{.id = 501, .parentId = 1, .num = 4},
                                     StoreplaceModel{.id = 502, .parentId = 1, .num = 5}});
        // Store 1 sums to 50 + 120 + 30.4 + 7 = 207.4. Its cells hold 80.4 and its first row
        // without a cell holds 120, so the total, the figure outside cells and the cell sum all
        // differ.
        lists.stockRemainderList.assign({
            remainder(1, 501, 10, 50),            // cell row before the representative
            remainder(1, std::nullopt, 10, 120),  // the representative
            remainder(1, 502, 10, 30.4),
            remainder(2, 501, 11, 2.5, 2),        // cells only
            remainder(3, std::nullopt, 10, 150, 3),
            remainder(1, std::nullopt, 10, 7),    // a second row without a cell: counts only in the total
        });
    }
};

TEST(StockBalanceViewer, groupsAndTheirRemainders)
{
    StockSite site;
    Obs<int> key{1};
    // The key is lent by pointer: it must outlive the controller, which reads its order from it
    // and writes taps back.
    StockBalanceController c({.links = site.links(), .sortKey = &key});
    ASSERT_EQ(c.groups().size(), 3u);
    // Key 1: stores descending.
    EXPECT_EQ(shownTexts(c.table()), (std::vector<QStringList>{
                                         {{}, u"С-3"_s, u"Пшеница"_s, u"В"_s, u"Своя"_s, u"150"_s, {}},
                                         {{}, u"С-2"_s, u"Ячмень"_s, u"А"_s, u"Своя"_s, u"0 +(3)"_s, {}},
                                         {{}, u"С-1"_s, u"Пшеница"_s, u"Б"_s, u"Своя"_s, u"120 +(80)"_s, {}},
                                     }));
    // Groups stand in the order of the table's rows, so with stores descending index 2 is store 1.
    // Its remainder text reads "120 +(80)": the representative's 120, then the cells' 50 + 30.4
    // rounded.
    const StockGroup &full = c.groups()[2];
    EXPECT_FALSE(full.representative.cellId);
    EXPECT_EQ(full.representative.value, 120);
    EXPECT_EQ(c.outsideCellsCaption(full), u"Остаток вне ячеек: 120"_s);
    // Includes the second row without a cell, 7, which neither the caption nor the "120 +(80)"
    // text shows. The comparison allows for binary rounding in the sum of decimals.
    EXPECT_DOUBLE_EQ(full.total, 207.4);
    const StockGroup &cellsOnly = c.groups()[1];
    // With nothing outside the cells a cell row has to represent the group, and then there is no
    // caption; the table shows 0 for the outside part and 2.5 rounded to 3.
    EXPECT_EQ(cellsOnly.representative.cellId, 501);
    EXPECT_EQ(c.outsideCellsCaption(cellsOnly), std::nullopt);
    // The cell's number comes from the store place: id 502 has num 5.
    EXPECT_EQ(c.cellNumber(full.cellRows[1]), u"5"_s);
    EXPECT_EQ(site.stockSyncs, 1) << "one synchronisation per opening";
    // A notification must not start another synchronisation, or a synchronisation that updates
    // this list would set off the next one without end.
    site.lists.stockRemainderList.notify();
    EXPECT_EQ(site.stockSyncs, 1);
}

TEST(StockBalanceViewer, sortTapsShareTheBrowsersKey)
{
    StockSite site;
    Obs<int> key{1};
    StockBalanceController c({.links = site.links(), .sortKey = &key});
    struct Case {
        int tap;
        int key;
        int column;
        QStringList texts;
    };
    // The taps build on each other: each starts from the key the row before left, so the rows
    // cannot be reordered. The start key is 1, hence the first tap on 1 flips it to -1.
    const Case taps[] = {
        {1, -1, 1, {u"С-1"_s, u"С-2"_s, u"С-3"_s}},
        // By the position's total (207.4, 150, 2.5), not by the row outside cells (120, 150).
        {5, 5, 1, {u"С-1"_s, u"С-3"_s, u"С-2"_s}},
        {5, -5, 1, {u"С-2"_s, u"С-3"_s, u"С-1"_s}},
        {3, 3, 3, {u"В"_s, u"Б"_s, u"А"_s}},
        {3, -3, 3, {u"А"_s, u"Б"_s, u"В"_s}},
        {2, 2, 2, {u"Ячмень"_s, u"Пшеница"_s, u"Пшеница"_s}},
    };
    for (const Case &k : taps) {
        c.onSortTap(k.tap);
        EXPECT_EQ(key.value(), k.key) << "tap " << k.tap;
        EXPECT_EQ(column(c.table(), k.column), k.texts) << "tap " << k.tap;
    }
    // The switch's value and the tap handler are separate steps: the value is set first, and the
    // handler then acts on it.
    c.materialOrCropSwitch.set(1);
    c.onMaterialOrCropSwitchTap();
    EXPECT_EQ(column(c.table(), 2), (QStringList{u"Ячмень яр."_s, u"Зерновые"_s, u"Зерновые"_s}))
        << "crops shown, still ordered by material";
    // A second controller on the same key opens with the last order, material descending; barley
    // comes first and lies in store 2 alone.
    StockBalanceController again({.links = site.links(), .sortKey = &key});
    EXPECT_EQ(column(again.table(), 1).front(), u"С-2"_s) << "the key outlives the list";
}

TEST(StockBalanceViewer, picksOfGroupsAndCells)
{
    StockSite site;
    std::vector<StockRemainderModel> picked;
    // Giving onItemSelected turns the list into a picker. The material filter is a preset for the
    // table's own filter and does not narrow the groups: three of them remain.
    StockBalanceController c({.links = site.links(),
                              .materialIdFilter = 10,
                              .onItemSelected = [&picked](const StockRemainderModel &r) { picked.push_back(r); }});
    int buttons = 0;
    // The factory's control returns a null widget, so no QWidget is made under QCoreApplication,
    // where creating one is not possible.
    c.setCellControls({.selectButton = [&buttons](const StockRemainderModel &) -> vw::CellControl {
        ++buttons;
        return [] { return static_cast<QWidget *>(nullptr); };
    }});
    // Picker rows lead with the button column: only rows outside cells carry one.
    QList<bool> hasButton;
    for (const vw::TableRow &row : c.table().rows())
        hasButton.append(row.cell(0).isControl());
    // Rows run from store 3 down to store 1; store 2 has stock in cells alone, so its row gets no
    // button.
    EXPECT_EQ(hasButton, (QList<bool>{true, false, true}));
    EXPECT_EQ(c.tableColumns().size(), 8u);
    const StockGroup &full = c.groups()[2];
    c.onItemSelected(full.representative);
    const std::vector<StockRemainderModel> cells = c.subRows(full);
    c.onItemSelected(cells[1]);
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_FALSE(picked[0].cellId);
    EXPECT_EQ(picked[0].value, 120);
    EXPECT_EQ(picked[1].cellId, 502);
    EXPECT_EQ(picked[1].value, 30.4);
    // The material preset: "contains" on the material column.
    const auto *condition = c.table().filterValues().find(2);
    // Two checks in one: the lookup may find no entry, and the entry may hold no condition; both
    // must pass before the double dereference below.
    ASSERT_TRUE(condition && *condition);
    EXPECT_EQ((*condition)->valueText(), u"Пшеница"_s);
    EXPECT_EQ(c.materialOrCropSwitch.value(), 0);
}

TEST(StockBalanceViewer, cropPresetShowsCrops)
{
    StockSite site;
    // The crop preset wins over the material one: material 10 is wheat, yet the switch stands at
    // crops and the filter keeps barley, crop 101.
    StockBalanceController c({.links = site.links(),
                              .materialIdFilter = 10,
                              .cropIdFilter = 101,
                              .partyFondIdFilter = 999,
                              .onItemSelected = [](const StockRemainderModel &) {}});
    EXPECT_EQ(c.materialOrCropSwitch.value(), 1);
    // The presets are put to work on the table in this order: attach, pass in the columns, then
    // filter.
    c.table().attach({});
    c.table().filterNamesRefresh(c.tableColumns());
    c.table().onFilter();
    ASSERT_EQ(c.table().filteredCount(), 1u);
    // Cell 3, not 2 as in the browser's table: the picker's button column comes first.
    EXPECT_EQ(c.table().filteredRow(0).cell(3).stringView(), u"Ячмень яр."_s);
    EXPECT_FALSE(c.table().filterValues().find(4)) << "an unknown fund sets no condition";
}

TEST(StockBalancePicker, closesWithThePickedRowOrNothing)
{
    StockSite site;
    std::vector<QVariant> closed;
    // The arguments arrive by name inside QVariants, with ids stored as qint64. The page closes
    // through the callback, which the test uses to count and keep the results.
    StockBalancePageController page(site.links(), RouteArgs({{u"cropIdFilter"_s, QVariant::fromValue(qint64(100))}}), nullptr,
                                    [&closed](QVariant v) { closed.push_back(v); });
    EXPECT_TRUE(page.list().isPicker());
    EXPECT_EQ(page.list().materialOrCropSwitch.value(), 1);
    page.list().onItemSelected(page.list().groups()[0].representative);
    ASSERT_EQ(closed.size(), 1u);
    // The type is checked before value<>(), which would give a default-made object for a variant
    // it cannot convert.
    ASSERT_EQ(closed[0].metaType(), QMetaType::fromType<StockRemainderModel>());
    EXPECT_EQ(closed[0].value<StockRemainderModel>().storeId, 3);
}

// ---- boxes

struct BoxSite : Site {
    // Each box covers another case of the look-ups: box 7 finds its lot and plan, box 3 has lot 31
    // whose field 6 has no plan, box 5 names lot 99, which is not listed, and box 9 has agent 8,
    // which is not listed either.
    BoxSite()
    {
        lists.storeList.assign({StoreModel{.id = 1, .stNum = u"12"_s}, StoreModel{.id = 2, .stNum = u"121"_s}});
        lists.harvLotList.assign({HarvLotModel{.id = 30, .fieldId = 5, .number = 17}, HarvLotModel{.id = 31, .fieldId = 6, .number = 18}});
        lists.harvPlanList.assign({HarvPlanModel{.id = 1, .fieldId = 5, .fieldNum = u"П-5"_s, .deptName = u"Отд. 1"_s}});
        lists.agnList.assign({AgnlistModel{.id = 7, .agnName = u"Агро"_s}});
        lists.fondList.assign({FondModel{.id = 4, .fndName = u"Товарный"_s}});
        lists.boxList.assign({box(7, 1, 30, 12.5), box(3, 2, 31, 4), box(5, 1, 99, 1), box(9, 1, 30, 2, 8)});
    }
    // The id is ten times the number, so code that mixed them up would return 70 where 7 is
    // expected. Being static, it lets a test make a box without a second site.
    static BoxModel box(qint64 number, qint64 store, qint64 lot, double weight, qint64 agn = 7)
    {
        return BoxModel{.id = number * 10, .number = number, .weight = weight,
                        .bruttoDate = DateTime::fromParts(2026, 12, 17, 9, 5, 7), .storageId = store, .harvLotId = lot,
                        .agnId = agn, .fondId = 4};
    }
};

TEST(BoxListViewer, rowsOfTheBrowserSection)
{
    BoxSite site;
    BoxListController c({.links = site.links()});
    EXPECT_EQ(site.boxSyncs, 1);
    EXPECT_FALSE(c.isSelectable());
    ASSERT_EQ(c.table().rows().size(), 4u);
    EXPECT_FALSE(bool(c.table().rows()[0].onRowTap)) << "the section's rows do not tap";
    // The lot cell is joined from two lists: lot 30 has number 17 and field 5, and the plan for
    // field 5 gives "П-5" and "Отд. 1". The weight takes two decimals, 12.5 to "12.50".
    EXPECT_EQ(c.rowTexts(c.shown()[0]),
              (QStringList{u"7"_s, u"12"_s, QString(), u"Товарный"_s, u"17 (П-5 «Отд. 1»)"_s, u"12.50"_s, u"17.12.2026 09:05:07"_s}));
    EXPECT_EQ(c.rowTexts(c.shown()[1])[4], u"18"_s) << "a lot without a plan";
    EXPECT_EQ(c.rowTexts(c.shown()[2])[4], QString()) << "an unknown lot";
    // One column serves for both lot and agent. The switch changes its texts and also its config
    // id, 5 for agents and 8 for lots, so code that needs this column must take the id from the
    // current columns.
    c.onLotOrAgnSwitchTap(1);
    EXPECT_EQ(column(c.table(), 4), (QStringList{u"Агро"_s, u"Агро"_s, u"Агро"_s, QString()}));
    EXPECT_EQ(c.tableColumns()[4].config->id, 5);
    c.onLotOrAgnSwitchTap(0);
    EXPECT_EQ(c.tableColumns()[4].config->id, 8);
}

TEST(BoxListPicker, selectionOrderAndResults)
{
    struct Case {
        std::vector<qint64> taps;
        QList<qint64> result;
    };
    // A tap on a selected box takes it out, and a later tap puts it at the end: 7, 3, 7, 7 leaves
    // 3, 7. The result keeps the order of taps, not of the list, where 3 stands before 9.
    const Case cases[] = {{{7, 3, 7}, {3}}, {{7, 3, 7, 7}, {3, 7}}, {{}, {}}, {{9, 3}, {9, 3}}};
    for (const Case &k : cases) {
        BoxSite site;
        std::vector<QVariant> closed;
        BoxListPageController page(site.links(), RouteArgs(), [&closed](QVariant v) { closed.push_back(v); });
        for (const qint64 number : k.taps) {
            const auto &shown = page.list().shown();
            const auto it = std::find_if(shown.begin(), shown.end(), [number](const BoxModel &b) { return b.number == number; });
            ASSERT_NE(it, shown.end());
            // Rows and shown boxes share their positions, so the box's index also finds its row.
            // The rows are asked for again on each tap, since a tap changes them.
            page.list().table().rows()[std::size_t(it - shown.begin())].onRowTap();
        }
        page.onApplyTap();
        ASSERT_EQ(closed.size(), 1u);
        ASSERT_EQ(closed[0].metaType(), QMetaType::fromType<QList<qint64>>()) << "accepting nothing gives an empty list";
        EXPECT_EQ(closed[0].value<QList<qint64>>(), k.result);
    }
    BoxSite site;
    std::vector<QVariant> closed;
    BoxListPageController page(site.links(), RouteArgs(), [&closed](QVariant v) { closed.push_back(v); });
    // A box is selected before cancelling, so an invalid result proves that the selection was
    // dropped, not that it was empty.
    page.list().onRowTap(page.list().shown()[0], 0);
    page.onCancelTap();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_FALSE(closed[0].isValid()) << "cancel gives none";
}

TEST(BoxListPicker, selectedRowsAreMarked)
{
    BoxSite site;
    BoxListPageController page(site.links(), RouteArgs(), [](QVariant) {});
    page.list().setSelectionColors(Qt::blue, Qt::gray);
    page.list().onRowTap(page.list().shown()[1], 1);
    const auto &rows = page.list().table().rows();
    EXPECT_EQ(rows[1].actionIcon, vw::Icon::Check);
    EXPECT_EQ(rows[1].actionIconColor, QColor(Qt::blue));
    EXPECT_EQ(rows[1].backgroundColor, QColor(Qt::gray));
    EXPECT_EQ(rows[0].actionIcon, vw::Icon::Circle);
    EXPECT_FALSE(rows[0].backgroundColor);
    EXPECT_EQ(page.selection(), QList<qint64>{3});
    // A refresh keeps the selection highlighted.
    site.lists.boxList.notify();
    EXPECT_EQ(page.list().table().rows()[1].actionIcon, vw::Icon::Check);
}

TEST(BoxListPicker, filtersTitleAndCaption)
{
    BoxSite site;
    // Agent 7 and lot 30 are known; fund 99 is not, yet still filters.
    BoxListPageController page(site.links(),
                               RouteArgs({{u"partyAgnId"_s, QVariant::fromValue(qint64(7))},
                                          {u"lotId"_s, QVariant::fromValue(qint64(30))},
                                          {u"partyFondId"_s, QVariant::fromValue(qint64(99))}}),
                               [](QVariant) {});
    EXPECT_EQ(page.title(), u"Ящики с лота №17 для Агро"_s);
    EXPECT_TRUE(page.list().shown().empty()) << "a fund the session lacks still narrows the list";

    BoxListPageController known(site.links(),
                                RouteArgs({{u"partyAgnId"_s, QVariant::fromValue(qint64(7))},
                                           {u"partyFondId"_s, QVariant::fromValue(qint64(4))},
                                           {u"excludeNumbers"_s, QVariant::fromValue(QList<qint64>{3})}}),
                                [](QVariant) {});
    EXPECT_EQ(known.title(), u"Ящики (Товарный) для Агро"_s);
    std::vector<qint64> numbers;
    for (const BoxModel &b : known.list().shown())
        numbers.push_back(b.number);
    // Agent 7 leaves out box 9 and the exclusion removes box 3; the rest keep the order of the
    // stock list.
    EXPECT_EQ(numbers, (std::vector<qint64>{7, 5}));

    const std::pair<int, QString> captions[] = {{0, QString()},
                                                {1, u"(Исключён 1 ящик.)"_s},
                                                {2, u"(Исключено 2 ящика.)"_s},
                                                {4, u"(Исключено 4 ящика.)"_s},
                                                {5, u"(Исключено 5 ящиков.)"_s},
                                                {21, u"(Исключено 21 ящиков.)"_s}};
    for (const auto &[count, caption] : captions)
        EXPECT_EQ(excludedCaption(QList<qint64>(count, 1)), caption) << count;
    EXPECT_EQ(excludedCaption(std::nullopt), QString());
}

TEST(BoxListPicker, storePresetKeepsThatStoreOnly)
{
    BoxSite site;
    BoxListPageController page(site.links(), RouteArgs({{u"storeIdFilter"_s, QVariant::fromValue(qint64(1))}}),
                               [](QVariant) {});
    vw::AppTableController &table = page.list().table();
    table.attach({});
    table.filterNamesRefresh(page.list().tableColumns());
    table.onFilter();
    QStringList stores;
    for (std::size_t i = 0; i < table.filteredCount(); ++i)
        stores.append(table.filteredRow(i).cell(1).stringView());
    // Boxes 7, 5 and 9 lie in store 1. Its number "12" is also part of "121", so a "contains"
    // condition like the material preset's would let box 3 through.
    EXPECT_EQ(stores, (QStringList{u"12"_s, u"12"_s, u"12"_s})) << "store 12 does not keep store 121";

    BoxListController section({.links = site.links(), .storeIdFilter = 1});
    EXPECT_FALSE(section.table().filterValues().find(2)) << "no preset without a selection";
}

TEST(BoxListPicker, acceptLeavesOutBoxesNoLongerListed)
{
    BoxSite site;
    std::vector<QVariant> closed;
    BoxListPageController page(site.links(), RouteArgs(), [&closed](QVariant v) { closed.push_back(v); });
    page.list().onRowTap(page.list().shown()[0], 0);   // 7
    page.list().onRowTap(page.list().shown()[1], 1);   // 3
    site.lists.boxList.assign({BoxSite::box(3, 2, 31, 4)});   // box 7 left the stock
    // The selection is not trimmed when the stock changes; number 7 stays in it until accepting
    // compares it with the current list.
    EXPECT_EQ(page.selection(), (QList<qint64>{7, 3}));
    page.onApplyTap();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].value<QList<qint64>>(), QList<qint64>{3});
}

// ---- harvest lots, plans, sorts

TEST(LotViewer, sortsByDateThenByTaps)
{
    Site site;
    site.lists.harvLotList.assign({HarvLotModel{.id = 1, .harvDate = DateTime::fromParts(2026, 8, 3), .number = 2},
                                   HarvLotModel{.id = 2, .harvDate = DateTime::fromParts(2026, 8, 1), .number = 9},
                                   HarvLotModel{.id = 3, .harvDate = DateTime::fromParts(2026, 8, 2), .number = 5}});
    HarvLotViewerController c(site.lists.view());
    EXPECT_EQ(c.sortKey().value(), -3);
    struct Case {
        int tap;
        int key;
        QStringList ids;
    };
    // The first row has tap 0 and checks the opening state. The lots have numbers 2, 9 and 5, so
    // key 2, descending, gives ids 2, 3, 1, the same as by date ascending; the key comparison is
    // what tells these two steps apart.
    const Case steps[] = {{0, -3, {u"2"_s, u"3"_s, u"1"_s}},
                          {2, 2, {u"2"_s, u"3"_s, u"1"_s}},
                          {2, -2, {u"1"_s, u"3"_s, u"2"_s}},
                          {3, 3, {u"1"_s, u"3"_s, u"2"_s}}};
    for (const Case &k : steps) {
        if (k.tap)
            c.onSortTap(k.tap);
        EXPECT_EQ(c.sortKey().value(), k.key);
        EXPECT_EQ(column(c.table(), 0), k.ids) << "tap " << k.tap;
    }
    // Keys count columns from 1 and tableColumns() from 0, so key 3 puts its arrow at index 2.
    EXPECT_EQ(c.tableColumns()[2].suffixIcon, vw::Icon::ArrowDropDown);
    EXPECT_EQ(c.tableColumns()[1].suffixIcon, vw::Icon::UnfoldMore);
    // A reload keeps the sort.
    site.lists.harvLotList.append(HarvLotModel{.id = 4, .harvDate = DateTime::fromParts(2026, 9, 1)});
    // Lot 4 was appended last but has the latest date, so under key 3, date descending, it moves
    // to the front.
    EXPECT_EQ(column(c.table(), 0).front(), u"4"_s);
}

TEST(LotViewer, informationEntries)
{
    Site site;
    site.lists.materialList.assign({MaterialModel{.id = 10, .materialGrp = 70, .matname = u"Пшеница"_s, .cropId = 100, .isFromField = false}});
    site.lists.matGroupList.assign({MatGroupModel{.id = 70, .name = u"Зерно"_s}});
    site.lists.harvPlanList.assign({HarvPlanModel{.id = 1, .fieldId = 5, .fieldNum = u"П-5"_s}});
    HarvLotViewerController c(site.lists.view());
    std::vector<InfoSheet> shown;
    c.showInfo = [&shown](InfoSheet s) { shown.push_back(std::move(s)); };
    // The lots arrive after the controller was built, so this assignment must reach it and give it
    // a row with a working tap.
    site.lists.harvLotList.assign({HarvLotModel{.id = 1234, .materialId = 10, .sortId = 9, .navCode = u"N-1"_s, .fieldId = 5,
                                                .harvDate = DateTime::fromParts(2026, 8, 3), .number = 17}});
    c.table().rows()[0].onRowTap();
    ASSERT_EQ(shown.size(), 1u);
    const InfoSheet &s = shown[0];
    EXPECT_EQ(s.title, u"Lot"_s);
    // Fixes the count before the lines are indexed. A line for an absent description is left out
    // rather than shown empty, so positions depend on the data.
    ASSERT_EQ(s.lines.size(), 7u) << "no description, a sort";
    EXPECT_EQ(s.lines[0], InfoLine::value(u"ID: "_s, u"1234"_s));
    const InfoLine &field = s.lines[3];
    ASSERT_EQ(field.children.size(), 3u);
    const InfoLine &dept = field.children[2];
    EXPECT_EQ(dept.children[0], InfoLine::value(u"ID: "_s, u"No data!"_s, true));
    EXPECT_EQ(dept.children[1], InfoLine::value(u"Name: "_s, u"No data!"_s, true));
    const InfoLine &nomenclature = s.lines[4];
    EXPECT_EQ(nomenclature.children[1], InfoLine::value(u"From field: "_s, u"NO!"_s, true));
    // Crop 100 is known by id but has no entry in the list: the id is shown and "Not found!"
    // follows. That differs from "No data!", where there is no value to look up.
    EXPECT_EQ(nomenclature.children[3].children, (std::vector<InfoLine>{InfoLine::value(u"ID: "_s, u"100"_s), InfoLine::notFound()}));
    EXPECT_EQ(nomenclature.children[4].children[2], InfoLine::value(u"KS ID: "_s, u"No data!"_s, true));
    EXPECT_EQ(s.lines[5].children, (std::vector<InfoLine>{InfoLine::value(u"ID: "_s, u"9"_s), InfoLine::notFound()}));
    EXPECT_EQ(InfoLine::notFound().text, u"Not found!"_s);
    EXPECT_TRUE(InfoLine::notFound().red);
    EXPECT_EQ(s.lines[6], InfoLine::value(u"Nav: "_s, u"N-1"_s));
}

TEST(PlanViewer, sortsAndUnknownsInRed)
{
    Site site;
    site.lists.cropList.assign({CropModel{.id = 100, .name = u"Пшеница"_s}});
    site.lists.harvPlanList.assign({HarvPlanModel{.id = 1, .fieldNum = u"1"_s, .cropZsk = 100, .harvMaterial = 55},
                                    HarvPlanModel{.id = 3, .fieldNum = u"3"_s},
                                    HarvPlanModel{.id = 2, .fieldNum = u"2"_s, .cropZsk = 100}});
    HarvPlanViewerController c(site.lists.view());
    EXPECT_EQ(column(c.table(), 0), (QStringList{u"3"_s, u"2"_s, u"1"_s}));
    // Two taps: the first sorts column 4 descending, the second turns it to ascending, which puts
    // the empty crop in front.
    c.onSortTap(4);
    c.onSortTap(4);
    EXPECT_EQ(column(c.table(), 3), (QStringList{QString(), u"Пшеница"_s, u"Пшеница"_s})) << "no crop sorts first ascending";
    const InfoSheet s = c.info(site.lists.harvPlanList.at(0));
    EXPECT_EQ(s.title, u"План уборки"_s);
    const InfoLine &nomenclature = s.lines[4];
    // Material 55 is not listed. Here the id itself turns red and unknown details read
    // "Неизвестно", unlike the lots' sheet, which adds a "Not found!" line.
    EXPECT_EQ(nomenclature.children[0], InfoLine::value(u"ID: "_s, u"55"_s, true));
    EXPECT_EQ(nomenclature.children[1], InfoLine::value(u"Приходит с поля: "_s, u"Неизвестно"_s, true));
    EXPECT_EQ(nomenclature.children[3].children[1], InfoLine::value(u"KS ID: "_s, u"Неизвестно"_s, true));
    EXPECT_EQ(s.lines[3].children[1], InfoLine::value(u"Название: "_s, u"Пшеница"_s));
    EXPECT_EQ(s.lines[5], InfoLine::value(u"Департамент: "_s, u"Неизвестно"_s, true));
}

TEST(SortViewer, nullKsIdSortsAsZero)
{
    Site site;
    site.lists.materialSortList.assign({MaterialSortModel{.id = 1, .name = u"А"_s, .ksId = 5},
                                        MaterialSortModel{.id = 2, .name = u"Б"_s},
                                        MaterialSortModel{.id = 3, .name = u"В"_s, .ksId = -2}});
    MaterialSortViewerController c(site.lists.view());
    EXPECT_EQ(column(c.table(), 0), (QStringList{u"3"_s, u"2"_s, u"1"_s}));
    // Column 4 descending gives 5, none, -2. The absent KS ID is compared as 0 and so stands
    // between the two, not at an end as an absent crop does.
    c.onSortTap(4);
    EXPECT_EQ(column(c.table(), 0), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(column(c.table(), 3), (QStringList{u"5"_s, QString(), u"-2"_s}));
    const InfoSheet s = c.info(site.lists.materialSortList.at(1));
    EXPECT_EQ(s.lines[3], InfoLine::value(u"KS ID: "_s, u"Неизвестно"_s, true));
    EXPECT_EQ(s.lines[2].children[0], InfoLine::value(u"ID: "_s, u"Неизвестно"_s, true));
}

} // namespace
} // namespace vm
