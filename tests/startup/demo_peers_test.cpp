// The peers of a demonstration as scripts/run starts them: the program's own
// start-up reads the settings they prepared, signs the demo weigher in on
// their server and reads their scale; they stop when their input ends.

#include "startup_test_support.h"

#include "demo/demo_site.h"
#include "domain/repository/weighing_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/weighing/weighing_store.h"
#include "ui/page/login/sign_in_session.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace vm::test {
namespace {

using DemoPeersTest = StartupTest;

TEST_F(DemoPeersTest, preparedSettings_signInOnTheirServer_readTheirScale_andTheyStopWhenTheirInputEnds)
{
    const QString demo = path(QStringLiteral("demo"));
    QDir().mkpath(demo);
    QFile deploy(path(QStringLiteral("deploy.conf")));
    ASSERT_TRUE(deploy.open(QIODevice::WriteOnly));
    deploy.write("settings_key=0123456789abcdef0123456789ABCDEF\nsettings_iv=00112233445566778899aabbccddeeff\n");
    deploy.close();

    QProcess peers;
    peers.start(QStringLiteral(VELLMORA_DEMO_PEERS),
                {QStringLiteral("--folder"), demo, QStringLiteral("--deploy"), deploy.fileName()});
    QString said;
    ASSERT_TRUE(waitFor([&] {
        said += QString::fromUtf8(peers.readAllStandardOutput());
        return said.contains(QStringLiteral("ready\n")) || peers.state() == QProcess::NotRunning;
    }, 20000));
    ASSERT_TRUE(said.contains(QStringLiteral("ready\n"))) << said.toStdString()
                                                          << peers.readAllStandardError().toStdString();
    const QString server = QRegularExpression(QStringLiteral("^server (\\S+)$"), QRegularExpression::MultilineOption)
                               .match(said)
                               .captured(1);
    EXPECT_TRUE(said.contains(QStringLiteral("login ") + demo::kLogin));
    EXPECT_TRUE(said.contains(QStringLiteral("pin ") + demo::kPin));

    // The program in the demo folder: its settings name the peers.
    env->settingsFolder = demo + QStringLiteral("/settings");
    DiModule::baseSysInit(services, 0);
    auto stage = runSecondStage();
    ASSERT_TRUE(stage->done);
    ASSERT_FALSE(stage->failure);
    const SettingsStore &settings = services.get<SettingsStore>();
    EXPECT_EQ(settings.connection().domain, server);
    EXPECT_EQ(settings.global().dataBasePath, demo + QStringLiteral("/data/vellmora_0.sqlite"));
    // The scale the settings hold is the peers' one, which the worker runs with.
    const QString scaleAddress = QRegularExpression(QStringLiteral("^scale (\\S+)$"), QRegularExpression::MultilineOption)
                                     .match(said)
                                     .captured(1);
    EXPECT_EQ(settings.weighing().connectionType, 1);
    EXPECT_EQ(settings.weighing().netIP + u':' + QString::number(settings.weighing().netPort), scaleAddress);

    auto signedIn = start(services.get<SignInSession>().auth({demo::kLogin, demo::kPin, false, true, false}, {}));
    ASSERT_TRUE(waitFor([&] { return signedIn->done; }, 20000));
    ASSERT_FALSE(signedIn->failure);
    EXPECT_TRUE(signedIn->value.value_or(false));

    WeighingStore &scale = services.get<WeighingStore>();
    auto checked = startVoid(scale.checkConnectionRequest());
    EXPECT_TRUE(waitFor([&] {
        const WeighingConnectionStatus &s = scale.statusStream().value();
        return s.status == ConnectionStatus::connected && s.weight == 24680.0;
    }, 20000));

    // Keys typed in the terminal of scripts/run reach the peers' input and
    // change what the scale weighs; each change is answered.
    const struct {
        QByteArray keys;
        double weight;
    } typed[] = {{"+", 24780.0}, {"-", 24680.0}, {"-", 24580.0}, {"12340\n", 12340.0}};
    for (const auto &t : typed) {
        SCOPED_TRACE(t.keys.toStdString());
        said.clear();
        peers.write(t.keys);
        const QString answer = QStringLiteral("weight ") + QString::number(t.weight, 'g', 10) + QLatin1Char('\n');
        EXPECT_TRUE(waitFor([&] {
            said += QString::fromUtf8(peers.readAllStandardOutput());
            return said.contains(answer);
        }, 10000)) << said.toStdString();
        // The store's polling runs on the test's fake timers: it is asked again.
        auto read = startVoid(scale.checkConnectionRequest());
        EXPECT_TRUE(waitFor([&] { return read->done && scale.statusStream().value().weight == t.weight; }, 20000));
    }

    peers.closeWriteChannel();
    EXPECT_TRUE(waitFor([&] { return peers.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(peers.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(peers.exitCode(), 0);
}

} // namespace
} // namespace vm::test
