// The sign-in controller with a fake session and fake dialogs: the start of
// the page, sign-in on bound and unbound computers, the first set-up of the
// weighing point, the recent users and the settings dialog's values.

#include "ui/page/login/login_page_controller.h"

#include "domain/enums/app_modes.h"
#include "domain/service/app_data_migrator/app_migrator.h"
#include "domain/store/settings/settings_store.h"
#include "indicator/coro_outcome.h"
#include "memory_settings_repository.h"
#include "pages/page_doubles.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/login/sign_in_session.h"
#include "ui_test_support.h"
#include "utils/app_start/app_args.h"
#include "utils/app_start/app_startup.h"
#include "utils/assets/asset_store.h"
#include "utils/http_error.h"
#include "utils/services.h"
#include "utils/zone/unhandled_error.h"
#include "vorn_widgets/core/completion.h"

#include <QStringList>

namespace vm::test {
namespace {

// The session store's side. Controls: `persons` (the persons file), the
// server's accepted login/PIN, `serverDown`, `zones` (held back until
// `zonesAnswer` completes while `holdZones`), `crewFails`.
// Records: `calls`, one line per operation with its flags.
struct FakeSignInSession {
    // The people the local step of auth searches; updatePersonal replaces the whole list with
    // `crew`.
    QList<PersonModel> persons;
    // Must be upper case, because auth compares it with the typed login turned to upper case.
    QString serverLogin = QStringLiteral("IVANOV");
    QString serverPin = QStringLiteral("42");
    bool serverDown = false;
    QList<AdmWeightZoneModel> zones;
    bool holdZones = false;
    // Awaited by getWpList only while `holdZones` is set. A completion serves one wait, so a test
    // that holds the zones twice has to put a fresh one here.
    vw::Completion<bool> zonesAnswer;
    bool crewFails = false;
    QList<PersonModel> crew;
    QStringList calls;
    Obs<std::optional<PersonModel>> currentUser;
    ObsList<PersonModel> personList;

    // Runs up to two steps: the server check when `network` is set, then the search in `persons`
    // when `app` is set or the server was not asked. It is static and takes the fake as a pointer,
    // so the coroutine keeps its own copies of all it needs. The fake has to outlive the task.
    static QCoro::Task<bool> auth(FakeSignInSession *s, SignInSession::AuthRequest r, SignInSession::OnUser onUser)
    {
        // Written before any outcome is decided, so refused and failed attempts are recorded too.
        // The flags print as 0 or 1.
        s->calls << QStringLiteral("auth %1 app=%2 network=%3 noException=%4")
                        .arg(r.login)
                        .arg(int(r.app))
                        .arg(int(r.network))
                        .arg(int(r.noException));
        if (r.network) {
            // The failure is kept rather than thrown at once, because the flags decide what
            // becomes of it. Without noException it is thrown. With noException and app=0 the
            // result is false. With noException and app=1 it is dropped and the persons file
            // decides, which is how a bound computer signs in while the server is down.
            std::exception_ptr failure;
            if (s->serverDown)
                failure = std::make_exception_ptr(HttpException(HttpError(HttpErrorKind::ConnectionError)));
            else if (r.login.toUpper() != s->serverLogin || r.pin != s->serverPin)
                failure = std::make_exception_ptr(HttpException(HttpError::badResponse(HttpResponse::fromReceived(
                    403, QStringLiteral("application/json"),
                    R"({"errorCode": -20002, "errorMessage": "Неверный логин или PIN!!"})"))));
            if (failure && !r.noException)
                std::rethrow_exception(failure);
            if (!r.app)
                co_return !failure;
        }
        for (const PersonModel &p : s->persons) {
            // The login matches in any letter case, the PIN only exactly: "42" does not match a
            // stored "0042".
            if (p.login && p.login->toUpper() == r.login.toUpper() && p.pin == r.pin) {
                // Set before the callback is awaited, so whatever onUser starts already sees the
                // new current user.
                s->currentUser.set(p);
                if (onUser)
                    co_await onUser(p);
                co_return true;
            }
        }
        // A failed local search also clears a user who was signed in before. The server-only path
        // returns earlier and leaves currentUser as it was.
        s->currentUser.set(std::nullopt);
        co_return false;
    }

    std::function<void()> onCrew;   // runs as the persons are downloaded

    // Builds the session whose operations all work on this fake. The callbacks hold a plain `this`
    // and the two observables are passed as raw pointers, so the fake must stay alive and in place
    // for as long as the session is used.
    std::shared_ptr<SignInSession> session()
    {
        auto out = std::make_shared<SignInSession>();
        out->auth = [this](SignInSession::AuthRequest r, SignInSession::OnUser onUser) {
            return auth(this, std::move(r), std::move(onUser));
        };
        // This lambda is itself a coroutine and reads `this` from its closure, so the session
        // holding the closure must stay alive until the answer has come.
        out->getWpList = [this]() -> QCoro::Task<QList<AdmWeightZoneModel>> {
            calls << QStringLiteral("getWpList");
            if (holdZones) {
                // Waits on a local copy that shares its state with the member, so completing the
                // member wakes this wait, and a later assignment to the member does not disturb
                // it.
                vw::Completion<bool> answer = zonesAnswer;
                co_await answer;
            }
            co_return zones;
        };
        out->fixCurrentZsk = [this] { calls << QStringLiteral("fixCurrentZsk"); };
        out->updatePersonal = [this]() -> QCoro::Task<bool> {
            calls << QStringLiteral("updatePersonal");
            // Called before the download fails or succeeds and before `persons` changes, so a test
            // can look at the settings as they stand in the middle of the set-up.
            if (onCrew)
                onCrew();
            // Thrown before anything is assigned, so a failed download leaves both `persons` and
            // `personList` as they were.
            if (crewFails)
                throw HttpException(HttpError(HttpErrorKind::ConnectionError));
            persons = crew;
            personList.assign({crew.begin(), crew.end()});
            co_return true;
        };
        out->currentUser = &currentUser;
        out->personList = &personList;
        return out;
    }
};

// Builds a person whose record id and user id are the same number, so a test can use one value for
// both.
PersonModel person(qint64 userId, QString name, QString login, QString pin, bool support = false)
{
    PersonModel p;
    p.id = userId;
    p.name = std::move(name);
    p.userId = userId;
    p.login = std::move(login);
    p.pin = std::move(pin);
    p.signSupport = support;
    return p;
}

class LoginPageControllerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The pointer shares ownership with an empty shared_ptr, so it owns nothing: `timers`
        // belongs to the fixture and is not deleted when the service goes away.
        services.put<TimerFactory>(std::shared_ptr<TimerFactory>(std::shared_ptr<void>(), &timers));
        // Preset 3, and `true` for being the only running instance. The tests of a second instance
        // put `false` here before the page starts.
        services.put<AppArgsOptions>(std::make_shared<AppArgsOptions>(AppArgsOptions{3, true}));
        startup = std::make_shared<AppStartup>(timers);
        startup->setSecondStage([this](int) { return secondStage(this); });
        services.put<AppStartup>(startup);
        // Both routes get an empty controller, so going to the browser changes only the
        // navigator's current name, which the tests read.
        pages.add(route::login, PageBinding{.makeController = [](const RouteContext &) {
                      return std::make_unique<PageController>();
                  }});
        pages.add(route::browser, PageBinding{.makeController = [](const RouteContext &) {
                      return std::make_unique<PageController>();
                  }});
        navigator = std::make_unique<Navigator>(services, pages);
        navigator->resetTo(route::login);
        services.put<PageDialogs>(dialogs);
        // Set in the repository before any settings are loaded, since the expected texts below are
        // Russian.
        repo->m_global.language = Languages::ru;
    }

    // Throws before registering anything, so after a failed stage neither the settings nor the
    // session is among the services.
    static QCoro::Task<> secondStage(LoginPageControllerTest *t)
    {
        if (t->failStage)
            throw std::runtime_error("the database file cannot be opened");
        t->registerServices();
        co_return;
    }

    // Runs as the second stage of the start-up, or straight from a test that needs the services
    // before the page opens.
    void registerServices()
    {
        settings = std::make_shared<SettingsStore>(SettingsStoreLinks{.repository = repo});
        // Blocks until the load is done, so the store is filled before it is offered as a service.
        QCoro::waitFor(settings->realoadSettings({.all = true}));
        services.put<SettingsStore>(settings);
        services.put<SignInSession>(fake.session());
        if (previousBuild) {
            // An update: the stored build is older than the running one.
            repo->m_global.buildVersion = *previousBuild;
            // The store has already read the repository once, so it must load again to see the
            // older build number just written there.
            QCoro::waitFor(settings->realoadSettings({.all = true}));
            // Has no migration steps and takes the build after the previous one as the running
            // build. With previousBuild 120 the run ends with 121 stored.
            auto migrator = std::make_shared<AppMigrator>(*settings, std::vector<std::unique_ptr<AppMigrationLogic>>{},
                                                          *previousBuild + 1);
            QCoro::waitFor(migrator->run());
            services.put<AppMigrator>(migrator);
            services.put<AssetStore>(std::make_shared<FolderAssetStore>());
        }
    }

    // Only creates the controller; init() is left to the caller, so a test can subscribe to its
    // signals first.
    LoginPageController &make()
    {
        controller = std::make_unique<LoginPageController>(services, *navigator);
        // Records the status instead of ending the process, which would stop the whole test run.
        controller->exitProcess = [this](int status) { exitStatus = status; };
        return *controller;
    }

    // Gives the computer a weighing point, so that sign-in also uses the persons file. Call it
    // before started(), because the settings are read from the repository at the start; unbound,
    // both ids are -1.
    void bind()
    {
        repo->m_global.zskId = 3;
        repo->m_global.wpId = 12;
    }

    // Starts the page as a first opening and lets the set-up finish.
    LoginPageController &started()
    {
        make();
        run(controller->init());
        return *controller;
    }

    // Runs a task to its end while events are processed, then rethrows its failure so that an
    // unexpected exception fails the test. If the wait times out, the assertion leaves only this
    // function and the calling test goes on.
    void run(QCoro::Task<> task)
    {
        auto out = startVoid(std::move(task));
        ASSERT_TRUE(waitFor([&] { return out->done; }));
        if (out->failure)
            std::rethrow_exception(out->failure);
    }

    Services services;
    PageRegistry pages;
    std::unique_ptr<Navigator> navigator;
    std::shared_ptr<AppStartup> startup;
    std::shared_ptr<MemorySettingsRepository> repo = std::make_shared<MemorySettingsRepository>();
    std::shared_ptr<SettingsStore> settings;
    FakeSignInSession fake;
    std::shared_ptr<RecordingPageDialogs> dialogs = std::make_shared<RecordingPageDialogs>();
    // The dialogs asked for, each as its kind and texts.
    QStringList shown() const
    {
        QStringList out;
        for (const RecordingPageDialogs::Request &r : dialogs->requests) {
            // The third part appears only when the message has a description. An empty text still
            // leaves its separator, hence the "whatIsNew: 120 / " expected below.
            QString line = r.kind + QStringLiteral(": ") + r.message.title + QStringLiteral(" / ") + r.message.text;
            if (r.message.description)
                line += QStringLiteral(" / ") + *r.message.description;
            out << line;
        }
        return out;
    }
    bool failStage = false;
    // When set, registerServices() also acts out an update from this build.
    std::optional<int> previousBuild;
    // Stays empty until the controller asks to exit, so no exit at all differs from an exit with
    // status 0.
    std::optional<int> exitStatus;
    // Declared last and therefore destroyed first, while the navigator, the services and the fake
    // it works with still exist.
    std::unique_ptr<LoginPageController> controller;
};

TEST_F(LoginPageControllerTest, firstOpening_runsTheSetUp_showsTheMarkOneSecond_thenFocusesTheLogin)
{
    int focused = 0;
    make();
    // Counts only requests for the login field; a request for another field adds 0.
    auto sub = controller->focusRequest.subscribe([&](LoginField f) { focused += f == LoginField::login; });
    EXPECT_EQ(controller->preset, 3);
    // init() returns while the mark is still shown. The mark goes and the focus comes only as the
    // test moves the timers on.
    run(controller->init());
    EXPECT_TRUE(controller->isInitialized.value());
    EXPECT_TRUE(controller->showCheckMark.value());
    // The two delays follow each other: when the mark disappears the login has not been focused
    // yet, and that takes kFocusDelayMs more.
    timers.advanceMs(LoginPageController::kCheckMarkMs);
    EXPECT_FALSE(controller->showCheckMark.value());
    EXPECT_EQ(focused, 0);
    timers.advanceMs(LoginPageController::kFocusDelayMs);
    EXPECT_EQ(focused, 1);
}

TEST_F(LoginPageControllerTest, afterAnUpdate_theSetUpIsFollowedByWhatIsNew_fromTheBuildThatRanBefore)
{
    previousBuild = 120;
    started();
    EXPECT_TRUE(controller->isInitialized.value());
    // The dialog gets 120, the build before the update, although the settings hold 121 by then.
    // The old number therefore has to come from elsewhere than the current settings.
    EXPECT_EQ(shown(), QStringList{QStringLiteral("whatIsNew: 120 / ")});
    EXPECT_EQ(settings->global().buildVersion, 121);
}

TEST_F(LoginPageControllerTest, secondInstance_showsError000001_thenEndsWithStatusOne_andSetsNothingUp)
{
    // Replaces the options put in by SetUp, so it must come before started().
    services.put<AppArgsOptions>(std::make_shared<AppArgsOptions>(AppArgsOptions{3, false}));
    started();
    // The texts as the dialog shows them: the number and the preset filled in.
    EXPECT_EQ(shown(), QStringList{QStringLiteral("message: Ошибка #000001 / Возможен запуск только одного экземпляра "
                                                  "приложения! / Приложение с пресетом №3 уже запущено.")});
    EXPECT_EQ(dialogs->requests.at(0).message.tone, PageMessage::Tone::error);
    EXPECT_EQ(exitStatus, 1);
    EXPECT_FALSE(startup->secondStageStarted());
    EXPECT_FALSE(controller->isInitialized.value());
}

// A refusal that rests on the heartbeat's time alone names the file and what
// to do when nothing runs.
TEST_F(LoginPageControllerTest, secondInstanceByTheFilesTimeAlone_namesTheFileAndWhatToDo)
{
    // The third value is the path of the heartbeat file. With it the same refusal gets a longer
    // description that names the file; the title, the text and the exit status stay the same.
    services.put<AppArgsOptions>(std::make_shared<AppArgsOptions>(
        AppArgsOptions{3, false, QStringLiteral("/tmp/ru.norvane.vellmora.check_preset_3.dat")}));
    started();
    EXPECT_EQ(shown(), QStringList{QStringLiteral(
                           "message: Ошибка #000001 / Возможен запуск только одного экземпляра приложения! / Приложение "
                           "с пресетом №3 уже запущено.\nТак говорит файл отметки запущенного экземпляра "
                           "/tmp/ru.norvane.vellmora.check_preset_3.dat: он изменён в последние секунды или его время "
                           "впереди часов компьютера, а процесс, который его записал, проверить нельзя. Если приложение "
                           "с этим пресетом не запущено ни на этом компьютере, ни на другом, удалите этот файл и "
                           "запустите приложение снова.")});
    EXPECT_EQ(exitStatus, 1);
    EXPECT_FALSE(startup->secondStageStarted());
}

TEST_F(LoginPageControllerTest, failedSetUp_isShownWithItsText_andTheExitEndsWithStatusOne)
{
    failStage = true;
    // started() would rethrow a failure of init(), so reaching the next line shows that the
    // controller keeps the error in startupFailure instead of throwing it.
    started();
    EXPECT_FALSE(controller->isInitialized.value());
    ASSERT_TRUE(controller->startupFailure.value());
    EXPECT_TRUE(controller->startupFailure.value()->contains(QStringLiteral("the database file cannot be opened")));
    controller->onExitAfterFailure();
    EXPECT_EQ(exitStatus, 1);
}

TEST_F(LoginPageControllerTest, openedAgain_goesStraightToTheCard_withTheLoginOfWhoLeft)
{
    // With the services registered before the page opens, the start-up has nothing left to do: its
    // second stage is not started and no check mark is shown.
    registerServices();
    fake.currentUser.set(person(1001, QStringLiteral("Иванов"), QStringLiteral("ivanov"), QStringLiteral("42")));
    started();
    EXPECT_FALSE(controller->showCheckMark.value());
    EXPECT_EQ(controller->login.value(), QStringLiteral("ivanov"));
    EXPECT_FALSE(startup->secondStageStarted());
}

TEST_F(LoginPageControllerTest, blankOrSpaceOnlyFields_keepTheButtonDisabled)
{
    started();
    const struct {
        const char *login, *pin;
        bool enabled;
    } rows[] = {{"", "", false}, {"ivanov", "", false}, {"", "42", false}, {"   ", "42", false},
                {"ivanov", "42", true}, {" ivanov ", "42", true}};
    // The login counts without the spaces around it: three spaces are as good as empty, while "
    // ivanov " is accepted.
    for (const auto &row : rows) {
        controller->setLogin(QString::fromUtf8(row.login));
        controller->setPin(QString::fromUtf8(row.pin));
        EXPECT_EQ(controller->signInEnabled.value(), row.enabled) << row.login << "/" << row.pin;
    }
    // The PIN field keeps digits only, ten at most; the login a hundred characters.
    controller->setPin(QStringLiteral("12a34 567890123"));
    EXPECT_EQ(controller->pin.value(), QStringLiteral("1234567890"));
    controller->setLogin(QString(150, QLatin1Char('x')));
    EXPECT_EQ(controller->login.value().size(), 100);
}

TEST_F(LoginPageControllerTest, boundComputer_signsInThroughTheServerAndTheFile_andOpensTheBrowser)
{
    bind();
    fake.persons = {person(1001, QStringLiteral("Иванов"), QStringLiteral("ivanov"), QStringLiteral("0042"))};
    fake.serverPin = QStringLiteral("0042");
    started();
    // The spaces typed around the login do not reach the session, as the recorded call shows. The
    // PIN keeps its leading zeros because it is text, not a number.
    controller->setLogin(QStringLiteral(" ivanov "));
    controller->setPin(QStringLiteral("0042"));
    run(controller->onSignInButtonPressed());
    // One call does both steps: the server is asked with its failures silenced, then the persons
    // file decides.
    EXPECT_EQ(fake.calls, QStringList{QStringLiteral("auth ivanov app=1 network=1 noException=1")});
    EXPECT_EQ(navigator->currentName(), route::browser);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(LoginPageControllerTest, boundComputerOffline_signsInFromTheFile_aWrongPinGivesTheInvalidLine)
{
    bind();
    fake.serverDown = true;
    fake.persons = {person(1001, QStringLiteral("Иванов"), QStringLiteral("ivanov"), QStringLiteral("0042"))};
    started();
    controller->setLogin(QStringLiteral("ivanov"));
    // "42" and "0042" are different PINs, so the file has no match. The dropped server failure
    // brings up no dialog, only the line under the fields.
    controller->setPin(QStringLiteral("42"));
    run(controller->onSignInButtonPressed());
    EXPECT_EQ(controller->signInErrorText.value(), QStringLiteral("Неверный логин или пароль."));
    EXPECT_EQ(navigator->currentName(), route::login);
    EXPECT_TRUE(shown().isEmpty());
    // The flag has to fall after a refusal, so that the second press below can run.
    EXPECT_FALSE(controller->isSigningIn.value());

    controller->setPin(QStringLiteral("0042"));
    run(controller->onSignInButtonPressed());
    EXPECT_EQ(navigator->currentName(), route::browser);
}

TEST_F(LoginPageControllerTest, unboundComputer_wrongPin_isToldByTheServersCode)
{
    started();
    controller->setLogin(QStringLiteral("ivanov"));
    controller->setPin(QStringLiteral("41"));
    run(controller->onSignInButtonPressed());
    // With app=0 there is no persons file to fall back on and failures are thrown, so a wrong PIN
    // comes back as the server's 403 with its code in the body. The code selects the line about
    // login or password, and the failure dialog is shown as well.
    EXPECT_EQ(fake.calls, QStringList{QStringLiteral("auth ivanov app=0 network=1 noException=0")});
    EXPECT_EQ(controller->signInErrorText.value(), QStringLiteral("Неверный логин или пароль."));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown()[0].startsWith(QStringLiteral("failure: Сбой при авторизации в приложении / ")));
}

TEST_F(LoginPageControllerTest, unboundComputerOffline_showsTheFailure_andTheErrorLine)
{
    fake.serverDown = true;
    started();
    controller->setLogin(QStringLiteral("ivanov"));
    controller->setPin(QStringLiteral("42"));
    run(controller->onSignInButtonPressed());
    // A connection failure carries no server code, so the line is the general one and not the one
    // about a wrong login or password.
    EXPECT_EQ(controller->signInErrorText.value(), QStringLiteral("Ошибка!"));
    EXPECT_EQ(shown().size(), 1);
}

TEST_F(LoginPageControllerTest, firstSetUp_bindsAfterThePersonsDownload_thenSignsInLocally)
{
    // Each zone is its id, name, description and the id that becomes zskId. The filter "юг" finds
    // 12 by its name and 13 by its description "ЮГО-запад"; 14 matches in neither.
    fake.zones = {{12, QStringLiteral("Весы Юг"), QStringLiteral("въезд"), 3},
                  {13, QStringLiteral("Весы Север"), QStringLiteral("ЮГО-запад"), 4},
                  {14, QStringLiteral("Склад"), QStringLiteral("выезд"), 4}};
    fake.crew = {person(1001, QStringLiteral("Иванов"), QStringLiteral("ivanov"), QStringLiteral("42"))};
    started();
    controller->setLogin(QStringLiteral("ivanov"));
    controller->setPin(QStringLiteral("42"));
    run(controller->onSignInButtonPressed());
    ASSERT_EQ(controller->weightZones.size(), 3u);
    EXPECT_EQ(controller->filteredWeightZones.size(), 3u);

    // The filter is case-blind and reads names and descriptions.
    controller->onWeightZoneFilterChanged(QStringLiteral("юг"));
    ASSERT_EQ(controller->filteredWeightZones.size(), 2u);
    EXPECT_EQ(controller->filteredWeightZones.at(1).id, 13);

    run(controller->onAcceptButtonPressed());   // nothing chosen: nothing happens
    EXPECT_EQ(repo->m_global.wpId, -1);
    controller->onWeightZoneTilePressed(controller->filteredWeightZones.at(0));
    // The download asks for the chosen point while the computer is still unbound.
    std::optional<std::pair<qint64, qint64>> atDownload;
    fake.onCrew = [&] { atDownload = {repo->m_global.wpId, repo->m_global.zskId}; };
    // Accepting first stores the chosen point, then downloads the persons, and only then completes
    // the binding with zskId. That is why the download sees 12 and -1, while 12 and 3 are stored
    // at the end.
    run(controller->onAcceptButtonPressed());
    EXPECT_EQ(atDownload, (std::pair<qint64, qint64>{12, -1}));
    // The last auth has network=0: the downloaded persons alone decide, with no second question to
    // the server.
    EXPECT_EQ(fake.calls, (QStringList{QStringLiteral("auth ivanov app=0 network=1 noException=0"),
                                       QStringLiteral("getWpList"), QStringLiteral("updatePersonal"),
                                       QStringLiteral("fixCurrentZsk"),
                                       QStringLiteral("auth ivanov app=1 network=0 noException=0")}));
    EXPECT_EQ(repo->m_global.wpId, 12);
    EXPECT_EQ(repo->m_global.zskId, 3);
    EXPECT_EQ(navigator->currentName(), route::browser);
}

TEST_F(LoginPageControllerTest, firstSetUp_failedPersonsDownload_leavesTheComputerUnbound)
{
    fake.zones = {{12, QStringLiteral("Весы Юг"), QString(), 3}};
    fake.crewFails = true;
    started();
    controller->setLogin(QStringLiteral("ivanov"));
    controller->setPin(QStringLiteral("42"));
    run(controller->onSignInButtonPressed());
    controller->onWeightZoneTilePressed(controller->weightZones.at(0));
    run(controller->onAcceptButtonPressed());
    // The point is stored for the time of the download, so after a failure it has to be taken back
    // to -1; otherwise the computer would be left half bound.
    EXPECT_EQ(repo->m_global.wpId, -1);
    EXPECT_EQ(repo->m_global.zskId, -1);
    EXPECT_EQ(shown().size(), 1);
    EXPECT_EQ(controller->weightZones.size(), 1u);   // the selection stays
    EXPECT_EQ(navigator->currentName(), route::login);
}

TEST_F(LoginPageControllerTest, firstSetUp_administratorMissingFromTheCrew_staysOnTheSignIn)
{
    fake.zones = {{12, QStringLiteral("Весы Юг"), QString(), 3}};
    // The server accepts ivanov, but the downloaded list holds only petrov, so the local sign-in
    // that ends the set-up finds nobody.
    fake.crew = {person(7, QStringLiteral("Петров"), QStringLiteral("petrov"), QStringLiteral("1"))};
    started();
    controller->setLogin(QStringLiteral("ivanov"));
    controller->setPin(QStringLiteral("42"));
    run(controller->onSignInButtonPressed());
    controller->onWeightZoneTilePressed(controller->weightZones.at(0));
    run(controller->onAcceptButtonPressed());
    EXPECT_EQ(navigator->currentName(), route::login);
    // The selection is closed although the sign-in failed, so the user is back at the login fields
    // with the error line.
    EXPECT_TRUE(controller->weightZones.empty());
    EXPECT_EQ(controller->signInErrorText.value(), QStringLiteral("Неверный логин или пароль."));
}

TEST_F(LoginPageControllerTest, noWeighingPointOffered_asksForAnAdministrator)
{
    started();
    controller->setLogin(QStringLiteral("ivanov"));
    controller->setPin(QStringLiteral("42"));
    // The fake offers no zones unless a test sets them. The server accepts the login, yet with an
    // empty list there is nothing to choose, and a message takes the place of the selection.
    run(controller->onSignInButtonPressed());
    EXPECT_EQ(shown(), QStringList{QStringLiteral("message: ") + l10n::text(l10n::key::glabels_attention)
                                   + QStringLiteral(" / ") + l10n::text(l10n::key::exception_setupUserIsNotAnAdministrator)});
    EXPECT_TRUE(controller->weightZones.empty());
}

// Closed while the weighing points are still asked for: when they come,
// nothing of the closed page runs (no list, no dialog, no unhandled error),
// also when the page is gone by then.
TEST_F(LoginPageControllerTest, closedWhileTheWeighingPointsAreAskedFor_endsQuietlyWhenTheyCome)
{
    int unhandled = 0;
    setUnhandledErrorHandler([&](std::exception_ptr, const QString &) { ++unhandled; });
    fake.zones = {AdmWeightZoneModel{.id = 12, .wpName = QStringLiteral("Весовая 1"), .wpZsk = 3}};
    fake.holdZones = true;
    // The first pass closes the controller but keeps the object; the second also destroys it, so
    // the waiting press resumes with no controller left.
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "closed and gone" : "closed");
        // The completion of the first pass is already done, and getWpList would not wait on it.
        fake.zonesAnswer = vw::Completion<bool>();
        started();
        controller->setLogin(QStringLiteral("ivanov"));
        controller->setPin(QStringLiteral("42"));
        // Started without waiting for its end, since the press cannot finish while the zones are
        // held back.
        auto pressed = startVoid(controller->onSignInButtonPressed());
        // Closing only after the request is recorded makes sure the press is in the middle of its
        // wait.
        ASSERT_TRUE(waitFor([&] { return fake.calls.contains(QStringLiteral("getWpList")); }));
        controller->close();
        if (gone)
            controller.reset();
        fake.zonesAnswer.complete(true);
        ASSERT_TRUE(waitFor([&] { return pressed->done; }));
        EXPECT_FALSE(pressed->failure) << "the press ends quietly";
        // Empty in the second pass, where only the dialogs and the end of the press can be
        // checked.
        if (controller) {
            EXPECT_TRUE(controller->weightZones.empty()) << "the closed page's list stays empty";
            // Still true, because the code after the wait that would clear it must not run on a
            // closed page.
            EXPECT_TRUE(controller->isSigningIn.value());
        }
        EXPECT_TRUE(shown().isEmpty()) << shown().join(u'|').toStdString();
        // Without this the next pass would find the old getWpList entry and close the page before
        // its own request was made.
        fake.calls.clear();
    }
    EXPECT_EQ(unhandled, 0);
    // The handler refers to the local counter, so it must be removed before the test returns.
    setUnhandledErrorHandler({});
}

TEST_F(LoginPageControllerTest, backFromTheSelection_keepsFieldsAndTheOldErrorLine)
{
    fake.zones = {{12, QStringLiteral("Весы Юг"), QString(), 3}};
    started();
    // Set by hand to stand for an earlier failure. Neither the successful server check nor the way
    // back clears it.
    controller->signInErrorText.set(QStringLiteral("Ошибка!"));
    controller->setLogin(QStringLiteral("ivanov"));
    controller->setPin(QStringLiteral("42"));
    run(controller->onSignInButtonPressed());
    controller->onWeightZoneTilePressed(controller->weightZones.at(0));
    controller->onBackButtonPressed();
    EXPECT_TRUE(controller->weightZones.empty());
    EXPECT_FALSE(controller->selectedWeightZone.value());
    EXPECT_EQ(controller->login.value(), QStringLiteral("ivanov"));
    EXPECT_EQ(controller->signInErrorText.value(), QStringLiteral("Ошибка!"));
}

TEST_F(LoginPageControllerTest, supportUserWhereContainerGroupsAreUsed_isToldAboutTheReserves)
{
    bind();
    repo->m_global.appMode = AppMode({AppModes::conGroups});
    fake.persons = {person(5, QStringLiteral("Поддержка"), QStringLiteral("sup"), QStringLiteral("9"), true)};
    // The fake's server knows only IVANOV by default, so the login, in upper case, and the PIN are
    // changed to this user's.
    fake.serverLogin = QStringLiteral("SUP");
    fake.serverPin = QStringLiteral("9");
    started();
    controller->setLogin(QStringLiteral("sup"));
    controller->setPin(QStringLiteral("9"));
    run(controller->onSignInButtonPressed());
    EXPECT_EQ(shown(), QStringList{QStringLiteral("message: Внимание! / При входе пользователя с признаком «Технической "
                                                  "поддержки»:\r\n1. Будет отключена резервация номеров «Приёмки партий "
                                                  "группы контейнеров»;")});
    EXPECT_TRUE(vw::NorvTheme::instance().supportSign());
    // The theme is one object for the whole process, so the sign would stay on for the tests that
    // follow.
    vw::NorvTheme::instance().setSupportSign(false);
}

TEST_F(LoginPageControllerTest, recentUsers_currentThenLastThenBeforeLast_onlyAfterAPointerDown)
{
    fake.personList.assign({person(1, QStringLiteral("Первый"), QStringLiteral("first"), QStringLiteral("1")),
                            person(2, QStringLiteral("Второй"), QStringLiteral("second"), QStringLiteral("2")),
                            person(3, QStringLiteral("Третий"), QStringLiteral("third"), QStringLiteral("3"))});
    repo->m_global.userLastId = 2;
    // The stored ids are looked up in personList, and 99 has no entry there, which leaves one
    // entry in the first menu.
    repo->m_global.userBeforeLastId = 99;   // no longer in the list: not offered
    started();
    // The menu is placed by the last pointer position, so without one there is no menu at all.
    EXPECT_FALSE(controller->onMoreLoginTap());   // from the keyboard, before any pointer-down

    controller->setMoreLoginLastTapPosition(QPoint(500, 300));
    auto menu = controller->onMoreLoginTap();
    ASSERT_TRUE(menu);
    // The menu opens 200 to the left of the pointer at the same height: 500 - 200 = 300.
    EXPECT_EQ(menu->anchor, QPoint(300, 300));
    ASSERT_EQ(menu->entries.size(), 1);
    EXPECT_EQ(menu->entries[0].name, QStringLiteral("Второй"));

    // The current user first; one missing from the list shows an empty text.
    fake.currentUser.set(person(42, QStringLiteral("Ушедший"), QStringLiteral("gone"), QStringLiteral("0")));
    menu = controller->onMoreLoginTap();
    // User 42 from currentUser, then user 2 as the last one; 99 is still left out. The name comes
    // from personList, so "Ушедший" in the current user itself is not used.
    ASSERT_EQ(menu->entries.size(), 2);
    EXPECT_EQ(menu->entries[0].userId, 42);
    EXPECT_EQ(menu->entries[0].name, QString());

    // Choosing a user fills in the login only and asks for focus on the PIN, which still has to be
    // typed.
    int pinFocus = 0;
    auto sub = controller->focusRequest.subscribe([&](LoginField f) { pinFocus += f == LoginField::pin; });
    controller->onRecentUserChosen(42);   // not in the list: nothing
    EXPECT_EQ(pinFocus, 0);
    controller->onRecentUserChosen(2);
    EXPECT_EQ(controller->login.value(), QStringLiteral("second"));
    EXPECT_EQ(pinFocus, 1);
}

TEST_F(LoginPageControllerTest, settingsDialog_storesTheLanguageThenTheTrimmedDomain)
{
    started();
    // The spaces around the domain are removed before it is stored; the second argument ends up as
    // the connection's `unsafe` flag.
    run(controller->applySettings(QStringLiteral("  https://ks.example  "), true, Languages::en));
    EXPECT_EQ(repo->m_connection.domain, QStringLiteral("https://ks.example"));
    EXPECT_TRUE(repo->m_connection.unsafe);
    EXPECT_EQ(repo->m_global.language, Languages::en);
    // The default locale is shared by the whole process, so the test leaves it Russian and not as
    // the switch to English may have set it.
    QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
}

} // namespace
} // namespace vm::test
