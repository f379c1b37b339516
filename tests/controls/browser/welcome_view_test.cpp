// The welcome screen as a view: the all-documents list of its attention
// page is made from the sections and handed to it (nothing goes into the
// container), the administrators' header and log page, and the rows by site.

#include "browser_test_support.h"

#include "domain/store/wp_store/wp_colls_loader.h"
#include "ui/page/browser/components/welcome/components/sync_row_components.h"
#include "ui/page/browser/components/welcome/welcome_component.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>

namespace vm::test {
namespace {

struct AllDocsProbe {
    int refreshes = 0;
    bool wrongOnly = false;
    SectionBinding binding()
    {
        class Controller final : public SectionController {
        public:
            explicit Controller(AllDocsProbe &probe) : m_probe(probe) {}
            void refresh() override { ++m_probe.refreshes; }

        private:
            AllDocsProbe &m_probe;
        };
        return SectionBinding{.makeController = [this](const SectionContext &c) -> std::unique_ptr<SectionController> {
                                  wrongOnly = c.args.isTrue(QStringLiteral("wrongAccountingOnly"));
                                  return std::make_unique<Controller>(*this);
                              },
                              .makeView = [](SectionController *, const SectionContext &) -> QWidget * {
                                  return new QLabel(QStringLiteral("attention"));
                              }};
    }
};

class WelcomeViewTest : public BrowserTest {
protected:
    std::unique_ptr<WelcomeComponent> make(WelcomeComponentController &controller)
    {
        static const RouteArgs none;
        const SectionContext context{Pages::main, SectionForm::list, std::nullopt, none, services, *navigator, *browser,
                                     sections};
        return std::make_unique<WelcomeComponent>(controller, context);
    }
    void SetUp() override
    {
        BrowserTest::SetUp();
        sections.add(Pages::viewingAllDocs, probe.binding());
    }
    void TearDown() override
    {
        browser.reset();
        BrowserTest::TearDown();
    }

    AllDocsProbe probe;
    SectionRegistry sections;
    std::unique_ptr<BrowserPageController> browser;
};

TEST_F(WelcomeViewTest, attentionList_isHandedToTheScreen_andRefreshedFromItsHeader)
{
    signInAs(true, true);
    browser = makeBrowser();
    WelcomeComponentController controller(services, *browser);
    auto view = make(controller);
    EXPECT_TRUE(probe.wrongOnly) << "the list of records that need attention";
    ASSERT_TRUE(view->attentionHeader());
    controller.onWrongAccuntingRefreshTap();
    EXPECT_EQ(probe.refreshes, 1);
    EXPECT_EQ(services.find<SectionController>(), nullptr);
    view.reset();
    controller.onWrongAccuntingRefreshTap();   // the list went with its screen
    EXPECT_EQ(probe.refreshes, 1);
}

TEST_F(WelcomeViewTest, adminLogPage_switchesFromTheHeader_andItsClearWaitsForTheReferenceLoad)
{
    signInAs(true, true);
    browser = makeBrowser();
    store->addAdmLog(QStringLiteral("colls: 35 / 35"));
    WelcomeComponentController controller(services, *browser);
    auto view = make(controller);
    EXPECT_EQ(view->lowerArea()->currentIndex(), 0);
    controller.onAdminLogTap();
    EXPECT_EQ(view->lowerArea()->currentIndex(), 1);
    EXPECT_TRUE(view->adminLog()->toPlainText().contains(QStringLiteral("colls: 35 / 35")));
    ASSERT_TRUE(view->clearLogButton());
    EXPECT_TRUE(view->clearLogButton()->isActive());
    store->collsLoader().loadCounter.set(1);
    ASSERT_TRUE(view->clearLogButton());
    EXPECT_FALSE(view->clearLogButton()->isActive()) << "while a reference load runs";
    store->collsLoader().loadCounter.set(0);
    controller.clearAdminLog();
    EXPECT_TRUE(store->admLog().isEmpty());
    EXPECT_TRUE(view->adminLog()->toPlainText().isEmpty());
}

TEST_F(WelcomeViewTest, rowsAndPanels_followTheSite_andTheUsersRights)
{
    signInAs(true, false, true);   // support without the administrator right
    browser = makeBrowser();
    WelcomeComponentController controller(services, *browser);
    auto view = make(controller);
    EXPECT_FALSE(view->attentionHeader());
    EXPECT_FALSE(view->queueLine());
    EXPECT_TRUE(view->hardSyncButton());
    EXPECT_FALSE(view->lockPanel()) << "no current site";
    EXPECT_FALSE(view->boxesRow());

    ZskModel site;
    site.id = 3;
    site.zskBlocked = true;
    site.useLots = true;
    store->currentZsk.set(site);
    ASSERT_TRUE(view->lockPanel());
    EXPECT_TRUE(view->boxesRow());
    EXPECT_EQ(view->blockCaptions().size(), 5);
    EXPECT_EQ(view->boxesRow()->statusText(), QStringLiteral("Нет данных!"));
}

} // namespace
} // namespace vm::test
