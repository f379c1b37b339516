#pragma once
// Schema operations on the file being upgraded, for the migration steps. All
// run on the connection of the opening, inside its transaction.

#include "data/source/local/sqlite/column_decl.h"

#include <QString>
#include <QStringList>

#include <span>
#include <string>
#include <string_view>

namespace vm::db {

class SqliteConnection;

// An expression that a rebuild copies into `column` in place of the old value.
struct ColumnExpression {
    std::string_view column;
    std::string sql;
};

class SchemaMigrator final {
public:
    explicit SchemaMigrator(SqliteConnection &conn) : m_conn(conn) {}

    SqliteConnection &connection() const { return m_conn; }

    // Each operation issues exactly one statement (the rebuild a few, in one
    // transaction or savepoint) and lets SQLite's error through unchanged.

    // "CREATE TABLE IF NOT EXISTS ..." as composed from the descriptor.
    void createTable(const TableDecl &table);
    // CREATE TABLE with another table name, the columns of `table`.
    void createTableAs(std::string_view name, const TableDecl &table);
    // ALTER TABLE "t" ADD COLUMN <definition as inside CREATE TABLE>;
    void addColumn(std::string_view table, const ColumnDecl &column);
    // An index statement, executed exactly as written.
    void createIndex(std::string_view sql);
    void dropTable(std::string_view table);
    // ALTER TABLE t DROP COLUMN c (names unquoted, as the program declares them).
    void dropColumn(std::string_view table, std::string_view column);
    void dropIndex(std::string_view index);
    // SQLite also rewrites the REFERENCES clauses of other tables that name
    // `from`: to rebuild a parent table, create the new one under a temporary
    // name, copy, drop the old and rename the new one into place, never the
    // other way round.
    void renameTable(std::string_view from, std::string_view to);
    // INSERT INTO "to" (cols) SELECT cols FROM "from" for the given columns.
    void copyRows(std::string_view from, std::string_view to, const QStringList &columns);
    // Gives the table exactly the columns of `table`, keeping its rows, its
    // AUTOINCREMENT counter and its indexes, triggers and views: creates
    // "tmp_for_copy_<table>", copies every described column (or the expression
    // given for it) from the old table, drops the old table and renames the
    // new one into its place. The old table must have every described column.
    void rebuildTable(const TableDecl &table, std::span<const ColumnExpression> expressions = {});
    // CAST("c" AS <the column's SQL type>)
    static std::string castExpression(const ColumnDecl &column);

    bool tableExists(std::string_view table) const;
    // The column names that PRAGMA table_info shows, in order; empty for no table.
    QStringList columnNames(std::string_view table) const;

private:
    SqliteConnection &m_conn;
};

} // namespace vm::db
