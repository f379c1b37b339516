#include "data/source/local/sqlite/migration/ml_51/migration_logic_51.h"

#include "data/source/local/sqlite/migration/schema_migrator.h"
#include "data/source/local/sqlite/table_engine.h"

namespace vm::db {
namespace {

constexpr std::string_view kHarvPlans = "colls_harv_plans";
constexpr ColumnDecl kAddedColumns[] = {
    {"serial_number_croprot", "serialNumberCroprot", ValueType::Text, ""},
    {"harv_material_name_ks", "harvMaterialNameKs", ValueType::Text, ""},
};

} // namespace

void MigrationLogic51::execute(SchemaMigrator &migrator, int, Database &)
{
    const QStringList present = migrator.columnNames(kHarvPlans);
    for (const ColumnDecl &column : kAddedColumns)
        if (!present.contains(qstr(column.sqlName)))
            migrator.addColumn(kHarvPlans, column);
}

} // namespace vm::db
