#pragma once
// Fixture of the repository tests: a real database file in a temporary folder
// behind the SQLite facade, settings held in memory, a clock that stands still.

#include "data/repository/collections/wp_collections_repository_sqlite_impl.h"
#include "data/source/local/sqlite/dao/dao.h"
#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "domain/repository/settings_repository.h"
#include "fake_time.h"
#include "memory_settings_repository.h"
#include "temp_dir.h"

#include <memory>

namespace vm::test {

class RepositoryTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        settings.m_global.dataBasePath = path(QStringLiteral("base.sqlite"));
        repo = std::make_unique<WpCollectionsRepositorySqliteImpl>(settings, &clock);
        repo->init();
    }

    // A second connection on the same file, to look at the rows themselves.
    db::SqliteConnection &raw()
    {
        if (!m_raw) {
            // The facade's first statement creates the schema in the new file.
            repo->getDocChangeList();
            m_raw = db::SqliteConnection::open(*repo->dbPath());
        }
        return *m_raw;
    }
    qint64 count(const char *sql, std::initializer_list<db::DbValue> values = {})
    {
        return std::get<qint64>(raw().scalar(sql, values));
    }
    // The query object on the facade's file, for the members the facade does
    // not offer (the queue rule, the update and delete records). It has a
    // connection of its own, on the same clock.
    Dao &dao()
    {
        if (!m_dao) {
            m_database = std::make_unique<db::Database>(*repo->dbPath());
            m_dao = std::make_unique<Dao>(*m_database, clock);
        }
        return *m_dao;
    }

    MemorySettingsRepository settings;
    FakeClock clock{DateTime::fromParts(2024, 5, 10, 12, 0, 0)};
    std::unique_ptr<WpCollectionsRepositorySqliteImpl> repo;

private:
    std::unique_ptr<db::SqliteConnection> m_raw;
    std::unique_ptr<db::Database> m_database;
    std::unique_ptr<Dao> m_dao;
};

} // namespace vm::test
