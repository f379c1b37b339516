#pragma once
// The local SQLite file of one settings preset at schema version 57. Nothing
// is opened until the first call of connection(); that call creates the
// schema in a new file, or upgrades an older one, and switches foreign keys on.

#include "data/source/local/sqlite/migration/migration_logic.h"
#include "data/source/local/sqlite/schema_entity.h"

#include <QString>

#include <functional>
#include <memory>
#include <span>
#include <stdexcept>

namespace vm::db {

class SqliteConnection;

// The file cannot be used by this build: older than the steps this build
// holds can upgrade, or its upgrade broke references. The file is left as it
// was. (A file of a newer build is opened as it is, with a warning.)
class DatabaseOpenError : public std::runtime_error {
public:
    explicit DatabaseOpenError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

class Database final {
public:
    static constexpr int kSchemaVersion = 57;
    using StepsFactory = std::function<MigrationSteps()>;

    // `steps` builds the upgrade steps for each opening; the registered ones by default.
    explicit Database(QString path, StepsFactory steps = {});
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    int schemaVersion() const { return kSchemaVersion; }
    // Upgrades an older file only up to `version` (at most 57) and stamps that
    // version, to check one stretch of the history; set before the opening.
    void setUpgradeTarget(int version) { m_upgradeTarget = version; }
    static std::span<const SchemaEntity> allSchemaEntities();
    const QString &path() const { return m_path; }

    // The open connection; opens the file first when needed. An opening that
    // fails throws, leaves the file exactly as it was, and is tried again by
    // the next call. Throws std::logic_error after close().
    SqliteConnection &connection();
    bool isOpen() const { return m_conn != nullptr; }
    // Closes for good; a new Database is made for another file.
    void close();

private:
    void openFile();
    void createSchema(SqliteConnection &conn);
    void upgrade(SqliteConnection &conn, int from);

    QString m_path;
    StepsFactory m_steps;
    int m_upgradeTarget = kSchemaVersion;
    std::unique_ptr<SqliteConnection> m_conn;
    SqliteConnection *m_opening = nullptr;   // the connection while the opening runs
    bool m_closed = false;
};

} // namespace vm::db
