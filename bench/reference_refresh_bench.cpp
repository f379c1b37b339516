// A reference collection of 100 000 weighing points refreshed through the
// query object (conversion from the models, verification, the generic insert,
// all in one transaction), beside a hand-written prepared statement that
// inserts the same models, so the times of one run can be compared. The
// refresh is measured on an empty table and on one holding the previous
// 100 000 rows, which it deletes in the same transaction.

#include "data/source/local/sqlite/dao/dao.h"
#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/sqlite_connection.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace {

constexpr int kRows = 100000;

const QList<vm::WeightZoneModel> &points()
{
    static const QList<vm::WeightZoneModel> all = [] {
        QList<vm::WeightZoneModel> v;
        v.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            const QString n = QString::number(i);
            v.append({.id = i + 1,
                      .name = QStringLiteral("Весовая ") + n,
                      .number = i % 50,
                      .description = QStringLiteral("Описание весовой ") + n,
                      .zskId = 1000 + i % 7,
                      .zskName = QStringLiteral("ЗСК ") + QString::number(i % 7),
                      .jurpersonId = 77,
                      .jurpersonCode = QStringLiteral("0077"),
                      .jurpersonName = QStringLiteral("ООО Хлеб"),
                      .dicmountId = i % 3 ? std::optional<qint64>(166) : std::nullopt,
                      .deptCode = QStringLiteral("D") + n,
                      .deptName = QStringLiteral("Отделение ") + n,
                      .agnId = 500 + i % 11,
                      .zskLock = i % 2 == 1,
                      .useLots = i % 2 == 0,
                      .address = i % 4 ? std::optional<QString>(QStringLiteral("с. Полевое, ул. Элеваторная, ") + n)
                                       : std::nullopt});
        }
        return v;
    }();
    return all;
}

// A new database file of the current schema.
struct Fixture {
    QTemporaryDir dir;
    vm::SystemClock clock;
    std::unique_ptr<vm::db::Database> database;
    std::unique_ptr<vm::Dao> dao;

    Fixture()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        database = std::make_unique<vm::db::Database>(QDir(dir.path()).filePath(QStringLiteral("bench.sqlite")));
        database->connection();   // creates the schema
        dao = std::make_unique<vm::Dao>(*database, clock);
    }
};

void bindText(sqlite3_stmt *stmt, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text64(stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void insertByHand(Fixture &f)
{
    sqlite3 *db = f.database->connection().handle();
    sqlite3_stmt *stmt = nullptr;
    const char *sql =
        "INSERT INTO \"colls_w_points\" (\"id\", \"number\", \"name\", \"description\", \"zsk_id\", \"zsk_name\", "
        "\"jurperson_id\", \"jurperson_code\", \"jurperson_name\", \"dicmount_id\", \"dept_code\", \"dept_name\", "
        "\"agn_id\", \"zsk_lock\", \"use_lots\", \"address\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const vm::WeightZoneModel &p : points()) {
        sqlite3_bind_int64(stmt, 1, p.id);
        sqlite3_bind_int64(stmt, 2, p.number);
        bindText(stmt, 3, p.name);
        bindText(stmt, 4, p.description);
        sqlite3_bind_int64(stmt, 5, p.zskId);
        bindText(stmt, 6, p.zskName);
        sqlite3_bind_int64(stmt, 7, p.jurpersonId);
        bindText(stmt, 8, p.jurpersonCode);
        bindText(stmt, 9, p.jurpersonName);
        if (p.dicmountId)
            sqlite3_bind_int64(stmt, 10, *p.dicmountId);
        else
            sqlite3_bind_null(stmt, 10);
        bindText(stmt, 11, p.deptCode);
        bindText(stmt, 12, p.deptName);
        sqlite3_bind_int64(stmt, 13, p.agnId);
        sqlite3_bind_int64(stmt, 14, p.zskLock ? 1 : 0);
        sqlite3_bind_int64(stmt, 15, p.useLots ? 1 : 0);
        if (p.address)
            bindText(stmt, 16, *p.address);
        else
            sqlite3_bind_null(stmt, 16);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(stmt);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(stmt);
}

void refresh(Fixture &f) { f.dao->refreshWPoints(points()); }

template <void (*Write)(Fixture &), bool kFilled>
void runWrites(benchmark::State &state)
{
    points();   // built once, outside every measurement
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<Fixture>();
        if (kFilled)
            fixture->dao->refreshWPoints(points());
        state.ResumeTiming();
        Write(*fixture);
        state.PauseTiming();
        if (std::get<qint64>(fixture->database->connection().scalar("SELECT count(*) FROM \"colls_w_points\""))
            != kRows)
            state.SkipWithError("not every row was stored");
        fixture.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ReferenceRefresh100k_HandWrittenInsert(benchmark::State &state) { runWrites<insertByHand, false>(state); }
void BM_ReferenceRefresh100k_RefreshEmptyTable(benchmark::State &state) { runWrites<refresh, false>(state); }
void BM_ReferenceRefresh100k_RefreshReplacingRows(benchmark::State &state) { runWrites<refresh, true>(state); }

BENCHMARK(BM_ReferenceRefresh100k_HandWrittenInsert)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReferenceRefresh100k_RefreshEmptyTable)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReferenceRefresh100k_RefreshReplacingRows)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
