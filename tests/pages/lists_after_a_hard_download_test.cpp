// The lists of the browser over real stores on a temporary database file and
// the stand-in server: a list read before a hard download of the documents
// still opens what it lists afterwards.

#include "stores/stores_test_support.h"

#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_sys_store.h"
#include "ui/page/journals/docs_outcome/docs_outcome_controller.h"
#include "ui/page/journals/docs_outcome_task_list/docs_outcome_task_list_controller.h"
#include "ui/page/journals/journal/journal_session.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

class ListsAfterAHardDownloadTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        server.store().now = [this] { return clock.now().toQDateTime(); };
        docs = std::make_shared<WpDocsStore>(settingsStore, collections(), sharedClock());
        sys = std::make_shared<WpSysStore>(collections(), ks, nullptr, sharedClock());
    }
    void download(bool hard)
    {
        clock.advanceMs(1000);
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(hard, hard))))
            << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
    }

    std::shared_ptr<WpDocsStore> docs;
    std::shared_ptr<WpSysStore> sys;
};

// The orders list shows the order with its shipment; a hard download runs
// while the list stays on the screen; its row then opens the order's
// journal with that shipment, not an empty one.
TEST_F(ListsAfterAHardDownloadTest, theOrdersListReadBeforeAHardDownload_opensTheOrderWithItsShipments)
{
    const qint64 order = repo->addDocOutcomeTask(shipmentOrder());
    OutcomeModel shipment = closedShipment(81);
    shipment.taskLocalId = order;
    shipment.zskFromId = 3;
    repo->addDocOutcome(shipment);
    ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    ASSERT_EQ(repo->getSendingShortQueue().size(), 0);
    ASSERT_NO_FATAL_FAILURE(download(false));

    std::vector<std::pair<std::optional<OutcomeTaskModel>, std::optional<qint64>>> opened;
    journal::RegistryListLinks<OutcomeTaskModel> listLinks;
    listLinks.session = JournalSession::of(*store);
    listLinks.docs = docs;
    listLinks.zskId = 3;
    listLinks.openInSection = [&](std::optional<OutcomeTaskModel> m, std::optional<qint64> id) {
        opened.emplace_back(m, id);
    };
    DocsOutcomeTaskListController list(listLinks, OutcomeTaskListKind::kDefaultSort);
    list.getData();
    ASSERT_EQ(list.items.size(), 1u);

    ASSERT_NO_FATAL_FAILURE(download(true));

    list.onRowTap(list.items.at(0));
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_TRUE(opened[0].first);
    EXPECT_TRUE(repo->getDocOutcomeTask(opened[0].first->id)) << "the row opens an order that is there";
    OutcomeJournalLinks journalLinks;
    journalLinks.session = JournalSession::of(*store);
    journalLinks.docs = docs;
    journalLinks.numbers = sys;
    journalLinks.settings = settingsStore;
    journalLinks.clock = sharedClock();
    journalLinks.zskId = 3;
    DocsOutcomeController journal(journalLinks, *opened[0].first);
    runVoid(journal.reload());
    ASSERT_EQ(journal.rows().size(), 1u) << "the order's journal lists its shipment";
    EXPECT_EQ(journal.rows().front().first.docNum, 81);
    list.close();
}

} // namespace
} // namespace vm::test
