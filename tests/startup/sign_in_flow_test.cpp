// The program's real start in process: the frame on "/login", the second
// stage against the stand-in server, the first set-up of an unbound computer
// and a sign-in by keyboard and mouse up to "/browser", where the simulated
// scale answers; and the refusal of a second instance.

#include "startup_test_support.h"

#include "data/repository/settings/settings_repository_yaml_impl.h"
#include "demo/demo_site.h"
#include "device_connection/errors.h"
#include "device_connection/options/options.h"
#include "device_connection/protocol/weigher_protocol.h"
#include "domain/repository/token_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "domain/store/wp_store/wp_colls_loader.h"
#include "domain/store/wp_store/wp_store.h"
#include "indicator/simulated_indicator.h"
#include "ui/app_controller.h"
#include "domain/store/weighing/weighing_store.h"
#include "ui/app_frame.h"
#include "ui/page/browser/browser_page.h"
#include "ui/page/login/login_components.h"
#include "ui/page/login/login_page.h"
#include "ui/page/login/login_page_controller.h"
#include "ui/page/login/sign_in_session.h"
#include "ui/router/page_stack_view.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <map>

namespace vm::test {
namespace {

class SignInFlowTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        vw::setAnimationsEnabled(false);
        vw::NorvTheme::instance().reset();
        initAppThemes([this]() -> std::optional<int> {
            if (auto *store = services.find<SettingsStore>())
                return store->global().themeNumber;
            return 2;
        });
        server.store().seed(demo::siteSeed());
        startup->setSecondStage([this](int preset) { return DiModule::init(services, preset); });
        registerLoginPage(pages);
        registerBrowserPage(pages);
    }

    void TearDown() override
    {
        frame.reset();
        settle();
        StartupTest::TearDown();
        vw::NorvTheme::instance().reset();
    }

    void startFrame()
    {
        DiModule::baseSysInit(services, 0);
        frame = std::make_unique<App>(services, pages, *timers, path(QStringLiteral("settings/window_state.txt")));
        services.put<Navigator>(std::shared_ptr<Navigator>(std::shared_ptr<void>(), &frame->navigator()));
        frame->start();
    }

    // The kit's widgets have no meta-object of their own: found by their C++ type.
    template <typename Page>
    Page *currentPage() const
    {
        return dynamic_cast<Page *>(frame->window().pages().currentView());
    }
    LoginPage *loginPage() const { return currentPage<LoginPage>(); }

    // Moves the fake timers on while waiting: the start-up's pauses, the check mark.
    bool waitWithTime(const std::function<bool()> &condition, int limitMs = 20000)
    {
        return waitFor(
            [&] {
                timers->advanceMs(10);
                return condition();
            },
            limitMs);
    }

    void type(vw::AppTextField *field, const QString &text)
    {
        field->lineEdit()->setFocus();
        QTest::keyClicks(field->lineEdit(), text);
    }

    // The settings folder's files but the window's state, which follows the window.
    std::map<QString, QByteArray> settingsFiles() const
    {
        std::map<QString, QByteArray> files;
        QDirIterator it(path(QStringLiteral("settings")), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (QFileInfo(file).fileName() == QLatin1String("window_state.txt"))
                continue;
            QFile f(file);
            files[file] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
        }
        return files;
    }

    // A second instance of preset 0, started up to its refusal: the host of the refusal dialog.
    void startRefusedInstance(vw::OverlayHost *&overlay)
    {
        services.put<AppArgsOptions>(std::make_shared<AppArgsOptions>(AppArgsOptions{0, false}));
        startFrame();
        ASSERT_TRUE(waitWithTime([&] { return frame->window().isVisible(); }));
        overlay = vw::OverlayHost::of(&frame->window());
        ASSERT_TRUE(overlay);
        ASSERT_TRUE(waitFor([&] { return overlay->count() > 0; }));
    }
    QStringList windowTexts() const
    {
        QStringList texts;
        for (const QLabel *label : frame->window().findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }
    // Closes the refusal with its continue button: the exit status of the
    // application's event loop, run as the program runs it. Its end also
    // clears the exit the refusal asked for, which a nested loop would leave
    // pending for the next test's loops to end at once.
    static int continueRefusal(vw::OverlayHost &overlay)
    {
        auto *continueButton = dynamic_cast<vw::AppButton *>(
            overlay.top()->content()->findChild<QWidget *>(QStringLiteral("vm.alertContinue")));
        if (!continueButton)
            return -1;
        QMetaObject::invokeMethod(
            continueButton, [continueButton] { continueButton->press(); }, Qt::QueuedConnection);
        return QCoreApplication::exec();
    }

    PageRegistry pages;
    std::unique_ptr<App> frame;
};

// Notes the window's first show: its size then, and whether the sign-in page was in it.
class FirstShow final : public QObject {
public:
    explicit FirstShow(const std::function<bool()> &onSignInPage) : m_onSignInPage(onSignInPage) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !size) {
            size = static_cast<QWidget *>(watched)->size();
            signInPageShown = m_onSignInPage();
        }
        return false;
    }
    std::optional<QSize> size;
    bool signInPageShown = false;

private:
    std::function<bool()> m_onSignInPage;
};

TEST_F(SignInFlowTest, theWindowStaysHiddenUntilTheSignInPageShowsIt_atItsSavedSize)
{
    // Refused as a second instance, so that nothing is set up behind the page.
    services.put<AppArgsOptions>(std::make_shared<AppArgsOptions>(AppArgsOptions{0, false}));
    QDir().mkpath(path(QStringLiteral("settings")));
    QFile state(path(QStringLiteral("settings/window_state.txt")));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    state.write("0\r\n120.0\r\n80.0\r\n900.0\r\n650.0");
    state.close();
    DiModule::baseSysInit(services, 0);
    frame = std::make_unique<App>(services, pages, *timers, path(QStringLiteral("settings/window_state.txt")));
    FirstShow firstShow([this] { return loginPage() && loginPage()->isVisible(); });
    frame->window().installEventFilter(&firstShow);
    frame->start();
    EXPECT_FALSE(frame->window().isVisible()) << "the frame's start leaves the window hidden";
    ASSERT_TRUE(loginPage());
    ASSERT_TRUE(waitWithTime([&] { return frame->window().isVisible(); }));
    frame->window().removeEventFilter(&firstShow);
    ASSERT_TRUE(firstShow.size);
    EXPECT_EQ(*firstShow.size, QSize(900, 650)) << "it appears at its saved size, not resized in view";
    EXPECT_TRUE(firstShow.signInPageShown);
}

TEST_F(SignInFlowTest, settingsDialog_dismissedInAnyWay_changesNothing_whileAcceptSavesTheSameEdits)
{
    startFrame();
    ASSERT_TRUE(waitWithTime([&] { return loginPage() && loginPage()->frontIndex() == 2; }))
        << startup->initMessage.value().toStdString();
    const SettingsStore &store = services.get<SettingsStore>();
    const std::map<QString, QByteArray> files = settingsFiles();
    ASSERT_FALSE(files.empty());
    const QString domain = store.connection().domain;
    const bool unsafe = store.connection().unsafe;
    const Languages language = store.global().language;
    const QString otherDomain = QStringLiteral("https://elsewhere.example");
    vw::OverlayHost *overlay = vw::OverlayHost::of(&frame->window());
    auto *settingsButton = loginPage()->findChild<QWidget *>(QStringLiteral("loginSettingsButton"));
    ASSERT_TRUE(settingsButton);

    // Opens the dialog and changes all three: the domain, the certificate check and the language.
    const auto openAndEdit = [&]() -> QWidget * {
        QTest::mouseClick(settingsButton, Qt::LeftButton, {}, settingsButton->rect().center());
        if (!waitFor([&] { return overlay->count() == 1; }))
            return nullptr;
        QWidget *dialog = overlay->top()->content();
        auto *domainBox =
            dynamic_cast<vw::AppTextField *>(dialog->findChild<QWidget *>(QStringLiteral("vm.loginSettings.domain")));
        auto *unsafeBox = dialog->findChild<QCheckBox *>(QStringLiteral("vm.loginSettings.unsafe"));
        auto *languageBox =
            dynamic_cast<vw::AppDropdown *>(dialog->findChild<QWidget *>(QStringLiteral("vm.loginSettings.language")));
        if (!domainBox || !unsafeBox || !languageBox)
            return nullptr;
        QLineEdit *domainField = domainBox->lineEdit();
        EXPECT_EQ(domainField->text(), domain);
        domainField->setFocus();
        domainField->selectAll();
        QTest::keyClicks(domainField, otherDomain);
        QTest::mouseClick(unsafeBox, Qt::LeftButton, {}, unsafeBox->rect().center());
        EXPECT_NE(unsafeBox->isChecked(), unsafe);
        // The other language, chosen from the drop-down's list.
        vw::DropdownLogic &choice = languageBox->logic();
        choice.open();
        if (!waitWithTime([&] { return choice.results().has_value(); }))
            return nullptr;
        const auto &offered = *choice.results();
        const auto other = std::find_if(offered.begin(), offered.end(),
                                        [&](const QVariant &v) { return v.toInt() != language.value(); });
        if (other == offered.end())
            return nullptr;
        choice.choose(int(other - offered.begin()));
        domainField->setFocus();
        return dialog;
    };
    struct Case {
        const char *name;
        std::function<void(QWidget *dialog)> dismiss;
    };
    const auto clickNamed = [](QWidget *dialog, const char *name) {
        QWidget *w = dialog->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_TRUE(w) << name;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    };
    const std::vector<Case> cases = {
        {"cancel", [&](QWidget *d) { clickNamed(d, "vm.alertCancel"); }},
        {"close button", [&](QWidget *d) { clickNamed(d, "vw.dialogClose"); }},
        {"Esc", [](QWidget *) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"click outside", [&](QWidget *) { QTest::mouseClick(overlay->top(), Qt::LeftButton, {}, QPoint(3, 3)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *dialog = openAndEdit();
        ASSERT_TRUE(dialog);
        c.dismiss(dialog);
        ASSERT_TRUE(waitWithTime([&] { return overlay->count() == 0; }));
        settle();
        EXPECT_EQ(store.connection().domain, domain);
        EXPECT_EQ(store.connection().unsafe, unsafe);
        EXPECT_EQ(store.global().language, language);
        EXPECT_TRUE(settingsFiles() == files) << "nothing was written";
    }

    QWidget *dialog = openAndEdit();
    ASSERT_TRUE(dialog);
    clickNamed(dialog, "vm.alertAccept");
    ASSERT_TRUE(waitWithTime([&] { return overlay->count() == 0; }));
    EXPECT_EQ(store.connection().domain, otherDomain);
    EXPECT_NE(store.connection().unsafe, unsafe);
    EXPECT_NE(store.global().language, language);
    EXPECT_FALSE(settingsFiles() == files) << "the accepted edits are on disk";
}

TEST_F(SignInFlowTest, freshComputer_setsUp_bindsThroughAnAdministrator_signsIn_andShowsTheScale)
{
    SimulatedIndicator indicator(IndicatorSetup{7, 24680.0});
    ASSERT_TRUE(indicator.listenTcp());
    startFrame();
    // The page shows the window itself and runs the second stage.
    ASSERT_TRUE(waitWithTime([&] { return frame->window().isVisible(); }));
    ASSERT_TRUE(waitWithTime([&] { return loginPage() && loginPage()->frontIndex() == 2; }))
        << startup->initMessage.value().toStdString();
    EXPECT_EQ(startup->initCounter(), 22);
    EXPECT_DOUBLE_EQ(startup->initProgress.value(), 1.0);
    ASSERT_TRUE(services.has<AppController>());

    LoginPage *page = loginPage();
    EXPECT_FALSE(page->signInButton()->isActive());
    type(page->loginField(), demo::kLogin);
    EXPECT_FALSE(page->signInButton()->isActive());
    type(page->pinField(), demo::kPin);
    ASSERT_TRUE(page->signInButton()->isActive());
    QTest::mouseClick(page->signInButton(), Qt::LeftButton);

    // Unbound: the server offers its weighing point.
    ASSERT_TRUE(waitWithTime([&] { return !page->selectionView()->tiles().empty(); }));
    QWidget *tile = page->selectionView()->tiles().front();
    QTest::mouseClick(tile, Qt::LeftButton);
    ASSERT_TRUE(waitWithTime([&] { return page->selectionView()->acceptButton()->isActive(); }));
    QTest::mouseClick(page->selectionView()->acceptButton(), Qt::LeftButton);
    ASSERT_TRUE(waitWithTime([&] { return frame->navigator().currentName() == route::browser; }));

    // Bound to the point and its site, the token kept, the person signed in.
    const GlobalSettingsModel &global = services.get<SettingsStore>().global();
    EXPECT_EQ(global.wpId, demo::kWorkPointId);
    EXPECT_EQ(global.zskId, demo::kSiteId);
    EXPECT_FALSE(services.get<TokenRepository>().token().isEmpty());
    ASSERT_TRUE(services.get<WpStore>().currentUser.value());
    EXPECT_EQ(services.get<WpStore>().currentUser.value()->name, demo::kWeigherName);
    // The browser starts the scheduler after its first frame.
    EXPECT_TRUE(waitWithTime([&] { return services.get<AppController>().isTimerRunning(); }));

    // The administrator configures the scale; the browser shows its weight.
    auto configured = startVoid(
        services.get<SettingsStore>().setWeighing(loopbackIndicator(services.get<SettingsStore>().weighing(), indicator.tcpPort())));
    ASSERT_TRUE(waitWithTime([&] { return configured->done; }));
    ASSERT_TRUE(waitFor([&] { return currentPage<BrowserPage>() != nullptr; }));
    auto *browser = currentPage<BrowserPage>();
    ASSERT_TRUE(browser);
    // The scheduler's first run loads the references under its notice, the
    // buttons locked; the site's load succeeds whole.
    AppController &app = services.get<AppController>();
    ASSERT_TRUE(waitWithTime([&] { return !app.isTimerCallbackRunning() && !vw::AppButton::kButtonDisableRx().value(); }));
    EXPECT_EQ(services.get<WpStore>().collsLoader().collectionsSyncProgress.value(), 100);
    // The loaded references name this computer's point in the window's title.
    EXPECT_TRUE(frame->window().windowTitle().contains(QStringLiteral("Весы 1")))
        << frame->window().windowTitle().toStdString();
    // The configured scale answers the weighing store with its weight.
    WeighingStore &weighing = services.get<WeighingStore>();
    runDetached(weighing.checkConnectionRequest());
    EXPECT_TRUE(waitFor([&] { return weighing.statusStream().value().weight.value_or(0) == 24680 || weighing.weightStream().value() == 24680; }, 10000))
        << failureText(weighing.lastException()).toStdString();
}

// A settings file of this build that lost its language key is damaged: its
// notice and then the sign-in speak Russian, the site's language, not the
// device's.
TEST_F(SignInFlowTest, damagedSettingsFileWithoutItsLanguage_isToldInRussian_andTheSignInStaysRussian)
{
    const QString file = path(QStringLiteral("settings/2_settings_0.yaml"));
    {
        SettingsRepositoryYamlImpl settings(startupTestCipher(), env->settingsFolder);
        settings.init(0);
        settings.reload();
        settings.setGlobal(settings.global().copyWith({.zskId = demo::kSiteId, .wpId = demo::kWorkPointId}));
    }
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray whole = stored.readAll();
    stored.close();
    QString body = startupTestCipher()->decrypt(QByteArrayView(whole).sliced(3));
    const qsizetype at = body.indexOf(QStringLiteral("\n46: "));
    ASSERT_GE(at, 0);
    body.remove(at + 1, body.indexOf(u'\n', at + 1) - at);
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stored.write("3\r\n" + startupTestCipher()->encrypt(body));
    stored.close();

    startFrame();
    ASSERT_TRUE(waitWithTime([&] { return frame->window().isVisible(); }));
    vw::OverlayHost *overlay = vw::OverlayHost::of(&frame->window());
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(waitWithTime([&] { return overlay->count() > 0; })) << startup->initMessage.value().toStdString();
    const QString shown = windowTexts().join(u'\n');
    EXPECT_TRUE(shown.contains(QStringLiteral("Файл настроек повреждён"))) << shown.toStdString();
    auto *continueButton = dynamic_cast<vw::AppButton *>(
        overlay->top()->content()->findChild<QWidget *>(QStringLiteral("vm.alertContinue")));
    ASSERT_TRUE(continueButton);
    EXPECT_EQ(continueButton->setup().text, QStringLiteral("ПРОДОЛЖИТЬ"));
    EXPECT_EQ(services.get<SettingsStore>().global().language, Languages::ru);
    continueButton->press();
    ASSERT_TRUE(waitWithTime([&] { return loginPage() && loginPage()->frontIndex() == 2 && overlay->count() == 0; }));
    EXPECT_EQ(loginPage()->signInButton()->setup().text, QStringLiteral("ВОЙТИ"));
}

TEST_F(SignInFlowTest, oddPreset_mirrorsTheBackground)
{
    for (const int preset : {0, 1, 2}) {
        SCOPED_TRACE(preset);
        // Refused as a second instance, so that nothing is set up behind the page.
        services.put<AppArgsOptions>(std::make_shared<AppArgsOptions>(AppArgsOptions{preset, false}));
        frame = std::make_unique<App>(services, pages, *timers, path(QStringLiteral("settings/window_state.txt")));
        frame->start();
        ASSERT_TRUE(waitFor([&] { return loginPage() != nullptr; }));
        EXPECT_EQ(loginPage()->isBackgroundMirrored(), preset % 2 == 1);
        EXPECT_FALSE(loginPage()->backgroundPath().isEmpty());
        frame.reset();
        settle();
    }
}

TEST_F(SignInFlowTest, secondInstance_isRefusedWithError000001_andEndsWithStatusOne)
{
    vw::OverlayHost *overlay = nullptr;
    ASSERT_NO_FATAL_FAILURE(startRefusedInstance(overlay));
    // The number and the preset are filled in, not left as their placeholders.
    // (Without settings of the preset the texts are in the default language.)
    const QString shown = windowTexts().join(u'\n');
    EXPECT_TRUE(shown.contains(QStringLiteral("#000001"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("preset №0 is already running"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(u'@')) << shown.toStdString();
    EXPECT_FALSE(startup->secondStageStarted());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("settings/2_settings_0.yaml"))));

    // Closing the dialog ends the event loop with status 1.
    EXPECT_EQ(continueRefusal(*overlay), 1);
}

// The refusal speaks the language of the preset's settings when they can
// be read, with the texts of the refusal in that language.
struct SecondInstanceCase {
    const char *name;
    Languages language;
    const char *title;
    const char *heading;
    const char *line;
};

class SecondInstanceLanguageTest : public SignInFlowTest, public testing::WithParamInterface<SecondInstanceCase> {};

TEST_P(SecondInstanceLanguageTest, refusal_speaksTheLanguageOfThePresetsSettings)
{
    const SecondInstanceCase &c = GetParam();
    {
        // The settings the first instance of the preset keeps.
        SettingsRepositoryYamlImpl settings(startupTestCipher(), env->settingsFolder);
        settings.init(0);
        GlobalSettingsModel global = settings.global();
        global.language = c.language;
        settings.setGlobal(global);
    }
    const QString file = path(QStringLiteral("settings/2_settings_0.yaml"));
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray content = stored.readAll();
    stored.close();

    vw::OverlayHost *overlay = nullptr;
    ASSERT_NO_FATAL_FAILURE(startRefusedInstance(overlay));
    const QStringList texts = windowTexts();
    for (const char *text : {c.title, c.heading, c.line})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text << "\n" << texts.join(u'\n').toStdString();
    EXPECT_FALSE(startup->secondStageStarted());
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), content) << "the refused instance writes nothing";
    EXPECT_EQ(continueRefusal(*overlay), 1);
}

INSTANTIATE_TEST_SUITE_P(
    ByLanguage, SecondInstanceLanguageTest,
    testing::Values(SecondInstanceCase{"russian", Languages::ru, "Ошибка #000001",
                                       "Возможен запуск только одного экземпляра приложения!",
                                       "Приложение с пресетом №0 уже запущено."},
                    SecondInstanceCase{"english", Languages::en, "Error #000001", "Only one application instance can run!",
                                       "The application with preset №0 is already running."}),
    [](const testing::TestParamInfo<SecondInstanceCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace vm::test
