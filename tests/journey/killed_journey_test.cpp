// A weighing point's computer loses its program (killed, power cut) right
// after a shipment was closed. The journey runs the weigher's part in a
// child process of this test binary and kills it with SIGKILL once the close
// is done: either after the close's send has reached the server and its
// answer is stored, or with the server away so that nothing was sent. Then
// the program starts again on the same files: the shipment is there,
// closed, and the central server ends up with it once.

#include "journey/journey_support.h"

#include "domain/model/settings/connection_settings_model.h"
#include "domain/repository/wp_collections_repository.h"
#include "domain/enums/doc_statuses.h"
#include "ui/app_controller.h"
#include "ui/l18n/app_localization.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>

namespace vm::test {
namespace {

// The child's mode: the stand-in server of the parent it talks to.
constexpr char kServerVariable[] = "VELLMORA_JOURNEY_PARENT_SERVER";
// The child waits for this file in its folder before it closes the shipment.
const QString kGoFile = QStringLiteral("close-now");
// Set for the child when the parent's server is there at the close: the
// child says "closed" only once the close's send is answered and stored.
constexpr char kAwaitSendVariable[] = "VELLMORA_JOURNEY_AWAIT_SEND";

class KilledJourneyTest : public JourneyTest {
protected:
    void TearDown() override
    {
        JourneyTest::TearDown();
        if (!m_childFolder.isEmpty())
            QDir(m_childFolder).removeRecursively();
    }

    // Runs the weigher's part in a child process up to the close and kills
    // it there; the server is away at the close when `offlineAtClose`.
    void closeInAChildAndKillIt(bool offlineAtClose)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kServerVariable), server.domain());
        if (!offlineAtClose)
            environment.insert(QString::fromLatin1(kAwaitSendVariable), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=KilledJourneyTest.DISABLED_weigherClosesAShipmentAndWaits")});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray said;
        const auto saw = [&](const QByteArray &word) {
            said += child.readAll();
            return said.contains(QByteArray(QByteArray("journey: ") + word)) || child.state() == QProcess::NotRunning;
        };
        ASSERT_TRUE(waitFor([&] { return saw("weighed"); }, 90000)) << said.toStdString();
        ASSERT_EQ(child.state(), QProcess::Running) << said.toStdString();
        const qsizetype at = said.indexOf("journey: weighed ") + qsizetype(strlen("journey: weighed "));
        m_childFolder = QString::fromUtf8(said.mid(at, said.indexOf('\n', at) - at)).trimmed();
        if (offlineAtClose)
            server.stop();
        QFile go(QDir(m_childFolder).filePath(kGoFile));
        ASSERT_TRUE(go.open(QIODevice::WriteOnly));
        go.close();
        ASSERT_TRUE(waitFor([&] { return saw("closed"); }, 60000)) << said.toStdString();
        ASSERT_EQ(child.state(), QProcess::Running) << said.toStdString();
        // What the server holds at the kill is what the case says.
        EXPECT_EQ(serverRecords(QStringLiteral("get_outcome_list")), offlineAtClose ? 0 : 1);
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        if (offlineAtClose) {
            ASSERT_TRUE(server.resume());
        }
    }

    // The program starts again on the killed one's files.
    void restartOnTheChildsFiles()
    {
        env->settingsFolder = QDir(m_childFolder).filePath(QStringLiteral("settings"));
        const QString folder = m_childFolder;
        env->documentsFolder = [folder] { return QDir(folder).filePath(QStringLiteral("Documents")); };
        env->chooseFolder = [folder](const QString &) -> QCoro::Task<std::optional<QString>> {
            co_return QDir(folder).filePath(QStringLiteral("data"));
        };
        qputenv("HOME", m_childFolder.toUtf8());
        QDir::setCurrent(m_childFolder);
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ASSERT_NO_FATAL_FAILURE(signIn());
    }

    void checkTheShipmentIsClosedAndSentOnce()
    {
        // The weigher sends what waits, from the welcome screen.
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.sendDocsButton")));
        ASSERT_TRUE(waitWithTime([&] { return serverRecords(QStringLiteral("get_outcome_list")) > 0; }, 60000));
        // Nothing waits any more, and a further send and the scheduler's
        // runs carry the shipment no more: the server was given it once, as
        // one new document and never again.
        ASSERT_TRUE(waitWithTime([&] { return queueLine().endsWith(QStringLiteral(": 0")); })) << queueLine().toStdString();
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.sendDocsButton")));
        AppController &app = services.get<AppController>();
        for (int tick = 0; tick < 2; ++tick) {
            timers->advanceMs(AppController::kTickMs);
            ASSERT_TRUE(waitWithTime([&] { return !app.isTimerCallbackRunning(); }));
        }
        EXPECT_EQ(shipmentSends(), 1);
        EXPECT_EQ(serverRecords(QStringLiteral("get_outcome_list")), 1);
        EXPECT_EQ(received(QStringLiteral("create_outcome")).size(), 1);

        ASSERT_NO_FATAL_FAILURE(openOrder());
        ASSERT_TRUE(waitWithTime([&] { return rowCount(QStringLiteral("vm.docsOutcomeTable")) == 1; }));
        ASSERT_NO_FATAL_FAILURE(clickRow(QStringLiteral("vm.docsOutcomeTable"), 0));
        // Only a closed shipment offers its waybill.
        ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.outcomePrint")) != nullptr; }));
        auto *status = namedAs<vw::AppButton>(QStringLiteral("vm.statusName"));
        ASSERT_TRUE(status);
        EXPECT_EQ(status->setup().text, l10n::text(DocStatuses::closed.labelKey()));
        EXPECT_EQ(fieldText(QStringLiteral("vm.taraField")).remove(u' ').left(4), QStringLiteral("9120"));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.pageClose")));
        ASSERT_TRUE(waitWithTime([&] { return named(QStringLiteral("vm.docsOutcome")) != nullptr; }));
    }

    // The welcome screen's line of documents waiting to be sent.
    QString queueLine() const
    {
        auto *line = namedAs<QLabel>(QStringLiteral("vm.sendQueueLine"));
        return line ? line->text().trimmed() : QString();
    }

    // Every time the server was given the shipment, as a new one or a change.
    qsizetype shipmentSends() const
    {
        return received(QStringLiteral("create_outcome")).size() + received(QStringLiteral("update_outcome")).size();
    }

    QString m_childFolder;
};

TEST_F(KilledJourneyTest, killedRightAfterTheCloseAndSent_theRestartFindsItClosedAndSendsItNoMore)
{
    ASSERT_NO_FATAL_FAILURE(closeInAChildAndKillIt(false));
    ASSERT_NO_FATAL_FAILURE(restartOnTheChildsFiles());
    ASSERT_NO_FATAL_FAILURE(checkTheShipmentIsClosedAndSentOnce());
}

TEST_F(KilledJourneyTest, killedRightAfterAnOfflineClose_theRestartFindsItClosedAndSendsItOnce)
{
    ASSERT_NO_FATAL_FAILURE(closeInAChildAndKillIt(true));
    ASSERT_NO_FATAL_FAILURE(restartOnTheChildsFiles());
    snapshot(QStringLiteral("killed-01-after-restart"));
    ASSERT_NO_FATAL_FAILURE(checkTheShipmentIsClosedAndSentOnce());
}

// The child's part, run only by the tests above in a process of its own.
TEST_F(KilledJourneyTest, DISABLED_weigherClosesAShipmentAndWaits)
{
    const QString parent = qEnvironmentVariable(kServerVariable);
    ASSERT_FALSE(parent.isEmpty()) << "run by the killed-program journeys only";
    ConnectionSettingsModel::setBuiltInDomain(parent);
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(openOrder());
    ASSERT_NO_FATAL_FAILURE(newShipment());
    ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.bruttoScale"), QStringLiteral("vm.bruttoField"), 22480));
    ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.taraScale"), QStringLiteral("vm.taraField"), 9120));
    QTextStream(stdout) << "journey: weighed " << dirPath() << Qt::endl;
    ASSERT_TRUE(waitFor([&] { return QFile::exists(path(kGoFile)); }, 60000));
    ASSERT_NO_FATAL_FAILURE(closeShipment());
    if (qEnvironmentVariableIsSet(kAwaitSendVariable)) {
        ASSERT_TRUE(waitWithTime([&] {
            const QList<OutcomeModel> docs = repo().getDocOutcomeList();
            return docs.size() == 1 && docs.front().status == DocStatuses::closed && docs.front().serverId;
        }));
    }
    QTextStream(stdout) << "journey: closed" << Qt::endl;
    // The program runs on (its scheduler too) until the parent kills it; the
    // wait only bounds a child left alone.
    waitWithTime([] { return false; }, 60000);
}

} // namespace
} // namespace vm::test
