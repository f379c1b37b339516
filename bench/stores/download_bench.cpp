// Downloads against the stand-in central server on loopback into a real
// database file, and where their time goes:
//   - 10 000 shipments through the document loader: the request (the
//     stand-in writing its answer, the exchange, the client reading the JSON
//     into models) and the merge into the database, first into an empty file
//     (inserts), then again over the stored shipments (replaces by server id);
//   - 100 000 drivers of the reference data: the request (the exchange and
//     the JSON read into rows), the rows made models, the table replaced.
// The JSON parse alone is measured on the same answer text, so the share of
// the request that is parsing can be told from the rest of the exchange.

#include "data/source/remote/network/ks/api_model_converter.h"
#include "domain/repository/reference_rows_converter.h"
#include "domain/store/wp_store/wp_docs_loader.h"

#include "journal_page.h"
#include "stores/stores_test_support.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>

namespace vm::test {
namespace {

constexpr int kShipments = 10000;
constexpr int kDrivers = 100000;

double msOf(std::chrono::nanoseconds d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

template <typename F>
double timedMs(F &&work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The fixture of the store tests, driven by hand: a signed-in session store
// over a new file and the stand-in.
class DownloadBench final : public StoresTest {
public:
    DownloadBench()
    {
        SetUp();
        server.store().seed(R"({"users": [{"login": "IVANOV", "pin": 42, "user_id": 1001}]})");
        settings.m_global.collectionsSyncTimestamp = clock.now();
        runVoid(settingsStore->realoadSettings({.all = true}));
        store = std::make_shared<WpStore>(storeLinks());
        if (!valueOf(run(ks->auth(QStringLiteral("IVANOV"), 42))))
            throw std::runtime_error("the stand-in refused the sign-in");
    }
    ~DownloadBench() override { TearDown(); }
    void TestBody() override {}

    using StoresTest::ks;
    using StoresTest::repo;
    using StoresTest::run;
    using StoresTest::seedShipmentRecords;
    using StoresTest::valueOf;

    void seedDrivers()
    {
        Json &rows = server.store().value(QStringLiteral("get_drivers"));
        for (int i = 0; i < kDrivers; ++i) {
            rows.push_back({{"_0", i + 1},
                            {"_1", "Водитель " + std::to_string(i + 1)},
                            {"_2", std::to_string(70000 + i)},
                            {"_4", 0},
                            {"_5", "77АА" + std::to_string(100000 + i)},
                            {"_6", "2030-01-01T00:00:00"},
                            {"_7", 1 + i % 50},
                            {"_9", 0}});
        }
    }

    // The answer text the stand-in writes for a list.
    QByteArray answerText(const char *operation)
    {
        Json answer = Json::object();
        answer["docs"] = server.store().value(QString::fromLatin1(operation));
        return QByteArray::fromStdString(answer.dump());
    }

    std::shared_ptr<WpStore> store;
};

void reportShipments(benchmark::State &state, DownloadBench &bench, double parseMs, double dumpMs,
                     const char *prefix)
{
    for (const WpDocsLoader::KindTiming &t : bench.store->docsLoader().lastTimings()) {
        if (std::string_view(t.kind) != "outcome")
            continue;
        const double fetch = msOf(t.fetch);
        const double merge = msOf(t.merge);
        const double total = fetch + merge;
        state.counters[std::string(prefix) + "request_ms"] = fetch;
        state.counters[std::string(prefix) + "json_ms"] = parseMs;
        state.counters[std::string(prefix) + "answer_write_ms"] = dumpMs;
        state.counters[std::string(prefix) + "db_ms"] = merge;
        state.counters[std::string(prefix) + "db_share"] = merge / total;
        state.counters[std::string(prefix) + "json_share"] = parseMs / total;
        state.SetIterationTime((fetch + merge) / 1000.0);
    }
}

// 10 000 shipments: a full download into an empty file, then one over them.
void shipmentDownload(benchmark::State &state)
{
    for (auto _ : state) {
        DownloadBench bench;
        if (!bench.seedShipmentRecords(kShipments))
            throw std::runtime_error("the sample shipment was not accepted");
        const QByteArray text = bench.answerText("get_outcome_list");
        double dumpMs = timedMs([&] { benchmark::DoNotOptimize(bench.answerText("get_outcome_list")); });
        double parseMs = timedMs([&] {
            const Json answer = Json::parse(text.constData(), text.constData() + text.size());
            QList<OutcomeModel> models;
            models.reserve(qsizetype(answer["docs"].size()));
            for (const Json &record : answer["docs"])
                models.append(ApiModelConverter::toDomainOutcome(record));
            benchmark::DoNotOptimize(models);
        });
        if (!bench.valueOf(bench.run(bench.store->docsLoader().load(true))))
            state.SkipWithError("the download into the empty file failed");
        if (bench.repo->getDocOutcomeList().size() != kShipments)
            state.SkipWithError("the download did not store every shipment");
        reportShipments(state, bench, parseMs, dumpMs, "insert_");
        if (!bench.valueOf(bench.run(bench.store->docsLoader().load(true))))
            state.SkipWithError("the download over the stored shipments failed");
        reportShipments(state, bench, parseMs, dumpMs, "replace_");
    }
}
BENCHMARK(shipmentDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// 100 000 drivers: the reference-data loader's three steps of a collection
// (request, rows to models, the table replaced), each timed; the replace
// once into the empty table and once over the same rows.
void referenceDownload(benchmark::State &state)
{
    for (auto _ : state) {
        DownloadBench bench;
        bench.seedDrivers();
        const QByteArray text = bench.answerText("get_drivers");
        const double parseMs = timedMs([&] {
            benchmark::DoNotOptimize(Json::parse(text.constData(), text.constData() + text.size()));
        });
        QList<QVariantList> rows;
        const double requestMs = timedMs([&] { rows = bench.valueOf(bench.run(bench.ks->getCollection(QStringLiteral("get_drivers")))); });
        QList<DriverModel> drivers;
        const double convertMs = timedMs([&] { drivers = bench.store->rowsConverter().rowsToDrivers(rows); });
        const double dbMs = timedMs([&] { bench.repo->refreshDrivers(drivers); });
        const double againMs = timedMs([&] { bench.repo->refreshDrivers(drivers); });
        if (bench.repo->getDrivers().size() != kDrivers)
            state.SkipWithError("the drivers were not all stored");
        const double total = requestMs + convertMs + dbMs;
        state.counters["request_ms"] = requestMs;
        state.counters["json_ms"] = parseMs;
        state.counters["to_models_ms"] = convertMs;
        state.counters["db_ms"] = dbMs;
        state.counters["db_replace_ms"] = againMs;
        state.counters["db_share"] = dbMs / total;
        state.counters["json_share"] = parseMs / total;
        state.SetIterationTime(total / 1000.0);
    }
}
BENCHMARK(referenceDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vm::test

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (const std::optional<int> measured = vm::test::runJournalPageMeasurement(argc, argv))
        return *measured;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vm::test::printJournalPageLines();
    return 0;
}
