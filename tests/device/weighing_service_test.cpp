/*
 * Runs the weighing service with its real worker thread against a simulated indicator, over a
 * pseudo-terminal and over TCP. A test prepares the indicator and the settings, calls
 * startService, and then asks through the store; changed settings reach a running worker through
 * realoadSettings. Weights and statuses come back as stream events that the fixture counts,
 * failures through the store's lastException, and the byte log shows what the worker did on the
 * line. The answers arrive from another thread, so a test waits for an event or a changed failure
 * before it checks values. Where the end of the log matters, the worker is joined or its last line
 * awaited first.
 */
#include "log_capture.h"
#include "device_connection/connecter/tcp_connecter.h"
#include "utils/byte_logger.h"
#include "utils/worker/isolate_commands.h"
#include "weighing_test_support.h"

#include <QRegularExpression>

namespace vm::test {
namespace {

using Mode = SimulatedIndicator::Mode;

// The text of a byte-log transfer line after its time stamp.
QString transferTail(bool toDevice, const QByteArray &bytes)
{
    // The date is arbitrary: everything before the first " - " is cut off, so the tail can be
    // matched against a line logged at any time.
    const QString line = ByteLogger::transferLine(DateTime::fromParts(2024, 1, 1, 12), toDevice, bytes);
    return line.mid(line.indexOf(QStringLiteral(" - ")));
}

class WorkerEveryProtocol : public WeighingServiceTest,
                      public ::testing::WithParamInterface<std::tuple<WeighingCase, Line>> {};

TEST_P(WorkerEveryProtocol, requestedWeightArrivesThroughTheWorker)
{
    const auto &[c, line] = GetParam();
    makeIndicator(c, line);
    // A stream protocol is never asked for a weight, so the indicator must already be sending when
    // the worker starts to read.
    if (isStreamProtocol(c.id))
        indicator->startStream(20);
    startService();

    ASSERT_TRUE(requestWeight()) << failureTextOf(store->lastException());
    // The weight is decoded from the digits of a frame, so a difference in the last bits is
    // allowed.
    EXPECT_NEAR(lastWeight, c.weight, 1e-9);
    // requestWeight asks again after a failure, and a stream may well fail before its first frame
    // is met. A protocol that is asked must answer without any failure on the way.
    if (!isStreamProtocol(c.id)) {
        EXPECT_FALSE(store->lastException()) << failureTextOf(store->lastException());
    }

    const QString log = logText();
    // The log names the path of a serial line and leaves the place empty for TCP, where the text
    // reads "patch": , with nothing before the comma.
    const QString opened = line == Line::pty ? indicator->ptyPath() : QString();
    EXPECT_TRUE(log.contains(QStringLiteral("\r\nsetSettings:\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("setSettings: {\"patch\": ") + opened
                             + QStringLiteral(", \"_connecter!.isOpened\": true}\r\n")))
        << log.toStdString();
    const auto *protocol = WeigherRDeviceProtocol::fromId(c.id);
    EXPECT_TRUE(log.contains(QStringLiteral("setProtocol: ") + protocol->toString()));
    if (!isStreamProtocol(c.id)) {
        // Parsed from the same text the worker is given, so the request built here has the same
        // address and options as the one that was sent.
        const Options options = Options::parse(settings.weighing.protocolOptions);
        EXPECT_TRUE(log.contains(transferTail(true, *protocol->weightRequestRow(options)))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral(" -  in -")));
    }
}

// Gives names such as protocol1_pty and protocol8_tcp. They must be unique within the suite and
// hold just letters, digits and underscores, or the suite will not register.
std::string caseName(const testing::TestParamInfo<std::tuple<WeighingCase, Line>> &info)
{
    return "protocol" + std::to_string(std::get<0>(info.param).id)
           + (std::get<1>(info.param) == Line::tcp ? "_tcp" : "_pty");
}

// Ten cases on two lines make twenty tests; a case added to the table is run on both lines without
// a change here.
INSTANTIATE_TEST_SUITE_P(Lines, WorkerEveryProtocol,
                         testing::Combine(testing::ValuesIn(kWeighingCases), testing::Values(Line::pty, Line::tcp)),
                         caseName);

class WorkerLineModes : public WeighingServiceTest, public ::testing::WithParamInterface<Line> {};

TEST_P(WorkerLineModes, silentIndicator_givesThreeAttemptsAndNoResponse)
{
    makeIndicator(kWeighingCases[6], GetParam());   // VAD
    indicator->setMode(Mode::silence);
    startService();

    ASSERT_TRUE(check());
    // The status carries no weight and no reason; the reason is read from the store's last
    // failure.
    EXPECT_EQ(store->statusStream().value(), (WeighingConnectionStatus{ConnectionStatus::error, std::nullopt}));
    const auto ex = lastWeighingException();
    ASSERT_TRUE(ex);
    EXPECT_EQ(ex->type(), WeighingExceptionType::noResponse);
    EXPECT_TRUE(ex->message().isEmpty());
    // One check makes all three attempts itself, and each of them logs its empty read below.
    EXPECT_EQ(indicator->requestCount(), 3);
    const QString log = logText();
    EXPECT_EQ(log.count(QString::fromUtf8("Прочитано 0 байт!\r\n")), 3);
    EXPECT_TRUE(log.contains(QString::fromUtf8("getWeight: ошибка получения ответа\r\n")));
    EXPECT_EQ(weightEvents, 0);
}

// One worker and one indicator go through all the cases, so this also covers changing the protocol
// on a running service.
TEST_P(WorkerLineModes, garbageAndSplitFrames_stillParseForEveryProtocol)
{
    makeIndicator(kWeighingCases[0], GetParam());
    startService();
    for (Mode mode : {Mode::garbage, Mode::split}) {
        for (const WeighingCase &c : kWeighingCases) {
            const bool stream = isStreamProtocol(c.id);
            // These two find no frame start of their own: the frame must lead the bytes read.
            if ((mode == Mode::garbage && (c.id == 9 || c.id == 2)) || (mode == Mode::split && stream))
                continue;
            SCOPED_TRACE(c.id);
            SCOPED_TRACE(mode == Mode::garbage ? "garbage" : "split");
            // The setup is replaced in place, which keeps the line open, and configure then reuses
            // the same pty or TCP port. Address 1 and main address 0 must match those optionsText
            // writes into the settings.
            indicator->setup() = IndicatorSetup{c.id, c.weight, 1, 0, c.srcIndex, c.choice0.value_or(0), false};
            indicator->setMode(mode);
            indicator->setSplitGapMs(15);
            // The stream of an earlier case has to stop, or its frames would mix with the answers
            // of a protocol that is asked.
            stream ? indicator->startStream(20) : indicator->stopStream();
            configure(c, GetParam());
            // configure changes just the fixture's settings; the worker learns of them through
            // this call, so it has to come before the request.
            service->realoadSettings();

            ASSERT_TRUE(requestWeight()) << failureTextOf(store->lastException());
            EXPECT_NEAR(lastWeight, c.weight, 1e-9);
        }
    }
}

TEST_P(WorkerLineModes, streamProtocol_deliversItsPeriodicWeight)
{
    makeIndicator(kWeighingCases[1], GetParam());   // ASCII mode 0
    indicator->startStream(20);
    startService();
    ASSERT_TRUE(requestWeight());
    EXPECT_NEAR(lastWeight, 12.345, 1e-9);

    indicator->setWeight(54.321);
    // Frames with the old weight may still be waiting to be read, so 12.345 can arrive again after
    // the change. The request is repeated until 54.321 comes, for at most three seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            requestWeight(300);
            return std::abs(lastWeight - 54.321) < 1e-9;
        },
        3000));
    // The timer reads the stream; nothing is ever requested of the indicator.
    EXPECT_EQ(indicator->requestCount(), 0);
}

TEST_P(WorkerLineModes, streamReadFailure_isRaisedByTheNextRequest)
{
    // startStream is not called, so the indicator sends no valid frame of its own and the noise
    // below is all there is to read.
    makeIndicator(kWeighingCases[3], GetParam());   // Cas: a masked stream
    startService();
    ASSERT_TRUE(check());   // the worker is up and its read timer running

    // Only bytes without a frame: every tick of the read timer fails on them.
    QTimer noise;
    // Sent from the test thread's event loop, so noise flows while qWaitFor is running and not
    // between the waits.
    QObject::connect(&noise, &QTimer::timeout, [&] { indicator->sendRaw(indicator_frames::garbage(indicator->setup())); });
    noise.start(5);
    // The timer's first period after the settings may still be the default
    // second: until its first failing tick, requests find no weight instead.
    auto isMaskFailure = [](const std::exception_ptr &e) {
        try {
            // The type and text of a stored failure can be read by throwing it. Any other failure
            // counts as "not yet" and the loop goes on.
            std::rethrow_exception(e);
        } catch (const DConnectionError &d) {
            return d.message().startsWith(QString::fromUtf8("Ошибка поиска маски: Mask: ["));
        } catch (...) {
            return false;
        }
    };
    bool raised = false;
    QDeadlineTimer deadline(3000);
    while (!raised && !deadline.hasExpired()) {
        const std::exception_ptr before = store->lastException();
        store->getWeightRequest();
        // Exception pointers are equal when they hold the same exception object, so a new failure
        // with the same text still ends the wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return store->lastException() != before; }, 3000));
        raised = isMaskFailure(store->lastException());
        // Asked again once more noise is on the line.
        const qsizetype sent = indicator->sent().size();
        if (!raised)
            (void)QTest::qWaitFor([&] { return indicator->sent().size() > sent; }, 1000);
    }
    noise.stop();
    EXPECT_TRUE(raised) << failureTextOf(store->lastException());
    // Garbage must never pass as a weight, not even on the requests made before the mask failure
    // shows.
    EXPECT_EQ(weightEvents, 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, WorkerLineModes, testing::Values(Line::pty, Line::tcp),
                         [](const auto &info) { return std::string(info.param == Line::tcp ? "tcp" : "pty"); });

TEST_F(WeighingServiceTest, initialValues_areZeroWeightAndErrorStatus)
{
    startService();
    EXPECT_EQ(store->weightStream().value(), 0.0);
    EXPECT_EQ(store->statusStream().value(), (WeighingConnectionStatus{ConnectionStatus::error, std::nullopt}));
    // startService builds the service and the store but starts no worker; the first request does
    // that.
    EXPECT_FALSE(service->isRunning());
    // The store hands out the service's own values.
    EXPECT_EQ(&store->weightStream(), &service->weight());
    EXPECT_EQ(&store->statusStream(), &service->connectionStatus());
}

TEST_F(WeighingServiceTest, successfulCheck_setsConnectedWithWeightAndLeavesWeightStreamAlone)
{
    makeIndicator(kWeighingCases[0], Line::tcp);
    startService();
    ASSERT_TRUE(check());
    // A check puts the weight it read into the status, and this is the one place where that weight
    // appears.
    EXPECT_EQ(store->statusStream().value(), (WeighingConnectionStatus{ConnectionStatus::connected, 123.45}));
    EXPECT_EQ(weightEvents, 0);

    // Two reads of the same weight are two events.
    ASSERT_TRUE(requestWeight());
    ASSERT_TRUE(requestWeight());
    // Equal values must not be merged: a listener waiting for an answer, as requestWeight does,
    // would otherwise miss the second one.
    EXPECT_EQ(weightEvents, 2);
}

TEST_F(WeighingServiceTest, missingSerialPort_isReportedAndTheOldLineNoLongerAnswers)
{
    makeIndicator(kWeighingCases[0], Line::pty);
    startService();
    // Opens the real line first, so that the change below has a working connection to lose.
    ASSERT_TRUE(check());
    ASSERT_EQ(store->statusStream().value().status, ConnectionStatus::connected);

    // The port disappears from the system's list.
    settings.weighing.serialPortPath = QStringLiteral("COM9");
    service->realoadSettings();
    // No request is made here: the refusal is reported by the reload itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastWeighingException().has_value(); }, 3000));
    const auto ex = lastWeighingException();
    EXPECT_EQ(ex->type(), WeighingExceptionType::spNotExists);
    EXPECT_EQ(ex->message(), QString::fromUtf8("COM порт COM9 отсутствует в списке доступных!"));

    // The previous port is still open on the indicator's side, but it is not
    // the configured one any more: no weight, no "connected".
    const int requestsBefore = indicator->requestCount();
    ASSERT_TRUE(check());
    EXPECT_EQ(store->statusStream().value(), (WeighingConnectionStatus{ConnectionStatus::error, std::nullopt}));
    EXPECT_EQ(indicator->requestCount(), requestsBefore);
    // The check without a line must not replace the reason with a vaguer one such as noResponse.
    EXPECT_EQ(lastWeighingException()->type(), WeighingExceptionType::spNotExists);

    const QString log = logText();
    EXPECT_TRUE(log.contains(QString::fromUtf8(
        "setSettings:COM порт COM9 отсутствует в списке доступных!; spNotExists\r\nsetSettings(StackTrace):")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QString::fromUtf8("getWeight: Не выполнены условия (попытка переподключения) : старт")));
    // The connecter is gone, so its isOpened is logged as null, while the protocol is still set:
    // refusing the port drops the line and nothing else.
    EXPECT_TRUE(log.contains(QString::fromUtf8(
        "getWeight: Не выполнены условия: {\"_connecter != null\": false}, \"_connecter!.isOpened\": null}, "
        "\"_protocol != null\": true}")));
}

TEST_F(WeighingServiceTest, missingPortOnFirstStart_givesSpNotExists)
{
    // Without makeIndicator nothing fills in the settings, so the log path and the connection type
    // are set by hand. The port list stays empty, which makes COM7 missing.
    settings.global.weighingLogPath = logPath();
    settings.weighing.connectionType = 0;
    settings.weighing.serialPortPath = QStringLiteral("COM7");
    startService();
    ASSERT_TRUE(check());
    EXPECT_EQ(store->statusStream().value(), (WeighingConnectionStatus{ConnectionStatus::error, std::nullopt}));
    const auto ex = lastWeighingException();
    ASSERT_TRUE(ex);
    EXPECT_EQ(ex->type(), WeighingExceptionType::spNotExists);
    EXPECT_EQ(ex->message(), QString::fromUtf8("COM порт COM7 отсутствует в списке доступных!"));
}

// A weight asked of a scale whose port is gone comes back as a failed
// connection with the reason, which the page of the scale button shows.
TEST_F(WeighingServiceTest, weightAskedOfAMissingPort_reportsTheFailureWithItsReason)
{
    settings.global.weighingLogPath = logPath();
    settings.weighing.connectionType = 0;
    settings.weighing.serialPortPath = QString();
    // Must exist before the service starts, or the message about the refused settings could be
    // written before anyone listens.
    LogCapture log;
    startService();
    int errors = 0;
    auto watch = store->statusStream().subscribe([&](const WeighingConnectionStatus &s) {
        if (s.status == ConnectionStatus::error)
            ++errors;
    });
    // Asked directly and not through requestWeight, which reads the indicator after a failure;
    // this test has none. The wait is for a status event, since a failed weight request reports
    // through the status too.
    store->getWeightRequest();
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors > 0; }, 3000));
    // The general log says it in Russian, as the weigher reads it.
    EXPECT_TRUE(std::any_of(log.entries().begin(), log.entries().end(), [](const LogCapture::Entry &e) {
        // The two spaces are intended: the empty path stands between them.
        return e.message.startsWith(QString::fromUtf8("Настройки весов не применены: COM порт  отсутствует в списке доступных!"));
    }));
    const auto ex = lastWeighingException();
    ASSERT_TRUE(ex);
    EXPECT_EQ(ex->type(), WeighingExceptionType::spNotExists);
    EXPECT_EQ(ex->message(), QString::fromUtf8("COM порт  отсутствует в списке доступных!"));
    EXPECT_EQ(weightEvents, 0);
}

// Settings that could not be applied and then could say both in Russian.
TEST_F(WeighingServiceTest, settingsRefusedAndThenApplied_sayBothInRussianInTheGeneralLog)
{
    makeIndicator(kWeighingCases[0], Line::tcp);
    // A copy of the TCP settings that work, put back later to turn the refusal into a success.
    const auto working = settings.weighing;
    settings.weighing.connectionType = 0;
    settings.weighing.serialPortPath = QStringLiteral("COM7");
    LogCapture log;
    startService();
    ASSERT_TRUE(check());
    EXPECT_TRUE(log.has(QtWarningMsg, QString::fromUtf8("Настройки весов не применены:")));
    // Checked before the working settings return, so the message found at the end must come from
    // the second apply.
    EXPECT_FALSE(log.has(QtInfoMsg, QString::fromUtf8("Настройки весов снова применены")));
    settings.weighing = working;
    service->realoadSettings();
    // An answered weight shows that the worker has taken the new settings, so the general log can
    // be read after it.
    ASSERT_TRUE(requestWeight());
    EXPECT_TRUE(log.has(QtInfoMsg, QString::fromUtf8("Настройки весов снова применены")));
}

TEST_F(WeighingServiceTest, mechanicalPlatform_answersNothingAndChecksAsError)
{
    makeIndicator(kWeighingCases[0], Line::tcp);
    settings.weighing.platform = WeighingPlatform::mechanical;
    startService();
    // This request gets no answer, so requestWeight would run out its whole timeout. The check
    // after it gives an event to wait for.
    store->getWeightRequest();
    ASSERT_TRUE(check());
    EXPECT_EQ(store->statusStream().value(), (WeighingConnectionStatus{ConnectionStatus::error, std::nullopt}));
    EXPECT_FALSE(store->lastException());
    EXPECT_EQ(weightEvents, 0);
    EXPECT_EQ(indicator->requestCount(), 0);
    // Two commands reach the worker, but the settings are applied once.
    EXPECT_EQ(logText().count(QString::fromUtf8("setSettings: Механическая платформа.")), 1);
}

TEST_F(WeighingServiceTest, unknownProtocolId_isReportedAsFailure)
{
    makeIndicator(kWeighingCases[0], Line::tcp);
    // No protocol has this id. The line itself is in order, so the failure comes from the protocol
    // alone.
    settings.weighing.protocolId = 42;
    startService();
    ASSERT_TRUE(check());
    EXPECT_EQ(store->statusStream().value().status, ConnectionStatus::error);
    // The failure is awaited on its own and not assumed to be there once the status has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastWeighingException().has_value(); }, 3000));
    EXPECT_EQ(lastWeighingException()->type(), WeighingExceptionType::failure);
    EXPECT_EQ(indexOf(lastWeighingException()->type()), 4);
}

TEST_F(WeighingServiceTest, workerEndedByExit_restartsWithSettingsOnTheNextRequest)
{
    makeIndicator(kWeighingCases[0], Line::tcp);
    startService();
    ASSERT_TRUE(requestWeight());
    EXPECT_TRUE(service->isRunning());

    // Ends the worker from inside while the service stays alive, unlike dispose, so a later
    // request can start a new one.
    service->send(ReceivedCommandFactory::exit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->isRunning(); }, 3000));
    // The ended worker closed its byte log run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logText().contains(QStringLiteral("end\r\n")); }, 3000));

    // Differs from the 123.45 read before, so a value left over from the first worker cannot pass
    // for a new reading.
    indicator->setWeight(77.5);
    ASSERT_TRUE(requestWeight());
    EXPECT_TRUE(service->isRunning());
    EXPECT_EQ(lastWeight, 77.5);
    // A second run in the log: the new worker was given the settings first.
    EXPECT_EQ(logText().count(QStringLiteral("start - ")), 2);
}

TEST_F(WeighingServiceTest, dispose_endsAndJoinsTheWorker)
{
    makeIndicator(kWeighingCases[0], Line::tcp);
    startService();
    ASSERT_TRUE(requestWeight());
    service->dispose();
    // dispose asks the worker to end and join waits for it. The log is complete only after that,
    // so it is read last.
    EXPECT_TRUE(service->join(3000));
    EXPECT_FALSE(service->isRunning());
    EXPECT_TRUE(logText().endsWith(QStringLiteral("end\r\n") + QString(46, QLatin1Char('-')) + QStringLiteral("\r\n")));
    // With the fixture's pointer gone, TearDown skips its own dispose and join.
    service.reset();
}

TEST_F(WeighingServiceTest, byteLog_holdsTheWholeRunLineByLine)
{
    makeIndicator(kWeighingCases[0], Line::tcp);   // Tenso-M: an init row, then one exchange
    startService();
    // Exactly one request, answered at the first attempt: a repeated one would add transfer lines
    // and break the comparison.
    ASSERT_TRUE(requestWeight());
    service->dispose();
    ASSERT_TRUE(service->join(3000));

    // Times vary: they are cut from the lines, which must be otherwise exact.
    static const QRegularExpression time(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d(\\.\\d+)?"));
    QStringList lines = logText().split(QStringLiteral("\r\n"));
    for (QString &line : lines) {
        line.remove(time);
        if (line.startsWith(QStringLiteral("start - ")))
            line = QStringLiteral("start - ");
    }
    const auto *protocol = WeigherRDeviceProtocol::fromId(1);
    const Options options = Options::parse(settings.weighing.protocolOptions);
    auto transfer = [](bool out, const QByteArray &bytes) { return transferTail(out, bytes); };
    const QString separator(46, QLatin1Char('-'));
    // The order is part of the check: the line is opened before the protocol is set, and the init
    // row goes out before the weight request. The path after "patch" is empty because the line is
    // TCP, and the last empty string comes from the line end that closes the file.
    const QStringList expected{
        separator,
        QStringLiteral("start - "),
        QStringLiteral("setSettings:"),
        QStringLiteral("setConnecter: ") + TCPConnecter(QStringLiteral("127.0.0.1"), indicator->tcpPort()).toString(),
        QStringLiteral("setSettings: {\"patch\": , \"_connecter!.isOpened\": true}"),
        QStringLiteral("setProtocol: ") + protocol->toString(),
        transfer(true, *protocol->initRequestRow(options)),
        transfer(true, *protocol->weightRequestRow(options)),
        transfer(false, indicator_frames::weightFrame(indicator->setup())),
        QStringLiteral("end"),
        separator,
        QString(),
    };
    EXPECT_EQ(lines, expected);
}

} // namespace
} // namespace vm::test
