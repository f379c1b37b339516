// A reference collection of 100 000 weighing points refreshed through the
// query object (conversion from the models, verification, the generic insert,
// all in one transaction), beside a hand-written prepared statement that
// inserts the same models, so the times of one run can be compared. The
// refresh is measured on an empty table and on one holding the previous
// 100 000 rows, which it deletes in the same transaction.

#include "data/source/local/sqlite/dao/dao.h"
#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/sqlite_connection.h"

#include "weighing_points.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace {

using vm::bench::kWeighingPointRows;
using vm::bench::weighingPoints;

// A new database file of the current schema.
struct RefreshFixture {
    QTemporaryDir dir;
    vm::SystemClock clock;
    std::unique_ptr<vm::db::Database> database;
    std::unique_ptr<vm::Dao> dao;

    RefreshFixture()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        database = std::make_unique<vm::db::Database>(QDir(dir.path()).filePath(QStringLiteral("bench.sqlite")));
        database->connection();   // creates the schema
        dao = std::make_unique<vm::Dao>(*database, clock);
    }
};

void insertByHand(RefreshFixture &f)
{
    vm::bench::insertWeighingPointsByHand(f.database->connection().handle(), weighingPoints());
}

void refresh(RefreshFixture &f) { f.dao->refreshWPoints(weighingPoints()); }

template <void (*Write)(RefreshFixture &), bool kFilled>
void runWrites(benchmark::State &state)
{
    weighingPoints();   // built once, outside every measurement
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<RefreshFixture>();
        if (kFilled)
            fixture->dao->refreshWPoints(weighingPoints());
        state.ResumeTiming();
        Write(*fixture);
        state.PauseTiming();
        if (std::get<qint64>(fixture->database->connection().scalar("SELECT count(*) FROM \"colls_w_points\""))
            != kWeighingPointRows)
            state.SkipWithError("not every row was stored");
        fixture.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kWeighingPointRows);
}

void BM_ReferenceRefresh100k_HandWrittenInsert(benchmark::State &state) { runWrites<insertByHand, false>(state); }
void BM_ReferenceRefresh100k_RefreshEmptyTable(benchmark::State &state) { runWrites<refresh, false>(state); }
void BM_ReferenceRefresh100k_RefreshReplacingRows(benchmark::State &state) { runWrites<refresh, true>(state); }

BENCHMARK(BM_ReferenceRefresh100k_HandWrittenInsert)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReferenceRefresh100k_RefreshEmptyTable)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReferenceRefresh100k_RefreshReplacingRows)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
