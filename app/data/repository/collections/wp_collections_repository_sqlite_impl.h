#pragma once
// The SQLite facade of WpCollectionsRepository. It owns the open database of
// the preset and its query object for the whole process, replaces both when
// the path setting changes, and forwards each operation to the query object.
//
// A family of operations implemented elsewhere (the reference data) joins as
// a base class here; its pure virtual `Dao &dao()` is overridden below.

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

class WpCollectionsRepositorySqliteImpl final : public WpCollectionsRepository {
public:
    // `clock` stamps the rows written; the system clock when none is given.
    // Both must outlive the repository.
    explicit WpCollectionsRepositorySqliteImpl(const SettingsRepository &settingsRepository,
                                               const Clock *clock = nullptr);
    ~WpCollectionsRepositorySqliteImpl() override;

    void init() override;
    void onLoad() override;
    void realoadSettings() override;

    // The file the open database stands for; empty before init.
    std::optional<QString> dbPath() const { return _dbPath; }
    // The database path the settings name now: the path setting, or the
    // preset's default file in the user's documents folder when it is empty.
    QString configuredPath() const;

    qint64 addDocChange(const DocChangeModel &change) override;
    QList<DocChangeModel> getDocChangeList() override;
    void removeDocChangeList(const QList<qint64> &ids) override;

protected:
    // The query object of the open database; throws DaoNotSetError before init.
    Dao &dao();

private:
    void _realoadSettings(bool close = true);

    std::unique_ptr<db::Database> _db;
    std::unique_ptr<Dao> _dao;
    std::optional<QString> _dbPath;
    const SettingsRepository &_settingsRepository;
    std::unique_ptr<Clock> _ownClock;
    const Clock &_clock;
};

} // namespace vm
