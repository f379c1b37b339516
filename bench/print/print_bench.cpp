// Print engine cost: one label page and one A4 page with a 50-row ruled
// table, each from fonts to PDF bytes, beside an empty PDF page written in
// the same run; and a 1000-row shipment registry in pages per second.
#include "print/forms/box_labels_pdf_view.h"
#include "print/forms/outcome_reestr_pdf_view.h"
#include "print/forms/pdf_view.h"
#include "print/layout/fonts.h"
#include "print/layout/pdf_document.h"
#include "utils/assets/asset_store.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace {

using namespace vm;
using namespace vm::pdf;

// The store is made on the first call and then shared, so its construction is not repeated in each
// iteration.
std::shared_ptr<const AssetStore> assets()
{
    static const auto store = std::make_shared<FolderAssetStore>(QStringLiteral(VELLMORA_ASSETS_DIR));
    return store;
}

void BM_EmptyPdfPage(benchmark::State &state)
{
    // The page has a null content node, so the time is that of writing a PDF with nothing to lay
    // out.
    for (auto _ : state)
        benchmark::DoNotOptimize(renderPdf({PdfPage{kA4Portrait, Insets::all(15), nullptr}}, QStringLiteral("empty")));
}
BENCHMARK(BM_EmptyPdfPage)->Unit(benchmark::kMillisecond);

// What every print pays before it lays anything out: the three faces
// read, registered once and checked.
void BM_FontsLoad(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PdfFonts::load(*assets(), {FontFace::regular, FontFace::italic, FontFace::bold}));
}
BENCHMARK(BM_FontsLoad)->Unit(benchmark::kMillisecond);

void BM_LabelPage(benchmark::State &state)
{
    const Code128_36x24_BoxesPdfModel model{
        QStringLiteral("Яблоки"),
        DateTime::fromParts(2025, 9, 1),
        {{12.5, QStringLiteral("100234"), QStringLiteral("NAV-12"), QStringLiteral("12, Сад")}}};
    for (auto _ : state) {
        // A new view per iteration keeps init() and build() inside the measurement, while the
        // model above is built once, outside it.
        Code128_36x24_BoxesPdfView view(assets(), model);
        view.init();
        benchmark::DoNotOptimize(renderPdf(view.build(), QStringLiteral("label")));
    }
    // One label is one page: the figure to set the registry's pages per second beside.
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LabelPage)->Unit(benchmark::kMillisecond);

void BM_A4Table50Rows(benchmark::State &state)
{
    for (auto _ : state) {
        PdfView view(assets());
        view.init();
        std::vector<TableRow> rows;
        for (int r = 0; r < 50; ++r) {
            // Row and column both go into the text, so no two cells are alike: row 2, column 3
            // reads "2003.3 кг".
            Nodes cells;
            for (int c = 0; c < 8; ++c)
                cells.push_back(view.textLargeBuild(QStringLiteral("%1.%2 кг").arg(r * 1000 + c).arg(c)));
            rows.push_back({cells});
        }
        const NodePtr content = table({.rows = rows, .border = TableBorder::all()});
        benchmark::DoNotOptimize(renderPdf({PdfPage{kA4Portrait, Insets::all(15), content}}, QStringLiteral("table")));
    }
}
BENCHMARK(BM_A4Table50Rows)->Unit(benchmark::kMillisecond);

void BM_Registry1000Rows(benchmark::State &state)
{
    OutcomeReestrPdfModel model;
    model.reestrNumber = QStringLiteral("12-РН-9");
    model.culture = QStringLiteral("Пшеница класс 07");
    for (int i = 0; i < 1000; ++i)
        model.rows.append({QString::number(i + 1), QStringLiteral("12-ОТ-%1").arg(300 + i),
                           QStringLiteral("Иванов Иван Петрович"), QStringLiteral("КАМАЗ"), QStringLiteral("А123ВС"),
                           15230.6, 5000, 10230.6, QStringLiteral("14")});
    qint64 pages = 0;
    for (auto _ : state) {
        OutcomeReestrPdfView view(assets(), model);
        view.init();
        // The pages are kept in a variable because their number, known only after build(), is
        // added to the total below.
        const std::vector<PdfPage> built = view.build();
        benchmark::DoNotOptimize(renderPdf(built, QStringLiteral("registry")));
        pages += qint64(built.size());
    }
    // `pages` sums over the iterations, so it is divided back to pages per registry: 3 iterations
    // of 20 pages give 60, reported as 20. The rate below takes the undivided sum, which the
    // library divides by the measured time.
    state.counters["pages"] = benchmark::Counter(double(pages) / double(state.iterations()));
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Registry1000Rows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen when QGuiApplication is constructed, so the variable must be
    // set before that. A non-empty value from the environment is kept; otherwise the offscreen
    // plugin lets the run do without a display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Qt's font handling needs a living QGuiApplication, so it is made before the benchmarks run
    // and outlives them.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
