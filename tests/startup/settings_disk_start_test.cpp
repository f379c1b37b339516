// The program's real start, sign-in and sign-out with the settings folder on
// a disk of its own that refuses writes: mounted read-only, or full. The disk
// is a real one (a memory file system in the test's own mount namespace), so
// every write meets the system's own refusal; without the right to mount the
// tests skip with the reason.

#include "startup_test_support.h"

#include "data/repository/settings/token_repository_yaml_impl.h"
#include "demo/demo_site.h"
#include "domain/enums/languages.h"
#include "domain/repository/token_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "own_disk.h"
#include "ui/app_controller.h"
#include "ui/page/browser/browser_drawer.h"
#include "ui/page/browser/browser_page.h"
#include "ui/page/login/login_components.h"
#include "ui/page/login/login_page.h"
#include "ui/page/login/login_page_controller.h"
#include "ui/router/page_stack_view.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace vm::test {
namespace {

class SettingsDiskStartTest : public StartupTest {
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
        registerLoginPage(pages);
        registerBrowserPage(pages);
    }

    void TearDown() override
    {
        frame.reset();
        settle();
        StartupTest::TearDown();
        disk.reset();
        vw::NorvTheme::instance().reset();
    }

    // The program's start as its entry runs it, up to the sign-in card.
    void startProgram()
    {
        startup->setSecondStage([this](int preset) { return DiModule::init(services, preset); });
        DiModule::baseSysInit(services, 0);
        frame = std::make_unique<App>(services, pages, *timers, path(QStringLiteral("window_state.txt")));
        services.put<Navigator>(std::shared_ptr<Navigator>(std::shared_ptr<void>(), &frame->navigator()));
        frame->start();
    }

    // The program ends; the next start begins with what the files hold.
    void endProgram()
    {
        frame.reset();
        settle();
        messageSubscription.reset();
        services.clear();
        log = std::make_shared<LogService>(*clock, path(QStringLiteral("base_log.log")));
        startup = std::make_shared<AppStartup>(*timers);
        fill(services, log, startup);
        messageSubscription = startup->initMessage.subscribe([this](const QString &m) { messages << m; });
    }

    // The settings folder on a disk of its own; false (the test skips) when
    // this machine mounts none. Then this computer is bound to the demo's
    // weighing point by its first set-up, and the weigher signed out.
    bool boundComputerOnADiskOfItsOwn()
    {
        disk = OwnDisk::make(env->settingsFolder, 1024 * 1024, &skipped);
        if (!disk)
            return false;
        startProgram();
        EXPECT_TRUE(waitForCard());
        pressSignIn(demo::kLogin, demo::kPin);
        EXPECT_TRUE(waitWithTime([&] { return !loginPage()->selectionView()->tiles().empty(); }));
        QTest::mouseClick(loginPage()->selectionView()->tiles().front(), Qt::LeftButton);
        EXPECT_TRUE(waitWithTime([&] { return loginPage()->selectionView()->acceptButton()->isActive(); }));
        QTest::mouseClick(loginPage()->selectionView()->acceptButton(), Qt::LeftButton);
        EXPECT_TRUE(waitWithTime([&] { return browserPage() != nullptr; }));
        // The site's language, as the demo's configuration has it.
        auto russian = startVoid(services.get<SettingsStore>().setGlobal({.language = Languages::ru}));
        EXPECT_TRUE(waitWithTime([&] { return russian->done; }));
        signOut();
        EXPECT_TRUE(waitForCard());
        EXPECT_EQ(services.get<SettingsStore>().global().wpId, demo::kWorkPointId);
        EXPECT_TRUE(services.get<TokenRepository>().token().isEmpty());
        return true;
    }

    template <typename Page>
    Page *currentPage() const
    {
        return frame ? dynamic_cast<Page *>(frame->window().pages().currentView()) : nullptr;
    }
    LoginPage *loginPage() const { return currentPage<LoginPage>(); }
    BrowserPage *browserPage() const { return currentPage<BrowserPage>(); }
    vw::OverlayHost *overlay() const { return vw::OverlayHost::of(&frame->window()); }

    bool waitWithTime(const std::function<bool()> &condition, int limitMs = 20000)
    {
        return waitFor(
            [&] {
                timers->advanceMs(10);
                return condition();
            },
            limitMs);
    }
    // The sign-in card, every notice of the start closed with its continue button.
    bool waitForCard()
    {
        return waitWithTime([&] {
            if (overlay() && overlay()->count() > 0)
                return false;
            return loginPage() && loginPage()->frontIndex() == 2;
        });
    }
    // The texts of the open dialog; empty when none opens.
    QString dialogText()
    {
        if (!waitWithTime([&] { return frame->window().isVisible() && overlay() && overlay()->count() > 0; }))
            return {};
        QStringList texts;
        for (const QLabel *label : overlay()->top()->content()->findChildren<QLabel *>())
            texts << label->text();
        return texts.join(u'\n');
    }
    void continueDialog()
    {
        auto *button = dynamic_cast<vw::AppButton *>(
            overlay()->top()->content()->findChild<QWidget *>(QStringLiteral("vm.alertContinue")));
        ASSERT_TRUE(button);
        button->press();
        ASSERT_TRUE(waitWithTime([&] { return overlay()->count() == 0; }));
    }

    static void type(vw::AppTextField *field, const QString &text)
    {
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(field->lineEdit(), text);
    }
    // Types the login and PIN and presses "ВОЙТИ".
    void pressSignIn(const QString &login, const QString &pin)
    {
        LoginPage *page = loginPage();
        ASSERT_TRUE(page);
        type(page->loginField(), login);
        type(page->pinField(), pin);
        ASSERT_TRUE(page->signInButton()->isActive());
        QTest::mouseClick(page->signInButton(), Qt::LeftButton);
    }
    // The same on a bound computer: over when the card is back or the browser shows.
    void signIn(const QString &login, const QString &pin)
    {
        ASSERT_NO_FATAL_FAILURE(pressSignIn(login, pin));
        ASSERT_TRUE(waitWithTime([&] {
            return browserPage() || (loginPage() && loginPage()->signInButton()->isVisible());
        }));
        settle();
    }
    // The drawer's sign-out button.
    void signOut()
    {
        BrowserPage *page = browserPage();
        ASSERT_TRUE(page);
        // The buttons wait while the scheduler's run loads the references.
        ASSERT_TRUE(waitWithTime([&] {
            return !services.get<AppController>().isTimerCallbackRunning() && !vw::AppButton::kButtonDisableRx().value();
        }));
        QTest::mouseClick(page->menuButton(), Qt::LeftButton);
        ASSERT_TRUE(waitWithTime([&] { return page->drawer() != nullptr; }));
        auto *button = dynamic_cast<vw::AppButton *>(page->drawer()->findChild<QWidget *>(QStringLiteral("logoutButton")));
        ASSERT_TRUE(button);
        button->click();
        ASSERT_TRUE(waitWithTime([&] { return loginPage() != nullptr; }));
        settle();
    }
    // The card's red line, when it shows.
    std::optional<QString> cardLine()
    {
        QLabel *line = loginPage() ? loginPage()->errorLine() : nullptr;
        if (!line || line->isHidden())
            return std::nullopt;
        return line->text();
    }

    QString settingsFile(const char *name) const
    {
        return QDir::toNativeSeparators(QFileInfo(env->settingsFolder + QLatin1Char('/') + QLatin1String(name)).absoluteFilePath());
    }

    PageRegistry pages;
    std::unique_ptr<App> frame;
    std::unique_ptr<OwnDisk> disk;
    QString skipped;
};


// A start on a read-only settings disk whose token file holds no token:
// nothing is written that is so already, so the start goes on to the
// sign-in, which names the read-only disk; a sign-in then is refused on the
// card with what to do.
TEST_F(SettingsDiskStartTest, readOnlyDisk_startReachesTheSignInWithItsNotice_andASignInIsRefusedOnTheCard)
{
    if (!boundComputerOnADiskOfItsOwn())
        GTEST_SKIP() << "this machine mounts no disk for the test: " << skipped.toStdString();
    endProgram();
    ASSERT_TRUE(disk->makeReadOnly());

    startProgram();
    const QString notice = dialogText();
    EXPECT_TRUE(notice.contains(QStringLiteral("Файл настроек %1 находится на диске, доступном только для чтения.")
                                    .arg(settingsFile("2_settings_0.yaml"))))
        << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("токен"))) << notice.toStdString();
    ASSERT_NO_FATAL_FAILURE(continueDialog());
    ASSERT_TRUE(waitForCard()) << "the start went on to the sign-in";
    EXPECT_EQ(cardLine(), std::nullopt);

    signIn(demo::kLogin, demo::kPin);
    EXPECT_EQ(cardLine(), QStringLiteral("Вход не выполнен: диск доступен только для чтения (%1). Сделайте диск "
                                         "доступным для записи и войдите снова.")
                              .arg(settingsFile("2_settings_0.yaml")));
    EXPECT_EQ(overlay()->count(), 0) << "the card says it all";
    EXPECT_FALSE(browserPage());
}

// A full settings disk: a wrong login is said as such; the right one is
// refused on the card with the file and what to do; a sign-out goes through
// and tells plainly that its token stayed in its file.
TEST_F(SettingsDiskStartTest, fullDisk_signInIsRefusedOnTheCard_wrongLoginIsSaid_andSignOutTellsOfItsToken)
{
    if (!boundComputerOnADiskOfItsOwn())
        GTEST_SKIP() << "this machine mounts no disk for the test: " << skipped.toStdString();
    ASSERT_TRUE(disk->fill(QStringLiteral("filler")));

    signIn(QStringLiteral("nobody"), demo::kPin);
    EXPECT_EQ(cardLine(), QStringLiteral("Неверный логин или пароль."));
    EXPECT_EQ(overlay()->count(), 0);

    signIn(demo::kLogin, demo::kPin);
    EXPECT_EQ(cardLine(), QStringLiteral("Вход не выполнен: диск заполнен (%1). Освободите место на диске и войдите "
                                         "снова.")
                              .arg(settingsFile("2_settings_0.yaml")));
    EXPECT_EQ(overlay()->count(), 0) << "the card says it all";
    EXPECT_FALSE(browserPage());
    EXPECT_FALSE(services.get<WpStore>().isLoggedIn.value());

    // Room again: the weigher signs in; the disk fills while at work.
    ASSERT_TRUE(QFile::remove(env->settingsFolder + QStringLiteral("/filler")));
    signIn(demo::kLogin, demo::kPin);
    ASSERT_TRUE(browserPage());
    ASSERT_FALSE(services.get<TokenRepository>().token().isEmpty());
    ASSERT_TRUE(disk->fill(QStringLiteral("filler")));

    signOut();
    ASSERT_TRUE(waitForCard()) << "no failure dialog stands over the card";
    EXPECT_EQ(cardLine(), QStringLiteral("Выход выполнен, но токен сервера не удалён из файла %1: диск заполнен. "
                                         "Освободите место на диске: при следующем запуске программы токен будет "
                                         "удалён.")
                              .arg(settingsFile("1_settings_0.yaml")));
    EXPECT_FALSE(services.get<WpStore>().isLoggedIn.value());
    EXPECT_TRUE(services.get<TokenRepository>().token().isEmpty()) << "the session is not used again";

    // The disk has room at the next start: the token goes from its file.
    endProgram();
    ASSERT_TRUE(QFile::remove(env->settingsFolder + QStringLiteral("/filler")));
    startProgram();
    ASSERT_TRUE(waitForCard());
    EXPECT_EQ(cardLine(), std::nullopt);
    TokenRepositoryYamlImpl stored(startupTestCipher(), env->settingsFolder);
    stored.init(0);
    stored.reload();
    EXPECT_TRUE(stored.token().isEmpty());
}

} // namespace
} // namespace vm::test
