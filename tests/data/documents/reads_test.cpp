// Reads of the weighing documents beyond the plain ones: a shipment order's
// shipments for a site, the shipments whose posting failed, the orders by
// date, and the production orders replaced wholesale.

#include "documents_test_support.h"

#include "domain/enums/range_error.h"

namespace vm::test {
namespace {

class ReadsTest : public DocumentsTest {
protected:
    qint64 shipment(qint64 task, std::optional<qint64> from, std::optional<qint64> to, std::optional<qint64> parent)
    {
        OutcomeModel m{};
        m.taskLocalId = task;
        m.zskFromId = from;
        m.zskToId = to;
        m.parentId = parent;
        return repo->addDocOutcome(m);
    }
    // A posting record of a document of `kind` (13: a shipment).
    void introduce(qint64 localId, qint64 direction, bool sent, bool failed, qint64 createdAt, qint64 kind = 13)
    {
        raw().exec("INSERT INTO doc_mod_introduce (doc_type, doc_local_id, introduce_direction, error, "
                   "sending_timestamp, create_timestamp) VALUES (?, ?, ?, ?, ?, ?)",
                   {kind, localId, direction, failed ? db::DbValue(QStringLiteral("нет связи")) : db::DbValue(),
                    sent ? db::DbValue(qint64(1700000000)) : db::DbValue(), createdAt});
    }
    QList<qint64> ids(const QList<OutcomeModel> &models)
    {
        QList<qint64> out;
        for (const auto &m : models)
            out.append(m.id);
        return out;
    }
};

// Leaving the site without a parent, or coming to it with no source site or
// with a parent.
TEST_F(ReadsTest, ordersShipmentsOfASite)
{
    shipment(1, 5, 7, std::nullopt);
    shipment(1, 5, 7, 900);
    shipment(1, std::nullopt, 7, std::nullopt);
    shipment(2, 5, 7, std::nullopt);   // another order

    EXPECT_EQ(repo->getDocOutcomeCountFromRnoAndZskId(1, 5), 1);
    EXPECT_EQ(repo->getDocOutcomeCountFromRnoAndZskId(1, 7), 2);
    EXPECT_EQ(repo->getDocOutcomeCountFromRnoAndZskId(1, 8), 0);
    EXPECT_EQ(repo->getDocOutcomeListFromRno(1).size(), 3);
}

// A journal of one order is counted before it is read: the list is made once
// at its size instead of moving every shipment again as it grows.
TEST_F(ReadsTest, theShipmentsOfAnOrderAreReadIntoAListOfTheirOwnSize)
{
    repo->runInTransaction([&] {
        for (int i = 0; i < 300; ++i)
            shipment(i % 43 == 0 ? 2 : 1, 5, 7, std::nullopt);
    });
    const QList<OutcomeModel> order = repo->getDocOutcomeListFromRno(1);
    EXPECT_EQ(order.size(), 293);
    EXPECT_EQ(order.capacity(), order.size());
    EXPECT_EQ(repo->getDocOutcomeListFromRno(2).size(), 7);
    EXPECT_TRUE(repo->getDocOutcomeListFromRno(3).isEmpty());
}

TEST_F(ReadsTest, wrongIntroduceList_missingWithdrawnOrFailedUnsent)
{
    const qint64 none = shipment(1, 5, 7, std::nullopt);
    const qint64 withdrawn = shipment(1, 5, 7, std::nullopt);
    const qint64 failed = shipment(1, 5, 7, std::nullopt);
    const qint64 sentWithError = shipment(1, 5, 7, std::nullopt);
    const qint64 waiting = shipment(1, 5, 7, std::nullopt);
    const qint64 otherSite = shipment(1, 6, 8, std::nullopt);
    introduce(withdrawn, 0, false, false, 300);
    introduce(failed, 1, false, true, 200);
    introduce(sentWithError, 1, true, true, 100);
    introduce(waiting, 1, false, false, 100);
    Q_UNUSED(otherSite);

    // Those without a record first, then by the record's creation time.
    EXPECT_EQ(ids(repo->getDocOutcomeWrongIntroduceList(10, 5)), (QList<qint64>{none, failed, withdrawn}));
    EXPECT_EQ(ids(repo->getDocOutcomeWrongIntroduceList(2, 5)), (QList<qint64>{none, failed}));
}

// Trips, movements and receipts each by their own kind of posting record: a
// record of another kind is none of theirs.
TEST_F(ReadsTest, wrongIntroduceLists_ofTripsMovementsAndReceipts_readTheirOwnKindOfRecord)
{
    struct Kind {
        const char *name;
        qint64 kind;
        std::function<qint64(qint64 created)> add;
        std::function<QList<qint64>()> wrong;
    };
    const auto at = [](qint64 seconds) { return DateTime::fromMicrosecondsSinceEpoch(seconds * 1000000); };
    const auto idsOf = [](const auto &models) {
        QList<qint64> out;
        for (const auto &m : models)
            out.append(m.id);
        return out;
    };
    const Kind kinds[] = {
        {"trips", 7,
         [&](qint64 created) { return repo->addDocHreestrReis({.createTimestamp = at(created)}); },
         [&] { return idsOf(repo->getDocHreestrReisWrongIntroduceList()); }},
        {"movements", 4,
         [&](qint64 created) { return repo->addDocInmove({.createTimestamp = at(created)}); },
         [&] { return idsOf(repo->getDocInmoveWrongIntroduceList()); }},
        {"receipts", 3,
         [&](qint64 created) { return repo->addDocProdIncome({.createTimestamp = at(created)}); },
         [&] { return idsOf(repo->getDocProdIncomeWrongIntroduceList()); }},
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        const qint64 posted = k.add(10), sent = k.add(20), withdrawn = k.add(30), failed = k.add(40),
                     none = k.add(50), otherKindOnly = k.add(60);
        introduce(posted, 1, false, false, 100, k.kind);
        introduce(sent, 1, true, false, 100, k.kind);
        introduce(withdrawn, 0, false, false, 100, k.kind);
        introduce(failed, 1, false, true, 100, k.kind);
        // Posted as some other kind of document that shares the local id.
        introduce(otherKindOnly, 1, true, false, 100, k.kind + 1);
        EXPECT_EQ(k.wrong(), (QList<qint64>{withdrawn, failed, none, otherKindOnly}));
    }
}

TEST_F(ReadsTest, linkReadsAndOrdersByDate)
{
    OutcomeModel overload{};
    overload.overloadLocalId = 40;
    overload.prodIncomeLocalId = 41;
    overload.parentId = 42;
    const qint64 id = repo->addDocOutcome(overload);
    EXPECT_EQ(repo->getDocOutcomeFromOverload(40)->id, id);
    EXPECT_EQ(repo->getDocOutcomeFromProdincome(41)->id, id);
    EXPECT_EQ(repo->getDocOutcomeFromParent(42)->id, id);
    EXPECT_FALSE(repo->getDocOutcomeFromParent(40));

    OutcomeTaskModel may4{}, may3{};
    may4.docDate = DateTime::fromParts(2024, 5, 4);
    may3.docDate = DateTime::fromParts(2024, 5, 3);
    const qint64 later = repo->addDocOutcomeTask(may4);
    const qint64 earlier = repo->addDocOutcomeTask(may3);
    const QList<OutcomeTaskModel> tasks = repo->getDocOutcomeTaskList();
    ASSERT_EQ(tasks.size(), 2);
    EXPECT_EQ(tasks[0].id, earlier);
    EXPECT_EQ(tasks[1].id, later);
}

TEST_F(ReadsTest, productionOrders_replacedWholesaleAllOrNothing)
{
    const ProdOrderModel order{.id = 11, .zskId = 1, .techId = 2, .techOperId = 3, .cropId = 4, .orderNum = 5};
    const ProdOrderMaterialModel material{.id = 21, .parentId = 11, .materialId = 9,
                                          .direction = ProdOrderMaterialDirectionals::direction0, .remainder = 2.5};
    repo->addProdOrders({order});
    repo->addProdOrderMaterials({material});
    EXPECT_EQ(repo->getProdOrders(), QList<ProdOrderModel>{order});
    EXPECT_EQ(repo->getProdOrderMaterials(), QList<ProdOrderMaterialModel>{material});

    // Two orders with one id store neither.
    ProdOrderModel twin = order;
    twin.id = 12;
    EXPECT_THROW(repo->addProdOrders({twin, twin}), db::SqliteError);
    EXPECT_EQ(repo->getProdOrders().size(), 1);

    repo->removeProdOrderList();
    EXPECT_TRUE(repo->getProdOrders().isEmpty());
    EXPECT_EQ(repo->getProdOrderMaterials().size(), 1);

    raw().exec("UPDATE colls_prod_order_materials SET direction = 5");
    EXPECT_THROW(repo->getProdOrderMaterials(), RangeError);
}

// Closing a document with send on queues its boxes that still wait in either
// queue behind it; a box already sent stays out.
struct CloseCase {
    const char *name;
    bool receipt;
};

void PrintTo(const CloseCase &c, std::ostream *os) { *os << c.name; }

class CloseWithBoxesTest : public DocumentsTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseWithBoxesTest, waitingBoxesFollowTheClosedDocument)
{
    const bool receipt = GetParam().receipt;
    const qint64 boxKind = receipt ? 25 : 24;
    const qint64 docKind = receipt ? 3 : 4;
    qint64 parent = 0;
    QList<qint64> boxes;
    if (receipt) {
        parent = repo->addDocProdIncome(ProdIncomeModel{});
        for (qint64 n : {1, 2, 3})
            boxes.append(repo->addDocProdincomeBox(ProdincomeBoxModel{.parentLocalId = parent, .number = n}));
    } else {
        parent = repo->addDocInmove(InmoveModel{});
        for (qint64 n : {1, 2, 3})
            boxes.append(repo->addDocInmoveBox(InmoveBoxModel{.parentLocalId = parent, .boxNumber = n}));
    }
    clearQueues();
    addLong(boxKind, boxes[0]);
    addShort(boxKind, boxes[1]);

    if (receipt) {
        ProdIncomeModel m = *repo->getDocProdIncome(parent);
        m.status = DocStatuses::closed;
        repo->updateDocProdIncome(m, true);
    } else {
        InmoveModel m = *repo->getDocInmove(parent);
        m.status = DocStatuses::closed;
        repo->updateDocInmove(m, true);
    }

    EXPECT_EQ(shortQueue(), (std::vector<QueueEntry>{{docKind, parent}, {boxKind, boxes[0]}, {boxKind, boxes[1]}}));
    EXPECT_TRUE(longQueue().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, CloseWithBoxesTest,
                         ::testing::Values(CloseCase{"movement", false}, CloseCase{"receipt", true}));

} // namespace
} // namespace vm::test
