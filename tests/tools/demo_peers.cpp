// vellmora-demo-peers: what a demonstration of the program runs beside it on
// this computer: the tests' stand-in central server seeded with a small demo
// site, and a simulated scale indicator on TCP. Built with the tests, never
// installed with the application; scripts/run starts it when no server
// address is configured.
//
//   vellmora-demo-peers --folder DIR [--deploy FILE] [--preset N]
//
// Both peers listen on 127.0.0.1 (free ports). The preset's settings in
// DIR/settings (written with the key of the deployment FILE, as the program
// reads them) are pointed at the two peers, the database and logs at
// DIR/data; a new configuration starts in Russian. The server keeps what it
// is sent in DIR/server-store.json and finds it there at the next start.
// Then it prints
//   server <address>
//   scale <host>:<port>
//   login <login>
//   pin <PIN>
//   ready
// and runs until its standard input ends (the script that started it is
// gone) or it is stopped. What comes on the standard input meanwhile sets the
// scale's weight ("+" and "-" step it by 100 kg, a number and a new line set
// it); each change is answered "weight <kg>". Exits 2 on a wrong command line,
// 1 when it cannot start.

#include "data/repository/settings/deployment_config.h"
#include "data/repository/settings/settings_repository_yaml_impl.h"
#include "demo/demo_site.h"
#include "device_connection/options/options.h"
#include "domain/enums/languages.h"
#include "domain/store/settings/settings_store.h"
#include "indicator/scale_keys.h"
#include "indicator/simulated_indicator.h"
#include "ks_server/central_server_stand_in.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QTextStream>

#include <QCoro/QCoroTask>

#include <unistd.h>

#include <exception>

namespace {

using namespace vm;

// The demo server's store, in DIR.
constexpr const char *kServerStoreFile = "server-store.json";

// The demo scale: a request-answer indicator with a loaded truck on it.
constexpr int kProtocolId = 7;
constexpr double kTruckWeight = 24680.0;

int usage(const QString &why)
{
    QTextStream(stderr) << why << Qt::endl
                        << "usage: vellmora-demo-peers --folder DIR [--deploy FILE] [--preset N]" << Qt::endl;
    return 2;
}

// Points the preset's settings at the peers; a new configuration is made as
// the program makes one, with its files in DIR/data.
void prepareSettings(const QString &folder, const QString &deployFile, int preset, const QString &serverDomain,
                     quint16 scalePort)
{
    const DeploymentConfig deployment = DeploymentConfig::load(deployFile, QProcessEnvironment::systemEnvironment());
    auto cipher = std::make_shared<SettingsCipher>(deployment.cipherKey);
    const QString data = QDir(folder).filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    ConnectionSettingsModel::setBuiltInDomain(serverDomain);

    auto repository = std::make_shared<SettingsRepositoryYamlImpl>(cipher, QDir(folder).filePath(QStringLiteral("settings")));
    repository->init(preset);
    repository->reload();
    const bool fresh = repository->fileCreated();
    SettingsStoreLinks links;
    links.repository = repository;
    links.documentsFolder = [data] { return data; };
    links.chooseFolder = [data](const QString &) -> QCoro::Task<std::optional<QString>> { co_return data; };
    auto settings = std::make_shared<SettingsStore>(std::move(links));
    QCoro::waitFor(settings->realoadSettings({.all = true, .isFirst = true}));
    QCoro::waitFor(settings->init());

    if (fresh) {
        SettingsStore::GlobalArgs russian{.language = Languages::ru};
        QCoro::waitFor(settings->setGlobal(std::move(russian)));
    }
    QCoro::waitFor(settings->setConnection(serverDomain, false));
    WeighingSettingsModel scale = settings->weighing();
    scale.connectionType = 1;   // TCP
    scale.netIP = QStringLiteral("127.0.0.1");
    scale.netPort = scalePort;
    scale.protocolId = kProtocolId;
    Options options;
    options.responseTime = std::chrono::milliseconds(500);
    scale.protocolOptions = options.toString();
    QCoro::waitFor(settings->setWeighing(std::move(scale)));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString folder;
    QString deployFile;
    int preset = 0;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == QLatin1String("--folder") && hasValue) {
            folder = args[++i];
        } else if (args[i] == QLatin1String("--deploy") && hasValue) {
            deployFile = args[++i];
        } else if (args[i] == QLatin1String("--preset") && hasValue) {
            bool ok = false;
            preset = args[++i].toInt(&ok);
            if (!ok || preset < 0)
                return usage(QStringLiteral("--preset takes a preset number"));
        } else {
            return usage(QStringLiteral("unknown argument: ") + args[i]);
        }
    }
    if (folder.isEmpty())
        return usage(QStringLiteral("--folder is required"));
    if (deployFile.isEmpty())
        deployFile = QDir(folder).filePath(QString::fromLatin1(DeploymentConfig::kFileName));

    try {
        test::CentralServerStandIn server;
        server.store().seed(test::demo::siteSeed());
        // What the server was sent outlives the peers, as the program's own
        // files in the folder do: a restart finds yesterday's documents.
        server.keepStoreIn(QDir(folder).filePath(QString::fromLatin1(kServerStoreFile)));
        test::IndicatorSetup truck;
        truck.protocolId = kProtocolId;
        truck.weight = kTruckWeight;
        test::SimulatedIndicator scale(truck);
        if (!scale.listenTcp())
            throw std::runtime_error("the simulated scale cannot listen on 127.0.0.1");
        prepareSettings(folder, deployFile, preset, server.domain(), scale.tcpPort());

        // The standard input carries the keys a person types to the scale;
        // its end means whoever started the peers is gone.
        QTextStream out(stdout);
        test::ScaleKeys keys(kTruckWeight);
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &app, [&input, &keys, &scale, &out] {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                input.setEnabled(false);
                QCoreApplication::quit();
                return;
            }
            for (const test::ScaleKeys::Change &change : keys.feed(QByteArray(buffer, qsizetype(n)))) {
                if (change.weight) {
                    scale.setWeight(*change.weight);
                    out << "weight " << QString::number(*change.weight, 'g', 10) << Qt::endl;
                } else {
                    out << "weight unchanged: \"" << change.refusedLine << "\" is not a weight" << Qt::endl;
                }
            }
        });

        out << "server " << server.domain() << Qt::endl
            << "scale 127.0.0.1:" << scale.tcpPort() << Qt::endl
            << "login " << test::demo::kLogin << Qt::endl
            << "pin " << test::demo::kPin << Qt::endl
            << "ready" << Qt::endl;
        return app.exec();
    } catch (const std::exception &e) {
        QTextStream(stderr) << "the demo peers cannot start: " << e.what() << Qt::endl;
        return 1;
    }
}
