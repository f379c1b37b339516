// Opening the shipment journal over 100 000 shipments of one order (the read,
// the list decoration with the pending records, the rows, the sort and the
// first page) beside the plain read of the same rows, in one run.

#include "journal_site.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <stdexcept>

namespace {

using namespace vm;

constexpr int kShipments = 100000;

struct JournalFixture {
    QTemporaryDir dir;
    std::unique_ptr<test::JournalBenchSite> site;

    JournalFixture()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        site = std::make_unique<test::JournalBenchSite>(dir.filePath(QStringLiteral("bench.sqlite")), kShipments);
    }
};

test::JournalBenchSite &fixture()
{
    static JournalFixture f;
    return *f.site;
}

void BM_ShipmentJournalPlainRead100k(benchmark::State &state)
{
    test::JournalBenchSite &f = fixture();
    for (auto _ : state) {
        const QList<OutcomeModel> list = f.repo->getDocOutcomeListFromRno(f.order.id);
        if (list.size() != kShipments)
            state.SkipWithError("not every shipment was read");
        benchmark::DoNotOptimize(list.constData());
    }
    state.SetItemsProcessed(state.iterations() * kShipments);
}

void BM_ShipmentJournalOpen100k(benchmark::State &state)
{
    test::JournalBenchSite &f = fixture();
    for (auto _ : state) {
        DocsOutcomeController journal(f.links(), f.order);
        journal.table.controller.attach(vw::TableShape{.actionColumn = true, .numberColumn = true});
        journal.table.controller.setMaxRowPerPage(50);
        journal.reload();
        const auto [first, count] = journal.table.controller.pageRange(0);
        if (journal.table.controller.rows().size() != std::size_t(kShipments) || count != 50)
            state.SkipWithError("the journal did not list every shipment on pages of 50");
        // The first page's texts, as the table paints them.
        qsizetype letters = 0;
        for (std::size_t r = first; r < first + count; ++r) {
            const vw::TableRow &row = journal.table.controller.filteredRow(r);
            for (std::size_t c = 0; c < row.elements.size(); ++c)
                letters += row.textAt(c).size();
        }
        benchmark::DoNotOptimize(letters);
    }
    state.SetItemsProcessed(state.iterations() * kShipments);
}

BENCHMARK(BM_ShipmentJournalPlainRead100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShipmentJournalOpen100k)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
