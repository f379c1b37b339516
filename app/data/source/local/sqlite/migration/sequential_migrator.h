#pragma once
// Brings an older file to the current version one version at a time.

#include "data/source/local/sqlite/migration/migration_logic.h"

#include <optional>

namespace vm::db {

class SequentialMigrator final {
public:
    explicit SequentialMigrator(MigrationSteps steps) : m_steps(std::move(steps)) {}

    // For each v in (from, to], runs the first step of version v, given `from`.
    // A version without a step is passed over. Every step of the range is
    // asked first whether it takes a file of `from`; a refusal, like a failing
    // step, is logged at the critical level and its error passed on, and no
    // step runs after it.
    void onUpgrade(SchemaMigrator &migrator, int from, int to, Database &db);

    const MigrationSteps &steps() const { return m_steps; }
    // The lowest version in (from, to] from kFirstMigrationStep on that has no
    // step; an upgrade across it would stamp a schema it never built.
    std::optional<int> firstMissingStep(int from, int to) const;

private:
    MigrationSteps m_steps;
};

} // namespace vm::db
