#include "data/source/local/sqlite/database.h"

#include "data/source/local/sqlite/db_logging.h"
#include "data/source/local/sqlite/migration/ml_57/schema_v57.h"
#include "data/source/local/sqlite/migration/schema_migrator.h"
#include "data/source/local/sqlite/migration/sequential_migrator.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/table_engine.h"
#include "utils/log_record.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace vm::db {

Database::Database(QString path, StepsFactory steps) : m_path(std::move(path)), m_steps(std::move(steps))
{
    if (!m_steps)
        m_steps = makeMigrationSteps;
}

Database::~Database() = default;

std::span<const SchemaEntity> Database::allSchemaEntities() { return schemaV57Entities(); }

SqliteConnection &Database::connection()
{
    if (m_conn)
        return *m_conn;
    // A step that reaches the database during the opening gets the same connection.
    if (m_opening)
        return *m_opening;
    if (m_closed)
        throw std::logic_error("The database has been closed");
    openFile();
    return *m_conn;
}

void Database::close()
{
    m_conn.reset();
    m_closed = true;
}

void Database::openFile()
{
    // SQLite makes the file but not its folder: a first start for a user
    // without a documents folder would otherwise never get its database.
    // When the folder cannot be made, the opening below fails with the path.
    if (!m_path.isEmpty() && m_path != QLatin1String(":memory:"))
        QDir().mkpath(QFileInfo(m_path).absolutePath());
    std::unique_ptr<SqliteConnection> conn = SqliteConnection::open(m_path);
    m_opening = conn.get();
    try {
        const int stored = conn->userVersion();
        if (stored == 0) {
            createSchema(*conn);
        } else if (stored > kSchemaVersion) {
            // A newer build wrote it. It is opened as it is, so that a site that
            // went back to an older build still reaches its unsent documents;
            // no step runs and its version stays, so the newer build finds its
            // own schema again.
            qCWarning(lcMigration).noquote()
                << QStringLiteral("Файл базы данных %1 имеет версию %2, а эта сборка программы работает с версией "
                                  "%3; файл открыт без миграции, его версия не изменена.")
                       .arg(m_path)
                       .arg(stored)
                       .arg(kSchemaVersion);
        } else if (stored < m_upgradeTarget) {
            upgrade(*conn, stored);
        }
        conn->setForeignKeys(true);
    } catch (...) {
        m_opening = nullptr;
        throw;
    }
    m_opening = nullptr;
    m_conn = std::move(conn);
}

void Database::createSchema(SqliteConnection &conn)
{
    // One transaction: a file is either fully created at the current version or left empty.
    Transaction tx(conn);
    SchemaMigrator migrator(conn);
    for (const SchemaEntity &e : allSchemaEntities()) {
        if (e.kind == SchemaEntity::Kind::Table)
            migrator.createTable(*e.table);
        else
            migrator.createIndex(e.indexSql);
    }
    conn.setUserVersion(kSchemaVersion);
    tx.commit();
}

void Database::upgrade(SqliteConnection &conn, int from)
{
    // Steps rebuild tables, which foreign keys would cascade into; they are
    // switched off for the upgrade (outside the transaction, where SQLite
    // honours the pragma) and the result is checked before it is committed.
    SequentialMigrator runner(m_steps());
    const int target = std::min(m_upgradeTarget, kSchemaVersion);
    if (const std::optional<int> missing = runner.firstMissingStep(from, target)) {
        // Passing over it would stamp the current version on a file that never got the
        // changes of that version; refuse before touching the file. No step
        // ran, so this is no failure of a migration step.
        const DatabaseOpenError refusal(QStringLiteral("Файл базы данных %1 версии %2 нельзя обновить: в этой сборке "
                                                       "нет шага миграции на версию %3. Файл не изменён.")
                                            .arg(m_path)
                                            .arg(from)
                                            .arg(*missing));
        qCCritical(lcMigration).noquote() << refusal.message();
        throw refusal;
    }
    conn.setForeignKeys(false);
    try {
        Transaction tx(conn);
        SchemaMigrator migrator(conn);
        runner.onUpgrade(migrator, from, target, *this);
        {
            Query check = conn.query("PRAGMA foreign_key_check");
            if (check.next()) {
                const QString what = QStringLiteral("таблица %1, строка %2, ссылка на %3")
                                         .arg(check.text(0), check.text(1), check.text(2));
                const DatabaseOpenError broken(QStringLiteral("После миграции БД нарушена ссылочная целостность: ")
                                               + what);
                logSevere(lcMigration(), QStringLiteral("Сбой в ходе миграции БД на %1").arg(target),
                          std::make_exception_ptr(broken));
                throw broken;
            }
        }
        // Written inside the transaction: the version moves only with the schema.
        conn.setUserVersion(target);
        tx.commit();
    } catch (...) {
        try {
            conn.setForeignKeys(true);
        } catch (const SqliteError &) {
            // The connection is dropped anyway.
        }
        throw;
    }
}

} // namespace vm::db
