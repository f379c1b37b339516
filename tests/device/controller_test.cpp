/*
 * Drives a weighing controller against a fake connecter and a fake clock, and checks what it
 * writes, reads, logs and keeps as its weight or failure. There are two paths: a request cycle
 * that writes, waits the response time and then reads, and a read timer whose ticks read whatever
 * a streaming indicator has sent. Nothing moves until a test advances the clock, so coroutines are
 * started first and their outcome is read after the time has passed. Request failures come out of
 * the coroutine, while tick failures stay on the controller as last exception or last error.
 */
#include "device_connection/controller/weigher_device_controller.h"
#include "device_connection/errors.h"
#include "device_test_util.h"
#include "fake_connecter.h"
#include "fake_time.h"
#include "indicator/coro_outcome.h"
#include "temp_dir.h"
#include "utils/byte_logger.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vm {
namespace {

using namespace std::chrono_literals;
using test::bytes;
using test::optionsWith;

// Gives each test its own controller with a logger and a connecter but no protocol or options, so
// a test that needs a working set-up calls use() first.
class ControllerTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        logger = std::make_unique<ByteLogger>(path(QStringLiteral("scale.log")), clock);
        controller = WeigherRDeviceController::fromType(timers);
        controller->setLogger(logger.get());
        controller->setConnecter(connecter);
    }
    // Between the two calls the controller has a protocol without options, a state in which a
    // request fails as a fault of the set-up. No request may run between them.
    void use(int protocolId, Options options)
    {
        controller->setProtocol(WeigherRDeviceProtocol::fromId(protocolId));
        controller->setOptions(std::move(options));
    }
    // Reads the whole file anew on each call, so a test sees the lines logged up to that moment. A
    // file that cannot be opened reads as empty text.
    QString log() const
    {
        QFile f(logger->file());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Works on its own copy of the options. The short default keeps three attempts within 150 ms
    // of fake time.
    static Options timed(Options o, std::chrono::milliseconds response = 50ms)
    {
        o.responseTime = response;
        return o;
    }
    static QString failure(const std::exception_ptr &e) { return failureText(e); }

    // Members are destroyed in reverse order, so the controller goes first, while the logger it
    // was given as a raw pointer, the timers and the clock still exist. Keep the controller last.
    test::FakeClock clock;
    test::FakeTimerFactory timers{&clock};
    std::unique_ptr<ByteLogger> logger;
    std::shared_ptr<test::FakeConnecter> connecter = std::make_shared<test::FakeConnecter>();
    std::unique_ptr<WeigherRDeviceController> controller;
};

// Read as -123.456: the bytes 56 34 12 taken from last to first give the digits 123456, and 0x83
// goes with the minus sign and the three decimals.
const QByteArray kTensoAnswer = bytes({0xFF, 0x01, 0xC3, 0x56, 0x34, 0x12, 0x83, 0xFF, 0xFF});

// With neither protocol nor options there is nothing to ask, which counts as a success for the
// request but not for the refresh.
TEST_F(ControllerTest, freshController_requestsNothingAndRefreshIsFalse)
{
    timers.advanceMs(0);
    EXPECT_FALSE(controller->lastError());
    EXPECT_FALSE(controller->lastException());
    auto request = test::start(controller->requestWeight());
    auto refresh = test::start(controller->refreshWeight());
    ASSERT_TRUE(request->done && refresh->done);
    EXPECT_EQ(request->value, true);
    EXPECT_EQ(refresh->value, false);
    EXPECT_TRUE(connecter->writes.isEmpty());
}

TEST_F(ControllerTest, silentIndicator_threeAttemptsEachWaitingTheResponseTime)
{
    use(1, timed(optionsWith(1)));
    auto result = test::start(controller->refreshWeight());
    // The write comes at the start of an attempt and the read exactly 50 ms later. At 49 ms the
    // read count therefore still lags one behind the writes; the last millisecond brings the read
    // and, after an empty one, the next write.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        EXPECT_EQ(connecter->writes.size(), attempt);
        timers.advanceMs(49);
        EXPECT_EQ(connecter->readCount, attempt - 1) << "read before the response time";
        timers.advanceMs(1);
    }
    ASSERT_TRUE(result->done);
    EXPECT_EQ(result->value, true);
    EXPECT_FALSE(controller->lastWeight());
    EXPECT_EQ(connecter->writes.size(), 3);
    EXPECT_EQ(log().count(QString::fromUtf8("Прочитано 0 байт!")), 3);
    EXPECT_EQ(log().count(QStringLiteral(" - out -  5 - xFFx01xC3xFFxFF")), 3);
}

TEST_F(ControllerTest, answerToTheSecondAttempt_givesTheWeightAndStops)
{
    use(1, timed(optionsWith(1)));
    connecter->onWrite = [this](const QByteArray &) {
        // The write is already in the list when the callback runs, so a size of 2 means the second
        // request. The first one stays unanswered.
        if (connecter->writes.size() == 2)
            connecter->feed(QByteArray("zz") + kTensoAnswer);
    };
    auto result = test::start(controller->refreshWeight());
    // Far more than the 100 ms two attempts take, so a third write would show if the cycle did not
    // stop at the weight.
    timers.advanceMs(500);
    ASSERT_TRUE(result->done);
    EXPECT_EQ(controller->lastWeight(), -123.456);
    EXPECT_EQ(connecter->writes.size(), 2);
    // The " in" line holds every byte read, also those before the frame.
    EXPECT_TRUE(log().contains(QStringLiteral(" -  in - 11 - x7Ax7AxFFx01xC3x56x34x12x83xFFxFF")));
}

TEST_F(ControllerTest, responseTimeBelowOneMillisecond_failsAfterOneWrite)
{
    use(1, timed(optionsWith(1), 0ms));
    auto result = test::start(controller->refreshWeight());
    // Done without advancing the clock: the time is refused after the request has gone out but
    // before any wait.
    ASSERT_TRUE(result->done);
    ASSERT_TRUE(result->failure);
    EXPECT_EQ(failure(result->failure),
              QString::fromUtf8("DConnectionError: Параметр «Время ожидания ответа на запрос» должен быть больше 0!"));
    EXPECT_EQ(connecter->writes.size(), 1);
    EXPECT_TRUE(log().contains(QString::fromUtf8("getWeight: ошибка при запросе веса: DConnectionError: Параметр")));
}

// Only an empty read leads to another attempt. Bytes that hold no frame end the cycle at once,
// hence the single write.
TEST_F(ControllerTest, bytesWithoutAFrame_failWithTheExpressionAndEndTheCycle)
{
    use(1, timed(optionsWith(1)));
    connecter->onWrite = [this](const QByteArray &) { connecter->feed(bytes({0x01, 0xAB})); };
    auto result = test::start(controller->refreshWeight());
    timers.advanceMs(50);
    ASSERT_TRUE(result->done);
    EXPECT_EQ(failure(result->failure),
              QString::fromUtf8("DConnectionError: Ошибка поиска маски: Mask: RegExp(r'xC3(.{12}|.{9}xFFxFE)xFFxFF'), "
                                "Response: [x01, xAB]"));
    EXPECT_EQ(connecter->writes.size(), 1);
}

// Unlike a bad response time, a missing address is found before anything is sent.
TEST_F(ControllerTest, missingAddress_failsOutOfTheRowWithoutWriting)
{
    use(9, timed(Options()));
    auto result = test::start(controller->refreshWeight());
    ASSERT_TRUE(result->done);
    EXPECT_EQ(failure(result->failure),
              QString::fromUtf8("DConnectionError: Параметр «Сетевой адрес устройства» должен быть заполнен!"));
    EXPECT_TRUE(connecter->writes.isEmpty());
}

TEST_F(ControllerTest, frameAtTheLastByte_givesNoWeightAndNoFailure)
{
    Options o = timed(optionsWith(1));
    o.advancedOptions = test::choices({std::nullopt});   // CI-200A without a format: one-byte wildcard
    use(8, o);
    // The last match of a one-byte wildcard in these 10 bytes is at index 9, which leaves one
    // byte, too few to parse. The attempt passes without weight or failure, so all three are used
    // up.
    connecter->onWrite = [this](const QByteArray &) { connecter->feed(QByteArray("   123.4\r\n")); };
    auto result = test::start(controller->refreshWeight());
    timers.advanceMs(200);
    ASSERT_TRUE(result->done);
    EXPECT_FALSE(result->failure);
    EXPECT_FALSE(controller->lastWeight());
    EXPECT_EQ(connecter->writes.size(), 3);
}

TEST_F(ControllerTest, streamTick_keepsFailuresByKindAndClearsThemOnASoundTick)
{
    Options o = optionsWith(1);
    o.readTimerTime = 300ms;
    use(4, o);
    timers.advanceMs(0);   // the first tick; the next follows one period later
    const int reads = connecter->readCount;

    connecter->feed(QByteArray("AB"));
    timers.advanceMs(299);
    EXPECT_EQ(connecter->readCount, reads);
    timers.advanceMs(1);
    EXPECT_EQ(connecter->readCount, reads + 1);
    ASSERT_TRUE(controller->lastException());
    EXPECT_FALSE(controller->lastError());
    EXPECT_EQ(failure(controller->lastException()),
              QString::fromUtf8("DConnectionError: Ошибка поиска маски: Mask: [null, null, x2C, null, null, x2C, null, "
                                "null, x2C, null, null, null, null, null, null, null, null, x20, null, null, x0D, x0A], "
                                "Response: [x41, x42]"));

    // The frame fits the mask, but its weight field is blank, so the search succeeds and the
    // parsing fails.
    connecter->feed(QByteArray("ST,GS,01,         kg\r\n"));
    timers.advanceMs(300);
    EXPECT_TRUE(failure(controller->lastException()).startsWith(QString::fromUtf8("DConnectionError: Сбой парсинга: [x53, x54, x2C")));
    EXPECT_TRUE(log().contains(QString::fromUtf8("onReadTimer: Сбой парсинга: [x53x54x2C")));

    // Two whole frames and the start of a third: the last whole one counts, giving -12.5 and not
    // 1500.0, and the cut tail does no harm.
    connecter->feed(QByteArray("ST,GS,01,  1500.0 kg\r\nST,GS,01,   -12.5 kg\r\nST,G"));
    timers.advanceMs(300);
    EXPECT_FALSE(controller->lastException());
    EXPECT_EQ(controller->lastWeight(), -12.5);

    timers.advanceMs(300);   // nothing read: no failure, the weight is cleared
    EXPECT_FALSE(controller->lastException());
    EXPECT_FALSE(controller->lastWeight());

    // A stream request writes nothing and leaves the weight of the last tick.
    connecter->feed(QByteArray("ST,GS,01,    42.0 kg\r\n"));
    timers.advanceMs(300);
    auto result = test::start(controller->requestWeight());
    ASSERT_TRUE(result->done);
    EXPECT_EQ(result->value, true);
    EXPECT_EQ(controller->lastWeight(), 42.0);
    EXPECT_TRUE(connecter->writes.isEmpty());
    // Stream reads are not logged as " in" lines.
    EXPECT_FALSE(log().contains(QStringLiteral(" -  in -")));
}

TEST_F(ControllerTest, tickFaultOfTheSetUp_isKeptAsLastError)
{
    use(10, Options());   // mode 2 without an address
    // The tick needs bytes to get as far as the missing address, since an empty read is no
    // failure.
    connecter->feed(QByteArray("\x81 x"));
    timers.advanceMs(0);
    ASSERT_TRUE(controller->lastError());
    EXPECT_FALSE(controller->lastException());
    EXPECT_FALSE(isExceptionKind(controller->lastError()));
}

TEST_F(ControllerTest, ticksFollowTheReadTimerPeriod)
{
    // Uses up the first tick, due at once, before the read count is taken. The next one then comes
    // a full period after the options are set.
    timers.advanceMs(0);
    use(6, optionsWith(1));   // read timer 1000 ms by default
    const int reads = connecter->readCount;
    timers.advanceMs(999);
    EXPECT_EQ(connecter->readCount, reads);
    timers.advanceMs(1);
    EXPECT_EQ(connecter->readCount, reads + 1);
    controller->stopReadTimer();
    // Five periods long, so a timer still running would show as further reads.
    timers.advanceMs(5000);
    EXPECT_EQ(connecter->readCount, reads + 1);
}

TEST_F(ControllerTest, initRequest_tensoAnswerIsReadAway)
{
    use(1, timed(optionsWith(1, 0)));
    connecter->onWrite = [this](const QByteArray &) { connecter->feed(bytes({0xFF, 0x01, 0xA1, 0x00, 0xFF, 0xFF})); };
    auto result = test::start(controller->sendInitRequest());
    // The cycle waits for the answer before it finishes, and the empty inbox below shows the
    // answer was taken. Left there, it would be read as part of the next weight answer.
    EXPECT_FALSE(result->done);
    timers.advanceMs(100);
    ASSERT_TRUE(result->done);
    EXPECT_EQ(result->value, true);
    EXPECT_EQ(connecter->writes, QList<QByteArray>{bytes({0xFF, 0x01, 0xA1, 0xA8, 0xFF, 0xFF})});
    EXPECT_TRUE(connecter->inbox.isEmpty());

    use(4, optionsWith(0x21));
    auto cas = test::start(controller->sendInitRequest());
    ASSERT_TRUE(cas->done);   // no answer awaited
    EXPECT_EQ(connecter->writes.last(), bytes({0x21}));

    // This protocol has no initial request to send, which is reported as false and not as a
    // failure.
    use(7, Options());
    auto none = test::start(controller->sendInitRequest());
    ASSERT_TRUE(none->done);
    EXPECT_EQ(none->value, false);
}

TEST_F(ControllerTest, setConnecter_sameObjectKeptOtherObjectReplacesAndDisposes)
{
    // Setting the connecter already in use must not dispose of it, or the controller would be left
    // with a closed line.
    controller->setConnecter(connecter);
    EXPECT_EQ(connecter->disposeCount, 0);
    auto other = std::make_shared<test::FakeConnecter>();
    controller->setConnecter(other);
    EXPECT_EQ(connecter->disposeCount, 1);
    EXPECT_EQ(controller->connecter(), other.get());
    controller->setConnecter(nullptr);
    EXPECT_EQ(other->disposeCount, 1);
    EXPECT_EQ(controller->connecter(), nullptr);
    EXPECT_TRUE(log().contains(QStringLiteral("setConnecter: fake")));
    EXPECT_TRUE(log().contains(QStringLiteral("setConnecter: null")));

    // Without a connecter a write reports false instead of failing.
    auto result = test::start(controller->writeToConnecter(QByteArray("x")));
    EXPECT_EQ(result->value, false);
}

TEST_F(ControllerTest, protocolWithoutOptions_isAFaultOfTheSetUp)
{
    // Sets the protocol directly, as use() would also set the options. Unlike the controller
    // without a protocol, whose request succeeds, this one fails, and with a kind that is not an
    // exception of the line.
    controller->setProtocol(WeigherRDeviceProtocol::fromId(1));
    auto result = test::start(controller->requestWeight());
    ASSERT_TRUE(result->done);
    ASSERT_TRUE(result->failure);
    EXPECT_FALSE(isExceptionKind(result->failure));
    EXPECT_TRUE(log().contains(QStringLiteral("setProtocol: {\"protocol\": \"WeigherRDeviceProtocol\": {\"info\": \"0_0_0\"}}")));
}

} // namespace
} // namespace vm
