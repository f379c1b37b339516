// Registry documents: removal of a trip with its parts, the reads by driver
// registry with pending set-registry records applied, driver registry ids
// never given twice, and the timestamps and filters of
// the registries.

#include "documents_test_support.h"

namespace vm::test {
namespace {

// Most tests here build documents through the repository, change one thing, and read the result
// back through the repository, the raw tables or the send queues. State that the tests need in an
// exact stored form, such as server ids, set-registry records and odd numbers, is put in by
// giveServerId or plain SQL. Where a queue is checked, clearQueues comes after the setup, so that
// only the operation under test shows. The parameterized fixture further down reuses the same
// helpers and adds three registries of its own for each case.
class RegistryDocumentsTest : public DocumentsTest {
protected:
    // Site and legal person are filled because a registry lacking either is refused with
    // NullValueError. Tests that read by type or date must pass their own, since the defaults give
    // the same harvest type and day each time.
    qint64 addRegistry(DreestrTypes type = DreestrTypes::harvest, DateTime date = DateTime::fromParts(2024, 5, 1))
    {
        DreestrModel m{};
        m.zskId = 1;
        m.jurpersonId = 2;
        m.reestrType = type;
        m.docDate = date;
        return repo->addDocDreestr(m);
    }
    qint64 addTrip(std::optional<qint64> dreestrLocalId = std::nullopt)
    {
        HreestrReisModel m{};
        m.dreestrLocalId = dreestrLocalId;
        return repo->addDocHreestrReis(m);
    }
    // Keeps the order of the models, so comparing the result with a list checks the sort order of
    // a read as well as its contents.
    template <class Model>
    static QList<qint64> ids(const QList<Model> &models)
    {
        QList<qint64> out;
        for (const auto &m : models)
            out.append(m.id);
        return out;
    }
};

// A trip deleted outright leaves its tickets without a trip, sent again as
// such, and takes its boxes and container groups (those the server knows
// marked with delete records of their own); a trip only marked keeps them.
TEST_F(RegistryDocumentsTest, tripRemoval_detachesTicketsAndRemovesBoxesAndGroups)
{
    const qint64 trip = addTrip();
    HreestrTicketModel t{};
    t.parentLocalId = trip;
    // These fields are filled so that their clearing can be seen: left empty here, the nullopt
    // checks after the removal would pass even if nothing had been cleared.
    t.fieldId = 4;
    t.bunkerFill = 0.5;
    t.snote = QStringLiteral("поле 4");
    const qint64 ticket = repo->addOldDocHreestrTicket(t);
    const qint64 localBox = repo->addDocHreestrBox(HreestrBoxModel{.parentLocalId = trip, .number = 1});
    const qint64 knownBox = repo->addDocHreestrBox(HreestrBoxModel{.parentLocalId = trip, .number = 2});
    const qint64 group = repo->addDocHreestrConGroup(HreestrConGroupModel{.parentLocalId = trip, .typeId = 1});
    // Only this box gets a server id, so one removal goes through both paths: localBox disappears
    // from the table, knownBox stays with signDel set and gains a delete record.
    giveServerId("doc_hreestr_boxes", knownBox, 61);
    clearQueues();

    repo->removeDocHreestrReisList(QList<qint64>{trip});

    EXPECT_FALSE(repo->getDocHreestrReis(trip));
    const HreestrTicketModel detached = *repo->getDocHreestrTicket(ticket);
    EXPECT_EQ(detached.parentLocalId, std::nullopt);
    EXPECT_EQ(detached.fieldId, std::nullopt);
    EXPECT_EQ(detached.bunkerFill, std::nullopt);
    EXPECT_EQ(detached.snote, std::nullopt);
    // Passing nullopt asks for the tickets that have no trip, which is where the detached one must
    // now turn up.
    EXPECT_EQ(ids(repo->getDocHreestrTicketListFromReis(std::nullopt)), QList<qint64>{ticket});
    EXPECT_FALSE(repo->getDocHreestrBox(localBox));
    EXPECT_TRUE(repo->getDocHreestrBox(knownBox)->signDel);
    EXPECT_EQ(deleteRecords(23, knownBox), 1);
    EXPECT_FALSE(repo->getDocHreestrConGroup(group));
    // The ticket is queued first, then the delete record under its own id, not the box's. The
    // trip, the local box and the group leave no entry, as they had no server id.
    EXPECT_EQ(shortQueue(), (std::vector<QueueEntry>{{8, ticket}, {16, count("SELECT id FROM doc_mod_doc_delete")}}));
}

// The server id is what switches the removal from deleting to marking. The trip row stays, its
// ticket still points to it, and the one queue entry comes from the removal itself, not from the
// ticket.
TEST_F(RegistryDocumentsTest, serverKnownTripRemoval_marksItAndKeepsItsParts)
{
    const qint64 trip = addTrip();
    HreestrTicketModel t{};
    t.parentLocalId = trip;
    const qint64 ticket = repo->addOldDocHreestrTicket(t);
    giveServerId("doc_new_hreestr_reis", trip, 90);
    clearQueues();

    repo->removeDocHreestrReisList(QList<qint64>{trip});

    EXPECT_TRUE(repo->getDocHreestrReis(trip)->signDel);
    EXPECT_EQ(repo->getDocHreestrTicket(ticket)->parentLocalId, trip);
    EXPECT_EQ(deleteRecords(7, trip), 1);
    EXPECT_EQ(shortQueue().size(), 1u);
}

// Deleting the newest driver registry and adding another, one by one or as a
// download adds them: the new one takes an id never given before, whether or
// not a document still names the removed one, so the old trips stay out of it
// and a page still holding the removed one finds it gone.
TEST_F(RegistryDocumentsTest, newRegistryAfterDeletingTheNewest_takesAnIdNeverGivenBefore)
{
    // All four rounds share one database, so registries and trips of earlier rounds remain. Each
    // check therefore compares with the ids of its own round instead of fixed numbers.
    for (const bool named : {true, false}) {
        for (const bool download : {false, true}) {
            SCOPED_TRACE(testing::Message() << (named ? "named by a trip" : "named by nothing")
                                            << (download ? ", downloaded" : ", added"));
            // This registry stays in the table below the one removed. With ids 1 and 2, deleting 2
            // and taking the highest remaining id plus one would give 2 again, which is the reuse
            // the test rules out.
            addRegistry();
            const qint64 newest = addRegistry();
            // A copy read before the removal stands for the page that still holds the registry.
            DreestrModel held = *repo->getDocDreestr(newest);
            const qint64 trip = addTrip(named ? std::optional(newest) : std::nullopt);
            repo->removeDocDreestrList(QList<qint64>{newest});

            qint64 next = 0;
            if (download) {
                // The new id is found again through the server id, which is built from newest to
                // differ in each round: 9002 when newest is 2. If no row matches, next stays 0 and
                // the comparison with newest fails.
                repo->addDocDreestrList({DreestrModel{.serverId = 9000 + newest, .zskId = 1, .jurpersonId = 2}});
                for (const DreestrModel &m : repo->getDocDreestrList(std::nullopt))
                    if (m.serverId == 9000 + newest)
                        next = m.id;
            } else {
                next = addRegistry();
            }

            EXPECT_GT(next, newest);
            // With a reused id, the trip that still names the removed registry would be listed
            // under the new one.
            EXPECT_TRUE(repo->getDocHreestrReisListFromDreestrAsMod(next).isEmpty());
            EXPECT_EQ(repo->getDocHreestrReis(trip)->dreestrLocalId, named ? std::optional(newest) : std::nullopt);
            EXPECT_EQ(rows("doc_new_dreestr", "id = ?", {newest}), 0);
            held.docNum = 777;
            // The stale copy must be refused, not written to some row; the check after it makes
            // sure that its number 777 did not land on the successor.
            EXPECT_THROW(repo->updateDocDreestr(held), DocumentGoneError);
            EXPECT_NE(repo->getDocDreestr(next)->docNum, 777);
        }
    }
}

// The six cases of the reads by driver registry: x is read, y and z others.
enum class Attached { x, none, z };
// Here none means that no record is inserted, while empty means a record whose registry is null.
// The two are separate cases.
enum class Record { none, x, y, empty };

struct AsModCase {
    const char *name;
    Attached attached;
    Record record;
    bool listed;
};

// GoogleTest finds this overload by the type's namespace and prints the case name in its output
// instead of the raw bytes of the struct.
void PrintTo(const AsModCase &c, std::ostream *os) { *os << c.name; }

class AsModReadTest : public RegistryDocumentsTest, public ::testing::WithParamInterface<AsModCase> {
protected:
    void SetUp() override
    {
        RegistryDocumentsTest::SetUp();
        x = addRegistry(DreestrTypes::inmove);
        y = addRegistry(DreestrTypes::inmove);
        z = addRegistry(DreestrTypes::inmove);
    }
    // The cases are built before any registry exists, so they name registries by enum, and the
    // real ids are filled in here once SetUp has added them.
    std::optional<qint64> attachedTo(Attached a) const
    {
        return a == Attached::x ? std::optional(x) : a == Attached::z ? std::optional(z) : std::nullopt;
    }
    // Both none and empty would give null here; the caller skips the insert for none, so a null is
    // written only for empty.
    db::DbValue recordRegistry(Record r) const
    {
        return r == Record::x ? db::DbValue(x) : r == Record::y ? db::DbValue(y) : db::DbValue();
    }
    qint64 x = 0, y = 0, z = 0;
};

// A record naming x lists a document only if it has no stored link: one attached to z stays out. A
// record takes a document attached to x off the list only when it names another registry; an empty
// one changes nothing. The movement and the receipt get the same link and record, so one expected
// flag serves both.
TEST_P(AsModReadTest, movementsAndReceiptsOfARegistry)
{
    const AsModCase c = GetParam();
    InmoveModel inmove{};
    inmove.dreestrLocalId = attachedTo(c.attached);
    const qint64 movement = repo->addDocInmove(inmove);
    ProdIncomeModel income{};
    income.dreestrLocalId = attachedTo(c.attached);
    const qint64 receipt = repo->addDocProdIncome(income);
    if (c.record != Record::none) {
        raw().exec("INSERT INTO doc_mod_inmove_set_dreestr (doc_local_id, dreestr_local_id, create_timestamp) "
                   "VALUES (?, ?, 0)",
                   {movement, recordRegistry(c.record)});
        raw().exec("INSERT INTO doc_mod_prod_income_set_dreestr (doc_local_id, dreestr_local_id, create_timestamp) "
                   "VALUES (?, ?, 0)",
                   {receipt, recordRegistry(c.record)});
    }

    const QList<InmoveModel> movements = repo->getDocInmoveListFromDreestrAsMod(x);
    const QList<ProdIncomeModel> receipts = repo->getDocProdIncomeListFromDreestrAsMod(x);

    EXPECT_EQ(ids(movements), c.listed ? QList<qint64>{movement} : QList<qint64>{});
    EXPECT_EQ(ids(receipts), c.listed ? QList<qint64>{receipt} : QList<qint64>{});
    // A listed movement must carry x even when its row does not: unattached with a record naming
    // x, it reads as x here and as nullopt from getDocInmove below.
    for (const auto &m : movements)
        EXPECT_EQ(m.dreestrLocalId, x);
    // The table keeps the stored link until the server accepts the change.
    EXPECT_EQ(repo->getDocInmove(movement)->dreestrLocalId, attachedTo(c.attached));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, AsModReadTest, ::testing::Values(
    AsModCase{"attached to x, no record", Attached::x, Record::none, true},
    AsModCase{"unattached, record names x", Attached::none, Record::x, true},
    AsModCase{"attached to x, record names y", Attached::x, Record::y, false},
    AsModCase{"attached to x, record names none", Attached::x, Record::empty, true},
    AsModCase{"unattached, no record", Attached::none, Record::none, false},
    AsModCase{"attached to z, record names x", Attached::z, Record::x, false}));
// clang-format on

// A trip's latest record gives both of its registry values, an empty one
// included: unlike a movement's, a record naming no registry detaches it.
TEST_F(RegistryDocumentsTest, tripsOfADriverRegistry_latestRecordDecides)
{
    const qint64 d = addRegistry();
    const qint64 other = addRegistry();
    const qint64 own = addTrip(d);
    const qint64 movedAway = addTrip(d);
    const qint64 detached = addTrip(d);
    const qint64 attachedHere = addTrip();
    const qint64 unattached = addTrip();
    // Every record gets timestamp 0, so the latest can only be told by the order of insertion, and
    // the order of the calls below matters.
    const auto record = [&](qint64 trip, db::DbValue registry) {
        raw().exec("INSERT INTO doc_mod_hreestrreis_set_dreestr (hreestr_reis_local_id, dreestr_local_id, timestamp) "
                   "VALUES (?, ?, 0)",
                   {trip, registry});
    };
    record(movedAway, d);   // an older record, overridden by the latest
    record(movedAway, other);
    record(detached, db::DbValue());
    // The reverse of movedAway: the record naming d comes last, so this trip is in although its
    // own row names no registry.
    record(attachedHere, other);
    record(attachedHere, d);

    EXPECT_EQ(ids(repo->getDocHreestrReisListFromDreestrAsMod(d)), (QList<qint64>{own, attachedHere}));
    Q_UNUSED(unattached);
}

TEST_F(RegistryDocumentsTest, driverRegistryList_byTypeOrAll_byDate)
{
    // Added in the order 4, 2, 3 May, so a list sorted by id would not match the order by date
    // expected below.
    const qint64 later = addRegistry(DreestrTypes::harvest, DateTime::fromParts(2024, 5, 4));
    const qint64 movements = addRegistry(DreestrTypes::inmove, DateTime::fromParts(2024, 5, 2));
    const qint64 earlier = addRegistry(DreestrTypes::harvest, DateTime::fromParts(2024, 5, 3));
    // Type 5 takes this registry out of the harvest filter, yet the unfiltered list still holds it
    // and it reads back as harvest.
    raw().exec("UPDATE doc_new_dreestr SET reestr_type = 5 WHERE id = ?", {later});

    // The filter is on the stored number; a number of no type reads as type 0.
    EXPECT_EQ(ids(repo->getDocDreestrList()), QList<qint64>{earlier});
    EXPECT_EQ(ids(repo->getDocDreestrList(DreestrTypes::inmove)), QList<qint64>{movements});
    EXPECT_EQ(ids(repo->getDocDreestrList(std::nullopt)), (QList<qint64>{movements, earlier, later}));
    EXPECT_EQ(repo->getDocDreestr(later)->reestrType, DreestrTypes::harvest);
}

// What a row cannot be without is named in the words a person reads.
TEST_F(RegistryDocumentsTest, aDriverRegistryWithoutASiteOrALegalPerson_namesTheFieldItLacksInRussian)
{
    struct Case {
        DreestrModel registry;
        const char *text;
    };
    const Case cases[] = {
        {DreestrModel{.jurpersonId = 2}, "не заполнено поле «ЗСК»"},
        {DreestrModel{.zskId = 1}, "не заполнено поле «юридическое лицо»"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Caught by hand because the message is checked too. ADD_FAILURE does not end the test, so
        // the second case runs even if the first registry was stored.
        try {
            repo->addDocDreestr(c.registry);
            ADD_FAILURE() << "stored";
        } catch (const NullValueError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.text));
        }
    }
    EXPECT_EQ(rows("doc_new_dreestr"), 0);
}

TEST_F(RegistryDocumentsTest, driverRegistryWithoutSite_isRefusedBeforeAnyWrite)
{
    EXPECT_THROW(repo->addDocDreestr(DreestrModel{.jurpersonId = 2}), NullValueError);
    // The first registry of the list is complete and only the second lacks its legal person, so
    // the zero rows below show that one bad entry keeps the good one out as well.
    EXPECT_THROW(repo->addDocDreestrList({DreestrModel{.zskId = 1, .jurpersonId = 2}, DreestrModel{.zskId = 1}}),
                 NullValueError);
    EXPECT_EQ(rows("doc_new_dreestr"), 0);
}

// Registries are stamped a minute back when added; an update stamps now or
// keeps the sender's time; a movement registry never keeps its lock.
TEST_F(RegistryDocumentsTest, registryTimestampsAndWhatIsNotKept)
{
    const qint64 hreestr = repo->addDocHreestr(HreestrModel{});
    // The lock and the creation time are set on purpose, to show that neither comes back from the
    // stored registry.
    const qint64 ireestr = repo->addDocIreestr(IreestrModel{.locked = true, .createTimestamp = clock.now()});
    EXPECT_EQ(repo->getDocHreestr(hreestr)->changeTimestamp, clock.now().addSeconds(-60));
    const IreestrModel stored = *repo->getDocIreestr(ireestr);
    EXPECT_EQ(stored.changeTimestamp, clock.now().addSeconds(-60));
    EXPECT_FALSE(stored.locked);
    EXPECT_EQ(stored.createTimestamp, std::nullopt);

    const DateTime senderTime = DateTime::fromParts(2024, 5, 9, 7);
    IreestrModel sent = stored;
    sent.changeTimestamp = senderTime;
    repo->updateDocIreestr(sent, false, {.fromChangeTimestamp = true});
    EXPECT_EQ(repo->getDocIreestr(ireestr)->changeTimestamp, senderTime);
    // With no time in the model the same option falls back to the present moment, without the
    // minute taken off when adding.
    sent.changeTimestamp = std::nullopt;
    repo->updateDocIreestr(sent, false, {.fromChangeTimestamp = true});
    EXPECT_EQ(repo->getDocIreestr(ireestr)->changeTimestamp, clock.now());

    raw().exec("UPDATE doc_new_hreestr SET locked = 2 WHERE id = ?", {hreestr});
    EXPECT_FALSE(repo->getDocHreestr(hreestr)->locked);   // only a stored 1 locks
}

TEST_F(RegistryDocumentsTest, movementsAndReceiptsOfAMovementRegistryOrOfNone)
{
    const qint64 registry = repo->addDocIreestr(IreestrModel{});
    InmoveModel in{};
    in.ireestrLocalId = registry;
    const qint64 inRegistry = repo->addDocInmove(in);
    const qint64 loose = repo->addDocInmove(InmoveModel{});
    EXPECT_EQ(ids(repo->getDocInmoveListFromIreestr(registry)), QList<qint64>{inRegistry});
    // Here nullopt means movements belonging to no registry, not movements of all registries: the
    // one in the registry is left out.
    EXPECT_EQ(ids(repo->getDocInmoveListFromIreestr(std::nullopt)), QList<qint64>{loose});
    EXPECT_TRUE(repo->getDocProdIncomeListFromIreestr(registry).isEmpty());
}

TEST_F(RegistryDocumentsTest, newDriversAndParties_readClosedAndRemovedOutright)
{
    const qint64 sentDriver = repo->addNewDriver(NewDriverModel{.fio = QStringLiteral("Иванов И. И.")});
    const qint64 localDriver = repo->addNewDriver(NewDriverModel{.fio = QStringLiteral("Петров П. П.")});
    // A server id takes this driver off the list of new ones, leaving only the local driver.
    giveServerId("doc_new_drivers", sentDriver, 41);
    // Stored numbers are read loosely here: status 0 comes back as closed and sign_fired 2 as
    // true, whereas a stored 2 does not lock a registry.
    raw().exec("UPDATE doc_new_drivers SET status = 0, sign_fired = 2 WHERE id = ?", {localDriver});
    EXPECT_EQ(ids(repo->getNewDrivers()), QList<qint64>{localDriver});
    const NewDriverModel local = *repo->getNewDriver(localDriver);
    EXPECT_EQ(DocStatuses(local.status), DocStatuses::closed);
    EXPECT_TRUE(local.signFired);

    const qint64 party = repo->addNewParty(NewPartyModel{});
    // Unlike a driver, a party with a server id is still listed, and removing it takes it off the
    // list.
    giveServerId("doc_new_parties", party, 42);
    EXPECT_EQ(repo->getNewParties().size(), 1);
    repo->removeNewPartyList({party});
    EXPECT_TRUE(repo->getNewParties().isEmpty());

    // Entries left by the drivers and the party would hide what is checked next: a weight
    // correction is stored with status 3 and puts nothing in the short queue.
    clearQueues();
    repo->addNewWeightCorrection(WeightCorrectionModel{.tWeight = 25340, .chWeight = 25300});
    EXPECT_EQ(rows("doc_new_weight_corrections", "t_weight = 25340 AND ch_weight = 25300 AND status = 3"), 1);
    EXPECT_TRUE(shortQueue().empty());
}

} // namespace
} // namespace vm::test
