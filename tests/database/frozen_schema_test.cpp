/*
 * Builds a table of an older schema version from a bare column list and reshapes it the way an
 * upgrade would. The static assertions settle the descriptor's traits at compile time; the first
 * test then sends it through create, add column, rename, copy and drop on a real file. The second
 * test is about the connection instead: a query text in use by an open loop can be run again
 * inside that loop.
 */
#include "data/source/local/sqlite/column_decl.h"
#include "data/source/local/sqlite/migration/schema_migrator.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/table_engine.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

// A table of an older schema version: the same column list format, a
// descriptor only.
#define VM_COLUMNS_V33_SYS_GLOBAL_DOCNUM_CURSOR(COL)         \
    COL(id, "id", Int, "NOT NULL PRIMARY KEY AUTOINCREMENT") \
    COL(doctype, "doctype", Int, "NOT NULL")                 \
    COL(cur, "cur", Int, "NOT NULL")

namespace vm::test {
namespace {

VM_SCHEMA_TABLE(kV33GlobalCursor, "sys_global_docnum_cursor", VM_COLUMNS_V33_SYS_GLOBAL_DOCNUM_CURSOR)

static_assert(kV33GlobalCursor.columns.size() == 3);
static_assert(kV33GlobalCursor.columns[0].autoincrement());
// NOT NULL with no default and no primary key means that an insert has to supply the value.
static_assert(kV33GlobalCursor.columns[1].requiredOnInsert());
static_assert(kV33GlobalCursor.primaryKeyIndex() == 0);

class FrozenSchemaTest : public TempDirTest {};

TEST_F(FrozenSchemaTest, frozenTable_isCreatedAndExtendedFromItsDescriptor)
{
    EXPECT_EQ(db::createTableSql(kV33GlobalCursor),
              QStringLiteral("CREATE TABLE IF NOT EXISTS \"sys_global_docnum_cursor\" (\"id\" INTEGER NOT NULL PRIMARY "
                             "KEY AUTOINCREMENT, \"doctype\" INTEGER NOT NULL, \"cur\" INTEGER NOT NULL);"));

    auto conn = db::SqliteConnection::open(path(QStringLiteral("f.sqlite")));
    db::SchemaMigrator m(*conn);
    m.createTable(kV33GlobalCursor);
    m.addColumn("sys_global_docnum_cursor", {"note", "note", db::ValueType::Text, ""});
    m.addColumn("sys_global_docnum_cursor", {"kind", "kind", db::ValueType::Int, "NOT NULL DEFAULT (-1)"});
    EXPECT_EQ(m.columnNames("sys_global_docnum_cursor"),
              (QStringList{QStringLiteral("id"), QStringLiteral("doctype"), QStringLiteral("cur"),
                           QStringLiteral("note"), QStringLiteral("kind")}));
    // SQLite keeps the text of the CREATE statement without IF NOT EXISTS and writes the added
    // columns into it, so this shows the exact declaration of both.
    EXPECT_EQ(std::get<QString>(conn->scalar("SELECT sql FROM sqlite_master WHERE name = 'sys_global_docnum_cursor'")),
              QStringLiteral("CREATE TABLE \"sys_global_docnum_cursor\" (\"id\" INTEGER NOT NULL PRIMARY KEY "
                             "AUTOINCREMENT, \"doctype\" INTEGER NOT NULL, \"cur\" INTEGER NOT NULL, \"note\" TEXT, "
                             "\"kind\" INTEGER NOT NULL DEFAULT (-1))"));

    m.renameTable("sys_global_docnum_cursor", "old_cursor");
    m.createTable(kV33GlobalCursor);
    conn->exec("INSERT INTO old_cursor (doctype, cur) VALUES (0, 41)");
    // The fresh table has just the three declared columns, so the list leaves out note and kind,
    // whose values end with old_cursor.
    m.copyRows("old_cursor", "sys_global_docnum_cursor",
               {QStringLiteral("id"), QStringLiteral("doctype"), QStringLiteral("cur")});
    m.dropTable("old_cursor");
    EXPECT_FALSE(m.tableExists("old_cursor"));
    EXPECT_EQ(std::get<qint64>(conn->scalar("SELECT cur FROM sys_global_docnum_cursor")), 41);
}

TEST_F(FrozenSchemaTest, sameStatementInsideItsOwnLoop_getsASecondPreparedCopy)
{
    auto conn = db::SqliteConnection::open(path(QStringLiteral("loop.sqlite")));
    conn->exec("CREATE TABLE t (v INTEGER)");
    for (int i = 1; i <= 3; ++i)
        conn->exec("INSERT INTO t (v) VALUES (?)", {qint64(i)});
    qint64 pairs = 0;
    db::Query outer = conn->query("SELECT v FROM t WHERE v >= ?", {qint64(1)});
    while (outer.next()) {
        db::Query inner = conn->query("SELECT v FROM t WHERE v >= ?", {outer.int64(0)});
        while (inner.next())
            ++pairs;
    }
    // For the outer values 1, 2 and 3 the inner query yields 3, 2 and 1 rows. Were the two to
    // share one prepared statement, running the inner one would reset the outer.
    EXPECT_EQ(pairs, 3 + 2 + 1);
}

} // namespace
} // namespace vm::test
