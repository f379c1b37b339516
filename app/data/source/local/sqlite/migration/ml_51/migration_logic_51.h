#pragma once

#include "data/source/local/sqlite/migration/migration_logic.h"

namespace vm::db {

// Version 51 gave colls_harv_plans two text columns. Only the columns the
// file lacks are added, so a file that already has one of them (an earlier
// upgrade stopped half way) is completed rather than failed.
class MigrationLogic51 final : public MigrationLogic {
public:
    int version() const override { return 51; }
    void execute(SchemaMigrator &migrator, int oldVersion, Database &db) override;
};

} // namespace vm::db
