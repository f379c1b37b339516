// vellmora-db-tool: makes and upgrades local database files, for the upgrade
// tests and for checking a file from a site. Built with the tests, never
// installed with the application.
//
//   vellmora-db-tool create FILE [--version N]   a new file of the current version,
//                                               or of the frozen version N
//   vellmora-db-tool upgrade FILE [--to N]       opens FILE as the application does,
//                                               which upgrades it (with --to, only up to N)
//   vellmora-db-tool describe N                  prints the frozen schema of version N:
//                                               one line per table or index, in creation order
//
// Exits 0 on success; prints the error and exits 1 when the work fails, 2 on
// a wrong command line.

#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/migration/migration_ops.h"
#include "data/source/local/sqlite/migration/schema_migrator.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/table_engine.h"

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
        << "       vellmora-db-tool upgrade FILE [--to N]" << Qt::endl
        << "       vellmora-db-tool describe N" << Qt::endl;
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

QString typeWord(ValueType t)
{
    switch (t) {
    case ValueType::Int: return QStringLiteral("integer");
    case ValueType::Real: return QStringLiteral("real");
    case ValueType::Text: return QStringLiteral("text");
    case ValueType::DateTime: return QStringLiteral("date-time");
    }
    return {};
}

void describe(int version)
{
    const FrozenSchema schema = materialiseSchema(version);
    QTextStream out(stdout);
    out << "version " << version << ": " << schema.tableCount() << " tables, " << schema.columnCount()
        << " columns, " << schema.indexCount() << " indexes" << Qt::endl;
    for (const FrozenSchema::Entity &e : schema.entities()) {
        if (!e.isTable()) {
            out << "- index `" << qstr(e.name) << "`: " << qstr(e.indexSql) << Qt::endl;
            continue;
        }
        out << "- `" << qstr(e.name) << "` (" << e.columns.size() << " columns):";
        for (std::size_t i = 0; i < e.columns.size(); ++i) {
            const ColumnDecl &c = e.columns[i];
            out << (i ? "; " : " ") << i + 1 << " `" << qstr(c.sqlName) << "` " << typeWord(c.type);
            if (!c.constraint.empty())
                out << " \"" << qstr(c.constraint) << '"';
        }
        out << Qt::endl;
    }
}

int run(const QStringList &args)
{
    if (args.size() == 2 && args[0] == QLatin1String("describe")) {
        bool ok = false;
        const int version = args[1].toInt(&ok);
        if (!ok)
            return usage(QStringLiteral("expected a version number"));
        describe(version);
        return 0;
    }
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
