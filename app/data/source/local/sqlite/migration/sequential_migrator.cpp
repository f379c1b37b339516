#include "data/source/local/sqlite/migration/sequential_migrator.h"

#include "data/source/local/sqlite/db_logging.h"
#include "utils/log_record.h"

#include <algorithm>

namespace vm::db {

std::optional<int> SequentialMigrator::firstMissingStep(int from, int to) const
{
    for (int v = std::max(from + 1, kFirstMigrationStep); v <= to; ++v) {
        const bool found = std::any_of(m_steps.begin(), m_steps.end(), [v](const auto &s) { return s->version() == v; });
        if (!found)
            return v;
    }
    return std::nullopt;
}

void SequentialMigrator::onUpgrade(SchemaMigrator &migrator, int from, int to, Database &db)
{
    for (int v = from + 1; v <= to; ++v) {
        MigrationLogic *step = nullptr;
        for (const auto &s : m_steps) {
            if (s->version() == v) {
                step = s.get();
                break;
            }
        }
        if (!step)
            continue;
        try {
            step->go(migrator, from, db);
        } catch (...) {
            // The message names the version alone; the failure goes into the
            // record's error fields.
            logSevere(lcMigration(), QStringLiteral("Сбой в ходе миграции БД на %1").arg(v), std::current_exception());
            throw;
        }
    }
}

} // namespace vm::db
