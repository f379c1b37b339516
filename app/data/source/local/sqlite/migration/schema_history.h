#pragma once
// The frozen schemas of the older versions, as data. Version 22 is written in
// full; every later version is only its list of changes against the version
// before it. materialiseSchema(v) replays them into the complete schema of v:
// its tables with their columns in order, its indexes, in creation order.
//
// Adding a version means writing its changes (a constexpr array of
// SchemaChange, see the change:: helpers), listing it in schemaHistory() and
// writing its step (migration_ops.h).

#include "data/source/local/sqlite/column_decl.h"
#include "data/source/local/sqlite/schema_entity.h"

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vm::db {

enum class SchemaChangeKind { AddTable, DropTable, AddColumn, DropColumn, RedefineColumn, AddIndex, DropIndex };

// One change of a version against the version before it. `after` places what
// is added: the entity (table or index) or the column it follows; empty puts
// a new entity last and a new column last, kFirst puts a column first.
struct SchemaChange {
    SchemaChangeKind kind = SchemaChangeKind::AddTable;
    std::string_view name;              // the table, or the index
    std::string_view after;
    const TableDecl *table = nullptr;   // AddTable: its full description
    ColumnDecl column{};                // AddColumn, RedefineColumn; DropColumn: its sqlName
    std::string_view indexSql;          // AddIndex: the creation statement, issued unchanged
    std::string_view likeTable;         // AddTable without `table`: the table whose columns it takes
};

inline constexpr std::string_view kFirst = "^";

namespace change {

constexpr SchemaChange addTable(const TableDecl &table, std::string_view after = {})
{
    return {SchemaChangeKind::AddTable, table.sqlName, after, &table, {}, {}, {}};
}
// A new table with the columns that `like` has at that version.
constexpr SchemaChange addTableLike(std::string_view table, std::string_view like, std::string_view after = {})
{
    return {SchemaChangeKind::AddTable, table, after, nullptr, {}, {}, like};
}
constexpr SchemaChange dropTable(std::string_view table)
{
    return {SchemaChangeKind::DropTable, table, {}, nullptr, {}, {}, {}};
}
constexpr SchemaChange addColumn(std::string_view table, std::string_view after, ColumnDecl column)
{
    return {SchemaChangeKind::AddColumn, table, after, nullptr, column, {}, {}};
}
constexpr SchemaChange dropColumn(std::string_view table, std::string_view column)
{
    return {SchemaChangeKind::DropColumn, table, {}, nullptr, ColumnDecl{column, {}, ValueType::Int, {}}, {}, {}};
}
// The column keeps its place; name and field name stay, type and constraint change.
constexpr SchemaChange redefineColumn(std::string_view table, ColumnDecl column)
{
    return {SchemaChangeKind::RedefineColumn, table, {}, nullptr, column, {}, {}};
}
constexpr SchemaChange addIndex(std::string_view name, std::string_view after, std::string_view sql)
{
    return {SchemaChangeKind::AddIndex, name, after, nullptr, {}, sql, {}};
}
constexpr SchemaChange dropIndex(std::string_view name)
{
    return {SchemaChangeKind::DropIndex, name, {}, nullptr, {}, {}, {}};
}

} // namespace change

// A version and its changes against the version before it (for the first
// version of the history: its whole schema as added tables and indexes).
struct SchemaVersionDecl {
    int version = 0;
    std::span<const SchemaChange> changes;
};

// The frozen schema of one version, complete and in creation order. Table
// descriptors handed out by it point into it: keep it alive while they are used.
class FrozenSchema final {
public:
    struct Entity {
        SchemaEntity::Kind kind = SchemaEntity::Kind::Table;
        std::string_view name;
        std::string_view indexSql;          // indexes
        std::vector<ColumnDecl> columns;    // tables, in column order
        std::string_view rowClass;          // tables: names for the text forms, may be empty
        std::string_view companionClass;

        bool isTable() const { return kind == SchemaEntity::Kind::Table; }
        // The table under its own name, or under `alias` (a rebuild's temporary table).
        TableDecl decl(std::string_view alias = {}) const
        {
            return {alias.empty() ? name : alias, columns, rowClass, companionClass};
        }
        const ColumnDecl &column(std::string_view sqlName) const;
    };

    explicit FrozenSchema(int version) : m_version(version) {}

    int version() const { return m_version; }
    const std::vector<Entity> &entities() const { return m_entities; }

    bool hasTable(std::string_view name) const;
    // Throws std::out_of_range naming the version when there is no such table or index.
    const Entity &table(std::string_view name) const;
    std::string_view indexSql(std::string_view name) const;

    int tableCount() const;
    int indexCount() const;
    int columnCount() const;

    // Replays one version's changes; throws std::logic_error on a change that
    // does not fit the schema (a table added twice, a column that is not there).
    void apply(const SchemaVersionDecl &version);

private:
    int find(std::string_view name) const;
    Entity &tableToChange(const SchemaVersionDecl &v, std::string_view name);
    int insertPosition(const SchemaVersionDecl &v, std::string_view after) const;

    int m_version;
    std::vector<Entity> m_entities;
};

// Every frozen version in ascending order, each told against the one before.
std::span<const SchemaVersionDecl> schemaHistory();
int firstFrozenVersion();
int lastFrozenVersion();

// The complete schema of `version`; throws std::out_of_range for a version
// outside the history.
FrozenSchema materialiseSchema(int version);

// A delete in `parent` also deletes the rows of `child` whose `column` names
// it: one rule per "REFERENCES parent(...)...ON DELETE CASCADE" column, in
// table order and, within a table, column order.
struct CascadeRule {
    std::string_view parent;
    std::string_view child;
    std::string_view column;
    bool operator==(const CascadeRule &) const = default;
};
std::vector<CascadeRule> cascadeRulesOf(std::span<const TableDecl> tables);
std::vector<CascadeRule> cascadeRulesOf(const FrozenSchema &schema);

} // namespace vm::db
