// Sections as registered bindings: the registry's rules, and the browser
// body that makes a section's controller only when its section or its
// opened parent changes, covers locked sections and shows a plain panel for
// a section that is not registered.

#include "browser_test_support.h"

#include "ui/page/browser/section_host.h"

#include <QLabel>

namespace vm::test {
namespace {

// A section that records its life: how many controllers were made and closed,
// and the context the last one was given.
struct SectionProbe {
    // Made and closed are counted apart because closing lags behind leaving: right after a switch
    // the new section's made has gone up, while the old one's closed stands still until the
    // deferred deletions run.
    int made = 0;
    int closed = 0;
    std::optional<qint64> lastOpenedId;
    SectionForm lastForm = SectionForm::list;
    // Kept only to compare its address with the fixture's browser; nothing here reads through it.
    BrowserPageController *lastBrowser = nullptr;

    // The maker captures this probe and every controller it makes holds a reference to it, so a
    // probe must stay in place and outlive the registry, the host and the controllers.
    SectionBinding binding(QString label)
    {
        // It counts calls of close(), not destructions: a host that dropped a controller without
        // closing it would leave closed unchanged.
        class Controller final : public SectionController {
        public:
            explicit Controller(SectionProbe &probe) : m_probe(probe) {}
            void close() override { ++m_probe.closed; }

        private:
            SectionProbe &m_probe;
        };
        return SectionBinding{
            .makeController =
                [this](const SectionContext &c) -> std::unique_ptr<SectionController> {
                // Written only when a controller is made, so the last* fields keep the context of
                // the latest making, even if the browser has since moved on.
                ++made;
                lastOpenedId = c.openedId;
                lastForm = c.form;
                lastBrowser = &c.browser;
                return std::make_unique<Controller>(*this);
            },
            .makeView = [label](SectionController *, const SectionContext &) -> QWidget * { return new QLabel(label); }};
    }
};

class SectionHostTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        signInAs(true, true);
        // The bindings are added before the host exists, because the host shows the current
        // section as soon as it is built. docsOutcome gets two: one for the list and one for an
        // opened order.
        sections.add(Pages::main, welcome.binding(QStringLiteral("welcome")));
        sections.add(Pages::docsOutcome, orders.binding(QStringLiteral("orders")));
        sections.add(Pages::docsOutcome, shipments.binding(QStringLiteral("shipments")), SectionForm::opened);
        sections.add(Pages::docsInmove, movements.binding(QStringLiteral("movements")));
        browser = makeBrowser();
        host = std::make_unique<SectionHost>(*browser, sections);
    }
    void TearDown() override
    {
        // The host was built on *browser and follows its values, so it goes first, and both go
        // before the base fixture takes its own state down.
        host.reset();
        browser.reset();
        BrowserTest::TearDown();
    }
    // The views left go with the event loop, their controllers after them.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Gives an empty string when there is no view or the view is not a label, so a wrong section
    // fails the comparison instead of crashing the test.
    QString shownText() const
    {
        auto *label = qobject_cast<QLabel *>(host->sectionView());
        return label ? label->text() : QString();
    }

    // Declared before the registry and the host, and so destroyed after them, since bindings and
    // controllers refer back to the probes.
    SectionProbe welcome, orders, shipments, movements;
    SectionRegistry sections;
    std::unique_ptr<BrowserPageController> browser;
    std::unique_ptr<SectionHost> host;
};

TEST(SectionRegistry, refusesASecondBinding_anOpenedFormWithoutParent_andAViewlessBinding)
{
    SectionRegistry registry;
    // No host is built in this test, so the view is never made and its null result never used.
    const auto view = [](SectionController *, const SectionContext &) -> QWidget * { return nullptr; };
    registry.add(Pages::docsTare, SectionBinding{.makeView = view});
    EXPECT_THROW(registry.add(Pages::docsTare, SectionBinding{.makeView = view}), SectionError);
    // The same page may hold a list and an opened binding, as docsOutcome does in the fixture, so
    // this is not refused as a duplicate: docsTare has no parent to open.
    EXPECT_THROW(registry.add(Pages::docsTare, SectionBinding{.makeView = view}, SectionForm::opened), SectionError);
    EXPECT_THROW(registry.add(Pages::boxList, SectionBinding{}), SectionError);
    registry.add(Pages::docsHreestr, SectionBinding{.makeView = view}, SectionForm::opened);
    EXPECT_TRUE(registry.find(Pages::docsHreestr, SectionForm::opened));
    // An opened binding does not answer for the list: a lookup that names no form finds nothing
    // here.
    EXPECT_FALSE(registry.find(Pages::docsHreestr));
}

TEST_F(SectionHostTest, sectionController_isMadeOnlyWhenTheSectionOrItsOpenedParentChanges)
{
    EXPECT_EQ(shownText(), QStringLiteral("welcome"));
    EXPECT_EQ(welcome.made, 1);
    EXPECT_EQ(welcome.lastBrowser, browser.get());

    browser->onDrawerPressedListener(Pages::docsOutcome);
    EXPECT_EQ(shownText(), QStringLiteral("orders"));
    EXPECT_EQ(welcome.closed, 0) << "not while the event that left it may still run in its view";
    flush();
    EXPECT_EQ(welcome.closed, 1) << "leaving a section disposes of its controller";
    // Unrelated changes build nothing again.
    browser->actualDateTime.set(DateTime::fromParts(2024, 1, 1));
    // None of these is the page or its opened order, and notify() announces a page that has not
    // changed. A host that rebuilt on every notification would push orders.made past 1.
    browser->outcomeSortColumn.set(-3);
    browser->openedReestrId.set(4);
    browser->currentPage.notify();
    EXPECT_EQ(orders.made, 1);

    OutcomeTaskModel order;
    order.id = 31;
    // The page stays docsOutcome; the opened id alone moves the host from the list binding to the
    // opened one.
    browser->setOpenedOutcomeTask(order, 31);
    EXPECT_EQ(shownText(), QStringLiteral("shipments"));
    flush();
    EXPECT_EQ(orders.closed, 1);
    EXPECT_EQ(shipments.lastForm, SectionForm::opened);
    EXPECT_EQ(shipments.lastOpenedId, std::optional<qint64>(31));
    // The same order again, re-read after a status change, keeps the section.
    browser->openedOutcomeTask = order;
    browser->setOpenedOutcomeTask(order, 31);
    EXPECT_EQ(shipments.made, 1);
    // Another order is another opened list.
    browser->setOpenedOutcomeTask(order, 32);
    // The model still says 31 and only the second argument becomes 32, so it is this id that
    // decides whether the section is rebuilt.
    EXPECT_EQ(shipments.made, 2);
    flush();
    EXPECT_EQ(shipments.closed, 1);

    browser->setOpenedOutcomeTask(std::nullopt, std::nullopt);
    EXPECT_EQ(shownText(), QStringLiteral("orders"));
    // The first orders controller was closed when the order opened, so coming back to the list
    // needs a second one.
    EXPECT_EQ(orders.made, 2);
}

TEST_F(SectionHostTest, movements_areBuiltAgainForAnotherJournal_notForAnotherStatusOfTheSame)
{
    IreestrModel journal;
    journal.id = 7;
    // The journal is opened before its page is entered, so the very first context must already
    // carry id 7, although movements has only a list binding.
    browser->setOpenedIreestr(journal);
    browser->onDrawerPressedListener(Pages::docsInmove);
    EXPECT_EQ(movements.made, 1);
    EXPECT_EQ(movements.lastOpenedId, std::optional<qint64>(7));
    journal.status = DocStatuses::closed;
    browser->setOpenedIreestr(journal);
    // The model was set anew with another status but the same id 7, which must not cost the user
    // the section being worked in.
    EXPECT_EQ(movements.made, 1);
    journal.id = 9;
    browser->setOpenedIreestr(journal);
    EXPECT_EQ(movements.made, 2);
    EXPECT_EQ(movements.lastOpenedId, std::optional<qint64>(9));
}

TEST_F(SectionHostTest, unregisteredSection_showsThePlainPanel)
{
    browser->onDrawerPressedListener(Pages::docsTare);
    EXPECT_TRUE(host->isNotAvailable());
    // The panel is a view without a controller, so code that asks the host for the controller must
    // expect null on such a page.
    EXPECT_EQ(host->sectionController(), nullptr);
    ASSERT_TRUE(host->sectionView());
    EXPECT_EQ(host->sectionView()->objectName(), QStringLiteral("vm.sectionNotAvailable"));
    browser->onDrawerPressedListener(Pages::main);
    EXPECT_FALSE(host->isNotAvailable());
}

TEST_F(SectionHostTest, lockedSite_coversEverySectionButTheWelcomeScreen_andUnlockingUncoversInPlace)
{
    ZskModel site;
    site.id = 3;
    site.zskBlocked = true;
    // The browser is still on the welcome page here; the same locked site covers the view as soon
    // as the page changes.
    store->currentZsk.set(site);
    EXPECT_FALSE(host->isLockShown()) << "the welcome screen is never covered";
    browser->onDrawerPressedListener(Pages::docsOutcome);
    EXPECT_TRUE(host->isLockShown());
    site.zskBlocked = false;
    store->currentZsk.set(site);
    EXPECT_FALSE(host->isLockShown());
    // The cover comes and goes apart from the section: the controller made under the lock is the
    // one in use after it.
    EXPECT_EQ(orders.made, 1) << "unlocking keeps the section";
    EXPECT_EQ(browser->currentPage.value(), Pages::docsOutcome);
}

} // namespace
} // namespace vm::test
