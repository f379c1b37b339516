/*
 * Builds SQLite files at a chosen schema version, fills them with repeatable rows, and works out
 * what an upgrade should leave behind. A test file is created or loaded first, then seeded, then
 * read into plain maps of shape and data. The expected rows come from the old rows and the
 * target's shape, and the comparison functions return lines of text, with an empty list meaning no
 * difference. The functions that take a path open their own connection and keep nothing between
 * calls, so the file on disk is what links one step to the next.
 */
#include "schema_files.h"

#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/migration/migration_ops.h"
#include "data/source/local/sqlite/migration/ml_22/migration_logic_22.h"
#include "data/source/local/sqlite/migration/schema_migrator.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/table_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace vm::test {
namespace {

using db::DbValue;
using db::Query;
using db::SqliteConnection;

QString q(std::string_view s) { return db::qstr(s); }

// Double quotes keep a name that is also an SQL keyword usable. The name is not escaped, so it
// must not contain a double quote itself.
std::string quoted(const QString &name) { return '"' + name.toStdString() + '"'; }

QStringList userTables(SqliteConnection &conn)
{
    QStringList names;
    // Row order in sqlite_master follows creation in a newly made file, which seedRows relies on
    // to meet a parent table before its children. The filter keeps out SQLite's own tables such as
    // sqlite_sequence, which readData handles separately.
    Query query = conn.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                             "ORDER BY rowid");
    while (query.next())
        names.append(query.text(0));
    return names;
}

QString valueText(const DbValue &v)
{
    // NULL is written bare and text gets single quotes, so a difference line can tell the text
    // '12' from the number 12, and the text 'NULL' from a real NULL.
    if (db::isNull(v))
        return QStringLiteral("NULL");
    if (const auto *s = std::get_if<QString>(&v))
        return QLatin1Char('\'') + *s + QLatin1Char('\'');
    return db::valueText(v);
}

// A small, stable number per name, so that two files seeded apart agree.
int nameNumber(const QString &name)
{
    // Unsigned arithmetic wraps on long names without undefined behaviour, and the result lies in
    // 0..996. For "id": 7 * 31 + 105 = 322, then 322 * 31 + 100 = 10082, and 10082 % 997 = 112.
    unsigned h = 7;
    for (QChar c : name)
        h = h * 31 + c.unicode();
    return int(h % 997);
}

// One pass over the map builds the names, the marks and the values, so the three stay in step. A
// row of id and name gives ("id", "name") VALUES (?, ?). The row needs at least one column,
// because SQLite rejects an empty column list.
void insertInto(SqliteConnection &conn, const QString &table, const Row &row)
{
    std::string names;
    std::string marks;
    std::vector<DbValue> values;
    for (const auto &[name, value] : row) {
        names += (names.empty() ? "" : ", ") + quoted(name);
        marks += marks.empty() ? "?" : ", ?";
        values.push_back(value);
    }
    conn.exec("INSERT INTO " + quoted(table) + " (" + names + ") VALUES (" + marks + ")", values);
}

struct SeedColumn {
    QString name;
    QString type;
    bool notNull = false;
    // Set for any column that is part of the primary key, whatever its place in it.
    bool key = false;
    QString parentTable;    // a REFERENCES column
    QString parentColumn;
};

} // namespace

// Versions without a frozen schema are derived backwards from 22, so the result depends on the
// block list of that step being split by version.
db::FrozenSchema schemaForTest(int version)
{
    if (version >= db::firstFrozenVersion())
        return db::materialiseSchema(version);
    // What the blocks of the step to 22 above `version` add is taken away again.
    db::FrozenSchema schema = db::materialiseSchema(22);
    std::vector<db::SchemaChange> undo;
    for (const db::StepBlock &block : db::MigrationLogic22::blocks()) {
        // For version 15 the block of 15 is kept and the block of 16 is undone. Only added columns
        // and created tables are taken back; what other kinds of operation did stays as version 22
        // has it.
        if (block.version <= version)
            continue;
        for (const db::StepOp &o : block.ops) {
            if (o.kind == db::StepOpKind::AddColumn)
                undo.push_back(db::change::dropColumn(o.table, o.column));
            else if (o.kind == db::StepOpKind::CreateTable)
                undo.push_back(db::change::dropTable(o.table));
        }
    }
    // The changes go through the same apply as the frozen history, which throws std::logic_error
    // when a change does not fit, so a wrong undo list does not pass quietly.
    schema.apply({version, undo});
    return schema;
}

void createSchemaFile(const QString &path, int version, FileLayout layout)
{
    // An existing file would be opened as it is, and its old tables would mix with the new ones.
    QFile::remove(path);
    // A grown file starts at the first frozen version whatever is asked for, so that layout needs
    // a version no lower than this. Otherwise the file would stay at the higher version.
    const int made = layout == FileLayout::Grown ? db::firstFrozenVersion() : version;
    {
        // The inner block closes this connection before Database opens the same file below.
        auto conn = SqliteConnection::open(path);
        db::Transaction tx(*conn);
        db::SchemaMigrator migrator(*conn);
        db::createSchema(migrator, schemaForTest(made));
        // SQLite keeps user_version in the file header under the same transaction, so a failure
        // before the commit leaves neither tables nor a version stamp.
        conn->setUserVersion(made);
        tx.commit();
    }
    // Grown to 40 means made at 22 and then raised by the steps. With FromDescription the two
    // numbers are equal and nothing is left to do.
    if (made < version) {
        db::Database database(path);
        // The target has to be set before the connection is asked for, since that call is made for
        // its effect on the file and its result is dropped.
        database.setUpgradeTarget(version);
        database.connection();
    }
}

void loadStoredFile(const QString &path, int version)
{
    // The stored files are found beside this source file by the path the compiler recorded, so the
    // source tree must still be there when the tests run. Version 26 reads files/schema_26.sql.
    const QDir here = QFileInfo(QString::fromUtf8(__FILE__)).dir();
    QFile stored(here.filePath(QStringLiteral("files/schema_%1.sql").arg(version)));
    if (!stored.open(QIODevice::ReadOnly))
        throw std::runtime_error("no stored file " + stored.fileName().toStdString());
    const QByteArray sql = stored.readAll();
    // The old file is removed only after the stored text has been read, so a missing stored file
    // leaves whatever was at the path.
    QFile::remove(path);
    sqlite3 *db = nullptr;
    const QByteArray name = path.toUtf8();
    // The plain C interface is used here because sqlite3_exec runs a whole text of many statements
    // in one call, stopping at the first that fails.
    int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char *error = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error);
    // The message is copied before the cleanup, since its text belongs to the error buffer or to
    // the handle that the next two calls release.
    const std::string why = error ? error : (db ? sqlite3_errmsg(db) : "cannot open");
    sqlite3_free(error);
    // A failed open can still hand back a handle that must be closed, and closing a null one does
    // nothing. The throw comes after this so that neither the handle nor the error text leaks.
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error(stored.fileName().toStdString() + ": " + why);
}

// The operations come from two places: the step to 22 is split into blocks by version, and later
// scripted steps carry a list each. Both are read from the migrations themselves, so a new cast in
// a script is picked up without a change here.
ColumnSet castColumnsBetween(int from, int to)
{
    ColumnSet out;
    const auto collect = [&out](std::span<const db::StepOp> ops) {
        // A rebuild operation that names a column but gives no expression stands for a cast. One
        // with an expression computes its value by its own SQL and is left out.
        for (const db::StepOp &o : ops)
            if (o.kind == db::StepOpKind::Rebuild && !o.column.empty() && o.expression.empty())
                out.insert({q(o.table), q(o.column)});
    };
    // The blocks matter only when the range crosses 22; a file that is already at 22 has them
    // behind it.
    if (from < 22 && to >= 22)
        for (const db::StepBlock &block : db::MigrationLogic22::blocks())
            if (block.version > from)
                collect(block.ops);
    for (const auto &step : db::makeMigrationSteps())
        if (step->version() > std::max(from, 22) && step->version() <= to)
            if (const auto *scripted = dynamic_cast<const db::ScriptedMigration *>(step.get()))
                collect(scripted->ops());
    return out;
}

// Walks the blocks and steps as castColumnsBetween does, then compares the live tables with the
// last frozen schema for columns that no script lists.
ColumnSet columnsAddedBetween(int from, int to)
{
    ColumnSet out;
    const auto collect = [&out](std::span<const db::StepOp> ops) {
        // A conditional add counts as well. The set names columns that may stand at the end of the
        // table, and a name that turns out to be in place does no harm to a comparison that leaves
        // it out on both sides.
        for (const db::StepOp &o : ops)
            if (o.kind == db::StepOpKind::AddColumn || o.kind == db::StepOpKind::AddColumnIfMissing)
                out.insert({q(o.table), q(o.column)});
    };
    if (from < 22 && to >= 22)
        for (const db::StepBlock &block : db::MigrationLogic22::blocks())
            if (block.version > from)
                collect(block.ops);
    for (const auto &step : db::makeMigrationSteps())
        if (step->version() > std::max(from, 22) && step->version() <= to)
            if (const auto *scripted = dynamic_cast<const db::ScriptedMigration *>(step.get()))
                collect(scripted->ops());
    // The step to the current version adds to the live tables what the last
    // frozen version lacks.
    if (to >= db::Database::kSchemaVersion) {
        // Indexes have no table and are passed over, and a table the last frozen version lacks is
        // new as a whole, so its columns are not additions. Where the frozen schema already has
        // the live columns, nothing is found.
        const db::FrozenSchema last = db::materialiseSchema(db::lastFrozenVersion());
        for (const db::SchemaEntity &e : db::Database::allSchemaEntities())
            if (e.table && last.hasTable(e.sqlName))
                for (const db::ColumnDecl &c : e.table->columns)
                    if (last.table(e.sqlName).decl().indexOf(c.sqlName) < 0)
                        out.insert({q(e.sqlName), q(c.sqlName)});
    }
    return out;
}

// The schema is read from the file rather than from the description, so the same code seeds
// created, grown and stored files. The values depend only on table name, column name and row
// number.
void seedRows(const QString &path, const ColumnSet &castCandidates, const ColumnSet &neverNull)
{
    auto conn = SqliteConnection::open(path);
    // One transaction covers every table, so a failed insert leaves the file without a part of the
    // rows.
    db::Transaction tx(*conn);
    // The values seeded so far, to point references at: table -> rows.
    std::map<QString, std::vector<Row>> seeded;
    // Creation order puts a parent before the tables that refer to it. A child met first would
    // find no parent rows and get NULL in its link.
    for (const QString &table : userTables(*conn)) {
        std::vector<SeedColumn> columns;
        {
            // The block ends the query before rows are written to the same table.
            Query info = conn->query("SELECT name, type, \"notnull\", pk FROM pragma_table_xinfo(?)", {table});
            while (info.next())
                columns.push_back({info.text(0), info.text(1), info.int64(2) != 0, info.int64(3) != 0, {}, {}});
        }
        {
            Query fk = conn->query("SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list(?)", {table});
            while (fk.next())
                for (SeedColumn &c : columns)
                    if (c.name == fk.text(0)) {
                        // The reference must name its parent column, because that name is later
                        // used as a key into the parent's row and at() throws for one that is not
                        // there.
                        c.parentTable = fk.text(1);
                        c.parentColumn = fk.text(2);
                    }
        }
        const QString createSql = std::get<QString>(
            conn->scalar("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {table}));
        const bool autoincrement = createSql.contains(QLatin1String("AUTOINCREMENT"));

        // This reference stays valid while the lookup of a parent below adds other tables, since
        // inserting into a std::map does not move its elements.
        std::vector<Row> &rows = seeded[table];
        for (int r = 1; r <= 3; ++r) {
            Row row;
            for (const SeedColumn &c : columns) {
                const int n = nameNumber(table + QLatin1Char('.') + c.name);
                DbValue v;
                // The order of these cases matters: a key column gets its id even when it is also
                // a link, and a link is filled before the rules for NULL, casts and plain values
                // are tried.
                if (c.key) {
                    // The gap before 4 makes renumbered rows visible: copies numbered afresh would
                    // end with id 3.
                    const qint64 ids[] = {1, 2, 4};
                    v = autoincrement ? ids[r - 1] : ids[r - 1] * 10;
                } else if (!c.parentTable.isEmpty()) {
                    // A link always names its parent's row of the same number.
                    const auto &parent = seeded[c.parentTable];
                    // A table that refers to itself has only r - 1 rows stored at this point, so
                    // its link stays NULL.
                    if (parent.size() >= std::size_t(r))
                        v = parent[std::size_t(r - 1)].at(c.parentColumn);
                } else if (r == 2 && !c.notNull && !neverNull.count({table, c.name})) {
                    v = std::monostate{};
                } else if (r == 3 && castCandidates.count({table, c.name}) && c.type == QLatin1String("INTEGER")) {
                    // SQLite stores such text in an INTEGER column unchanged, and a plain copy
                    // keeps it, while a cast turns it into 12. That tells the two ways of copying
                    // apart.
                    v = QStringLiteral("12abc");
                } else if (c.type == QLatin1String("INTEGER")) {
                    // The name's number is below 1000, so rows of one column cannot share a value.
                    // With n = 112 the rows hold 1112, 2112 and 3112.
                    v = qint64(r * 1000 + n);
                } else if (c.type == QLatin1String("REAL")) {
                    // Eighths are exact in binary, so the value can be compared for equality after
                    // a round trip. Row 1 with n = 112 gives 1 + 12 / 8.0 = 2.5.
                    v = r + (n % 100) / 8.0;
                } else {
                    // Any other declared type gets text. The sign outside ASCII makes a copy that
                    // damages the encoding show up as a difference.
                    v = QStringLiteral("%1 №%2").arg(c.name).arg(r);
                }
                row[c.name] = v;
            }
            insertInto(*conn, table, row);
            rows.push_back(std::move(row));
        }
        // The counter is moved past the highest id, 4, as if later rows had been deleted. An
        // upgrade that rebuilt it from the remaining rows would give 4 instead of 9. The inserts
        // above have already made the row that is updated here.
        if (autoincrement)
            conn->exec("UPDATE sqlite_sequence SET seq = 9 WHERE name = ?", {table});
    }
    tx.commit();
}

void insertRow(const QString &path, const QString &table, const Row &row)
{
    auto conn = SqliteConnection::open(path);
    insertInto(*conn, table, row);
}

ColumnSet notNullColumns(const FileShape &shape)
{
    ColumnSet out;
    for (const auto &[table, t] : shape.tables)
        for (const auto &[column, c] : t.columns)
            if (c.notNull)
                out.insert({table, column});
    return out;
}

FileData readData(const QString &path)
{
    auto conn = SqliteConnection::open(path);
    FileData data;
    for (const QString &table : userTables(*conn)) {
        // The entry is made before any row is read, so an empty table is still known to exist in
        // the file.
        std::vector<Row> &rows = data[table];
        // Needs a column called id in every table; the query fails without one.
        Query query = conn->query("SELECT * FROM " + quoted(table) + " ORDER BY id");
        while (query.next()) {
            Row row;
            const db::ResultRow r = query.row();
            for (int i = 0; i < r.size(); ++i)
                row[q(r.nameAt(i))] = r.at(i);
            rows.push_back(std::move(row));
        }
    }
    // SQLite creates sqlite_sequence with the first AUTOINCREMENT table, so a file without such a
    // table does not have it and reading it would be an error.
    if (!db::isNull(conn->scalar("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'"))) {
        // A counter of 0 is what a table that never held a row has, with or
        // without its row here (an empty INSERT ... SELECT writes one).
        Query query = conn->query("SELECT name, seq FROM sqlite_sequence WHERE seq <> 0 ORDER BY name");
        while (query.next())
            data[QStringLiteral("sqlite_sequence")].push_back(
                {{QStringLiteral("name"), query.value(0)}, {QStringLiteral("seq"), query.value(1)}});
    }
    return data;
}

FileShape readShape(const QString &path)
{
    auto conn = SqliteConnection::open(path);
    FileShape shape;
    shape.userVersion = conn->userVersion();
    for (const QString &table : userTables(*conn)) {
        TableShape &t = shape.tables[table];
        Query info = conn->query("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_xinfo(?)", {table});
        // The default is kept as SQL text, which projectData can evaluate later. The last number
        // is the column's place in the primary key, 0 when it is not part of it.
        while (info.next())
            t.columns.push_back({info.text(0), {info.text(1), info.int64(2) != 0, info.text(3), int(info.int64(4))}});
        Query fk = conn->query("SELECT \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list(?) "
                               "ORDER BY \"from\"", {table});
        while (fk.next())
            t.foreignKeys.append(QStringLiteral("%1 -> %2(%3) ON DELETE %4")
                                     .arg(fk.text(0), fk.text(1), fk.text(2), fk.text(3)));
        t.autoincrement = std::get<QString>(conn->scalar("SELECT sql FROM sqlite_master WHERE name = ?", {table}))
                              .contains(QLatin1String("AUTOINCREMENT"));
    }
    Query indexes = conn->query("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index'");
    while (indexes.next()) {
        const QString name = indexes.text(0);
        QStringList columns;
        Query cols = conn->query("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {name});
        while (cols.next())
            columns.append(cols.text(0));
        const bool unique = std::get<qint64>(conn->scalar(
                                "SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?", {indexes.text(1), name}))
            != 0;
        // SQLite names the indexes of UNIQUE constraints by the column's position.
        const QString key = name.startsWith(QLatin1String("sqlite_autoindex_"))
            ? QStringLiteral("unique %1(%2)").arg(indexes.text(1), columns.join(QStringLiteral(", ")))
            : name;
        shape.indexes[key] = QStringLiteral("%1(%2)%3")
                                 .arg(indexes.text(1), columns.join(QStringLiteral(", ")),
                                      unique ? QStringLiteral(" unique") : QString());
    }
    return shape;
}

QStringList shapeDifferences(const FileShape &actual, const FileShape &expected, bool columnOrder)
{
    QStringList out;
    if (actual.userVersion != expected.userVersion)
        out << QStringLiteral("user_version %1, expected %2").arg(actual.userVersion).arg(expected.userVersion);
    for (const auto &[name, t] : expected.tables) {
        const auto found = actual.tables.find(name);
        if (found == actual.tables.end()) {
            out << QStringLiteral("table %1 is missing").arg(name);
            // A missing table gives one line and not another for each of its columns.
            continue;
        }
        const TableShape &a = found->second;
        // A working copy by name: matched columns are erased from it, and what is left at the end
        // exists only in the actual file.
        std::map<QString, ColumnShape> have(a.columns.begin(), a.columns.end());
        for (const auto &[column, shape] : t.columns) {
            const auto c = have.find(column);
            if (c == have.end())
                out << QStringLiteral("%1.%2 is missing").arg(name, column);
            else if (!(c->second == shape))
                out << QStringLiteral("%1.%2 is %3 NOT NULL=%4 DEFAULT %5 PK=%6, "
                                      "expected %7 NOT NULL=%8 DEFAULT %9 PK=%10")
                           .arg(name, column, c->second.type)
                           .arg(c->second.notNull)
                           .arg(c->second.defaultSql)
                           .arg(c->second.primaryKey)
                           .arg(shape.type)
                           .arg(shape.notNull)
                           .arg(shape.defaultSql)
                           .arg(shape.primaryKey);
            have.erase(column);
        }
        for (const auto &extra : have)
            out << QStringLiteral("%1.%2 is not expected").arg(name, extra.first);
        // Places are compared only when both have the same number of columns; otherwise the lines
        // above already name what is missing or extra, and each later column would be reported as
        // shifted.
        if (columnOrder && a.columns.size() == t.columns.size())
            for (std::size_t i = 0; i < t.columns.size(); ++i)
                if (a.columns[i].first != t.columns[i].first)
                    out << QStringLiteral("%1: column %2 is %3, expected %4")
                               .arg(name)
                               .arg(i + 1)
                               .arg(a.columns[i].first, t.columns[i].first);
        if (a.foreignKeys != t.foreignKeys)
            out << QStringLiteral("%1: references [%2], expected [%3]")
                       .arg(name, a.foreignKeys.join(QStringLiteral("; ")), t.foreignKeys.join(QStringLiteral("; ")));
        if (a.autoincrement != t.autoincrement)
            out << QStringLiteral("%1: AUTOINCREMENT %2, expected %3")
                       .arg(name)
                       .arg(a.autoincrement)
                       .arg(t.autoincrement);
    }
    for (const auto &[name, t] : actual.tables)
        if (!expected.tables.count(name))
            out << QStringLiteral("table %1 is not expected").arg(name);
    for (const auto &[name, what] : expected.indexes) {
        const auto found = actual.indexes.find(name);
        if (found == actual.indexes.end())
            out << QStringLiteral("index %1 on %2 is missing").arg(name, what);
        else if (found->second != what)
            out << QStringLiteral("index %1 is on %2, expected %3").arg(name, found->second, what);
    }
    for (const auto &[name, what] : actual.indexes)
        if (!expected.indexes.count(name))
            out << QStringLiteral("index %1 on %2 is not expected").arg(name, what);
    return out;
}

QStringList orderDifferences(const FileShape &actual, const FileShape &expected, const ColumnSet &appended)
{
    QStringList out;
    // The appended columns are taken out on both sides before comparing. With new appended, the
    // actual id, a, b, new and the expected id, a, new, b both become id, a, b.
    const auto kept = [&appended](const QString &table, const TableShape &t) {
        QStringList names;
        for (const auto &[column, shape] : t.columns)
            if (!appended.count({table, column}))
                names.append(column);
        return names;
    };
    for (const auto &[name, t] : expected.tables) {
        const auto found = actual.tables.find(name);
        // A table that is not there is for shapeDifferences to report.
        if (found == actual.tables.end())
            continue;
        const QStringList have = kept(name, found->second);
        const QStringList want = kept(name, t);
        if (have != want)
            out << QStringLiteral("%1: columns in the order %2, expected %3")
                       .arg(name, have.join(QStringLiteral(", ")), want.join(QStringLiteral(", ")));
    }
    return out;
}

QStringList dataDifferences(const FileData &actual, const FileData &expected)
{
    QStringList out;
    // A row is identified by its id, or by the table name in sqlite_sequence, which has no id.
    // Rows lacking that column share an empty key.
    const auto key = [](const QString &table, const Row &row) {
        const QString column =
            table == QLatin1String("sqlite_sequence") ? QStringLiteral("name") : QStringLiteral("id");
        const auto it = row.find(column);
        return it == row.end() ? QString() : valueText(it->second);
    };
    // The union of both sides, so a table found in only one of them is compared with an empty list
    // and its rows are reported.
    std::set<QString> tables;
    for (const auto &t : actual)
        tables.insert(t.first);
    for (const auto &t : expected)
        tables.insert(t.first);
    static const std::vector<Row> none;
    for (const QString &table : tables) {
        const auto a = actual.find(table);
        const auto e = expected.find(table);
        const std::vector<Row> &have = a == actual.end() ? none : a->second;
        const std::vector<Row> &want = e == expected.end() ? none : e->second;
        // The pointers refer to rows inside the actual data, which stays unchanged here. If two
        // rows had the same key, the later one would replace the earlier.
        std::map<QString, const Row *> byKey;
        for (const Row &row : have)
            byKey[key(table, row)] = &row;
        for (const Row &row : want) {
            const auto found = byKey.find(key(table, row));
            if (found == byKey.end()) {
                out << QStringLiteral("%1: row %2 is missing").arg(table, key(table, row));
                continue;
            }
            // Only the expected row's columns are checked. A column that exists only in the actual
            // row gives no line here; the shape comparison covers it.
            for (const auto &[column, value] : row) {
                const auto v = found->second->find(column);
                if (v == found->second->end())
                    out << QStringLiteral("%1 row %2: no column %3").arg(table, found->first, column);
                else if (v->second != value)
                    out << QStringLiteral("%1 row %2: %3 is %4, expected %5")
                               .arg(table, found->first, column, valueText(v->second), valueText(value));
            }
            // Rows still in the map after the loop have no expected counterpart.
            byKey.erase(found);
        }
        for (const auto &extra : byKey)
            out << QStringLiteral("%1: row %2 is not expected").arg(table, extra.first);
    }
    return out;
}

namespace {

// New columns a step fills from another column of the same row: the step to
// 52 takes every entry of the long-term queue to have been sent without an
// answer, ended when the entry was made.
struct FilledColumn {
    const char *table, *column, *from;
};
constexpr FilledColumn kFilledColumns[] = {
    {"sys_sending_queue", "attempt_timestamp", "create_timestamp"},
    {"sys_sending_queue", "attempt_end_timestamp", "create_timestamp"},
};

// An empty result means that no rule applies or that the old row lacks the source column, and the
// caller then falls back to the default. A NULL in the source is a result of its own and is copied
// as NULL.
std::optional<DbValue> filledFrom(const QString &table, const QString &column, const Row &old)
{
    for (const FilledColumn &f : kFilledColumns)
        if (table == QLatin1String(f.table) && column == QLatin1String(f.column))
            if (const auto v = old.find(QString::fromLatin1(f.from)); v != old.end())
                return v->second;
    return std::nullopt;
}

// A table that an upgrade makes AUTOINCREMENT starts its counter past every
// id the old file names for one of its rows: the step to 56 does so for the
// driver registries, whose removed ids the old file does not know.
std::optional<qint64> highestRegistryIdNamed(const FileData &before)
{
    // Stays empty when no integer id is found.
    std::optional<qint64> highest;
    // The registry rows themselves are searched first; the shared list holds only the other places
    // that name them.
    std::vector<RegistryIdHolder> named = {{"doc_new_dreestr", "id", false}};
    named.insert(named.end(), std::begin(kRegistryIdHolders), std::end(kRegistryIdHolders));
    for (const RegistryIdHolder &n : named) {
        const auto rows = before.find(QString::fromLatin1(n.table));
        // An older file may not have the table yet.
        if (rows == before.end())
            continue;
        for (const Row &row : rows->second) {
            // Queues and logs hold documents of several kinds, so an id counts only when doc_type
            // holds the integer for registries. A row without that column is passed over.
            if (n.ofKind) {
                const auto kind = row.find(QStringLiteral("doc_type"));
                if (kind == row.end() || kind->second != DbValue(kRegistryKind))
                    continue;
            }
            const auto v = row.find(QString::fromLatin1(n.column));
            // NULL and seeded text such as "12abc" are not ids. Ids 1, 2 and 4 in the registry and
            // a link of 9 in another table give 9.
            if (v != row.end() && std::holds_alternative<qint64>(v->second))
                highest = std::max(highest.value_or(0), std::get<qint64>(v->second));
        }
    }
    return highest;
}

} // namespace

FileData projectData(const FileData &before, const FileShape &target, const ColumnSet &casts)
{
    // An empty in-memory database is used as a calculator, so defaults and casts follow SQLite's
    // own rules instead of a copy of them in C++.
    auto calculator = SqliteConnection::open(QStringLiteral(":memory:"));
    FileData out;
    std::set<QString> kept;
    for (const auto &[table, shape] : target.tables) {
        const auto source = before.find(table);
        // A table that is new in the target is expected to exist without rows.
        std::vector<Row> &rows = out[table];
        if (source == before.end())
            continue;
        kept.insert(table);
        for (const Row &old : source->second) {
            Row row;
            // The target's columns lead, so a column that the target has dropped disappears from
            // the expected row.
            for (const auto &[column, c] : shape.columns) {
                const auto v = old.find(column);
                if (v == old.end()) {
                    // A new column: SQLite gives existing rows its default.
                    if (const std::optional<DbValue> filled = filledFrom(table, column, old))
                        row[column] = *filled;
                    else
                        row[column] = c.defaultSql.isEmpty()
                                          ? DbValue{}
                                          : calculator->scalar("SELECT " + c.defaultSql.toStdString());
                } else if (casts.count({table, column})) {
                    // The type is the target's. The text "12abc" cast to INTEGER gives 12, and
                    // NULL stays NULL.
                    row[column] = calculator->scalar("SELECT CAST(? AS " + c.type.toStdString() + ")", {v->second});
                } else {
                    row[column] = v->second;
                }
            }
            rows.push_back(std::move(row));
        }
    }
    const auto sequence = before.find(QStringLiteral("sqlite_sequence"));
    bool registryCounter = false;
    if (sequence != before.end())
        for (const Row &row : sequence->second)
            if (const QString name = std::get<QString>(row.at(QStringLiteral("name"))); kept.count(name)) {
                // The counter is expected to survive unchanged, so a seeded 9 stays 9 even though
                // the highest id is 4.
                out[QStringLiteral("sqlite_sequence")].push_back(row);
                registryCounter = registryCounter || name == QLatin1String("doc_new_dreestr");
            }
    const auto registries = target.tables.find(QStringLiteral("doc_new_dreestr"));
    // A counter is computed only when the old file had none for the registries and the target
    // needs one. readData leaves out counters of 0, so such a counter is treated as absent.
    if (!registryCounter && registries != target.tables.end() && registries->second.autoincrement)
        if (const std::optional<qint64> highest = highestRegistryIdNamed(before); highest && *highest > 0)
            out[QStringLiteral("sqlite_sequence")].push_back(
                {{QStringLiteral("name"), QStringLiteral("doc_new_dreestr")}, {QStringLiteral("seq"), *highest}});
    return out;
}

} // namespace vm::test
