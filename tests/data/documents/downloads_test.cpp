// Download insert and download replace: the documents of a download are
// written in one transaction with the posting (introduce) records the server's
// state asks for, or not at all.

#include "documents_test_support.h"

#include "domain/repository/documents/document_members.h"

namespace vm::test {
namespace {

class DownloadsTest : public DocumentsTest {
protected:
    static OutcomeModel downloaded(qint64 serverId, DocStatuses status, bool introduced = false,
                                   std::optional<DateTime> introducedAt = std::nullopt)
    {
        OutcomeModel m{};
        m.serverId = serverId;
        m.status = status;
        m.introduceStatus = introduced;
        m.introduceTimestamp = introducedAt;
        return m;
    }
    qint64 localIdOf(qint64 serverId) { return repo->getDocOutcomeFromServerId(serverId)->id; }
    struct Introduce {
        qint64 direction;
        std::optional<qint64> sentAt;
        qint64 createdAt;
        bool operator==(const Introduce &) const = default;
    };
    std::vector<Introduce> introduces(qint64 localId)
    {
        std::vector<Introduce> out;
        db::Query q = raw().query("SELECT introduce_direction, sending_timestamp, create_timestamp, error FROM "
                                  "doc_mod_introduce WHERE doc_type = 13 AND doc_local_id = ?",
                                  {localId});
        while (q.next()) {
            EXPECT_TRUE(q.isNull(3));
            out.push_back({q.int64(0), q.isNull(1) ? std::nullopt : std::optional(q.int64(1)), q.int64(2)});
        }
        return out;
    }
    qint64 secs(const DateTime &t) { return t.microsecondsSinceEpoch() / 1'000'000; }
};

// A document is posted here when the server has posted it or when it is not
// closed; nothing of a download is queued.
TEST_F(DownloadsTest, insert_postsWhatTheServerPostedOrWhatIsNotClosed)
{
    const DateTime postedAt = DateTime::fromParts(2024, 5, 2, 8);
    repo->addDocOutcomeList({downloaded(1, DocStatuses::closed), downloaded(2, DocStatuses::inWork),
                             downloaded(3, DocStatuses::closed, true, postedAt)});

    const qint64 now = secs(clock.now());
    EXPECT_TRUE(introduces(localIdOf(1)).empty());
    EXPECT_EQ(introduces(localIdOf(2)), (std::vector<Introduce>{{1, now, now}}));
    EXPECT_EQ(introduces(localIdOf(3)), (std::vector<Introduce>{{1, secs(postedAt), now}}));
    EXPECT_TRUE(shortQueue().empty());
    // Shipments are stamped a minute back.
    EXPECT_EQ(repo->getDocOutcome(localIdOf(1))->changeTimestamp, clock.now().addSeconds(-60));
}

TEST_F(DownloadsTest, insertEmptyList_changesNothing)
{
    repo->addDocOutcomeList({});
    EXPECT_EQ(rows("doc_new_outcome"), 0);
}

// A server id already stored, or a document that needs a posting record
// and cannot be found by its server id, leaves the table as it was.
TEST_F(DownloadsTest, insertThatCannotComplete_storesNothing)
{
    repo->addDocOutcomeList({downloaded(1, DocStatuses::closed)});

    EXPECT_THROW(repo->addDocOutcomeList({downloaded(2, DocStatuses::closed), downloaded(1, DocStatuses::closed)}),
                 db::SqliteError);
    OutcomeModel withoutServerId = downloaded(0, DocStatuses::draft);
    withoutServerId.serverId = std::nullopt;
    EXPECT_THROW(repo->addDocOutcomeList({downloaded(3, DocStatuses::draft), withoutServerId}), NullValueError);

    EXPECT_EQ(rows("doc_new_outcome"), 1);
    EXPECT_EQ(rows("doc_mod_introduce"), 0);
}

struct ReplaceCase {
    const char *name;
    std::optional<qint64> storedDirection;   // the document's record before the download, if any
    DocStatuses status;
    bool introduced;
    bool posted;   // a record with direction 1 remains
};

void PrintTo(const ReplaceCase &c, std::ostream *os) { *os << c.name; }

class DownloadReplaceTest : public DownloadsTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(DownloadReplaceTest, postingRecordFollowsTheServer)
{
    const ReplaceCase c = GetParam();
    repo->addDocOutcomeList({downloaded(7, DocStatuses::closed)});
    const qint64 id = localIdOf(7);
    if (c.storedDirection)
        raw().exec("INSERT INTO doc_mod_introduce (doc_type, doc_local_id, introduce_direction, create_timestamp) "
                   "VALUES (13, ?, ?, 0)",
                   {id, *c.storedDirection});
    clock.set(clock.now().addSeconds(100));
    OutcomeModel model = downloaded(7, c.status, c.introduced);
    model.id = id;

    repo->updateDocOutcomeList({model});

    const qint64 now = secs(clock.now());
    const std::vector<Introduce> expected =
        c.posted ? std::vector<Introduce>{{1, now, now}} : std::vector<Introduce>{};
    EXPECT_EQ(introduces(id), expected);
    EXPECT_TRUE(shortQueue().empty());
    EXPECT_EQ(repo->getDocOutcome(id)->status, c.status);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DownloadReplaceTest, ::testing::Values(
    ReplaceCase{"closed, posted here: withdrawn", 1, DocStatuses::closed, false, false},
    ReplaceCase{"in work, posted here: stays posted", 1, DocStatuses::inWork, false, true},
    ReplaceCase{"in work, withdrawn here: stays withdrawn", 0, DocStatuses::inWork, false, false},
    ReplaceCase{"in work, never posted", std::nullopt, DocStatuses::inWork, false, false},
    ReplaceCase{"posted by the server", std::nullopt, DocStatuses::closed, true, true}));
// clang-format on

// The replace keeps the server's change time for shipments; a movement is
// stamped now and must bring its creation time.
TEST_F(DownloadsTest, replaceTimestampsByKind)
{
    repo->addDocOutcomeList({downloaded(7, DocStatuses::closed)});
    OutcomeModel outcome = *repo->getDocOutcome(localIdOf(7));
    const DateTime serverChange = DateTime::fromParts(2024, 4, 1, 9);
    outcome.changeTimestamp = serverChange;
    repo->updateDocOutcomeList({outcome});
    EXPECT_EQ(repo->getDocOutcome(outcome.id)->changeTimestamp, serverChange);
    outcome.changeTimestamp = std::nullopt;
    repo->updateDocOutcomeList({outcome});
    EXPECT_EQ(repo->getDocOutcome(outcome.id)->changeTimestamp, clock.now());

    const qint64 inmoveId = repo->addDocInmove(InmoveModel{});
    InmoveModel inmove = *repo->getDocInmove(inmoveId);
    inmove.changeTimestamp = serverChange;
    inmove.docNum = 5;
    clock.set(clock.now().addSeconds(10));
    repo->updateDocInmoveList({inmove});
    EXPECT_EQ(repo->getDocInmove(inmoveId)->changeTimestamp, clock.now());

    inmove.createTimestamp = std::nullopt;
    inmove.docNum = 6;
    EXPECT_THROW(repo->updateDocInmoveList({inmove}), NullValueError);
    EXPECT_EQ(repo->getDocInmove(inmoveId)->docNum, 5);
}

} // namespace
} // namespace vm::test
