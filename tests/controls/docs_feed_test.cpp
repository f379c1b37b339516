// The journals' side column without its window: which tables are shown, the
// labels and selections of their rows, what a tap hands back, and the
// reverse-weighing rows opening the dialog and passing its result on.

#include "controls_test_support.h"

#include "ui/widget/docs_feed/app_docs_feed_controller.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

using Section = AppDocsFeedController::Section;

// Names go in exactly as a user might have typed them, in odd case or empty; the tidy short form
// is expected from the controller, so "иВАНОВ иван петрович" has to come out as "Иванов И. П." and
// an empty name as "---".
DriverModel driver(qint64 id, const char *fio)
{
    DriverModel d;
    d.id = id;
    d.driverfio = QString::fromUtf8(fio);
    return d;
}

// Reads the labels with value(0), so a row without labels adds an empty string to the result
// instead of tripping an index check, and the comparison then shows where it stood.
QStringList firstLabels(const ObsList<FeedRow> &rows)
{
    QStringList out;
    for (const FeedRow &r : rows.value())
        out << r.labels.value(0);
    return out;
}

// One flag per row in the shown order. The tests compare the whole vector, which also catches a
// second row left selected by mistake.
std::vector<bool> selection(const ObsList<FeedRow> &rows)
{
    std::vector<bool> out;
    for (const FeedRow &r : rows.value())
        out.push_back(r.selected);
    return out;
}

// Takes the place of the reverse-weighing dialog. The setup is stored before the answer is
// returned, so a test can inspect what the dialog was opened with even when the answer is empty,
// which means cancelled. Setup and answer are taken by value and so belong to the coroutine; the
// vector is passed by pointer and must outlive it.
QCoro::Task<std::optional<ReverseWeighingResult>> dialogAnswer(std::vector<ReverseWeighingSetup> *opened,
                                                               ReverseWeighingSetup setup,
                                                               std::optional<ReverseWeighingResult> answer)
{
    opened->push_back(std::move(setup));
    co_return answer;
}

// The arguments of one call to the journal's handler. The field order matters, as handOn fills the
// struct by position: row id, row number, dialog result.
struct HandedOn {
    qint64 id, number;
    ReverseWeighingResult result;
};

// The journal's side of an accepted weighing. It finishes without waiting for anything, so the
// number of entries in the vector equals the number of times the controller passed a result on.
QCoro::Task<> handOn(std::vector<HandedOn> *calls, qint64 id, qint64 number, ReverseWeighingResult result)
{
    calls->push_back({id, number, result});
    co_return;
}

class DocsFeedTest : public ControlsTest {
protected:
    std::unique_ptr<AppDocsFeedController> feed(AppDocsFeedController::Setup setup)
    {
        // The lambda reads dialogResult when the dialog opens, not when the controller is built. A
        // test can therefore cancel the first opening and accept the second on the same controller
        // just by setting the member in between.
        auto opener = [this](ReverseWeighingSetup s) { return dialogAnswer(&opened, std::move(s), dialogResult); };
        return std::make_unique<AppDocsFeedController>(lists.view(), std::move(setup), opener);
    }

    ObsList<ProdOrderModel> orders;
    Obs<std::optional<ProdOrderModel>> selectedOrder;
    ObsList<DriverModel> drivers;
    ObsList<DriverModel> newDrivers;
    Obs<std::optional<DriverModel>> selectedDriver;
    Obs<std::optional<DriverModel>> selectedNewDriver;
    ObsList<DocFeedView> reverse;
    std::vector<ReverseWeighingSetup> opened;
    // Empty stands for a cancelled dialog, and that is how each test starts.
    std::optional<ReverseWeighingResult> dialogResult;
    std::vector<HandedOn> handedOn;
};

TEST_F(DocsFeedTest, tablesShownByTheListsGiven)
{
    EXPECT_TRUE(feed({})->sections().empty());
    EXPECT_EQ(feed({.reverseWeighingList = &reverse})->sections(), std::vector<Section>{Section::reverseWeighing});
    // Four lists give three tables: the new drivers share the drivers' table and do not bring a
    // section of their own. The sections come in a fixed order, with the reverse weighings last
    // here.
    EXPECT_EQ(feed({.prodOrderList = &orders, .driverList = &drivers, .newDriverList = &newDrivers,
                    .reverseWeighingList = &reverse})
                  ->sections(),
              (std::vector<Section>{Section::prodOrders, Section::drivers, Section::reverseWeighing}));
    ObsList<DreestrInmoveItemInfo> items;
    EXPECT_EQ(feed({.driverList = &drivers, .newDriverList = &newDrivers, .dreestrItemsList = &items})->sections(),
              (std::vector<Section>{Section::drivers, Section::dreestrItems}));
    EXPECT_EQ(AppDocsFeedController::head(Section::reverseWeighing).group, QStringLiteral("Обратные взвешивания"));
}

TEST_F(DocsFeedTest, prodOrderLabelsAndSelection)
{
    TechModel truck;
    truck.id = 1;
    truck.regnumb = QStringLiteral("А123ВС");
    lists.allTechList.assign({truck});
    StoreModel store;
    store.id = 2;
    store.stNum = QStringLiteral("3");
    lists.storeList.assign({store});
    CropModel wheat;
    wheat.id = 4;
    wheat.name = QStringLiteral("Пшеница");
    lists.cropList.assign({wheat});
    ProdOrderModel known{};
    known.id = 10;
    known.orderNum = 12;
    known.techId = 1;
    known.defProdStore = 2;
    known.cropId = 4;
    ProdOrderModel bare{};
    // This order names a truck and a crop that are in no reference list, and no store. Its label
    // must keep the fixed parts and leave the gaps empty: "№13: ", a line break, then the single
    // space that separates store and crop.
    bare.id = 11;
    bare.orderNum = 13;
    bare.techId = 99;
    bare.cropId = 99;
    orders.assign({known, bare});
    // An empty entry records a tap on "Показать всё", which hands back no order at all; a number
    // is the id of the order tapped.
    std::vector<std::optional<qint64>> taps;
    auto column = feed({.prodOrderList = &orders, .selectedProdOrder = &selectedOrder,
                        .onProdOrderTap = [&](std::optional<ProdOrderModel> o) {
                            taps.push_back(o ? std::optional(o->id) : std::nullopt);
                        }});

    EXPECT_EQ(firstLabels(column->prodOrderRows),
              (QStringList{QStringLiteral("Показать всё"), QStringLiteral("№12: А123ВС\r\n3 Пшеница"),
                           QStringLiteral("№13: \r\n ")}));
    // Nothing is chosen in selectedOrder yet, and an empty selection counts as "all", so the first
    // row carries the mark.
    EXPECT_EQ(selection(column->prodOrderRows), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(column->prodOrderRows.at(0).icon, FeedIcon::clear);
    EXPECT_EQ(column->prodOrderRows.at(1).icon, FeedIcon::none);

    // The journal's selection and its reference lists rebuild the rows.
    selectedOrder.set(bare);
    EXPECT_EQ(selection(column->prodOrderRows), (std::vector<bool>{false, false, true}));
    // Changing the local model is not enough, since the list holds its own copy. Assigning the
    // list again is what makes the controller rebuild the labels, and the crop part turns from
    // "Пшеница" to "Ячмень".
    wheat.name = QStringLiteral("Ячмень");
    lists.cropList.assign({wheat});
    EXPECT_EQ(column->prodOrderRows.at(1).labels.value(0), QStringLiteral("№12: А123ВС\r\n3 Ячмень"));

    column->prodOrderRows.at(0).onTap();
    column->prodOrderRows.at(2).onTap();
    EXPECT_EQ(taps, (std::vector<std::optional<qint64>>{std::nullopt, 11}));

    // Without a tap action the rows do nothing.
    auto quiet = feed({.prodOrderList = &orders});
    // An empty function, not one that does nothing when called, tells the row that it cannot be
    // tapped.
    EXPECT_FALSE(quiet->prodOrderRows.at(0).onTap);
    EXPECT_TRUE(quiet->prodOrderRows.at(0).selected);   // no selection value: "all"
}

TEST_F(DocsFeedTest, driverRowsAndTaps)
{
    struct Tap {
        std::optional<qint64> reference, made;
        bool operator==(const Tap &) const = default;
    };
    std::vector<Tap> taps, actions;
    // Builds a recorder bound to one vector, so taps on a row and taps on its button get the same
    // kind of callback and still land in separate logs.
    const auto note = [](std::vector<Tap> *to) {
        return [to](std::optional<DriverModel> r, std::optional<DriverModel> m) {
            to->push_back({r ? std::optional(r->id) : std::nullopt, m ? std::optional(m->id) : std::nullopt});
        };
    };
    AppDocsFeedController::Setup setup{.driverList = &drivers, .newDriverList = &newDrivers,
                                     .selectedDriver = &selectedDriver, .selectedNewDriver = &selectedNewDriver,
                                     .onDriverTap = note(&taps), .onDriverActionTap = note(&actions)};
    // The setup is passed as a copy because it is changed and used again further down for a column
    // without the button action.
    auto column = feed(setup);
    // No drivers: only "all", selected as both selections are given and empty.
    EXPECT_EQ(firstLabels(column->driverRows), QStringList{QStringLiteral("Показать всех")});
    EXPECT_EQ(selection(column->driverRows), std::vector<bool>{true});

    // Rows are laid out as "all", then the reference drivers, then the new ones. With two
    // reference drivers and one new driver, index 3 is the new one, and it shares id 1 with the
    // row at index 1.
    drivers.assign({driver(1, "иВАНОВ иван петрович"), driver(2, "")});
    newDrivers.assign({driver(1, "иВАНОВ иван петрович")});   // the same data, made here
    EXPECT_EQ(firstLabels(column->driverRows),
              (QStringList{QStringLiteral("Показать всех"), QStringLiteral("Иванов И. П."), QStringLiteral("---"),
                           QStringLiteral("Иванов И. П.")}));

    // Choosing the new driver does not select the reference one with the same data.
    column->driverRows.at(3).onTap();
    // The test plays the journal here: it answers the tap by setting the value for new drivers,
    // and the mark is read after that.
    selectedNewDriver.set(newDrivers.at(0));
    EXPECT_EQ(selection(column->driverRows), (std::vector<bool>{false, false, false, true}));
    column->driverRows.at(1).onTap();
    column->driverRows.at(0).onTap();
    // The first member of a pair is the reference driver and the second the new one. The three
    // taps give {none, 1}, {1, none} and, for "all", {none, none}, so equal ids still tell the two
    // kinds apart.
    EXPECT_EQ(taps, (std::vector<Tap>{{std::nullopt, 1}, {1, std::nullopt}, {std::nullopt, std::nullopt}}));

    // The add button on every driver row, with the row's arguments.
    EXPECT_EQ(column->driverRows.at(0).icon, FeedIcon::clear);
    EXPECT_EQ(column->driverRows.at(2).icon, FeedIcon::add);
    column->driverRows.at(2).onAction();
    EXPECT_EQ(actions, (std::vector<Tap>{{2, std::nullopt}}));
    // Affects columns built from now on; the one above has its own copy of the setup. Without the
    // action both the icon and the callback must disappear.
    setup.onDriverActionTap = {};
    EXPECT_EQ(feed(setup)->driverRows.at(1).icon, FeedIcon::none);
    EXPECT_FALSE(feed(setup)->driverRows.at(1).onAction);

    // Without the selection values "all" is never selected.
    EXPECT_FALSE(feed({.driverList = &drivers, .newDriverList = &newDrivers})->driverRows.at(0).selected);
}

TEST_F(DocsFeedTest, driverRegistryRows)
{
    ObsList<DreestrInmoveItemInfo> items;
    Obs<std::optional<DreestrInmoveItemInfo>> selected;
    // The second item has no driver name and must show "---", the same sign as a nameless driver
    // in the drivers' table.
    items.assign({DreestrInmoveItemInfo{.dreestrId = 5, .driverName = QStringLiteral("петров пётр")},
                  DreestrInmoveItemInfo{.dreestrId = 6}});
    std::vector<std::optional<qint64>> taps;
    auto column = feed({.dreestrItemsList = &items, .selectedDreestrItem = &selected,
                        .onDreestrItemTap = [&](std::optional<DreestrInmoveItemInfo> i) {
                            taps.push_back(i ? std::optional(i->dreestrId) : std::nullopt);
                        }});
    EXPECT_EQ(firstLabels(column->dreestrItemRows),
              (QStringList{QStringLiteral("Показать всех"), QStringLiteral("Петров П."), QStringLiteral("---")}));
    EXPECT_EQ(selection(column->dreestrItemRows), (std::vector<bool>{true, false, false}));
    // Selected by its registry, whatever else the item holds.
    DreestrInmoveItemInfo other = items.at(1);
    other.driverName = QStringLiteral("другое");
    selected.set(other);
    EXPECT_EQ(selection(column->dreestrItemRows), (std::vector<bool>{false, false, true}));
    column->dreestrItemRows.at(1).onTap();
    column->dreestrItemRows.at(0).onTap();
    EXPECT_EQ(taps, (std::vector<std::optional<qint64>>{5, std::nullopt}));
    // Without a selection value "all" is not selected.
    EXPECT_FALSE(feed({.dreestrItemsList = &items})->dreestrItemRows.at(0).selected);
}

TEST_F(DocsFeedTest, reverseWeighingRowsOpenTheDialogAndHandOnItsResult)
{
    // Each field gets a different value, so a mix-up between storage, order, owner and fund on the
    // way to the dialog would show in the checks below.
    reverse.assign({DocFeedView{.id = 41, .number = 3, .transport = QStringLiteral("А123ВС"), .tara = 9000,
                                .storageId = 5, .prodOrderId = 6, .agnId = 7, .fondId = 8, .nettoVisible = true}});
    auto column = feed({.reverseWeighingList = &reverse,
                        .onReverseWeighingTap = [this](qint64 id, qint64 number, ReverseWeighingResult r) {
                            return handOn(&handedOn, id, number, r);
                        },
                        .closeBlockedReason = [] { return std::optional(QStringLiteral("Заблокировано при использовании ФГИС")); },
                        .isStoreRequired = true,
                        .manualInput = true});
    ASSERT_EQ(column->reverseWeighingRows.size(), 1u);
    // This refers to a row of the current list. The rows are rebuilt when the journal's list
    // changes, so it is read only before the append near the end.
    const FeedRow &row = column->reverseWeighingRows.at(0);
    EXPECT_EQ(row.labels, (QStringList{QStringLiteral("3"), QStringLiteral("А123ВС")}));
    EXPECT_EQ(row.icon, FeedIcon::truck);
    EXPECT_FALSE(row.selected);
    EXPECT_FALSE(row.onAction);

    // Cancelled: nothing is handed on.
    runVoid(column->onDocTap(reverse.at(0)));
    ASSERT_EQ(opened.size(), 1u);
    const ReverseWeighingSetup &setup = opened[0];
    // Put together from the row's number and transport; the trailing space is part of the expected
    // text.
    EXPECT_EQ(setup.title, QStringLiteral("3 - А123ВС "));
    EXPECT_EQ(setup.id, 41);
    EXPECT_EQ(setup.tara, std::optional(9000.0));
    EXPECT_FALSE(setup.brutto);
    EXPECT_EQ(setup.closeBlockedReason, std::optional(QStringLiteral("Заблокировано при использовании ФГИС")));
    EXPECT_TRUE(setup.isStoreRequired);
    EXPECT_TRUE(setup.manualInput);
    EXPECT_TRUE(setup.nettoVisible);
    EXPECT_EQ(setup.storageId, std::optional<qint64>(5));
    EXPECT_EQ(setup.prodOrderId, std::optional<qint64>(6));
    EXPECT_EQ(setup.agnId, std::optional<qint64>(7));
    EXPECT_EQ(setup.fondId, std::optional<qint64>(8));
    EXPECT_TRUE(handedOn.empty());

    // Accepted: the journal gets the row and the result once.
    dialogResult = ReverseWeighingResult{25000, 25010, 16000, DateTime::fromParts(2024, 9, 1, 8), 5, 6, false};
    // The tap returns nothing to wait for, unlike onDocTap above, so the test lets the event loop
    // run until the handler has been reached, for two seconds at the most. The expected net of
    // 16000 is the gross of 25000 less the row's tare of 9000.
    column->reverseWeighingRows.at(0).onTap();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handedOn.empty(); }, 2000));
    ASSERT_EQ(handedOn.size(), 1u);
    EXPECT_EQ(handedOn[0].id, 41);
    EXPECT_EQ(handedOn[0].number, 3);
    EXPECT_EQ(handedOn[0].result, *dialogResult);

    // The journal's list changes: the rows follow.
    reverse.append(DocFeedView{.id = 42, .number = 4});
    EXPECT_EQ(firstLabels(column->reverseWeighingRows), (QStringList{QStringLiteral("3"), QStringLiteral("4")}));
    // Reading with value(1) accepts both an empty second label and a missing one for a row without
    // transport.
    EXPECT_EQ(column->reverseWeighingRows.at(1).labels.value(1), QString());

    // Without a handler the rows do nothing.
    EXPECT_FALSE(feed({.reverseWeighingList = &reverse})->reverseWeighingRows.at(0).onTap);
}

} // namespace
} // namespace vm::test
