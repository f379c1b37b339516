#include "data/source/local/sqlite/migration/schema_migrator.h"

#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/table_engine.h"

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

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

// SQLite reads a double-quoted name that matches no column as a text
// literal; in the rebuild's copy that would fill a missing column with its own
// name instead of failing, so the copy runs with that leniency off.
class StrictQuotes final {
public:
    explicit StrictQuotes(sqlite3 *db) : m_db(db) { sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, -1, &m_was); }
    void on() { sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr); }
    ~StrictQuotes() { sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, m_was, nullptr); }
    StrictQuotes(const StrictQuotes &) = delete;
    StrictQuotes &operator=(const StrictQuotes &) = delete;

private:
    sqlite3 *m_db;
    int m_was = 1;
};

bool truth(const DbValue &v)
{
    const qint64 *n = std::get_if<qint64>(&v);
    return n && *n != 0;
}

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

void SchemaMigrator::dropTable(std::string_view table)
{
    m_conn.exec("DROP TABLE IF EXISTS " + quotedName(table) + ";");
}

void SchemaMigrator::dropColumn(std::string_view table, std::string_view column)
{
    m_conn.exec("ALTER TABLE " + std::string(table) + " DROP COLUMN " + std::string(column));
}

void SchemaMigrator::dropIndex(std::string_view index) { m_conn.exec("DROP INDEX IF EXISTS " + quotedName(index)); }

void SchemaMigrator::renameTable(std::string_view from, std::string_view to)
{
    m_conn.exec("ALTER TABLE " + quotedName(from) + " RENAME TO " + quotedName(to) + ";");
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

std::string SchemaMigrator::castExpression(const ColumnDecl &column)
{
    return "CAST(" + quotedName(column.sqlName) + " AS " + std::string(sqlTypeName(column.type)) + ")";
}

void SchemaMigrator::rebuildTable(const TableDecl &table, std::span<const ColumnExpression> expressions)
{
    const std::string name(table.sqlName);
    const std::string temporary = "tmp_for_copy_" + name;
    const bool foreignKeys = truth(m_conn.scalar("PRAGMA foreign_keys"));
    const bool legacyAlter = truth(m_conn.scalar("PRAGMA legacy_alter_table"));
    // Dropping the old table with foreign keys on would delete through every
    // cascade that points at it; inside a transaction SQLite ignores the
    // switch, so there the caller must have turned them off beforehand.
    if (foreignKeys && m_conn.inTransaction())
        throw std::logic_error("A table rebuild inside a transaction needs foreign keys off");
    if (foreignKeys)
        m_conn.exec("PRAGMA foreign_keys = OFF;");
    {
        Transaction tx(m_conn);
        // The table's own indexes, triggers and views, made again from their
        // statements once the new table stands; key and UNIQUE indexes have no
        // statement and come with the table.
        std::vector<std::string> remade;
        {
            Query q = m_conn.query("SELECT type, name, sql FROM sqlite_master WHERE tbl_name = ?;", {qstr(name)});
            while (q.next()) {
                const QString type = q.text(0);
                if (!q.isNull(2)
                    && (type == QLatin1String("trigger") || type == QLatin1String("view")
                        || type == QLatin1String("index")))
                    remade.push_back(q.text(2).toStdString());
            }
        }
        createTableAs(temporary, table);
        std::string names;
        std::string values;
        for (const ColumnDecl &c : table.columns) {
            if (!names.empty()) {
                names += ", ";
                values += ", ";
            }
            names += quotedName(c.sqlName);
            const auto e = std::find_if(expressions.begin(), expressions.end(),
                                        [&c](const ColumnExpression &x) { return x.column == c.sqlName; });
            values += e != expressions.end() ? e->sql : quotedName(c.sqlName);
        }
        {
            StrictQuotes strict(m_conn.handle());
            strict.on();
            m_conn.exec("INSERT INTO " + temporary + " (" + names + ") SELECT " + values + " FROM " + quotedName(name)
                        + ";");
        }
        // The copy only carries the highest id still present; an id given
        // out before and deleted since must never be given again.
        const DbValue counter = tableExists("sqlite_sequence")
            ? m_conn.scalar("SELECT seq FROM sqlite_sequence WHERE name = ?", {qstr(name)})
            : DbValue{};
        m_conn.exec("DROP TABLE " + quotedName(name));
        if (!legacyAlter)
            m_conn.exec("pragma legacy_alter_table = 1;");
        m_conn.exec("ALTER TABLE " + quotedName(temporary) + " RENAME TO " + quotedName(name));
        if (!legacyAlter)
            m_conn.exec("pragma legacy_alter_table = 0;");
        const bool autoincrement = std::any_of(table.columns.begin(), table.columns.end(),
                                               [](const ColumnDecl &c) { return c.autoincrement(); });
        if (autoincrement && !isNull(counter)
            && m_conn.exec("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = ?", {counter, qstr(name)}) == 0)
            m_conn.exec("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)", {qstr(name), counter});
        for (const std::string &sql : remade)
            m_conn.exec(sql);
        tx.commit();
    }
    if (foreignKeys)
        m_conn.exec("PRAGMA foreign_keys = ON;");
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
