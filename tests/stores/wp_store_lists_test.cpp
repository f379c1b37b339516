/*
 * Runs WpStore against a test database, persons file and settings, checking the lists it derives
 * and the orphan rows it deletes. Rows go in through the repository, reloadAll() turns them into
 * observable lists, the current point and site, and plan texts, and the tests read those back.
 * Settings changes reach the store only after settingsStore has re-read them, so that step comes
 * before the store call under test. The killGhosts tests delete parent documents with raw SQL and
 * then check which dependent rows survive.
 */
#include "domain/store/wp_store/wp_store.h"

#include "stores_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// The flags pick the derived list: formUnit with transport gives a transport, transport alone a
// trailer, fieldWork a field work machine.
TechModel tech(qint64 id, bool formUnit, bool transport, bool fieldWork = false)
{
    TechModel t;
    t.id = id;
    t.regnumb = QStringLiteral("A") + QString::number(id);
    t.formUnit = formUnit;
    t.isTransport = transport;
    t.isFieldWork = fieldWork;
    return t;
}

// agnId is derived from the site, so points of one site agree on it and a test can tell where a
// site's value came from: site 3 gives 103.
WeightZoneModel point(qint64 id, qint64 zskId, const char *zskName, bool lock = false)
{
    WeightZoneModel wp;
    wp.id = id;
    wp.name = QStringLiteral("wp") + QString::number(id);
    wp.zskId = zskId;
    wp.zskName = QString::fromUtf8(zskName);
    wp.agnId = 100 + zskId;
    wp.zskLock = lock;
    return wp;
}

// An empty dept is a case of its own: the plan text then has no parentheses.
HarvPlanModel plan(qint64 id, qint64 fieldId, const char *material, const char *dept)
{
    HarvPlanModel p;
    p.id = id;
    p.fieldId = fieldId;
    p.harvMaterialNameKs = QString::fromUtf8(material);
    p.deptName = QString::fromUtf8(dept);
    return p;
}

// Each test gets a new store whose lists stay unfilled until the test calls reloadAll(), so rows
// can be seeded first.
class WpStoreListsTest : public StoresTest {
protected:
    void SetUp() override
    {
        StoresTest::SetUp();
        WpStoreLinks links = storeLinks();
        store = std::make_shared<WpStore>(links);
    }

    // Keeps the order of the list, so comparing the result checks order as well as membership.
    template <typename T>
    static QList<qint64> ids(const ObsList<T> &list)
    {
        QList<qint64> result;
        for (const T &item : list.value())
            result.append(item.id);
        return result;
    }

    std::shared_ptr<WpStore> store;
};

TEST_F(WpStoreListsTest, reloadAll_fillsListsAndTheirDerivedForms)
{
    // Tech 4 is a form unit but no transport, so it belongs to none of the three derived lists and
    // shows up only in the total of four.
    repo->addTechlist({tech(1, true, true), tech(2, false, true), tech(3, false, false, true), tech(4, true, false)});
    // Points 12 and 13 share site 3, so three points must collapse into two sites. Only the point
    // of site 4 is locked.
    repo->addWPoints({point(12, 3, "ЗСК Север"), point(13, 3, "ЗСК Север"), point(14, 4, "ЗСК Юг", true)});
    // Plans 1 and 2 share field 50, which gives a joined field text. Plan 3 stands alone on field
    // 60 and has no department.
    repo->addHarvPlans({plan(1, 50, "Пшеница", "Отд. 1"), plan(2, 50, "Ячмень", "Отд. 2"), plan(3, 60, "Рожь", "")});
    persons->addPersonList({PersonModel{.id = 9, .name = QStringLiteral("Admin")}});
    // No point of site 3 is locked, so a blocked current site further down can only come from this
    // setting.
    settings.m_global.zskBlocked = true;
    settings.m_global.outcomeLockDate = DateTime::fromParts(2024, 5, 1);
    runVoid(settingsStore->realoadSettings({.all = true}));

    // The count starts before the reload, so 1 means a single notification in total, with no extra
    // call from subscribing.
    int told = 0;
    auto subscription = store->allTechList.subscribe([&](const auto &) { ++told; });
    store->reloadAll();

    EXPECT_EQ(told, 1);
    EXPECT_EQ(ids(store->allTechList).size(), 4);
    EXPECT_EQ(ids(store->transportList), (QList<qint64>{1}));
    EXPECT_EQ(ids(store->trailerList), (QList<qint64>{2}));
    EXPECT_EQ(ids(store->fieldWorkTechList), (QList<qint64>{3}));
    EXPECT_EQ(ids(store->personList), (QList<qint64>{9}));
    // The RFID lookup reads the same lists.
    EXPECT_EQ(store->transports().size(), 1u);
    EXPECT_EQ(store->trailers().front().id, 2);

    // The size is asserted because the indexed reads below need both sites. Sites come in the
    // order their points were added.
    ASSERT_EQ(store->zskList.size(), 2u);
    EXPECT_EQ(store->zskList.at(0).name, QString::fromUtf8("ЗСК Север"));
    EXPECT_EQ(store->zskList.at(0).agnId, 103);
    // In this list the flag follows the zskLock of the site's point, unlike the current site,
    // which takes it from the settings.
    EXPECT_TRUE(store->zskList.at(1).zskBlocked);

    ASSERT_TRUE(store->currentWp());
    EXPECT_EQ(store->currentWp()->id, 12);
    ASSERT_TRUE(store->currentZsk());
    EXPECT_EQ(store->currentZsk()->id, 3);
    EXPECT_EQ(store->currentZsk()->name, QString::fromUtf8("ЗСК Север"));
    // Blocked flag and lock dates are the ones the settings keep.
    EXPECT_TRUE(store->currentZsk()->zskBlocked);
    EXPECT_EQ(store->currentZsk()->outcomeLockDate, DateTime::fromParts(2024, 5, 1));

    // The key is the plan id. The department follows in parentheses, or is left out when empty, as
    // for plan 3.
    EXPECT_EQ(store->harvPlanTextMap().value(1), QString::fromUtf8("Пшеница (Отд. 1)"));
    EXPECT_EQ(store->harvPlanTextMap().value(3), QString::fromUtf8("Рожь"));
    // This map is keyed by plan id too, not by field id: looking up plan 2 gives the texts of both
    // plans on field 50, joined by a comma.
    EXPECT_EQ(store->harvPlanFieldTextMap().value(2), QString::fromUtf8("Пшеница (Отд. 1), Ячмень (Отд. 2)"));
    EXPECT_EQ(store->harvPlanFieldTextMap().value(3), QString::fromUtf8("Рожь"));
}

// The subscription is made after the first reload, so the count covers the second one, which finds
// identical rows. Suppressing a notification because the value is equal would break this.
TEST_F(WpStoreListsTest, reloadAll_ofAnUnchangedDatabase_stillTellsTheListeners)
{
    repo->addTechlist({tech(1, true, true)});
    store->reloadAll();
    int told = 0;
    auto subscription = store->transportList.subscribe([&](const auto &) { ++told; });
    store->reloadAll();
    EXPECT_EQ(told, 1);
}

// Pages re-read their selections when these are told, so a reload of the
// same rows must still be heard.
TEST_F(WpStoreListsTest, reloadAll_ofAnUnchangedDatabase_retellsThePointTheSiteAndThePlanTexts)
{
    repo->addWPoints({point(12, 3, "ЗСК Север")});
    repo->addHarvPlans({plan(1, 50, "Пшеница", "Отд. 1")});
    runVoid(settingsStore->realoadSettings({.all = true}));
    store->reloadAll();
    // Both must be set beforehand, otherwise the lines collected below would say "none" and prove
    // nothing about retelling.
    ASSERT_TRUE(store->currentWp() && store->currentZsk());

    // The four subscribers write into one list with a prefix each, so a missing or doubled
    // notification shows up as a wrong set of lines.
    QStringList told;
    auto wp = store->currentWp.subscribe([&](const std::optional<WeightZoneModel> &v) {
        told.append(QStringLiteral("point ") + (v ? QString::number(v->id) : QStringLiteral("none")));
    });
    auto zsk = store->currentZsk.subscribe([&](const std::optional<ZskModel> &v) {
        told.append(QStringLiteral("site ") + (v ? v->name : QStringLiteral("none")));
    });
    auto own = store->harvPlanTextMap.subscribe([&](const QHash<qint64, QString> &v) {
        told.append(QStringLiteral("plan ") + v.value(1));
    });
    auto field = store->harvPlanFieldTextMap.subscribe([&](const QHash<qint64, QString> &v) {
        told.append(QStringLiteral("field ") + v.value(1));
    });
    store->reloadAll();
    // Sorting takes the order of notifications out of the comparison. The expected list is
    // therefore alphabetical: field, plan, point, site.
    told.sort();
    EXPECT_EQ(told, (QStringList{QString::fromUtf8("field Пшеница (Отд. 1)"), QString::fromUtf8("plan Пшеница (Отд. 1)"),
                                 QStringLiteral("point 12"), QString::fromUtf8("site ЗСК Север")}));
}

// Goes through three states: no site, so one is built from the settings; a site with a real id,
// which is left alone; and a site with id -1, which counts as none and is replaced.
TEST_F(WpStoreListsTest, fixCurrentZsk_buildsTheSiteFromSettingsOnlyWhenThereIsNone)
{
    settings.m_global.zskId = 8;
    settings.m_global.harvLockDate = DateTime::fromParts(2024, 4, 1);
    runVoid(settingsStore->realoadSettings({.all = true}));

    store->fixCurrentZsk();
    ASSERT_TRUE(store->currentZsk());
    EXPECT_EQ(store->currentZsk()->id, 8);
    // No points were loaded, and the site built here has an id and lock dates but no name.
    EXPECT_TRUE(store->currentZsk()->name.isEmpty());
    EXPECT_EQ(store->currentZsk()->harvLockDate, DateTime::fromParts(2024, 4, 1));
    EXPECT_FALSE(store->currentZsk()->useLots);

    // Id 3 differs from the 8 in the settings, so an overwrite would be noticed.
    ZskModel known;
    known.id = 3;
    known.name = QStringLiteral("known");
    store->currentZsk.set(known);
    store->fixCurrentZsk();
    EXPECT_EQ(store->currentZsk()->id, 3);

    known.id = -1;
    store->currentZsk.set(known);
    store->fixCurrentZsk();
    EXPECT_EQ(store->currentZsk()->id, 8);
}

} // namespace
} // namespace vm::test

namespace vm::test {
namespace {

// Checks that drivers and parties created locally reach the lists, and that a party with a server
// id leaves the unsent list while staying in the full one.
TEST_F(WpStoreListsTest, documentsMadeHere_fillTheUnsentDriverAndPartyLists)
{
    NewDriverModel driver;
    driver.fio = QStringLiteral("Сидоров С.С.");
    const qint64 driverId = repo->addNewDriver(driver);
    NewPartyModel party;
    party.jurpersonId = 5;
    party.agnId = 6;
    party.fondId = 7;
    // Adding the same model twice makes two rows with ids of their own; they differ later only by
    // the server id.
    const qint64 sentParty = repo->addNewParty(party);
    const qint64 unsentParty = repo->addNewParty(party);
    // The stored row is read back so that the update carries its id. The dereference relies on the
    // party having just been added.
    NewPartyModel known = *repo->getNewParty(sentParty);
    known.serverId = 900;
    repo->updateNewParty(known);

    store->reloadAll();
    ASSERT_EQ(store->unsentNewDriverList.size(), 1u);
    EXPECT_EQ(store->unsentNewDriverList.at(0).id, driverId);
    EXPECT_EQ(store->unsentNewDriverList.at(0).driverfio, QString::fromUtf8("Сидоров С.С."));
    ASSERT_EQ(store->newPartyList.size(), 2u);
    // Both parties share these values, so the check holds whichever comes first. The -1 is what a
    // locally made party shows as its number.
    EXPECT_EQ(store->newPartyList.at(0).numb, -1);
    EXPECT_EQ(store->newPartyList.at(0).fond, 7);
    ASSERT_EQ(store->unsentNewPartyList.size(), 1u);
    EXPECT_EQ(store->unsentNewPartyList.at(0).id, unsentParty);
}

// Builds parents with dependants, removes some parents behind the repository's back, and expects
// killGhosts() to delete just the orphans. The second outcome and its certificate are the control
// pair.
TEST_F(WpStoreListsTest, killGhosts_removesWhatLostItsDocumentAndKeepsDeleteRecords)
{
    ProdIncomeModel receipt;
    // The new id is written back into the model because the dependants below refer to it.
    receipt.id = repo->addDocProdIncome(receipt);
    ProdincomeBoxModel box;
    box.parentLocalId = receipt.id;
    const qint64 boxId = repo->addDocProdincomeBox(box);
    // This record points at its document by type and local id together, not through parentLocalId.
    repo->addModIntroduce(ModIntroduceModel{.docType = IDocumentType::prodIncome, .docLocalId = receipt.id,
                                            .introduceDirection = true, .sendingTimestamp = clock.now(),
                                            .createTimestamp = clock.now()});
    OutcomeModel outcome;
    outcome.id = repo->addDocOutcome(outcome);
    const qint64 certificate = repo->addDocFgisMercury(FgisMercuryModel::emptyFor(outcome.id));
    OutcomeModel kept;
    kept.id = repo->addDocOutcome(kept);
    const qint64 keptCertificate = repo->addDocFgisMercury(FgisMercuryModel::emptyFor(kept.id));
    HreestrReisModel trip;
    trip.id = repo->addDocHreestrReis(trip);
    const qint64 group = repo->addDocHreestrConGroup(HreestrConGroupModel{.parentLocalId = trip.id, .typeId = 1});
    // Local id 555 is not a document made here. A delete record outlives its document, so a
    // missing document must not make it a ghost.
    raw().exec("INSERT INTO doc_mod_doc_delete (doc_type, doc_server_id, doc_local_id, create_timestamp) "
               "VALUES (13, 77, 555, 0)");

    // Documents lost as an older file without foreign keys would lose them.
    raw().exec("PRAGMA foreign_keys = OFF");
    raw().exec("DELETE FROM doc_new_prod_income WHERE id = ?", {receipt.id});
    raw().exec("DELETE FROM doc_new_outcome WHERE id = ?", {outcome.id});
    raw().exec("DELETE FROM doc_new_hreestr_reis WHERE id = ?", {trip.id});

    store->killGhosts();
    EXPECT_FALSE(repo->getDocProdincomeBox(boxId));
    EXPECT_FALSE(repo->getModIntroduceFromDoc(receipt.id, IDocumentType::prodIncome));
    EXPECT_FALSE(repo->getDocFgisMercury(certificate));
    EXPECT_TRUE(repo->getDocFgisMercury(keptCertificate));
    EXPECT_FALSE(repo->getDocHreestrConGroup(group));
    EXPECT_EQ(count("SELECT count(*) FROM doc_mod_doc_delete"), 1);
    // Nothing left to do the second time.
    store->killGhosts();
}

// Pairs a lost and a kept parent for movements and trips, so that removing too much fails as
// surely as removing too little. Tickets have a third case, with no parent at all.
TEST_F(WpStoreListsTest, killGhosts_removesBoxesTicketsAndUpdateRecordsOfLostDocuments_andKeepsDetachedTickets)
{
    InmoveModel movement;
    movement.serverId = 901;
    movement.id = repo->addDocInmove(movement);
    repo->updateDocInmove(movement, true);   // known to the server: an update record
    InmoveModel keptMovement;
    keptMovement.serverId = 902;
    keptMovement.id = repo->addDocInmove(keptMovement);
    repo->updateDocInmove(keptMovement, true);
    // Without this check, the later expectation that the update record is gone could pass because
    // it never existed.
    ASSERT_TRUE(repo->getModDocUpdateFromDoc(movement.id, IDocumentType::inmove));
    auto movementBox = [&](qint64 parent) {
        InmoveBoxModel box;
        box.parentLocalId = parent;
        box.boxNumber = 1;
        return repo->addDocInmoveBox(box);
    };
    const qint64 lostMovementBox = movementBox(movement.id);
    const qint64 keptMovementBox = movementBox(keptMovement.id);

    auto newTrip = [&] {
        HreestrReisModel trip;
        trip.createTimestamp = clock.now();
        return repo->addDocHreestrReis(trip);
    };
    const qint64 trip = newTrip();
    const qint64 keptTrip = newTrip();
    auto tripBox = [&](qint64 parent) {
        HreestrBoxModel box;
        box.parentLocalId = parent;
        box.number = 1;
        return repo->addDocHreestrBox(box);
    };
    const qint64 lostTripBox = tripBox(trip);
    auto ticketOf = [&](qint64 parent) {
        HreestrTicketModel t;
        t.parentLocalId = parent;
        t.talonNumb = 7;
        return repo->addOldDocHreestrTicket(t);
    };
    // One ticket names the trip deleted below, the other a trip that stays; a sweep that dropped
    // tickets wholesale would lose both.
    const qint64 lostTicket = ticketOf(trip);
    const qint64 keptTicket = ticketOf(keptTrip);
    const qint64 keptTripBox = tripBox(keptTrip);
    // A trip removed as the user removes one unknown to the server leaves
    // its ticket without trip.
    const qint64 removedTrip = newTrip();
    HreestrTicketModel ticket;
    ticket.parentLocalId = removedTrip;
    ticket.talonNumb = 5;
    const qint64 loneTicket = repo->addOldDocHreestrTicket(ticket);
    repo->removeDocHreestrReisList(QList<qint64>{removedTrip});
    // Confirms that the parent link is now empty rather than pointing to the removed trip. That
    // difference decides whether killGhosts() keeps the ticket.
    ASSERT_FALSE(repo->getDocHreestrTicket(loneTicket)->parentLocalId);

    // Needed before the raw deletes so that boxes, tickets and the update record keep naming
    // parents that no longer exist.
    raw().exec("PRAGMA foreign_keys = OFF");
    raw().exec("DELETE FROM doc_new_inmove WHERE id = ?", {movement.id});
    raw().exec("DELETE FROM doc_new_hreestr_reis WHERE id = ?", {trip});

    store->killGhosts();
    EXPECT_FALSE(repo->getDocInmoveBox(lostMovementBox));
    EXPECT_TRUE(repo->getDocInmoveBox(keptMovementBox));
    EXPECT_FALSE(repo->getDocHreestrBox(lostTripBox));
    EXPECT_TRUE(repo->getDocHreestrBox(keptTripBox));
    EXPECT_FALSE(repo->getModDocUpdateFromDoc(movement.id, IDocumentType::inmove));
    EXPECT_TRUE(repo->getModDocUpdateFromDoc(keptMovement.id, IDocumentType::inmove));
    // A ticket may stand without its trip, but not name one that is gone.
    EXPECT_TRUE(repo->getDocHreestrTicket(loneTicket));
    EXPECT_FALSE(repo->getDocHreestrTicket(lostTicket));
    EXPECT_TRUE(repo->getDocHreestrTicket(keptTicket));
}

} // namespace
} // namespace vm::test
