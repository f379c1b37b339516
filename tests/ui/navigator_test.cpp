/*
 * Tests page navigation by route, first on a bare Navigator and then on a whole App with its
 * window. The Navigator tests register logging controllers in a PageRegistry, drive the route
 * stack, and compare the shared log with the expected order of makings and closings. A push yields
 * a task for the page's result; test::start runs it and gives an outcome to poll, so tests wait
 * for its done flag before they read the value. The frame tests bind views too, and check window
 * visibility, the saved window geometry and a theme switch. Pages must be registered before a
 * route is opened, because opening a route without one throws.
 */
#include "file_bytes.h"
#include "indicator/coro_outcome.h"
#include "ui/app_frame.h"
#include "ui/router/navigator.h"
#include "ui/router/page_stack_view.h"
#include "ui_test_support.h"
#include "utils/services.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

namespace vm {
namespace {

using namespace Qt::StringLiterals;

// Counts its life. Controls: the shared log of "made <route>" and "closed <route>".
class CountingController final : public PageController {
public:
    // The log is held by reference and written again in close(), so it has to outlive the
    // controller. The fixture's log does, as each Navigator is a local of a test body and ends
    // before the fixture's members.
    CountingController(QString route, QStringList &log) : m_route(std::move(route)), m_log(log)
    {
        m_log.append(u"made "_s + m_route);
    }
    // Closing is logged here and not in a destructor, so the log proves that the navigator called
    // close(), not merely that the object went away.
    void close() override { m_log.append(u"closed "_s + m_route); }
    // Set by registerCounting from the route's arguments, so a test can see that what it pushed
    // reached the controller's factory.
    bool readonly = false;

private:
    QString m_route;
    QStringList &m_log;
};

class NavigatorTest : public ::testing::Test {
protected:
    // Binds a route to a logging controller and gives no makeView, so the stack can be tested
    // without widgets. The factory captures the fixture, whose log it hands to each controller it
    // makes.
    void registerCounting(const QString &route)
    {
        pages.add(route, PageBinding{.makeController = [this](const RouteContext &c) {
            auto controller = std::make_unique<CountingController>(c.name, log);
            // The flag is set after construction, and only a real bool true sets it; see the cases
            // in argumentsFollowTheRoutesRules.
            controller->readonly = c.args.isTrue(u"readonly"_s);
            return controller;
        }});
    }

    Services services;
    PageRegistry pages;
    QStringList log;
};

TEST_F(NavigatorTest, theTableHoldsThe22Routes)
{
    // The order counts as well as the names: the lists are compared whole, so a route added,
    // dropped or moved in the table fails here until this list follows.
    const QStringList expected = {
        u"/login"_s, u"/settings"_s, u"/browser"_s, u"/docs_concrete_tare"_s, u"/docs_concrete_prod_income"_s,
        u"/docs_concrete_hreestr_reis"_s, u"/docs_concrete_hreestr"_s, u"/docs_concrete_dreestr"_s,
        u"/docs_concrete_new_driver"_s, u"/docs_concrete_new_party"_s, u"/docs_concrete_inmove"_s,
        u"/docs_concrete_dreestr_inmove"_s, u"/docs_concrete_outcome"_s, u"/docs_concrete_outcome_task"_s,
        u"/docs_ireestr"_s, u"/global_log"_s, u"/weighing_log"_s, u"/doc_change_log"_s, u"/stock_balance"_s,
        u"/box_list"_s, u"/data_warn_hreestr_list"_s, u"/data_warn_hreestr_reis_list"_s};
    QStringList names;
    for (const RouteDecl &r : routeTable())
        names.append(QString::fromLatin1(r.name));
    EXPECT_EQ(names, expected);
    EXPECT_EQ(findRoute(route::docsConcreteOutcome)->controller, nullptr) << "the outcome page makes its own";
    // The count of five makes index 4 in the next check the last argument.
    EXPECT_EQ(findRoute(route::boxList)->args.size(), 5u);
    EXPECT_STREQ(findRoute(route::boxList)->args[4].key, "excludeNumbers");
    EXPECT_EQ(findRoute(route::docsConcreteProdIncome)->args.size(), 7u);
    EXPECT_EQ(findRoute(route::docsConcreteHreestrReis)->args.size(), 6u);
    for (const QString &returning : {route::docsConcreteTare, route::docsConcreteNewParty, route::docsIreestr})
        EXPECT_TRUE(findRoute(returning)->returnsId) << qPrintable(returning);
    // An unknown name gives null, not an exception; it is the navigator and the registry that turn
    // it into a RouteError.
    EXPECT_EQ(findRoute(u"/nowhere"_s), nullptr);
}

TEST_F(NavigatorTest, eachOpeningMakesAControllerAndRemovingDisposesOfIt)
{
    registerCounting(route::browser);
    registerCounting(route::docsConcreteHreestrReis);
    Navigator nav(services, pages);
    nav.resetTo(route::browser);
    // The push is started but not awaited, since its result comes only when the page is popped two
    // steps later. Awaiting it here would never get to the pop.
    auto first = test::start(nav.push(route::docsConcreteHreestrReis));
    PageController *firstController = nav.currentController();
    // The value given to pop travels to the opener: 41 goes in here and comes out of the first
    // outcome below. The second pop passes nothing, so its opener gets an invalid QVariant.
    nav.pop(QVariant(qint64(41)));
    auto second = test::start(nav.push(route::docsConcreteHreestrReis));
    EXPECT_NE(nav.currentController(), nullptr);
    nav.pop();
    // Two pushes of the same route log two makings, so a closed controller is not used again. The
    // browser has no closing line because it is still open.
    EXPECT_EQ(log, (QStringList{u"made /browser"_s, u"made /docs_concrete_hreestr_reis"_s,
                                u"closed /docs_concrete_hreestr_reis"_s, u"made /docs_concrete_hreestr_reis"_s,
                                u"closed /docs_concrete_hreestr_reis"_s}));
    // The first page is already closed, so the pointer is only compared with null and never
    // dereferenced.
    EXPECT_NE(firstController, nullptr);
    // An assertion that stops the test, because the checks after it read through value, which is
    // there only once the outcome is done.
    ASSERT_TRUE(test::waitFor([&] { return first->done && second->done; }));
    EXPECT_EQ(first->value->toLongLong(), 41) << "the opener gets the page's result";
    EXPECT_FALSE(second->value->isValid());
    EXPECT_EQ(nav.names(), QStringList{route::browser});
}

TEST_F(NavigatorTest, signOutRemovesEveryRouteAndTheirResultsAreNone)
{
    for (const QString &r : {route::login, route::browser, route::settings, route::globalLog})
        registerCounting(r);
    Navigator nav(services, pages);
    nav.resetTo(route::login);
    // Login is closed here and browser takes its place, so the stack below starts with browser and
    // login appears only once, after the reset.
    nav.replace(route::browser);
    auto settings = test::start(nav.push(route::settings));
    auto logPage = test::start(nav.push(route::globalLog));
    EXPECT_EQ(nav.names(), (QStringList{route::browser, route::settings, route::globalLog}));
    // Drops the makings and the closing of login, so that the next comparison shows the work of
    // resetTo alone.
    log.clear();
    nav.resetTo(route::login);
    // The stack is closed from the top down, and the new page is made only after the last old one
    // has closed.
    EXPECT_EQ(log, (QStringList{u"closed /global_log"_s, u"closed /settings"_s, u"closed /browser"_s,
                                u"made /login"_s}));
    EXPECT_EQ(nav.names(), QStringList{route::login});
    ASSERT_TRUE(test::waitFor([&] { return settings->done && logPage->done; }));
    EXPECT_FALSE(settings->value->isValid());
}

TEST_F(NavigatorTest, aRouteWithoutAPageFailsAtOnceAndChangesNothing)
{
    registerCounting(route::browser);
    Navigator nav(services, pages);
    nav.resetTo(route::browser);
    try {
        // Settings is in the route table but has no page registered. The exception leaves push
        // itself, before any task is awaited, so the caller learns of it at the call.
        auto task = nav.push(route::settings);
        FAIL() << "opening a route without a page must fail";
    } catch (const RouteError &e) {
        EXPECT_STREQ(e.what(), "route \"/settings\" has no page yet");
    }
    // This name is not in the route table at all, which is a different case from a known route
    // without a page, yet gives the same exception type.
    EXPECT_THROW(nav.push(u"/nowhere"_s), RouteError);
    EXPECT_THROW(nav.replace(route::settings), RouteError);
    // Login has no page here either. The reset has to find that out before it closes anything, or
    // browser would be gone from the names checked next.
    EXPECT_THROW(nav.resetTo(route::login), RouteError);
    EXPECT_EQ(nav.names(), QStringList{route::browser});
    // One making and no closing: none of the failed calls touched the open page.
    EXPECT_EQ(log, QStringList{u"made /browser"_s});
    // The registry takes only names that the route table holds, and refuses a second binding for a
    // name it already has.
    EXPECT_THROW(pages.add(u"/nowhere"_s, {}), RouteError);
    EXPECT_THROW(pages.add(route::browser, {}), RouteError) << "a route has one page";
}

TEST_F(NavigatorTest, argumentsFollowTheRoutesRules)
{
    // An invalid QVariant stands for the key being absent: the loop then builds an empty map
    // instead of storing the invalid value.
    struct Case {
        const char *name;
        QVariant value;
        bool isTrue;
    };
    // Only a bool that is true counts as true. The number 1 and the text "true" would both convert
    // to true in a QVariant, so the type has to be tested before the value.
    for (const Case &c : {Case{"true", QVariant(true), true}, Case{"false", QVariant(false), false},
                          Case{"absent", QVariant(), false}, Case{"the number 1", QVariant(1), false},
                          Case{"the text true", QVariant(u"true"_s), false}}) {
        RouteArgs args(c.value.isValid() ? QVariantMap{{u"readonly"_s, c.value}} : QVariantMap{});
        EXPECT_EQ(args.isTrue(u"readonly"_s), c.isTrue) << c.name;
    }
    // The text "7" also converts to a number in QVariant, so the empty result expected for it
    // below shows that integer() looks at the stored type.
    const RouteArgs args(QVariantMap{{u"parentId"_s, QVariant(qint64(7))},
                                     {u"showTiket"_s, QVariant(u"7"_s)},
                                     {u"excludeNumbers"_s, QVariantList{1, 2, 3}}});
    EXPECT_EQ(args.integer(u"parentId"_s), 7);
    EXPECT_EQ(args.integer(u"showTiket"_s), std::nullopt) << "a text is no integer";
    EXPECT_EQ(args.integer(u"absent"_s), std::nullopt);
    EXPECT_EQ(args.integers(u"excludeNumbers"_s), (QList<qint64>{1, 2, 3}));

    // The same rule seen end to end: the argument map given to push reaches the factory through
    // the RouteContext.
    registerCounting(route::docsConcreteInmove);
    Navigator nav(services, pages);
    auto opened = test::start(nav.push(route::docsConcreteInmove, QVariantMap{{u"readonly"_s, true}}));
    // The cast holds because registerCounting is what bound this route, so the current controller
    // is a CountingController.
    EXPECT_TRUE(static_cast<CountingController *>(nav.currentController())->readonly);
    nav.pop();
    ASSERT_TRUE(test::waitFor([&] { return opened->done; }));
}

TEST_F(NavigatorTest, aRouteRemovedWithoutAPopStillCompletesItsPushWithNone)
{
    for (const QString &r : {route::browser, route::settings, route::globalLog})
        registerCounting(r);
    // Declared outside the block so the outcome can still be read after the navigator is gone.
    std::shared_ptr<test::Outcome<QVariant>> below;
    {
        Navigator nav(services, pages);
        below = test::start(nav.push(route::browser));
        auto replaced = test::start(nav.push(route::settings));
        // Replace takes away only the top page. Settings completes with no result, while browser
        // below it stays open and its opener goes on waiting.
        nav.replace(route::globalLog);
        ASSERT_TRUE(test::waitFor([&] { return replaced->done; })) << "a replaced route's opener is not left waiting";
        EXPECT_FALSE(replaced->value->isValid());
        EXPECT_FALSE(below->done) << "the route below is still open";
        log.clear();
    }
    // The log is read with no waiting, as the closings happen while the navigator is destroyed,
    // again from the top down. The opener's completion is waited for separately.
    EXPECT_EQ(log, (QStringList{u"closed /global_log"_s, u"closed /browser"_s}));
    ASSERT_TRUE(test::waitFor([&] { return below->done; })) << "the navigator's end closes what is still open";
    EXPECT_FALSE(below->value->isValid());
}

// The frame with its views: a theme switch redraws and keeps every open page.
class FrameTest : public test::UiTest {};

// Only the first page shows the window (the sign-in page does, when it first
// opens): a page that does not leaves it hidden, whatever the event loop does.
TEST_F(FrameTest, startLeavesTheWindowHiddenForItsFirstPageToShow)
{
    Services services;
    PageRegistry pages;
    // A plain PageController is enough here: the page only has to exist, and it does nothing to
    // show the window.
    pages.add(route::login, PageBinding{.makeController = [](const RouteContext &) {
                                            return std::make_unique<PageController>();
                                        },
                                        .makeView = [](PageController *, const RouteContext &c) -> QWidget * {
                                            return new QLabel(c.name);
                                        }});
    QTemporaryDir folder;
    App app(services, pages, timers, QDir(folder.path()).filePath(u"window_state.txt"_s));
    app.start();
    test::settle();
    // Moves the test's timers well past the half second a window save waits, so a save wrongly
    // started by the restore would have written the file by now.
    timers.advanceMs(5000);
    test::settle();
    EXPECT_EQ(app.navigator().currentName(), route::login);
    EXPECT_FALSE(app.window().isVisible());
    EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath(u"window_state.txt"_s)))
        << "the restore's own geometry is no move of the user's";
    app.showWindow();
    EXPECT_TRUE(app.window().isVisible());
}

// Closing the program within half a second of a resize keeps the resize:
// the window writes the save still waiting for its timer as it goes.
TEST_F(FrameTest, aWindowChangeStillWaitingToBeSavedIsWrittenWhenTheFrameCloses)
{
    Services services;
    PageRegistry pages;
    pages.add(route::login, PageBinding{.makeController = [](const RouteContext &) {
                                            return std::make_unique<PageController>();
                                        },
                                        .makeView = [](PageController *, const RouteContext &c) -> QWidget * {
                                            return new QLabel(c.name);
                                        }});
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(u"window_state.txt"_s);
    // Neither 900 nor 700 occurs in this text, so finding them at the end proves that the file was
    // rewritten after the resize.
    const QByteArray before("0\r\n100.0\r\n50.0\r\n800.0\r\n600.0");
    test::writeFileBytes(file, before);
    {
        // The block ends the App, and that is the moment under test: the file is compared once
        // inside it and read again after it.
        App app(services, pages, timers, file);
        app.start();
        app.showWindow();
        test::settle();
        // Must hold before the resize. If the restore had left a save pending, the wait below
        // would pass without the resize having done anything.
        ASSERT_FALSE(app.window().windowController().isSavePending()) << "the restored geometry is no user's change";
        app.window().resize(900, 700);
        ASSERT_TRUE(test::waitFor([&] { return app.window().windowController().isSavePending(); }));
        // The timers are not advanced in this test, so the save is still waiting and the old bytes
        // are still there.
        EXPECT_EQ(test::readFileBytes(file), before) << "written before the frame closed";
    }
    WindowState saved;
    WindowState::readFileText(test::readFileBytes(file), saved);
    EXPECT_FALSE(saved.isMaximized);
    EXPECT_EQ(saved.width, 900);
    EXPECT_EQ(saved.height, 700);
}

TEST_F(FrameTest, themeSwitchKeepsTheRouteStackAndItsPages)
{
    Services services;
    PageRegistry pages;
    QStringList log;
    // The theme source below reads this variable by reference, so assigning to it later changes
    // what the next refresh sees.
    int theme = 2;
    initAppThemes([&theme] { return std::optional<int>(theme); });
    for (const QString &r : {route::login, route::browser, route::settings}) {
        pages.add(r, PageBinding{
                         .makeController = [&log](const RouteContext &c) {
                             // The log is declared before the App, so it is still there for the
                             // closing lines written while the App is destroyed.
                             return std::make_unique<CountingController>(c.name, log);
                         },
                         .makeView = [](PageController *, const RouteContext &c) -> QWidget * {
                             return new QLabel(c.name);
                         }});
    }
    QTemporaryDir folder;
    App app(services, pages, timers, QDir(folder.path()).filePath(u"window_state.txt"_s));
    app.start();
    app.showWindow();
    app.navigator().replace(route::browser);
    // The page opens at the call, without the task being awaited: the next line already finds its
    // view.
    auto settingsOpen = app.navigator().push(route::settings);
    QWidget *settingsView = app.window().pages().currentView();
    ASSERT_NE(settingsView, nullptr);
    EXPECT_EQ(static_cast<QLabel *>(settingsView)->text(), route::settings);

    theme = 1;
    // Assigning the variable alone changes nothing on screen; refresh makes the theme read its
    // source again, and 1 is expected to give dark mode.
    vw::NorvTheme::instance().refresh();
    EXPECT_TRUE(vw::NorvTheme::instance().isDarkMode());
    EXPECT_EQ(app.navigator().names(), (QStringList{route::browser, route::settings}));
    // The same pointer as before the switch, so the widget itself was kept and not replaced by an
    // equal one.
    EXPECT_EQ(app.window().pages().currentView(), settingsView) << "the page was not rebuilt";
    // No second making of browser or settings, so the controllers outlived the switch as well. The
    // one closing is login's, from the replace.
    EXPECT_EQ(log, (QStringList{u"made /login"_s, u"closed /login"_s, u"made /browser"_s, u"made /settings"_s}));
    EXPECT_EQ(app.window().windowTitle(), u"Vellmora (0.10.24+124-b)"_s);
    EXPECT_EQ(app.window().minimumSize(), QSize(640, 480));

    app.navigator().pop();
    // Lets the event loop run before the views are counted, so that a removal put off until then
    // is done.
    test::settle();
    // Only browser's view is left: settings has just been popped, and login was replaced earlier.
    EXPECT_EQ(app.window().pages().viewCount(), 1);
    EXPECT_EQ(static_cast<QLabel *>(app.window().pages().currentView())->text(), route::browser);
}

} // namespace
} // namespace vm
