// List removal of weighing documents: a document the server knows is marked
// deleted and gets a delete record; one it does not know (or any, on the
// server's behalf) goes with its records and children.

#include "documents_test_support.h"

namespace vm::test {
namespace {

class RemovalTest : public DocumentsTest {
protected:
    qint64 addOutcomeWithRecords(std::optional<qint64> serverId)
    {
        const qint64 id = repo->addDocOutcome(OutcomeModel{});
        if (serverId)
            giveServerId("doc_new_outcome", id, *serverId);
        repo->addDocFgisMercury(FgisMercuryModel::emptyFor(id));
        raw().exec("INSERT INTO doc_mod_doc_update (doc_type, doc_local_id, create_timestamp) VALUES (13, ?, 0)", {id});
        raw().exec("INSERT INTO doc_mod_introduce (doc_type, doc_local_id, introduce_direction, create_timestamp) "
                   "VALUES (13, ?, 1, 0)",
                   {id});
        raw().exec("INSERT INTO doc_mod_repaid_vsd (doc_local_id, create_timestamp) VALUES (?, 0)", {id});
        return id;
    }
    qint64 signDel(const std::string &table, qint64 id)
    {
        return std::get<qint64>(raw().scalar("SELECT sign_del FROM " + table + " WHERE id = ?", {id}));
    }
};

TEST_F(RemovalTest, serverKnownShipment_markedDeletedWithQueuedDeleteRecord)
{
    const qint64 id = addOutcomeWithRecords(41);
    clearQueues();
    clock.set(clock.now().addSeconds(30));

    repo->removeDocOutcomeList(QList<qint64>{id});

    const std::optional<OutcomeModel> kept = repo->getDocOutcome(id);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->signDel);
    EXPECT_EQ(kept->changeTimestamp, clock.now());
    EXPECT_EQ(rows("doc_mod_doc_delete", "doc_type = 13 AND doc_local_id = ? AND doc_server_id = 41", {id}), 1);
    const qint64 record = count("SELECT id FROM doc_mod_doc_delete");
    EXPECT_EQ(shortQueue(), (std::vector<QueueEntry>{{16, record}}));
    // Everything else stays until the server confirms.
    EXPECT_EQ(rows("doc_fgis_mercury", "outcome_id = ?", {id}), 1);
    EXPECT_EQ(updateRecords(13, id), 1);
    EXPECT_EQ(introduceRecords(13, id), 1);
}

// Local, or on the server's behalf: the row goes with its update, introduce
// and repaid-certificate records, and its certificate records by cascade.
TEST_F(RemovalTest, localOrFromBaseShipment_deletedWithItsRecords)
{
    for (const bool fromBase : {false, true}) {
        SCOPED_TRACE(fromBase ? "server id, fromBase" : "local");
        const qint64 id = addOutcomeWithRecords(fromBase ? std::optional<qint64>(50) : std::nullopt);
        const qint64 other = addOutcomeWithRecords(std::nullopt);
        clearQueues();

        repo->removeDocOutcomeList(QList<qint64>{id, 999}, {.fromBase = fromBase});

        EXPECT_FALSE(repo->getDocOutcome(id));
        EXPECT_EQ(rows("doc_fgis_mercury", "outcome_id = ?", {id}), 0);
        EXPECT_EQ(updateRecords(13, id), 0);
        EXPECT_EQ(introduceRecords(13, id), 0);
        EXPECT_EQ(rows("doc_mod_repaid_vsd", "doc_local_id = ?", {id}), 0);
        EXPECT_EQ(rows("doc_mod_doc_delete"), 0);
        EXPECT_TRUE(shortQueue().empty());
        // The other shipment is untouched.
        EXPECT_TRUE(repo->getDocOutcome(other));
        EXPECT_EQ(rows("doc_fgis_mercury", "outcome_id = ?", {other}), 1);
        EXPECT_EQ(updateRecords(13, other), 1);
    }
}

TEST_F(RemovalTest, noList_deletesServerKnownRowsOnlyAndKeepsRecords)
{
    const qint64 known = addOutcomeWithRecords(41);
    const qint64 local = addOutcomeWithRecords(std::nullopt);

    repo->removeDocOutcomeList(std::nullopt);

    EXPECT_FALSE(repo->getDocOutcome(known));
    EXPECT_TRUE(repo->getDocOutcome(local));
    EXPECT_EQ(updateRecords(13, known), 1);
    EXPECT_EQ(introduceRecords(13, known), 1);
}

// A movement or receipt deleted outright takes its boxes: local ones go,
// those the server knows are marked with delete records of their own unless
// fromBaseBox.
struct ParentCase {
    const char *name;
    bool receipt;
    bool fromBaseBox;
};

void PrintTo(const ParentCase &c, std::ostream *os) { *os << c.name; }

class ParentRemovalTest : public RemovalTest, public ::testing::WithParamInterface<ParentCase> {};

TEST_P(ParentRemovalTest, boxesOfADocumentDeletedOutright)
{
    const ParentCase c = GetParam();
    const qint64 boxKind = c.receipt ? 25 : 24;
    const std::string boxTable = c.receipt ? "doc_prodincome_boxes" : "doc_inmove_boxes";
    qint64 parent = 0, knownBox = 0, localBox = 0;
    if (c.receipt) {
        parent = repo->addDocProdIncome(ProdIncomeModel{});
        knownBox = repo->addDocProdincomeBox(ProdincomeBoxModel{.parentLocalId = parent, .number = 1});
        localBox = repo->addDocProdincomeBox(ProdincomeBoxModel{.parentLocalId = parent, .number = 2});
    } else {
        parent = repo->addDocInmove(InmoveModel{});
        knownBox = repo->addDocInmoveBox(InmoveBoxModel{.parentLocalId = parent, .boxNumber = 1});
        localBox = repo->addDocInmoveBox(InmoveBoxModel{.parentLocalId = parent, .boxNumber = 2});
    }
    giveServerId(c.receipt ? "doc_new_prod_income" : "doc_new_inmove", parent, 70);
    giveServerId(boxTable, knownBox, 71);
    clearQueues();

    if (c.receipt)
        repo->removeDocProdIncomeList(QList<qint64>{parent}, {.fromBase = true, .fromBaseBox = c.fromBaseBox});
    else
        repo->removeDocInmoveList(QList<qint64>{parent}, {.fromBase = true, .fromBaseBox = c.fromBaseBox});

    EXPECT_EQ(rows(c.receipt ? "doc_new_prod_income" : "doc_new_inmove"), 0);
    EXPECT_EQ(rows(boxTable, "id = ?", {localBox}), 0);
    if (c.fromBaseBox) {
        EXPECT_EQ(rows(boxTable), 0);
        EXPECT_TRUE(shortQueue().empty());
    } else {
        EXPECT_EQ(signDel(boxTable, knownBox), 1);
        EXPECT_EQ(deleteRecords(boxKind, knownBox), 1);
        EXPECT_EQ(shortQueue(), (std::vector<QueueEntry>{{16, count("SELECT id FROM doc_mod_doc_delete")}}));
    }
    // No delete record for the parent itself: it went on the server's behalf.
    EXPECT_EQ(deleteRecords(c.receipt ? 3 : 4, parent), 0);
}

INSTANTIATE_TEST_SUITE_P(Parents, ParentRemovalTest,
                         ::testing::Values(ParentCase{"movement, server-known boxes marked", false, false},
                                           ParentCase{"movement, boxes from base", false, true},
                                           ParentCase{"receipt, server-known boxes marked", true, false},
                                           ParentCase{"receipt, boxes from base", true, true}));

// A removal is all or nothing: when the delete record cannot be written,
// no document stays marked without it and none is deleted.
TEST_F(RemovalTest, failureMidway_leavesEveryDocumentAsItWas)
{
    const qint64 local = addOutcomeWithRecords(std::nullopt);
    const qint64 known = addOutcomeWithRecords(41);
    failWritesTo("doc_mod_doc_delete");

    EXPECT_THROW(repo->removeDocOutcomeList(QList<qint64>{local, known}), db::SqliteError);

    EXPECT_TRUE(repo->getDocOutcome(local));
    EXPECT_EQ(signDel("doc_new_outcome", known), 0);
    EXPECT_EQ(rows("doc_fgis_mercury"), 2);
}

} // namespace
} // namespace vm::test
