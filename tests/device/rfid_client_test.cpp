#include "data/repository/rfid/rfid_repository_socket_impl.h"
#include "data/source/remote/network/rfid/response/data_response.h"
#include "data/source/remote/network/rfid/rfid_reader_client.h"
#include "domain/repository/settings_repository.h"
#include "rfid/rfid_reader_stand_in.h"
#include "utils/exceptions.h"
#include "utils/json.h"
#include "weighing_await.h"

#include <gtest/gtest.h>

#include <QTcpServer>

using namespace std::chrono_literals;

namespace vm::test {
namespace {

class RfidClientTest : public ::testing::Test {
protected:
    // Built anew on each call, so a test that changes debug or receiveTimeout before making its
    // client gets the new values.
    RfidClientSettings settings()
    {
        return RfidClientSettings{QStringLiteral("127.0.0.1"), reader.port(), 1000ms, receiveTimeout, debug};
    }
    // The reload is awaited here because a client that has not reloaded acts as if it had no
    // reader. The lambda holds the fixture's pointer, so the client must not be used after the
    // fixture is gone.
    std::shared_ptr<RfidRepositorySocketImpl> client()
    {
        auto c = std::make_shared<RfidRepositorySocketImpl>([this] { return settings(); });
        awaitTask(c->realoadSettings());
        return c;
    }

    RfidReaderStandIn reader;
    // Sits between the delays the tests use: an answer 100 ms late must still be accepted, and one
    // 1500 ms late must not.
    std::chrono::milliseconds receiveTimeout = 400ms;
    bool debug = false;
};

TEST_F(RfidClientTest, fullRead_sendsExactRequestAndGivesTheThreeIds)
{
    reader.answer(RfidReaderStandIn::fullRead(QStringLiteral("00042"), 301, 302));
    debug = true;   // the debug record is written on the way, and must not disturb the read
    auto out = awaitTask(client()->getLastData());
    ASSERT_TRUE(out.finished);
    // Brings up an error of the task as itself before the value is touched.
    out.rethrow();
    // There are two layers: the outer one is the result of the finished task, and the inner one
    // says whether there was anything to give.
    ASSERT_TRUE(out.value->has_value());
    EXPECT_EQ(**out.value, (RfidLastData{QStringLiteral("00042"), 302, 301}));
    ASSERT_EQ(reader.requests().size(), 1);
    EXPECT_EQ(reader.requests().first(), QByteArrayLiteral("{\"cmd\":\"get_latest_data\"}"));
    // The JSON is exactly 25 bytes, so nothing such as a line end follows it.
    EXPECT_EQ(reader.requests().first().size(), 25);
    EXPECT_EQ(reader.badRequests(), 0);
}

// Keys that are null or absent leave their ids unset. The result still holds a value, unlike the
// none returned when no reader is configured.
TEST_F(RfidClientTest, answerWithOnlyRequiredKeys_givesNoIds)
{
    reader.answer(QByteArrayLiteral("{\"id\":5,\"dtime\":\"x\",\"driver_code\":null}"));
    auto out = awaitTask(client()->getLastData());
    out.rethrow();
    ASSERT_TRUE(out.value->has_value());
    EXPECT_EQ(**out.value, RfidLastData{});
}

// Both variants delay by 100 ms against a receive timeout of 400 ms. The first piece of a split
// answer must not be parsed as if it were the whole.
TEST_F(RfidClientTest, segmentedOrLateAnswerWithinTimeout_isGatheredWhole)
{
    const QByteArray json = RfidReaderStandIn::fullRead(QStringLiteral("7"), 1, 2);
    for (bool split : {true, false}) {
        SCOPED_TRACE(split ? "split" : "late");
        if (split)
            reader.splitAnswer(json, 100);
        else
            reader.answerLate(json, 100);
        reader.keepOpenAfterAnswer(true);   // completeness of the JSON ends the wait, not the close
        auto out = awaitTask(client()->getLastData());
        ASSERT_TRUE(out.finished);
        out.rethrow();
        EXPECT_EQ(**out.value, (RfidLastData{QStringLiteral("7"), 2, 1}));
    }
}

// Either gap alone is enough: an empty host with a port, or a host with port 0. The read then
// finishes with none and does not throw.
TEST_F(RfidClientTest, noHostOrPort_givesNoneWithoutConnecting)
{
    for (auto [host, port] : {std::pair{QString(), 9500}, std::pair{QStringLiteral("127.0.0.1"), 0}}) {
        auto c = std::make_shared<RfidRepositorySocketImpl>(
            [host, port] { return RfidClientSettings{host, port, 1000ms, 1000ms, false}; });
        awaitTask(c->realoadSettings());
        auto out = awaitTask(c->getLastData());
        out.rethrow();
        EXPECT_FALSE(out.value->has_value());
    }
    EXPECT_EQ(reader.connectionCount(), 0);
}

// The settings function names a live reader, yet nothing is read from it until a reload has been
// done.
TEST_F(RfidClientTest, beforeReload_noReaderIsConfigured)
{
    RfidRepositorySocketImpl c([this] { return settings(); });
    auto out = awaitTask(c.getLastData());
    out.rethrow();
    EXPECT_FALSE(out.value->has_value());
}

TEST_F(RfidClientTest, readerFailures_failWithTheirKindAndNeverHang)
{
    struct Case {
        const char *name;
        std::function<void(RfidReaderStandIn &)> arrange;
        RfidReaderException::Kind kind;
    };
    const QByteArray json = RfidReaderStandIn::fullRead(QStringLiteral("1"), 1, 1);
    // Silence and a very late answer both end as a timeout, while a connection closed before any
    // data has a kind of its own.
    const Case cases[] = {
        {"silence", [](RfidReaderStandIn &r) { r.silence(); }, RfidReaderException::Kind::timeout},
        {"close", [](RfidReaderStandIn &r) { r.closeAtOnce(); }, RfidReaderException::Kind::closedWithoutData},
        {"too late", [json](RfidReaderStandIn &r) { r.answerLate(json, 1500); }, RfidReaderException::Kind::timeout},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(reader);
        QElapsedTimer clock;
        clock.start();
        // The 3000 ms limit is longer than the client should need, so a hang shows up as an
        // unfinished task.
        auto out = awaitTask(client()->getLastData(), 3000);
        ASSERT_TRUE(out.finished);
        // The connection and receive timeouts add up to 1400 ms, so even using both in full stays
        // under this bound.
        EXPECT_LT(clock.elapsed(), 1500);
        ASSERT_TRUE(failedWith<RfidReaderException>(out.error));
        try {
            out.rethrow();
        } catch (const RfidReaderException &e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
}

// Expects its own kind, so a refused connection can be told from a reader that accepts and then
// says nothing.
TEST_F(RfidClientTest, closedPort_failsWithConnectionError)
{
    quint16 closedPort = 0;
    {
        // Listening on port 0 lets the system pick a free port. The probe is destroyed at the end
        // of the block, which closes the port before the client tries it.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    auto c = std::make_shared<RfidRepositorySocketImpl>(
        [closedPort] { return RfidClientSettings{QStringLiteral("127.0.0.1"), closedPort, 1000ms, 1000ms, true}; });
    awaitTask(c->realoadSettings());
    auto out = awaitTask(c->getLastData(), 3000);
    ASSERT_TRUE(out.finished);
    ASSERT_TRUE(failedWith<RfidReaderException>(out.error));
    try {
        out.rethrow();
    } catch (const RfidReaderException &e) {
        EXPECT_EQ(e.kind(), RfidReaderException::Kind::connection);
    }
}

TEST_F(RfidClientTest, malformedAnswers_failAsFormatErrors)
{
    // Optional keys are checked too: car_ext_id as text or driver_code as a number fails, although
    // either may be left out. The cut-off answer also counts as a format error, since some data
    // did arrive before the close.
    const QByteArray answers[] = {
        QByteArrayLiteral("\xff\xfe{\"id\":1}"),                     // not UTF-8
        QByteArrayLiteral("hello"),                                  // not JSON
        QByteArrayLiteral("[1,2]"),                                  // not an object
        QByteArrayLiteral("null"),
        QByteArrayLiteral("{\"dtime\":\"x\"}"),                      // no id
        QByteArrayLiteral("{\"id\":\"5\",\"dtime\":\"x\"}"),         // id as text
        QByteArrayLiteral("{\"id\":5.5,\"dtime\":\"x\"}"),
        QByteArrayLiteral("{\"id\":5,\"dtime\":7}"),
        QByteArrayLiteral("{\"id\":5,\"dtime\":\"x\",\"car_ext_id\":\"9\"}"),
        QByteArrayLiteral("{\"id\":5,\"dtime\":\"x\",\"driver_code\":42}"),
        QByteArrayLiteral("{\"id\":5,\"dtime\":"),                   // cut off, then closed
    };
    for (const QByteArray &answer : answers) {
        SCOPED_TRACE(answer.toStdString());
        reader.answer(answer);
        auto out = awaitTask(client()->getLastData(), 3000);
        ASSERT_TRUE(out.finished);
        EXPECT_TRUE(failedWith<FormatException>(out.error));
    }
}

// The preset's sections in memory; only reading is used here.
class MemorySettingsRepository final : public SettingsRepository {
public:
    // Public so that a test can edit it directly. The getters return references into it, so an
    // edit is seen at the next read.
    SettingsModel s = SettingsModel::defaultSettings();

    int preset() const override { return 1; }
    const GlobalSettingsModel &global() const override { return s.global; }
    const DocsSettingsModel &docs() const override { return s.docs; }
    const ConnectionSettingsModel &connection() const override { return s.connection; }
    const WeighingSettingsModel &weighing() const override { return s.weighing; }
    const RfidSettingsModel &rfid() const override { return s.rfid; }
    // Does nothing, so edits made straight to s are not lost.
    void reload() override {}
    void setGlobal(const GlobalSettingsModel &v) override { s.global = v; }
    void setDocs(const DocsSettingsModel &v) override { s.docs = v; }
    void setConnection(const ConnectionSettingsModel &v) override { s.connection = v; }
    void setWeighing(const WeighingSettingsModel &v) override { s.weighing = v; }
    void setRfid(const RfidSettingsModel &v) override { s.rfid = v; }
    bool fileCreated() const override { return false; }
    std::optional<bool> databaseMissing() const override { return std::nullopt; }
    void clearDatabaseMissing() override {}
};

// The repository holds timeouts as whole seconds and the client uses milliseconds, so 2 becomes
// 2000 ms. The debug flag comes from the global section, not from the rfid one.
TEST_F(RfidClientTest, settingsRepository_givesAddressAndTimeoutsInSeconds)
{
    auto repo = std::make_shared<MemorySettingsRepository>();
    repo->s.rfid.host = QStringLiteral("127.0.0.1");
    repo->s.rfid.port = reader.port();
    repo->s.rfid.connectionTimeout = 2;
    repo->s.rfid.receiveTimeout = 1;
    repo->s.global.debugMode = true;
    EXPECT_EQ(rfidClientSettings(*repo).receiveTimeout, 1000ms);
    EXPECT_EQ(rfidClientSettings(*repo).connectionTimeout, 2000ms);
    EXPECT_TRUE(rfidClientSettings(*repo).debugMode);

    RfidRepositorySocketImpl c(repo);
    awaitTask(c.realoadSettings());
    reader.answer(RfidReaderStandIn::fullRead(QStringLiteral("5"), 6, 7));
    auto out = awaitTask(c.getLastData());
    out.rethrow();
    EXPECT_EQ(**out.value, (RfidLastData{QStringLiteral("5"), 7, 6}));

    // The defaults name a reader on localhost:9500; an emptied host means none.
    repo->s.rfid.host.clear();
    // The same client goes from a working reader to none through this reload, so it need not be
    // created again.
    awaitTask(c.realoadSettings());
    auto none = awaitTask(c.getLastData());
    none.rethrow();
    EXPECT_FALSE(none.value->has_value());
}

// Compared as text because the order of keys matters as well as their values. Unset fields are
// written as null and not left out.
TEST(RfidDataResponseTest, toJson_writesAllNineKeysInOrderWithNulls)
{
    DataResponse r;
    r.id = 3;
    r.dtime = QStringLiteral("t");
    r.carExtId = 8;
    EXPECT_EQ(jsonToText(r.toJson()),
              QStringLiteral("{\"id\":3,\"dtime\":\"t\",\"weight\":null,\"driver_code\":null,\"driver_fio\":null,"
                             "\"car_ext_id\":8,\"car_reg_no\":null,\"trailer_ext_id\":null,\"trailer_reg_no\":null}"));
    // The nulls must read back as unset fields for the round trip to give an equal object.
    EXPECT_EQ(DataResponse::fromJson(r.toJson()), r);
    // This form puts no quotes around keys or text and keeps the order of the source, with l after
    // x.
    EXPECT_EQ(plainMapText(Json::parse(R"({"id":3,"dtime":"t","x":null,"l":[1,"a"]})")),
              QStringLiteral("{id: 3, dtime: t, x: null, l: [1, a]}"));
}

} // namespace
} // namespace vm::test
