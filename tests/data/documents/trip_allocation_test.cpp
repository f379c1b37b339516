// A harvest trip's weights spread over its parts: the net weight over its
// unloading tickets (by combine bunker volume and fill) and boxes, the gross
// weight less the tare over its container groups, which also sets the trip's
// own net weight.

#include "documents_test_support.h"

#include "utils/exceptions.h"

namespace vm::test {
namespace {

class TripAllocationTest : public DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        repo->addTechlist({combine(10, 10), combine(11, 15), combine(12, 7.777), combine(13, std::nullopt)});
        repo->addPackageTypes({PackageTypeModel{.id = 1, .height = 1, .width = 1, .length = 1, .weight = 20},
                               PackageTypeModel{.id = 2, .height = 2, .width = 1, .length = 1, .weight = 30},
                               PackageTypeModel{.id = 3, .height = 0, .width = 1, .length = 1, .weight = 10}});
    }
    static TechModel combine(qint64 id, std::optional<double> bunker)
    {
        TechModel t{};
        t.id = id;
        t.techModelName = QStringLiteral("КЗС-%1").arg(id);
        t.regnumb = QStringLiteral("%1 АВ").arg(id * 111);
        t.harvbunkVol = bunker;
        return t;
    }
    // The next trip of an empty table gets local id 1: parts can name it
    // before it is stored, as a page saves them.
    static constexpr qint64 kTrip = 1;
    qint64 addTicket(std::optional<qint64> techId, std::optional<double> fill, qint64 trip = kTrip)
    {
        HreestrTicketModel t{};
        t.parentLocalId = trip;
        t.techId = techId;
        t.bunkerFill = fill;
        return repo->addOldDocHreestrTicket(t);
    }
    qint64 addTrip(DocStatuses status, std::optional<double> brutto, std::optional<double> tara,
                   std::optional<double> netto)
    {
        HreestrReisModel m{};
        m.status = status;
        m.brutto = brutto;
        m.tara = tara;
        m.netto = netto;
        return repo->addDocHreestrReis(m);
    }
    std::optional<double> ticketWeight(qint64 id) { return repo->getDocHreestrTicket(id)->culcWeight; }
    // A new ticket's computed weight until a spread gives it a share.
    static constexpr double kUnspread = 0.0;
};

// Bases: bunker volume × fill to hundredths (7.777 × 0.333 = 2.589741 → 2.59).
TEST_F(TripAllocationTest, tripInsertedInLaboratory_isQueuedAndSpreadOverTicketsAndBoxes)
{
    const qint64 a = addTicket(10, 0.5);      // basis 5
    const qint64 b = addTicket(12, 0.333);    // basis 2.59
    const qint64 c = addTicket(11, 1.0);      // basis 15
    const qint64 box1 = repo->addDocHreestrBox(HreestrBoxModel{.parentLocalId = kTrip, .number = 1, .typeId = 1});
    const qint64 box2 = repo->addDocHreestrBox(HreestrBoxModel{.parentLocalId = kTrip, .number = 2, .typeId = 1});
    clearQueues();

    ASSERT_EQ(addTrip(DocStatuses::laboratory, 30000, 11410, 2259), kTrip);

    // 2259 × 5 / 22.59 = 500; 2259 × 2.59 / 22.59 = 259; the last the rest.
    EXPECT_EQ(ticketWeight(a), 500.0);
    EXPECT_EQ(ticketWeight(b), 259.0);
    EXPECT_EQ(ticketWeight(c), 1500.0);
    EXPECT_EQ(repo->getDocHreestrBox(box1)->weight, 1130.0);   // 1129.5 rounds away from zero
    EXPECT_EQ(repo->getDocHreestrBox(box2)->weight, 1129.0);
    // The trip first, then every part it wrote.
    EXPECT_EQ(shortQueue(), (std::vector<QueueEntry>{{7, kTrip}, {8, a}, {8, b}, {8, c}, {23, box1}, {23, box2}}));
}

TEST_F(TripAllocationTest, tripInWorkOrWithoutNetWeight_spreadsNothing)
{
    const qint64 ticket = addTicket(10, 0.5);
    addTrip(DocStatuses::inWork, 30000, 11410, 2259);
    EXPECT_EQ(ticketWeight(ticket), kUnspread);

    HreestrReisModel trip = *repo->getDocHreestrReis(kTrip);
    trip.status = DocStatuses::closed;
    trip.netto = 0;
    repo->updateDocHreestrReis(trip, true);
    EXPECT_EQ(ticketWeight(ticket), kUnspread);

    trip.netto = 1000;
    repo->updateDocHreestrReis(trip, false);   // not sent, still spread
    EXPECT_EQ(ticketWeight(ticket), 1000.0);
}

TEST_F(TripAllocationTest, combineWithoutBunkerVolume_failsAndWritesNothing)
{
    const qint64 ok = addTicket(10, 0.5);
    addTicket(13, 0.5);
    const qint64 trip = addTrip(DocStatuses::inWork, 30000, 11410, 2259);
    HreestrReisModel m = *repo->getDocHreestrReis(trip);
    m.status = DocStatuses::closed;
    clearQueues();

    try {
        repo->updateDocHreestrReis(m, true);
        FAIL() << "no failure";
    } catch (const ArgumentException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("У комбайна КЗС-13 с номером 1443 АВ отсутствует объём бункера!"));
        EXPECT_TRUE(e.argDescription().isEmpty());
        EXPECT_TRUE(e.argValue().isEmpty());
    }
    EXPECT_EQ(ticketWeight(ok), kUnspread);
    EXPECT_EQ(repo->getDocHreestrReis(trip)->status, DocStatuses::inWork);
    EXPECT_TRUE(shortQueue().empty());
}

TEST_F(TripAllocationTest, ticketWithoutCombine_leavesEveryTicketAsItWas)
{
    const qint64 a = addTicket(10, 0.5);
    addTicket(std::nullopt, 0.5);
    addTrip(DocStatuses::closed, 30000, 11410, 2259);
    EXPECT_EQ(ticketWeight(a), kUnspread);
}

// The ticket's own writes spread the trip: a new ticket, and the removal of
// a weighed one, share the net weight again.
TEST_F(TripAllocationTest, ticketAddedOrRemoved_tripNetWeightSharedAgain)
{
    addTrip(DocStatuses::closed, 30000, 29000, 1000);
    const qint64 a = addTicket(10, 1.0);
    EXPECT_EQ(ticketWeight(a), 1000.0);
    const qint64 b = addTicket(10, 1.0);
    EXPECT_EQ(ticketWeight(a), 500.0);
    EXPECT_EQ(ticketWeight(b), 500.0);

    repo->removeOldDocHreestrTicketList({b});
    EXPECT_EQ(ticketWeight(a), 1000.0);
    EXPECT_FALSE(repo->getDocHreestrTicket(b));
}

// A ticket marked deleted takes no share, whether its fill is no longer
// known or it still carries it, and a trip holding one still takes new tickets.
TEST_F(TripAllocationTest, deletedTicket_takesNoShare_andTheTripTakesANewTicket)
{
    const struct {
        const char *name;
        std::optional<double> fill;
    } cases[] = {
        {"its fill no longer known", std::nullopt},
        {"still carrying its fill", 1.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 trip = addTrip(DocStatuses::closed, 30000, 29000, 1000);
        const qint64 a = addTicket(10, 1.0, trip);
        HreestrTicketModel deleted{};
        deleted.parentLocalId = trip;
        deleted.techId = 10;
        deleted.bunkerFill = c.fill;
        deleted.culcWeight = 250;
        deleted.signDel = true;
        const qint64 d = repo->addOldDocHreestrTicket(deleted);
        const qint64 b = addTicket(10, 1.0, trip);
        EXPECT_EQ(ticketWeight(a), 500.0);
        EXPECT_EQ(ticketWeight(b), 500.0);
        EXPECT_EQ(ticketWeight(d), 250.0);
    }
}

// Container groups: first groups (with a field) take shares of the gross
// weight less the tare, the last groups' gross weight given back to the tare
// and each group's packaging taken off.
struct GroupSetup {
    bool field;
    qint64 type;
    qint64 count;
    std::optional<double> brutto = std::nullopt;   // a last group's gross weight
};
struct Weights {
    std::optional<double> brutto;
    std::optional<double> netto;
    bool operator==(const Weights &) const = default;
};
void PrintTo(const Weights &w, std::ostream *os)
{
    *os << "(" << (w.brutto ? std::to_string(*w.brutto) : "none") << ", "
        << (w.netto ? std::to_string(*w.netto) : "none") << ")";
}

struct GroupCase {
    const char *name;
    std::optional<double> tara;
    std::vector<GroupSetup> groups;
    std::vector<Weights> firstGroups;   // in the order of their local ids
    std::optional<double> tripNetto;
};

void PrintTo(const GroupCase &c, std::ostream *os) { *os << c.name; }

class ContainerGroupTest : public TripAllocationTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(ContainerGroupTest, groupsAndTripFromGrossAndTare)
{
    const GroupCase c = GetParam();
    const qint64 trip = addTrip(DocStatuses::laboratory, 10000, c.tara, 777);
    std::vector<qint64> first;
    for (const GroupSetup &g : c.groups) {
        HreestrConGroupModel m{.parentLocalId = trip, .typeId = g.type, .count = g.count, .brutto = g.brutto};
        if (g.field)
            m.fieldId = 5;
        const qint64 id = repo->addDocHreestrConGroup(m);
        if (g.field)
            first.push_back(id);
    }

    std::vector<Weights> got;
    for (qint64 id : first) {
        const HreestrConGroupModel g = *repo->getDocHreestrConGroup(id);
        got.push_back({g.brutto, g.netto});
    }
    EXPECT_EQ(got, c.firstGroups);
    EXPECT_EQ(repo->getDocHreestrReis(trip)->netto, c.tripNetto);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ContainerGroupTest, ::testing::Values(
    // 10000 - (4000 - 500) = 6500, less packaging 2 × 20 + 30 = 6430, shared 2 : 2.
    GroupCase{"tare, last group, two first groups", 4000.0,
              {{true, 1, 2}, {false, 1, 1, 500.0}, {true, 2, 1}},
              {{3255.0, 3215.0}, {3245.0, 3215.0}}, 6430.0},
    GroupCase{"no tare yet: packaging only", std::nullopt,
              {{true, 1, 2}, {true, 2, 1}},
              {{40.0, std::nullopt}, {30.0, std::nullopt}}, std::nullopt},
    // 10000 - 4000 - 20 - 10 = 5970; the flat package takes no share of its own.
    GroupCase{"last first group without height", 4000.0,
              {{true, 1, 1}, {true, 3, 1}},
              {{5990.0, 5970.0}, {10.0, 0.0}}, 5970.0},
    GroupCase{"no first group with a height", 4000.0,
              {{true, 3, 1}, {true, 3, 2}},
              {{10.0, 0.0}, {5990.0, 0.0}}, std::nullopt},
    GroupCase{"last groups only", 4000.0, {{false, 1, 1, 500.0}}, {}, std::nullopt}));
// clang-format on

TEST_F(TripAllocationTest, containerGroupOfAnUnknownPackage_failsBeforeAnyWrite)
{
    const qint64 trip = addTrip(DocStatuses::inWork, 10000, 4000, std::nullopt);
    const qint64 known = repo->addDocHreestrConGroup(
        HreestrConGroupModel{.parentLocalId = trip, .fieldId = 5, .typeId = 1, .count = 1});
    const Weights before{repo->getDocHreestrConGroup(known)->brutto, repo->getDocHreestrConGroup(known)->netto};

    EXPECT_THROW(repo->addDocHreestrConGroup(
                     HreestrConGroupModel{.parentLocalId = trip, .fieldId = 5, .typeId = 99, .count = 1}),
                 NullValueError);

    EXPECT_EQ(rows("doc_hreestr_con_groups"), 1);
    EXPECT_EQ((Weights{repo->getDocHreestrConGroup(known)->brutto, repo->getDocHreestrConGroup(known)->netto}),
              before);
}

// A trip with container groups and no gross weight: the save stands (row,
// queue entry, ticket shares), only the groups' step fails.
TEST_F(TripAllocationTest, tripWithGroupsAndNoGross_isStoredAndQueuedBeforeItsGroupStepFails)
{
    const qint64 ticket = addTicket(10, 0.5);
    const qint64 group = repo->addDocHreestrConGroup(
        HreestrConGroupModel{.parentLocalId = kTrip, .fieldId = 5, .typeId = 1, .count = 2});
    // A group of a trip without gross is stored and queued, and nothing is spread.
    EXPECT_FALSE(repo->getDocHreestrConGroup(group)->brutto);
    clearQueues();

    EXPECT_THROW(addTrip(DocStatuses::closed, std::nullopt, 4000, 6000), NullValueError);
    ASSERT_TRUE(repo->getDocHreestrReis(kTrip));
    EXPECT_EQ(repo->getDocHreestrReis(kTrip)->netto, 6000);
    EXPECT_EQ(ticketWeight(ticket), 6000.0);
    std::vector<QueueEntry> queued = shortQueue();
    EXPECT_NE(std::find(queued.begin(), queued.end(), QueueEntry{7, kTrip}), queued.end());

    // An update without gross keeps its change the same way.
    HreestrReisModel changed = *repo->getDocHreestrReis(kTrip);
    changed.netto = 5000;
    EXPECT_THROW(repo->updateDocHreestrReis(changed, true), NullValueError);
    EXPECT_EQ(repo->getDocHreestrReis(kTrip)->netto, 5000);
    EXPECT_EQ(ticketWeight(ticket), 5000.0);
}

TEST_F(TripAllocationTest, ticketWithoutATrip_isStoredAndQueued)
{
    HreestrTicketModel t{};
    t.techId = 10;
    t.bunkerFill = 0.5;
    const qint64 id = repo->addOldDocHreestrTicket(t);
    ASSERT_TRUE(repo->getDocHreestrTicket(id));
    EXPECT_FALSE(repo->getDocHreestrTicket(id)->parentLocalId);
    EXPECT_EQ(shortQueue(), (std::vector<QueueEntry>{{8, id}}));
}

} // namespace
} // namespace vm::test
