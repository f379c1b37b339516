// Sign-in through the real stores against the stand-in central server: the
// sign-in page's controller after the program's own start-up, on an unbound
// and on a bound computer, with the server answering, refusing or out of reach.

#include "startup_test_support.h"

#include "demo/demo_site.h"
#include "ks_server/central_server_operations.h"
#include "domain/enums/languages.h"
#include "domain/repository/token_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "pages/page_doubles.h"
#include "ui/page/login/login_page_controller.h"
#include "ui/router/navigator.h"
#include "ui/router/routes.h"
#include "utils/http_error.h"
#include "utils/json.h"

namespace vm::test {
namespace {

class SignInServerTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        server.store().seed(demo::siteSeed());
        // A second weigher whose PIN starts with zeros.
        server.store().value(QStringLiteral("users")).push_back(Json{{"login", "PETROV"}, {"pin", 42}, {"user_id", 1002}});
        // The crew holds the PIN as the text "0042", the users list as the number 42. The offline
        // test depends on this difference.
        server.store().value(QStringLiteral("get_crew")).push_back(
            Json{{"_0", 2}, {"_1", "Петров Пётр"}, {"_2", "весовщик"}, {"_3", 1002}, {"_4", "petrov"}, {"_5", "0042"},
                 {"_6", 0}, {"_7", 1}, {"_8", 0}, {"_9", 0}});

        DiModule::baseSysInit(services, 0);
        auto stage = runSecondStage();
        ASSERT_TRUE(stage->done);
        ASSERT_FALSE(stage->failure);
        // The tests compare Russian texts, so the language is fixed before the controller is
        // built.
        SettingsStore::GlobalArgs russian{.language = Languages::ru};
        ASSERT_TRUE(run(services.get<SettingsStore>().setGlobal(std::move(russian))));
        // Empty controllers are enough here, since the tests look only at the name of the route
        // reached.
        for (const QString &route : {route::login, route::browser}) {
            pages.add(route, PageBinding{.makeController = [](const RouteContext &) {
                          return std::make_unique<PageController>();
                      }});
        }
        navigator = std::make_unique<Navigator>(services, pages);
        navigator->resetTo(route::login);
        // Takes the place of the standard dialogs registered by the base fixture, so that shown()
        // can read what the page reported.
        services.put<PageDialogs>(dialogs);
        controller = std::make_unique<LoginPageController>(services, *navigator);
        ASSERT_TRUE(run(controller->init()));
    }

    void TearDown() override
    {
        // The controller was given the navigator and the container by reference, so it goes first,
        // and the base class clears the container last.
        controller.reset();
        navigator.reset();
        StartupTest::TearDown();
    }

    bool run(QCoro::Task<> task)
    {
        auto out = startVoid(std::move(task));
        // False for a task that threw as well as for one still running after 20 seconds.
        return waitFor([&] { return out->done; }, 20000) && !out->failure;
    }

    // True means only that the task ended without an exception. A refused PIN gives true as well,
    // so tests must also check the route or the error text.
    bool signIn(const QString &login, const QString &pin)
    {
        controller->setLogin(login);
        controller->setPin(pin);
        return run(controller->onSignInButtonPressed());
    }

    // The first set-up of this computer by the demo weigher, then a sign-out.
    void bindComputer()
    {
        ASSERT_TRUE(signIn(demo::kLogin, demo::kPin));
        ASSERT_EQ(controller->weightZones.size(), 1u);
        controller->onWeightZoneTilePressed(controller->weightZones.at(0));
        ASSERT_TRUE(run(controller->onAcceptButtonPressed()));
        ASSERT_EQ(navigator->currentName(), route::browser);
        ASSERT_TRUE(run(session().logout()));
        navigator->resetTo(route::login);
        // The same controller serves the next sign-in, so an error text found later must come from
        // that attempt.
        controller->signInErrorText.set(std::nullopt);
    }

    WpStore &session() { return services.get<WpStore>(); }
    const GlobalSettingsModel &global() { return services.get<SettingsStore>().global(); }
    QString token() { return services.get<TokenRepository>().token(); }

    PageRegistry pages;
    std::unique_ptr<Navigator> navigator;
    std::shared_ptr<RecordingPageDialogs> dialogs = std::make_shared<RecordingPageDialogs>();
    // The failures shown (their texts) and the other messages (their texts).
    QStringList shown() const
    {
        QStringList out;
        for (const RecordingPageDialogs::Request &r : dialogs->requests)
            out << r.message.text;
        return out;
    }
    std::unique_ptr<LoginPageController> controller;
};

const QString kInvalid = QStringLiteral("Неверный логин или пароль.");

TEST_F(SignInServerTest, blankOrSpaceOnlyFields_keepTheButtonDisabled_andAskNothing)
{
    // Start-up may already have sent requests, so the test compares with this count and not with
    // zero.
    const int before = int(server.requests().size());
    EXPECT_TRUE(signIn(QStringLiteral("   "), demo::kPin));
    EXPECT_FALSE(controller->signInEnabled.value());
    EXPECT_TRUE(signIn(demo::kLogin, QString()));
    EXPECT_FALSE(controller->signInEnabled.value());
    EXPECT_EQ(server.requests().size(), before);
    EXPECT_EQ(navigator->currentName(), route::login);
}

TEST_F(SignInServerTest, unboundComputer_wrongPin_isToldByTheServersCode)
{
    EXPECT_TRUE(signIn(demo::kLogin, QStringLiteral("9999")));
    EXPECT_EQ(controller->signInErrorText.value(), kInvalid);
    EXPECT_TRUE(controller->weightZones.empty());
    EXPECT_EQ(navigator->currentName(), route::login);
    EXPECT_TRUE(token().isEmpty());
    // -1 means that no site is bound yet.
    EXPECT_EQ(global().zskId, -1);
}

TEST_F(SignInServerTest, unboundComputerOffline_showsTheConnectionFailure_andTheErrorLine)
{
    server.closeBeforeHeaders(10);
    EXPECT_TRUE(signIn(demo::kLogin, demo::kPin));
    EXPECT_EQ(controller->signInErrorText.value(), QStringLiteral("Ошибка!"));
    EXPECT_EQ(shown().size(), 1) << shown().join(u'\n').toStdString();
    EXPECT_EQ(navigator->currentName(), route::login);
}

TEST_F(SignInServerTest, firstSetUp_bindsOnlyOnceThePersonsAreDownloaded)
{
    // Only the crew download fails. The sign-in itself still succeeds and offers the weighing
    // point, so the failure falls in the accept step.
    server.on(QStringLiteral("get_crew"), [](const Json &, CentralServerStandIn &) {
        return StandInReply::failure(500, 500, QStringLiteral("Сервер недоступен"));
    });
    ASSERT_TRUE(signIn(demo::kLogin, demo::kPin));
    ASSERT_EQ(controller->weightZones.size(), 1u);
    controller->onWeightZoneTilePressed(controller->weightZones.at(0));
    ASSERT_TRUE(run(controller->onAcceptButtonPressed()));
    EXPECT_EQ(global().zskId, -1);
    EXPECT_EQ(global().wpId, -1);
    EXPECT_EQ(shown().size(), 1);
    EXPECT_EQ(navigator->currentName(), route::login);

    // The crew answers again: the same choice binds and signs in.
    installDefaultOperations(server);
    // The tile is not pressed again: the choice made before the failure is still held.
    ASSERT_TRUE(run(controller->onAcceptButtonPressed()));
    EXPECT_EQ(global().wpId, demo::kWorkPointId);
    EXPECT_EQ(global().zskId, demo::kSiteId);
    EXPECT_EQ(navigator->currentName(), route::browser);
    // The seed's own weigher and the one added in SetUp.
    EXPECT_EQ(session().personList.size(), 2u);
}

TEST_F(SignInServerTest, boundComputer_signsInThroughTheServer_andKeepsItsToken)
{
    bindComputer();
    EXPECT_TRUE(token().isEmpty());   // the sign-out dropped it
    // The server's user is "PETROV" with PIN 42, so neither letter case nor leading zeros prevent
    // this sign-in.
    EXPECT_TRUE(signIn(QStringLiteral("petrov"), QStringLiteral("0042")));
    EXPECT_EQ(navigator->currentName(), route::browser);
    EXPECT_FALSE(token().isEmpty());
    ASSERT_TRUE(session().currentUser.value());
    EXPECT_EQ(session().currentUser.value()->name, QStringLiteral("Петров Пётр"));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(SignInServerTest, boundComputerOffline_signsInThroughThePersonsFile_whosePinKeepsItsZeros)
{
    bindComputer();
    server.closeBeforeHeaders(100);
    // As a number 42 would match, but the downloaded person has the text "0042", so the short form
    // is refused.
    EXPECT_TRUE(signIn(QStringLiteral("petrov"), QStringLiteral("42")));
    EXPECT_EQ(controller->signInErrorText.value(), kInvalid);
    EXPECT_EQ(navigator->currentName(), route::login);

    EXPECT_TRUE(signIn(QStringLiteral("petrov"), QStringLiteral("0042")));
    EXPECT_EQ(navigator->currentName(), route::browser);
    EXPECT_TRUE(session().isLoggedIn.value());
    // Unlike on an unbound computer, being offline brings up no failure dialog here.
    EXPECT_TRUE(shown().isEmpty()) << shown().join(u'\n').toStdString();
}

} // namespace
} // namespace vm::test
