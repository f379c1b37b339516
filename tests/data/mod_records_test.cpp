// Modification records: posting and withdrawal records with their
// replacement rule, update and delete records added by the document
// queries, repaid-certificate records; each add queues the record itself.

#include "data_test_support.h"

#include "domain/enums/range_error.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

// Drives the modification-record calls of the repository and the data access object, then looks at
// what they leave behind: the rows of the table, the fields of the stored record and the entries
// of the short sending queue. A test first puts a record in place, either by raw SQL, which passes
// by the replacement rule and the queue, or by an earlier add. It then makes the call under test
// and reads the result back. The parameterised suite covers one add over one previous record, and
// the single tests cover longer sequences, failures, reads, updates and the other record kinds.
// The clock stands still unless a test moves it, so times are compared exactly.
class ModRecordsTest : public RepositoryTest {
protected:
    // Stores a previous introduce record of the document (outcome 5) as the
    // sending side leaves it.
    qint64 storeIntroduce(bool direction, bool sent, bool failed)
    {
        // Kind 13 is what the outcome kind reads back as, so this row and the model from
        // introduce() belong to the same document and the replacement rule sees them as one pair.
        // The creation time of 0 lets a test notice when a kept row has it rewritten.
        raw().exec("INSERT INTO doc_mod_introduce (doc_type, doc_local_id, introduce_direction, error, "
                   "sending_timestamp, create_timestamp) VALUES (13, 5, ?, ?, ?, 0)",
                   {qint64(direction ? 1 : 0), failed ? db::DbValue(QStringLiteral("нет связи")) : db::DbValue(),
                    sent ? db::DbValue(qint64(1700000000)) : db::DbValue()});
        // SQLite keeps the last row id per connection, so it is asked on the connection that made
        // the insert, before anything else is written there.
        return raw().lastInsertRowId();
    }
    qint64 rows(const char *table)
    {
        // A table name cannot be bound as a statement parameter, so it is joined into the text;
        // pass literals.
        return count((std::string("SELECT count(*) FROM ") + table).c_str());
    }
    QList<SendingQueueElementModel> shortQueue() { return repo->getSendingShortQueue(); }

    // The creation time in 2000 differs from the test clock on purpose: a stored record showing it
    // would mean the add took the model's time instead of its own. A sending time marks the model
    // as already sent.
    static ModIntroduceModel introduce(bool direction, std::optional<DateTime> sendingTimestamp = std::nullopt)
    {
        return {.docType = IDocumentType::outcome,
                .docLocalId = 5,
                .introduceDirection = direction,
                .error = std::nullopt,
                .sendingTimestamp = sendingTimestamp,
                .createTimestamp = DateTime::fromParts(2000, 1, 1)};
    }
};

// The replacing add over the model and the document's previous record. A
// record waits only to change what the server holds; one that already holds
// what the server has is stored as sent. A previous record that failed
// without a mark never reached the server.
enum class StoredSent {
    no,
    model,      // at the model's sending time
    now,        // at the add
    previous,   // the previous record's, which stays (a sent posting asked for again)
};
// One add and its expected outcome. When inserted is false the test returns early, so queued and
// sent are not looked at for those cases. The name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct IntroduceCase {
    const char *name;
    bool direction;
    bool modelSent;
    std::optional<int> previous;   // absent: none; else bit 0 direction, bit 1 sent, bit 2 failed
    bool inserted;
    bool queued;   // by the queue rule (kind 15, the new id) or the clean add
    StoredSent sent = StoredSent::no;
};

void PrintTo(const IntroduceCase &c, std::ostream *os) { *os << c.name; }

class IntroduceRuleTest : public ModRecordsTest, public ::testing::WithParamInterface<IntroduceCase> {};

TEST_P(IntroduceRuleTest, recordAndQueueAfterTheAdd)
{
    const IntroduceCase c = GetParam();
    // Bits are taken apart here: 5 is kDirection | kFailed and stores a posting that failed
    // without being sent, while 0 is a pending withdrawal and not the same as no previous record.
    // With none, -1 stands in as an id that no row has.
    const qint64 previous = c.previous ? storeIntroduce(*c.previous & 1, *c.previous & 2, *c.previous & 4) : -1;
    // Read before the add, because the add may delete or rewrite the previous record and its
    // sending time would then be lost for the comparison below.
    const std::optional<ModIntroduceModel> before = repo->getModIntroduce(previous);
    const DateTime sentAt = DateTime::fromParts(2024, 5, 1);

    const qint64 id = repo->addModIntroduce(introduce(c.direction, c.modelSent ? std::optional(sentAt) : std::nullopt));

    // The previous record is gone in every case but a sent posting asked for again.
    EXPECT_EQ(rows("doc_mod_introduce"), c.inserted ? 1 : 0);
    // An add that stores nothing answers -1, and together with the count of 0 above this shows
    // that the previous record was removed without a successor and without a queue entry.
    if (!c.inserted) {
        EXPECT_EQ(id, -1);
        EXPECT_TRUE(shortQueue().isEmpty());
        return;
    }
    const std::optional<ModIntroduceModel> stored = repo->getModIntroduce(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->introduceDirection, c.direction);
    switch (c.sent) {
    case StoredSent::no: EXPECT_EQ(stored->sendingTimestamp, std::nullopt); break;
    case StoredSent::model: EXPECT_EQ(stored->sendingTimestamp, sentAt); break;
    case StoredSent::now: EXPECT_EQ(stored->sendingTimestamp, clock.now()); break;
    case StoredSent::previous:
        // No new row is made here: the add gives back the id of the record that was already there,
        // and the row count of 1 above is that same row.
        EXPECT_EQ(id, previous);
        ASSERT_TRUE(before && before->sendingTimestamp);
        EXPECT_EQ(stored->sendingTimestamp, before->sendingTimestamp);
        break;
    }
    // This holds for the reused record too. It was stored with a creation time of 0, so asking for
    // a sent posting again has to set the time anew while leaving the sending time alone.
    EXPECT_EQ(stored->createTimestamp, clock.now());   // not the model's
    const QList<SendingQueueElementModel> queue = shortQueue();
    if (c.queued) {
        // Stops the test before queue[0] is read from an empty list.
        ASSERT_EQ(queue.size(), 1);
        EXPECT_EQ(queue[0].docType, IDocumentType::modIntroduce);
        EXPECT_EQ(queue[0].docId, id);
    } else {
        EXPECT_TRUE(queue.isEmpty());
    }
}

// These must match the bits that recordAndQueueAfterTheAdd takes apart, in the order direction,
// sent, failed.
constexpr int kDirection = 1, kSent = 2, kFailed = 4;

// The outcome follows from what the server holds. After a pending withdrawal the server still has
// the posting, so the new posting is stored as sent at the clock's time and not queued; a failed
// withdrawal gives the same. After a sent withdrawal the server has lost it, so the posting must
// go again. A withdrawal is queued only over a sent posting; over a pending or failed one there is
// nothing to take back, so the record goes and -1 is returned.
INSTANTIATE_TEST_SUITE_P(
    DirectionAndPrevious, IntroduceRuleTest,
    ::testing::Values(IntroduceCase{"postAlreadySent", true, true, kDirection | kSent, true, false, StoredSent::model},
                      IntroduceCase{"postFirst", true, false, std::nullopt, true, true},
                      IntroduceCase{"postAfterPost", true, false, kDirection, true, true},
                      IntroduceCase{"postAfterSentPost", true, false, kDirection | kSent, true, true,
                                    StoredSent::previous},
                      IntroduceCase{"postAfterPendingWithdrawal", true, false, 0, true, false, StoredSent::now},
                      IntroduceCase{"postAfterSentWithdrawal", true, false, kSent, true, true},
                      IntroduceCase{"postAfterFailedWithdrawal", true, false, kFailed, true, false, StoredSent::now},
                      IntroduceCase{"withdrawSentPost", false, false, kDirection | kSent, true, true},
                      IntroduceCase{"withdrawFailedPost", false, false, kDirection | kFailed, false, false},
                      IntroduceCase{"withdrawSentWithdrawal", false, false, kSent, false, false},
                      IntroduceCase{"withdrawPendingPost", false, false, kDirection, false, false},
                      IntroduceCase{"withdrawNothing", false, false, std::nullopt, false, false},
                      IntroduceCase{"withdrawAlreadySent", false, true, kDirection | kSent, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A sent posting asked for again, withdrawn before it went, then posted
// again: the withdrawal sets the sent record aside (kept, unqueued) and is
// the document's record and the only one queued; the posting after it
// queues the sent record again, which goes once, and the withdrawal is gone.
TEST_F(ModRecordsTest, postingAskedForAgainWithdrawnThenPostedAgain_queuesTheSentPostingOnceMore)
{
    const qint64 posting = storeIntroduce(true, true, false);
    const std::optional<DateTime> sentAt = repo->getModIntroduce(posting)->sendingTimestamp;
    // The queued records that exist (an entry of a record deleted stays, and goes as nothing).
    const auto queuedIds = [&] {
        // Ids are collected with repeats, so a record queued twice shows up twice. The posting set
        // aside still has its row and would pass the filter, so an entry left for it in either
        // queue would be seen here.
        QList<qint64> ids;
        for (const SendingQueueElementModel &e : shortQueue() + repo->getSendingQueue()) {
            if (repo->getModIntroduce(e.docId))
                ids.append(e.docId);
        }
        return ids;
    };
    EXPECT_EQ(repo->addModIntroduce(introduce(true)), posting);
    EXPECT_EQ(queuedIds(), QList<qint64>{posting});

    const qint64 withdrawal = repo->addModIntroduce(introduce(false));
    ASSERT_NE(withdrawal, -1);
    ASSERT_TRUE(repo->getModIntroduceFromDoc(5, IDocumentType::outcome));
    // The posting's row is still stored at this point, so the lookup by document has to prefer the
    // withdrawal over it.
    EXPECT_EQ(repo->getModIntroduceFromDoc(5, IDocumentType::outcome)->id, withdrawal);
    EXPECT_EQ(queuedIds(), QList<qint64>{withdrawal});
    // Withdrawn once more, it stays aside.
    const qint64 again = repo->addModIntroduce(introduce(false));
    EXPECT_EQ(queuedIds(), QList<qint64>{again});

    // Getting the first id back shows that neither withdrawal deleted the sent posting. Had one
    // done so, this add would have had to make a new record without the original sending time.
    EXPECT_EQ(repo->addModIntroduce(introduce(true)), posting);
    EXPECT_EQ(rows("doc_mod_introduce"), 1);
    const std::optional<ModIntroduceModel> stored = repo->getModIntroduceFromDoc(5, IDocumentType::outcome);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->id, posting);
    EXPECT_TRUE(stored->introduceDirection);
    EXPECT_EQ(stored->sendingTimestamp, sentAt);
    EXPECT_EQ(queuedIds(), QList<qint64>{posting});
}

TEST_F(ModRecordsTest, introduceOfAKindThatCannotBePosted_failsBeforeTouchingAnything)
{
    // The stored record gives the count something to compare with: it stays at 1, so neither the
    // replacing add nor the clean one wrote or removed a row before failing.
    storeIntroduce(true, false, false);
    ModIntroduceModel m = introduce(true);
    m.docType = IDocumentType::hreestrTicket;
    EXPECT_THROW(repo->addModIntroduce(m), NotImplementedError);
    EXPECT_THROW(repo->addModIntroduce(m, true), NotImplementedError);
    EXPECT_EQ(rows("doc_mod_introduce"), 1);
    EXPECT_TRUE(shortQueue().isEmpty());
}

TEST_F(ModRecordsTest, cleanInsert_keepsOlderRecordsAndQueuesOnlyAnUnsentPosting)
{
    storeIntroduce(true, true, false);
    // The second argument asks for the clean insert. The plain add would have reused the sent
    // posting stored above; this one puts a new record beside it.
    const qint64 pending = repo->addModIntroduce(introduce(true), true);
    const qint64 sent = repo->addModIntroduce(introduce(true, DateTime::fromParts(2024, 1, 1)), true);
    // A withdrawal is refused by the clean insert, so the count below is made up of the stored
    // posting, the pending one and the sent one: 1 + 1 + 1 = 3.
    EXPECT_EQ(repo->addModIntroduce(introduce(false), true), -1);

    EXPECT_EQ(rows("doc_mod_introduce"), 3);
    EXPECT_NE(pending, sent);
    // The entry's own id is copied from the queue because its number does not matter here; what is
    // compared is that there is a single entry and that it points at the pending posting.
    EXPECT_EQ(shortQueue(),
              (QList<SendingQueueElementModel>{
                  {.id = shortQueue().front().id, .docType = IDocumentType::modIntroduce, .docId = pending}}));
}

TEST_F(ModRecordsTest, withdrawalOfAPendingPosting_leavesTheDeletedRecordsQueueEntry)
{
    const qint64 posted = repo->addModIntroduce(introduce(true));
    // The posting had not been sent, so there is nothing to withdraw on the server: both records
    // are gone and no id is returned.
    EXPECT_EQ(repo->addModIntroduce(introduce(false)), -1);
    EXPECT_FALSE(repo->getModIntroduce(posted));
    // The queue entry outlives its record. Code that walks the queue must therefore expect an id
    // for which no record is found.
    ASSERT_EQ(shortQueue().size(), 1);
    EXPECT_EQ(shortQueue().front().docId, posted);
}

TEST_F(ModRecordsTest, introduceThatFailsToQueue_leavesTheOlderRecordInPlace)
{
    const qint64 older = storeIntroduce(true, true, false);
    // A queue entry carries the new record's id, so the record has already been inserted when this
    // trigger aborts. The older record can survive only if its replacement and the queueing are
    // undone together.
    raw().exec("CREATE TRIGGER refuse BEFORE INSERT ON sys_sending_short_queue BEGIN SELECT RAISE(ABORT, 'x'); END");
    EXPECT_THROW(repo->addModIntroduce(introduce(false)), db::SqliteError);
    EXPECT_EQ(rows("doc_mod_introduce"), 1);
    EXPECT_TRUE(repo->getModIntroduce(older));
}

TEST_F(ModRecordsTest, storedDirectionAboveOne_readsAsPosting)
{
    storeIntroduce(true, false, false);
    // Writes a direction the repository does not produce itself, to fix the reading rule: 2 counts
    // as a posting, just as 1 does.
    raw().exec("UPDATE doc_mod_introduce SET introduce_direction = 2");
    const std::optional<ModIntroduceModel> m = repo->getModIntroduceFromDoc(5, IDocumentType::outcome);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->introduceDirection);
    // The document number alone is not enough for the lookup: number 5 under another kind finds
    // nothing.
    EXPECT_FALSE(repo->getModIntroduceFromDoc(5, IDocumentType::inmove));
}

// The journal's marks read apart from the whole records must say what the
// records say, for the asked kind only, in the order stored.
TEST_F(ModRecordsTest, marksOfAKind_sayWhatEachOfItsRecordsSaysInTheOrderStored)
{
    // Holds raw column values rather than models, so that kind 9, which has no enum member, and
    // direction 2 can be stored as well.
    struct Stored {
        qint64 kind;
        qint64 doc;
        qint64 direction;
        std::optional<QString> error;
        bool sent;
    };
    const std::vector<Stored> stored = {
        {13, 7, 1, std::nullopt, false},
        {4, 7, 1, QStringLiteral("нет связи"), false},
        {13, 3, 0, QStringLiteral("нет связи"), true},
        {9, 3, 1, std::nullopt, false},
        {13, 5, 2, QString(), false},
        {13, 4, 0, std::nullopt, true},
        {13, 1, 1, QStringLiteral("отказ"), true},
        {13, 6, 1, QString::fromUtf8("Отработка документа ожидает проверки на сервере: ответ не получен"), false},
    };
    for (const Stored &r : stored) {
        raw().exec("INSERT INTO doc_mod_introduce (doc_type, doc_local_id, introduce_direction, error, "
                   "sending_timestamp, create_timestamp) VALUES (?, ?, ?, ?, ?, 0)",
                   {r.kind, r.doc, r.direction, r.error ? db::DbValue(*r.error) : db::DbValue(),
                    r.sent ? db::DbValue(qint64(1700000000)) : db::DbValue()});
    }
    // The fields are document, direction, sent and failed. Document 7 is stored under kinds 13 and
    // 4 with different errors, so a mix-up of kinds would show. Document 6 has an error text about
    // waiting for the server's check, yet its failed mark is false. The order 7, 3, 5, 4, 1, 6 is
    // that of the inserts and not of the numbers.
    const QList<ModIntroduceMark> expected = {
        {7, true, false, false}, {3, false, true, true}, {5, true, false, true},
        {4, false, true, false}, {1, true, true, true}, {6, true, false, false},
    };
    EXPECT_EQ(repo->getModIntroduceMarks(IDocumentType::outcome), expected);
    EXPECT_EQ(repo->getModIntroduceMarks(IDocumentType::inmove), QList<ModIntroduceMark>({{7, true, false, true}}));
    // The stored row of kind 9 does not disturb this read, although reading the whole list would
    // fail on such a row.
    EXPECT_TRUE(repo->getModIntroduceMarks(IDocumentType::prodIncome).isEmpty());
    // The same as the whole record says.
    const std::optional<ModIntroduceModel> whole = repo->getModIntroduceFromDoc(3, IDocumentType::outcome);
    ASSERT_TRUE(whole);
    EXPECT_EQ(ModIntroduceMark::of(*whole), expected[1]);
}

TEST_F(ModRecordsTest, rowOfNoKnownKind_failsTheListWithTheRangeText)
{
    storeIntroduce(true, false, false);
    // No enum member has the value 9. The list read does not skip such a row but fails as a whole,
    // and the message names the offending number.
    raw().exec("UPDATE doc_mod_introduce SET doc_type = 9");
    try {
        repo->getModIntroduceList();
        FAIL() << "no error";
    } catch (const RangeError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("9 не входит в список элементов"));
    }
}

TEST_F(ModRecordsTest, updates_rewriteTheWholeRowWithTheModelsTimeAndQueueNothing)
{
    const qint64 id = repo->addModIntroduce(introduce(true));
    const qint64 vsd = repo->addModRepaidVsd({.docLocalId = 5});
    // Taken after both adds have queued their records, so the comparison at the end speaks of the
    // updates alone.
    const qint64 queued = shortQueue().size();
    const DateTime sentAt = DateTime::fromParts(2024, 5, 10, 12, 1, 0);

    ModIntroduceModel m = *repo->getModIntroduce(id);
    m.sendingTimestamp = sentAt;
    m.error = QStringLiteral("принято");
    // An add replaces the model's creation time with the clock's, but an update stores it as
    // given; the comparison of the whole model below depends on that.
    m.createTimestamp = DateTime::fromParts(2020, 2, 2);
    repo->updateModIntroduce(m);
    EXPECT_EQ(repo->getModIntroduce(id), m);

    ModRepaidVsdModel v = *repo->getModRepaidVsdFromDoc(5);
    EXPECT_EQ(v.id, vsd);
    v.sendingTimestamp = sentAt;
    repo->updateModRepaidVsd(v);
    EXPECT_EQ(repo->getModRepaidVsd(vsd), v);

    // An id no row has changes nothing and is no error.
    m.id = 999;
    repo->updateModIntroduce(m);
    // An update with an unknown id must not turn into an insert, so the count stays at 1.
    EXPECT_EQ(rows("doc_mod_introduce"), 1);
    EXPECT_EQ(shortQueue().size(), queued);
}

TEST_F(ModRecordsTest, secondUpdateRecordOfADocument_replacesTheFirstAndQueuesAgain)
{
    const ModDocUpdateModel m{.docType = IDocumentType::inmove, .docLocalId = 8, .createTimestamp = clock.now()};
    const qint64 first = dao()._addModDocUpdate(m);
    // Same kind and document number with another creation time, so the second record replaces the
    // first. This path keeps the caller's time, unlike addModIntroduce.
    const qint64 second = dao()._addModDocUpdate(m.copyWith({.createTimestamp = DateTime::fromParts(2024, 5, 11)}));

    EXPECT_FALSE(repo->getModDocUpdate(first));
    const QList<ModDocUpdateModel> all = repo->getModDocUpdateList();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].id, second);
    EXPECT_EQ(all[0].createTimestamp, DateTime::fromParts(2024, 5, 11));   // the caller's time
    EXPECT_EQ(repo->getModDocUpdateFromDoc(8, IDocumentType::inmove), all[0]);
    const QList<SendingQueueElementModel> queue = shortQueue();
    // Two entries for one record: the entry of the replaced record stays in the queue and now
    // points at an id that no longer exists.
    ASSERT_EQ(queue.size(), 2);
    EXPECT_EQ(queue[0].docId, first);
    EXPECT_EQ(queue[1].docId, second);
    EXPECT_EQ(queue[1].docType, IDocumentType::modDocUpdate);
}

TEST_F(ModRecordsTest, deleteRecordsOfADocument_standSideBySide)
{
    // The document is named by its server id with no local id, and the record must be stored and
    // read back with that gap.
    const ModDocDeleteModel m{.docType = IDocumentType::outcome,
                              .docServerId = 9001,
                              .docLocalId = std::nullopt,
                              .createTimestamp = clock.now()};
    const qint64 a = dao()._addModDocDelete(m);
    const qint64 b = dao()._addModDocDelete(m);

    EXPECT_EQ(rows("doc_mod_doc_delete"), 2);
    EXPECT_EQ(repo->getModDocDelete(a), m.copyWith({.id = a}));
    const QList<SendingQueueElementModel> queue = shortQueue();
    ASSERT_EQ(queue.size(), 2);
    EXPECT_EQ(queue[0].docType, IDocumentType::modDocDelete);
    EXPECT_EQ(queue[1].docId, b);

    // Id 555 has no row; it is passed over without an error, and the removal of the other id still
    // takes effect.
    repo->removeModDocDeleteList({a, 555});
    EXPECT_FALSE(repo->getModDocDelete(a));
    EXPECT_TRUE(repo->getModDocDelete(b));
}

TEST_F(ModRecordsTest, repaidCertificateTwice_leavesOneRecordCreatedAtTheSecondAdd)
{
    repo->addModRepaidVsd({.docLocalId = 5, .createTimestamp = DateTime::fromParts(2001, 1, 1)});
    // Without this step both adds would carry the same time, and the check of createTimestamp
    // could not tell a new record from the first one kept.
    clock.set(clock.now().addSeconds(30));
    const qint64 second = repo->addModRepaidVsd({.docLocalId = 5});

    EXPECT_EQ(rows("doc_mod_repaid_vsd"), 1);
    const std::optional<ModRepaidVsdModel> stored = repo->getModRepaidVsdFromDoc(5);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->id, second);
    EXPECT_EQ(stored->createTimestamp, clock.now());
    EXPECT_EQ(shortQueue().back().docType, IDocumentType::modRepaidVsd);
    // The first record's entry is still queued although the record was replaced, so the newest
    // entry is found at the back.
    EXPECT_EQ(shortQueue().size(), 2);
}

} // namespace
} // namespace vm::test
