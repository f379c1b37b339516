// The peers of a demonstration as scripts/run starts them: the program's own
// start-up reads the settings they prepared, signs the demo weigher in on
// their server and reads their scale; they stop when their input ends.

#include "startup_test_support.h"

#include "demo/demo_site.h"
#include "domain/repository/weighing_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/weighing/weighing_store.h"
#include "ui/page/login/sign_in_session.h"

#include "utils/json.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>

namespace vm::test {
namespace {

using DemoPeersTest = StartupTest;

// A deployment file of the tests' key in `file`.
void writeDeployment(const QString &file)
{
    QFile deploy(file);
    ASSERT_TRUE(deploy.open(QIODevice::WriteOnly));
    deploy.write("settings_key=0123456789abcdef0123456789ABCDEF\nsettings_iv=00112233445566778899aabbccddeeff\n");
}

// Starts the peers on `demo` as scripts/run does; what they said up to their
// "ready" (empty when they did not get there).
QString startPeers(QProcess &peers, const QString &demo, const QString &deploy)
{
    QDir().mkpath(demo);
    peers.start(QStringLiteral(VELLMORA_DEMO_PEERS), {QStringLiteral("--folder"), demo, QStringLiteral("--deploy"), deploy});
    QString said;
    (void)waitFor([&] {
        said += QString::fromUtf8(peers.readAllStandardOutput());
        return said.contains(QStringLiteral("ready\n")) || peers.state() == QProcess::NotRunning;
    }, 20000);
    EXPECT_TRUE(said.contains(QStringLiteral("ready\n"))) << said.toStdString()
                                                          << peers.readAllStandardError().toStdString();
    return said.contains(QStringLiteral("ready\n")) ? said : QString();
}

QString saidValue(const QString &said, const char *name)
{
    return QRegularExpression(QStringLiteral("^%1 (\\S+)$").arg(QLatin1String(name)), QRegularExpression::MultilineOption)
        .match(said)
        .captured(1);
}

TEST_F(DemoPeersTest, preparedSettings_signInOnTheirServer_readTheirScale_andTheyStopWhenTheirInputEnds)
{
    const QString demo = path(QStringLiteral("demo"));
    ASSERT_NO_FATAL_FAILURE(writeDeployment(path(QStringLiteral("deploy.conf"))));
    QProcess peers;
    QString said = startPeers(peers, demo, path(QStringLiteral("deploy.conf")));
    ASSERT_FALSE(said.isEmpty());
    const QString server = saidValue(said, "server");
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
    const QString scaleAddress = saidValue(said, "scale");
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

// A damaged store of the demo's server (here a last id too large for its
// field) stops no demo: the peers start from the site's seed, the file is
// kept beside as it was found, and the demo's server says so.
TEST_F(DemoPeersTest, damagedServerStore_isKeptBesideIt_andThePeersStartFromTheSeed)
{
    const QString demo = path(QStringLiteral("demo"));
    QDir().mkpath(demo);
    ASSERT_NO_FATAL_FAILURE(writeDeployment(path(QStringLiteral("deploy.conf"))));
    const QString store = demo + QStringLiteral("/server-store.json");
    const QByteArray damaged = R"({"last_id": 1e300, "values": {"get_outcome_list": [{"_0": 1001}]}})";
    {
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    QProcess peers;
    const QString said = startPeers(peers, demo, path(QStringLiteral("deploy.conf")));
    ASSERT_FALSE(said.isEmpty());
    QFile copy(store + QStringLiteral(".damaged"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), damaged);
    const QString warned = QString::fromUtf8(peers.readAllStandardError());
    EXPECT_TRUE(warned.contains(QStringLiteral("the stand-in's store ") + store + QStringLiteral(" does not read")))
        << warned.toStdString();
    peers.closeWriteChannel();
    EXPECT_TRUE(waitFor([&] { return peers.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(peers.exitCode(), 0);
}

// One request to a demo server, as the program sends it: its HTTP status
// and its JSON answer.
struct Answer {
    int status = 0;
    Json body;
};

Answer post(QNetworkAccessManager &network, const QString &server, const Json &body, const QString &token = {})
{
    QNetworkRequest request(QUrl(server + QStringLiteral("/ords/menthara/zsk/v1")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("token", token.toUtf8());
    QNetworkReply *reply = network.post(request, QByteArray::fromStdString(body.dump()));
    const bool finished = waitFor([&] { return reply->isFinished(); }, 10000);
    EXPECT_TRUE(finished) << body.dump();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = Json::parse(reply->readAll().toStdString(), nullptr, false);
    reply->deleteLater();
    return answer;
}

// Two demonstrations from two folders run at once, each with its own server;
// a demo's server keeps what it was sent in its folder, so that the next
// start of the same folder holds it still, while the other demo never had it;
// and it refuses a posting of a document it does not hold, as the server
// refuses a request.
TEST_F(DemoPeersTest, twoDemosRunSideBySide_andEachServerKeepsItsDocumentsInItsFolderAcrossAStop)
{
    ASSERT_NO_FATAL_FAILURE(writeDeployment(path(QStringLiteral("deploy.conf"))));
    const QString deploy = path(QStringLiteral("deploy.conf"));
    const QString first = path(QStringLiteral("first/demo"));
    const QString second = path(QStringLiteral("second/demo"));
    QNetworkAccessManager network;
    const auto signIn = [&](const QString &server) {
        const Answer auth = post(network, server,
                                 Json{{"method", "auth"}, {"login", demo::kLogin.toUpper().toStdString()},
                                      {"pin", demo::kPin.toInt()}});
        EXPECT_EQ(auth.status, 200) << auth.body.dump();
        return QString::fromStdString(auth.body.value("token", std::string()));
    };
    const auto shipmentIds = [&](const QString &server, const QString &token) {
        std::vector<qint64> ids;
        const Answer list = post(network, server, Json{{"method", "get_outcome_list"}, {"signfull", 1}}, token);
        EXPECT_EQ(list.status, 200) << list.body.dump();
        for (const Json &record : list.body.value("docs", Json::array()))
            ids.push_back(record.value("_0", qint64(0)));
        return ids;
    };

    QProcess a;
    QProcess b;
    const QString saidA = startPeers(a, first, deploy);
    const QString saidB = startPeers(b, second, deploy);
    ASSERT_FALSE(saidA.isEmpty());
    ASSERT_FALSE(saidB.isEmpty());
    const QString serverA = saidValue(saidA, "server");
    const QString serverB = saidValue(saidB, "server");
    ASSERT_NE(serverA, serverB);

    QString token = signIn(serverA);
    const Answer created = post(network, serverA,
                                Json{{"method", "create_outcome"}, {"doc_pref", "ОТ"}, {"doc_num", "1"},
                                     {"doc_date", "15.12.2026"}, {"brutto", 9340.0}},
                                token);
    ASSERT_EQ(created.status, 200) << created.body.dump();
    const qint64 id = created.body.at("ids").at(0).get<qint64>();
    EXPECT_EQ(shipmentIds(serverA, token), std::vector<qint64>{id});
    EXPECT_TRUE(shipmentIds(serverB, signIn(serverB)).empty()) << "the other demo's server never had it";

    // Stopped as scripts/run stops it, and started again from the same folder.
    a.closeWriteChannel();
    ASSERT_TRUE(waitFor([&] { return a.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(a.exitCode(), 0);
    const QString again = startPeers(a, first, deploy);
    ASSERT_FALSE(again.isEmpty());
    const QString serverAgain = saidValue(again, "server");
    token = signIn(serverAgain);
    EXPECT_EQ(shipmentIds(serverAgain, token), std::vector<qint64>{id}) << "yesterday's shipment is still there";
    const Answer next = post(network, serverAgain, Json{{"method", "create_outcome"}, {"doc_num", "2"}}, token);
    ASSERT_EQ(next.status, 200) << next.body.dump();
    EXPECT_GT(next.body.at("ids").at(0).get<qint64>(), id) << "no server id is handed out twice";

    // A posting of the shipment it holds is taken; of one it does not, refused.
    const Answer posted =
        post(network, serverAgain, Json{{"method", "introduce_doc"}, {"doc_type", 13}, {"doc_id", id}, {"direction", 1}},
             token);
    EXPECT_EQ(posted.status, 200) << posted.body.dump();
    const Answer refused = post(network, serverAgain,
                                Json{{"method", "introduce_doc"}, {"doc_type", 13}, {"doc_id", id + 500}, {"direction", 1}},
                                token);
    EXPECT_EQ(refused.status, 500);
    EXPECT_EQ(refused.body.value("errorCode", qint64(0)), CentralServerStandIn::kNoSuchDocumentCode);
    EXPECT_EQ(refused.body.value("errorMessage", std::string()), "Документ не найден");

    for (QProcess *peers : {&a, &b}) {
        peers->closeWriteChannel();
        EXPECT_TRUE(waitFor([&] { return peers->state() == QProcess::NotRunning; }, 10000));
    }
}

} // namespace
} // namespace vm::test
