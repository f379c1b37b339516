#pragma once
// A step as data: the list of schema operations that bring a file from the
// version before to the step's version, each taking its table, column or
// index from the frozen schema of the step's own version. A step therefore
// always produces the definitions of its own version, whatever later versions
// define.

#include "data/source/local/sqlite/migration/migration_logic.h"
#include "data/source/local/sqlite/migration/schema_history.h"

#include <span>
#include <string_view>

namespace vm::db {

class SchemaMigrator;

// What a step's operations work with.
struct StepContext {
    SchemaMigrator &migrator;
    const FrozenSchema &schema;   // of the step's own version
    int oldVersion;               // the file's version before the whole upgrade
    Database &db;
};

enum class StepOpKind {
    CreateTable,
    AddColumn,
    DropTable,
    RenameTable,
    CreateIndex,
    Rebuild,
    Custom,
    CreateTableIfMissing,   // asks sqlite_master first
    AddColumnIfMissing,     // asks "pragma table_info" first
    DropColumnIfPresent,    // asks "pragma table_info" first
};

struct StepOp {
    StepOpKind kind = StepOpKind::CreateTable;
    // CreateTable, AddColumn, Rebuild: the described table; RenameTable: its
    // new (described) name; DropTable: the name dropped; CreateIndex: the index.
    std::string_view table;
    // AddColumn: the column; Rebuild: the column copied through a cast to its
    // own type, or through `expression` (none when empty); RenameTable: the old name.
    std::string_view column;
    void (*custom)(StepContext &) = nullptr;
    std::string_view expression;
};

namespace op {

constexpr StepOp createTable(std::string_view table) { return {StepOpKind::CreateTable, table, {}, nullptr, {}}; }
constexpr StepOp addColumn(std::string_view table, std::string_view column)
{
    return {StepOpKind::AddColumn, table, column, nullptr, {}};
}
constexpr StepOp dropTable(std::string_view name) { return {StepOpKind::DropTable, name, {}, nullptr, {}}; }
constexpr StepOp renameTable(std::string_view from, std::string_view to)
{
    return {StepOpKind::RenameTable, to, from, nullptr, {}};
}
constexpr StepOp createIndex(std::string_view index) { return {StepOpKind::CreateIndex, index, {}, nullptr, {}}; }
// With a column and no expression the column is cast to its own type.
constexpr StepOp rebuild(std::string_view table, std::string_view column = {}, std::string_view expression = {})
{
    return {StepOpKind::Rebuild, table, column, nullptr, expression};
}
constexpr StepOp custom(void (*run)(StepContext &)) { return {StepOpKind::Custom, {}, {}, run, {}}; }
// Make the change only when the file lacks it; names compare exactly, letter case included.
constexpr StepOp createTableIfMissing(std::string_view table)
{
    return {StepOpKind::CreateTableIfMissing, table, {}, nullptr, {}};
}
constexpr StepOp addColumnIfMissing(std::string_view table, std::string_view column)
{
    return {StepOpKind::AddColumnIfMissing, table, column, nullptr, {}};
}
// "ALTER TABLE t DROP COLUMN c" when the table has the column.
constexpr StepOp dropColumnIfPresent(std::string_view table, std::string_view column)
{
    return {StepOpKind::DropColumnIfPresent, table, column, nullptr, {}};
}

} // namespace op

// Creates every table and index of `schema` in creation order (tables that
// exist already are left as they are).
void createSchema(SchemaMigrator &migrator, const FrozenSchema &schema);

// Runs the operations in order; the first failure ends the run with its error.
void runStepOps(StepContext &context, std::span<const StepOp> ops);

// A step that is exactly its list of operations over its version's schema.
class ScriptedMigration final : public MigrationLogic {
public:
    ScriptedMigration(int version, std::span<const StepOp> ops) : m_version(version), m_ops(ops) {}
    int version() const override { return m_version; }
    void execute(SchemaMigrator &migrator, int oldVersion, Database &db) override;
    std::span<const StepOp> ops() const { return m_ops; }

private:
    int m_version;
    std::span<const StepOp> m_ops;
};

struct ScriptedStep {
    int version = 0;
    std::span<const StepOp> ops;
};
// Appends one ScriptedMigration per entry, in the given order.
void addScriptedSteps(MigrationSteps &steps, std::span<const ScriptedStep> scripted);

} // namespace vm::db
