// A computer made ready before its first start, as the demo's start makes
// it: the scale named in the settings file is the one the settings page
// shows and the shipment weighs with; one field changed on the settings page
// changes nothing else; a scale that stops answering is said on the page
// where the scale button was pressed.

#include "journey/journey_support.h"

#include "ui/l18n/app_localization.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace vm::test {
namespace {

using SettingsJourneyTest = JourneyTest;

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
