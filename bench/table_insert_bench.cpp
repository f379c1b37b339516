// 100 000 weighing points inserted in one transaction, once through the table
// machinery (insert form, verification, generic insert) and once through a
// hand-written prepared statement, so the two times of one run can be compared.

#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/table_engine.h"
#include "data/source/local/sqlite/table_ops.h"
#include "data/source/local/sqlite/tables/colls_w_points.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kRows = 100000;

// What the reference download would hand over for one weighing point.
struct PointSource {
    qint64 id;
    qint64 number;
    QString name;
    QString description;
    qint64 zskId;
    QString zskName;
    qint64 jurpersonId;
    QString jurpersonCode;
    QString jurpersonName;
    std::optional<qint64> dicmountId;
    QString deptCode;
    QString deptName;
    qint64 agnId;
    std::optional<qint64> zskLock;
    qint64 useLots;
    std::optional<QString> address;
};

const std::vector<PointSource> &sources()
{
    static const std::vector<PointSource> all = [] {
        std::vector<PointSource> v;
        v.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            const QString n = QString::number(i);
            v.push_back({i + 1, i % 50, QStringLiteral("Весовая ") + n, QStringLiteral("Описание весовой ") + n,
                         1000 + i % 7, QStringLiteral("ЗСК ") + QString::number(i % 7), 77,
                         QStringLiteral("0077"), QStringLiteral("ООО Хлеб"),
                         i % 3 ? std::optional<qint64>(166) : std::nullopt, QStringLiteral("D") + n,
                         QStringLiteral("Отделение ") + n, 500 + i % 11,
                         i % 2 ? std::optional<qint64>(1) : std::optional<qint64>(0), i % 2,
                         i % 4 ? std::optional<QString>(QStringLiteral("с. Полевое, ул. Элеваторная, ") + n)
                               : std::nullopt});
        }
        return v;
    }();
    return all;
}

// A new file holding only the weighing-point table, as the schema creates it.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<vm::db::SqliteConnection> conn;

    Fixture()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        conn = vm::db::SqliteConnection::open(QDir(dir.path()).filePath(QStringLiteral("bench.sqlite")));
        conn->exec(vm::db::createTableSql(vm::CollsWPoints::kDecl).toStdString());
    }
};

void insertThroughMachinery(vm::db::SqliteConnection &conn)
{
    vm::db::Transaction tx(conn);
    for (const PointSource &s : sources()) {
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
                                                                .zskLock = s.zskLock,
                                                                .useLots = s.useLots,
                                                                .address = s.address}));
    }
    tx.commit();
}

void bindText(sqlite3_stmt *stmt, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text64(stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

template <typename T, typename Bind>
void bindOptional(sqlite3_stmt *stmt, int index, const std::optional<T> &v, Bind bind)
{
    if (v)
        bind(stmt, index, *v);
    else
        sqlite3_bind_null(stmt, index);
}

void insertByHand(vm::db::SqliteConnection &conn)
{
    sqlite3 *db = conn.handle();
    sqlite3_stmt *stmt = nullptr;
    const char *sql =
        "INSERT INTO \"colls_w_points\" (\"id\", \"number\", \"name\", \"description\", \"zsk_id\", \"zsk_name\", "
        "\"jurperson_id\", \"jurperson_code\", \"jurperson_name\", \"dicmount_id\", \"dept_code\", \"dept_name\", "
        "\"agn_id\", \"zsk_lock\", \"use_lots\", \"address\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    const auto bindInt = [](sqlite3_stmt *st, int i, qint64 v) { sqlite3_bind_int64(st, i, v); };
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const PointSource &s : sources()) {
        sqlite3_bind_int64(stmt, 1, s.id);
        sqlite3_bind_int64(stmt, 2, s.number);
        bindText(stmt, 3, s.name);
        bindText(stmt, 4, s.description);
        sqlite3_bind_int64(stmt, 5, s.zskId);
        bindText(stmt, 6, s.zskName);
        sqlite3_bind_int64(stmt, 7, s.jurpersonId);
        bindText(stmt, 8, s.jurpersonCode);
        bindText(stmt, 9, s.jurpersonName);
        bindOptional(stmt, 10, s.dicmountId, bindInt);
        bindText(stmt, 11, s.deptCode);
        bindText(stmt, 12, s.deptName);
        sqlite3_bind_int64(stmt, 13, s.agnId);
        bindOptional(stmt, 14, s.zskLock, bindInt);
        sqlite3_bind_int64(stmt, 15, s.useLots);
        bindOptional(stmt, 16, s.address, bindText);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(stmt);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(stmt);
}

template <void (*Insert)(vm::db::SqliteConnection &)>
void runInserts(benchmark::State &state)
{
    sources();   // built once, outside every measurement
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<Fixture>();
        state.ResumeTiming();
        Insert(*fixture->conn);
        state.PauseTiming();
        if (std::get<qint64>(fixture->conn->scalar("SELECT count(*) FROM \"colls_w_points\"")) != kRows)
            state.SkipWithError("not every row was stored");
        fixture.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_WeighingPoints100k_Machinery(benchmark::State &state) { runInserts<insertThroughMachinery>(state); }
void BM_WeighingPoints100k_HandWritten(benchmark::State &state) { runInserts<insertByHand>(state); }

BENCHMARK(BM_WeighingPoints100k_HandWritten)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_WeighingPoints100k_Machinery)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
