// The journals as sections of the browser: each is built from the browser's
// memory and shows its own view; a page that is not registered yet is an
// error shown to the user, not a crash.

#include "browser_test_support.h"

#include "ui/page/browser/components/docs_outcome/docs_outcome_view.h"
#include "ui/page/browser/components/docs_outcome_task_list/docs_outcome_task_list_view.h"
#include "ui/page/browser/components/docs_prod_income/shift_docs_view.h"
#include "ui/page/browser/components/docs_tara/docs_tara_view.h"
#include "ui/page/browser/components/journal/journal_sections.h"
#include "ui/page/browser/section_host.h"

namespace vm::test {
namespace {

class JournalSectionsTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        signInAs(true, false);
        registerJournalSections(sections);
        browser = makeBrowser();
        host = std::make_unique<SectionHost>(*browser, sections);
    }
    void TearDown() override
    {
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        browser.reset();
        BrowserTest::TearDown();
    }

    SectionRegistry sections;
    std::unique_ptr<BrowserPageController> browser;
    std::unique_ptr<SectionHost> host;
};

TEST_F(JournalSectionsTest, eachJournalIsItsSectionsView_andKeepsItsSortInTheBrowser)
{
    browser->onDrawerPressedListener(Pages::docsOutcome);
    EXPECT_TRUE(dynamic_cast<DocsOutcomeTaskListView *>(host->sectionView()));
    auto *orders = dynamic_cast<DocsOutcomeTaskListView *>(host->sectionView());
    ASSERT_TRUE(orders);
    EXPECT_EQ(browser->outcomeTaskListSortColumn.value(), 4);

    OutcomeTaskModel order;
    order.docDate = DateTime::fromParts(2024, 5, 10);
    order.id = repo->addDocOutcomeTask(order);
    browser->setOpenedOutcomeTask(order, order.id);
    EXPECT_TRUE(dynamic_cast<DocsOutcomeView *>(host->sectionView()));

    browser->onDrawerPressedListener(Pages::docsTare);
    EXPECT_TRUE(dynamic_cast<DocsTaraView *>(host->sectionView()));

    IreestrModel journal{.zskId = 1};
    journal.id = 7;
    browser->setOpenedIreestr(journal);
    browser->onDrawerPressedListener(Pages::docsProdIncome);
    EXPECT_TRUE(dynamic_cast<DocsProdIncomeView *>(host->sectionView()));
    browser->onDrawerPressedListener(Pages::docsInmove);
    EXPECT_TRUE(dynamic_cast<DocsInmoveView *>(host->sectionView()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace vm::test
