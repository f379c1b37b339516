// The settings file on a disk that refuses its write, met through what a
// weigher changes: the settings page and the drawer's theme choice. The disk
// is a real one of the test's own, full or mounted read-only, so the reason
// shown is the system's own, not one a fake writer hands over.

#include "browser_test_support.h"
#include "own_disk.h"

#include "data/repository/settings/settings_repository_yaml_impl.h"
#include "data/repository/settings/token_repository_yaml_impl.h"
#include "ui/page/browser/browser_drawer.h"
#include "ui/page/browser/browser_page.h"
#include "ui/page/login/login_page_controller.h"
#include "ui/page/settings/settings_page_controller.h"
#include "utils/http_error.h"

#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>

namespace vm::test {
namespace {

// The page's dialogs: the texts of the failures it showed.
class ShownFailures final : public SettingsPageDialogs {
public:
    QStringList shown;

    QCoro::Task<std::optional<QString>> chooseFolder(QString, QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> saveFile(QString, QString, QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> openFile(QString, QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<quint32>> pickColour(quint32, quint32) override { co_return std::nullopt; }
    QCoro::Task<> showHelp(QString) override { co_return; }
    QCoro::Task<> attention(QString text) override
    {
        shown << text;
        co_return;
    }
    QCoro::Task<> error(QString text) override
    {
        shown << text;
        co_return;
    }
    QCoro::Task<bool> confirm(QString text) override
    {
        shown << text;
        co_return true;
    }
    QCoro::Task<> showException(std::exception_ptr error, std::optional<QString>) override
    {
        shown << errDescription(error);
        co_return;
    }
};

enum class Refusal { full, readOnly };

class SettingsDiskTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        pages.add(route::login, PageBinding{});
        pages.add(route::browser, PageBinding{});
        pages.add(route::settings, PageBinding{});
        navigator->resetTo(route::browser);
    }
    void TearDown() override
    {
        navigator->resetTo(route::login);
        settle();
        fileStore.reset();
        fileRepo.reset();
        disk.reset();
        BrowserTest::TearDown();
    }

    QString folder() const { return path(QStringLiteral("disk/settings")); }
    QString file() const
    {
        return QDir::toNativeSeparators(QFileInfo(folder() + QStringLiteral("/2_settings_0.yaml")).absoluteFilePath());
    }

    // A bound computer's settings file on a disk of its own, then the disk
    // made to refuse; the store started over it as the program starts it.
    // False (the test skips) when this machine mounts no disk.
    bool settingsOn(Refusal refusal)
    {
        QString why;
        disk = OwnDisk::make(folder(), 256 * 1024, &why);
        if (!disk) {
            skipped = why;
            return false;
        }
        {
            SettingsRepositoryYamlImpl first(settingsTestCipher(), folder());
            first.init(0);
            first.reload();
            first.setGlobal(first.global().copyWith({.zskId = 3, .wpId = 12, .maxLoggingAge = 2, .themeNumber = 2}));
            // The token of an earlier sign-in beside it.
            TokenRepositoryYamlImpl tokens(settingsTestCipher(), folder());
            tokens.init(0);
            EXPECT_TRUE(tokens.setToken(QStringLiteral("old")));
        }
        if (refusal == Refusal::full)
            EXPECT_TRUE(disk->fill(QStringLiteral("filler"))) << "the disk did not fill";
        else
            EXPECT_TRUE(disk->makeReadOnly()) << "the disk did not become read-only";
        fileRepo = std::make_shared<SettingsRepositoryYamlImpl>(settingsTestCipher(), folder());
        fileRepo->init(0);
        fileRepo->reload();
        SettingsStoreLinks links;
        links.repository = fileRepo;
        fileStore = std::make_shared<SettingsStore>(links);
        runVoid(fileStore->realoadSettings({.all = true, .isFirst = true}));
        runVoid(fileStore->init());
        fileStore->reportWriteFailures();   // as the end of the start does
        EXPECT_EQ(fileStore->global().zskId, 3) << "the bound computer's settings were read";
        services.put<SettingsStore>(fileStore);
        return true;
    }

    // What the next start reads.
    GlobalSettingsModel nextStart() const
    {
        SettingsRepositoryYamlImpl again(settingsTestCipher(), folder());
        again.init(0);
        again.reload();
        return again.global();
    }

    std::unique_ptr<OwnDisk> disk;
    QString skipped;
    std::shared_ptr<SettingsRepositoryYamlImpl> fileRepo;
    std::shared_ptr<SettingsStore> fileStore;
};

const struct {
    const char *name;
    Refusal refusal;
    const char *reason;
} kRefusals[] = {
    {"a full disk", Refusal::full, "Диск заполнен"},
    {"a read-only disk", Refusal::readOnly, "Диск доступен только для чтения"},
};

// "Время хранения логов (дней)" 2 → 3 and "ПРИНЯТЬ": the page stays with
// the reason and the file, and what the program goes on with is the file's.
TEST_F(SettingsDiskTest, settingsPage_aWriteTheDiskRefusesIsShownAndNothingOfItIsKept)
{
    for (const auto &c : kRefusals) {
        SCOPED_TRACE(c.name);
        if (!settingsOn(c.refusal))
            GTEST_SKIP() << "this machine mounts no disk for the test: " << skipped.toStdString();
        start(navigator->push(route::settings));
        const int depth = navigator->depth();
        ShownFailures dialogs;
        SettingsPageLinks links;
        links.settings = fileStore.get();
        links.dialogs = &dialogs;
        links.navigator = navigator.get();
        links.documentsFolder = [this] { return path(QString()); };
        auto page = std::make_unique<SettingsPageController>(links);
        ASSERT_EQ(page->forms.global.maxLoggingAge, QStringLiteral("2"));
        page->forms.global.maxLoggingAge = QStringLiteral("3");
        runVoid(page->onSaveButtonPressed());

        EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("Настройки не сохранены: %1 (%2)")
                                                 .arg(QString::fromUtf8(c.reason), file())});
        EXPECT_EQ(navigator->depth(), depth) << "the page stays open";
        EXPECT_EQ(fileStore->global().maxLoggingAge, 2);
        EXPECT_EQ(fileRepo->global().maxLoggingAge, 2) << "the services read what the file holds";
        EXPECT_EQ(nextStart().maxLoggingAge, 2);
        page.reset();
        navigator->resetTo(route::browser);
        settle();
        fileStore.reset();
        fileRepo.reset();
        disk.reset();
    }
}

// The drawer's night theme on a disk that refuses the write: told, and the
// day theme stays, as the next start has it.
TEST_F(SettingsDiskTest, drawerTheme_aWriteTheDiskRefusesIsShownAndTheThemeStays)
{
    signInAs(true, true);
    for (const auto &c : kRefusals) {
        SCOPED_TRACE(c.name);
        if (!settingsOn(c.refusal))
            GTEST_SKIP() << "this machine mounts no disk for the test: " << skipped.toStdString();
        auto browser = makeBrowser();
        ASSERT_EQ(browser->themeNumber.value(), 2);
        SectionRegistry sections;
        QWidget window;
        auto *page = new BrowserPage(*browser, sections, &window);
        (new QVBoxLayout(&window))->addWidget(page);
        window.resize(900, 700);
        window.show();
        QStringList shown;
        ASSERT_TRUE(browser->showFailure) << "the page shows a refused theme";
        browser->showFailure = [&shown](std::exception_ptr error) -> QCoro::Task<> {
            shown << errDescription(error);
            co_return;
        };
        QTest::mouseClick(page->menuButton(), Qt::LeftButton);
        ASSERT_TRUE(page->drawer());
        vw::AppButton *night = nullptr;
        for (vw::AppButton *button : page->drawer()->themeButtons())
            if (button->objectName() == QStringLiteral("vm.theme1"))
                night = button;
        ASSERT_TRUE(night);
        night->click();
        ASSERT_TRUE(waitFor([&] { return !shown.isEmpty(); }));

        EXPECT_EQ(shown, QStringList{QStringLiteral("Настройки не сохранены: %1 (%2)")
                                         .arg(QString::fromUtf8(c.reason), file())});
        EXPECT_EQ(browser->themeNumber.value(), 2);
        EXPECT_EQ(fileStore->global().themeNumber, 2);
        EXPECT_EQ(nextStart().themeNumber, 2);
        delete page;
        browser.reset();
        settle();
        fileStore.reset();
        fileRepo.reset();
        disk.reset();
    }
}

// A read-only disk is named as one wherever the settings files meet it: the
// token's write, and the notice of the sign-in about the settings file.
TEST_F(SettingsDiskTest, readOnlyDisk_isNamedSoByTheTokenWriteAndTheSignInNotice)
{
    if (!settingsOn(Refusal::readOnly))
        GTEST_SKIP() << "this machine mounts no disk for the test: " << skipped.toStdString();
    ASSERT_TRUE(fileRepo->fileAccess());
    EXPECT_EQ(fileRepo->fileAccess()->problem, SettingsFileAccess::Problem::readOnlyDisk);
    const PageMessage notice = LoginPageController::settingsAccessMessage(*fileRepo->fileAccess());
    EXPECT_TRUE(notice.text.startsWith(
        QStringLiteral("Файл настроек %1 находится на диске, доступном только для чтения.").arg(file())))
        << notice.text.toStdString();

    TokenRepositoryYamlImpl tokens(settingsTestCipher(), folder());
    tokens.init(0);
    EXPECT_FALSE(tokens.setToken(QStringLiteral("abc")));
    const QString tokenFile =
        QDir::toNativeSeparators(QFileInfo(folder() + QStringLiteral("/1_settings_0.yaml")).absoluteFilePath());
    EXPECT_EQ(tokens.writeFailure(),
              std::optional(TokenRepository::WriteFailure{tokenFile, QStringLiteral("Диск доступен только для чтения.")}));
}

} // namespace
} // namespace vm::test
