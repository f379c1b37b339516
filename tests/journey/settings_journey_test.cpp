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
#include <QLabel>
#include <QRandomGenerator>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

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
    const struct {
        const char *what;
        QByteArray content;
    } cases[] = {
        {"plain YAML that does not parse", QByteArrayLiteral("46: \"ru\"\n7: [data/vellmora_0.sqlite\n")},
        {"random bytes", noise},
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
