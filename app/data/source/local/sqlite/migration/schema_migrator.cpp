#include "data/source/local/sqlite/migration/schema_migrator.h"

#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/table_engine.h"

namespace vm::db {
namespace {

// Names here come from the program's own declarations, never from outside
// input; quoting still keeps a name like "timestamp" or "min" an identifier.
std::string quotedName(std::string_view name)
{
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

std::string quotedName(const QString &name) { return quotedName(std::string_view(name.toStdString())); }

} // namespace

void SchemaMigrator::createTable(const TableDecl &table) { m_conn.exec(createTableSql(table).toStdString()); }

void SchemaMigrator::createTableAs(std::string_view name, const TableDecl &table)
{
    TableDecl renamed = table;
    renamed.sqlName = name;
    createTable(renamed);
}

void SchemaMigrator::addColumn(std::string_view table, const ColumnDecl &column)
{
    m_conn.exec("ALTER TABLE " + quotedName(table) + " ADD COLUMN " + columnDefinitionSql(column).toStdString() + ";");
}

void SchemaMigrator::createIndex(std::string_view sql) { m_conn.exec(sql); }

void SchemaMigrator::dropTable(std::string_view table) { m_conn.exec("DROP TABLE IF EXISTS " + quotedName(table)); }

void SchemaMigrator::dropIndex(std::string_view index) { m_conn.exec("DROP INDEX IF EXISTS " + quotedName(index)); }

void SchemaMigrator::renameTable(std::string_view from, std::string_view to)
{
    m_conn.exec("ALTER TABLE " + quotedName(from) + " RENAME TO " + quotedName(to));
}

void SchemaMigrator::copyRows(std::string_view from, std::string_view to, const QStringList &columns)
{
    std::string list;
    for (const QString &c : columns) {
        if (!list.empty())
            list += ", ";
        list += quotedName(c);
    }
    m_conn.exec("INSERT INTO " + quotedName(to) + " (" + list + ") SELECT " + list + " FROM " + quotedName(from));
}

bool SchemaMigrator::tableExists(std::string_view table) const
{
    const DbValue v = m_conn.scalar("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?",
                                    {qstr(table)});
    return !isNull(v);
}

QStringList SchemaMigrator::columnNames(std::string_view table) const
{
    QStringList names;
    Query q = m_conn.query("SELECT name FROM pragma_table_info(?)", {qstr(table)});
    while (q.next())
        names.append(q.text(0));
    return names;
}

} // namespace vm::db
