// The store and cell choice of a document field: the same store keeps its
// cell quietly, another store clears the cell first, the stock balance picks
// store and cell together, and the texts of the store list.

#include "controls_test_support.h"

#include "ui/widget/app_ed_form/app_store_controller.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// Builds an AppStoreController over in-memory lists and checks what a document page would see of
// it. The fixture stands in for the page: it owns the observables that the controller reads and
// writes, and its callbacks append to seen, picked and opened, which the tests compare afterwards.
// A choice enters through onStoreSelected, onCellSelected or onStockBalanceTap, lands in
// selectedStore and selectedCell, and is then reported through onSelectionChanged. The lists are
// filled in SetUp, before a controller is built, because the stores offered are taken at
// construction.
StoreModel store(qint64 id, const char *num, bool cells = false)
{
    StoreModel s;
    s.id = id;
    s.stNum = QString::fromUtf8(num);
    s.cellControl = cells;
    return s;
}

StoreplaceModel cell(qint64 id, qint64 storeId, qint64 num)
{
    StoreplaceModel c;
    c.id = id;
    c.parentId = storeId;
    c.num = num;
    return c;
}

// The row is taken by value so that the coroutine frame holds its own copy; a reference could be
// read after the caller's object has changed or gone.
QCoro::Task<std::optional<StockRemainderModel>> answerRow(std::optional<StockRemainderModel> row)
{
    co_return row;
}

class StoreFormTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        lists.storeList.assign({store(1, "1", true), store(2, "2"), store(3, "3")});
        // Store 1 has two cells, store 2 has one and store 3 has none. Cell 30 hangs on store 9,
        // which is not in the store list; the storeNotOffered case needs such a pair.
        lists.storeplaceList.assign({cell(10, 1, 1), cell(11, 1, 2), cell(20, 2, 1), cell(30, 9, 1)});
    }
    // The controller gets the addresses of the fixture's observables, so it must not outlive the
    // fixture. cropId is handed over by value instead: a test has to set it before calling this.
    std::unique_ptr<AppStoreController> controller(bool withCell = true,
                                                   std::function<bool(const StoreModel &)> filter = {})
    {
        AppStoreController::Setup setup;
        // The callback reads the observables at the moment of the call, so seen records the order
        // of the controller's steps and not just the final state.
        setup.onSelectionChanged = [this] {
            // What a page's validation sees when it is told.
            seen.push_back({selectedStore.value() ? selectedStore.value()->id : -1,
                            selectedCell.value() ? selectedCell.value()->id : -1});
        };
        setup.material = &material;
        setup.partyAgn = &agn;
        setup.partyFond = &fond;
        setup.selectedStore = &selectedStore;
        setup.storeFilter = std::move(filter);
        setup.cropIdFilter = cropId;
        setup.onStockRemainderSelected = [this](const StockRemainderModel &row) { picked.push_back(row); };
        // A null pointer is how a page says that it has no cell choice; hasCellChoice() is then
        // false.
        setup.selectedCell = withCell ? &selectedCell : nullptr;
        // balanceAnswer is read at the tap, not here, so a test may set it after the controller is
        // built.
        auto opener = [this](QVariantMap filters) {
            opened.push_back(filters);
            return answerRow(balanceAnswer);
        };
        return std::make_unique<AppStoreController>(lists.view(), opener, setup);
    }
    // Keeps the order of the list, so comparing the result checks the order of the cells as well
    // as their ids.
    std::vector<qint64> cellIds(const AppStoreController &c)
    {
        std::vector<qint64> ids;
        for (const StoreplaceModel &p : c.cellList.value())
            ids.push_back(p.id);
        return ids;
    }

    Obs<std::optional<MaterialModel>> material;
    Obs<std::optional<AgnlistModel>> agn;
    Obs<std::optional<FondModel>> fond;
    Obs<std::optional<StoreModel>> selectedStore;
    Obs<std::optional<StoreplaceModel>> selectedCell;
    std::optional<qint64> cropId;
    std::vector<std::pair<qint64, qint64>> seen;   // (store, cell) at each call, -1 for none
    std::vector<StockRemainderModel> picked;
    std::vector<QVariantMap> opened;
    // Empty stands for a stock balance that was closed without picking a row.
    std::optional<StockRemainderModel> balanceAnswer;
};

TEST_F(StoreFormTest, storeChoiceKeepsOrClearsTheCell)
{
    auto form = controller();
    EXPECT_TRUE(form->cellList.value().empty());   // until a store is chosen

    form->onStoreSelected(lists.storeList.value()[0]);
    EXPECT_EQ(cellIds(*form), (std::vector<qint64>{10, 11}));
    form->onCellSelected(form->cellList.value()[1]);
    // Choosing the store is reported while there is no cell yet, choosing the cell with both: {1,
    // -1}, then {1, 11}.
    EXPECT_EQ(seen, (std::vector<std::pair<qint64, qint64>>{{1, -1}, {1, 11}}));

    // The same store again: the cell stays and nobody is told.
    seen.clear();
    form->onStoreSelected(lists.storeList.value()[0]);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(selectedCell().value().id, 11);

    // Another store: the page's validation already sees no cell.
    form->onStoreSelected(lists.storeList.value()[1]);
    // One call, with the cell already gone. A pair {2, 11} here would mean that the page was told
    // before the old store's cell was cleared.
    EXPECT_EQ(seen, (std::vector<std::pair<qint64, qint64>>{{2, -1}}));
    EXPECT_EQ(cellIds(*form), (std::vector<qint64>{20}));

    // No store: no cells.
    form->onStoreSelected(std::nullopt);
    EXPECT_FALSE(selectedStore());
    EXPECT_TRUE(form->cellList.value().empty());
    // seen was not cleared since the change to store 2, so the count is that call plus one for the
    // emptied store.
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(StoreFormTest, storesOfferedAreFixedAtConstruction)
{
    // The filter drops store 2 and leaves 1 and 3. The list is then replaced by store 4 alone, yet
    // the form goes on offering the two it took when it was built.
    auto form = controller(false, [](const StoreModel &s) { return s.id != 2; });
    lists.storeList.assign({store(4, "4")});
    ASSERT_EQ(form->storeList().size(), 2u);
    EXPECT_EQ(form->storeList()[0].id, 1);
    EXPECT_EQ(form->storeList()[1].id, 3);
    // Without a cell choice a store is still chosen and the page told.
    form->onStoreSelected(form->storeList()[1]);
    EXPECT_FALSE(form->hasCellChoice());
    // The cell is -1 because the controller was given no selectedCell to write to.
    EXPECT_EQ(seen, (std::vector<std::pair<qint64, qint64>>{{3, -1}}));
}

TEST_F(StoreFormTest, stockBalancePicksStoreAndCell)
{
    struct Case {
        const char *name;
        std::optional<qint64> chosenBefore;   // store already chosen
        std::optional<StockRemainderModel> row;
        qint64 store, cell;                   // after; -1 for none
        size_t told;                          // calls of onSelectionChanged
    };
    const auto row = [](qint64 storeId, std::optional<qint64> cellId) {
        StockRemainderModel r;
        r.storeId = storeId;
        r.cellId = cellId;
        return std::optional<StockRemainderModel>(r);
    };
    // A new store and its cell are reported one after the other, hence 2 calls; with store 1
    // already chosen just the cell is reported. Cell 20 belongs to store 2, so a row with store 1
    // and cell 20 ends with no cell. Store 9 is not offered, so the row empties the earlier choice
    // of store 1 and cell 11. A closed balance leaves that choice alone and reports nothing.
    const std::vector<Case> cases = {
        {"storeAndCell", std::nullopt, row(1, 11), 1, 11, 2},
        {"sameStoreOnlyTheCellChanges", 1, row(1, 10), 1, 10, 1},
        {"cellOfAnotherStore", std::nullopt, row(1, 20), 1, -1, 2},
        {"storeNotOffered", 1, row(9, 30), -1, -1, 2},
        {"closed", 1, std::nullopt, 1, 11, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The observables belong to the fixture and outlive the controller of the previous case,
        // so they are emptied before the next one is built.
        selectedStore.set(std::nullopt);
        selectedCell.set(std::nullopt);
        picked.clear();
        auto form = controller();
        if (c.chosenBefore) {
            form->onStoreSelected(findById(lists.storeList.value(), *c.chosenBefore));
            // Index 1 is cell 11 of store 1. A case that starts from another store would need at
            // least two cells there.
            form->onCellSelected(form->cellList.value()[1]);
        }
        // Drops the calls made while preparing the case, so that told counts those of the tap
        // alone.
        seen.clear();
        balanceAnswer = c.row;
        runVoid(form->onStockBalanceTap());
        EXPECT_EQ(selectedStore() ? selectedStore()->id : -1, c.store);
        EXPECT_EQ(selectedCell() ? selectedCell()->id : -1, c.cell);
        EXPECT_EQ(seen.size(), c.told);
        // The page gets the picked row even when its store is not offered; the store and cell are
        // judged separately.
        EXPECT_EQ(picked.size(), c.row ? 1u : 0u);
    }
}

TEST_F(StoreFormTest, stockBalanceOpensWithThePagesFilters)
{
    auto form = controller();
    runVoid(form->onStockBalanceTap());
    ASSERT_EQ(opened.size(), 1u);
    // An unset filter is still passed, as a key with an invalid value; checking both tells it
    // apart from a key that was left out.
    for (const char *key : {"materialIdFilter", "cropIdFilter", "partyFondIdFilter", "partyAgnIdFilter"}) {
        ASSERT_TRUE(opened[0].contains(QString::fromLatin1(key))) << key;
        EXPECT_FALSE(opened[0].value(QString::fromLatin1(key)).isValid()) << key;
    }

    MaterialModel m;
    m.id = 7;
    material.set(m);
    FondModel f;
    f.id = 8;
    fond.set(f);
    AgnlistModel a;
    a.id = 9;
    agn.set(a);
    cropId = 5;
    // A second controller is needed for the crop, which is fixed at construction; the material,
    // fond and agn are reached through their addresses.
    auto filtered = controller();
    runVoid(filtered->onStockBalanceTap());
    const QVariantMap expected{{QStringLiteral("materialIdFilter"), qint64(7)},
                               {QStringLiteral("cropIdFilter"), qint64(5)},
                               {QStringLiteral("partyFondIdFilter"), qint64(8)},
                               {QStringLiteral("partyAgnIdFilter"), qint64(9)}};
    // Compares the whole map, so a filter added to the controller fails here until it is listed
    // above.
    EXPECT_EQ(opened[1], expected);
}

TEST_F(StoreFormTest, storeTexts)
{
    TechModel truck;
    truck.id = 40;
    truck.regnumb = QStringLiteral("А123ВС 161");
    lists.allTechList.assign({truck});
    auto form = controller();
    struct Case {
        const char *name;
        StoreModel store;
        QString label, subtitle;
    };
    StoreModel vehicle = store(5, "ТС-5");
    vehicle.typeName = QStringLiteral("Автомобиль");
    vehicle.techId = 40;
    vehicle.description = QStringLiteral("бункер");
    StoreModel unknownVehicle = store(6, "ТС-6");
    // The tech list holds just id 40, so 41 finds no vehicle. With no type and no description
    // either, the subtitle has to be empty, without stray brackets or spaces.
    unknownVehicle.techId = 41;
    StoreModel described = store(7, "7", true);
    described.typeName = QStringLiteral("Склад");
    described.description = QStringLiteral("у весовой");
    const std::vector<Case> cases = {
        {"vehicle", vehicle, QStringLiteral("ТС-5"), QStringLiteral("Автомобиль (А123ВС 161) бункер")},
        {"vehicleNotInTheList", unknownVehicle, QStringLiteral("ТС-6"), QString()},
        {"cellsTracked", described, QStringLiteral("7 (Ячейки)"), QStringLiteral("Склад у весовой")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The label needs nothing but the store, while the subtitle needs a controller because the
        // registration number is looked up in the tech list.
        EXPECT_EQ(AppStoreController::storeLabel(c.store), c.label);
        EXPECT_EQ(form->storeSubString(c.store), c.subtitle);
    }
    // The id 1 and the number 12 differ on purpose: the label must show the number.
    StoreplaceModel place = cell(1, 1, 12);
    place.description = QStringLiteral("левая");
    EXPECT_EQ(AppStoreController::cellLabel(place), QStringLiteral("12"));
    EXPECT_EQ(AppStoreController::cellSubString(place), QStringLiteral("левая"));
}

} // namespace
} // namespace vm::test
