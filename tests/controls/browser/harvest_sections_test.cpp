// The harvest and shift sections of the browser: each list and opened parent
// is its section's view; a list's filters live in the browser page, so they
// outlast a change of section and go with the page at a new sign-in.

#include "browser_test_support.h"

#include "ui/page/browser/section_host.h"
#include "ui/page/journals/docs_hreestr/docs_hreestr_view.h"
#include "ui/page/journals/docs_hreestr/harvest_sections.h"
#include "ui/page/journals/docs_ireestr/harvest_list_views.h"

namespace vm::test {
namespace {

class HarvestSectionsTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        signInAs(true, false);
        registerHarvestSections(sections);
        open();
    }
    void TearDown() override
    {
        close();
        BrowserTest::TearDown();
    }
    void open()
    {
        browser = makeBrowser();
        host = std::make_unique<SectionHost>(*browser, sections);
    }
    void close()
    {
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        browser.reset();
    }
    vw::AppTable *listTable()
    {
        auto *view = dynamic_cast<HarvestTableView *>(host->sectionView());
        return view ? view->table() : nullptr;
    }

    SectionRegistry sections;
    std::unique_ptr<BrowserPageController> browser;
    std::unique_ptr<SectionHost> host;
};

TEST_F(HarvestSectionsTest, eachListAndOpenedParentIsItsSectionsView)
{
    HreestrModel registry;
    registry.zskId = 3;
    registry.wshiftId = 1;
    registry.whiftDate = DateTime::fromParts(2024, 5, 10);
    registry.id = repo->addDocHreestr(registry);
    browser->onDrawerPressedListener(Pages::docsHreestr);
    EXPECT_TRUE(listTable());
    browser->setOpenedReestr(registry, registry.id);
    EXPECT_TRUE(dynamic_cast<DocsHreestrView *>(host->sectionView()));
    browser->setOpenedReestr(std::nullopt, std::nullopt);
    EXPECT_TRUE(listTable());

    browser->onDrawerPressedListener(Pages::docsDriverReestr);
    EXPECT_EQ(host->sectionView()->objectName(), QStringLiteral("vm.docsDreestrList"));
    browser->onDrawerPressedListener(Pages::docsIreestr);
    EXPECT_EQ(host->sectionView()->objectName(), QStringLiteral("vm.docsIreestrList"));
    IreestrModel journal{.zskId = 3};
    journal.docDate = DateTime::fromParts(2024, 5, 10);
    journal.id = repo->addDocIreestr(journal);
    browser->setOpenedIreestr(journal);
    EXPECT_EQ(host->sectionView()->objectName(), QStringLiteral("vm.docsIreestr"));
}

TEST_F(HarvestSectionsTest, listFiltersSurviveASectionChange_andANewSignInClearsThem)
{
    struct Case {
        Pages page;
        TableFilterMemory BrowserPageController::*memory;
    } cases[] = {{Pages::docsHreestr, &BrowserPageController::hreestrListFilter},
                 {Pages::docsIreestr, &BrowserPageController::ireestrListFilter}};
    for (const Case &c : cases) {
        browser->onDrawerPressedListener(c.page);
        ASSERT_TRUE(listTable());
        vw::FilterValues &values = listTable()->controller().filterValues();
        EXPECT_EQ(&values, ((*browser).*(c.memory)).values.get());
        values.set(1, std::nullopt);
        const std::size_t kept = values.size();

        browser->onDrawerPressedListener(Pages::docsTare);
        browser->onDrawerPressedListener(c.page);
        ASSERT_TRUE(listTable());
        EXPECT_EQ(listTable()->controller().filterValues().size(), kept);
        EXPECT_EQ(&listTable()->controller().filterValues(), ((*browser).*(c.memory)).values.get());

        // Signing in again opens a new browser page with empty filters.
        close();
        open();
        browser->onDrawerPressedListener(c.page);
        ASSERT_TRUE(listTable());
        EXPECT_EQ(listTable()->controller().filterValues().size(), 0u);
    }
}

} // namespace
} // namespace vm::test
