/*
 * Rebuilds the schema of an older version by replaying change lists, oldest first, onto an empty
 * list of tables and indexes. `schemaHistory()` joins the ranges of versions,
 * `materialiseSchema()` applies them up to the wanted one, and `apply()` edits the entity list in
 * place, refusing a change that does not fit. Order carries meaning throughout: versions must
 * ascend, and the changes within a version see the result of those before them. The cascade rules
 * are then read from the constraint text of the columns, not kept as a separate list.
 */
#include "data/source/local/sqlite/migration/schema_history.h"

#include "data/source/local/sqlite/migration/history_versions.h"

#include <algorithm>

namespace vm::db {
namespace {

std::string text(std::string_view s) { return std::string(s); }

std::string where(const SchemaVersionDecl &v) { return "schema version " + std::to_string(v.version) + ": "; }

} // namespace

// The reference points into this entity's column vector, so a later change to the columns can
// leave it dangling.
const ColumnDecl &FrozenSchema::Entity::column(std::string_view sqlName) const
{
    for (const ColumnDecl &c : columns)
        if (c.sqlName == sqlName)
            return c;
    throw std::out_of_range("table " + text(name) + " has no column " + text(sqlName));
}

// Tables and indexes share this one search, so a caller that wants one kind must check `isTable()`
// too. The comparison is exact, including case, although SQLite itself ignores case in names.
int FrozenSchema::find(std::string_view name) const
{
    for (std::size_t i = 0; i < m_entities.size(); ++i)
        if (m_entities[i].name == name)
            return int(i);
    return -1;
}

bool FrozenSchema::hasTable(std::string_view name) const
{
    const int i = find(name);
    return i >= 0 && m_entities[std::size_t(i)].isTable();
}

const FrozenSchema::Entity &FrozenSchema::table(std::string_view name) const
{
    const int i = find(name);
    // An index of that name is refused like a missing name. Lookups throw `out_of_range`, while
    // changes that do not fit throw `logic_error`, its base class: a handler for the latter
    // catches both.
    if (i < 0 || !m_entities[std::size_t(i)].isTable())
        throw std::out_of_range("schema version " + std::to_string(m_version) + " has no table " + text(name));
    return m_entities[std::size_t(i)];
}

std::string_view FrozenSchema::indexSql(std::string_view name) const
{
    const int i = find(name);
    if (i < 0 || m_entities[std::size_t(i)].isTable())
        throw std::out_of_range("schema version " + std::to_string(m_version) + " has no index " + text(name));
    return m_entities[std::size_t(i)].indexSql;
}

int FrozenSchema::tableCount() const
{
    return int(std::count_if(m_entities.begin(), m_entities.end(), [](const Entity &e) { return e.isTable(); }));
}

// Whatever is not a table counts as an index.
int FrozenSchema::indexCount() const { return int(m_entities.size()) - tableCount(); }

// Indexes add nothing to the sum, since `apply()` leaves their column list empty.
int FrozenSchema::columnCount() const
{
    std::size_t n = 0;
    for (const Entity &e : m_entities)
        n += e.columns.size();
    return int(n);
}

// The reference is good only until an entity is inserted or erased, as both can move the elements.
FrozenSchema::Entity &FrozenSchema::tableToChange(const SchemaVersionDecl &v, std::string_view name)
{
    const int i = find(name);
    if (i < 0 || !m_entities[std::size_t(i)].isTable())
        throw std::logic_error(where(v) + "no table " + text(name) + " to change");
    return m_entities[std::size_t(i)];
}

// `after` may name a table or an index. Each new entity goes directly behind it, so adding A and
// then B after T gives T, B, A.
int FrozenSchema::insertPosition(const SchemaVersionDecl &v, std::string_view after) const
{
    if (after.empty())
        return int(m_entities.size());
    const int i = find(after);
    if (i < 0)
        throw std::logic_error(where(v) + "no entity " + text(after) + " to place a new one after");
    return i + 1;
}

// Changes take effect one by one, and nothing is rolled back: if the third throws, the first two
// stay applied while `m_version` keeps its old value. A schema whose `apply()` threw should be
// discarded. The version number is not compared with the current one, so the caller keeps the
// order.
void FrozenSchema::apply(const SchemaVersionDecl &v)
{
    for (const SchemaChange &c : v.changes) {
        switch (c.kind) {
        case SchemaChangeKind::AddTable:
        case SchemaChangeKind::AddIndex: {
            if (find(c.name) >= 0)
                throw std::logic_error(where(v) + text(c.name) + " exists already");
            Entity e;
            e.name = c.name;
            if (c.kind == SchemaChangeKind::AddTable && c.table) {
                e.columns.assign(c.table->columns.begin(), c.table->columns.end());
                e.rowClass = c.table->rowClass;
                e.companionClass = c.table->companionClass;
            } else if (c.kind == SchemaChangeKind::AddTable) {
                // The columns are copied as they stand at this point of the replay, so later
                // changes to the source table do not reach the new one. The class names stay
                // empty.
                e.columns = tableToChange(v, c.likeTable).columns;
            } else {
                e.kind = SchemaEntity::Kind::Index;
                e.indexSql = c.indexSql;
            }
            m_entities.insert(m_entities.begin() + insertPosition(v, c.after), std::move(e));
            break;
        }
        case SchemaChangeKind::DropTable:
        case SchemaChangeKind::DropIndex: {
            const int i = find(c.name);
            const bool wantTable = c.kind == SchemaChangeKind::DropTable;
            // The kind must match as well, so DropTable cannot remove an index. Only the named
            // entry goes: an index on a dropped table stays listed until its own DropIndex.
            if (i < 0 || m_entities[std::size_t(i)].isTable() != wantTable)
                throw std::logic_error(where(v) + "nothing named " + text(c.name) + " to drop");
            m_entities.erase(m_entities.begin() + i);
            break;
        }
        case SchemaChangeKind::AddColumn: {
            Entity &t = tableToChange(v, c.name);
            if (t.decl().indexOf(c.column.sqlName) >= 0)
                throw std::logic_error(where(v) + text(c.name) + " has a column " + text(c.column.sqlName)
                                       + " already");
            auto at = t.columns.end();
            // With `after` empty the column goes last, as SQLite's ADD COLUMN places it. Otherwise
            // it follows the named column: found at position 2, the new one lands at 3.
            if (c.after == kFirst) {
                at = t.columns.begin();
            } else if (!c.after.empty()) {
                const int i = t.decl().indexOf(c.after);
                if (i < 0)
                    throw std::logic_error(where(v) + text(c.name) + " has no column " + text(c.after));
                at = t.columns.begin() + i + 1;
            }
            t.columns.insert(at, c.column);
            break;
        }
        case SchemaChangeKind::DropColumn:
        case SchemaChangeKind::RedefineColumn: {
            Entity &t = tableToChange(v, c.name);
            const int i = t.decl().indexOf(c.column.sqlName);
            if (i < 0)
                throw std::logic_error(where(v) + text(c.name) + " has no column " + text(c.column.sqlName));
            // Redefining replaces the whole declaration at the same position, so the change must
            // repeat the field name along with the new type and constraint.
            if (c.kind == SchemaChangeKind::DropColumn)
                t.columns.erase(t.columns.begin() + i);
            else
                t.columns[std::size_t(i)] = c.column;
            break;
        }
        }
    }
    m_version = v.version;
}

// The joined vector is a function static: it is built on the first call and lives on, so the
// returned span stays valid. A new range belongs at the end, because the first and last versions
// are read from the ends and the replay stops at the first higher number.
std::span<const SchemaVersionDecl> schemaHistory()
{
    // Each range of versions lists its own; they are joined once, in order.
    static const std::vector<SchemaVersionDecl> history = [] {
        std::vector<SchemaVersionDecl> all;
        for (auto range : {schemaVersions22(), schemaVersions23To26(), schemaVersions27To32(), schemaVersions33To38(),
                           schemaVersions39To50(), schemaVersions51(), schemaVersions52(), schemaVersions53(),
                           schemaVersions54(), schemaVersions55(), schemaVersions56(), schemaVersions57()})
            all.insert(all.end(), range.begin(), range.end());
        return all;
    }();
    return history;
}

int firstFrozenVersion() { return schemaHistory().front().version; }

int lastFrozenVersion() { return schemaHistory().back().version; }

FrozenSchema materialiseSchema(int version)
{
    // Without this check a version above the last would quietly give the last schema, and one
    // below the first an empty schema numbered 0.
    if (version < firstFrozenVersion() || version > lastFrozenVersion())
        throw std::out_of_range("no frozen schema of version " + std::to_string(version));
    FrozenSchema schema(0);
    for (const SchemaVersionDecl &v : schemaHistory()) {
        // For 56 the loop applies everything through 56 and stops on meeting 57.
        if (v.version > version)
            break;
        schema.apply(v);
    }
    return schema;
}

std::vector<CascadeRule> cascadeRulesOf(std::span<const TableDecl> tables)
{
    constexpr std::string_view kReferences = "REFERENCES ";
    std::vector<CascadeRule> rules;
    for (const TableDecl &t : tables) {
        for (const ColumnDecl &c : t.columns) {
            // Both phrases are matched in capitals exactly as written; a reference without the
            // cascade gives no rule.
            const auto at = c.constraint.find(kReferences);
            if (at == std::string_view::npos || c.constraint.find("ON DELETE CASCADE") == std::string_view::npos)
                continue;
            std::string_view parent = c.constraint.substr(at + kReferences.size());
            // The name ends at the bracket: "REFERENCES doc_new_dreestr(id) ON DELETE CASCADE"
            // gives `doc_new_dreestr`. The bracket must follow the name directly, or the space
            // would become part of it.
            parent = parent.substr(0, parent.find('('));
            rules.push_back({parent, t.sqlName, c.sqlName});
        }
    }
    return rules;
}

// The local table list may go when this returns, because the rules view the names and constraint
// text themselves, not the descriptors.
std::vector<CascadeRule> cascadeRulesOf(const FrozenSchema &schema)
{
    std::vector<TableDecl> tables;
    for (const FrozenSchema::Entity &e : schema.entities())
        if (e.isTable())
            tables.push_back(e.decl());
    return cascadeRulesOf(tables);
}

} // namespace vm::db
