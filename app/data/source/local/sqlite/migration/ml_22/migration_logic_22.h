#pragma once
// The step to version 22: brings a file of version 13 to 21 to version 22.
// It holds one block per former version k, the changes that version brought,
// run in ascending order when the file is older than k; everything a block
// creates, adds or rebuilds takes its version-22 form.

#include "data/source/local/sqlite/migration/migration_ops.h"

#include <QtGlobal>

#include <span>
#include <string_view>

namespace vm::db {

struct StepBlock {
    int version = 0;
    std::span<const StepOp> ops;
};

class MigrationLogic22 final : public MigrationLogic {
public:
    // The blocks of the oldest versions collide with one another (a block
    // creates a table in its version-22 form and a later one adds a column it
    // already has), so older files are refused before anything is touched.
    static constexpr int kOldestUpgradable = 13;

    int version() const override { return 22; }
    void checkUpgradable(int oldVersion, const Database &db) const override;
    void execute(SchemaMigrator &migrator, int oldVersion, Database &db) override;

    static std::span<const StepBlock> blocks();
};

// Block 8: moves the rows of a status-modification table into
// doc_mod_introduce as document kind `docType` and drops the table, all in
// one transaction. A row without a local document id cannot be moved: the
// copy fails and nothing of it stays.
void moveStatusRows(StepContext &context, std::string_view table, std::string_view localIdColumn, qint64 docType);

} // namespace vm::db
