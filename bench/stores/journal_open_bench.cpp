// Opening the shipment journal over 100 000 shipments of one order (the read,
// the list decoration with the pending records, the rows, the sort and the
// first page) beside the plain read of the same rows, in one run.

#include "data/repository/collections/wp_collections_repository_sqlite_impl.h"
#include "domain/model/registry/outcome_task_model.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "fake_time.h"
#include "memory_settings_repository.h"
#include "ui/page/browser/components/docs_outcome/docs_outcome_controller.h"
#include "unowned.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace {

using namespace vm;

constexpr int kShipments = 100000;
constexpr qint64 kSite = 5;

struct JournalFixture {
    QTemporaryDir dir;
    test::FakeClock clock{DateTime::fromParts(2024, 6, 1, 12)};
    std::shared_ptr<test::MemorySettingsRepository> settings = std::make_shared<test::MemorySettingsRepository>();
    std::shared_ptr<WpCollectionsRepositorySqliteImpl> repo;
    std::shared_ptr<SettingsStore> settingsStore;
    std::shared_ptr<WpDocsStore> docs;
    OwnedJournalSession session;
    OutcomeTaskModel order;

    JournalFixture()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        settings->m_global.dataBasePath = dir.filePath(QStringLiteral("bench.sqlite"));
        repo = std::make_shared<WpCollectionsRepositorySqliteImpl>(*settings, &clock);
        repo->init();
        SettingsStoreLinks links;
        links.repository = settings;
        settingsStore = std::make_shared<SettingsStore>(links);
        docs = std::make_shared<WpDocsStore>(settingsStore, repo, test::unowned<const Clock>(clock));
        order.docDate = DateTime::fromParts(2024, 1, 1);
        order.zskFromId = kSite;
        order.zskToId = 9;
        order.status = DocStatuses::inWork;
        order.id = repo->addDocOutcomeTask(order);
        std::vector<DriverModel> drivers;
        for (int d = 0; d < 300; ++d)
            drivers.push_back(DriverModel{.id = 7000 + d, .driverfio = QStringLiteral("ИВАНОВ ИВАН %1").arg(d)});
        session.driverList.assign(drivers);
        ZskModel zsk;
        zsk.id = kSite;
        zsk.outcomeLockDate = DateTime::fromParts(2024, 1, 20);
        session.currentZsk.set(zsk);

        QList<OutcomeModel> list;
        const DateTime start = DateTime::fromParts(2024, 1, 1, 8);
        for (int i = 0; i < kShipments; ++i) {
            OutcomeModel m;
            m.taskLocalId = order.id;
            m.serverId = 500000 + i;
            m.status = i % 7 == 0 ? DocStatuses::inWork : DocStatuses::closed;
            m.docDate = start.addSeconds(i * 60);
            m.docPref = QStringLiteral("ОТГ");
            m.docNum = i + 1;
            m.ttnNumber = QStringLiteral("ТТН-%1").arg(i);
            m.zskFromId = kSite;
            m.zskToId = 9;
            m.driverId = 7000 + i % 300;
            m.brutto = 38000 + i % 1000;
            m.tara = 14000 + i % 300;
            m.netto = *m.brutto - *m.tara;
            list.append(m);
        }
        repo->addDocOutcomeList(list);
        // Every tenth shipment waits for its posting to be sent.
        repo->runInTransaction([&] {
            for (qint64 id = 1; id <= kShipments; id += 10)
                repo->addModIntroduce(ModIntroduceModel{.docType = IDocumentType::outcome, .docLocalId = id,
                                                        .introduceDirection = true, .createTimestamp = clock.now()});
        });
    }

    OutcomeJournalLinks links()
    {
        OutcomeJournalLinks l;
        l.session = session.view();
        l.docs = docs;
        l.settings = settingsStore;
        l.clock = test::unowned<const Clock>(clock);
        l.zskId = kSite;
        return l;
    }
};

JournalFixture &fixture()
{
    static JournalFixture f;
    return f;
}

void BM_ShipmentJournalPlainRead100k(benchmark::State &state)
{
    JournalFixture &f = fixture();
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
    JournalFixture &f = fixture();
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
