#pragma once
// The SQLite facade of WpCollectionsRepository. It owns the open database of
// the preset and its query object for the whole process, replaces both when
// the path setting changes, and forwards each operation to the query object.
//
// The families of operations implemented in files of their own (the service
// tables, the reference data) join as base classes here; their pure virtual
// `Dao &dao()` is overridden below.

#include "data/repository/collections/doc_change_logging.h"
#include "data/repository/collections/documents_repository_sqlite.h"
#include "data/repository/collections/reference_data_repository_sqlite.h"
#include "data/repository/collections/service_tables_repository_sqlite.h"
#include "domain/repository/wp_collections_repository.h"

#include <QString>

#include <memory>
#include <stdexcept>
#include <optional>

namespace vm {

class Clock;
class Dao;
class SettingsRepository;
namespace db {
class Database;
}

// The query object was reached before the database was opened (init).
class DaoNotSetError final : public std::logic_error {
public:
    DaoNotSetError() : std::logic_error("The query object (Dao) is not set: the database has not been opened") {}
};

class WpCollectionsRepositorySqliteImpl final : public WpCollectionsRepository,
                                                public ServiceTablesRepositorySqlite,
                                                public ReferenceDataRepositorySqlite,
                                                public DocumentsRepositorySqlite {
public:
    // `clock` stamps the rows written; the system clock when none is given.
    // Both must outlive the repository.
    explicit WpCollectionsRepositorySqliteImpl(const SettingsRepository &settingsRepository,
                                               const Clock *clock = nullptr);
    ~WpCollectionsRepositorySqliteImpl() override;

    void init() override;
    void onLoad() override;
    void realoadSettings() override;
    void runInTransaction(const std::function<void()> &work) override;

    // The file the open database stands for; empty before init.
    std::optional<QString> dbPath() const { return _dbPath; }
    // The database path the settings name now: the path setting, or the
    // preset's default file in the user's documents folder when it is empty.
    QString configuredPath() const;

    // The single-document adds and updates record their changes through it.
    const DocChangeLogger &changeLogger() const override { return _changeLogger; }

protected:
    // The query object of the open database; throws DaoNotSetError before init.
    Dao &dao() override;

private:
    void _realoadSettings(bool close = true);

    std::unique_ptr<db::Database> _db;
    std::unique_ptr<Dao> _dao;
    std::optional<QString> _dbPath;
    const SettingsRepository &_settingsRepository;
    std::unique_ptr<Clock> _ownClock;
    const Clock &_clock;
    DocChangeLogger _changeLogger;
};

} // namespace vm
