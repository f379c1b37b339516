#include "data/source/local/sqlite/migration/migration_ops.h"

#include "data/source/local/sqlite/migration/schema_migrator.h"

namespace vm::db {

void createSchema(SchemaMigrator &migrator, const FrozenSchema &schema)
{
    for (const FrozenSchema::Entity &e : schema.entities()) {
        if (e.isTable())
            migrator.createTable(e.decl());
        else
            migrator.createIndex(e.indexSql);
    }
}

void runStepOps(StepContext &context, std::span<const StepOp> ops)
{
    SchemaMigrator &m = context.migrator;
    const FrozenSchema &schema = context.schema;
    for (const StepOp &o : ops) {
        switch (o.kind) {
        case StepOpKind::CreateTable:
            m.createTable(schema.table(o.table).decl());
            break;
        case StepOpKind::AddColumn:
            m.addColumn(o.table, schema.table(o.table).column(o.column));
            break;
        case StepOpKind::DropTable:
            m.dropTable(o.table);
            break;
        case StepOpKind::RenameTable:
            m.renameTable(o.column, schema.table(o.table).name);
            break;
        case StepOpKind::CreateIndex:
            m.createIndex(schema.indexSql(o.table));
            break;
        case StepOpKind::Rebuild: {
            const FrozenSchema::Entity &t = schema.table(o.table);
            if (o.column.empty()) {
                m.rebuildTable(t.decl());
            } else {
                const ColumnExpression cast{o.column, SchemaMigrator::castExpression(t.column(o.column))};
                m.rebuildTable(t.decl(), {&cast, 1});
            }
            break;
        }
        case StepOpKind::Custom:
            o.custom(context);
            break;
        }
    }
}

void ScriptedMigration::execute(SchemaMigrator &migrator, int oldVersion, Database &db)
{
    const FrozenSchema schema = materialiseSchema(m_version);
    StepContext context{migrator, schema, oldVersion, db};
    runStepOps(context, m_ops);
}

} // namespace vm::db
