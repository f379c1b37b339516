// The worker's receiver and its commands, run directly on the test thread.
#include "data/source/remote/periphery/weighing/weighing_commands.h"
#include "data/source/remote/periphery/weighing/weighing_controller.h"
#include "device_connection/controller/weigher_device_controller.h"
#include "utils/byte_logger.h"
#include "weighing_await.h"
#include "weighing_test_support.h"

namespace vm::test {
namespace {

// Calls the controller straight from the test thread, with no service or store built, so a test
// sees the controller's own state and awaits each task itself. The inherited settings, ports and
// indicator still describe the line.
class WeighingControllerTest : public WeighingServiceTest {
protected:
    void makeController()
    {
        // The list of ports is copied into the factory here, so a later change to ports does not
        // reach this controller: fill ports, through makeIndicator or by hand, before the call.
        WeighingWorkerEnvironment env{[names = ports] { return std::make_unique<FixedPortCatalogue>(names); }};
        controller = std::make_unique<WeighingController>(env);
    }
    // Stands in for the base TearDown, which ends a service; no test on this fixture starts one.
    // The check covers a test that has no controller left.
    void TearDown() override
    {
        if (controller)
            controller->dispose();
    }

    bool apply(const SettingsModel &s)
    {
        // awaitTask hands back an error instead of throwing it, so refused settings give false
        // here and the caller's ASSERT_TRUE stops the test at that step.
        auto out = awaitTask(controller->setSettings(s));
        EXPECT_TRUE(out.finished);
        return out.finished && !out.error;
    }

    // Runs a command as the worker's loop would, and gives its answer.
    SentCommandPtr run(const ReceivedCommandPtr &command)
    {
        auto out = awaitTask(command->execOn(*controller));
        EXPECT_TRUE(out.finished);
        // An exception the command let out is thrown again here and fails the test, so a null
        // result means a command that gave no value or a null answer.
        out.rethrow();
        return out.value ? *out.value : nullptr;
    }

    std::unique_ptr<WeighingController> controller;
};

TEST_F(WeighingControllerTest, switchingToMechanical_dropsLineAndProtocolOnce)
{
    makeIndicator(kWeighingCases[0], Line::tcp);
    makeController();
    ASSERT_TRUE(apply(settings));
    ASSERT_TRUE(controller->deviceController().connecter());
    ASSERT_TRUE(controller->deviceController().protocol());

    settings.weighing.platform = WeighingPlatform::mechanical;
    ASSERT_TRUE(apply(settings));
    // The second mechanical apply has no line or protocol left to drop; it is here to show that
    // the switch is logged once.
    ASSERT_TRUE(apply(settings));
    EXPECT_FALSE(controller->deviceController().connecter());
    EXPECT_FALSE(controller->deviceController().protocol());
    // The far end learns of the close through its own socket, so the indicator's view is polled
    // for up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !indicator->tcpClientConnected(); }, 2000));
    EXPECT_EQ(logText().count(QString::fromUtf8("setSettings: Механическая платформа.")), 1);
    // Three applies give three opening lines, one digital and two mechanical. The platform message
    // does not add to this count, since a space and text follow its colon where the pattern wants
    // a line end.
    EXPECT_EQ(logText().count(QStringLiteral("setSettings:\r\n")), 3);
}

TEST_F(WeighingControllerTest, newLogPath_opensANewLogAndLeavesTheOldOneWithoutEnd)
{
    makeIndicator(kWeighingCases[0], Line::tcp);
    makeController();
    ASSERT_TRUE(apply(settings));
    // logPath() does not follow the settings, so it keeps naming the first file after they point
    // elsewhere.
    const QString first = logPath();
    settings.global.weighingLogPath = path(QStringLiteral("second.log"));
    ASSERT_TRUE(apply(settings));
    EXPECT_EQ(controller->logger()->file(), settings.global.weighingLogPath);

    QFile old(first);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QString oldText = QString::fromUtf8(old.readAll());
    EXPECT_TRUE(oldText.contains(QStringLiteral("setSettings:")));
    // Swapping the path does not write the closing line that a disposed run leaves in its log.
    EXPECT_FALSE(oldText.contains(QStringLiteral("end\r\n")));

    // An empty path keeps the current log.
    settings.global.weighingLogPath.clear();
    ASSERT_TRUE(apply(settings));
    EXPECT_EQ(controller->logger()->file(), path(QStringLiteral("second.log")));
}

TEST_F(WeighingControllerTest, commandAnswers_followTheReadOutcome)
{
    makeIndicator(kWeighingCases[0], Line::tcp);
    makeController();

    // No settings yet: a programming fault, reported by the check as a failure.
    auto answer = std::dynamic_pointer_cast<SetConnectionStatusSentCommand>(
        run(WeighingReceivedCommandFactory::checkConnection()));
    // The cast gives null for an answer of another type as well as for no answer, so this must
    // hold before the fields are read.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status(), ConnectionStatus::error);
    ASSERT_TRUE(answer->ex());
    EXPECT_TRUE(answer->command());
    try {
        // The kind and the message sit in the stored exception, so it is thrown to be read; one of
        // another type would pass the handler and fail the test.
        std::rethrow_exception(answer->ex());
    } catch (const WeighingException &e) {
        EXPECT_EQ(e.type(), WeighingExceptionType::failure);
        EXPECT_FALSE(e.message().isEmpty());
    }

    // Settings applied through their command answer nothing.
    EXPECT_TRUE(SentCommandTester::isEmpty(run(WeighingReceivedCommandFactory::setSettings(settings))));

    answer = std::dynamic_pointer_cast<SetConnectionStatusSentCommand>(
        run(WeighingReceivedCommandFactory::checkConnection()));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status(), ConnectionStatus::connected);
    EXPECT_EQ(answer->weight(), 123.45);
    EXPECT_FALSE(answer->ex());
    // After a success neither the exception nor the command is set; the failed check above carried
    // both.
    EXPECT_FALSE(answer->command());

    auto weight = std::dynamic_pointer_cast<SetWeightSentCommand>(run(WeighingReceivedCommandFactory::getWeight()));
    ASSERT_TRUE(weight);
    EXPECT_EQ(weight->weight(), 123.45);

    // Mechanical: a weight request answers nothing, a check answers a bare error.
    settings.weighing.platform = WeighingPlatform::mechanical;
    run(WeighingReceivedCommandFactory::setSettings(settings));
    EXPECT_TRUE(SentCommandTester::isEmpty(run(WeighingReceivedCommandFactory::getWeight())));
    answer = std::dynamic_pointer_cast<SetConnectionStatusSentCommand>(
        run(WeighingReceivedCommandFactory::checkConnection()));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status(), ConnectionStatus::error);
    // Unlike the check without settings, this error has no exception, so an error status does not
    // promise that ex() is set.
    EXPECT_FALSE(answer->ex());
    EXPECT_FALSE(answer->weight());
}

TEST_F(WeighingControllerTest, portMissingFromTheList_givesSpNotExistsAndDropsTheLine)
{
    // An empty path is never a port, whatever the list holds; a name must be
    // listed exactly as the system spells it.
    struct Case { const char *label; QString path; QStringList listed; };
    makeIndicator(kWeighingCases[0], Line::pty);
    const QString pty = indicator->ptyPath();
    const Case cases[] = {
        {"empty path", QString(), {}},
        {"empty path, an empty name listed", QString(), {QString()}},
        {"other letter case", QStringLiteral("com3"), {QStringLiteral("COM3")}},
        {"gone from the list", QStringLiteral("COM9"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The pty is listed in all the cases so that the first apply opens a real line and the
        // refusal after it has something to drop. In the third case the list is the pty and COM3,
        // while the settings ask for com3.
        ports = QStringList{pty} + c.listed;
        makeController();
        settings.weighing.serialPortPath = pty;
        ASSERT_TRUE(apply(settings));
        ASSERT_TRUE(controller->deviceController().connecter()->isOpened());

        settings.weighing.serialPortPath = c.path;
        // Measured in characters of the decoded text, as mid() counts them below, so Cyrillic
        // letters do not shift the cut. The first apply and the earlier cases lie before it.
        const qsizetype logBefore = logText().size();
        auto out = awaitTask(controller->setSettings(settings));
        ASSERT_TRUE(out.finished);
        ASSERT_TRUE(failedWith<WeighingException>(out.error));
        try {
            out.rethrow();
        } catch (const WeighingException &e) {
            EXPECT_EQ(e.type(), WeighingExceptionType::spNotExists);
            EXPECT_EQ(e.message(), QStringLiteral("COM порт ") + c.path + QString::fromUtf8(" отсутствует в списке доступных!"));
        }
        // The byte log holds the settings line, the failure and its stack,
        // and nothing for the line dropped on the way.
        const QStringList lines = logText().mid(logBefore).split(QStringLiteral("\r\n"));
        // Three lines, each closed by a line end, split into four pieces, the last one empty. A
        // fifth piece would mean that something more, such as the dropped line, had been logged.
        ASSERT_EQ(lines.size(), 4) << qPrintable(lines.join(u'|'));
        EXPECT_EQ(lines[0], QStringLiteral("setSettings:"));
        EXPECT_EQ(lines[1], QStringLiteral("setSettings:COM порт ") + c.path
                                + QString::fromUtf8(" отсутствует в списке доступных!; spNotExists"));
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("setSettings(StackTrace):"))) << qPrintable(lines[2]);
        EXPECT_EQ(lines[3], QString());
        // The settings are kept, but the line they no longer name is not.
        EXPECT_EQ(controller->settings()->weighing.serialPortPath, c.path);
        EXPECT_FALSE(controller->deviceController().connecter());
        // A read without a line ends normally with false and raises nothing, as the refusal was
        // already raised by setSettings.
        auto read = awaitTask(controller->getWeight());
        ASSERT_TRUE(read.finished);
        EXPECT_FALSE(read.error);
        EXPECT_EQ(read.value, false);
        EXPECT_TRUE(logText().contains(QStringLiteral("setSettings:COM порт ") + c.path
                                       + QString::fromUtf8(" отсутствует в списке доступных!; spNotExists\r\n"
                                                           "setSettings(StackTrace):")));
        // The port list is fixed when a controller is made, so each case needs a new one; the old
        // one is disposed before it is destroyed, as in TearDown.
        controller->dispose();
        controller.reset();
    }
}

TEST(WeighingExceptionText, isTheMessageThenTheKind)
{
    // position pins what indexOf gives for the kind, so reordering the kinds shows up here even if
    // the texts stay right.
    struct Case { WeighingExceptionType type; const char *message; const char *text; int position; };
    const Case cases[] = {
        {WeighingExceptionType::noResponse, "", "; noResponse", 0},
        {WeighingExceptionType::spNotExists, "COM порт COM9 отсутствует в списке доступных!",
         "COM порт COM9 отсутствует в списке доступных!; spNotExists", 1},
        {WeighingExceptionType::failure, "Null check operator used on a null value",
         "Null check operator used on a null value; failure", 4},
    };
    for (const Case &c : cases) {
        const WeighingException e(c.type, QString::fromUtf8(c.message));
        // The separator stays when the message is empty: "" with noResponse gives "; noResponse".
        EXPECT_EQ(e.toString(), QString::fromUtf8(c.text));
        EXPECT_STREQ(e.what(), c.text);
        EXPECT_EQ(indexOf(c.type), c.position);
    }
    EXPECT_EQ(WeighingException::portNotExists(QStringLiteral("COM4")).toString(),
              QString::fromUtf8("COM порт COM4 отсутствует в списке доступных!; spNotExists"));
}

TEST_F(WeighingControllerTest, lineDroppedByIndicator_isReopenedByTheNextRequest)
{
    makeIndicator(kWeighingCases[0], Line::tcp);
    makeController();
    ASSERT_TRUE(apply(settings));
    indicator->dropLine();
    // getWeight must start with the closed line already noticed, or it could still use the old
    // connecter and miss the reconnect path checked below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->deviceController().connecter()->isOpened(); }, 2000));

    auto read = awaitTask(controller->getWeight());
    read.rethrow();
    EXPECT_EQ(read.value, true);
    EXPECT_EQ(controller->weight(), 123.45);
    // The weight alone would not prove a reopening; this line shows that getWeight found its
    // conditions unmet and tried to reconnect first.
    EXPECT_TRUE(logText().contains(QString::fromUtf8("getWeight: Не выполнены условия (попытка переподключения) : старт")));
}

} // namespace
} // namespace vm::test
