// The application log under a misbehaving scale. Every tick of the read timer
// and every weight request meets the same fault again; the log hears of a
// fault when it begins, not once per tick or per attempt. The byte log of the
// scale line keeps the whole trail.
#include "data/source/remote/periphery/weighing/weighing_controller.h"
#include "device_connection/controller/weigher_device_controller.h"
#include "domain/service/log/log_service.h"
#include "fake_connecter.h"
#include "fake_time.h"
#include "weighing_await.h"
#include "weighing_test_support.h"

#include <QTcpServer>

namespace vm::test {
namespace {

using namespace std::chrono_literals;

class ScaleLogVolumeTest : public WeighingServiceTest {
protected:
    void SetUp() override
    {
        WeighingServiceTest::SetUp();
        m_log = std::make_unique<LogService>(m_clock, path(QStringLiteral("app.log")));
        m_log->baseInit();
    }
    void TearDown() override
    {
        if (controller)
            controller->dispose();
        m_log.reset();
        WeighingServiceTest::TearDown();
    }

    qsizetype records() const { return LogService::getFullLog(path(QStringLiteral("app.log"))).size(); }

    std::unique_ptr<WeighingController> controller;

private:
    SystemClock m_clock;
    std::unique_ptr<LogService> m_log;
};

TEST_F(ScaleLogVolumeTest, streamLineSendingGarbageForAMinute_addsNoRecord)
{
    FakeClock clock;
    FakeTimerFactory timers(&clock);
    auto line = std::make_shared<FakeConnecter>();
    auto device = WeigherRDeviceController::fromType(timers);
    device->setConnecter(line);
    device->setProtocol(WeigherRDeviceProtocol::fromId(6));
    Options options;
    options.readTimerTime = 500ms;
    device->setOptions(options);
    const qsizetype before = records();

    for (int tick = 0; tick < 120; ++tick) {
        line->feed(QByteArrayLiteral("\x01#garbage, no frame here\x7f"));
        timers.advanceMs(500);
    }
    EXPECT_GE(line->readCount, 120);
    EXPECT_TRUE(device->lastException()) << "every tick failed";
    EXPECT_EQ(records(), before);
}

// A weight request finds the line not ready and applies the settings again,
// which fails again: a minute of requests, one record.
TEST_F(ScaleLogVolumeTest, lineThatCannotBeOpened_isReportedOnceHoweverOftenItIsTried)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 refusingPort = closed.serverPort();
    closed.close();

    struct Case {
        const char *label;
        int connectionType;
    };
    for (const Case c : {Case{"TCP, nobody listening", 1}, Case{"serial port listed but gone", 0}}) {
        SCOPED_TRACE(c.label);
        settings.global.weighingLogPath = logPath();
        settings.weighing.platform = WeighingPlatform::digital;
        settings.weighing.protocolId = 1;
        settings.weighing.protocolOptions = optionsText(kWeighingCases[0]);
        settings.weighing.connectionType = c.connectionType;
        settings.weighing.netIP = QStringLiteral("127.0.0.1");
        settings.weighing.netPort = refusingPort;
        settings.weighing.serialPortPath = path(QStringLiteral("ttyGone"));
        ports = {settings.weighing.serialPortPath};
        WeighingWorkerEnvironment env{[names = ports] { return std::make_unique<FixedPortCatalogue>(names); }};
        controller = std::make_unique<WeighingController>(env);
        const qsizetype before = records();
        const QString attemptLine =
            QString::fromUtf8("getWeight: Не выполнены условия (попытка переподключения) : старт");
        const qsizetype attemptsBefore = logText().count(attemptLine);

        EXPECT_TRUE(awaitTask(controller->setSettings(settings)).error);
        for (int request = 0; request < 60; ++request) {
            const auto read = awaitTask(controller->getWeight());
            ASSERT_TRUE(read.finished);
            EXPECT_EQ(read.value, false);
        }
        EXPECT_LE(records() - before, 1);
        EXPECT_EQ(logText().count(attemptLine) - attemptsBefore, 60) << "the byte log keeps every attempt";
        controller->dispose();
        controller.reset();
    }
}

} // namespace
} // namespace vm::test
