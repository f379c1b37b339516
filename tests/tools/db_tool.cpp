// vellmora-db-tool: makes and upgrades local database files, for the upgrade
// tests and for checking a file from a site. Built with the tests, never
// installed with the application.
//
//   vellmora-db-tool create FILE [--version N]   a new file of the current version,
//                                               or of the frozen version N
//   vellmora-db-tool upgrade FILE [--to N]       opens FILE as the application does,
//                                               which upgrades it (with --to, only up to N)
//
// Exits 0 on success; prints the error and exits 1 when the work fails, 2 on
// a wrong command line.

#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/migration/migration_ops.h"
#include "data/source/local/sqlite/migration/schema_migrator.h"
#include "data/source/local/sqlite/sqlite_connection.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <exception>
#include <optional>

namespace {

using namespace vm::db;

int usage(const QString &why)
{
    QTextStream err(stderr);
    err << why << Qt::endl
        << "usage: vellmora-db-tool create FILE [--version N]" << Qt::endl
        << "       vellmora-db-tool upgrade FILE [--to N]" << Qt::endl;
    return 2;
}

void createFrozen(const QString &file, int version)
{
    const FrozenSchema schema = materialiseSchema(version);
    auto conn = SqliteConnection::open(file);
    Transaction tx(*conn);
    SchemaMigrator migrator(*conn);
    createSchema(migrator, schema);
    conn->setUserVersion(version);
    tx.commit();
}

int run(const QStringList &args)
{
    if (args.size() != 2 && args.size() != 4)
        return usage(QStringLiteral("wrong number of arguments"));
    const QString &command = args[0];
    const QString &file = args[1];
    std::optional<int> version;
    if (args.size() == 4) {
        const QString option = command == QLatin1String("create") ? QStringLiteral("--version") : QStringLiteral("--to");
        bool ok = false;
        version = args[3].toInt(&ok);
        if (args[2] != option || !ok)
            return usage(QStringLiteral("expected %1 and a version number").arg(option));
    }
    if (command == QLatin1String("create")) {
        if (QFileInfo::exists(file))
            throw std::runtime_error(QStringLiteral("%1 exists already").arg(file).toStdString());
        if (version && *version != Database::kSchemaVersion) {
            createFrozen(file, *version);
        } else {
            Database database(file);
            database.connection();
        }
        return 0;
    }
    if (command == QLatin1String("upgrade")) {
        if (!QFileInfo::exists(file))
            throw std::runtime_error(QStringLiteral("%1 does not exist").arg(file).toStdString());
        Database database(file);
        if (version)
            database.setUpgradeTarget(*version);
        const int reached = database.connection().userVersion();
        QTextStream(stdout) << file << ": version " << reached << Qt::endl;
        return 0;
    }
    return usage(QStringLiteral("unknown command %1").arg(command));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    try {
        return run(args);
    } catch (const std::exception &e) {
        QTextStream(stderr) << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
}
