// The document download beyond shipments: receipts, movements and their
// boxes, the certificate records of shipments, and the re-spread of a
// parent's weight over downloaded parts whose weights changed.

#include "data/source/remote/network/ks/api_model_converter.h"
#include "domain/enums/periodicity.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_store.h"
#include "utils/json.h"

#include "stores_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vm::test {
namespace {

// A record of a list operation as the server sends it: every member of the
// operation's layout with a value of its form, then `members` over them.
Json serverRecord(const char *method, const char *recType, const Json &members)
{
    // The record starts as an object rather than a null value, so a kind with an empty layout
    // still gives an object that can carry the type mark and the caller's members.
    Json record = Json::object();
    for (const KsRecordMember &m : ApiModelConverter::recordLayout(QString::fromLatin1(method))) {
        // Members that are neither number nor text take this whole 1. The default also reaches
        // link members a test does not override, so a link that matters has to be given
        // explicitly.
        Json value = 1;
        if (m.type == KsRecordMember::Type::number) {
            // A floating 1.0 keeps the JSON value a real number and not an integer, so that a
            // number member has the form its layout declares.
            value = 1.0;
        } else if (m.type == KsRecordMember::Type::text) {
            // A text member gets a value its declared form can hold: a bare "x" where a date or a
            // whole number is expected would not be what such a member carries.
            switch (m.textForm) {
            case KsRecordMember::TextForm::calendarDate:
                value = "2024-05-10";
                break;
            case KsRecordMember::TextForm::dateTime:
                value = "2024-05-10T09:00:00";
                break;
            case KsRecordMember::TextForm::wholeNumber:
                value = "1";
                break;
            case KsRecordMember::TextForm::plain:
                value = "x";
                break;
            }
        }
        // The key is an underscore and the member's position in the layout, so position 4 becomes
        // "_4". This is why the tests below write members such as {"_4", "11"} by position.
        record["_" + std::to_string(m.position)] = value;
    }
    record["_"] = recType;
    // This comes last so that the caller's members win over the generated ones: {"_0", 7001}
    // replaces the placeholder 1, and a member the layout lacks is added.
    record.update(members);
    return record;
}

// Returns a copy of the first model with that server id, or nothing. A model never sent has no
// server id and so cannot match. The tests look rows up this way because they do not rely on the
// order in which the repository lists them.
template <typename Model>
std::optional<Model> withServerId(const QList<Model> &models, qint64 serverId)
{
    for (const Model &m : models) {
        if (m.serverId == serverId)
            return m;
    }
    return std::nullopt;
}

// Incremental runs (the last full one was an hour ago) that merge whatever
// the stand-in's lists hold.
class WpDocsDownloadTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        if (HasFatalFailure())
            return;
        // With a daily period and the last full run 3600 s ago, the full one is not due, so
        // docsBaseSynchronize() without an argument merges changes. Both values must be in place
        // before the settings are reloaded, or the store would go on with the earlier ones.
        settings.m_global.docsBaseFullSyncTimestamp = clock.now().addSeconds(-3600);
        settings.m_connection.docsBaseFullSyncPeriodicity = Periodicity::daily;
        runVoid(settingsStore->realoadSettings({.all = true}));
        // The server's clock runs two hours behind this computer's.
        server.store().now = [this] { return clock.now().toQDateTime(); };
        server.store().clockOffset = std::chrono::hours(-2);
    }

    // The since-time of a kind whose list was asked for at the local moment
    // `asked`: the server's clock then, less the second of its whole-second
    // times (the exchanges take no time on the test's clock).
    static DateTime sinceOnServer(const DateTime &asked) { return asked.addSeconds(-2 * 3600 - 1); }

    // Replaces the whole list of that operation. It stays in place until it is served again, so a
    // second download receives the same records, which several tests use to show that merging
    // twice adds nothing.
    void serve(const char *list, Json records) { server.store().value(QString::fromLatin1(list)) = std::move(records); }
    bool download()
    {
        // For runs that are expected to succeed: a failed one is reported with the loader's own
        // error text. A test that expects a failure calls docsBaseSynchronize directly, since this
        // helper would mark the test as failed.
        const bool ok = valueOf(run(store->docsBaseSynchronize()));
        if (!ok)
            ADD_FAILURE() << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
        return ok;
    }
};

TEST_F(WpDocsDownloadTest, receiptsMovementsAndTheirBoxes_mergeByServerId_withLinksMadeLocal)
{
    // The registries are stored before the run so that the links have something to resolve to:
    // server id 7301 must become ireestrId and 7302 must become dreestrId in the merged rows.
    IreestrModel movementRegistry;
    movementRegistry.serverId = 7301;
    const qint64 ireestrId = repo->addDocIreestr(movementRegistry);
    const qint64 dreestrId = repo->addDocDreestr(knownDriverRegistry(7302));

    // These helpers store a row as if an earlier download had brought it, with its server id set,
    // and return the local id. The boxes refer to their parent by that local id, while the served
    // records refer to it by server id.
    auto receipt = [&](qint64 serverId) {
        ProdIncomeModel m;
        m.serverId = serverId;
        return repo->addDocProdIncome(m);
    };
    auto receiptBox = [&](qint64 serverId, qint64 parent) {
        ProdincomeBoxModel m;
        m.serverId = serverId;
        m.parentLocalId = parent;
        m.number = 1;
        return repo->addDocProdincomeBox(m);
    };
    auto movement = [&](qint64 serverId) {
        InmoveModel m;
        m.serverId = serverId;
        return repo->addDocInmove(m);
    };
    auto movementBox = [&](qint64 serverId, qint64 parent) {
        InmoveBoxModel m;
        m.serverId = serverId;
        m.parentLocalId = parent;
        m.boxNumber = 1;
        return repo->addDocInmoveBox(m);
    };
    // The "kept" rows will get a "U" record and the "gone" ones a "D". Their local ids are
    // remembered, because an update has to keep the row and its id and not delete and insert it.
    const qint64 keptReceipt = receipt(7001);
    const qint64 goneReceipt = receipt(7002);
    const qint64 keptReceiptBox = receiptBox(7101, keptReceipt);
    // No served record mentions box 7102, nor movement box 7402 below. If they vanish, it can only
    // be because their parents were removed.
    const qint64 goneReceiptBox = receiptBox(7102, goneReceipt);
    const qint64 keptMovement = movement(7201);
    const qint64 goneMovement = movement(7202);
    const qint64 keptMovementBox = movementBox(7401, keptMovement);
    const qint64 goneMovementBox = movementBox(7402, goneMovement);

    // Links come as server ids: the registries', and the boxes' parents'
    // (one of them inserted in the same run).
    serve("get_prod_income_list",
          Json::array({serverRecord("get_prod_income_list", "U", {{"_0", 7001}, {"_4", "11"}, {"_33", 7301}}),
                       serverRecord("get_prod_income_list", "D", {{"_0", 7002}}),
                       serverRecord("get_prod_income_list", "I", {{"_0", 7003}, {"_4", "13"}, {"_32", 7302}})}));
    // Box 7103 names receipt 7003, which does not exist here until this very run inserts it. The
    // link can only be made local if receipts are merged before their boxes; movements and their
    // boxes depend on the same order.
    serve("get_prodincome_box_list",
          Json::array({serverRecord("get_prodincome_box_list", "U", {{"_0", 7101}, {"_1", 7001}, {"_2", 5}}),
                       serverRecord("get_prodincome_box_list", "I", {{"_0", 7103}, {"_1", 7003}, {"_2", 6}})}));
    serve("get_inmove_list",
          Json::array({serverRecord("get_inmove_list", "U", {{"_0", 7201}, {"_7", 21}, {"_32", 7302}}),
                       serverRecord("get_inmove_list", "D", {{"_0", 7202}}),
                       serverRecord("get_inmove_list", "I", {{"_0", 7203}, {"_7", 23}, {"_33", 7301}})}));
    serve("get_inmove_list_box",
          Json::array({serverRecord("get_inmove_list_box", "U", {{"_0", 7401}, {"_1", 7201}, {"_3", 8}}),
                       serverRecord("get_inmove_list_box", "I", {{"_0", 7403}, {"_1", 7203}, {"_3", 9}})}));
    // The receipt boxes' answer takes 5 s: each kind's time is when its own
    // request went, so what changed on the server meanwhile comes next time.
    server.on(QStringLiteral("get_prodincome_box_list"), [this](const Json &, CentralServerStandIn &s) {
        // The clock moves while the answer is being made, after the request has gone out. The
        // receipt boxes must therefore still record the time before the 5 s, and the kinds asked
        // for later the time after them.
        clock.advanceMs(5000);
        return StandInReply::json(Json{{"docs", s.store().value(QStringLiteral("get_prodincome_box_list"))}});
    });
    // Taken before the run, as the run itself moves the clock by 5 s. With the server two hours
    // behind, the expected since-time of the first kinds is first minus 7201 s.
    const DateTime first = clock.now();
    ASSERT_TRUE(download());

    const QList<ProdIncomeModel> receipts = repo->getDocProdIncomeList();
    EXPECT_EQ(receipts.size(), 2);
    const auto updatedReceipt = withServerId(receipts, 7001);
    const auto newReceipt = withServerId(receipts, 7003);
    ASSERT_TRUE(updatedReceipt && newReceipt);
    // The same local id proves an update in place, so rows that point to this receipt, such as its
    // box, stay attached.
    EXPECT_EQ(updatedReceipt->id, keptReceipt);
    EXPECT_EQ(updatedReceipt->docNum, 11);
    EXPECT_EQ(updatedReceipt->ireestrLocalId, ireestrId);
    EXPECT_EQ(newReceipt->docNum, 13);
    EXPECT_EQ(newReceipt->dreestrLocalId, dreestrId);
    EXPECT_FALSE(repo->getDocProdIncome(goneReceipt));
    EXPECT_FALSE(repo->getDocProdincomeBox(goneReceiptBox)) << "a removed receipt takes its boxes along";
    const QList<ProdincomeBoxModel> receiptBoxes = repo->getDocProdincomeBoxList();
    EXPECT_EQ(receiptBoxes.size(), 2);
    const auto updatedReceiptBox = withServerId(receiptBoxes, 7101);
    const auto newReceiptBox = withServerId(receiptBoxes, 7103);
    ASSERT_TRUE(updatedReceiptBox && newReceiptBox);
    EXPECT_EQ(updatedReceiptBox->id, keptReceiptBox);
    EXPECT_EQ(updatedReceiptBox->number, 5);
    EXPECT_EQ(updatedReceiptBox->parentLocalId, keptReceipt);
    // The record carried parent 7003, a server id; the stored row must hold the local id the
    // receipt was given a moment earlier in the same run.
    EXPECT_EQ(newReceiptBox->parentLocalId, newReceipt->id);

    const QList<InmoveModel> movements = repo->getDocInmoveList();
    EXPECT_EQ(movements.size(), 2);
    const auto updatedMovement = withServerId(movements, 7201);
    const auto newMovement = withServerId(movements, 7203);
    ASSERT_TRUE(updatedMovement && newMovement);
    EXPECT_EQ(updatedMovement->id, keptMovement);
    EXPECT_EQ(updatedMovement->docNum, 21);
    EXPECT_EQ(updatedMovement->dreestrLocalId, dreestrId);
    EXPECT_EQ(newMovement->docNum, 23);
    EXPECT_EQ(newMovement->ireestrLocalId, ireestrId);
    EXPECT_FALSE(repo->getDocInmove(goneMovement));
    EXPECT_FALSE(repo->getDocInmoveBox(goneMovementBox)) << "a removed movement takes its boxes along";
    const QList<InmoveBoxModel> movementBoxes = repo->getDocInmoveBoxList();
    EXPECT_EQ(movementBoxes.size(), 2);
    const auto updatedMovementBox = withServerId(movementBoxes, 7401);
    const auto newMovementBox = withServerId(movementBoxes, 7403);
    ASSERT_TRUE(updatedMovementBox && newMovementBox);
    EXPECT_EQ(updatedMovementBox->id, keptMovementBox);
    EXPECT_EQ(updatedMovementBox->boxNumber, 8);
    EXPECT_EQ(newMovementBox->parentLocalId, newMovement->id);

    // A reference and not a copy: the checks after the second run read the new times through it.
    const GlobalSettingsModel &g = settings.global();
    EXPECT_EQ(g.docsBaseProdIncomeSyncTimestamp, sinceOnServer(first));
    EXPECT_EQ(g.docsBaseProdincomeBoxSyncTimestamp, sinceOnServer(first));
    // Movements are requested after the slow receipt boxes' answer, so their time is 5 s later.
    // Using first here would mean one time for the whole run; using the later time for the receipt
    // boxes would skip what changed while they were being answered.
    EXPECT_EQ(g.docsBaseInmoveSyncTimestamp, sinceOnServer(first.addSeconds(5)));
    EXPECT_EQ(g.docsBaseInmoveBoxSyncTimestamp, sinceOnServer(first.addSeconds(5)));

    // A kind that fails keeps its time and is asked for the same changes again.
    clock.advanceMs(60000);
    // The clock stands at first + 5 s + 60 s here. The slow handler is still installed, so the
    // second run also takes 5 s between the receipt boxes and the movements.
    const DateTime second = clock.now();
    server.on(QStringLiteral("get_inmove_list_box"), [](const Json &, CentralServerStandIn &) {
        return StandInReply::failure(500, -20100, QStringLiteral("down"));
    });
    // The run as a whole reports failure, yet the kinds finished before the failing one keep their
    // new times, as the next checks show.
    EXPECT_FALSE(valueOf(run(store->docsBaseSynchronize())));
    EXPECT_EQ(g.docsBaseProdIncomeSyncTimestamp, sinceOnServer(second));
    EXPECT_EQ(g.docsBaseProdincomeBoxSyncTimestamp, sinceOnServer(second));
    EXPECT_EQ(g.docsBaseInmoveSyncTimestamp, sinceOnServer(second.addSeconds(5)));
    // Still the time of the first run. Had it moved to the second, the changes this failed request
    // did not deliver would never be asked for again.
    EXPECT_EQ(g.docsBaseInmoveBoxSyncTimestamp, sinceOnServer(first.addSeconds(5)));
    EXPECT_LT(store->docsLoader().docBaseSyncProgress(), 0);
    // The same records again change nothing: an "I" of a known server id replaces.
    EXPECT_EQ(repo->getDocProdIncomeList().size(), 2);
    EXPECT_EQ(repo->getDocProdincomeBoxList().size(), 2);
    EXPECT_EQ(repo->getDocInmoveList().size(), 2);
    EXPECT_EQ(withServerId(repo->getDocProdIncomeList(), 7003)->id, newReceipt->id);
}

TEST_F(WpDocsDownloadTest, certificateRecords_areMergedByTheirShipmentsServerId)
{
    // A certificate record has no id of its own in these lists: its "_0" is the shipment's server
    // id. So each case needs a shipment here with a known one.
    auto shipment = [&](qint64 number, qint64 serverId) {
        OutcomeModel m = closedShipment(number);
        m.serverId = serverId;
        m.sendingTimestamp = clock.now();
        return repo->addDocOutcome(m);
    };
    const qint64 fresh = shipment(1, 9101);
    const qint64 changed = shipment(2, 9102);
    const qint64 cancelled = shipment(3, 9103);
    const qint64 untouched = shipment(4, 9104);
    // This certificate starts as accepted, so that the "_7" of 1 in its update has a visible
    // effect: it must become completed. The emptyFor argument is the shipment's local id.
    FgisMercuryModel held = FgisMercuryModel::emptyFor(changed);
    held.vsdUuid = QStringLiteral("u-2");
    held.vsdStatus = FgisMercVsdStatuses::accepted;
    const qint64 changedCertificate = repo->addDocFgisMercury(held);
    const qint64 cancelledCertificate = repo->addDocFgisMercury(FgisMercuryModel::emptyFor(cancelled));
    const qint64 untouchedCertificate = repo->addDocFgisMercury(FgisMercuryModel::emptyFor(untouched));

    // The last one names a shipment this site does not have.
    serve("get_vsd_list_v2", Json::parse(R"([
        {"_0": 9101, "_1": 1, "_2": "u-1", "_3": "10.05.2024 09:30:00", "_7": 0, "_": "I"},
        {"_0": 9102, "_1": 1, "_2": "u-2", "_7": 1, "_": "U"},
        {"_0": 9103, "_": "D"},
        {"_0": 9999, "_2": "u-9", "_": "I"}])"));
    ASSERT_TRUE(download());

    // Three were held; the "D" for 9103 removes one, the "I" for 9101 adds one, and the record for
    // the unknown shipment 9999 adds nothing and does not fail the run: 3 - 1 + 1 = 3.
    EXPECT_EQ(repo->getDocFgisMercuryList().size(), 3);
    const std::optional<FgisMercuryModel> added = repo->getDocFgisMercuryFromOutcome(fresh);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->vsdUuid, QStringLiteral("u-1"));
    EXPECT_EQ(added->vsdStatus, FgisMercVsdStatuses::accepted);
    EXPECT_EQ(added->regionalizationStatus, FgisMercRStatuses::allowed);
    // The certificate date comes day first, "10.05.2024 09:30:00", unlike the year-first dates
    // serverRecord makes, and has to be read as 10 May and not 5 October.
    EXPECT_EQ(added->vsdDocDate, DateTime::fromParts(2024, 5, 10, 9, 30));
    const std::optional<FgisMercuryModel> repaid = repo->getDocFgisMercuryFromOutcome(changed);
    ASSERT_TRUE(repaid);
    EXPECT_EQ(repaid->id, changedCertificate);
    EXPECT_EQ(repaid->vsdStatus, FgisMercVsdStatuses::completed);
    EXPECT_FALSE(repo->getDocFgisMercury(cancelledCertificate));
    // Nothing in the list mentions shipment 9104. In an incremental run absence means no change;
    // only a "D" record removes a certificate.
    EXPECT_TRUE(repo->getDocFgisMercury(untouchedCertificate));
    EXPECT_EQ(settings.global().docsBaseVsdSyncTimestamp, sinceOnServer(clock.now()));

    // One record per shipment: the same list again replaces, never adds.
    ASSERT_TRUE(download());
    EXPECT_EQ(repo->getDocFgisMercuryList().size(), 3);
    EXPECT_EQ(repo->getDocFgisMercuryFromOutcome(fresh)->id, added->id);
}

// A driver registry made on another point comes without a legal person, which
// a row here needs: it takes the one this weighing point's registries take,
// and the registries after it in the list are taken too.
TEST_F(WpDocsDownloadTest, driverRegistryMadeOnAnotherPoint_takesTheLegalPersonOfThisPointsRegistries)
{
    // The current weighing point is changed on a copy and set again as a whole. The value 5 is
    // what both registries must end up with.
    WeightZoneModel wp = *store->currentWp.value();
    wp.jurpersonId = 5;
    store->currentWp.set(wp);
    serve("get_driver_reestr_list",
          Json::array({serverRecord("get_driver_reestr_list", "I", {{"_0", 7501}, {"_4", 31}}),
                       serverRecord("get_driver_reestr_list", "I", {{"_0", 7502}, {"_4", 32}})}));
    ASSERT_TRUE(download());
    for (const qint64 serverId : {7501, 7502}) {
        SCOPED_TRACE(serverId);
        const QList<DreestrModel> registries = repo->getDocDreestrList(std::nullopt);
        const auto registry = withServerId(registries, serverId);
        ASSERT_TRUE(registry);
        EXPECT_EQ(registry->jurpersonId, 5);
    }
}

// A driver registry made on another point whose server record comes without
// a legal person, this point having none to give it, is named with the field
// it lacks, in Russian.
TEST_F(WpDocsDownloadTest, aRecordWithoutAFieldARowNeeds_isNamedWithThatFieldInRussian)
{
    WeightZoneModel wp = *store->currentWp.value();
    // Zero stands for no legal person here. The missing value must lead to a refusal, not to a
    // registry stored with legal person 0.
    wp.jurpersonId = 0;
    store->currentWp.set(wp);
    serve("get_driver_reestr_list", Json::array({serverRecord("get_driver_reestr_list", "I", {{"_0", 7601}, {"_4", 31}})}));
    EXPECT_FALSE(valueOf(run(store->docsBaseSynchronize())));
    const QStringList unstored = store->docsLoader().unstoredRecords();
    // A fatal check, because the lines below index the first element and must not run on an empty
    // list.
    ASSERT_EQ(unstored.size(), 1) << qPrintable(unstored.join(u'\n'));
    // The start and the end of the message are checked separately, which leaves the text between
    // them free to change. The start must carry the server id, the end the field's Russian name.
    EXPECT_TRUE(unstored[0].startsWith(QString::fromUtf8("Запись сервера с кодом 7601 (вид документа 6")))
        << qPrintable(unstored[0]);
    EXPECT_TRUE(unstored[0].endsWith(QString::fromUtf8(" не сохранена: не заполнено поле «юридическое лицо»")))
        << qPrintable(unstored[0]);
    EXPECT_FALSE(withServerId(repo->getDocDreestrList(std::nullopt), 7601));
}

// Of each kind the download takes (and of the certificate records), the
// server's list holds a record this computer cannot store (the database
// refuses it) and one it can: the one is named, in the synchronisation log
// and in what the welcome page lists, the other is taken; the kind stays
// due, so the next download, the refusal gone, takes the first too.
TEST_F(WpDocsDownloadTest, aRecordThatCannotBeStored_isNamedAndTheRestOfItsListIsTaken)
{
    signInAsAdministrator();
    struct Kind {
        const char *list;
        const char *table;
        IDocumentType kind;
    };
    const Kind kinds[] = {
        {"get_hreestr_list_v2", "doc_new_hreestr", IDocumentType::hreestr},
        {"get_ireestr_list_v2", "doc_ireestr", IDocumentType::ireestr},
        {"get_driver_reestr_list", "doc_new_dreestr", IDocumentType::dreestr},
        {"get_outcome_task_list_v2", "doc_outcome_task", IDocumentType::outcomeTask},
        {"get_prod_income_list", "doc_new_prod_income", IDocumentType::prodIncome},
        {"get_prodincome_box_list", "doc_prodincome_boxes", IDocumentType::prodincomeBox},
        {"get_inmove_list", "doc_new_inmove", IDocumentType::inmove},
        {"get_inmove_list_box", "doc_inmove_boxes", IDocumentType::inmoveBox},
        {"get_outcome_list", "doc_new_outcome", IDocumentType::outcome},
        {"get_harv_party_list", "doc_new_hreestr_reis", IDocumentType::hreestrReis},
        {"get_harv_ticket_list", "doc_new_hreestr_ticket", IDocumentType::hreestrTicket},
        {"get_harv_con_group_list", "doc_hreestr_con_groups", IDocumentType::hreestrConGroup},
        {"get_harv_box_list", "doc_hreestr_boxes", IDocumentType::hreestrBox},
    };
    WeightZoneModel wp = *store->currentWp.value();
    wp.jurpersonId = 5;
    store->currentWp.set(wp);
    // The counter is raised before use, so the 13 kinds get refused ids 9601 to 9613 and taken ids
    // 10601 to 10613. The ranges do not meet, so a message about one kind cannot be mistaken for
    // another's.
    qint64 refused = 9600;
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.list);
        ++refused;
        const qint64 taken = refused + 1000;
        // The refused record stands first, so the other one is taken only if the merge goes on
        // after a failure.
        serve(k.list, Json::array({serverRecord(k.list, "I", {{"_0", refused}}),
                                   serverRecord(k.list, "I", {{"_0", taken}})}));
        // The trigger makes SQLite itself refuse one insert. ABORT undoes the failing statement
        // and leaves an open transaction usable, so the rest of the list can still be stored. The
        // trigger's name is the same for each kind, so it has to be dropped before the next turn.
        raw().exec(std::string("CREATE TRIGGER refuse_one BEFORE INSERT ON ") + k.table
                   + " WHEN NEW.server_id = " + std::to_string(refused)
                   + " BEGIN SELECT RAISE(ABORT, 'refused here'); END");
        // Remembering the log's length limits the search to what this run writes. Without it the
        // "refused here" of an earlier kind would satisfy the check.
        const qsizetype logBefore = store->admLog().size();
        clock.advanceMs(1000);
        EXPECT_FALSE(valueOf(run(store->docsBaseSynchronize())));
        EXPECT_TRUE(repo->documentWithServerId(k.kind, taken));
        EXPECT_FALSE(repo->documentWithServerId(k.kind, refused));
        // Written in lower case and compared without case, since the words may open a sentence or
        // stand inside one.
        const QString named = QString::fromUtf8("запись сервера с кодом %1").arg(refused);
        const QString log = store->admLog().mid(logBefore).join(u'\n');
        EXPECT_TRUE(log.contains(named, Qt::CaseInsensitive)) << qPrintable(log);
        EXPECT_TRUE(log.contains(QStringLiteral("refused here"))) << qPrintable(log);
        const QStringList unstored = store->docsLoader().unstoredRecords();
        ASSERT_EQ(unstored.size(), 1) << qPrintable(unstored.join(u'\n'));
        EXPECT_TRUE(unstored[0].contains(named, Qt::CaseInsensitive)) << qPrintable(unstored[0]);

        raw().exec("DROP TRIGGER refuse_one");
        clock.advanceMs(1000);
        // The list is unchanged and still holds both records. The refused one is now inserted, the
        // other merged again, and the list of unstored records must be empty after a run that
        // stored everything.
        EXPECT_TRUE(download());
        EXPECT_TRUE(repo->documentWithServerId(k.kind, refused));
        EXPECT_TRUE(store->docsLoader().unstoredRecords().isEmpty());
        // Emptied so that the next kind's run meets its own two records and not these again.
        serve(k.list, Json::array());
    }

    // The certificate records, which hang on their shipments.
    SCOPED_TRACE("get_vsd_list_v2");
    const auto shipment = [&](qint64 number, qint64 serverId) {
        OutcomeModel m = closedShipment(number);
        m.serverId = serverId;
        m.sendingTimestamp = clock.now();
        return repo->addDocOutcome(m);
    };
    const qint64 refusedShipment = shipment(81, 9801);
    const qint64 takenShipment = shipment(82, 9802);
    serve("get_vsd_list_v2", Json::parse(R"([
        {"_0": 9801, "_1": 1, "_2": "u-refused", "_7": 0, "_": "I"},
        {"_0": 9802, "_1": 1, "_2": "u-taken", "_7": 0, "_": "I"}])"));
    // The trigger picks the row by its uuid, as the record's "_0" names the shipment and not the
    // certificate.
    raw().exec("CREATE TRIGGER refuse_one BEFORE INSERT ON doc_fgis_mercury WHEN NEW.vsd_uuid = 'u-refused' "
               "BEGIN SELECT RAISE(ABORT, 'refused here'); END");
    const qsizetype logBefore = store->admLog().size();
    clock.advanceMs(1000);
    EXPECT_FALSE(valueOf(run(store->docsBaseSynchronize())));
    EXPECT_TRUE(repo->getDocFgisMercuryFromOutcome(takenShipment));
    EXPECT_FALSE(repo->getDocFgisMercuryFromOutcome(refusedShipment));
    // The wording differs from that of the documents: the code given is the shipment's server id,
    // 9801, which is how such a record is identified.
    const QString named = QString::fromUtf8("запись сервера о сертификате отгрузки с кодом 9801");
    const QString log = store->admLog().mid(logBefore).join(u'\n');
    EXPECT_TRUE(log.contains(named, Qt::CaseInsensitive)) << qPrintable(log);
    ASSERT_EQ(store->docsLoader().unstoredRecords().size(), 1);
    EXPECT_TRUE(store->docsLoader().unstoredRecords()[0].contains(named, Qt::CaseInsensitive));
    raw().exec("DROP TRIGGER refuse_one");
    clock.advanceMs(1000);
    EXPECT_TRUE(download());
    EXPECT_TRUE(repo->getDocFgisMercuryFromOutcome(refusedShipment));
}

// The parts whose stored weights are their parent's weight spread over them:
// a download that changes a part's weights spreads the parent again when the
// part kind's setting says so, otherwise the downloaded weights stay.
struct RecalculateCase {
    // Becomes the last part of the generated test's name, so it must be unique among the cases and
    // hold only characters GoogleTest accepts in a name.
    const char *name;
    bool receiptBoxes;   // prodIncomeBoxRecalculate
    bool tripBoxes;      // ppuBoxRecalculate
    bool groups;         // ppuConGroupRecalculate
};

// Takes the incremental set-up and the helpers of the download tests and adds one combination of
// the three settings to each run.
class DownloadRecalculateTest : public WpDocsDownloadTest, public testing::WithParamInterface<RecalculateCase> {};

template <typename Model>
QList<Model> byServerId(QList<Model> parts)
{
    // Sorts its own copy, so callers may pass a repository's result directly. The expected weights
    // are compared by position, the larger share first, which needs an order the repository is not
    // asked for.
    std::sort(parts.begin(), parts.end(), [](const Model &a, const Model &b) { return a.serverId < b.serverId; });
    return parts;
}

TEST_P(DownloadRecalculateTest, changedPartWeights_areSpreadAgainOnlyUnderTheirSetting)
{
    const RecalculateCase &c = GetParam();
    settings.m_docs.prodIncomeBoxRecalculate = c.receiptBoxes;
    settings.m_docs.ppuBoxRecalculate = c.tripBoxes;
    settings.m_docs.ppuConGroupRecalculate = c.groups;
    runVoid(settingsStore->realoadSettings({.all = true}));
    // One package type of no weight of its own: a spread follows the parts'
    // fill percents (boxes) or counts (groups) alone.
    repo->addPackageTypes({PackageTypeModel{.id = 4, .shortName = QStringLiteral("К"), .height = 1, .width = 1,
                                            .length = 1, .weight = 0}});

    ProdIncomeModel receipt;
    receipt.serverId = 5001;
    // The figures are chosen to divide evenly, so exact comparison works: a net of 1000 for the
    // receipt and for the first trip, and 30000 - 10000 = 20000 for the second trip, which is
    // given no net of its own.
    receipt.netto = 1000;
    const qint64 receiptId = repo->addDocProdIncome(receipt);
    HreestrReisModel boxTrip;
    boxTrip.serverId = 6001;
    boxTrip.netto = 1000;
    boxTrip.createTimestamp = clock.now();
    const qint64 boxTripId = repo->addDocHreestrReis(boxTrip);
    HreestrReisModel groupTrip;
    groupTrip.serverId = 6002;
    groupTrip.brutto = 30000;
    groupTrip.tara = 10000;
    groupTrip.createTimestamp = clock.now();
    const qint64 groupTripId = repo->addDocHreestrReis(groupTrip);
    // The parts are added without weights; adding them locally spreads the parent's weight. Two
    // boxes of 100 percent share 1000 as 500 each, two groups of 10 share 20000 as 10000 each. The
    // assertions below confirm this starting point whatever the settings of the case.
    for (qint64 n = 1; n <= 2; ++n) {
        ProdincomeBoxModel receiptBox;
        receiptBox.serverId = 5100 + n;
        receiptBox.parentLocalId = receiptId;
        receiptBox.number = n;
        receiptBox.typeId = 4;
        receiptBox.percent = 100;
        repo->addDocProdincomeBox(receiptBox);
        HreestrBoxModel tripBox;
        tripBox.serverId = 6100 + n;
        tripBox.parentLocalId = boxTripId;
        tripBox.number = n;
        tripBox.typeId = 4;
        tripBox.percent = 100;
        repo->addDocHreestrBox(tripBox);
        HreestrConGroupModel group;
        group.serverId = 6200 + n;
        group.parentLocalId = groupTripId;
        group.fieldId = 1;
        group.typeId = 4;
        group.count = 10;
        repo->addDocHreestrConGroup(group);
    }
    ASSERT_EQ(byServerId(repo->getDocProdincomeBoxListFromReis(receiptId))[0].weight, 500);
    ASSERT_EQ(byServerId(repo->getDocHreestrConGroupListFromReis(groupTripId))[0].netto, 10000);
    // What the local spreads wrote for the server is not this test's matter.
    QList<qint64> updates;
    // The queue of updates is emptied so that the counts at the end show the download's own
    // records and not those of the additions above.
    for (const ModDocUpdateModel &r : repo->getModDocUpdateList())
        updates.append(r.id);
    repo->removeModDocUpdateList(updates);

    // The server changed the first part's share (3:1) and every weight.
    auto box = [](const char *list, qint64 serverId, qint64 parent, qint64 number, qint64 percent) {
        // Both boxes come with a weight of 300, which is neither the 500 stored now nor the 750 or
        // 250 a new spread gives, so the result shows plainly which of the two wrote it. The
        // parent is given by its server id.
        return serverRecord(list, "U", {{"_0", serverId}, {"_1", parent}, {"_2", number}, {"_4", 300.0}, {"_5", 4},
                                        {"_6", percent}});
    };
    serve("get_prodincome_box_list", Json::array({box("get_prodincome_box_list", 5101, 5001, 1, 300),
                                                  box("get_prodincome_box_list", 5102, 5001, 2, 100)}));
    serve("get_harv_box_list",
          Json::array({box("get_harv_box_list", 6101, 6001, 1, 300), box("get_harv_box_list", 6102, 6001, 2, 100)}));
    auto group = [](qint64 serverId, qint64 count) {
        // The counts become 30 and 10 while both weights are 3000, again a value that neither the
        // old spread nor a new one would produce.
        return serverRecord("get_harv_con_group_list", "U",
                            {{"_0", serverId}, {"_1", 6002}, {"_2", 1}, {"_5", 4}, {"_6", count}, {"_7", 3000.0},
                             {"_8", 3000.0}});
    };
    serve("get_harv_con_group_list", Json::array({group(6201, 30), group(6202, 10)}));
    ASSERT_TRUE(download());

    auto weights = [](const auto &parts) {
        QList<std::optional<double>> w;
        for (const auto &p : byServerId(parts))
            w.append(p.weight);
        return w;
    };
    using Weights = QList<std::optional<double>>;
    // The net of 1000 by the new percents: 1000 * 300 / 400 = 750 and 1000 * 100 / 400 = 250. The
    // downloaded percents are therefore used even where the downloaded weights are replaced.
    const Weights spread{750.0, 250.0};
    const Weights downloaded{300.0, 300.0};
    EXPECT_EQ(weights(repo->getDocProdincomeBoxListFromReis(receiptId)), c.receiptBoxes ? spread : downloaded);
    EXPECT_EQ(weights(repo->getDocHreestrBoxListFromReis(boxTripId)), c.tripBoxes ? spread : downloaded);
    // The groups share the trip's net 20000 by their counts.
    for (const HreestrConGroupModel &g : byServerId(repo->getDocHreestrConGroupListFromReis(groupTripId))) {
        SCOPED_TRACE(*g.serverId);
        // 20000 * 30 / 40 = 15000 for the first group and 20000 * 10 / 40 = 5000 for the second.
        // Gross equals net here because the package type weighs nothing.
        const double share = g.count == 30 ? 15000.0 : 5000.0;
        EXPECT_EQ(g.netto, c.groups ? share : 3000.0);
        EXPECT_EQ(g.brutto, c.groups ? share : 3000.0);
    }
    // A spread part goes to the server again as an update; a kept one does not.
    auto updated = [&](IDocumentType kind) {
        const QList<ModDocUpdateModel> records = repo->getModDocUpdateList();
        return std::count_if(records.cbegin(), records.cend(), [&](const ModDocUpdateModel &r) { return r.docType == kind; });
    };
    // Both parts are counted, as the new spread changes the weight of each. Without the setting
    // there must be none: sending back what has just been downloaded would be needless traffic.
    EXPECT_EQ(updated(IDocumentType::prodincomeBox), c.receiptBoxes ? 2 : 0);
    EXPECT_EQ(updated(IDocumentType::hreestrBox), c.tripBoxes ? 2 : 0);
    EXPECT_EQ(updated(IDocumentType::hreestrConGroup), c.groups ? 2 : 0);
}

// Each setting is tried alone, so that one switch acting on another kind's parts would show, and
// then with none and with all of them.
INSTANTIATE_TEST_SUITE_P(
    Settings, DownloadRecalculateTest,
    testing::Values(
        //             name                 receipt boxes  trip boxes  groups
        RecalculateCase{"none",              false,         false,      false},
        RecalculateCase{"receiptBoxesOnly",  true,          false,      false},
        RecalculateCase{"tripBoxesOnly",     false,         true,       false},
        RecalculateCase{"groupsOnly",        false,         false,      true},
        RecalculateCase{"all",               true,          true,       true}),
    [](const testing::TestParamInfo<RecalculateCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace vm::test
