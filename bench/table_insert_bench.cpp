// 100 000 weighing points inserted in one transaction, once through the table
// machinery (insert form, verification, generic insert) and once through a
// hand-written prepared statement, so the two times of one run can be compared.

#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/table_engine.h"
#include "data/source/local/sqlite/table_ops.h"
#include "data/source/local/sqlite/tables/colls_w_points.h"

#include "weighing_points.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using vm::bench::kWeighingPointRows;
using vm::bench::weighingPoints;

// A new file holding only the weighing-point table, as the schema creates it.
struct InsertFixture {
    // Declared before conn so that it is destroyed after it: the database is closed first, then
    // its folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<vm::db::SqliteConnection> conn;

    InsertFixture()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        conn = vm::db::SqliteConnection::open(QDir(dir.path()).filePath(QStringLiteral("bench.sqlite")));
        conn->exec(vm::db::createTableSql(vm::CollsWPoints::kDecl).toStdString());
    }
};

// One transaction spans all the rows, and the commit is reached only when each insert has
// returned. The flags go in as 0 or 1.
void insertThroughMachinery(vm::db::SqliteConnection &conn)
{
    vm::db::Transaction tx(conn);
    for (const vm::WeightZoneModel &s : weighingPoints()) {
        vm::db::insert(conn, vm::CollsWPointsCompanion::insert({.id = s.id,
                                                                .number = s.number,
                                                                .name = s.name,
                                                                .description = s.description,
                                                                .zskId = s.zskId,
                                                                .zskName = s.zskName,
                                                                .jurpersonId = s.jurpersonId,
                                                                .jurpersonCode = s.jurpersonCode,
                                                                .jurpersonName = s.jurpersonName,
                                                                .dicmountId = s.dicmountId,
                                                                .deptCode = s.deptCode,
                                                                .deptName = s.deptName,
                                                                .agnId = s.agnId,
                                                                .zskLock = qint64(s.zskLock ? 1 : 0),
                                                                .useLots = qint64(s.useLots ? 1 : 0),
                                                                .address = s.address}));
    }
    tx.commit();
}

// The callee issues its own BEGIN and COMMIT on the raw handle. SQLite does not nest BEGIN, so no
// Transaction is opened here.
void insertByHand(vm::db::SqliteConnection &conn)
{
    vm::bench::insertWeighingPointsByHand(conn.handle(), weighingPoints());
}

// The insert function is a template argument, so both variants share one measuring loop and the
// call target is known at compile time.
template <void (*Insert)(vm::db::SqliteConnection &)>
void runInserts(benchmark::State &state)
{
    weighingPoints();   // built once, outside every measurement
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration needs an empty table, otherwise the row count below would grow with every
        // pass. The fixture sits behind a pointer so that it can be destroyed while the timer is
        // stopped; a plain local would be closed and deleted at the end of the body, after timing
        // has resumed.
        auto fixture = std::make_unique<InsertFixture>();
        state.ResumeTiming();
        Insert(*fixture->conn);
        state.PauseTiming();
        // The timer is stopped here, so counting the rows adds nothing to the result.
        if (std::get<qint64>(fixture->conn->scalar("SELECT count(*) FROM \"colls_w_points\"")) != kWeighingPointRows)
            state.SkipWithError("not every row was stored");
        fixture.reset();
        state.ResumeTiming();
    }
    // Counts rows rather than passes, which makes the reported rate rows per second.
    state.SetItemsProcessed(state.iterations() * kWeighingPointRows);
}

void BM_WeighingPoints100k_Machinery(benchmark::State &state) { runInserts<insertThroughMachinery>(state); }
void BM_WeighingPoints100k_HandWritten(benchmark::State &state) { runInserts<insertByHand>(state); }

// Repeats the insert until at least one second of measured time has gathered, since a single pass
// gives a less steady figure.
BENCHMARK(BM_WeighingPoints100k_HandWritten)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_WeighingPoints100k_Machinery)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
