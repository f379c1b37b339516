// The shipment journal page itself over 10 000 and 100 000 shipments of one
// order, offscreen at 1280×800, beside the plain read of the same rows: the
// read, the journal's controller, the view and the first paint of its table,
// then resizes of the window, a scroll through the whole list and a filter
// over it; and, for the memory, a bare Qt table window over the same rows.
// Each measurement is a process of its own over the same database
// file, so that peak memory is the page's (or the read's) alone; each runs
// five times and the median counts (on a machine shared with builds three
// runs leave the median to one busy moment).

#include "journal_page.h"
#include "journal_site.h"

#include "domain/store/weighing/weighing_store.h"
#include "quiet_scale.h"
#include "ui/page/journals/docs_outcome/docs_outcome_view.h"
#include "ui/l18n/app_localization.h"
#include "ui/theme/app_themes.h"
#include "utils/services.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/table_body.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace vm::test {
namespace {

constexpr const char *kMeasureFlag = "--journal-page-measure";
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kResizes = 5;
// A scroll through the whole list in this many even strides.
constexpr int kScrollSteps = 100;

// The process's own peak (VmHWM): getrusage's keeps the peak of the process
// that started it across exec.
double peakRssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;   // kB
    }
    return 0;
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Counts the paints of one widget.
class PaintCount final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs events until the widget painted once more.
void waitForPaint(const PaintCount &count)
{
    const int before = count.paints;
    QElapsedTimer limit;
    limit.start();
    while (count.paints == before) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (limit.elapsed() > 120000)
            throw std::runtime_error("the table was never painted");
    }
}

// Narrower and back, each until the table painted again; the median counts.
double medianResizeMs(QWidget &window, const PaintCount &painted)
{
    std::vector<double> resizes;
    QElapsedTimer timer;
    for (int i = 0; i < kResizes; ++i) {
        timer.start();
        if (i % 2 == 0)
            window.resize(kWidth - 100, kHeight - 60);
        else
            window.resize(kWidth, kHeight);
        waitForPaint(painted);
        resizes.push_back(msSince(timer));
    }
    std::sort(resizes.begin(), resizes.end());
    return resizes[resizes.size() / 2];
}

// The themes, the fonts and the translation tables of a running program
// (its window has painted its texts and its browser listed its words by the
// time a journal opens), loaded before anything is measured.
void startLikeTheProgram()
{
    vw::setAnimationsEnabled(false);
    initAppThemes([] { return std::optional<int>(2); });
    QFontMetrics(vw::theme().theme().labelLarge.font()).lineSpacing();
    l10n::text(l10n::key::buttons_add);
}

// A plain Qt table over the read rows, three texts of each: what any window
// showing the list costs beyond the read (the GUI libraries' code, the fonts,
// the window's buffers), for reading the page's own memory against.
class BareRows final : public QAbstractTableModel {
public:
    explicit BareRows(const QList<OutcomeModel> &list) : m_list(list) {}
    int rowCount(const QModelIndex &) const override { return int(m_list.size()); }
    int columnCount(const QModelIndex &) const override { return 3; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const OutcomeModel &m = m_list[index.row()];
        switch (index.column()) {
        case 0: return QString(m.docPref + QString::number(m.docNum));
        case 1: return m.barcode;
        default: return m.netto ? QString::number(*m.netto) : QString();
        }
    }

private:
    const QList<OutcomeModel> &m_list;
};

int measureBareTable(const QString &path)
{
    startLikeTheProgram();
    JournalBenchSite site(path, 0);
    const QList<OutcomeModel> list = site.repo->getDocOutcomeListFromRno(site.order.id);
    BareRows rows(list);
    QTableView view;
    view.setModel(&rows);
    PaintCount painted;
    view.viewport()->installEventFilter(&painted);
    view.resize(kWidth, kHeight);
    view.show();
    waitForPaint(painted);
    medianResizeMs(view, painted);
    std::printf("measured %zu 0 0 %.1f 0 0\n", std::size_t(list.size()), peakRssMb());
    return 0;
}

int measureRead(const QString &path)
{
    JournalBenchSite site(path, 0);
    QElapsedTimer timer;
    timer.start();
    const QList<OutcomeModel> list = site.repo->getDocOutcomeListFromRno(site.order.id);
    const double readMs = msSince(timer);
    std::printf("measured %zu %.3f 0 %.1f 0 0\n", std::size_t(list.size()), readMs, peakRssMb());
    return 0;
}

int measurePage(const QString &path, bool openOnly)
{
    startLikeTheProgram();
    JournalBenchSite site(path, 0);
    Services services;
    services.put<SettingsStore>(site.settingsStore);
    services.put<WeighingStore>(std::make_shared<WeighingStore>(std::make_shared<QuietScale>()));
    OwnedSessionLists lists;

    QElapsedTimer timer;
    timer.start();
    DocsOutcomeController controller(site.links(), site.order);
    controller.reload();
    const double controllerMs = msSince(timer);
    DocsOutcomeView view(controller, services, lists.view(), [] {});
    PaintCount painted;
    view.table()->body()->viewport()->installEventFilter(&painted);
    view.resize(kWidth, kHeight);
    const double viewMs = msSince(timer) - controllerMs;
    view.show();
    waitForPaint(painted);
    const double shownMs = msSince(timer);
    // Where the time went, for the one who reads the figures.
    std::fprintf(stderr, "journal page %zu rows: controller (read included) %.0f ms, view %.0f ms, show and paint %.0f ms\n",
                 std::size_t(controller.outcomeList.value().size()), controllerMs, viewMs, shownMs - controllerMs - viewMs);
    const std::size_t rows = view.table()->body()->shownRange().second;
    if (openOnly) {
        std::printf("measured %zu %.3f 0 %.1f 0 0\n", rows, shownMs, peakRssMb());
        return 0;
    }

    const double resizeMs = medianResizeMs(view, painted);

    // What the open leaves to later steps is paid there: a scroll through the
    // whole list and a filter over it (one set of drivers, then none), each
    // step until the table painted again; the slowest step counts.
    QScrollBar *bar = view.table()->body()->verticalScrollBar();
    double scrollMs = 0;
    for (int i = 1; i <= kScrollSteps; ++i) {
        timer.restart();
        bar->setValue(int(qint64(bar->maximum()) * i / kScrollSteps));
        waitForPaint(painted);
        scrollMs = std::max(scrollMs, msSince(timer));
    }
    vw::AppTableController &table = controller.table.controller;
    double filterMs = 0;
    std::size_t filtered = 0;
    for (const bool on : {true, false}) {
        timer.restart();
        if (on) {
            table.filterValues().set(
                6, vw::FilterItem::contains(vw::TableCellValue{vw::CellValue{}, QStringLiteral("Иванов И. 1"), std::nullopt}));
        } else {
            table.filterValues().remove(6);
        }
        table.onFilter();
        waitForPaint(painted);
        filterMs = std::max(filterMs, msSince(timer));
        if (on)
            filtered = table.filteredCount();
    }
    std::fprintf(stderr, "journal page %zu rows: slowest scroll step %.1f ms, slowest filter step %.1f ms (%zu rows passed)\n",
                 rows, scrollMs, filterMs, filtered);
    if (filtered == 0 || filtered >= rows)
        throw std::runtime_error("the filter kept no rows or all of them");
    std::printf("measured %zu %.3f %.3f %.1f %.3f %.3f\n", rows, shownMs, resizeMs, peakRssMb(),
                scrollMs, filterMs);
    return 0;
}

struct Measured {
    std::size_t rows = 0;
    double ms = 0;
    double resizeMs = 0;
    double rssMb = 0;
    double scrollMs = 0;
    double filterMs = 0;
};

Measured measureInProcess(const char *what, const QString &path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kMeasureFlag), QString::fromLatin1(what), path});
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error(std::string("the measuring process failed: ") + what);
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        Measured m;
        unsigned long long rows = 0;
        if (std::sscanf(line.constData(), "measured %llu %lf %lf %lf %lf %lf", &rows, &m.ms, &m.resizeMs, &m.rssMb,
                        &m.scrollMs, &m.filterMs)
            == 6) {
            m.rows = std::size_t(rows);
            return m;
        }
    }
    throw std::runtime_error(std::string("the measuring process said nothing: ") + what);
}

// The median of the runs; the largest peak memory.
Measured medianOf(const std::vector<Measured> &runs)
{
    const auto median = [&runs](double Measured::*field) {
        std::vector<double> values;
        for (const Measured &m : runs)
            values.push_back(m.*field);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    Measured m = runs.front();
    m.ms = median(&Measured::ms);
    m.resizeMs = median(&Measured::resizeMs);
    m.scrollMs = median(&Measured::scrollMs);
    m.filterMs = median(&Measured::filterMs);
    for (const Measured &r : runs)
        m.rssMb = std::max(m.rssMb, r.rssMb);
    return m;
}

std::vector<std::string> &lines()
{
    static std::vector<std::string> all;
    return all;
}

void JournalPage(benchmark::State &state)
{
    const int shipments = int(state.range(0));
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("no temporary folder");
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    {
        const JournalBenchSite seeded(path, shipments);
    }
    for (auto _ : state) {
        // Five of each, read and page in turn, so that a busy moment of the
        // machine falls on both alike.
        std::vector<Measured> reads;
        std::vector<Measured> pages;
        std::vector<Measured> bareTables;
        for (int run = 0; run < 5; ++run) {
            reads.push_back(measureInProcess("read", path));
            pages.push_back(measureInProcess("page", path));
            bareTables.push_back(measureInProcess("table", path));
        }
        const Measured read = medianOf(reads);
        const Measured page = medianOf(pages);
        const Measured bareTable = medianOf(bareTables);
        if (read.rows != std::size_t(shipments) || page.rows != std::size_t(shipments))
            state.SkipWithError("not every shipment was read or shown");
        state.SetIterationTime(page.ms / 1000.0);
        state.counters["plain_read_ms"] = read.ms;
        state.counters["page_shown_ms"] = page.ms;
        state.counters["ratio"] = page.ms / read.ms;
        state.counters["resize_ms"] = page.resizeMs;
        state.counters["scroll_step_ms"] = page.scrollMs;
        state.counters["filter_step_ms"] = page.filterMs;
        state.counters["page_rss_mb"] = page.rssMb;
        state.counters["read_rss_mb"] = read.rssMb;
        state.counters["rss_ratio"] = page.rssMb / read.rssMb;
        state.counters["bare_table_rss_mb"] = bareTable.rssMb;
        state.counters["bare_table_rss_ratio"] = bareTable.rssMb / read.rssMb;
        char line[320];
        std::snprintf(line, sizeof line,
                      "journal page %d: plain read %.0f ms, page shown %.0f ms, ratio %.2f, resize %.1f ms, scroll step %.1f ms, "
                      "filter step %.1f ms, peak RSS %.0f MB (%.2f of the read; a bare table window over the rows %.2f)",
                      shipments, read.ms, page.ms, page.ms / read.ms, page.resizeMs, page.scrollMs, page.filterMs,
                      page.rssMb, page.rssMb / read.rssMb, bareTable.rssMb / read.rssMb);
        lines().push_back(line);
    }
}
BENCHMARK(JournalPage)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

std::optional<int> runJournalPageMeasurement(int argc, char **argv)
{
    if (argc < 4 || std::strcmp(argv[1], kMeasureFlag) != 0)
        return std::nullopt;
    const QString path = QString::fromLocal8Bit(argv[3]);
    // A file of that many shipments left for a profiler to open the page on.
    if (std::strcmp(argv[2], "seed") == 0 && argc > 4) {
        QCoreApplication app(argc, argv);
        const JournalBenchSite seeded(path, std::atoi(argv[4]));
        return 0;
    }
    int appArgc = 1;
    // "open": the page up to its first paint only, for a profiler.
    const bool page = std::strcmp(argv[2], "page") == 0 || std::strcmp(argv[2], "open") == 0;
    if (page || std::strcmp(argv[2], "table") == 0) {
        QApplication app(appArgc, argv);
        QApplication::setStyle(QStringLiteral("Fusion"));
        return page ? measurePage(path, std::strcmp(argv[2], "open") == 0) : measureBareTable(path);
    }
    QCoreApplication app(appArgc, argv);
    return measureRead(path);
}

void printJournalPageLines()
{
    for (const std::string &line : lines())
        std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace vm::test
