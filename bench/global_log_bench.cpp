// The application log page opened over a log near its size limit (500 MB):
// how long the opening holds the window's thread (the constructor, and the
// longest wait of a 5 ms timer of that thread until the rows are in, which
// is when the rows are handed to the table) and how long until the page
// shows them. (The benchmark's own loop runs the window's event loop: a
// nested loop is fine in a benchmark, never in the program.)
// Beside it, the same file read and turned into rows on the calling thread,
// which is how long a window would stand still if the page read it there.
//
// The log is written once per run into a temporary folder and removed with
// it. VELLMORA_BENCH_LOG_MB sets another size (for a quick look: 50).

#include "domain/model/sys/sys_log_model.h"
#include "domain/service/log/log_service.h"
#include "ui/page/logging/global_log/global_log_page_controller.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

using namespace vm;

// The page needs an event loop for the end of its reading.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "vellmora_bench";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        static QCoreApplication app(argc, argv);
}

qint64 wantedBytes()
{
    bool ok = false;
    const int mb = qEnvironmentVariableIntValue("VELLMORA_BENCH_LOG_MB", &ok);
    return qint64(ok && mb > 0 ? mb : 500) * 1024 * 1024;
}

// A log as the program writes it: the format line, then one JSON record a
// line; most are short messages, every tenth an error with a stack trace.
struct BigLog {
    QTemporaryDir dir;
    QString path;
    qint64 bytes = 0;
    qint64 records = 0;

    BigLog()
    {
        path = dir.filePath(QStringLiteral("vellmora_0.log"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("1\n");
        bytes = 2;
        const qint64 target = wantedBytes();
        const QString trace = QStringLiteral("#0 vm::WpDocsSender::sendAll() at wp_docs_sender.cpp:214\n").repeated(30);
        DateTime at = DateTime::fromParts(2026, 1, 1, 0);
        QByteArray chunk;
        while (bytes < target) {
            SysLogModel r;
            r.createTimestamp = at;
            at = at.addSeconds(7);
            if (records % 10 == 9) {
                r.level = QStringLiteral("SEVERE");
                r.errorNumber = 2;
                r.error = QStringLiteral("SqliteError: database is locked (vellmora_0.sqlite)");
                r.stackTrace = trace;
            } else {
                r.level = QStringLiteral("INFO");
                r.message = QStringLiteral("wp_docs_sender : отправлено документов %1 из очереди, ответ сервера получен")
                                .arg(records);
            }
            chunk += QByteArray::fromStdString(r.toJson().dump());
            chunk += '\n';
            ++records;
            if (chunk.size() > (1 << 22)) {
                bytes += file.write(chunk);
                chunk.clear();
            }
        }
        bytes += file.write(chunk);
    }
};

BigLog &bigLog()
{
    static BigLog log;
    return log;
}

void BM_GlobalLogPageOpens(benchmark::State &state)
{
    ensureApplication();
    BigLog &log = bigLog();
    double constructorMs = 0, longestGapMs = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto page = std::make_unique<GlobalLogPageController>(log.path);
        constructorMs = clock.nsecsElapsed() / 1e6;
        // A timer of the window's thread every 5 ms: the longest wait between
        // two of its ticks is the longest the window could not repaint.
        QEventLoop loop;
        QTimer tick;
        QElapsedTimer sinceTick;
        sinceTick.start();
        longestGapMs = 0;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            longestGapMs = std::max(longestGapMs, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
            if (page->loaded.value())
                loop.quit();
        });
        tick.start(5);
        loop.exec();
        rows = page->tableController().rows().size();
        benchmark::DoNotOptimize(rows);
        page.reset();
    }
    state.counters["log_MB"] = double(log.bytes) / (1024 * 1024);
    state.counters["rows"] = double(rows);
    state.counters["constructor_ms"] = constructorMs;
    state.counters["longest_window_stall_ms"] = longestGapMs;
}
BENCHMARK(BM_GlobalLogPageOpens)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole reading on the calling thread: the file, the records, the rows.
void BM_GlobalLogReadOnTheCallingThread(benchmark::State &state)
{
    BigLog &log = bigLog();
    std::size_t rows = 0;
    for (auto _ : state) {
        const QList<SysLogModel> records = LogService::getFullLog(log.path);
        GlobalLogPageController builder(QString(), [](const QString &, const std::function<bool()> &) {
            return QList<SysLogModel>();
        });
        std::vector<vw::TableRow> built;
        built.reserve(records.size());
        int i = 0;
        for (const SysLogModel &r : records)
            built.push_back(builder.rowBuilder(r, i++));
        rows = built.size();
        benchmark::DoNotOptimize(built);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_GlobalLogReadOnTheCallingThread)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
