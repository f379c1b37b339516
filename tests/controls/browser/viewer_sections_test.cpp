// The reference viewers as sections of the browser: the stock balance keeps
// the browser's sort memory across leaving and re-entering its section, and
// every showing starts one stock refresh.

#include "browser_test_support.h"

#include "ui/page/browser/section_host.h"
#include "ui/page/browser/section_table.h"
#include "ui/page/viewers/stock_balance_controller.h"
#include "ui/page/viewers/viewer_views.h"
#include "ui/router/routes.h"
#include "vorn_widgets/widgets/app_table/app_table.h"

namespace vm::test {
namespace {

// Runs the application's own sections instead of probes, so the casts in the tests meet the real
// views.
class ViewerSectionsTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        signInAs(true, true);
        // Two stores hold the same material, and their ids match the store list set next.
        store->stockRemainderList.assign({StockRemainderModel{.storeId = 1, .materialId = 1, .value = 5},
                                          StockRemainderModel{.storeId = 2, .materialId = 1, .value = 7}});
        store->storeList.assign({StoreModel{.id = 1, .stNum = QStringLiteral("С-1")},
                                 StoreModel{.id = 2, .stNum = QStringLiteral("С-2")}});
        browser = makeBrowser();
        host = std::make_unique<SectionHost>(*browser, appSections());
    }
    void TearDown() override
    {
        // The host follows the browser's values, so it must be gone before the browser is.
        host.reset();
        browser.reset();
        BrowserTest::TearDown();
    }
    // Deletes at once what was left to deleteLater(), without waiting for an event loop to come
    // round.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<BrowserPageController> browser;
    std::unique_ptr<SectionHost> host;
};

TEST_F(ViewerSectionsTest, stockBalanceSortLivesInTheBrowser)
{
    // The number is the column and its sign the direction: a tap on the current column turns 1
    // into -1.
    EXPECT_EQ(browser->stockBalanceSortColumn.value(), 1);
    browser->onDrawerPressedListener(Pages::collsStockBalance);
    flush();
    auto *view = dynamic_cast<StockBalanceView *>(host->sectionView());
    ASSERT_NE(view, nullptr);
    auto *table = view->host()->table();
    ASSERT_NE(table, nullptr);
    // The header's "Склад" taps to the browser's key.
    const auto columns = table->root().children.value();
    ASSERT_TRUE(columns[1].onTap);
    columns[1].onTap();
    EXPECT_EQ(browser->stockBalanceSortColumn.value(), -1);

    for (const Pages page : {Pages::oldCollections, Pages::collectionsHarvPlan, Pages::collectionsHarvLot,
                             Pages::collectionsMaterialSort, Pages::boxList}) {
        // From the first pass on, the stock view is left and flushed away, so view and table must
        // not be used again; the section is fetched anew after the loop.
        browser->onDrawerPressedListener(page);
        flush();
        EXPECT_NE(host->sectionView(), nullptr) << pagesText(page).toStdString();
    }
    browser->onDrawerPressedListener(Pages::collsStockBalance);
    flush();
    EXPECT_EQ(browser->stockBalanceSortColumn.value(), -1) << "kept across the sections";
    auto *again = dynamic_cast<StockBalanceView *>(host->sectionView());
    ASSERT_NE(again, nullptr);
    // The value surviving in the browser is not enough: the rebuilt header must also draw its
    // arrow from the kept -1.
    EXPECT_EQ(again->host()->table()->root().children.value()[1].suffixIcon, vw::Icon::ArrowDropUp);
}

// The stock-balance page opened for a choice sorts by the browser's column
// and its header taps move that column, as the section's do.
TEST_F(ViewerSectionsTest, stockBalancePageSharesTheBrowsersSortColumn)
{
    // The route has to be registered before the navigator can make its controller.
    registerViewerPages(pages);
    browser->stockBalanceSortColumn.set(3);
    navigator->resetTo(route::stockBalance);
    auto *page = dynamic_cast<StockBalancePageController *>(navigator->currentController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->list().sortKey().value(), 3) << "opens on the browser's column";
    // Another column's tap takes that column's plain number, so 3 becomes 1; the second tap meets
    // the current column and flips it to -1.
    page->list().onSortTap(1);
    EXPECT_EQ(browser->stockBalanceSortColumn.value(), 1);
    page->list().onSortTap(1);
    EXPECT_EQ(browser->stockBalanceSortColumn.value(), -1);
    navigator->resetTo(route::stockBalance);
    // The reset made a new page controller, so the earlier pointer is replaced before it is used.
    page = dynamic_cast<StockBalancePageController *>(navigator->currentController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->list().sortKey().value(), -1) << "the next opening keeps it";
}

} // namespace
} // namespace vm::test
