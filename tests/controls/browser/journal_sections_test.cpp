// The journals as sections of the browser: each is built from the browser's
// memory and shows its own view; a page that is not registered yet is an
// error shown to the user, not a crash.

#include "browser_test_support.h"

#include "ui/page/browser/section_host.h"
#include "ui/page/journals/docs_outcome/docs_outcome_view.h"
#include "ui/page/journals/docs_outcome_task_list/docs_outcome_task_list_view.h"
#include "ui/page/journals/docs_prod_income/shift_docs_view.h"
#include "ui/page/journals/docs_tara/docs_tara_view.h"
#include "ui/page/journals/journal/journal_sections.h"
#include "ui/widget/app_docs_status_panel.h"
#include "ui/widget/app_wshift_alert.h"
#include "vorn_widgets/widgets/app_button.h"

#include <QTest>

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

TEST_F(JournalSectionsTest, shipmentOrderClosesFromItsStatusPanelInPlace_showingClosedOnlyOnceStored)
{
    OutcomeTaskModel order;
    order.docDate = DateTime::fromParts(2024, 5, 10);
    order.zskFromId = 3;   // this site sends it
    order.zskToId = 1;
    order.status = DocStatuses::inWork;
    order.id = repo->addDocOutcomeTask(order);
    OutcomeModel shipment;
    shipment.taskLocalId = order.id;
    shipment.zskFromId = 3;
    shipment.zskToId = 1;
    shipment.status = DocStatuses::closed;
    shipment.docDate = order.docDate;
    repo->addDocOutcome(shipment);
    browser->onDrawerPressedListener(Pages::docsOutcome);
    browser->setOpenedOutcomeTask(order, order.id);
    QWidget *view = host->sectionView();
    ASSERT_TRUE(dynamic_cast<DocsOutcomeView *>(view));
    view->resize(1100, 600);
    view->show();
    settle();
    EXPECT_FALSE(view->findChild<QWidget *>(QStringLiteral("vm.docsOutcomeClose")));
    auto *panel = dynamic_cast<AppDocsStatusPanel *>(view->findChild<QWidget *>(QStringLiteral("vm.docsOutcomeStatus")));
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->buttonWidgets().size(), 1u);   // In work → Closed, open while every shipment is closed
    QWidget *toClosed = panel->buttonWidgets().front().second;
    ASSERT_TRUE(toClosed->isEnabled());
    QTest::mouseClick(toClosed, Qt::LeftButton, {}, toClosed->rect().center());
    settle();
    EXPECT_EQ(repo->getDocOutcomeTask(order.id)->status, DocStatuses::inWork);   // not saved yet
    EXPECT_EQ(shownStatus(view, "vm.docsOutcomeStatus"), QStringLiteral("В работе")) << "chosen, not stored";
    // A save the database refuses stores nothing, and the panel says so.
    raw().exec("CREATE TRIGGER refuse BEFORE UPDATE ON doc_outcome_task BEGIN SELECT RAISE(ABORT, 'диск полон'); END");
    QWidget *close = view->findChild<QWidget *>(QStringLiteral("vm.docsOutcomeClose"));
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    settle();
    EXPECT_EQ(repo->getDocOutcomeTask(order.id)->status, DocStatuses::inWork);
    EXPECT_EQ(shownStatus(view, "vm.docsOutcomeStatus"), QStringLiteral("В работе")) << "the close was not stored";
    raw().exec("DROP TRIGGER refuse");
    close = view->findChild<QWidget *>(QStringLiteral("vm.docsOutcomeClose"));
    ASSERT_TRUE(close) << "the close is offered again";
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    settle();
    EXPECT_EQ(repo->getDocOutcomeTask(order.id)->status, DocStatuses::closed);
    EXPECT_EQ(shownStatus(view, "vm.docsOutcomeStatus"), QStringLiteral("Закрыт"));
    ASSERT_TRUE(browser->openedOutcomeTask);
    EXPECT_EQ(browser->openedOutcomeTask->status, DocStatuses::closed);
    EXPECT_EQ(host->sectionView(), view);   // the same section, not rebuilt
    EXPECT_FALSE(view->findChild<QWidget *>(QStringLiteral("vm.docsOutcomeClose")));
    EXPECT_TRUE(view->findChild<QWidget *>(QStringLiteral("vm.docsOutcomePrint")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(JournalSectionsTest, receiptsOfAnotherShiftShowTheBannerAndTheJournalsStatus)
{
    WorkShiftModel day;
    day.id = 4;
    day.shiftNumb = 1;
    day.timefrom = std::chrono::hours(8);
    day.timeto = std::chrono::hours(20);
    store->workShiftList.assign({day});
    IreestrModel journal{.zskId = 3};
    journal.id = 7;
    journal.wshiftId = 4;
    journal.status = DocStatuses::inWork;
    journal.docDate = DateTime::fromParts(2024, 5, 10);
    struct Case {
        DateTime serverNow;
        QString banner;
    } cases[] = {{DateTime::fromParts(2024, 5, 10, 10), QString()},
                 {DateTime::fromParts(2024, 5, 11, 10), QStringLiteral("Необходимо закрыть смену!")}};
    for (const Case &c : cases) {
        browser->setOpenedIreestr(journal);
        browser->onDrawerPressedListener(Pages::docsTare);
        browser->onDrawerPressedListener(Pages::docsProdIncome);
        QWidget *view = host->sectionView();
        ASSERT_TRUE(dynamic_cast<DocsProdIncomeView *>(view));
        // The server's time arrives after the opening; the banner follows it.
        browser->actualDateTime.set(c.serverNow);
        settle();
        auto *banner = dynamic_cast<AppWshiftAlert *>(view->findChild<QWidget *>(QStringLiteral("vm.shiftDocsWshiftAlert")));
        ASSERT_TRUE(banner);
        EXPECT_EQ(banner->shownText(), c.banner);
        auto *panel = dynamic_cast<AppDocsStatusPanel *>(view->findChild<QWidget *>(QStringLiteral("vm.shiftDocsStatus")));
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->buttonWidgets().empty());   // the journal's status is shown, never moved here
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace vm::test
