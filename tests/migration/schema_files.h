#pragma once
// Database files of any older schema version for upgrade tests: made from the
// frozen description (or grown from version 22 through the real steps),
// seeded with deterministic rows, read back and compared by column name.

#include "data/source/local/sqlite/db_value.h"
#include "data/source/local/sqlite/migration/schema_history.h"

#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace vm::test {

// How a file of an older version is made.
enum class FileLayout {
    FromDescription,   // every table created from the version's description
    Grown,             // created at 22 and raised through the real steps (versions 22 and later)
};

// The schema of `version` as the tests build it: the frozen schema from 22 on;
// below 22, version 22 without what the step to 22 adds for versions above it.
db::FrozenSchema schemaForTest(int version);

// Makes a new file of `version` (user_version stamped) at `path`.
void createSchemaFile(const QString &path, int version, FileLayout layout = FileLayout::FromDescription);

// The stored file of `version` under tests/migration/files/: the SQL text of a
// whole file (its tables, rows and user_version), made into a file at `path`.
void loadStoredFile(const QString &path, int version);

// (table, column) pairs.
using ColumnSet = std::set<std::pair<QString, QString>>;

// The columns that the steps from `from` (exclusive) to `to` copy through a
// cast when they rebuild a table.
ColumnSet castColumnsBetween(int from, int to);

// Three rows in every table, in creation order, read from the file's own
// schema: ids with a gap (1, 2, 4 and an AUTOINCREMENT counter of 9; 10, 20,
// 40 without AUTOINCREMENT), every REFERENCES column naming the parent's row
// of the same number, NULL in every other nullable column of the second row,
// and in the third row the text "12abc" in each INTEGER column of `castCandidates`.
// The columns in `neverNull` get a value in every row (those that a later
// version declares NOT NULL).
void seedRows(const QString &path, const ColumnSet &castCandidates = {}, const ColumnSet &neverNull = {});


// One row by column name, values in SQLite's storage class (no date-times).
using Row = std::map<QString, db::DbValue>;
// Every table's rows in id order, and the AUTOINCREMENT counters under "sqlite_sequence".
using FileData = std::map<QString, std::vector<Row>>;

FileData readData(const QString &path);
void insertRow(const QString &path, const QString &table, const Row &row);

struct ColumnShape {
    QString type;
    bool notNull = false;
    QString defaultSql;
    int primaryKey = 0;
    bool operator==(const ColumnShape &) const = default;
};
struct TableShape {
    std::vector<std::pair<QString, ColumnShape>> columns;   // in the file's order
    QStringList foreignKeys;                                 // "column -> table(column) ON DELETE ..."
    bool autoincrement = false;
};
struct FileShape {
    std::map<QString, TableShape> tables;
    std::map<QString, QString> indexes;   // name -> "table: columns, unique"
    int userVersion = 0;
};

FileShape readShape(const QString &path);
// The NOT NULL columns of a file's shape, for seedRows' `neverNull`.
ColumnSet notNullColumns(const FileShape &shape);

// What differs between two files' schemas, one line each; columns are matched
// by name, so a column added at the end of a table matches one created in place
// unless `columnOrder` is set.
QStringList shapeDifferences(const FileShape &actual, const FileShape &expected, bool columnOrder = false);
// Where the column order of a table differs from the expected one other than
// by the columns in `appended` (which an upgrade adds at the end of a table).
QStringList orderDifferences(const FileShape &actual, const FileShape &expected, const ColumnSet &appended);
// The columns that the steps after `from` up to `to` add to existing tables.
ColumnSet columnsAddedBetween(int from, int to);

// What differs between two files' rows, matched by table, id and column name.
QStringList dataDifferences(const FileData &actual, const FileData &expected);

// Where a file older than schema 56 names a driver registry by its local id
// besides the registry rows themselves: a document's link, or an entry of
// the registry's kind in a queue, the pending changes or the change log.
// The step to 56 starts the registries' counter past every such id.
struct RegistryIdHolder {
    const char *table;
    const char *column;
    bool ofKind;   // only the rows whose doc_type is the registry's kind
};
inline constexpr qint64 kRegistryKind = 6;
inline constexpr RegistryIdHolder kRegistryIdHolders[] = {
    {"doc_new_inmove", "dreestr_local_id", false},
    {"doc_new_prod_income", "dreestr_local_id", false},
    {"doc_new_hreestr_reis", "dreestr_local_id", false},
    {"sys_sending_queue", "doc_local_id", true},
    {"sys_sending_short_queue", "doc_local_id", true},
    {"doc_mod_doc_update", "doc_local_id", true},
    {"doc_mod_introduce", "doc_local_id", true},
    {"doc_change_log", "doc_id", true},
};

// The rows of `before` as an upgrade to `target` keeps them: tables the target
// lacks are gone, every row keeps its id and values by column name, a column
// that is new takes its default (or NULL), and the columns in `casts` take
// SQLite's CAST of their value to the column's type.
FileData projectData(const FileData &before, const FileShape &target, const ColumnSet &casts = {});

} // namespace vm::test
