// The two sending queues: the rule by which a save enters the short queue,
// the reads that pass by entries of unknown kinds and damaged rows, the ids
// given, the removals.

#include "data_test_support.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

namespace vm::test {
namespace {

class SendingQueueTest : public RepositoryTest {
protected:
    // A row's cells as text, or the word that it is gone.
    static QString textOrGone(const db::DbValue &value)
    {
        const QString *text = std::get_if<QString>(&value);
        return text ? *text : QStringLiteral("(the row is gone)");
    }
    void addShort(qint64 kind, qint64 localId)
    {
        raw().exec("INSERT INTO sys_sending_short_queue (doc_type, doc_local_id, create_timestamp) VALUES (?, ?, 0)",
                   {kind, localId});
    }
    void addLong(qint64 kind, qint64 localId)
    {
        raw().exec("INSERT INTO sys_sending_queue (doc_type, doc_local_id, create_timestamp) VALUES (?, ?, 0)",
                   {kind, localId});
    }
    qint64 shortCount(qint64 kind, qint64 localId)
    {
        return count("SELECT count(*) FROM sys_sending_short_queue WHERE doc_type = ? AND doc_local_id = ?",
                     {kind, localId});
    }
    qint64 longCount(qint64 kind, qint64 localId)
    {
        return count("SELECT count(*) FROM sys_sending_queue WHERE doc_type = ? AND doc_local_id = ?",
                     {kind, localId});
    }
    qint64 lastShortId() { return count("SELECT max(id) FROM sys_sending_short_queue"); }
};

// The queue rule over the object's status and the entries it already has.
struct QueueRuleCase {
    const char *name;
    DocStatuses status;
    int shortBefore;   // entries of the object (kind 13, id 5) in the short queue
    int longBefore;    // and in the long-term queue
    int shortAfter;
    int longAfter;
    bool newEntryLast;   // a fresh entry closes the short queue
};

void PrintTo(const QueueRuleCase &c, std::ostream *os) { *os << c.name; }

class QueueRuleTest : public SendingQueueTest, public ::testing::WithParamInterface<QueueRuleCase> {};

TEST_P(QueueRuleTest, entriesOfTheObjectAfterTheRule)
{
    const QueueRuleCase c = GetParam();
    constexpr qint64 kKind = 13;
    constexpr qint64 kId = 5;
    addShort(kKind, 6);    // another outcome
    addShort(4, kId);      // another kind with the same local id
    for (int i = 0; i < c.shortBefore; ++i)
        addShort(kKind, kId);
    for (int i = 0; i < c.longBefore; ++i)
        addLong(kKind, kId);
    addLong(4, kId);
    const qint64 lastBefore = lastShortId();
    clock.set(clock.now().addSeconds(90));

    dao()._addToSendShortQueue(kId, c.status, IDocumentType::outcome);

    EXPECT_EQ(shortCount(kKind, kId), c.shortAfter);
    EXPECT_EQ(longCount(kKind, kId), c.longAfter);
    EXPECT_EQ(shortCount(kKind, 6), 1);
    EXPECT_EQ(shortCount(4, kId), 1);
    EXPECT_EQ(longCount(4, kId), 1);
    const QList<SendingQueueElementModel> queue = repo->getSendingShortQueue();
    ASSERT_FALSE(queue.isEmpty());
    if (c.newEntryLast) {
        EXPECT_GT(queue.back().id, lastBefore);
        EXPECT_EQ(queue.back().docType, IDocumentType::outcome);
        EXPECT_EQ(queue.back().docId, kId);
        EXPECT_EQ(count("SELECT create_timestamp FROM sys_sending_short_queue WHERE id = ?", {queue.back().id}),
                  clock.now().microsecondsSinceEpoch() / 1000000);
    } else {
        EXPECT_EQ(queue.back().id, lastBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    StatusAndEntries, QueueRuleTest,
    ::testing::Values(QueueRuleCase{"closedNew", DocStatuses::closed, 0, 0, 1, 0, true},
                      QueueRuleCase{"closedInShort", DocStatuses::closed, 1, 0, 1, 0, true},
                      QueueRuleCase{"closedInLong", DocStatuses::closed, 0, 1, 1, 0, true},
                      QueueRuleCase{"closedInBoth", DocStatuses::closed, 1, 1, 1, 0, true},
                      // One call removes at most one entry per queue.
                      QueueRuleCase{"closedTwiceInEach", DocStatuses::closed, 2, 2, 2, 1, true},
                      QueueRuleCase{"draftInBoth", DocStatuses::draft, 1, 1, 1, 1, false},
                      QueueRuleCase{"inWorkNew", DocStatuses::inWork, 0, 0, 0, 0, false},
                      QueueRuleCase{"laboratoryInShort", DocStatuses::laboratory, 1, 0, 1, 0, false},
                      QueueRuleCase{"gettingCertificateInLong", DocStatuses::receivingVSD, 0, 1, 0, 1, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SendingQueueTest, queueRuleThatFailsToInsert_leavesBothQueuesAsTheyWere)
{
    addShort(13, 5);
    addLong(13, 5);
    raw().exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON sys_sending_short_queue BEGIN SELECT RAISE(ABORT, 'refused'); END");

    EXPECT_THROW(dao()._addToSendShortQueue(5, DocStatuses::closed, IDocumentType::outcome), db::SqliteError);

    EXPECT_EQ(shortCount(13, 5), 1);
    EXPECT_EQ(longCount(13, 5), 1);
}

TEST_F(SendingQueueTest, cleanAddTwice_givesTwoIntroduceEntries)
{
    dao()._cleanAddToSendShortQueue(8);
    dao()._cleanAddToSendShortQueue(8);
    EXPECT_EQ(shortCount(15, 8), 2);
}

TEST_F(SendingQueueTest, addToLongTermQueue_ignoresTheElementsIdAndStampsNow)
{
    addLong(13, 1);
    repo->addSendingQueueElement({.id = 5, .docType = IDocumentType::hreestrReis, .docId = 44});
    const QList<SendingQueueElementModel> queue = repo->getSendingQueue();
    ASSERT_EQ(queue.size(), 2);
    EXPECT_NE(queue[1].id, 5);
    EXPECT_EQ(queue[1].docType, IDocumentType::hreestrReis);
    EXPECT_EQ(queue[1].docId, 44);
    EXPECT_EQ(count("SELECT create_timestamp FROM sys_sending_queue WHERE id = ?", {queue[1].id}),
              clock.now().microsecondsSinceEpoch() / 1000000);
}

// A request that may reach the server is stored on its entry before it
// leaves, and how it ended: what a download and a retry after a restart go by.
TEST_F(SendingQueueTest, sendingAttempt_isUnderWayUntilItEndsAndThenSaysHowItEnded)
{
    struct Case {
        const char *what;
        SendingAttemptEnd end;
        bool marked;   // the document still counts as possibly on the server
    };
    const Case cases[] = {
        {"answered", SendingAttemptEnd::answered, false},
        {"no answer, or an error answer", SendingAttemptEnd::mayHaveReached, true},
        {"the server could not be reached", SendingAttemptEnd::notReached, false},
    };
    qint64 id = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        repo->addSendingShortQueueElement({.docType = IDocumentType::outcome, .docId = id});
        repo->addSendingShortQueueElement({.docType = IDocumentType::inmove, .docId = id});   // another kind
        const SendingQueueElementModel entry = repo->getSendingShortQueue().at(repo->getSendingShortQueue().size() - 2);
        const DateTime leftAt = clock.now();
        EXPECT_FALSE(repo->beginSendingAttempt(IDocumentType::outcome, id, leftAt, std::nullopt));
        EXPECT_EQ(repo->getSendingAttempts(IDocumentType::outcome),
                  (QList<SendingAttemptModel>{{.docLocalId = id,
                                               .endTimestamp = std::nullopt,
                                               .bodies = {},
                                               .endSequence = std::nullopt,
                                               .beginTimestamp = leftAt}}));
        EXPECT_TRUE(repo->getSendingAttempts(IDocumentType::inmove).isEmpty());
        // A second request of the same entry knows of the first.
        EXPECT_TRUE(repo->beginSendingAttempt(IDocumentType::outcome, id, clock.now(), std::nullopt));

        const DateTime wholeSecond = clock.now().addSeconds(30);
        clock.set(wholeSecond.addMicroseconds(400000));
        repo->endSendingAttempt(entry, IDocumentType::outcome, id, c.end, clock.now(), 7);
        clock.set(wholeSecond.addSeconds(1));
        if (c.marked) {
            // Stored in whole seconds, never earlier than the end itself.
            EXPECT_EQ(repo->getSendingAttempts(IDocumentType::outcome),
                      (QList<SendingAttemptModel>{
                          {.docLocalId = id,
                           .endTimestamp = wholeSecond.addSeconds(1),
                           .bodies = {},
                           .endSequence = 7,
                           .beginTimestamp = leftAt}}));
        } else {
            EXPECT_TRUE(repo->getSendingAttempts(IDocumentType::outcome).isEmpty());
        }
        repo->removeSendingShortQueueElementList({entry.id});
    }
}

// The mark goes with the document's work: a save while the request is on the
// wire queues the object anew, a failed entry moves to the long-term queue,
// an edit of a sent document replaces its update record. The end of the
// request reaches every entry that carries its mark.
TEST_F(SendingQueueTest, sendingAttempt_staysWithTheDocumentThroughSavesAndMoves)
{
    // A create on the wire, saved again meanwhile.
    repo->addSendingShortQueueElement({.docType = IDocumentType::outcome, .docId = 5});
    const SendingQueueElementModel create = repo->getSendingShortQueue().back();
    // What the create carried is kept with its mark.
    const QString sent = QStringLiteral(R"({"id":5,"netto":18000.0})");
    const DateTime createLeft = clock.now();
    repo->beginSendingAttempt(IDocumentType::outcome, 5, createLeft, sent);
    dao()._addToSendShortQueue(5, DocStatuses::closed, IDocumentType::outcome);
    ASSERT_EQ(shortCount(13, 5), 1);
    EXPECT_NE(repo->getSendingShortQueue().back().id, create.id);
    EXPECT_EQ(repo->getSendingAttempts(IDocumentType::outcome),
              (QList<SendingAttemptModel>{{5, std::nullopt, {sent}, std::nullopt, createLeft}}));
    clock.set(clock.now().addSeconds(10));
    repo->endSendingAttempt(create, IDocumentType::outcome, 5, SendingAttemptEnd::mayHaveReached, clock.now(), 1);
    EXPECT_EQ(repo->getSendingAttempts(IDocumentType::outcome), (QList<SendingAttemptModel>{{5, clock.now(), {sent}, 1, createLeft}}));
    // The sender moves it to the long-term queue: the new entry first.
    const SendingQueueElementModel saved = repo->getSendingShortQueue().back();
    repo->addSendingQueueElement(saved);
    repo->removeSendingShortQueueElementList({saved.id});
    EXPECT_EQ(repo->getSendingAttempts(IDocumentType::outcome), (QList<SendingAttemptModel>{{5, clock.now(), {sent}, 1, createLeft}}));
    // A retry carries the document as edited meanwhile; the first body stays,
    // and one carried again is kept once.
    const QString edited = QStringLiteral(R"({"id":5,"netto":21500.0})");
    const SendingQueueElementModel longTerm = repo->getSendingQueue().back();
    EXPECT_TRUE(repo->beginSendingAttempt(IDocumentType::outcome, 5, clock.now(), edited));
    EXPECT_TRUE(repo->beginSendingAttempt(IDocumentType::outcome, 5, clock.now(), sent));
    repo->endSendingAttempt(longTerm, IDocumentType::outcome, 5, SendingAttemptEnd::mayHaveReached, clock.now(), 2);
    EXPECT_EQ(repo->getSendingAttempts(IDocumentType::outcome),
              (QList<SendingAttemptModel>{{5, clock.now(), {sent, edited}, 2, createLeft}}));

    // An update on the wire, its record replaced by a later edit.
    ModDocUpdateModel edit;
    edit.docType = IDocumentType::inmove;
    edit.docLocalId = 7;
    edit.createTimestamp = clock.now();
    const qint64 first = dao()._addModDocUpdate(edit);
    const SendingQueueElementModel update = repo->getSendingShortQueue().back();
    ASSERT_EQ(update.docId, first);
    const DateTime updateLeft = clock.now();
    repo->beginSendingAttempt(IDocumentType::modDocUpdate, first, updateLeft, std::nullopt);
    const qint64 second = dao()._addModDocUpdate(edit);
    EXPECT_NE(second, first);
    EXPECT_EQ(repo->getSendingAttempts(IDocumentType::inmove), (QList<SendingAttemptModel>{{7, std::nullopt, {}, std::nullopt, updateLeft}}));
    clock.set(clock.now().addSeconds(10));
    repo->endSendingAttempt(update, IDocumentType::inmove, 7, SendingAttemptEnd::mayHaveReached, clock.now(), 3);
    EXPECT_EQ(repo->getSendingAttempts(IDocumentType::inmove), (QList<SendingAttemptModel>{{7, clock.now(), {}, 3, updateLeft}}));
    // The later record's own request is answered: nothing of the document is unknown any more.
    const SendingQueueElementModel later = repo->getSendingShortQueue().back();
    ASSERT_EQ(later.docId, second);
    repo->beginSendingAttempt(IDocumentType::modDocUpdate, second, clock.now(), std::nullopt);
    repo->endSendingAttempt(later, IDocumentType::inmove, 7, SendingAttemptEnd::answered, clock.now(), 4);
    EXPECT_TRUE(repo->getSendingAttempts(IDocumentType::inmove).isEmpty());
    EXPECT_EQ(repo->getSendingAttempts(IDocumentType::outcome),
              (QList<SendingAttemptModel>{{5, clock.now().addSeconds(-10), {sent, edited}, 2, createLeft}}));
    // A definite answer to the create leaves nothing of it unknown: the bodies go with the marks.
    repo->beginSendingAttempt(IDocumentType::outcome, 5, clock.now(), edited);
    repo->endSendingAttempt(longTerm, IDocumentType::outcome, 5, SendingAttemptEnd::answered, clock.now(), 5);
    EXPECT_TRUE(repo->getSendingAttempts(IDocumentType::outcome).isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM sys_sending_queue WHERE attempt_bodies IS NOT NULL"), 0);
}

// When another change of a document (a posting, a link) was sent while the
// document's update waits: under way it stands far ahead, its end replaces
// that and is never moved back by an earlier end; it stays with the
// document's work through saves and moves, and goes with it.
TEST_F(SendingQueueTest, otherChangeEnd_staysWithTheDocumentsWaitingWorkAndNeverMovesBack)
{
    using Ends = QList<OtherChangeEndModel>;
    ModDocUpdateModel edit;
    edit.docType = IDocumentType::outcome;
    edit.docLocalId = 5;
    edit.createTimestamp = clock.now();
    dao()._addModDocUpdate(edit);
    repo->addSendingShortQueueElement({.docType = IDocumentType::outcome, .docId = 6});   // another document
    EXPECT_TRUE(repo->getOtherChangeEnds(IDocumentType::outcome).isEmpty());

    // A posting of document 5 leaves, and ends half a second into a second.
    repo->setOtherChangeEnd(IDocumentType::outcome, 5, std::nullopt);
    const Ends underWay = repo->getOtherChangeEnds(IDocumentType::outcome);
    ASSERT_EQ(underWay.size(), 1);
    EXPECT_EQ(underWay[0].docLocalId, 5);
    EXPECT_TRUE(underWay[0].end.isAfter(DateTime::fromParts(9000)));
    const DateTime wholeSecond = clock.now().addSeconds(30);
    repo->setOtherChangeEnd(IDocumentType::outcome, 5, wholeSecond.addMicroseconds(500000));
    EXPECT_EQ(repo->getOtherChangeEnds(IDocumentType::outcome), (Ends{{5, wholeSecond.addSeconds(1)}}));
    // An end on an earlier clock (set back) does not move it back.
    repo->setOtherChangeEnd(IDocumentType::outcome, 5, wholeSecond.addSeconds(-3600));
    EXPECT_EQ(repo->getOtherChangeEnds(IDocumentType::outcome), (Ends{{5, wholeSecond.addSeconds(1)}}));
    EXPECT_TRUE(repo->getOtherChangeEnds(IDocumentType::inmove).isEmpty());

    // A later edit replaces the update record; the sender moves its entry to
    // the long-term queue: the end goes with both.
    dao()._addModDocUpdate(edit);
    const SendingQueueElementModel update = repo->getSendingShortQueue().back();
    ASSERT_EQ(update.docType, IDocumentType::modDocUpdate);
    repo->setOtherChangeEnd(IDocumentType::outcome, 5, wholeSecond.addSeconds(10));
    repo->addSendingQueueElement(update);
    repo->removeSendingShortQueueElementList({update.id});
    EXPECT_EQ(repo->getOtherChangeEnds(IDocumentType::outcome), (Ends{{5, wholeSecond.addSeconds(10)}}));
    // Sent: nothing of the document waits, and nothing of the end stays.
    repo->removeSendingQueueElementList({repo->getSendingQueue().back().id});
    EXPECT_TRUE(repo->getOtherChangeEnds(IDocumentType::outcome).isEmpty());
}

// Kinds 9, 10, 12 and 14, negative ones and 27 on are no kinds of this build
// (a newer build's changes): no read of either queue returns them, none
// removes them, and each is named with its kind for the build that knows it.
TEST_F(SendingQueueTest, entriesOfUnknownKinds_arePassedByLeftAndNamed_inBothQueues)
{
    for (qint64 kind : {13, 9, 7, 27, -1, 14})
        addShort(kind, 1);
    for (qint64 kind : {12, 26, 40})
        addLong(kind, 2);

    for (int read = 0; read < 2; ++read) {
        const QList<SendingQueueElementModel> shortQueue = repo->getSendingShortQueue();
        ASSERT_EQ(shortQueue.size(), 2);
        EXPECT_EQ(shortQueue[0].docType, IDocumentType::outcome);
        EXPECT_EQ(shortQueue[1].docType, IDocumentType::hreestrReis);
        EXPECT_LT(shortQueue[0].id, shortQueue[1].id);
        const QList<SendingQueueElementModel> longQueue = repo->getSendingQueue();
        ASSERT_EQ(longQueue.size(), 1);
        EXPECT_EQ(longQueue[0].docType, IDocumentType::hreestrConGroup);
        EXPECT_EQ(longQueue[0].docId, 2);
    }
    EXPECT_EQ(count("SELECT count(*) FROM sys_sending_short_queue"), 6);
    EXPECT_EQ(count("SELECT count(*) FROM sys_sending_queue"), 3);

    QList<std::tuple<bool, qint64, qint64>> named;
    for (const UnreadableQueueRowModel &row : repo->getUnreadableSendingQueueRows()) {
        EXPECT_TRUE(row.unknownKind);
        EXPECT_EQ(row.column, QStringLiteral("doc_type"));
        EXPECT_EQ(count(row.longTerm ? "SELECT count(*) FROM sys_sending_queue WHERE id = ?"
                                     : "SELECT count(*) FROM sys_sending_short_queue WHERE id = ?",
                        {row.id}),
                  1);
        named.append({row.longTerm, row.docType.value_or(0), row.docLocalId.value_or(0)});
    }
    EXPECT_EQ(named, (QList<std::tuple<bool, qint64, qint64>>{
                         {false, 9, 1}, {false, 27, 1}, {false, -1, 1}, {false, 14, 1}, {true, 12, 2}, {true, 40, 2}}));
}

// A row with a cell its column cannot hold (a text or a real where a time or
// a place belongs, a place in the sequence no run reaches, a kind, a local id
// or an id of its own that no run gives) in either queue: every read of the
// queues passes it by and the rest reads; nothing rewrites or removes it, a
// save of its object included, and that save still queues the object after
// the rest; it is named with its column.
TEST_F(SendingQueueTest, damagedRow_isPassedByEveryReadLeftAsItIsAndNamed)
{
    struct Damage {
        const char *column;
        db::DbValue value;
    };
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    const Damage damages[] = {
        {"doc_type", kMax},
        {"doc_type", kMin},
        {"doc_local_id", kMax},
        {"doc_local_id", kMin},
        {"id", kMax},
        {"attempt_sequence", std::numeric_limits<qint64>::max()},
        {"attempt_sequence", qint64(-3)},
        {"attempt_sequence", QStringLiteral("седьмой")},
        {"attempt_timestamp", QStringLiteral("вчера")},
        {"attempt_end_timestamp", 1.5},
        {"other_change_end_timestamp", QStringLiteral("x")},
    };
    for (const Damage &d : damages) {
        for (const bool longTerm : {false, true}) {
            SCOPED_TRACE(std::string(d.column) + (longTerm ? ", long-term queue" : ", short queue"));
            const char *table = longTerm ? "sys_sending_queue" : "sys_sending_short_queue";
            raw().exec(std::string("DELETE FROM ") + table);
            // The damaged row, marked as under way, and a sound one of the same kind, ended at place 7.
            const qint64 damagedId = 5, soundId = 6;
            for (const qint64 id : {damagedId, soundId}) {
                raw().exec(std::string("INSERT INTO ") + table
                               + " (doc_type, doc_local_id, create_timestamp, attempt_timestamp, "
                                 "attempt_end_timestamp, attempt_sequence) VALUES (13, ?, 0, 100, 200, 7)",
                           {id});
            }
            qint64 row = count((std::string("SELECT id FROM ") + table + " WHERE doc_local_id = 5").c_str());
            raw().exec(std::string("UPDATE ") + table + " SET " + d.column + " = ? WHERE id = ?", {d.value, row});
            const std::string column = d.column;
            if (column == "id")
                row = std::get<qint64>(d.value);
            const auto stored = [&] {
                return textOrGone(raw().scalar(
                    (std::string("SELECT quote(doc_type) || quote(doc_local_id) || quote(attempt_timestamp) || "
                                 "quote(attempt_end_timestamp) || quote(attempt_sequence) || "
                                 "quote(other_change_end_timestamp) FROM ")
                     + table + " WHERE id = ?")
                        .c_str(),
                    {row}));
            };
            const QString before = stored();

            const QList<SendingQueueElementModel> queue = longTerm ? repo->getSendingQueue() : repo->getSendingShortQueue();
            ASSERT_EQ(queue.size(), 1);
            EXPECT_EQ(queue[0].docId, soundId);
            const QList<SendingAttemptModel> attempts = repo->getSendingAttempts(IDocumentType::outcome);
            ASSERT_EQ(attempts.size(), 1);
            EXPECT_EQ(attempts[0].docLocalId, soundId);
            EXPECT_EQ(repo->lastSendingSequence(), 7);
            EXPECT_FALSE(repo->getSendingRefusal(IDocumentType::outcome, damagedId));
            EXPECT_TRUE(repo->getOtherChangeEnds(IDocumentType::outcome).isEmpty());
            // Writes of its object's marks and a save of it leave the row be.
            repo->setSendingRefusal(IDocumentType::outcome, damagedId, QStringLiteral("отказ"));
            repo->endSendingAttempt({.docType = IDocumentType::outcome, .docId = damagedId}, IDocumentType::outcome,
                                    damagedId, SendingAttemptEnd::answered, clock.now(), 8);
            repo->setOtherChangeEnd(IDocumentType::outcome, damagedId, clock.now());
            const qint64 readableBefore = longTerm ? 0 : repo->getSendingShortQueue().back().id;
            dao()._addToSendShortQueue(damagedId, DocStatuses::closed, IDocumentType::outcome);
            EXPECT_EQ(stored(), before);
            const QList<SendingQueueElementModel> saved = repo->getSendingShortQueue();
            ASSERT_FALSE(saved.isEmpty());
            EXPECT_EQ(saved.back().docId, damagedId);
            EXPECT_GT(saved.back().id, readableBefore);

            EXPECT_EQ(repo->getUnreadableSendingQueueRows(),
                      (QList<UnreadableQueueRowModel>{
                          {.longTerm = longTerm,
                           .id = row,
                           .docType = column == "doc_type" ? std::get<qint64>(d.value) : 13,
                           .docLocalId = column == "doc_local_id" ? std::get<qint64>(d.value) : damagedId,
                           .column = QString::fromLatin1(d.column)}}));
            raw().exec("DELETE FROM sys_sending_queue");
            raw().exec("DELETE FROM sys_sending_short_queue");
        }
    }
    EXPECT_TRUE(repo->getUnreadableSendingQueueRows().isEmpty());
}

// Queue ids at the bound (2^62, past which an id is damage) and past it,
// and the marks of the ids given moved by hand, in either queue: each entry
// that goes in takes an id no entry had before, after every entry the queue
// holds, and reads as sound; where no id is left below the bound the entry
// is refused in words and nothing is written. Each case is a list of steps.
TEST_F(SendingQueueTest, queueIdsAtTheBound_areGivenOnceInOrderAndReadAsSound)
{
    constexpr qint64 kBound = qint64(1) << 62;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    enum class Op {
        add,            // an entry goes in
        addRefused,     // an entry is refused: no id is left
        row,            // a row put in by hand at the id `value`
        removeRow,      // the row at `value` removed by hand
        removeGiven,    // the entries this case added removed (as the sender does)
        numbering,      // the table's numbering set by hand to `value`
        forgetMark,     // the queue's own mark gone (a file an older build wrote)
    };
    struct Step {
        Op op;
        qint64 value = 0;
    };
    struct Case {
        const char *what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a row at the bound", {{Op::row, kBound}, {Op::addRefused}}},
        {"one short of the bound beside a row past it",
         {{Op::row, kBound - 1}, {Op::row, kBound + 1}, {Op::add}, {Op::addRefused}}},
        {"a row at the largest number, then removed by hand",
         {{Op::add}, {Op::row, kMax}, {Op::add}, {Op::add}, {Op::removeGiven}, {Op::add}, {Op::removeRow, kMax},
          {Op::add}, {Op::add}}},
        {"every entry sent, then a row at the largest number",
         {{Op::add}, {Op::add}, {Op::add}, {Op::removeGiven}, {Op::row, kMax}, {Op::add}, {Op::add}}},
        {"every entry sent, then the numbering moved past the bound",
         {{Op::add}, {Op::add}, {Op::removeGiven}, {Op::numbering, kMax}, {Op::add}, {Op::numbering, kBound + 5},
          {Op::add}}},
        {"every entry sent, then the numbering moved back", {{Op::add}, {Op::add}, {Op::removeGiven}, {Op::numbering, 0}, {Op::add}}},
        {"an older build's file, its entries sent",
         {{Op::add}, {Op::add}, {Op::forgetMark}, {Op::removeGiven}, {Op::add}}},
        {"near the bound, every row gone",
         {{Op::row, kBound - 2}, {Op::add}, {Op::removeGiven}, {Op::removeRow, kBound - 2}, {Op::add}, {Op::addRefused}}},
    };
    for (const char *table : {"sys_sending_short_queue", "sys_sending_queue"}) {
        const bool longTerm = std::string(table) == "sys_sending_queue";
        const auto queue = [&] { return longTerm ? repo->getSendingQueue() : repo->getSendingShortQueue(); };
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(table) + ": " + c.what);
            raw().exec(std::string("DELETE FROM ") + table);
            raw().exec("DELETE FROM sqlite_sequence WHERE name IN (?, ?)",
                       {QString::fromLatin1(table), QString::fromLatin1(table) + QStringLiteral(":given")});
            std::set<qint64> given;   // every id an entry of this case took
            QList<qint64> added;      // the entries of this case still there
            qint64 localId = 0;
            for (const Step &step : c.steps) {
                SCOPED_TRACE(int(&step - c.steps.data()));
                const SendingQueueElementModel entry{.docType = IDocumentType::outcome, .docId = ++localId};
                const auto add = [&] {
                    if (longTerm)
                        repo->addSendingQueueElement(entry);
                    else
                        repo->addSendingShortQueueElement(entry);
                };
                const qint64 rowsBefore = count((std::string("SELECT count(*) FROM ") + table).c_str());
                switch (step.op) {
                case Op::add: {
                    const qint64 largest = count((std::string("SELECT coalesce(max(id), 0) FROM ") + table
                                                  + " WHERE id BETWEEN 1 AND 4611686018427387904")
                                                     .c_str());
                    ASSERT_NO_THROW(add());
                    const QList<SendingQueueElementModel> read = queue();
                    ASSERT_FALSE(read.isEmpty());
                    EXPECT_EQ(read.back().docId, localId) << "the entry reads, last";
                    const qint64 id = read.back().id;
                    EXPECT_GT(id, largest);
                    EXPECT_LE(id, kBound);
                    EXPECT_TRUE(given.insert(id).second) << "id " << id << " given again";
                    added.append(id);
                    break;
                }
                case Op::addRefused:
                    try {
                        add();
                        ADD_FAILURE() << "the entry went in";
                    } catch (const std::runtime_error &e) {
                        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8("номера записей очереди")))
                            << e.what();
                    }
                    EXPECT_EQ(count((std::string("SELECT count(*) FROM ") + table).c_str()), rowsBefore);
                    break;
                case Op::row:
                    raw().exec(std::string("INSERT INTO ") + table
                                   + " (id, doc_type, doc_local_id, create_timestamp) VALUES (?, 13, 900, 0)",
                               {step.value});
                    break;
                case Op::removeRow:
                    raw().exec(std::string("DELETE FROM ") + table + " WHERE id = ?", {step.value});
                    break;
                case Op::removeGiven:
                    if (longTerm)
                        repo->removeSendingQueueElementList(added);
                    else
                        repo->removeSendingShortQueueElementList(added);
                    added.clear();
                    break;
                case Op::numbering:
                    raw().exec("UPDATE sqlite_sequence SET seq = ? WHERE name = ?",
                               {step.value, QString::fromLatin1(table)});
                    break;
                case Op::forgetMark:
                    raw().exec("DELETE FROM sqlite_sequence WHERE name = ?",
                               {QString::fromLatin1(table) + QStringLiteral(":given")});
                    break;
                }
            }
            // Rows within the bound read as sound; those past it are named.
            for (const UnreadableQueueRowModel &named : repo->getUnreadableSendingQueueRows()) {
                EXPECT_GT(named.id, kBound);
                EXPECT_EQ(named.column, QStringLiteral("id"));
            }
        }
    }
}

TEST_F(SendingQueueTest, readingAnEmptyQueue_givesAnEmptyList)
{
    EXPECT_TRUE(repo->getSendingShortQueue().isEmpty());
    EXPECT_TRUE(repo->getSendingQueue().isEmpty());
}

TEST_F(SendingQueueTest, removals_deleteOnlyTheGivenIdsOfTheirOwnQueue)
{
    addShort(13, 1);
    addShort(13, 2);
    addLong(13, 3);
    const QList<SendingQueueElementModel> before = repo->getSendingShortQueue();
    const qint64 longId = repo->getSendingQueue().front().id;

    repo->removeSendingShortQueueElementList({before[0].id, 999});
    repo->removeSendingQueueElementList({});

    const QList<SendingQueueElementModel> after = repo->getSendingShortQueue();
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].docId, 2);
    ASSERT_EQ(repo->getSendingQueue().size(), 1);

    repo->removeSendingQueueElementList({longId});
    EXPECT_TRUE(repo->getSendingQueue().isEmpty());
    EXPECT_EQ(repo->getSendingShortQueue().size(), 1);
}

// The hard download's statements of every kind, built from the kinds' links
// table, run on the schema: each column the table names is there.
TEST_F(SendingQueueTest, hardDownloadOfEveryKind_findsEveryLinkColumnOfTheSchema)
{
    using T = IDocumentType;
    for (const IDocumentType kind : {T::outcomeTask, T::outcome, T::prodIncome, T::prodincomeBox, T::inmove,
                                     T::inmoveBox, T::tara, T::hreestr, T::ireestr, T::dreestr, T::hreestrReis,
                                     T::hreestrTicket, T::hreestrConGroup, T::hreestrBox}) {
        SCOPED_TRACE(kind.value());
        EXPECT_NO_THROW(repo->getServerKnownKeptThroughHardDownload(kind));
    }
}

} // namespace
} // namespace vm::test
