// A computer made ready before its first start, as the demo's start makes
// it: the scale named in the settings file is the one the settings page
// shows and the shipment weighs with; one field changed on the settings page
// changes nothing else; a scale that stops answering is said on the page
// where the scale button was pressed.

#include "journey/journey_support.h"

#include "ui/l18n/app_localization.h"

#include "file_bytes.h"
#include "vorn_widgets/core/overlay.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>

#include <unistd.h>

namespace vm::test {
namespace {

using SettingsJourneyTest = JourneyTest;

// Every text of the dialog on top, its title among them.
QStringList topDialogTexts(QWidget &window)
{
    QStringList texts;
    vw::OverlayHost *overlay = vw::OverlayHost::of(&window);
    if (overlay && overlay->count() > 0) {
        for (const QLabel *label : overlay->top()->findChildren<QLabel *>())
            texts << label->text();
    }
    return texts;
}

// A settings file that does not read reads as every key missing, and the
// start writes the defaults in its place: before that, the operator's file is
// kept beside itself, and the window says which file it was, where its copy
// is and that the settings start from their defaults. What the window says
// next speaks the language the settings now hold.
TEST_F(SettingsJourneyTest, aSettingsFileThatDoesNotRead_isKeptBesideItself_andTheWindowSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const QString file = QDir::toNativeSeparators(path(QStringLiteral("settings/2_settings_0.yaml")));
    QByteArray noise(700, '\0');
    QRandomGenerator generator(72);
    for (char &byte : noise)
        byte = char(generator.bounded(256));
    // The program's own file as it wrote it: cut, or written with another
    // key, its first line still names its version.
    const QByteArray own = readFileBytes(file);
    ASSERT_TRUE(own.startsWith("3\r\n"));
    const SettingsCipher otherKey({QByteArray(32, 'z'), QByteArray(16, 0)});
    // Its keys in the order written, the last from `key` on left out: a file
    // that still decrypts and reads but lacks keys this build always writes.
    const QStringList lines = startupTestCipher()->decrypt(QByteArrayView(own).sliced(3)).split(u'\n');
    const auto cutAt = [&](const QString &key, int after) -> QByteArray {
        const qsizetype at = lines.indexOf(QRegularExpression(QStringLiteral("%1: .*").arg(key)));
        EXPECT_GT(at, 0) << key.toStdString();
        return "3\r\n" + startupTestCipher()->encrypt(lines.mid(0, at + after).join(u'\n') + u'\n');
    };
    const struct {
        const char *what;
        QByteArray content;
    } cases[] = {
        {"the program's own file, its keys cut before the application modes", cutAt(QStringLiteral("100"), 0)},
        {"the program's own file, its keys cut after the application modes", cutAt(QStringLiteral("100"), 1)},
        {"plain YAML that does not parse", QByteArrayLiteral("46: \"ru\"\n7: [data/vellmora_0.sqlite\n")},
        {"random bytes", noise},
        {"the program's own file, cut", own.left(own.size() / 2 + 1)},
        {"the program's own file, of another key",
         "3\r\n" + otherKey.encrypt(startupTestCipher()->decrypt(QByteArrayView(own).sliced(3)))},
    };
    QStringList copies;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(restartProgram(Scale::leftToTheWeigher, [&] { writeFileBytes(file, c.content); }));
        QStringList said;
        ASSERT_TRUE(waitWithTime([&] {
            said = topDialogTexts(frame->window());
            return said.contains(QStringLiteral("Файл настроек повреждён"));
        })) << said.join(u'\n').toStdString();
        snapshot(QStringLiteral("settings-10-damaged-file"));
        const QString text = said.join(u'\n');
        EXPECT_TRUE(text.contains(QStringLiteral("Файл настроек %1 повреждён и не прочитан.").arg(file)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Настройки начаты со значений по умолчанию"))) << text.toStdString();

        // The copy is beside the file and holds what the operator's file held.
        const QStringList kept = QDir(path(QStringLiteral("settings")))
                                     .entryList({QStringLiteral("2_settings_0.yaml.damaged-*")}, QDir::Files);
        ASSERT_EQ(kept.size(), copies.size() + 1) << kept.join(u' ').toStdString();
        QString copy;
        for (const QString &name : kept) {
            if (!copies.contains(name))
                copy = name;
        }
        copies << copy;
        const QString copyPath = QDir::toNativeSeparators(path(QStringLiteral("settings/") + copy));
        EXPECT_EQ(readFileBytes(copyPath), c.content);
        EXPECT_TRUE(text.contains(QStringLiteral("Его копия сохранена: %1.").arg(copyPath))) << text.toStdString();
        EXPECT_NE(readFileBytes(file), c.content) << "the defaults are written in the file's place";

        // The card of the update the missing build number stands for speaks
        // the language the settings hold now.
        ASSERT_NO_FATAL_FAILURE(answerDialog(QStringLiteral("vm.alertContinue")));
        const bool russian = services.get<SettingsStore>().global().language == Languages::ru;
        const QString title = russian ? QStringLiteral("Приложение обновлено до версии ") : QStringLiteral("App updated to ");
        ASSERT_TRUE(waitWithTime([&] {
            said = topDialogTexts(frame->window());
            return std::any_of(said.begin(), said.end(), [](const QString &t) {
                return t.startsWith(QStringLiteral("App updated to ")) || t.startsWith(QStringLiteral("Приложение обновлено"));
            });
        })) << said.join(u'\n').toStdString();
        EXPECT_TRUE(std::any_of(said.begin(), said.end(), [&](const QString &t) { return t.startsWith(title); }))
            << said.join(u'\n').toStdString();
        ASSERT_NO_FATAL_FAILURE(answerDialog(QStringLiteral("vm.migrationContinue")));
    }
}

// The settings file with some values of the wrong type, as a hand edit
// leaves it: the window names the keys that started from their defaults and
// where the file is kept; every other key stays as it was, and since the
// weighing point is among them, the sign-in offers the points again and
// binds the computer as it was.
TEST_F(SettingsJourneyTest, keysOfTheWrongType_areNamed_theOthersKept_andTheSignInBindsThePointAgain)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(signIn());
    const GlobalSettingsModel before = services.get<SettingsStore>().global();
    const QString domain = services.get<SettingsStore>().connection().domain;
    ASSERT_GT(before.wpId, 0);
    ASSERT_TRUE(before.showUnhandledErrors);
    const QString file = QDir::toNativeSeparators(path(QStringLiteral("settings/2_settings_0.yaml")));
    QByteArray damaged;
    const auto edit = [&] {
        const QByteArray written = readFileBytes(file);
        QStringList lines = startupTestCipher()->decrypt(QByteArrayView(written).sliced(3)).split(u'\n');
        for (QString &line : lines) {
            if (line.startsWith(QStringLiteral("1: ")))
                line = QStringLiteral("1: [%1, 2]").arg(before.wpId);   // a list where a number is
            else if (line.startsWith(QStringLiteral("55: ")))
                line = QStringLiteral("55: 'yes'");   // a text where a flag is
        }
        damaged = "3\r\n" + startupTestCipher()->encrypt(lines.join(u'\n'));
        writeFileBytes(file, damaged);
    };
    ASSERT_NO_FATAL_FAILURE(restartProgram(Scale::leftToTheWeigher, edit));
    QStringList said;
    ASSERT_TRUE(waitWithTime([&] {
        said = topDialogTexts(frame->window());
        return said.contains(QStringLiteral("Файл настроек повреждён"));
    })) << said.join(u'\n').toStdString();
    snapshot(QStringLiteral("settings-11-keys-that-do-not-read"));
    const QString text = said.join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("В файле настроек %1 не прочитаны значения ключей 1 (wpId), "
                                             "55 (showUnhandledErrors): эти настройки начаты со значений по "
                                             "умолчанию, остальные прочитаны.")
                                  .arg(file)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Привязка к весовой площадке не прочитана"))) << text.toStdString();
    const QStringList kept =
        QDir(path(QStringLiteral("settings"))).entryList({QStringLiteral("2_settings_0.yaml.damaged-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << kept.join(u' ').toStdString();
    const QString copy = QDir::toNativeSeparators(path(QStringLiteral("settings/") + kept.front()));
    EXPECT_EQ(readFileBytes(copy), damaged);
    EXPECT_TRUE(text.contains(QStringLiteral("Его копия сохранена: %1.").arg(copy))) << text.toStdString();
    ASSERT_NO_FATAL_FAILURE(answerDialog(QStringLiteral("vm.alertContinue")));

    // The keys that read are the ones the computer had; the flag is at its default.
    const SettingsStore &settings = services.get<SettingsStore>();
    EXPECT_EQ(settings.global().dataBasePath, before.dataBasePath);
    EXPECT_EQ(settings.global().language, before.language);
    EXPECT_EQ(settings.global().collectionsSyncTimestamp, before.collectionsSyncTimestamp);
    EXPECT_EQ(settings.connection().domain, domain);
    EXPECT_TRUE(settings.global().showUnhandledErrors);
    EXPECT_EQ(settings.global().wpId, -1);
    EXPECT_EQ(settings.global().zskId, -1) << "half a binding binds nothing";

    // The sign-in offers the weighing points again and binds the computer as before.
    ASSERT_NO_FATAL_FAILURE(signIn());
    EXPECT_EQ(settings.global().wpId, before.wpId);
    EXPECT_EQ(settings.global().zskId, before.zskId);
    EXPECT_EQ(settings.global().dataBasePath, before.dataBasePath);
}

// A key other than the binding that does not read changes nothing before
// the sign-in: the window says that the file is still as it was and that
// its copy is made at the sign-in, before the first write; the sign-in then
// keeps it beside itself and writes the settings in its place.
TEST_F(SettingsJourneyTest, aKeyThatDoesNotRead_isSaidAsCopiedAtTheSignIn_andTheSignInCopiesAndRewritesTheFile)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(signIn());
    const QString file = QDir::toNativeSeparators(path(QStringLiteral("settings/2_settings_0.yaml")));
    QByteArray damaged;
    ASSERT_NO_FATAL_FAILURE(restartProgram(Scale::leftToTheWeigher, [&] {
        QStringList lines =
            startupTestCipher()->decrypt(QByteArrayView(readFileBytes(file)).sliced(3)).split(u'\n');
        for (QString &line : lines) {
            if (line.startsWith(QStringLiteral("55: ")))
                line = QStringLiteral("55: 'yes'");   // a text where a flag is
        }
        damaged = "3\r\n" + startupTestCipher()->encrypt(lines.join(u'\n'));
        writeFileBytes(file, damaged);
    }));
    QStringList said;
    ASSERT_TRUE(waitWithTime([&] {
        said = topDialogTexts(frame->window());
        return said.contains(QStringLiteral("Файл настроек повреждён"));
    })) << said.join(u'\n').toStdString();
    const QString text = said.join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("не прочитаны значения ключей 55 (showUnhandledErrors)")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Файл пока не изменён: при входе, перед первой записью настроек, его "
                                             "копия будет сохранена рядом с ним, и только затем файл будет "
                                             "перезаписан.")))
        << text.toStdString();
    const auto copies = [&] {
        return QDir(path(QStringLiteral("settings"))).entryList({QStringLiteral("2_settings_0.yaml.damaged-*")}, QDir::Files);
    };
    EXPECT_TRUE(copies().isEmpty());
    EXPECT_EQ(readFileBytes(file), damaged) << "what the window says: the file is as it was";
    ASSERT_NO_FATAL_FAILURE(answerDialog(QStringLiteral("vm.alertContinue")));

    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_EQ(copies().size(), 1);
    EXPECT_EQ(readFileBytes(path(QStringLiteral("settings/") + copies().front())), damaged);
    EXPECT_NE(readFileBytes(file), damaged) << "rewritten after its copy was kept";
}

// A settings file that is there but is no file the program can read, or an
// empty one: the sign-in page says so with the file's whole path and what to
// change, and what could not be read is left as it was. Each case holds for
// root too (no file permissions involved).
TEST_F(SettingsJourneyTest, aSettingsFileThatIsNoFileOrEmpty_isSaidWithItsWholePath)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const QString file = QDir::toNativeSeparators(path(QStringLiteral("settings/2_settings_0.yaml")));
    const struct {
        const char *what;
        std::function<void()> make;
        const char *title;
        QString said;
        const char *shot;
    } cases[] = {
        {"a folder in its place",
         [&] {
             ASSERT_TRUE(QDir().mkpath(file));
             writeFileBytes(file + QStringLiteral("/notes.txt"), "kept");
         },
         "Файл настроек недоступен",
         QStringLiteral("На месте файла настроек %1 находится папка. Настройки начаты со значений по умолчанию и не "
                        "сохраняются. Переименуйте или удалите эту папку и запустите программу снова.")
             .arg(file),
         "settings-12-folder-in-its-place"},
        {"a link to itself", [&] { ASSERT_EQ(::symlink(qPrintable(file), qPrintable(file)), 0); },
         "Файл настроек недоступен",
         QStringLiteral("Файл настроек %1 не читается: на его месте не обычный файл").arg(file),
         "settings-13-no-file"},
        {"an empty file", [&] { writeFileBytes(file, QByteArray()); }, "Файл настроек пуст",
         QStringLiteral("Файл настроек %1 пуст. Настройки начаты со значений по умолчанию").arg(file),
         "settings-14-empty-file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(restartProgram(Scale::leftToTheWeigher, [&] {
            QFile::remove(file);
            QDir(file).removeRecursively();
            c.make();
        }));
        QStringList said;
        ASSERT_TRUE(waitWithTime([&] {
            said = topDialogTexts(frame->window());
            return said.contains(QString::fromUtf8(c.title));
        })) << said.join(u'\n').toStdString();
        snapshot(QString::fromLatin1(c.shot));
        EXPECT_TRUE(said.join(u'\n').contains(c.said)) << said.join(u'\n').toStdString();
        ASSERT_NO_FATAL_FAILURE(answerDialog(QStringLiteral("vm.alertContinue")));
        EXPECT_TRUE(QDir(path(QStringLiteral("settings")))
                        .entryList({QStringLiteral("2_settings_0.yaml.damaged-*")}, QDir::Files)
                        .isEmpty())
            << "nothing to keep a copy of";
    }
    // The folder and the link were never written over; the empty file is
    // written with the defaults.
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_TRUE(readFileBytes(file).startsWith("3\r\n"));
}

// A database file of no bytes where the settings name the site's database:
// the start makes a new database, the welcome rows start as never
// synchronised, the sign-in page says that the database was empty, and the
// references and documents are downloaded anew.
TEST_F(SettingsJourneyTest, anEmptyDatabaseFile_isSaid_startsNeverSynchronised_andIsDownloadedAnew)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(downloadDocuments());
    const QString database = services.get<SettingsStore>().global().dataBasePath;
    const DateTime never = GlobalSettingsModel::defaultValue().docsBaseSyncTimestamp;
    ASSERT_NE(services.get<SettingsStore>().global().docsBaseSyncTimestamp, never);
    ASSERT_NO_FATAL_FAILURE(restartProgram(Scale::prepared, [&] { writeFileBytes(database, QByteArray()); }));
    QStringList said;
    ASSERT_TRUE(waitWithTime([&] {
        said = topDialogTexts(frame->window());
        return said.contains(QStringLiteral("База данных была пуста"));
    })) << said.join(u'\n').toStdString();
    snapshot(QStringLiteral("settings-15-empty-database"));
    EXPECT_TRUE(said.join(u'\n').contains(
        QStringLiteral("Файл базы данных %1 был пуст (0 байт): начата новая база данных. Справочники и документы "
                       "загружаются с сервера заново.")
            .arg(QDir::toNativeSeparators(QFileInfo(database).absoluteFilePath()))))
        << said.join(u'\n').toStdString();
    const GlobalSettingsModel &global = services.get<SettingsStore>().global();
    EXPECT_EQ(global.collectionsSyncTimestamp, GlobalSettingsModel::defaultValue().collectionsSyncTimestamp);
    EXPECT_EQ(global.docsBaseSyncTimestamp, never);
    EXPECT_FALSE(global.docsBaseFullSyncTimestamp);
    EXPECT_FALSE(global.docsBaseOutcomeSyncTimestamp);
    EXPECT_GT(QFileInfo(database).size(), 0) << "a new database in its place";
    ASSERT_NO_FATAL_FAILURE(answerDialog(QStringLiteral("vm.alertContinue")));

    // Signed in, the scheduler downloads the references and the documents.
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(waitWithTime([&] { return services.get<SettingsStore>().global().docsBaseSyncTimestamp != never; }));
    EXPECT_NE(services.get<SettingsStore>().global().collectionsSyncTimestamp,
              GlobalSettingsModel::defaultValue().collectionsSyncTimestamp);
}

TEST_F(SettingsJourneyTest, theScaleWrittenBeforeTheStart_isShownKeptWhenAnotherFieldIsSavedAndItsSilenceIsSaid)
{
    ASSERT_NO_FATAL_FAILURE(startProgram(Scale::writtenBeforeTheStart));
    ASSERT_NO_FATAL_FAILURE(signIn());
    const WeighingSettingsModel runsWith = services.get<SettingsStore>().weighing();

    // The settings page's weighing tab shows the scale on loopback.
    const QString from = frame->navigator().currentName();
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.settingsButton")));
    QTabWidget *tabs = nullptr;
    ASSERT_TRUE(waitWithTime([&] { return (tabs = namedAs<QTabWidget>(QStringLiteral("settingsTabs"))) != nullptr; }));
    const auto openTab = [&](int index) {
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        return waitWithTime([&] { return tabs->currentIndex() == index; });
    };
    ASSERT_TRUE(openTab(2));
    const auto textBeside = [&](const QString &caption) {
        auto *field = dynamic_cast<vw::AppTextField *>(besideCaption(caption));
        return field ? field->text() : QStringLiteral("<none>");
    };
    QString shownPort;
    ASSERT_TRUE(waitWithTime([&] {
        shownPort = textBeside(l10n::text(l10n::key::settingsPage_weighing_digitalPlatformNetPortPrefix));
        return shownPort == QString::number(scale.tcpPort());
    })) << shownPort.toStdString();
    EXPECT_EQ(textBeside(l10n::text(l10n::key::settingsPage_weighing_digitalPlatformNetIpPrefix)), QStringLiteral("127.0.0.1"));
    snapshot(QStringLiteral("settings-03-scale-written-before-the-start"));

    // Only the log storage time is changed, and the page is accepted.
    ASSERT_TRUE(openTab(0));
    vw::AppTextField *logAge = nullptr;
    ASSERT_TRUE(waitWithTime([&] {
        return (logAge = dynamic_cast<vw::AppTextField *>(
                    besideCaption(l10n::text(l10n::key::settingsPage_global_dataMaxLoggingAgeTextField))))
            != nullptr;
    }));
    QTest::mouseClick(logAge->lineEdit(), Qt::LeftButton, {}, logAge->lineEdit()->rect().center());
    logAge->lineEdit()->selectAll();
    QTest::keyClick(logAge->lineEdit(), Qt::Key_Backspace);
    typeText(logAge->lineEdit(), QStringLiteral("5"));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("settingsAccept")));
    ASSERT_TRUE(waitWithTime([&] { return frame->navigator().currentName() == from; })) << dialogTexts().toStdString();
    EXPECT_EQ(services.get<SettingsStore>().global().maxLoggingAge, 5);
    EXPECT_EQ(services.get<SettingsStore>().weighing(), runsWith);

    // The scale still weighs the loaded truck.
    ASSERT_NO_FATAL_FAILURE(openOrder());
    ASSERT_NO_FATAL_FAILURE(newShipment());
    ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.bruttoScale"), QStringLiteral("vm.bruttoField"), 24680));

    // The indicator falls silent: the tare button says so beside the weights.
    scale.setMode(SimulatedIndicator::Mode::silence);
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.taraScale")));
    QString said;
    ASSERT_TRUE(waitWithTime([&] {
        auto *label = namedAs<QLabel>(QStringLiteral("vm.scaleFailure"));
        said = label ? label->text() : QString();
        return !said.isEmpty();
    })) << dialogTexts().toStdString();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Весы недоступны"))) << said.toStdString();
    snapshot(QStringLiteral("settings-04-scale-silent-on-the-shipment"));
    scale.setMode(SimulatedIndicator::Mode::answer);
    ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.taraScale"), QStringLiteral("vm.taraField"), 9340));
    EXPECT_EQ(namedAs<QLabel>(QStringLiteral("vm.scaleFailure")), nullptr) << "a reading takes the words away";
}

} // namespace
} // namespace vm::test
