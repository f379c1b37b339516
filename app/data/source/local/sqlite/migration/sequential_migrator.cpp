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

namespace {

// The message names the version alone; the failure goes into the record's
// error fields.
template <typename Work>
void asStepOf(int version, Work work)
{
    try {
        work();
    } catch (...) {
        logSevere(lcMigration(), QStringLiteral("Сбой в ходе миграции БД на %1").arg(version), std::current_exception());
        throw;
    }
}

} // namespace

void SequentialMigrator::onUpgrade(SchemaMigrator &migrator, int from, int to, Database &db)
{
    // A file no step on the way can bring up is refused before any runs. A
    // damaged header may hold any version, a negative one too: counting up
    // to the first step one version at a time would hold the start for
    // minutes before that step refused it all the same.
    std::optional<int> lowest;
    for (const auto &s : m_steps) {
        const int v = s->version();
        if (v <= from || v > to)
            continue;
        asStepOf(v, [&] { s->checkUpgradable(from, db); });
        lowest = lowest ? std::min(*lowest, v) : v;
    }
    if (!lowest)
        return;
    for (int v = *lowest; v <= to; ++v) {
        MigrationLogic *step = nullptr;
        for (const auto &s : m_steps) {
            if (s->version() == v) {
                step = s.get();
                break;
            }
        }
        if (step)
            asStepOf(v, [&] { step->go(migrator, from, db); });
    }
}

} // namespace vm::db
