#include "domain/store/store_error.h"
#include "domain/store/wp_docs_inmove_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"

#include "stores_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

class WpDocsInmoveStoreTest : public StoresTest {
protected:
    void SetUp() override
    {
        StoresTest::SetUp();
        runVoid(settingsStore->realoadSettings({.all = true}));
        addDreestrNumbering();
        DriverModel driver;
        driver.id = 13;
        driver.driverfio = QString::fromUtf8("Петров П.П.");
        repo->addDrivers({driver});
        WeightZoneModel wp;
        wp.id = 12;
        wp.zskId = 3;
        wp.jurpersonId = 5;
        repo->addWPoints({wp});

        WpStoreLinks links = storeLinks();
        wpStore = std::make_shared<WpStore>(links);
        wpStore->reloadAll();
        sys = std::make_shared<WpSysStore>(collections(), ks, nullptr, sharedClock());
        sys->reload();
        store = std::make_unique<WpDocsInmoveStore>(collections(), wpStore, sys, settingsStore);

        IreestrModel journal;
        journal.zskId = 3;
        journal.wshiftId = 2;
        journal.docDate = DateTime::fromParts(2024, 5, 9);
        journalId = repo->addDocIreestr(journal);
    }

    // A movement or receipt of the journal, of a driver of the references or one made here.
    template <typename Model>
    Model ofJournal(std::optional<qint64> driverId, std::optional<qint64> driverLocalId) const
    {
        Model m;
        m.ireestrLocalId = journalId;
        m.driverId = driverId;
        m.driverLocalId = driverLocalId;
        return m;
    }
    qint64 addInmove(std::optional<qint64> driverId, std::optional<qint64> driverLocalId = std::nullopt)
    {
        return repo->addDocInmove(ofJournal<InmoveModel>(driverId, driverLocalId));
    }
    qint64 addReceipt(std::optional<qint64> driverId, std::optional<qint64> driverLocalId = std::nullopt)
    {
        return repo->addDocProdIncome(ofJournal<ProdIncomeModel>(driverId, driverLocalId));
    }

    std::shared_ptr<WpStore> wpStore;
    std::shared_ptr<WpSysStore> sys;
    std::unique_ptr<WpDocsInmoveStore> store;
    qint64 journalId = -1;
};

TEST_F(WpDocsInmoveStoreTest, documentsJoinTheRegistryOfTheirDriverMadeOnceForTheJournal)
{
    store->serIreestr(repo->getDocIreestr(journalId));
    EXPECT_TRUE(store->dreestrItemsList.empty());

    const qint64 first = addInmove(13);
    store->addInmove(first);
    ASSERT_EQ(store->dreestrItemsList.size(), 1u);
    const DreestrInmoveItemInfo row = store->dreestrItemsList.at(0);
    EXPECT_EQ(row.driverName, QString::fromUtf8("Петров П.П."));
    EXPECT_EQ(row.driverId, 13);
    ASSERT_TRUE(row.inmoveDocTemplate);
    EXPECT_EQ(row.inmoveDocTemplate->id, first);

    const DreestrModel registry = *repo->getDocDreestr(row.dreestrId);
    EXPECT_EQ(registry.docType, kDreestrKind);
    EXPECT_EQ(registry.docNum, 500);
    EXPECT_EQ(registry.reestrType, DreestrTypes::inmove);
    EXPECT_EQ(DocStatuses(registry.status), DocStatuses::closed);
    EXPECT_EQ(registry.docDate, DateTime::fromParts(2024, 5, 9));
    EXPECT_EQ(registry.jurpersonId, 5);
    EXPECT_EQ(registry.zskId, 3);
    EXPECT_EQ(registry.createTimestamp, clock.now()) << "made by the movement's close";
    // The number is used: the next registry gets the next one.
    EXPECT_EQ(sys->getCheckedNextNum(numbering_kind::dreestr()), 501);
    ASSERT_TRUE(repo->getModInmoveSetDreestrFromDoc(first));
    EXPECT_EQ(repo->getModInmoveSetDreestrFromDoc(first)->dreestrLocalId, row.dreestrId);

    // A receipt of the same driver joins the same registry.
    const qint64 receipt = addReceipt(13);
    store->addProdIncome(receipt);
    ASSERT_EQ(store->dreestrItemsList.size(), 1u);
    EXPECT_EQ(store->dreestrItemsList.at(0).prodIncomeDocTemplate->id, receipt);

    // A driver made here gets a registry of its own.
    store->addInmove(addInmove(std::nullopt, 4));
    ASSERT_EQ(store->dreestrItemsList.size(), 2u);
    EXPECT_EQ(store->dreestrItemsList.at(1).driverLocalId, 4);
    EXPECT_TRUE(store->dreestrItemsList.at(1).driverName.isEmpty());
    EXPECT_EQ(repo->getDocDreestr(store->dreestrItemsList.at(1).dreestrId)->docNum, 501);

    // A receipt of a driver without a registry yet makes one, stamped with the
    // moment of the receipt's close.
    clock.advanceMs(90 * 1000);
    store->addProdIncome(addReceipt(std::nullopt, 7));
    ASSERT_EQ(store->dreestrItemsList.size(), 3u);
    const DreestrModel ofReceipt = *repo->getDocDreestr(store->dreestrItemsList.at(2).dreestrId);
    EXPECT_EQ(ofReceipt.createTimestamp, clock.now());
}

// The rows are the registries the documents name. Registries and documents
// of an earlier journal are stored first, so that no document of this one
// shares its id with its registry: a row keyed by a document's own id would
// send the next document of its driver to another registry or to none.
TEST_F(WpDocsInmoveStoreTest, theNextDocumentsOfADriverJoinTheRegistryTheFirstNamed_whateverTheDocumentsIds)
{
    IreestrModel earlierJournal;
    earlierJournal.zskId = 3;
    earlierJournal.wshiftId = 2;
    earlierJournal.docDate = DateTime::fromParts(2024, 5, 8);
    const qint64 earlier = repo->addDocIreestr(earlierJournal);
    store->serIreestr(repo->getDocIreestr(earlier));
    // Registries 1 to 3, movements 1 to 5 and receipt 1 are the earlier journal's.
    const auto ofEarlier = [&](auto m, qint64 driver) {
        m.ireestrLocalId = earlier;
        m.driverId = driver;
        return m;
    };
    for (const qint64 driver : {21, 22, 23, 21, 21})
        store->addInmove(repo->addDocInmove(ofEarlier(InmoveModel{}, driver)));
    store->addProdIncome(repo->addDocProdIncome(ofEarlier(ProdIncomeModel{}, 22)));
    EXPECT_EQ(store->dreestrItemsList.size(), 3u);

    store->serIreestr(repo->getDocIreestr(journalId));
    ASSERT_TRUE(store->dreestrItemsList.empty());
    const qint64 firstMove = addInmove(13);
    store->addInmove(firstMove);
    const qint64 registry = repo->getModInmoveSetDreestrFromDoc(firstMove)->dreestrLocalId.value_or(-1);
    ASSERT_NE(registry, firstMove) << "the fixture must keep the two ids apart";

    const qint64 otherMove = addInmove(std::nullopt, 4);
    store->addInmove(otherMove);
    const qint64 otherRegistry = repo->getModInmoveSetDreestrFromDoc(otherMove)->dreestrLocalId.value_or(-1);
    ASSERT_NE(otherRegistry, registry);
    ASSERT_NE(otherRegistry, otherMove);

    // Driver 13's next movement and receipt, and the local driver's receipt.
    const qint64 secondMove = addInmove(13);
    store->addInmove(secondMove);
    const qint64 receipt = addReceipt(13);
    store->addProdIncome(receipt);
    const qint64 otherReceipt = addReceipt(std::nullopt, 4);
    store->addProdIncome(otherReceipt);
    EXPECT_EQ(repo->getModInmoveSetDreestrFromDoc(secondMove)->dreestrLocalId, registry);
    EXPECT_EQ(repo->getModProdIncomeSetDreestrFromDoc(receipt)->dreestrLocalId, registry);
    EXPECT_EQ(repo->getModProdIncomeSetDreestrFromDoc(otherReceipt)->dreestrLocalId, otherRegistry);

    ASSERT_EQ(store->dreestrItemsList.size(), 2u) << "no registry was made twice";
    const DreestrInmoveItemInfo first = store->dreestrItemsList.at(0);
    const DreestrInmoveItemInfo second = store->dreestrItemsList.at(1);
    EXPECT_EQ(first.dreestrId, registry);
    EXPECT_EQ(first.driverId, 13);
    ASSERT_TRUE(first.inmoveDocTemplate && first.prodIncomeDocTemplate);
    EXPECT_EQ(first.inmoveDocTemplate->id, secondMove) << "the latest movement of the registry";
    EXPECT_EQ(first.prodIncomeDocTemplate->id, receipt);
    EXPECT_EQ(second.dreestrId, otherRegistry);
    EXPECT_EQ(second.driverLocalId, 4);
    ASSERT_TRUE(second.prodIncomeDocTemplate);
    EXPECT_EQ(second.prodIncomeDocTemplate->id, otherReceipt);
    EXPECT_EQ(sys->getCheckedNextNum(numbering_kind::dreestr()), 505) << "five registries in all";
}

TEST_F(WpDocsInmoveStoreTest, withoutAJournal_noRegistryIsMadeAndTheListIsEmpty)
{
    store->serIreestr(std::nullopt);
    const qint64 inmove = addInmove(13);
    try {
        store->addInmove(inmove);
        ADD_FAILURE() << "a registry was made without a journal";
    } catch (const StoreError &e) {
        EXPECT_EQ(e.message(), WpDocsInmoveStore::noJournalMessage());
    }
    EXPECT_TRUE(store->dreestrItemsList.empty());
    // A document that no longer exists is left alone.
    store->serIreestr(repo->getDocIreestr(journalId));
    store->addInmove(9999);
    EXPECT_TRUE(store->dreestrItemsList.empty());
}

} // namespace
} // namespace vm::test
