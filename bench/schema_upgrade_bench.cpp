// A version-22 file holding 100 000 documents (outcomes, internal movements,
// production receipts and harvest tickets with their trips), upgraded to the
// current version by the application's own opening, beside a plain copy of
// the same rows into a new current file (one INSERT ... SELECT per table, in
// one transaction), so the two times of one run can be compared.

#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/migration/migration_ops.h"
#include "data/source/local/sqlite/migration/schema_migrator.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/table_engine.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>

namespace {

using vm::db::DbValue;
using vm::db::FrozenSchema;
using vm::db::SqliteConnection;

// Also the modulus in valueFor() that spreads the tickets over the trips, so the links stay in
// range when this number changes.
constexpr int kTrips = 1000;
// 100 000 documents in all, with the trips.
constexpr std::pair<std::string_view, int> kDocuments[] = {
    {"doc_new_hreestr_reis", kTrips},
    {"doc_new_outcome", 30000},
    {"doc_new_hreestr_ticket", 30000},
    {"doc_new_inmove", 20000},
    {"doc_new_prod_income", 19000},
};

std::string quoted(std::string_view name) { return '"' + std::string(name) + '"'; }

// A value for every column of row `i`; the links of a ticket name one of the trips.
DbValue valueFor(std::string_view table, const vm::db::ColumnDecl &c, qint64 i)
{
    // Ids count from 1 and server ids from 1000001, and the ticket links below rely on both.
    // Ticket 1000 gets pid 1000001 and pid_local 1, which are the server id and the id of the same
    // trip; ticket 1999 gets 1001000 and 1000, the last trip.
    if (c.sqlName == "id")
        return i;
    if (c.sqlName == "server_id")
        return 1000000 + i;
    if (table == "doc_new_hreestr_ticket" && c.sqlName == "pid")
        return 1000000 + 1 + i % kTrips;
    if (table == "doc_new_hreestr_ticket" && c.sqlName == "pid_local")
        return 1 + i % kTrips;
    // The remaining columns are filled by type. A DateTime column gets a plain integer that grows
    // by one per row, and an Int column falls out of the switch to a value from 0 to 96.
    switch (c.type) {
    case vm::db::ValueType::Real: return double(i) + 0.25;
    case vm::db::ValueType::Text: return QStringLiteral("текст %1").arg(i);
    case vm::db::ValueType::DateTime: return qint64(1657007850) + i;
    case vm::db::ValueType::Int: break;
    }
    return i % 97;
}

// The version-22 file, made once per process.
const QString &version22File()
{
    // Static like the path below, so the folder lasts as long as the process and the file can be
    // copied for each iteration.
    static QTemporaryDir dir;
    static const QString file = [] {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        const QString path = QDir(dir.path()).filePath(QStringLiteral("v22.sqlite"));
        const FrozenSchema v22 = vm::db::materialiseSchema(22);
        auto conn = SqliteConnection::open(path);
        // The made-up numbers need not name existing rows, so enforcement is turned off. SQLite
        // ignores this switch inside a transaction, hence its place before the transaction begins.
        conn->setForeignKeys(false);
        // The schema, the rows and the version number share one transaction, which spares a commit
        // for each of the 100 000 inserts.
        vm::db::Transaction tx(*conn);
        vm::db::SchemaMigrator migrator(*conn);
        vm::db::createSchema(migrator, v22);
        for (const auto &[table, rows] : kDocuments) {
            const auto &columns = v22.table(table).columns;
            std::string names;
            std::string marks;
            for (const auto &c : columns) {
                // Names and marks grow together, so the n-th mark belongs to the n-th column:
                // columns id and pid give "id", "pid" and ?, ?.
                names += (names.empty() ? "" : ", ") + quoted(c.sqlName);
                marks += marks.empty() ? "?" : ", ?";
            }
            const std::string sql = "INSERT INTO " + quoted(table) + " (" + names + ") VALUES (" + marks + ")";
            // One buffer serves all rows of the table; each pass overwrites every element, so
            // nothing is left over from the row before.
            std::vector<DbValue> values(columns.size());
            for (qint64 i = 1; i <= rows; ++i) {
                for (std::size_t c = 0; c < columns.size(); ++c)
                    values[c] = valueFor(table, columns[c], i);
                conn->exec(sql, values);
            }
        }
        // This number is what makes the application's opening treat the file as version 22 and
        // upgrade it.
        conn->setUserVersion(22);
        tx.commit();
        return path;
    }();
    return file;
}

// The working folder of one iteration. An upgrade changes its file in place, so each iteration
// starts from its own copy of the version-22 file; `fresh` is only a path until a database is
// opened there.
struct Files {
    QTemporaryDir dir;
    QString old;
    QString fresh;

    Files()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        old = QDir(dir.path()).filePath(QStringLiteral("old.sqlite"));
        fresh = QDir(dir.path()).filePath(QStringLiteral("new.sqlite"));
        if (!QFile::copy(version22File(), old))
            throw std::runtime_error("cannot copy the version-22 file");
    }
};

// Counts the rows of the kDocuments tables through a connection of its own. The expected sum is
// 1000 + 30000 + 30000 + 20000 + 19000 = 100000, so a change to kDocuments must be carried into
// both checks that use it.
qint64 documentsIn(const QString &file)
{
    auto conn = SqliteConnection::open(file);
    qint64 n = 0;
    for (const auto &[table, rows] : kDocuments)
        n += std::get<qint64>(conn->scalar("SELECT count(*) FROM " + quoted(table)));
    return n;
}

void upgradeTo51(benchmark::State &state)
{
    // Makes the shared file before the loop, so that its 100 000 inserts stay out of the
    // measurement.
    version22File();
    for (auto _ : state) {
        state.PauseTiming();
        Files files;
        state.ResumeTiming();
        // The upgrade happens on opening, which connection() brings about. The Database is a
        // temporary destroyed at the end of this statement, so closing it is timed too and the
        // count below opens the file anew.
        vm::db::Database(files.old).connection();
        state.PauseTiming();
        if (documentsIn(files.old) != 100000)
            state.SkipWithError("documents lost");
        state.ResumeTiming();
    }
}

// The same rows copied by name into a new current file: what any upgrade has
// to do at the least.
void copyIntoNewFile(benchmark::State &state)
{
    version22File();
    for (auto _ : state) {
        state.PauseTiming();
        Files files;
        // Creates the current schema outside the measurement; the temporary Database is gone
        // before the plain connection below opens the same file.
        vm::db::Database(files.fresh).connection();
        auto conn = SqliteConnection::open(files.fresh);
        // With the old file attached, one statement can read from `old` and write to `main`,
        // without passing the rows through C++.
        conn->exec("ATTACH DATABASE ? AS old", {files.old});
        const FrozenSchema v22 = vm::db::materialiseSchema(22);
        std::vector<std::string> copies;
        for (const auto &[table, rows] : kDocuments) {
            std::string names;
            // Only columns found in both versions are copied. One that exists only in version 22
            // is left out, and one that is new gets its default. The same list of names serves the
            // INSERT and the SELECT, so values cannot shift to another column.
            vm::db::Query current = conn->query("SELECT name FROM pragma_table_info(?)", {vm::db::qstr(table)});
            QStringList have;
            while (current.next())
                have.append(current.text(0));
            for (const auto &c : v22.table(table).columns)
                if (have.contains(vm::db::qstr(c.sqlName)))
                    names += (names.empty() ? "" : ", ") + quoted(c.sqlName);
            copies.push_back("INSERT INTO main." + quoted(table) + " (" + names + ") SELECT " + names + " FROM old."
                             + quoted(table));
        }
        state.ResumeTiming();
        {
            vm::db::Transaction tx(*conn);
            for (const std::string &sql : copies)
                conn->exec(sql);
            tx.commit();
        }
        state.PauseTiming();
        // Closes the connection, and with it the attached file, before the count opens the new
        // file and the folder is removed.
        conn.reset();
        if (documentsIn(files.fresh) != 100000)
            state.SkipWithError("documents lost");
        state.ResumeTiming();
    }
}

BENCHMARK(upgradeTo51)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(copyIntoNewFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
