#include "data/repository/rfid/rfid_repository_socket_impl.h"
#include "domain/store/rfid/rfid_store.h"
#include "rfid/rfid_reader_stand_in.h"
#include "weighing_await.h"

#include <gtest/gtest.h>

#include <QTcpServer>

using namespace std::chrono_literals;

namespace vm::test {
namespace {

// The session's reference lists, filled by the test.
class FakeLists final : public RfidReferenceLists {
public:
    std::vector<DriverModel> driverList;
    std::vector<TechModel> transportList;
    std::vector<TechModel> trailerList;

    std::vector<DriverModel> drivers() const override { return driverList; }
    std::vector<TechModel> transports() const override { return transportList; }
    std::vector<TechModel> trailers() const override { return trailerList; }
};

// A repository whose answer the test sets; counts its calls.
class FakeRfidRepository final : public RfidRepository {
public:
    // An empty value stands for a reader that is not configured: the read succeeds but brings no
    // ids.
    std::optional<RfidLastData> next;
    bool fail = false;
    int calls = 0;

    QCoro::Task<std::optional<RfidLastData>> getLastData() override
    {
        // Counted before the failure check, so a read that throws is counted too.
        ++calls;
        // The co_return below makes this a coroutine, so the exception is kept in the task and
        // reaches whoever awaits it, not the code that merely calls getLastData().
        if (fail)
            throw std::runtime_error("reader down");
        co_return next;
    }
    QCoro::Task<> realoadSettings() override { co_return; }
};

// A repository whose first read waits until the test lets it answer; each
// read answers with the next of `answers`.
class HeldRfidRepository final : public RfidRepository {
public:
    // Indexed by call number. One read more than there are answers makes at() throw, which fails
    // that read.
    std::vector<RfidLastData> answers;
    int calls = 0;

    // Call only while holding() is true, since resuming an empty handle is undefined. The handle
    // is cleared before the coroutine runs on, and the resumed code runs inside this call until it
    // ends or suspends again.
    void release() { std::exchange(m_held, {}).resume(); }
    bool holding() const { return bool(m_held); }

    QCoro::Task<std::optional<RfidLastData>> getLastData() override
    {
        // Taken before the wait, so the held read still answers with answers[0] if other calls
        // raise the counter meanwhile.
        const int call = calls++;
        if (call == 0)
            co_await Hold{this};
        co_return answers.at(std::size_t(call));
    }
    QCoro::Task<> realoadSettings() override { co_return; }

private:
    // Suspends the awaiting read every time and parks its handle in the repository; control then
    // returns to the code that started the read.
    struct Hold {
        HeldRfidRepository *repository;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { repository->m_held = handle; }
        void await_resume() const noexcept {}
    };
    // Refers to the suspended coroutine without owning it; empty when no read is held.
    std::coroutine_handle<> m_held;
};

DriverModel driver(qint64 id, const char *tabnumb, bool dismissed)
{
    DriverModel d;
    d.id = id;
    d.drvTabnumb = QString::fromLatin1(tabnumb);
    d.dismissed = dismissed;
    return d;
}

TechModel tech(qint64 id)
{
    TechModel t;
    t.id = id;
    return t;
}

// Supplies lists in which a wrong lookup shows. Drivers 1 and 2 share number 100 but only 2 is
// active, and transport ids (10, 11) never overlap trailer ids (20, 21).
class RfidStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lists->driverList = {driver(1, "100", true), driver(2, "100", false), driver(3, "200", false)};
        lists->transportList = {tech(10), tech(11)};
        lists->trailerList = {tech(20), tech(21)};
    }

    // Held by pointer, so a test can still change the lists that it hands to the store.
    std::shared_ptr<FakeLists> lists = std::make_shared<FakeLists>();
};

TEST_F(RfidStoreTest, read_resolvesFirstActiveDriverAndVehiclesById)
{
    auto repo = std::make_shared<FakeRfidRepository>();
    // The trailer id comes before the transport id here: 21 must end up as the trailer and 11 as
    // the transport.
    repo->next = RfidLastData{QStringLiteral("100"), 21, 11};
    RfidStore store(lists, repo);
    // The subscriber writes here by reference, so the vector is declared before the subscription
    // and outlives it.
    std::vector<std::optional<RfidDataModel>> events;
    auto sub = store.subscribeData([&](const auto &d) { events.push_back(d); });

    auto out = awaitTask(store.getLastData());
    out.rethrow();
    // Two layers of optional: the outer one says that the task returned, the inner one whether the
    // read gave a model.
    ASSERT_TRUE(out.value->has_value());
    const RfidDataModel &m = **out.value;
    ASSERT_TRUE(m.driver && m.transport && m.trailer);
    EXPECT_EQ(m.driver->id, 2);   // driver 1 has the number too, but is dismissed
    EXPECT_EQ(m.transport->id, 11);
    EXPECT_EQ(m.trailer->id, 21);
    EXPECT_EQ(m.toString(), QStringLiteral("{driver: 2, transport: 11, trailer: 21}"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], m);
    EXPECT_FALSE(store.isReading());
}

TEST_F(RfidStoreTest, unmatchedIds_giveAModelWithNothingResolved)
{
    auto repo = std::make_shared<FakeRfidRepository>();
    // The only holder of number 100 is now dismissed, so the second case below must find no driver
    // either.
    lists->driverList = {driver(1, "100", true)};
    // First no ids at all, then ids that are present but match nothing: 99 and 98 are in neither
    // vehicle list.
    for (const RfidLastData &ids : {RfidLastData{}, RfidLastData{QStringLiteral("100"), 99, 98}}) {
        repo->next = ids;
        RfidStore store(lists, repo);
        awaitTask(store.checkConnection());
        // Ids that match nothing still prove that the reader answered, so the status is connected
        // and the text spells out three NULLs.
        EXPECT_EQ(store.statusStream().value(),
                  (RfidStatus{QStringLiteral("{driver: NULL, transport: NULL, trailer: NULL}"),
                              ConnectionStatus::connected}));
        EXPECT_FALSE(store.lastException());
    }
}

// The same failure leaves by two routes: getLastData() hands the exception to its caller, while
// checkConnection() keeps it in the store and sets the error status.
TEST_F(RfidStoreTest, failedRead_broadcastsNoneAndCheckStoresTheFailure)
{
    auto repo = std::make_shared<FakeRfidRepository>();
    repo->fail = true;
    RfidStore store(lists, repo);
    std::vector<std::optional<RfidDataModel>> events;
    auto sub = store.subscribeData([&](const auto &d) { events.push_back(d); });

    auto out = awaitTask(store.getLastData());
    EXPECT_TRUE(failedWith<std::runtime_error>(out.error));
    EXPECT_FALSE(store.isReading());

    awaitTask(store.checkConnection());
    EXPECT_EQ(store.statusStream().value(), (RfidStatus{std::nullopt, ConnectionStatus::error}));
    EXPECT_EQ(store.lastExceptionText(), QStringLiteral("reader down"));
    // One empty event for each of the two failed reads.
    EXPECT_EQ(events, (std::vector<std::optional<RfidDataModel>>{std::nullopt, std::nullopt}));

    // A later read with no reader configured clears the failure and still reports an error.
    repo->fail = false;
    repo->next.reset();
    awaitTask(store.checkConnection());
    EXPECT_FALSE(store.lastException());
    EXPECT_EQ(store.statusStream().value().status, ConnectionStatus::error);
}

// A read that waits on the running one takes that read's result, even when a
// further read starts and ends before the waiting one resumes.
TEST_F(RfidStoreTest, waitingRead_getsTheResultOfTheReadItWaitedOn)
{
    auto repo = std::make_shared<HeldRfidRepository>();
    repo->answers = {RfidLastData{QStringLiteral("100"), {}, {}}, RfidLastData{QStringLiteral("200"), {}, {}}};
    RfidStore store(lists, repo);

    // The task starts running at the call, without being awaited, and stops inside the held
    // repository read.
    auto running = store.getLastData();
    ASSERT_TRUE(repo->holding());
    // Joins the running read and does not call the repository; the count of two at the end covers
    // all three reads.
    auto waiting = store.getLastData();
    // The first read runs to its end inside this call, which is why isReading() is already false
    // on the next line.
    repo->release();
    EXPECT_FALSE(store.isReading());
    auto next = awaitTask(store.getLastData());   // answers at once, before `waiting` resumes
    next.rethrow();
    ASSERT_TRUE(next.value->has_value());
    EXPECT_EQ((*next.value)->driver->id, 3);

    auto waited = awaitTask(std::move(waiting));
    waited.rethrow();
    ASSERT_TRUE(waited.finished && waited.value->has_value());
    ASSERT_TRUE((*waited.value)->driver);
    // Driver 2 belongs to answer 100. A store that kept only its latest result would hand the
    // waiting read driver 3 here.
    EXPECT_EQ((*waited.value)->driver->id, 2);
    auto ran = awaitTask(std::move(running));
    ran.rethrow();
    EXPECT_EQ((*ran.value)->driver->id, 2);
    EXPECT_EQ(repo->calls, 2);
}

// The whole path over a real socket to the reader stand-in.
class RfidStoreOverSocketTest : public RfidStoreTest {
protected:
    // Builds a client for the given port and loads its settings before handing it out. The port is
    // captured by value because the settings callback outlives this call.
    std::shared_ptr<RfidRepositorySocketImpl> client(quint16 port)
    {
        auto c = std::make_shared<RfidRepositorySocketImpl>([port] {
            return RfidClientSettings{QStringLiteral("127.0.0.1"), port, 1000ms, 300ms, false};
        });
        awaitTask(c->realoadSettings());
        return c;
    }

    RfidReaderStandIn reader;
};

TEST_F(RfidStoreOverSocketTest, twoConcurrentReads_shareOneConnectionAndOneModel)
{
    // The delay keeps the first read running while the second one starts; with an immediate answer
    // the two might not overlap.
    reader.answerLate(RfidReaderStandIn::fullRead(QStringLiteral("200"), 10, 20), 50);
    RfidStore store(lists, client(reader.port()));
    int events = 0;
    auto sub = store.subscribeData([&](const auto &) { ++events; });

    auto first = store.getLastData();
    EXPECT_TRUE(store.isReading());
    auto second = awaitTask(store.getLastData());
    auto firstOut = awaitTask(std::move(first));
    firstOut.rethrow();
    second.rethrow();
    ASSERT_TRUE(firstOut.value->has_value());
    EXPECT_EQ(*firstOut.value, *second.value);
    EXPECT_EQ((*second.value)->driver->id, 3);
    EXPECT_EQ(reader.connectionCount(), 1);
    // Two callers, one read, so subscribers hear of it once.
    EXPECT_EQ(events, 1);
}

// Takes the reader through silence, an immediate close, an answer lacking the expected content and
// an answer that comes too late. Each must end as an error status with a stored exception.
TEST_F(RfidStoreOverSocketTest, eachReaderFailure_givesNoReadAndAnError)
{
    const std::function<void(RfidReaderStandIn &)> failures[] = {
        [](RfidReaderStandIn &r) { r.silence(); },
        [](RfidReaderStandIn &r) { r.closeAtOnce(); },
        [](RfidReaderStandIn &r) { r.answer(QByteArrayLiteral("{\"id\":\"1\",\"dtime\":\"x\"}")); },
        [](RfidReaderStandIn &r) {
            r.answerLate(RfidReaderStandIn::fullRead(QStringLiteral("200"), 10, 20), 1000);
        },
    };
    for (std::size_t i = 0; i < std::size(failures); ++i) {
        SCOPED_TRACE(i);
        failures[i](reader);
        // A new store and client for each failure, so no status or exception carries over from the
        // previous round.
        RfidStore store(lists, client(reader.port()));
        std::vector<std::optional<RfidDataModel>> events;
        auto sub = store.subscribeData([&](const auto &d) { events.push_back(d); });

        // A check and a concurrent read: the read shares the check's failure as none.
        auto check = store.checkConnection();
        auto read = awaitTask(store.getLastData(), 3000);
        auto checked = awaitTask(std::move(check), 3000);
        // Stops before the values are used: a task that ran out of time has none to look into.
        ASSERT_TRUE(read.finished && checked.finished);
        EXPECT_FALSE(read.error);
        EXPECT_FALSE(read.value->has_value());
        EXPECT_EQ(store.statusStream().value(), (RfidStatus{std::nullopt, ConnectionStatus::error}));
        EXPECT_TRUE(store.lastException());
        EXPECT_FALSE(store.lastExceptionText().isEmpty());
        // A single empty event shows that the check and the read shared one attempt.
        EXPECT_EQ(events, (std::vector<std::optional<RfidDataModel>>{std::nullopt}));
    }
    EXPECT_EQ(reader.badRequests(), 0);
}

} // namespace
} // namespace vm::test
