// vellmora-ks-stand-in: the tests' stand-in central server as a process, for a
// demonstration site or a manual check. Built with the tests, never installed
// with the application.
//
//   vellmora-ks-stand-in [--port N] [--seed FILE] [--store FILE] [--tls]
//
// Serves on 127.0.0.1 (any free port without --port) the operations of
// installDefaultOperations over a store seeded from FILE (a JSON object, see
// CentralServerStore::seed), kept in the --store FILE across runs (taken back
// from it at start, written after every answer); with --tls it speaks TLS with a self-signed
// certificate made at start. Prints the server address as its first line and
// runs until it is stopped. Exits 2 on a wrong command line, 1 when it cannot
// start.

#include "ks_server/central_server_stand_in.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <exception>

namespace {

int usage(const QString &why)
{
    QTextStream(stderr) << why << Qt::endl << "usage: vellmora-ks-stand-in [--port N] [--seed FILE] [--store FILE] [--tls]" << Qt::endl;
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    quint16 port = 0;
    QString seed;
    QString store;
    bool tls = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--tls")) {
            tls = true;
        } else if (args[i] == QLatin1String("--port") && i + 1 < args.size()) {
            bool ok = false;
            port = args[++i].toUShort(&ok);
            if (!ok)
                return usage(QStringLiteral("--port takes a port number"));
        } else if (args[i] == QLatin1String("--seed") && i + 1 < args.size()) {
            seed = args[++i];
        } else if (args[i] == QLatin1String("--store") && i + 1 < args.size()) {
            store = args[++i];
        } else {
            return usage(QStringLiteral("unknown argument: ") + args[i]);
        }
    }
    try {
        vm::test::CentralServerStandIn server(port);
        if (tls)
            server.enableTls();
        if (!seed.isEmpty()) {
            QFile file(seed);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read the seed file " + seed.toStdString());
            server.store().seed(file.readAll());
        }
        if (!store.isEmpty())
            server.keepStoreIn(store);
        QTextStream(stdout) << server.domain() << Qt::endl;
        return app.exec();
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << Qt::endl;
        return 1;
    }
}
