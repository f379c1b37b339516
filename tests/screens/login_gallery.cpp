// The sign-in page in each of its states: the start-up progress, a failed
// start-up step, the check mark, the card (empty, filled, with its error
// line, while signing in), the choice of the weighing point at first set-up,
// the mirrored background of an odd preset, the settings dialog, and the
// window's smallest size.
#include "screens.h"

#include "domain/enums/languages.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "memory_settings_repository.h"
#include "ui/app_controller.h"
#include "ui/app_frame.h"
#include "ui/page/doc_core/standard_page_dialogs.h"
#include "ui/page/login/login_components.h"
#include "ui/page/login/login_page.h"
#include "ui/page/login/login_page_controller.h"
#include "ui/page/login/sign_in_session.h"
#include "ui/router/navigator.h"
#include "ui/widget/asset_image.h"
#include "ui/widget/sync_notice.h"
#include "utils/clock.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "utils/app_start/app_args.h"
#include "utils/app_start/app_startup.h"
#include "utils/services.h"
#include "vorn_widgets/core/kit_env.h"

#include <QCoro/QCoroSignal>
#include <QCoreApplication>

#include <memory>

namespace vm::screens {
namespace {

using namespace Qt::StringLiterals;

// How the page finds the program when it opens.
enum class Start {
    settingUp,   // the second stage runs and does not end
    failing,     // the second stage fails at a step
    ready,       // the services exist: straight to the card
};

// Everything one picture of the page needs, kept until the next one.
struct LoginScene {
    Start start = Start::ready;
    Services services;
    PageRegistry pages;
    std::unique_ptr<Navigator> navigator;
    std::shared_ptr<AppStartup> startup;
    std::shared_ptr<test::MemorySettingsRepository> repository = std::make_shared<test::MemorySettingsRepository>();
    Obs<std::optional<PersonModel>> currentUser;
    ObsList<PersonModel> personList;
    Obs<std::optional<NetworkStatus>> network{NetworkStatus::ethernet};
    std::unique_ptr<LoginPageController> controller;
};

std::unique_ptr<LoginScene> &scene()
{
    static std::unique_ptr<LoginScene> current;
    return current;
}

// Never ends: the page stays on its progress.
QCoro::Task<> endlessStage()
{
    static QObject *never = new QObject;
    co_await qCoro(never, &QObject::objectNameChanged);
}

void registerServices(LoginScene &s)
{
    s.repository->m_global.language = Languages::ru;
    auto settings = std::make_shared<SettingsStore>(SettingsStoreLinks{.repository = s.repository});
    QCoro::waitFor(settings->realoadSettings({.all = true}));
    s.services.put<SettingsStore>(settings);
    auto session = std::make_shared<SignInSession>();
    session->currentUser = &s.currentUser;
    session->personList = &s.personList;
    s.services.put<SignInSession>(session);
}

// What a failed step says: the file it could not read, what went wrong and
// the reader's text.
const QString kDatabaseFailure =
    u"Не удалось прочитать файл /home/vesy/Documents/vellmora_0.sqlite:\r\nБаза данных повреждена.\r\n"
    "database disk image is malformed"_s;
// A persons file deep in a backup folder: a path of 150 characters.
const QString kLongPathFailure =
    u"Не удалось прочитать файл /home/operator1/Документы/Весовая_площадка_13/резервные_копии/"
    "2026-12-19_перед_обновлением/настройки_северных_ворот_весовой/settings/0_settings_0.yaml:\r\n"
    "Файл повреждён: его текст не читается.\r\n"
    "yaml-cpp: error at line 1, column 7: unknown escape character: q"_s;
// The same with a folder name longer than a line, broken where it must be.
const QString kUnbrokenPathFailure =
    u"Не удалось прочитать файл /home/operator/Резервная_копия_настроек_весовой_северных_ворот_перед_обновлением_"
    "программы_19_декабря_2026_года_сделанная_оператором/0_settings_0.yaml:\r\n"
    "Файл повреждён: его текст не читается.\r\n"
    "yaml-cpp: error at line 1, column 7: unknown escape character: q"_s;

// What the page says after the start of the files it found damaged, not
// there as files, or empty.
const QString kSettingsFile = u"/home/vesy/vellmora/settings/2_settings_0.yaml"_s;
const QString kSettingsCopy = u"/home/vesy/vellmora/settings/2_settings_0.yaml.damaged-20261215-103000"_s;

PageMessage startNotice(const QString &which)
{
    using Problem = SettingsFileAccess::Problem;
    if (which == u"damaged"_s)
        return LoginPageController::damagedSettingsMessage({kSettingsFile, kSettingsCopy, {}});
    if (which == u"keys"_s)
        return LoginPageController::damagedSettingsMessage(
            {kSettingsFile, kSettingsCopy, {{1, u"wpId"_s}, {55, u"showUnhandledErrors"_s}}});
    if (which == u"folder"_s)
        return LoginPageController::settingsAccessMessage({kSettingsFile, Problem::folder, false, {}});
    if (which == u"no_right"_s)
        return LoginPageController::settingsAccessMessage({kSettingsFile, Problem::noPermission, false, {}});
    if (which == u"write_failed"_s)
        return LoginPageController::settingsAccessMessage(
            {kSettingsFile, Problem::writeFailed, true, u"Диск заполнен."_s});
    if (which == u"read_only"_s)
        return LoginPageController::settingsAccessMessage(
            {kSettingsFile, Problem::readOnlyDisk, true, u"Диск доступен только для чтения."_s});
    if (which == u"empty"_s)
        return LoginPageController::emptySettingsMessage(kSettingsFile);
    return LoginPageController::emptyDatabaseMessage(u"/home/vesy/Documents/vellmora_0.sqlite"_s);
}

void showStartNotice(const QString &which)
{
    runDetached(scene()->services.get<PageDialogs>().message(startNotice(which)));
}

QWidget *loginPage(Start start, int preset = 0, const QString &failure = kDatabaseFailure)
{
    scene().reset();
    scene() = std::make_unique<LoginScene>();
    LoginScene &s = *scene();
    s.start = start;
    applyInterfaceLanguage(Languages::ru.code());
    // The pictures as the program finds them beside itself (copied by the build).
    setAssetsRoot(QCoreApplication::applicationDirPath() + u"/../app"_s);
    s.services.put<AppArgsOptions>(std::make_shared<AppArgsOptions>(AppArgsOptions{preset, true}));
    s.startup = std::make_shared<AppStartup>(vw::timerFactory());
    s.services.put<AppStartup>(s.startup);
    s.services.put<PageDialogs>(std::make_shared<StandardPageDialogs>(s.services));
    s.services.put<TimerFactory>(std::shared_ptr<TimerFactory>(std::shared_ptr<void>(), &vw::timerFactory()));
    switch (start) {
    case Start::settingUp:
        s.startup->setSecondStage([&s](int) {
            s.startup->initMessage.set(u"Подключение источника RFID данных..."_s);
            s.startup->initProgress.set(9.0 / 22);
            return endlessStage();
        });
        break;
    case Start::failing:
        s.startup->setSecondStage([&s, failure](int) -> QCoro::Task<> {
            s.startup->initMessage.set(u"Подключение источника документов и справочников..."_s);
            s.startup->initProgress.set(6.0 / 22);
            throw std::runtime_error(failure.toStdString());
            co_return;
        });
        break;
    case Start::ready:
        registerServices(s);
        break;
    }
    s.navigator = std::make_unique<Navigator>(s.services, s.pages);
    s.controller = std::make_unique<LoginPageController>(s.services, *s.navigator);
    s.controller->exitProcess = [](int) {};
    s.controller->connectivityStatus.set(&s.network);
    auto *page = new LoginPage(*s.controller, s.startup.get(), nullptr);
    // The navigator starts a page's controller once the page is shown: the
    // scene does the same, or the page stays on an empty progress.
    QMetaObject::invokeMethod(page, [c = s.controller.get()] { c->start(); }, Qt::QueuedConnection);
    return page;
}

// A picture of the page shows the state its scene set up: the progress with
// its step, the failed step with its text and way out, or the card.
QString missedStart(QWidget *window)
{
    auto *page = window->findChild<LoginPage *>();
    if (!page)
        return u"no sign-in page"_s;
    auto *progress = page->findChild<StartupProgressView *>();
    auto *exit = page->findChild<QWidget *>(u"vm.startupExit"_s);
    switch (scene()->start) {
    case Start::settingUp:
        return page->frontIndex() == 0 && !progress->message().isEmpty() ? QString() : u"no step in progress"_s;
    case Start::failing:
        return !progress->failureText().isEmpty() && exit->isVisible() ? QString() : u"no failure and exit"_s;
    case Start::ready:
        return page->frontIndex() != 0 ? QString() : u"still on the progress"_s;
    }
    return {};
}

LoginPageController &controller()
{
    return *scene()->controller;
}

void filledCard(QWidget *)
{
    controller().setLogin(u"demo"_s);
    controller().setPin(u"1234"_s);
}

void weighingPoints(QWidget *w)
{
    filledCard(w);
    const std::vector<AdmWeightZoneModel> zones{{12, u"Весы 1"_s, u"Въездные весы"_s, 3},
                                                {13, u"Весы 2"_s, u"Выездные весы"_s, 3},
                                                {14, u"Весы склада"_s, u"Склад готовой продукции"_s, 4}};
    controller().weightZones.assign(zones);
    controller().onWeightZoneFilterChanged(QString());
    controller().onWeightZoneTilePressed(zones[0]);
}

// The login typed, the focus in the PIN field: one label above its field, one inside.
void typingPin(QWidget *w)
{
    controller().setLogin(u"demo"_s);
    if (auto *page = w->findChild<LoginPage *>())
        page->pinField()->lineEdit()->setFocus();
}

void settingsDialog(QWidget *w)
{
    if (auto *button = dynamic_cast<vw::AppButton *>(w->findChild<QWidget *>(u"loginSettingsButton"_s)))
        button->press();
}

// The window with the notice of a reference-data load under way.
struct NoticeScene {
    std::shared_ptr<test::MemorySettingsRepository> repository = std::make_shared<test::MemorySettingsRepository>();
    Obs<bool> signedIn{true};
    Obs<std::optional<PersonModel>> user;
    Obs<int> collections{100}, send{100}, load{100};
    std::unique_ptr<AppController> controller;
};

std::unique_ptr<NoticeScene> &noticeScene()
{
    static std::unique_ptr<NoticeScene> current;
    return current;
}

QWidget *syncNotice()
{
    noticeScene().reset();
    noticeScene() = std::make_unique<NoticeScene>();
    NoticeScene &s = *noticeScene();
    applyInterfaceLanguage(Languages::ru.code());
    AppControllerLinks links;
    links.settings = std::make_shared<SettingsStore>(SettingsStoreLinks{.repository = s.repository});
    QCoro::waitFor(links.settings->realoadSettings({.all = true}));
    links.clock = std::make_shared<SystemClock>();
    links.timers = std::shared_ptr<TimerFactory>(std::shared_ptr<void>(), &vw::timerFactory());
    links.isLoggedIn = &s.signedIn;
    links.currentUser = &s.user;
    links.logout = []() -> QCoro::Task<> { co_return; };
    links.collections = {&s.collections, nullptr};
    links.docsSend = {&s.send, nullptr};
    links.docsLoad = {&s.load, nullptr};
    links.buttonLock = &vw::AppButton::kButtonDisableRx();
    s.controller = std::make_unique<AppController>(std::move(links));
    auto *window = new QWidget;
    window->setAutoFillBackground(true);
    new SyncNotice(*s.controller, window);
    return window;
}

} // namespace

std::vector<Screen> loginScreens()
{
    const QSize size(1280, 800);
    const QSize small(640, 480);
    std::vector<Screen> screens = {
        {u"login_progress"_s, size, [] { return loginPage(Start::settingUp); }, {}},
        {u"login_startup_failure"_s, size, [] { return loginPage(Start::failing); }, {}},
        {u"login_check_mark"_s, size, [] { return loginPage(Start::ready); },
         [](QWidget *) { controller().showCheckMark.set(true); }},
        {u"login_card"_s, size, [] { return loginPage(Start::ready); }, {}},
        {u"login_card_filled"_s, size, [] { return loginPage(Start::ready); }, &filledCard},
        {u"login_wrong_pin"_s, size, [] { return loginPage(Start::ready); },
         [](QWidget *w) {
             filledCard(w);
             controller().signInErrorText.set(u"Неверный логин или пароль."_s);
         }},
        {u"login_signing_in"_s, size, [] { return loginPage(Start::ready); },
         [](QWidget *w) {
             filledCard(w);
             controller().isSigningIn.set(true);
         }},
        {u"login_weighing_point"_s, size, [] { return loginPage(Start::ready); }, &weighingPoints},
        {u"login_typing_pin"_s, size, [] { return loginPage(Start::ready); }, &typingPin},
        {u"login_settings_dialog"_s, size, [] { return loginPage(Start::ready); }, &settingsDialog},
        // The window's smallest size.
        {u"login_card_640"_s, small, [] { return loginPage(Start::ready); }, {}},
        {u"login_typing_pin_640"_s, small, [] { return loginPage(Start::ready); }, &typingPin},
        {u"login_wrong_pin_640"_s, small, [] { return loginPage(Start::ready); },
         [](QWidget *w) {
             filledCard(w);
             controller().signInErrorText.set(u"Неверный логин или пароль."_s);
         }},
        {u"login_weighing_point_640"_s, small, [] { return loginPage(Start::ready); }, &weighingPoints},
        {u"login_startup_failure_640"_s, small, [] { return loginPage(Start::failing); }, {}},
        {u"login_startup_failure_long_path"_s, size, [] { return loginPage(Start::failing, 0, kLongPathFailure); }, {}},
        {u"login_startup_failure_long_path_640"_s, small,
         [] { return loginPage(Start::failing, 0, kLongPathFailure); }, {}},
        {u"login_startup_failure_long_folder"_s, size,
         [] { return loginPage(Start::failing, 0, kUnbrokenPathFailure); }, {}},
        {u"login_startup_failure_long_folder_640"_s, small,
         [] { return loginPage(Start::failing, 0, kUnbrokenPathFailure); }, {}},
        {u"login_progress_640"_s, small, [] { return loginPage(Start::settingUp); }, {}},
        {u"login_settings_dialog_640"_s, small, [] { return loginPage(Start::ready); }, &settingsDialog},
        {u"login_preset1_mirrored"_s, size, [] { return loginPage(Start::ready, 1); }, &filledCard},
        {u"sync_notice"_s, QSize(1000, 400), &syncNotice,
         [](QWidget *) {
             noticeScene()->collections.set(1);
             noticeScene()->collections.set(40);
             // The kit-wide lock would grey the buttons of the pictures after this one.
             vw::AppButton::kButtonDisableRx().set(false);
         }},
    };
    for (const QString &which : {u"damaged"_s, u"keys"_s, u"folder"_s, u"no_right"_s, u"write_failed"_s, u"read_only"_s,
                                 u"empty"_s, u"empty_database"_s}) {
        for (const QSize &at : {size, small}) {
            screens.push_back({u"login_notice_"_s + which + (at == small ? u"_640"_s : QString()), at,
                               [] { return loginPage(Start::ready); }, [which](QWidget *) { showStartNotice(which); }});
        }
    }
    for (Screen &screen : screens)
        if (screen.name.startsWith(u"login_"_s))
            screen.check = &missedStart;
    return screens;
}

} // namespace vm::screens
