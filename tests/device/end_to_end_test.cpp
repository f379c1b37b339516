// The controller, the real connecters and the simulated indicator together:
// every protocol over a pseudo-terminal and over TCP.
#include "device_connection/connecter/serial_port_connecter.h"
#include "device_connection/connecter/tcp_connecter.h"
#include "device_connection/controller/weigher_device_controller.h"
#include "device_connection/errors.h"
#include "device_test_util.h"
#include "indicator/coro_outcome.h"
#include "indicator/simulated_indicator.h"
#include "utils/clock.h"
#include "weighing_cases.h"

#include <QTest>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

namespace vm {
namespace {

using namespace std::chrono_literals;
using Mode = test::SimulatedIndicator::Mode;

using test::kWeighingCases;
using test::Line;
using test::WeighingCase;

// Fixture that joins a controller to a simulated indicator over a real line. connect() must run
// first, as the other helpers use the controller it creates; request() then asks for one weight,
// and the tests read the result from lastWeight(). Indicator and controller share the test's
// thread, so a wait has to run the event loop, or the indicator could not answer.
class EndToEnd : public ::testing::Test {
protected:
    // Builds indicator, connecter and controller for one case and brings the line up to the point
    // where a weight can be requested. An ASSERT in here only leaves this function, so a caller
    // that has to stop as well needs HasFatalFailure().
    void connect(const WeighingCase &c, Line line, int readTimerMs = 25, int responseMs = 100)
    {
        test::IndicatorSetup setup;
        setup.protocolId = c.id;
        setup.weight = c.weight;
        setup.adr = 1;
        setup.mainAdr = 0;
        setup.srcIndex = c.srcIndex;
        setup.ci200aFormat = c.choice0.value_or(0);
        indicator = std::make_unique<test::SimulatedIndicator>(setup);

        std::shared_ptr<RDeviceConnecter> connecter;
        if (line == Line::tcp) {
            ASSERT_TRUE(indicator->listenTcp());
            connecter = std::make_shared<TCPConnecter>(QStringLiteral("127.0.0.1"), indicator->tcpPort());
        } else {
            ASSERT_TRUE(indicator->openPty());
            connecter = std::make_shared<SerialPortConnecter>(BaudRate::cbr9600, indicator->ptyPath());
        }
        Options options = test::optionsWith(1, c.srcIndex, 0);
        options.responseTime = std::chrono::milliseconds(responseMs);
        options.readTimerTime = std::chrono::milliseconds(readTimerMs);
        const auto *protocol = WeigherRDeviceProtocol::fromId(c.id);
        const int optionCount = protocol->protocolInfo().advancedOptions.count();
        if (optionCount > 0) {
            // The first option carries the case's choice and the rest stay empty, up to the count
            // the protocol declares. Id 9 declares two, so its list is the choice and one empty
            // entry; id 8 declares one and gets no padding.
            QList<AdvancedOption> list = test::choices({c.choice0});
            while (list.size() < optionCount)
                list.append(AdvancedOption::fromType(AdvancedOptionTypes::Choice));
            options.advancedOptions = list;
        }

        controller = WeigherRDeviceController::fromType(timers);
        controller->setConnecter(connecter);
        // Options before the first tick: a tick without them re-arms for a whole second.
        controller->setProtocol(protocol);
        controller->setOptions(options);
        // The init request goes out only once the line's own init has finished. qWaitFor() runs
        // the event loop meanwhile, which lets the coroutine and the indicator proceed.
        auto init = test::startVoid(connecter->init());
        ASSERT_TRUE(QTest::qWaitFor([&] { return init->done; }, 3000));
        ASSERT_FALSE(init->failure) << failureText(init->failure).toStdString();
        auto sent = test::start(controller->sendInitRequest());
        ASSERT_TRUE(QTest::qWaitFor([&] { return sent->done; }, 3000));
        ASSERT_FALSE(sent->failure);
    }

    bool isStream() const { return controller->protocol()->info().subType == DevSubTypes::stream; }

    // A weight as the worker asks for it.
    std::shared_ptr<test::Outcome<bool>> request()
    {
        // A stream sends on its own, so requestWeight() is used there; the others get
        // refreshWeight(), which sends a request.
        auto outcome = test::start(isStream() ? controller->requestWeight() : controller->refreshWeight());
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, 3000));
        return outcome;
    }

    std::optional<double> expectedWeight(const WeighingCase &c) const
    {
        if (c.id == 5)
            return std::abs(c.weight);   // 6.43 drops the sign
        return c.weight;
    }

    // Members are destroyed in reverse order: the controller goes first, then the indicator, and
    // last the timer factory the controller was made with.
    QtTimerFactory timers;
    std::unique_ptr<test::SimulatedIndicator> indicator;
    std::unique_ptr<WeigherRDeviceController> controller;
};

class EveryProtocol : public EndToEnd, public ::testing::WithParamInterface<std::tuple<WeighingCase, Line>> {};

TEST_P(EveryProtocol, weightArrivesAsSent)
{
    const auto &[c, line] = GetParam();
    connect(c, line);
    if (isStream()) {
        indicator->startStream(20);
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller->lastWeight().has_value(); }, 3000))
            << failureText(controller->lastException()).toStdString();
    }
    auto outcome = request();
    ASSERT_FALSE(outcome->failure) << failureText(outcome->failure).toStdString();
    ASSERT_TRUE(controller->lastWeight());
    EXPECT_NEAR(*controller->lastWeight(), *expectedWeight(c), 1e-9);
    if (!isStream()) {
        // One request means that the first attempt was answered in time. The received bytes are
        // compared at their end only, because an init request may stand before the weight request.
        EXPECT_EQ(indicator->requestCount(), 1);
        EXPECT_TRUE(indicator->received().endsWith(*controller->protocol()->weightRequestRow(*controller->options())));
    }
    if (c.id == 1) {
        EXPECT_EQ(indicator->initCount(), 1);
    }
}

std::string caseName(const testing::TestParamInfo<std::tuple<WeighingCase, Line>> &info)
{
    return "protocol" + std::to_string(std::get<0>(info.param).id)
        + (std::get<1>(info.param) == Line::tcp ? "_tcp" : "_pty");
}

INSTANTIATE_TEST_SUITE_P(Lines, EveryProtocol, testing::Combine(testing::ValuesIn(kWeighingCases), testing::Values(Line::pty, Line::tcp)),
                         caseName);

// Tenso-M counts the decimals in bits 0-2 of its status byte; six digits
// fit its three weight bytes, so each weight here uses all six.
TEST_F(EndToEnd, tensoMWeightKeepsItsPointForEveryDecimalCount)
{
    // The index is the decimal count: with 3 the digits 123456 read 123.456, and with 7, the
    // largest value three bits hold, 0.0123456.
    const double weights[] = {123456.0, 12345.6, 1234.56, 123.456, 12.3456, 1.23456, 0.123456, 0.0123456};
    for (int decimals = 0; decimals < 8; ++decimals) {
        SCOPED_TRACE(decimals);
        const WeighingCase c{1, weights[decimals], 0, {}};
        connect(c, Line::tcp);
        // connect() can fail without ending this test, and going on would use a half-built
        // fixture.
        if (HasFatalFailure())
            return;
        auto outcome = request();
        ASSERT_FALSE(outcome->failure) << failureText(outcome->failure).toStdString();
        ASSERT_TRUE(controller->lastWeight());
        EXPECT_NEAR(*controller->lastWeight(), c.weight, 1e-12);
        controller.reset();
    }
}

class RequestAnswerModes : public EndToEnd, public ::testing::WithParamInterface<Line> {};

TEST_P(RequestAnswerModes, silenceGivesThreeAttemptsAndNoWeight)
{
    connect(kWeighingCases[0], GetParam());
    // Set after connect(), which creates a new indicator; a mode set earlier would be lost with
    // the old one.
    indicator->setMode(Mode::silence);
    auto outcome = request();
    EXPECT_FALSE(outcome->failure);
    // Silence is not reported as a failure: the outcome is true, and only the empty weight shows
    // that nothing came. Three response times of 100 ms stay well within the 3000 ms that
    // request() waits.
    EXPECT_EQ(outcome->value, true);
    EXPECT_FALSE(controller->lastWeight());
    EXPECT_EQ(indicator->requestCount(), 3);
}

TEST_P(RequestAnswerModes, garbageBeforeTheFrameStillParses)
{
    for (const WeighingCase &c : kWeighingCases) {
        if (c.id == 9 || c.id == 2)   // no frame search: the frame must lead the bytes read
            continue;
        SCOPED_TRACE(c.id);
        connect(c, GetParam());
        indicator->setMode(Mode::garbage);
        if (isStream()) {
            indicator->startStream(20);
            ASSERT_TRUE(QTest::qWaitFor([&] { return controller->lastWeight().has_value(); }, 3000));
        }
        auto outcome = request();
        ASSERT_FALSE(outcome->failure) << failureText(outcome->failure).toStdString();
        ASSERT_TRUE(controller->lastWeight());
        EXPECT_NEAR(*controller->lastWeight(), *expectedWeight(c), 1e-9);
        controller.reset();
        indicator.reset();
    }
}

TEST_P(RequestAnswerModes, splitFramesAreJoinedWithinTheResponseTime)
{
    for (const WeighingCase &c : kWeighingCases) {
        // Asked by id, because the fixture's isStream() needs a controller and there is none
        // before connect().
        if (test::indicator_frames::isStream(c.id))
            continue;
        SCOPED_TRACE(c.id);
        connect(c, GetParam());
        indicator->setMode(Mode::split);
        // The gap of 10 ms is a tenth of the 100 ms response time. A count of one request below
        // shows that the parts were joined and not asked for again.
        indicator->setSplitGapMs(10);
        auto outcome = request();
        ASSERT_FALSE(outcome->failure) << failureText(outcome->failure).toStdString();
        EXPECT_EQ(indicator->requestCount(), 1);
        ASSERT_TRUE(controller->lastWeight());
        EXPECT_NEAR(*controller->lastWeight(), *expectedWeight(c), 1e-9);
        controller.reset();
        indicator.reset();
    }
}

TEST_P(RequestAnswerModes, lateAnswerIsFoundByALaterAttempt)
{
    connect(kWeighingCases[6], GetParam());   // VAD
    indicator->setMode(Mode::late);
    indicator->setLateMs(150);   // after the first read, before the second
    auto outcome = request();
    ASSERT_FALSE(outcome->failure);
    ASSERT_TRUE(controller->lastWeight());
    EXPECT_EQ(*controller->lastWeight(), 1234.5);
    // The first read ends after 100 ms, before the answer at 150 ms, so a second request has gone
    // out by then. Only a lower limit is checked, as the exact number depends on timing.
    EXPECT_GE(indicator->requestCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Lines, RequestAnswerModes, testing::Values(Line::pty, Line::tcp),
                         [](const auto &info) { return info.param == Line::tcp ? std::string("tcp") : std::string("pty"); });

TEST_F(EndToEnd, splitStreamFramesStillGiveTheWeight)
{
    connect(kWeighingCases[3], Line::pty, 45);   // Cas
    indicator->setMode(Mode::split);
    indicator->setSplitGapMs(7);
    indicator->startStream(20);
    // Waits for the exact weight and not just for a weight; an empty optional compares unequal, so
    // the wait goes on until 1500.5 appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->lastWeight() == 1500.5; }, 3000));
}

TEST_F(EndToEnd, droppedTcpLineReconnectsOnTheNextRequest)
{
    connect(kWeighingCases[6], Line::tcp);   // VAD
    indicator->setMode(Mode::dropLine);
    auto dropped = request();
    // The drop ends the request without a failure. What shows it is the empty weight and the
    // closed connecter.
    EXPECT_FALSE(dropped->failure);
    EXPECT_FALSE(controller->lastWeight());
    EXPECT_FALSE(controller->connecter()->isOpened());

    indicator->setMode(Mode::answer);
    // No init() is called here: the request itself has to open the line again.
    auto again = request();
    ASSERT_FALSE(again->failure) << failureText(again->failure).toStdString();
    EXPECT_EQ(controller->lastWeight(), 1234.5);
    EXPECT_TRUE(controller->connecter()->isOpened());
}

TEST_F(EndToEnd, droppedSerialLineIsReportedByTheReadTimer)
{
    connect(kWeighingCases[5], Line::pty);   // ASCII mode 1, a stream
    indicator->startStream(20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->lastWeight().has_value(); }, 3000));
    indicator->dropLine();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->connecter()->isOpened(); }, 3000));
    // The loss reaches the worker as the read timer's failure, then the ticks go quiet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->lastException() != nullptr; }, 3000));
    EXPECT_TRUE(failureText(controller->lastException()).startsWith(QStringLiteral("WindowsError: (GetLastError: 1117)")))
        << failureText(controller->lastException()).toStdString();
}

} // namespace
} // namespace vm

namespace vm {
namespace {

// The weighing worker's arrangement: controller, connecter and timers made
// and used on a thread of their own with its own event loop.
TEST(WorkerThread, controllerOnItsOwnThreadReadsOverBothLines)
{
    for (const Line line : {Line::pty, Line::tcp}) {
        test::IndicatorSetup setup;
        setup.protocolId = 1;
        setup.weight = -42.125;
        setup.srcIndex = 0;
        test::SimulatedIndicator indicator(setup);   // served by the test's own thread
        const bool tcp = line == Line::tcp;
        ASSERT_TRUE(tcp ? indicator.listenTcp() : indicator.openPty());
        const QString pty = indicator.ptyPath();
        const quint16 port = tcp ? indicator.tcpPort() : 0;

        QThread worker;
        worker.start();
        // This object lives on the worker thread, so calls invoked through it run there, in the
        // event loop that QThread::run() starts by default.
        QObject context;
        context.moveToThread(&worker);
        // Written last by the worker and read first here: once it is true, weight and failure text
        // are complete and can be read without a lock.
        std::atomic<bool> done = false;
        std::optional<double> weight;
        QString failureTextSeen;
        std::unique_ptr<QtTimerFactory> timers;
        std::unique_ptr<WeigherRDeviceController> controller;

        QMetaObject::invokeMethod(&context, [&] {
            // Made inside the call so that its timers belong to the worker thread; Qt timers can
            // only be started and stopped from the thread they live in.
            timers = std::make_unique<QtTimerFactory>();
            controller = WeigherRDeviceController::fromType(*timers);
            std::shared_ptr<RDeviceConnecter> connecter;
            if (tcp)
                connecter = std::make_shared<TCPConnecter>(QStringLiteral("127.0.0.1"), port);
            else
                connecter = std::make_shared<SerialPortConnecter>(BaudRate::cbr9600, pty);
            controller->setConnecter(connecter);
            controller->setProtocol(WeigherRDeviceProtocol::fromId(1));
            Options options = test::optionsWith(1, 0);
            options.responseTime = 100ms;
            controller->setOptions(options);
            // The coroutine gets pointers as parameters because these are copied into its frame.
            // Captures would live in the lambda object, which ends with this statement while the
            // coroutine may still be suspended.
            [](WeigherRDeviceController *c, RDeviceConnecter *line, std::atomic<bool> *finished,
               std::optional<double> *out, QString *failure) -> QCoro::Task<void> {
                // The task is not awaited, so an exception would go unseen; it is kept as text,
                // and finished is set either way.
                try {
                    co_await line->init();
                    co_await c->sendInitRequest();
                    co_await c->refreshWeight();
                    *out = c->lastWeight();
                } catch (const std::exception &e) {
                    *failure = failureText(e);
                }
                *finished = true;
            }(controller.get(), connecter.get(), &done, &weight, &failureTextSeen);
        });
        // A plain blocking wait would stall the indicator, which needs this thread's event loop to
        // answer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
        EXPECT_TRUE(failureTextSeen.isEmpty()) << failureTextSeen.toStdString();
        EXPECT_EQ(weight, -42.125);
        EXPECT_EQ(indicator.initCount(), 1);
        EXPECT_EQ(indicator.requestCount(), 1);

        // The worker ends: its objects go on its thread, then the thread stops.
        QMetaObject::invokeMethod(&context, [&] {
            // Timer first, so that no tick reads a disposed connecter; then the controller, and
            // after it the factory it was made with. The blocking call returns only when all this
            // is done, so quit() cannot overtake it.
            controller->stopReadTimer();
            if (controller->connecter())
                controller->connecter()->dispose();
            controller.reset();
            timers.reset();
        }, Qt::BlockingQueuedConnection);
        worker.quit();
        // A QThread must not be destroyed while it runs, so the next round may begin only after it
        // has stopped.
        ASSERT_TRUE(worker.wait(5000));
    }
}

} // namespace
} // namespace vm
