// The tare journal: one visible entry per vehicle, trailer and driver, young
// enough for the maximum age; older and repeated entries are hidden, never
// deleted.

#include "documents_test_support.h"

namespace vm::test {
namespace {

using std::chrono::hours;

class TaraJournalTest : public DocumentsTest {
protected:
    static constexpr std::chrono::microseconds kMaxAge = hours(24);

    static TaraModel entry(qint64 transport, std::optional<qint64> trailer, std::optional<qint64> driver,
                           DateTime weighedAt, std::optional<qint64> driverLocal = std::nullopt)
    {
        TaraModel m{};
        m.transportId = transport;
        m.trailerId = trailer;
        m.driverId = driver;
        m.driverLocalId = driverLocal;
        m.wDate = weighedAt;
        m.wVal = 7400;
        return m;
    }
    // Stores an entry as an earlier save left it, visible, without the
    // lookup that would hide its twins.
    qint64 store(const TaraModel &m)
    {
        raw().exec("INSERT INTO doc_new_tara_weight_jurn (status, zsk_id, wshift, userid, transport, trailer, driver, "
                   "driver_local, wdate, wval) VALUES (3, 1, 1, 1, ?, ?, ?, ?, ?, 7400)",
                   {m.transportId, db::toDbValue(m.trailerId), db::toDbValue(m.driverId),
                    db::toDbValue(m.driverLocalId), m.wDate});
        return raw().lastInsertRowId();
    }
    DateTime ago(int h) { return clock.now().addSeconds(-3600LL * h); }
    bool hidden(qint64 id) { return rows("doc_new_tara_weight_jurn", "id = ? AND hide = 1", {id}) == 1; }
    QList<qint64> visibleIds()
    {
        QList<qint64> ids;
        for (const TaraModel &m : repo->getDocTaraList(kMaxAge))
            ids.append(m.id);
        return ids;
    }
};

TEST_F(TaraJournalTest, newEntry_hidesThePreviousOneYoungOrOld)
{
    for (const int age : {1, 25}) {
        SCOPED_TRACE(age);
        const qint64 previous = store(entry(7, std::nullopt, 3, ago(age)));
        clearQueues();

        const qint64 added = repo->addDocTara(entry(7, std::nullopt, 3, clock.now()), kMaxAge);

        EXPECT_TRUE(hidden(previous));
        EXPECT_FALSE(hidden(added));
        EXPECT_EQ(shortQueue(), (std::vector<QueueEntry>{{2, added}}));
        EXPECT_EQ(repo->getDocTaraFromParams(7, std::nullopt, 3, kMaxAge)->id, added);
    }
}

// A trailer, or its absence, is part of whose tare it is.
TEST_F(TaraJournalTest, lookup_matchesTrailerOrItsAbsenceExactly)
{
    const qint64 withTrailer = store(entry(7, 5, 3, ago(1)));
    const qint64 withoutTrailer = store(entry(7, std::nullopt, 3, ago(1)));

    EXPECT_EQ(repo->getDocTaraFromParams(7, 5, 3, kMaxAge)->id, withTrailer);
    EXPECT_EQ(repo->getDocTaraFromParams(7, std::nullopt, 3, kMaxAge)->id, withoutTrailer);
    EXPECT_FALSE(repo->getDocTaraFromParams(7, 6, 3, kMaxAge));
    EXPECT_FALSE(repo->getDocTaraFromParams(7, 5, 4, kMaxAge));
}

TEST_F(TaraJournalTest, lookup_anEntryExactlyAsOldAsAllowedStillCounts)
{
    const qint64 id = store(entry(7, std::nullopt, 3, clock.now().addMicroseconds(-kMaxAge.count())));
    EXPECT_EQ(repo->getDocTaraFromParams(7, std::nullopt, 3, kMaxAge)->id, id);
    EXPECT_EQ(visibleIds(), QList<qint64>{id});

    clock.set(clock.now().addSeconds(1));
    EXPECT_FALSE(repo->getDocTaraFromParams(7, std::nullopt, 3, kMaxAge));
    EXPECT_TRUE(hidden(id));
}

// Several visible entries (left by an older build) do not fail the lookup:
// the newest is the tare, the others are hidden.
TEST_F(TaraJournalTest, lookup_severalVisible_takesTheNewestAndHidesTheRest)
{
    const qint64 first = store(entry(7, std::nullopt, 3, ago(2)));
    const qint64 second = store(entry(7, std::nullopt, 3, ago(1)));

    EXPECT_EQ(repo->getDocTaraFromParams(7, std::nullopt, 3, kMaxAge)->id, second);
    EXPECT_TRUE(hidden(first));
    EXPECT_FALSE(hidden(second));
}

// A driver known only here (no server id yet) is told by its local id.
TEST_F(TaraJournalTest, newEntryOfALocalDriver_hidesOnlyThatDriversEntry)
{
    const qint64 sameDriver = store(entry(7, std::nullopt, std::nullopt, ago(1), 8));
    const qint64 otherDriver = store(entry(7, std::nullopt, std::nullopt, ago(1), 9));

    repo->addDocTara(entry(7, std::nullopt, std::nullopt, clock.now(), 8), kMaxAge);

    EXPECT_TRUE(hidden(sameDriver));
    EXPECT_FALSE(hidden(otherDriver));
}

TEST_F(TaraJournalTest, visibleList_keepsTheNewestYoungEntryOfEachCombination)
{
    const qint64 a = store(entry(7, std::nullopt, 3, ago(2)));
    const qint64 b = store(entry(7, std::nullopt, 3, ago(1)));
    const qint64 otherVehicle = store(entry(8, std::nullopt, 3, ago(1)));
    EXPECT_EQ(visibleIds(), (QList<qint64>{b, otherVehicle}));
    EXPECT_TRUE(hidden(a));

    // The newest being too old, the one before it stays.
    const qint64 c = store(entry(9, std::nullopt, 3, ago(1)));
    const qint64 d = store(entry(9, std::nullopt, 3, ago(30)));
    EXPECT_EQ(visibleIds(), (QList<qint64>{b, otherVehicle, c}));
    EXPECT_TRUE(hidden(d));

    // Two entries without a driver repeat one another.
    const qint64 e = store(entry(10, 4, std::nullopt, ago(2)));
    const qint64 f = store(entry(10, 4, std::nullopt, ago(1)));
    EXPECT_EQ(visibleIds(), (QList<qint64>{b, otherVehicle, c, f}));
    EXPECT_TRUE(hidden(e));

    // So do two whose drivers are null, whatever new driver each names here.
    const qint64 g = store(entry(11, 4, std::nullopt, ago(2), 8));
    const qint64 h = store(entry(11, 4, std::nullopt, ago(1), 9));
    EXPECT_EQ(visibleIds(), (QList<qint64>{b, otherVehicle, c, f, h}));
    EXPECT_TRUE(hidden(g));

    // Hidden entries are still there for the full list and the read by id.
    EXPECT_EQ(repo->getDocTaraAllList().size(), 9);
    EXPECT_EQ(repo->getDocTara(a)->id, a);
}

} // namespace
} // namespace vm::test
