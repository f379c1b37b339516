#include "data/source/local/sqlite/migration/ml_51/migration_logic_51.h"

#include "data/source/local/sqlite/migration/history_versions.h"

#include "data/source/local/sqlite/migration/schema_migrator.h"
#include "data/source/local/sqlite/table_engine.h"

#include <exception>

namespace vm::db {
namespace {

constexpr std::string_view kHarvPlans = "colls_harv_plans";
constexpr ColumnDecl kAddedColumns[] = {
    {"serial_number_croprot", "serialNumberCroprot", ValueType::Text, ""},
    {"harv_material_name_ks", "harvMaterialNameKs", ValueType::Text, ""},
};

// Frozen: a later change of the schema never edits these.
constexpr SchemaChange kV51[] = {
    change::addColumn(kHarvPlans, {}, kAddedColumns[0]),
    change::addColumn(kHarvPlans, {}, kAddedColumns[1]),
};
constexpr SchemaVersionDecl kVersions[] = {{51, kV51}};

} // namespace

std::span<const SchemaVersionDecl> schemaVersions51() { return kVersions; }

// This step never fails: a file that cannot take a column (no harvest-plan
// table, a damaged one) still opens, and each column is tried on its own, so
// that one refused statement does not keep the other column out.
void MigrationLogic51::execute(SchemaMigrator &migrator, int, Database &)
{
    QStringList present;
    try {
        present = migrator.columnNames(kHarvPlans);
    } catch (const std::exception &) {
        // Then each statement below says for itself whether it can run.
    }
    for (const ColumnDecl &column : kAddedColumns) {
        if (present.contains(qstr(column.sqlName)))
            continue;
        try {
            migrator.addColumn(kHarvPlans, column);
        } catch (const std::exception &) {
            // Dropped: the step goes on with the next column.
        }
    }
}

} // namespace vm::db
