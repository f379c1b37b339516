/*
 * Runs migration steps that are written as lists of operations. Each scripted step becomes a
 * migration object that, when executed, builds the frozen schema of its own version and hands its
 * operations, in list order, to the schema migrator. Definitions come from that frozen schema, so
 * later changes to the current tables do not alter an old step. No transaction is opened here: an
 * exception skips the remaining operations and passes to the caller, which has to roll back.
 */
#include "data/source/local/sqlite/migration/migration_ops.h"

#include "data/source/local/sqlite/migration/schema_migrator.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/table_engine.h"

namespace vm::db {

namespace {

// Whether a row's "name" is exactly `name`, letter case included.
bool anyNameIs(Query &q, std::string_view name)
{
    const DbValue wanted = qstr(name);
    bool found = false;
    while (q.next()) {
        const ResultRow row = q.row();
        const DbValue *value = row.find("name");
        found = found || (value && *value == wanted);
    }
    return found;
}

bool hasTable(SqliteConnection &conn, std::string_view table)
{
    Query q = conn.query("SELECT name FROM sqlite_master WHERE type=?", {QStringLiteral("table")});
    return anyNameIs(q, table);
}

bool hasColumn(SqliteConnection &conn, std::string_view table, std::string_view column)
{
    // The name is the program's own table name, never outside input.
    Query q = conn.query("pragma table_info(" + std::string(table) + ")");
    return anyNameIs(q, column);
}

} // namespace

// Entities are created in the order the schema lists them, so a table has to come before its
// indexes.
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
            // The name is passed on without a lookup, since a dropped table need not be in this
            // version's schema.
            m.dropTable(o.table);
            break;
        case StepOpKind::RenameTable:
            // The column field carries a table name here, while the table field names the table as
            // this version's schema knows it.
            m.renameTable(o.column, schema.table(o.table).name);
            break;
        case StepOpKind::CreateIndex:
            // The table field serves as the key of the index here.
            m.createIndex(schema.indexSql(o.table));
            break;
        case StepOpKind::Rebuild: {
            const FrozenSchema::Entity &t = schema.table(o.table);
            if (o.column.empty()) {
                m.rebuildTable(t.decl());
            } else {
                // An empty expression falls back to a cast that follows the column's declaration
                // in this version.
                const ColumnExpression e{o.column, o.expression.empty()
                                                       ? SchemaMigrator::castExpression(t.column(o.column))
                                                       : std::string(o.expression)};
                m.rebuildTable(t.decl(), {&e, 1});
            }
            break;
        }
        case StepOpKind::Custom:
            o.custom(context);
            break;
        case StepOpKind::CreateTableIfMissing:
            // Checked when the operation's turn comes, so it sees what earlier operations of the
            // step did.
            if (!hasTable(m.connection(), o.table))
                m.createTable(schema.table(o.table).decl());
            break;
        case StepOpKind::AddColumnIfMissing:
            if (!hasColumn(m.connection(), o.table, o.column))
                m.addColumn(o.table, schema.table(o.table).column(o.column));
            break;
        case StepOpKind::DropColumnIfPresent:
            if (hasColumn(m.connection(), o.table, o.column))
                m.dropColumn(o.table, o.column);
            break;
        }
    }
}

void addScriptedSteps(MigrationSteps &steps, std::span<const ScriptedStep> scripted)
{
    for (const ScriptedStep &s : scripted)
        steps.push_back(std::make_unique<ScriptedMigration>(s.version, s.ops));
}

void ScriptedMigration::execute(SchemaMigrator &migrator, int oldVersion, Database &db)
{
    // The old version is that of the file before the whole upgrade: going from 30, the step to 33
    // still gets 30, not 32.
    const FrozenSchema schema = materialiseSchema(m_version);
    StepContext context{migrator, schema, oldVersion, db};
    runStepOps(context, m_ops);
}

} // namespace vm::db
