// The shipment journal's read of 100 000 shipments through the query object
// (row to model conversion included), and the download insert of 10 000
// shipments (conversion, verification, the plain inserts and the posting
// records, one transaction) beside hand-written prepared statements that
// insert the same rows, and the same rows with the same posting records, so
// the times of one run can be compared.

#include "data/source/local/sqlite/dao/dao.h"
#include "data/source/local/sqlite/database.h"
#include "data/source/local/sqlite/sqlite_connection.h"
#include "data/source/local/sqlite/tables/doc_mod_tables.h"
#include "data/source/local/sqlite/tables/doc_new_outcome.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kJournalRows = 100000;
constexpr int kDownloadRows = 10000;

// A new database with the current schema in a folder of its own. The member order matters:
// destruction runs from the bottom up, so the Dao goes before the database and the clock it was
// built from, and the folder is removed last.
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
    qint64 count(const char *sql) { return std::get<qint64>(database->connection().scalar(sql)); }
};

// Shipments as a download brings them: most posted by the server, every
// tenth not yet, which gives it a posting record here.
QList<vm::OutcomeModel> makeShipments(int n)
{
    // Every field follows from the index alone, so repeated runs write the same data and a shorter
    // list equals the start of a longer one.
    QList<vm::OutcomeModel> out;
    out.reserve(n);
    const vm::DateTime start = vm::DateTime::fromParts(2024, 1, 1, 8);
    for (int i = 0; i < n; ++i) {
        vm::OutcomeModel m{};
        m.serverId = 500000 + i;
        // Shipments are a minute apart, and the times within one keep a fixed order. Number 2 has
        // its document and tara at 08:02:00, brutto at 08:02:10, sending at 08:02:30 and the last
        // change at 08:02:40.
        m.sendingTimestamp = start.addSeconds(i * 60 + 30);
        m.status = vm::DocStatuses::closed;
        // The index is padded with zeros to 11 digits after the leading 2, so the code has 12
        // characters and is unique: 42 gives 200000000042.
        m.barcode = QStringLiteral("2%1").arg(i, 11, 10, QLatin1Char('0'));
        m.docType = 13;
        m.docDate = start.addSeconds(i * 60);
        m.docPref = QStringLiteral("ОТГ");
        m.docNum = i + 1;
        m.ttnNumber = QStringLiteral("ТТН-%1").arg(i);
        m.materialId = 100 + i % 40;
        m.stFromId = 7;
        m.agnToId = 3000 + i % 500;
        m.jurpersonFromId = 1;
        m.zskFromId = 5;
        m.transportId = 9000 + i % 800;
        m.transportInputType = vm::InputType::automatic;
        m.driverId = 7000 + i % 300;
        m.driverInputType = vm::InputType::manual;
        m.brutto = 38000 + i % 1000;
        m.bruttoInputType = vm::InputType::automatic;
        m.bruttoDate = start.addSeconds(i * 60 + 10);
        m.tara = 14000 + i % 300;
        m.taraInputType = vm::InputType::automatic;
        m.taraDate = start.addSeconds(i * 60);
        // Must follow both weights, since it reads them through `*`. For index 1234 it is 38234 -
        // 14034 = 24200; brutto is at least 38000 and tara at most 14299, so the result stays
        // positive.
        m.netto = *m.brutto - *m.tara;
        m.partyId = 40 + i % 20;
        m.wshiftId = 3;
        m.weightUserId = 77;
        // False for indices 0, 10, 20 and so on, which makes 1000 of the 10 000 downloaded
        // shipments.
        m.introduceStatus = i % 10 != 0;
        m.changeTimestamp = start.addSeconds(i * 60 + 40);
        out.append(m);
    }
    return out;
}

// Both lists are built on the first call, whichever size is asked for, and later calls return
// references to them. Pass one of the two constants: any number other than kJournalRows yields the
// download list.
const QList<vm::OutcomeModel> &shipments(int n)
{
    static const QList<vm::OutcomeModel> journal = makeShipments(kJournalRows);
    static const QList<vm::OutcomeModel> download = makeShipments(kDownloadRows);
    return n == kJournalRows ? journal : download;
}

// What a download stores (every column but the key): its shipment rows and
// its posting records, taken once so that the hand-written inserts write
// exactly what the query object wrote.
struct StoredDownload {
    std::vector<vm::db::RowCells> rows;
    std::vector<vm::db::RowCells> records;
};

// Reads a table back as bare cells in key order, so that the hand-written insert repeats the rows
// in the same sequence.
template <typename T>
std::vector<vm::db::RowCells> storedCells(vm::db::SqliteConnection &conn)
{
    std::vector<vm::db::RowCells> out;
    for (const auto &row : vm::db::select<T>(conn, "ORDER BY id")) {
        vm::db::RowCells cells = row.cells();
        // The first cell is the key. Dropping it lets the new database assign its own and lines
        // the rest up with prepareInsert(), which skips column 0 as well.
        cells.erase(cells.begin());
        out.push_back(std::move(cells));
    }
    return out;
}

const StoredDownload &storedDownload()
{
    // The database exists only inside this lambda; the cells are copied out as values and remain
    // after its folder is gone.
    static const StoredDownload stored = [] {
        Fixture f;
        f.dao->addDocOutcomeList(shipments(kDownloadRows));
        return StoredDownload{storedCells<vm::DocNewOutcome>(f.database->connection()),
                              storedCells<vm::DocModIntroduce>(f.database->connection())};
    }();
    return stored;
}

// Binds by the type the value holds at the moment. `index` counts from 1, as SQLite's parameters
// do, and a value of no listed type is bound as NULL.
void bind(sqlite3_stmt *stmt, int index, const vm::db::DbValue &value)
{
    if (const auto *i = std::get_if<qint64>(&value)) {
        sqlite3_bind_int64(stmt, index, *i);
    } else if (const auto *d = std::get_if<double>(&value)) {
        sqlite3_bind_double(stmt, index, *d);
    } else if (const auto *t = std::get_if<QString>(&value)) {
        const QByteArray utf8 = t->toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because `utf8` dies at
        // the end of this block, before the statement is stepped.
        sqlite3_bind_text64(stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
    } else if (const auto *dt = std::get_if<vm::DateTime>(&value)) {
        // Dates go in as whole seconds, and the integer division drops the fraction: 1 500 000
        // microseconds become 1.
        sqlite3_bind_int64(stmt, index, dt->microsecondsSinceEpoch() / 1000000);
    } else {
        sqlite3_bind_null(stmt, index);
    }
}

// "INSERT INTO t (every column but the key) VALUES (?, ...)", prepared.
template <typename T>
sqlite3_stmt *prepareInsert(sqlite3 *db)
{
    std::string columns, marks;
    // Starts at 1 to leave out the key. For columns id, a and b the loop gives "a, b" and "?, ?".
    for (std::size_t i = 1; i < T::kDecl.columns.size(); ++i) {
        columns += (i > 1 ? ", " : "") + std::string(T::kDecl.columns[i].sqlName);
        marks += i > 1 ? ", ?" : "?";
    }
    const std::string sql = "INSERT INTO " + std::string(T::kDecl.sqlName) + " (" + columns + ") VALUES (" + marks + ")";
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    // The caller owns the statement and must finalize it.
    return stmt;
}

// Each row must have as many cells as the statement has marks; cell 0 goes to parameter 1.
void insertEach(sqlite3 *db, sqlite3_stmt *stmt, const std::vector<vm::db::RowCells> &rows)
{
    for (const auto &cells : rows) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            bind(stmt, int(i) + 1, cells[i]);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
        // SQLite refuses new bindings on a statement that has been stepped and not reset. The
        // reset keeps the old bindings, but the next row overwrites each of them.
        sqlite3_reset(stmt);
    }
}

// One transaction, one prepared statement a table, every column bound by
// hand: the shipment rows, and with `records` their posting records too.
void insertByHand(Fixture &f, bool records)
{
    sqlite3 *db = f.database->connection().handle();
    sqlite3_stmt *rows = prepareInsert<vm::DocNewOutcome>(db);
    sqlite3_stmt *posting = records ? prepareInsert<vm::DocModIntroduce>(db) : nullptr;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    insertEach(db, rows, storedDownload().rows);
    if (posting)
        insertEach(db, posting, storedDownload().records);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(rows);
    // `posting` is null when no records were asked for, and finalizing a null statement does
    // nothing.
    sqlite3_finalize(posting);
}

void BM_ShipmentJournalRead100k(benchmark::State &state)
{
    Fixture f;
    // The journal is stored once before the loop, so the iterations time reading and conversion
    // only.
    f.dao->addDocOutcomeList(shipments(kJournalRows));
    for (auto _ : state) {
        const QList<vm::OutcomeModel> list = f.dao->getDocOutcomeList();
        if (list.size() != kJournalRows)
            state.SkipWithError("not every shipment was read");
        benchmark::DoNotOptimize(list.constData());
    }
    state.SetItemsProcessed(state.iterations() * kJournalRows);
}

// Picks the way runDownloadInsert() writes, and with it the number of posting records it expects.
enum class Writer { handRows, handRowsAndRecords, queryObject };

template <Writer kWriter>
void runDownloadInsert(benchmark::State &state)
{
    // This call and the next build their static data now; otherwise the first timed iteration
    // would pay for it, including a whole download insert into another database.
    shipments(kDownloadRows);
    const StoredDownload &stored = storedDownload();
    // The rows-only writer must leave the records table empty; the other two must match the count
    // that the query object's own insert produced.
    const qint64 records = kWriter == Writer::handRows ? 0 : qint64(stored.records.size());
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration writes into a new, empty database, whose creation is not timed.
        auto f = std::make_unique<Fixture>();
        state.ResumeTiming();
        if (kWriter == Writer::queryObject)
            f->dao->addDocOutcomeList(shipments(kDownloadRows));
        else
            insertByHand(*f, kWriter == Writer::handRowsAndRecords);
        state.PauseTiming();
        // A writer that stored too little would look faster than it is, so both tables are counted
        // while the clock is stopped.
        if (f->count("SELECT count(*) FROM doc_new_outcome") != kDownloadRows)
            state.SkipWithError("not every shipment was stored");
        if (f->count("SELECT count(*) FROM doc_mod_introduce") != records)
            state.SkipWithError("not every posting record was stored");
        // Closes the database and removes its folder while the clock is still stopped.
        f.reset();
        state.ResumeTiming();
    }
    // Counts shipments, not table rows, so the rates of the three writers compare directly
    // although two of them also write posting records.
    state.SetItemsProcessed(state.iterations() * kDownloadRows);
}

void BM_ShipmentDownloadInsert10k_HandWrittenInsert(benchmark::State &state)
{
    runDownloadInsert<Writer::handRows>(state);
}
void BM_ShipmentDownloadInsert10k_HandWrittenWithPostingRecords(benchmark::State &state)
{
    runDownloadInsert<Writer::handRowsAndRecords>(state);
}
void BM_ShipmentDownloadInsert10k_DownloadInsert(benchmark::State &state)
{
    runDownloadInsert<Writer::queryObject>(state);
}

// The minimum applies to measured time, so the paused set-up and checks come on top of that
// second.
BENCHMARK(BM_ShipmentJournalRead100k)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ShipmentDownloadInsert10k_HandWrittenInsert)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ShipmentDownloadInsert10k_HandWrittenWithPostingRecords)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ShipmentDownloadInsert10k_DownloadInsert)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
