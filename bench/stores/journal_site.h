#pragma once
// The database of a site with a long history for the journal benchmarks: one
// shipment order with many shipments (every seventh still in work, every
// tenth waiting for its posting to be sent) and the session lists the
// journal reads, over a database file that can be made once and opened again
// by another process.

#include "data/repository/collections/wp_collections_repository_sqlite_impl.h"
#include "domain/model/registry/outcome_task_model.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "fake_time.h"
#include "memory_settings_repository.h"
#include "ui/page/journals/docs_outcome/docs_outcome_controller.h"
#include "unowned.h"

#include <memory>

namespace vm::test {

class JournalBenchSite final {
public:
    static constexpr qint64 kSite = 5;

    // Opens the file at `path`; with `seedShipments` > 0 it is made first
    // with that many shipments of one order.
    JournalBenchSite(const QString &path, int seedShipments)
    {
        settings->m_global.dataBasePath = path;
        repo = std::make_shared<WpCollectionsRepositorySqliteImpl>(*settings, &clock);
        repo->init();
        settingsStore = std::make_shared<SettingsStore>(SettingsStoreLinks{.repository = settings});
        docs = std::make_shared<WpDocsStore>(settingsStore, repo, test::unowned<const Clock>(clock));
        std::vector<DriverModel> drivers;
        for (int d = 0; d < 300; ++d)
            drivers.push_back(DriverModel{.id = 7000 + d, .driverfio = QStringLiteral("ИВАНОВ ИВАН %1").arg(d)});
        session.driverList.assign(drivers);
        ZskModel zsk;
        zsk.id = kSite;
        zsk.outcomeLockDate = DateTime::fromParts(2024, 1, 20);
        session.currentZsk.set(zsk);
        if (seedShipments > 0)
            seed(seedShipments);
        const QList<OutcomeTaskModel> orders = repo->getDocOutcomeTaskList();
        if (!orders.isEmpty())
            order = orders.front();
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

    FakeClock clock{DateTime::fromParts(2024, 6, 1, 12)};
    std::shared_ptr<MemorySettingsRepository> settings = std::make_shared<MemorySettingsRepository>();
    std::shared_ptr<WpCollectionsRepositorySqliteImpl> repo;
    std::shared_ptr<SettingsStore> settingsStore;
    std::shared_ptr<WpDocsStore> docs;
    OwnedJournalSession session;
    OutcomeTaskModel order;

private:
    void seed(int shipments)
    {
        OutcomeTaskModel task;
        task.docDate = DateTime::fromParts(2024, 1, 1);
        task.zskFromId = kSite;
        task.zskToId = 9;
        task.status = DocStatuses::inWork;
        task.id = repo->addDocOutcomeTask(task);
        QList<OutcomeModel> list;
        list.reserve(shipments);
        const DateTime start = DateTime::fromParts(2024, 1, 1, 8);
        for (int i = 0; i < shipments; ++i) {
            OutcomeModel m;
            m.taskLocalId = task.id;
            m.serverId = 500000 + i;
            m.status = i % 7 == 0 ? DocStatuses::inWork : DocStatuses::closed;
            m.docDate = start.addSeconds(qint64(i) * 60);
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
        repo->runInTransaction([&] {
            for (qint64 id = 1; id <= shipments; id += 10)
                repo->addModIntroduce(ModIntroduceModel{.docType = IDocumentType::outcome, .docLocalId = id,
                                                        .introduceDirection = true, .createTimestamp = clock.now()});
        });
    }
};

} // namespace vm::test
