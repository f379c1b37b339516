// Print engine cost: one label page and one A4 page with a 50-row ruled
// table, each from fonts to PDF bytes, beside an empty PDF page written in
// the same run.
#include "print/asset_store.h"
#include "print/forms/box_labels_pdf_view.h"
#include "print/forms/pdf_view.h"
#include "print/layout/pdf_document.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace {

using namespace vm;
using namespace vm::pdf;

std::shared_ptr<const AssetStore> assets()
{
    static const auto store = std::make_shared<FolderAssetStore>(QStringLiteral(VELLMORA_ASSETS_DIR));
    return store;
}

void BM_EmptyPdfPage(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(renderPdf({PdfPage{kA4Portrait, Insets::all(15), nullptr}}, QStringLiteral("empty")));
}
BENCHMARK(BM_EmptyPdfPage)->Unit(benchmark::kMillisecond);

void BM_LabelPage(benchmark::State &state)
{
    const Code128_36x24_BoxesPdfModel model{QStringLiteral("Яблоки"), DateTime::fromParts(2025, 9, 1),
                                            {{12.5, QStringLiteral("100234"), QStringLiteral("NAV-12"),
                                              QStringLiteral("12, Сад")}}};
    for (auto _ : state) {
        Code128_36x24_BoxesPdfView view(assets(), model);
        view.init();
        benchmark::DoNotOptimize(renderPdf(view.build(), QStringLiteral("label")));
    }
}
BENCHMARK(BM_LabelPage)->Unit(benchmark::kMillisecond);

void BM_A4Table50Rows(benchmark::State &state)
{
    for (auto _ : state) {
        PdfView view(assets());
        view.init();
        std::vector<TableRow> rows;
        for (int r = 0; r < 50; ++r) {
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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
