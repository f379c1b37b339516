// The browser page's rules that the user sees: the mouse back button, the
// window title, sign-out and its order, the drawer's entries and groups by
// right, the quick tabs, the network marks, and the frame at the width where
// the settings button gains its label.

#include "browser_test_support.h"

#include "domain/repository/token_repository.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/browser/browser_drawer.h"
#include "ui/page/browser/browser_drawer_model.h"
#include "ui/page/browser/browser_page.h"
#include "ui/page/browser/section_table.h"
#include "ui/page/browser/section_host.h"
#include "ui/page/browser_core/browser_sections.h"
#include "utils/build_version.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_table/table_header.h"
#include "vorn_widgets/widgets/elided_label.h"

#include <QFontMetrics>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QTest>

using namespace Qt::StringLiterals;

namespace vm::test {
namespace {

// Adds to the browser fixture the two routes that sign-out moves between, an application
// controller built on request, and a page shown in a real window. The tests work at two levels:
// some ask drawerModel, quickTabs and networkMark what would be shown for the controller's present
// state, without a widget, and others show a BrowserPage and press its buttons. Both start with
// signInAs, since rights decide what is offered, and then makeBrowser.
class BrowserPageTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        // The bindings are empty: sign-out needs the routes to exist, while the checks read only
        // the navigator's current name and depth.
        pages.add(route::login, PageBinding{});
        pages.add(route::browser, PageBinding{});
    }
    void TearDown() override
    {
        // The fixture gives up its hold on the application controller before the base tears down
        // the store, clock and timers that the controller's links point to.
        app.reset();
        BrowserTest::TearDown();
    }
    // The application controller the page records activity in.
    AppController &makeApp()
    {
        // The links own neither the clock nor the timers, and the observables are passed as bare
        // addresses, so all of these must outlive the controller. The tests call makeApp before
        // makeBrowser, so the application controller is in the container by the time the browser
        // controller is made.
        AppControllerLinks l;
        l.settings = settingsStore;
        l.clock = unowned<const Clock>(clock);
        l.timers = unowned<TimerFactory>(timers);
        l.isLoggedIn = &store->isLoggedIn;
        l.currentUser = &store->currentUser;
        l.logout = [this] { return store->logout(); };
        l.buttonLock = &vw::AppButton::kButtonDisableRx();
        l.networkReports = &reports;
        app = std::make_shared<AppController>(l);
        services.put<AppController>(app);
        return *app;
    }
    // Writes a drawer as text so that a whole tree can be compared at once. A disabled entry
    // stands in round brackets and a group in square ones with its children after a colon, nested
    // groups by recursion: a group A with an enabled B and a disabled C gives "[A: B, (C)]". A
    // group's own enabled flag is not written.
    static QStringList texts(const std::vector<DrawerItem> &items)
    {
        QStringList out;
        for (const DrawerItem &i : items) {
            if (i.kind == DrawerItem::Kind::divider)
                out << QStringLiteral("—");
            else if (i.kind == DrawerItem::Kind::group)
                out << QLatin1Char('[') + i.label + i.greenSuffix + QStringLiteral(": ") + texts(i.children).join(QStringLiteral(", ")) + QLatin1Char(']');
            else
                out << (i.enabled ? i.label : QLatin1Char('(') + i.label + QLatin1Char(')'));
        }
        return out;
    }

    // The page filling a shown window, as the program's main window holds it.
    static BrowserPage *showPage(QWidget &window, BrowserPageController &browser, const SectionRegistry &sections)
    {
        // The window owns the page as its Qt parent. The page is given the controller and the
        // registry by reference, so callers declare the window after both: locals are destroyed in
        // reverse order, and the page goes first.
        auto *page = new BrowserPage(browser, sections, &window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        window.show();
        return page;
    }

    // Declared before app, whose links hold its address, so that it is destroyed after it.
    Obs<std::optional<NetworkStatus>> reports;
    std::shared_ptr<AppController> app;
};

TEST_F(BrowserPageTest, mouseBackButton_goesFromAParentToItsList_andElseToTheWelcomeScreen)
{
    signInAs(true, true);
    auto browser = makeBrowser();
    HreestrModel reestr;
    reestr.id = 3;
    IreestrModel journal;
    journal.id = 4;
    struct Case {
        const char *name;
        // Written to the document settings before the press; with it off, the back button does
        // nothing.
        bool enabled;
        int buttons;
        Pages page;
        // Applies to all three parents at once, the registry, the order and the journal, so that a
        // press has to pick the one belonging to its page.
        bool opened;
        Pages expectedPage;
        // Whether the parent shown on the expected page is still open after the press. It stays
        // false for pages that have no parent of their own.
        bool expectedOpened;
    };
    const int back = BrowserPageController::kBackMouseButton;
    // A press takes one step. From the movements of an open journal it leads to docsIreestr with
    // the journal still open, and a press there closes the journal but stays in the section. With
    // nothing open, the registry list leads to the welcome screen. The second row shows that the
    // buttons are compared as a whole: back held together with another button does not count.
    const Case cases[] = {
        {"setting off", false, back, Pages::docsTare, false, Pages::docsTare, false},
        {"back with another button", true, back | 1, Pages::docsTare, false, Pages::docsTare, false},
        {"trips to registry list", true, back, Pages::docsHreestr, true, Pages::docsHreestr, false},
        {"order shipments to order list", true, back, Pages::docsOutcome, true, Pages::docsOutcome, false},
        {"movements to journals", true, back, Pages::docsInmove, true, Pages::docsIreestr, true},
        {"receipts to journals", true, back, Pages::docsProdIncome, true, Pages::docsIreestr, true},
        {"journal contents to journal list", true, back, Pages::docsIreestr, true, Pages::docsIreestr, false},
        {"registry list to welcome", true, back, Pages::docsHreestr, false, Pages::main, false},
        {"welcome stays", true, back, Pages::main, false, Pages::main, false},
    };
    for (const Case &c : cases) {
        settings.m_docs.mouseBackButtonEnabled = c.enabled;
        // The settings store works from what it has loaded, so the changed value must be loaded
        // again before the press.
        runVoid(settingsStore->realoadSettings({.docs = true}));
        // All three parents are set or emptied for each row, so nothing is left from the row
        // before. The page is set after them, so the press starts from the row's page whatever the
        // setters did.
        browser->setOpenedReestr(c.opened ? std::optional(reestr) : std::nullopt, c.opened ? std::optional<qint64>(3) : std::nullopt);
        browser->setOpenedOutcomeTask(std::nullopt, c.opened ? std::optional<qint64>(5) : std::nullopt);
        browser->setOpenedIreestr(c.opened ? std::optional(journal) : std::nullopt);
        browser->currentPage.set(c.page);
        browser->onPointerDownListener(c.buttons);
        EXPECT_EQ(browser->currentPage.value(), c.expectedPage) << c.name;
        // Reads the parent that belongs to the expected page. For movements the expected page is
        // docsIreestr, so it is the journal that must still be open; docsTare and the welcome
        // screen fall through to false.
        const bool opened = c.expectedPage == Pages::docsHreestr   ? browser->openedReestrId.value().has_value()
                            : c.expectedPage == Pages::docsOutcome ? browser->openedOutcomeTaskId.value().has_value()
                            : c.expectedPage == Pages::docsIreestr ? browser->openedIreestr.value().has_value()
                                                                   : false;
        EXPECT_EQ(opened, c.expectedOpened) << c.name;
    }
}

TEST_F(BrowserPageTest, windowTitle_namesTheCurrentWorkPoint_onlyWhenTheSavedOneIsFound)
{
    signInAs(true, false);
    addWorkPoint();
    auto browser = makeBrowser();
    ASSERT_TRUE(browser->wpData.value());
    // The title is built from the program's name, the version in brackets and the work point's
    // name, while the band below shows the name alone.
    EXPECT_EQ(browser->windowTitle.value(),
              std::optional(QStringLiteral("Веллмора (") + kAppBuildVersion.toString() + QStringLiteral("): Весы 1")));
    EXPECT_EQ(wpBandText(*browser), QStringLiteral("Весы 1"));
    // The band's text has a glyph for each of its characters in the band's
    // font (the information mark is the kit's icon, drawn after it).
    const QFontMetrics band(vw::theme().theme().titleLarge.font());
    for (const uint c : wpBandText(*browser).toUcs4())
        EXPECT_TRUE(band.inFontUcs4(c)) << "U+" << QString::number(c, 16).toStdString();

    // A site change refreshes the work point.
    WeightZoneModel renamed = store->wpList.value().front();
    renamed.name = QStringLiteral("Весы 2");
    // Set before the site, so that the refresh started by the site change finds the new name.
    store->currentWp.set(renamed);
    ZskModel site;
    site.id = 3;
    store->currentZsk.set(site);
    EXPECT_TRUE(browser->windowTitle.value()->endsWith(QStringLiteral("): Весы 2")));

    // No work point has the id -1, so the new controller finds none. The title is then an empty
    // optional, which differs from an empty text: the window keeps the title it has, while the
    // band shows nothing.
    settings.m_global.wpId = -1;
    runVoid(settingsStore->realoadSettings({.global = true}));
    auto unbound = makeBrowser();
    EXPECT_FALSE(unbound->wpData.value());
    EXPECT_FALSE(unbound->windowTitle.value()) << "the title is left as it is";
    EXPECT_EQ(wpBandText(*unbound), QString());
}

TEST_F(BrowserPageTest, signOut_clearsTheHookAndActivityAfterTheLogout_andGoesToSignIn)
{
    signInAs(true, false);
    AppController &controller = makeApp();
    // Starts the navigator on the browser route, so that the move to sign-in can be seen. The
    // depth of 1 at the end means that sign-in replaced the browser page and there is no page
    // beneath it to go back to.
    navigator->resetTo(route::browser);
    auto browser = makeBrowser();
    ASSERT_TRUE(vw::AppButton::tapHook());
    // The first brackets fetch the hook, the second call it, as a button's tap would. The hook
    // belongs to the button class and not to one button, so if it outlived the page, taps on the
    // sign-in page would go on recording activity.
    vw::AppButton::tapHook()();
    EXPECT_EQ(controller.lastActivity, clock.now());
    // Gives the logout a token to remove; an already empty one would pass the check below without
    // a logout.
    token->value = QStringLiteral("t");
    runVoid(browser->onLogoutButtonPressedListener());
    EXPECT_TRUE(token->value.isEmpty()) << "the session store's logout ran";
    EXPECT_FALSE(vw::AppButton::tapHook());
    EXPECT_FALSE(controller.lastActivity);
    EXPECT_EQ(navigator->currentName(), route::login);
    EXPECT_EQ(navigator->depth(), 1);
}

// A token that cannot be written does not keep the weigher signed in: the
// sign-out goes on to the sign-in page, whose card tells of the token left.
class UnwritableToken final : public TokenRepository {
public:
    const QString &token() const override { return m_token; }
    // Takes the new value in memory and reports that it was not written, so the failure shows in
    // the result alone and token() already returns the new text.
    bool setToken(const QString &token) override
    {
        m_token = token;
        return false;
    }

private:
    // Not empty at the start, so there is a token for the logout to remove.
    QString m_token = QStringLiteral("kept");
};

TEST_F(BrowserPageTest, logoutWhoseTokenIsNotWritten_stillSignsOut_andKeepsWhatItMet)
{
    signInAs(true, false);
    // A second store built mostly from the fixture's own parts; the token repository is the part
    // that makes its logout differ.
    WpStoreLinks links;
    links.server = ks;
    links.persons = persons;
    links.repository = unowned<WpCollectionsRepository>(*repo);
    links.settings = settingsStore;
    links.token = std::make_shared<UnwritableToken>();
    links.rowsConverter = std::make_shared<ReferenceRowsConverterImpl>();
    links.clock = unowned<const Clock>(clock);
    links.timers = std::make_shared<FakeTimerFactory>();
    auto failing = std::make_shared<WpStore>(links);
    // signInAs worked on the fixture's store, so the signed-in user has to be carried over by
    // hand.
    failing->currentUser.set(store->currentUser.value());
    // Must come before makeBrowser, so that the browser controller finds this store in the
    // container. The application controller's links still lead to the fixture's store, so
    // tokenLeft on this one shows which store the sign-out used.
    services.put<WpStore>(failing);
    AppController &controller = makeApp();
    navigator->resetTo(route::browser);
    auto browser = makeBrowser();
    vw::AppButton::tapHook()();
    // Started and then polled, so that a failure would be kept in the outcome for the check below.
    auto outcome = startVoid(browser->onLogoutButtonPressedListener());
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, 5000));
    EXPECT_FALSE(outcome->failure) << "no failure is left for the unhandled-error dialog";
    EXPECT_FALSE(vw::AppButton::tapHook());
    EXPECT_FALSE(controller.lastActivity);
    EXPECT_EQ(navigator->currentName(), route::login);
    EXPECT_TRUE(failing->tokenLeft.value()) << "for the sign-in card";
    // Puts the fixture's store back, so that later code, the teardown included, does not find the
    // failing one in the container.
    services.put<WpStore>(store);
}

TEST_F(BrowserPageTest, drawer_byRights)
{
    // In round brackets because the welcome screen is the current section, and the entry of the
    // current section is disabled.
    const QString main = QStringLiteral("(Главная страница)");
    {
        // A user with neither right gets the welcome entry alone, with no sign-out in the drawer
        // and no quick tabs. Each block has its own scope, so its controller is gone before the
        // next sign-in changes the rights.
        signInAs(false, false);
        auto browser = makeBrowser();
        const DrawerModel model = drawerModel(*browser);
        EXPECT_EQ(texts(model.items), QStringList{main});
        EXPECT_FALSE(model.signOut);
        EXPECT_TRUE(quickTabs(*browser).empty());
    }
    {
        signInAs(true, false);
        addWorkPoint(true);
        auto browser = makeBrowser();
        const DrawerModel model = drawerModel(*browser);
        EXPECT_EQ(texts(model.items),
                  (QStringList{main, QStringLiteral("[Справочники: Складские остатки, Ящики]"),
                               QStringLiteral("[Документы: Реестр прихода урожая, —, Журнал внутренних работ, Внутреннее "
                                              "перемещение, Приход из подработки, Тара, —, Внешнее перемещение, —, Обзор "
                                              "документов]")}));
        // Position 0 is the welcome entry, 1 the reference group and 2 the documents group; these
        // indexes are used in the block below as well.
        EXPECT_FALSE(model.items[1].openAtFirst);
        EXPECT_TRUE(model.items[2].openAtFirst) << "opened at first for a user who is not an administrator";
        EXPECT_TRUE(model.signOut);
    }
    {
        signInAs(true, true);
        addWorkPoint(false);
        auto browser = makeBrowser();
        // Makes the lots the current section. Its entry is then disabled, and both groups around
        // it must be open at first: the reference group and the nested one at index 2 among its
        // children.
        browser->onDrawerPressedListener(Pages::collectionsHarvLot);
        const DrawerModel model = drawerModel(*browser);
        EXPECT_EQ(texts(model.items)[1],
                  QStringLiteral("[Справочники: Складские остатки, Справочники, [Справочники New: Планы уборки, (Лоты), "
                                 "Сорта]]"));
        EXPECT_TRUE(model.items[1].openAtFirst);
        EXPECT_TRUE(model.items[1].children[2].openAtFirst);
        EXPECT_FALSE(model.items[2].openAtFirst) << "an administrator elsewhere than the documents";
        // The rest of this group is not compared. The driver registry is picked because the list
        // of the user without the administrator right, above, does not have it.
        EXPECT_TRUE(texts(model.items)[2].contains(QStringLiteral("Реестр водителя")));
    }
}

TEST_F(BrowserPageTest, movementsAndReceipts_areDisabledOnlyWhileTheJournalListShows)
{
    signInAs(true, false);
    auto browser = makeBrowser();
    // Builds the drawer anew for each question, so it answers for the state of that moment. It
    // looks one level into the groups, and an entry that is absent also gives false, so the false
    // answers below count only because the entries are known to exist from the rights test.
    const auto entry = [&](Pages page) {
        for (const DrawerItem &group : drawerModel(*browser).items)
            for (const DrawerItem &item : group.children)
                if (item.page == page)
                    return item.enabled;
        return false;
    };
    EXPECT_TRUE(entry(Pages::docsInmove)) << "on the welcome screen they lead to the journal list";
    // No journal is open, so the press ends on the journal list. There a second press on movements
    // or receipts would lead to the same list, which is why both are disabled until a journal is
    // opened.
    browser->onDrawerPressedListener(Pages::docsInmove);
    EXPECT_EQ(browser->currentPage.value(), Pages::docsIreestr);
    EXPECT_FALSE(entry(Pages::docsInmove));
    EXPECT_FALSE(entry(Pages::docsProdIncome));
    EXPECT_FALSE(entry(Pages::docsIreestr)) << "the current section";
    IreestrModel journal;
    journal.id = 2;
    browser->setOpenedIreestr(journal);
    EXPECT_TRUE(entry(Pages::docsInmove));

    // Home comes first; the tabs at 2 and 3 are movements and receipts, the two that need an open
    // journal.
    const std::vector<QuickTab> tabs = quickTabs(*browser);
    ASSERT_EQ(tabs.size(), 5u);
    EXPECT_TRUE(tabs[0].enabled);
    EXPECT_FALSE(tabs[2].greyed) << "a journal is opened";
    browser->setOpenedIreestr(std::nullopt);
    browser->onDrawerPressedListener(Pages::main);
    const std::vector<QuickTab> home = quickTabs(*browser);
    EXPECT_FALSE(home[0].enabled) << "home is disabled on the welcome screen";
    EXPECT_TRUE(home[0].current);
    // Greyed is a flag apart from enabled: without a journal these two tabs look inactive, while a
    // press on such a section still leads to the journal list.
    EXPECT_TRUE(home[2].greyed);
    EXPECT_TRUE(home[3].greyed);
}

TEST_F(BrowserPageTest, networkMarks_followTheReports_onlyWhileTheSettingWasOnAtOpening)
{
    signInAs(true, false);
    makeApp();
    // Reported before the browser controller exists, so the mark must start from the last known
    // status and not wait for the next change.
    app->onNetworkStatusChanged(NetworkStatus::none);
    auto browser = makeBrowser();
    std::optional<NetworkMark> mark = networkMark(*browser);
    ASSERT_TRUE(mark);
    EXPECT_TRUE(mark->offline);
    EXPECT_EQ(mark->tooltip, QStringLiteral("Отключено"));
    EXPECT_TRUE(drawerModel(*browser).networkBand);
    // The same controller is asked again after a new report, so the mark has to follow the status
    // and not the one found at opening.
    app->onNetworkStatusChanged(NetworkStatus::ethernet);
    EXPECT_FALSE(networkMark(*browser)->offline);
    EXPECT_EQ(networkMark(*browser)->tooltip, QStringLiteral("Ethernet"));

    settings.m_connection.networkStatusNotification = false;
    runVoid(settingsStore->realoadSettings({.connection = true}));
    // The status is made bad again before the second controller opens. The missing mark is then
    // due to the setting and not to a working connection.
    app->onNetworkStatusChanged(NetworkStatus::none);
    auto quiet = makeBrowser();
    EXPECT_FALSE(networkMark(*quiet));
    EXPECT_FALSE(drawerModel(*quiet).networkBand);
}

TEST_F(BrowserPageTest, sectionTitles_followTheSection)
{
    // The welcome screen's title is the program's name, and a reference section puts its kind
    // before its own name, which the document sections checked here do not.
    EXPECT_EQ(browserSectionTitle(Pages::main), QStringLiteral("Веллмора"));
    EXPECT_EQ(browserSectionTitle(Pages::collectionsHarvLot), QStringLiteral("Справочник: Лоты"));
    EXPECT_EQ(browserSectionTitle(Pages::docsTare), QStringLiteral("Тара"));
    EXPECT_EQ(browserSectionTitle(Pages::viewingAllDocs), QStringLiteral("Обзор документов"));
}

// The frame in a window: the settings button's label from 1252 pixels on.
TEST_F(BrowserPageTest, settingsButton_hasItsLabelOnlyAbove1251Pixels)
{
    vw::setAnimationsEnabled(false);
    signInAs(true, true);
    auto browser = makeBrowser();
    // Left empty on purpose of the test: a section without a registration makes the host report
    // that it is not available, which is checked after the choice in the drawer.
    SectionRegistry sections;
    QWidget window;
    BrowserPage *page = showPage(window, *browser, sections);
    window.resize(1251, 700);
    // The new width reaches the page through the event loop. The button is asked for again after
    // each resize and not kept, so the test holds even if the page builds it anew.
    QCoreApplication::processEvents();
    ASSERT_TRUE(page->settingsButton());
    EXPECT_EQ(page->settingsButton()->setup().text, QString());
    EXPECT_TRUE(page->settingsButton()->setup().isMaxDence);
    window.resize(1252, 700);
    QCoreApplication::processEvents();
    ASSERT_TRUE(page->settingsButton());
    EXPECT_EQ(page->settingsButton()->setup().text, QStringLiteral("Настройки"));
    EXPECT_FALSE(page->helpButton()->setup().isMaxDence);

    // The drawer opens from its button and closes with a choice.
    EXPECT_FALSE(page->drawer());
    QTest::mouseClick(page->menuButton(), Qt::LeftButton);
    ASSERT_TRUE(page->drawer());
    // Its list runs from edge to edge of the drawer, its header band included.
    auto *list = page->drawer()->findChild<QScrollArea *>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->pos(), QPoint(0, 0));
    EXPECT_EQ(list->width(), page->drawer()->width());
    QWidget *tare = page->drawer()->entryOf(int(Pages::docsTare));
    ASSERT_TRUE(tare);
    // An administrator's documents group is closed at first on the welcome screen, so the groups
    // around the entry are opened before it can be clicked.
    for (vw::AppContent *group : page->drawer()->groups())
        if (group->isAncestorOf(tare) && !group->isOpen())
            group->toggle();
    // A click is aimed at the middle of the widget, so the entry must have been laid out and have
    // a size first.
    ASSERT_TRUE(waitFor([&] { return tare->isVisible() && tare->width() > 0 && tare->height() > 0; }));
    QTest::mouseClick(tare, Qt::LeftButton);
    EXPECT_EQ(browser->currentPage.value(), Pages::docsTare);
    EXPECT_FALSE(page->drawer());
    EXPECT_EQ(page->titleText(), QStringLiteral("Тара"));
    EXPECT_TRUE(page->sectionHost()->isNotAvailable());

    // The back mouse button anywhere on the page returns to the welcome screen.
    QTest::mousePress(page->sectionHost()->sectionView(), Qt::BackButton);
    // The press landed on the section's view, deep inside the page, so the page must notice
    // presses on its children too. The tare section has no open parent, so one press is enough to
    // reach the welcome screen.
    EXPECT_EQ(browser->currentPage.value(), Pages::main);
}

// Every tab stays in the bar at any width down to the smallest window: a
// text without the room gives way to a shorter form that still tells the tab
// from the others (never to a cut word), whole in its tooltip, and no tab
// reaches past the window's edge.
TEST_F(BrowserPageTest, quickTabs_stayInANarrowWindowEachInAWholeFormOfItsOwn_theTextInTheTooltip)
{
    vw::setAnimationsEnabled(false);
    signInAs(true, true);
    auto browser = makeBrowser();
    SectionRegistry sections;
    QWidget window;
    BrowserPage *page = showPage(window, *browser, sections);
    // Four texts for five tabs: the home tab contributes none to the lists compared below.
    const QStringList whole = {u"Приходы с поля"_s, u"Внутренние перемещения"_s, u"Приходы из подработки"_s,
                               u"Внешние перемещения"_s};
    for (const int width : {1280, 900, 700, 640}) {
        // The bar is checked both with home as the current tab and with another one.
        for (const Pages section : {Pages::main, Pages::docsOutcome}) {
            SCOPED_TRACE(std::to_string(width) + " " + pagesName(section).toStdString());
            browser->onDrawerPressedListener(section);
            window.resize(width, 480);
            // One turn of the loop may post further layout work, so a few are run before anything
            // is measured.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            // A window cannot be made narrower than its layout's least width. A bar that needed
            // 700 pixels would hold the window at 700 when 640 is asked for, and this check would
            // tell.
            ASSERT_EQ(window.width(), width) << "the bar's least width fits the smallest window";
            ASSERT_EQ(page->quickTabWidgets().size(), 5u);
            QStringList full, shown;
            for (QWidget *tab : page->quickTabWidgets()) {
                EXPECT_TRUE(tab->isVisible());
                // A widget's own position is relative to its parent, so it is mapped to the window
                // before it is compared with the window's edge.
                const QRect r(tab->mapTo(&window, QPoint(0, 0)), tab->size());
                EXPECT_LE(r.right(), window.width());
                // The kit's label has no meta-object of its own: told apart by its type.
                if (auto *text = dynamic_cast<vw::ElidedLabel *>(tab->findChild<QLabel *>())) {
                    // Its text is what it draws: the whole text, a short form or the cut one.
                    full << text->fullText();
                    shown << text->text();
                    // The drawn text is measured in the label's own font against the room inside
                    // its margins, so a short form that is itself too long fails too.
                    EXPECT_LE(text->fontMetrics().horizontalAdvance(text->text()), text->contentsRect().width())
                        << text->text().toStdString();
                    // U+2026 is the ellipsis that stands where a text was cut; a short form must
                    // be shown without it.
                    EXPECT_FALSE(text->text().contains(QChar(0x2026))) << text->text().toStdString();
                    // The tooltip appears only when something was shortened; repeating a text
                    // already shown whole would tell nothing.
                    EXPECT_EQ(text->toolTip(), text->text() == text->fullText() ? QString() : text->fullText());
                }
            }
            // The full wording and the tab order stay the same at every width; only the shown text
            // may change.
            EXPECT_EQ(full, whole);
            // A shortened tab is told apart from every other one by its first
            // three letters, as a glance reads them.
            for (const QString &text : shown) {
                // A whole text is not examined itself, but it still takes part as the other one
                // below, so a short form is compared with whole texts as well.
                if (whole.contains(text))
                    continue;
                for (const QString &other : shown) {
                    // Compared by address and not by content: two tabs shortened to the same text
                    // must fail, not be passed over as one tab. The two receipts tabs both begin
                    // with "При" in full, so a short form of one may not keep that beginning.
                    if (&other != &text) {
                        EXPECT_NE(text.left(3), other.left(3)) << shown.join(u'|').toStdString();
                    }
                }
            }
            // Whole texts are demanded only here; at the other widths and in the other section
            // short forms are allowed.
            if (width == 1280 && section == Pages::main) {
                EXPECT_EQ(shown, whole) << "room for every whole text";
            }
        }
    }
}

// Every journal's column titles read whole in the window at full size and at
// its smallest: a narrow fixed column (the posting marks "+", "-", "!") is as
// wide as its title with its sort arrow, and a table whose titles do not all
// fit scrolls sideways instead of cutting them.
TEST_F(BrowserPageTest, journalColumnTitles_readWholeAtFullSizeAndInTheSmallestWindow)
{
    vw::setAnimationsEnabled(false);
    signInAs(true, true);
    addWorkPoint();
    // The order, registry and journal are saved so that there are parents to open. The ids the
    // repository returns are put back into the models, because the opening calls below pass them
    // on.
    OutcomeTaskModel order;
    order.docDate = DateTime::fromParts(2024, 5, 10);
    order.zskFromId = 3;
    order.zskToId = 1;
    order.id = repo->addDocOutcomeTask(order);
    HreestrModel registry;
    registry.zskId = 3;
    registry.wshiftId = 1;
    registry.whiftDate = DateTime::fromParts(2024, 5, 10);
    registry.id = repo->addDocHreestr(registry);
    IreestrModel journal{.zskId = 3};
    journal.docDate = DateTime::fromParts(2024, 5, 10);
    journal.id = repo->addDocIreestr(journal);

    auto browser = makeBrowser();
    SectionRegistry sections;
    // The real sections are needed here, as the test reads the table headers they build.
    registerBrowserSections(sections);
    QWidget window;
    BrowserPage *page = showPage(window, *browser, sections);
    BrowserPageController *b = browser.get();
    // The order of the rows matters. A parent is opened right after its own list has been shown,
    // and the journal opened by "shift journal" stays open for the receipts and movements after
    // it; without it both would lead back to the journal list.
    const struct {
        const char *name;
        std::function<void()> open;
        bool posting;   // has the posting column
    } journals[] = {
        {"shipment orders", [b] { b->onDrawerPressedListener(Pages::docsOutcome); }, false},
        {"shipments", [b, &order] { b->setOpenedOutcomeTask(order, order.id); }, true},
        {"tare", [b] { b->onDrawerPressedListener(Pages::docsTare); }, false},
        {"all documents", [b] { b->onDrawerPressedListener(Pages::viewingAllDocs); }, false},
        {"harvest registries", [b] { b->onDrawerPressedListener(Pages::docsHreestr); }, false},
        {"trips", [b, &registry] { b->setOpenedReestr(registry, registry.id); }, true},
        {"driver registries", [b] { b->onDrawerPressedListener(Pages::docsDriverReestr); }, false},
        {"shift journals", [b] { b->onDrawerPressedListener(Pages::docsIreestr); }, false},
        {"shift journal", [b, &journal] { b->setOpenedIreestr(journal); }, false},
        {"receipts", [b] { b->onDrawerPressedListener(Pages::docsProdIncome); }, true},
        {"movements", [b] { b->onDrawerPressedListener(Pages::docsInmove); }, true},
    };
    for (const QSize size : {QSize(1280, 800), QSize(640, 480)}) {
        for (const auto &j : journals) {
            SCOPED_TRACE(std::to_string(size.width()) + " " + j.name);
            j.open();
            // Twice: the top bar's tabs take their shorter forms only once narrowed.
            for (int i = 0; i < 2; ++i) {
                window.resize(size);
                settle();
            }
            // A table whose least width went into the layout would keep the window wider than 640;
            // the sideways scroll is there to prevent that.
            ASSERT_EQ(window.size(), size) << "the journal does not widen the window";
            QWidget *view = page->sectionHost()->sectionView();
            ASSERT_TRUE(view);
            int titles = 0;
            bool posting = false;
            // The kit's header has no meta-object of its own: told apart by its type.
            for (QWidget *w : view->findChildren<QWidget *>()) {
                auto *header = dynamic_cast<vw::TableHeader *>(w);
                if (!header || !header->isVisible())
                    continue;
                // Columns without a title have nothing that could be cut and are left out of the
                // count.
                for (const vw::ColumnSpan &span : header->layout().nodes) {
                    if (!span.column->label || span.column->label->isEmpty())
                        continue;
                    ++titles;
                    posting = posting || *span.column->label == u"Проведён"_s;
                    // shownTitle gives the title as the header shows it for that span, so a
                    // shortened one differs from the column's label.
                    EXPECT_EQ(header->shownTitle(span), *span.column->label);
                }
            }
            // Guards against an empty pass: with no visible header the loops above would check
            // nothing and still succeed.
            EXPECT_GT(titles, 0);
            // Works in both directions: the column must be found where it is expected and must be
            // missing elsewhere.
            EXPECT_EQ(posting, j.posting);
        }
        // Back to the lists for the next size.
        browser->setOpenedOutcomeTask(std::nullopt, std::nullopt);
        // A parent left open would take the place of its list in the next round: "harvest
        // registries" would show the trips, with a posting column it is expected not to have.
        browser->setOpenedReestr(std::nullopt, std::nullopt);
        browser->setOpenedIreestr(std::nullopt);
        settle();
    }
}

// Each of the drawer's three theme buttons saves its own number as the
// global setting, and the button of the saved number is the marked one.
TEST_F(BrowserPageTest, drawerThemeButtons_eachSavesItsOwnNumber_andTheCurrentOneIsMarked)
{
    vw::setAnimationsEnabled(false);
    signInAs(true, false);
    auto browser = makeBrowser();
    SectionRegistry sections;
    QWidget window;
    BrowserPage *page = showPage(window, *browser, sections);
    window.resize(1280, 800);
    QTest::mouseClick(page->menuButton(), Qt::LeftButton);
    ASSERT_TRUE(page->drawer());
    // Searches the buttons the drawer has at the moment of the call, so a button is looked up
    // again after each change and no pointer is kept across it. Gives null when no button has the
    // tooltip.
    const auto buttonOf = [&](const QString &tooltip) -> vw::AppButton * {
        for (vw::AppButton *b : page->drawer()->themeButtons())
            if (b->setup().tooltipMessage == tooltip)
                return b;
        return nullptr;
    };
    // The start value 0 comes last, so that each press changes the number: 0 to 2, 2 to 1, 1 to 0.
    // With 0 first, the wait would succeed without the press having done anything.
    const struct {
        QString tooltip;
        int number;
    } choices[] = {{u"Дневная тема"_s, 2}, {u"Ночная тема"_s, 1}, {u"Из системы"_s, 0}};
    EXPECT_EQ(browser->themeNumber.value(), 0);
    for (const auto &choice : choices) {
        SCOPED_TRACE(choice.tooltip.toStdString());
        vw::AppButton *button = buttonOf(choice.tooltip);
        ASSERT_TRUE(button);
        button->press();
        // The new number does not have to be there when press() returns, so it is awaited before
        // the saved copies are read.
        ASSERT_TRUE(waitFor([&] { return browser->themeNumber.value() == choice.number; }));
        // The number lives in three places: the controller's observable, the saved settings and
        // the settings store's loaded copy. All three must agree after a choice.
        EXPECT_EQ(settings.m_global.themeNumber, choice.number) << "saved in the settings";
        EXPECT_EQ(settingsStore->global().themeNumber, choice.number);
        settle();
        ASSERT_TRUE(page->drawer()) << "the drawer stays open";
        for (const auto &other : choices) {
            vw::AppButton *shown = buttonOf(other.tooltip);
            ASSERT_TRUE(shown);
            // The mark of the current theme is that its button is disabled: after the choice of 2
            // the day button is disabled and the other two can be pressed.
            EXPECT_EQ(shown->setup().enabled, other.number != choice.number) << other.tooltip.toStdString();
        }
    }
}

TEST_F(BrowserPageTest, userWithoutTheAdministratorRight_hasNoSettingsButton)
{
    signInAs(true, false);
    auto browser = makeBrowser();
    SectionRegistry sections;
    // The page is neither placed in a window nor shown, so what is checked is what its
    // construction alone provides.
    BrowserPage page(*browser, sections);
    EXPECT_FALSE(page.settingsButton());
    EXPECT_EQ(page.quickTabWidgets().size(), 5u);
    // Signs in a user with neither right and makes a new controller and page for him. He gets no
    // quick tabs, in agreement with the empty quickTabs in the rights test.
    signInAs(false, false);
    auto reader = makeBrowser();
    BrowserPage readerPage(*reader, sections);
    EXPECT_TRUE(readerPage.quickTabWidgets().empty());
}

} // namespace
} // namespace vm::test
