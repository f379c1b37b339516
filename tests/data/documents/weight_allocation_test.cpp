// The share rule and the spread of a production receipt's net weight over
// its boxes: bases from package volume and fill, order by box number, every
// box written back and queued, each single write all or nothing.

#include "documents_test_support.h"

#include "data/source/local/sqlite/dao/documents/weight_allocation_dao.h"

namespace vm::test {
namespace {

struct ShareCase {
    const char *name;
    QList<double> bases;
    double total;
    QList<double> shares;
};

void PrintTo(const ShareCase &c, std::ostream *os) { *os << c.name; }

class ShareRuleTest : public ::testing::TestWithParam<ShareCase> {};

TEST_P(ShareRuleTest, sharesAddUpToTheTotal)
{
    const ShareCase c = GetParam();
    EXPECT_EQ(allocation::shares(c.bases, c.total), c.shares);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ShareRuleTest, ::testing::Values(
    ShareCase{"two equal parts", {1, 1}, 1000, {500, 500}},
    // 24.99 × 0.5 × 100 = 1249.5 → 1250 → 12.5 → 13: rounded twice, not once.
    ShareCase{"hundredths then whole units", {1, 1}, 24.99, {13, 24.99 - 13}},
    ShareCase{"negative halves away from zero", {1, 1}, -5, {-3, -2}},
    ShareCase{"last takes the remainder", {1, 1, 1}, 1000, {333, 333, 334}},
    ShareCase{"one part takes the total unrounded", {7}, 10250.5, {10250.5}},
    ShareCase{"all bases zero", {0, 0, 0}, 900, {0, 0, 900}},
    ShareCase{"unequal bases", {1, 3}, 1000, {250, 750}},
    ShareCase{"nothing to share", {}, 1000, {}}));
// clang-format on

class ReceiptSpreadTest : public DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // Type 1 holds 1 × 1 × 1, type 2 twice as much.
        repo->addPackageTypes({PackageTypeModel{.id = 1, .height = 1, .width = 1, .length = 1},
                               PackageTypeModel{.id = 2, .height = 2, .width = 1, .length = 1}});
    }
    qint64 addReceipt(std::optional<double> netto, DocStatuses status = DocStatuses::inWork)
    {
        ProdIncomeModel m{};
        m.status = status;
        m.netto = netto;
        return repo->addDocProdIncome(m);
    }
    qint64 addBox(qint64 receipt, qint64 number, qint64 typeId = 1, std::optional<qint64> percent = std::nullopt)
    {
        return repo->addDocProdincomeBox(
            ProdincomeBoxModel{.parentLocalId = receipt, .number = number, .typeId = typeId, .percent = percent});
    }
    std::optional<double> weight(qint64 box) { return repo->getDocProdincomeBox(box)->weight; }
    QList<std::optional<double>> weights(const QList<qint64> &boxes)
    {
        QList<std::optional<double>> out;
        for (qint64 b : boxes)
            out.append(weight(b));
        return out;
    }
};

TEST_F(ReceiptSpreadTest, addedBox_takesItsShareAndEveryBoxIsQueuedOnce)
{
    const qint64 receipt = addReceipt(1000);
    const qint64 first = addBox(receipt, 1);
    clearQueues();

    const qint64 second = addBox(receipt, 2);

    EXPECT_EQ(weights({first, second}), (QList<std::optional<double>>{500.0, 500.0}));
    EXPECT_EQ(shortQueue(), (std::vector<QueueEntry>{{25, first}, {25, second}}));
}

// Bases: package volume × fill percentage (100 without one); order by
// number whatever the order the boxes were added in.
TEST_F(ReceiptSpreadTest, basesFromPackageVolumeAndFill_orderedByNumber)
{
    const qint64 receipt = addReceipt(std::nullopt);
    const qint64 numberThree = addBox(receipt, 3, 1, 50);   // basis 0.5
    const qint64 numberOne = addBox(receipt, 1, 2);         // basis 2
    const qint64 numberTwo = addBox(receipt, 2, 9);         // no such type: basis 0
    ProdIncomeModel m = *repo->getDocProdIncome(receipt);
    m.netto = 1001;

    repo->updateDocProdIncome(m, false);

    // 1001 × 2 / 2.5 = 800.8 → 801; 0; the last by number takes 200.
    EXPECT_EQ(weights({numberOne, numberTwo, numberThree}), (QList<std::optional<double>>{801.0, 0.0, 200.0}));
}

TEST_F(ReceiptSpreadTest, receiptWithoutNetWeightOrOutOfWork_spreadsNothing)
{
    for (const auto &[status, netto] : {std::pair{DocStatuses::inWork, std::optional<double>()},
                                        std::pair{DocStatuses::inWork, std::optional<double>(0.0)},
                                        std::pair{DocStatuses::laboratory, std::optional<double>(1000.0)}}) {
        const qint64 receipt = addReceipt(std::nullopt);
        const qint64 box = addBox(receipt, 1);
        ProdIncomeModel m = *repo->getDocProdIncome(receipt);
        m.status = status;
        m.netto = netto;
        repo->updateDocProdIncome(m, true);
        EXPECT_EQ(weight(box), std::nullopt);
    }
}

// Removing a weighed unsent box leaves the net weight to the others.
TEST_F(ReceiptSpreadTest, removedWeighedBox_othersShareTheWholeWeight)
{
    const qint64 receipt = addReceipt(900);
    const qint64 a = addBox(receipt, 1);
    const qint64 b = addBox(receipt, 2);
    const qint64 c = addBox(receipt, 3);
    ASSERT_EQ(weight(c), 300.0);

    repo->removeDocProdincomeBoxList(QList<qint64>{b});

    EXPECT_FALSE(repo->getDocProdincomeBox(b));
    EXPECT_EQ(weights({a, c}), (QList<std::optional<double>>{450.0, 450.0}));
}

// The download replace spreads each receipt whose boxes changed once,
// however many of its boxes came.
TEST_F(ReceiptSpreadTest, downloadReplace_spreadsEachChangedReceiptOnce)
{
    const qint64 changed = addReceipt(600);
    const qint64 unchanged = addReceipt(600);
    QList<qint64> ids;
    for (qint64 receipt : {changed, unchanged})
        for (qint64 n : {1, 2, 3})
            ids.append(addBox(receipt, n));
    QList<ProdincomeBoxModel> boxes;
    for (qint64 id : ids)
        boxes.append(*repo->getDocProdincomeBox(id));
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        giveServerId("doc_prodincome_boxes", boxes[i].id, 100 + i);
        boxes[i].serverId = 100 + i;
    }
    clearQueues();
    boxes[0].weight = 50;    // the server moved weight between two boxes
    boxes[1].weight = 350;

    repo->updateDocProdincomeBoxList(boxes, true);

    // Spread once: one update record per box of the changed receipt, none for the other.
    for (qsizetype i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(updateRecords(25, boxes[i].id), i < 3 ? 1 : 0) << i;
    EXPECT_EQ(shortQueue().size(), 3u);
    EXPECT_EQ(weight(boxes[0].id), 200.0);
    EXPECT_EQ(weight(boxes[1].id), 200.0);
}

// A failure after the row was written leaves the receipt, its boxes and the
// queues exactly as before the save.
TEST_F(ReceiptSpreadTest, failureAfterTheRowWrite_leavesNothingHalfWritten)
{
    const qint64 receipt = addReceipt(std::nullopt, DocStatuses::closed);
    const qint64 a = addBox(receipt, 1);
    const qint64 b = addBox(receipt, 2);
    clearQueues();
    failWritesTo("sys_sending_short_queue");
    ProdIncomeModel m = *repo->getDocProdIncome(receipt);
    m.netto = 1000;

    EXPECT_THROW(repo->updateDocProdIncome(m, true), db::SqliteError);

    EXPECT_EQ(repo->getDocProdIncome(receipt)->netto, std::nullopt);
    EXPECT_EQ(weights({a, b}), (QList<std::optional<double>>{std::nullopt, std::nullopt}));
    EXPECT_TRUE(shortQueue().empty());
    EXPECT_EQ(rows("doc_mod_doc_update"), 0);
}

} // namespace
} // namespace vm::test
