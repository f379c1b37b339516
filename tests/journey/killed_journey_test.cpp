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

// Set for the child when the parent's server is there at the close: the
// child says "closed" only once the close's send is answered and stored.
constexpr char kAwaitSendVariable[] = "VELLMORA_JOURNEY_AWAIT_SEND";

class KilledJourneyTest : public JourneyTest {
protected:
    // Runs the weigher's part in a child process up to the close and kills
    // it there; the server is away at the close when `offlineAtClose`.
    void closeInAChildAndKillIt(bool offlineAtClose)
    {
        ASSERT_NO_FATAL_FAILURE(runChildAndKillIt(
            QStringLiteral("KilledJourneyTest.DISABLED_weigherClosesAShipmentAndWaits"),
            [&] {
                if (offlineAtClose)
                    server.stop();
            },
            [](const QByteArray &said) { return said.contains("journey: closed"); },
            offlineAtClose ? QStringList() : QStringList{QString::fromLatin1(kAwaitSendVariable)}));
        // What the server holds at the kill is what the case says.
        EXPECT_EQ(serverRecords(QStringLiteral("get_outcome_list")), offlineAtClose ? 0 : 1);
        if (offlineAtClose) {
            ASSERT_TRUE(server.resume());
        }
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

// The server takes the posting of the closed shipment and the program is
// killed before its answer arrives. After the restart the weigher sends,
// downloads the documents and sends again: the server was given the shipment
// once and its posting once, and the journal shows it posted.
TEST_F(KilledJourneyTest, killedRightAfterThePostingLeft_theRestartLeavesItPostedOnce)
{
    const QString posting = QStringLiteral("introduce_doc");
    ASSERT_NO_FATAL_FAILURE(runChildAndKillItOnceTaken(QStringLiteral("KilledJourneyTest.DISABLED_weigherClosesAShipmentAndWaits"), posting));
    ASSERT_EQ(serverRecords(QStringLiteral("get_outcome_list")), 1);
    ASSERT_EQ(server.store().value(posting).size(), 1u);
    ASSERT_NO_FATAL_FAILURE(restartOnTheChildsFiles());

    ASSERT_NO_FATAL_FAILURE(sendDownloadAndSendAgain());
    ASSERT_TRUE(waitWithTime([&] { return queueLine().endsWith(QStringLiteral(": 0")); })) << queueLine().toStdString();

    EXPECT_EQ(shipmentSends(), 1);
    ASSERT_EQ(serverRecords(QStringLiteral("get_outcome_list")), 1);
    ASSERT_EQ(repo().getDocOutcomeList().size(), 1);
    const OutcomeModel shipment = repo().getDocOutcomeList().front();
    EXPECT_EQ(shipment.status, DocStatuses::closed);
    ASSERT_TRUE(shipment.serverId);
    const Json record = server.store().value(QStringLiteral("get_outcome_list")).front();
    EXPECT_EQ(record["_0"], *shipment.serverId);
    EXPECT_EQ(record["_23"], 1) << "posted";
    const Json postings = server.store().value(posting);
    ASSERT_EQ(postings.size(), 1u) << postings.dump();
    EXPECT_EQ(postings.front().at("doc_id"), *shipment.serverId);
    const std::optional<ModIntroduceModel> stored = repo().getModIntroduceFromDoc(shipment.id, IDocumentType::outcome);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->introduceDirection);
    EXPECT_TRUE(stored->sendingTimestamp);
    EXPECT_FALSE(stored->error);
    EXPECT_TRUE(repo().getSendingShortQueue().isEmpty());
    EXPECT_TRUE(repo().getSendingQueue().isEmpty());
}

// The child's part, run only by the tests above in a process of its own.
TEST_F(KilledJourneyTest, DISABLED_weigherClosesAShipmentAndWaits)
{
    ASSERT_NO_FATAL_FAILURE(childStartsOnTheParentsServer());
    ASSERT_NO_FATAL_FAILURE(openOrder());
    ASSERT_NO_FATAL_FAILURE(newShipment());
    ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.bruttoScale"), QStringLiteral("vm.bruttoField"), 22480));
    ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.taraScale"), QStringLiteral("vm.taraField"), 9120));
    ASSERT_NO_FATAL_FAILURE(childWeighedAndWaitsForTheGo());
    ASSERT_NO_FATAL_FAILURE(closeShipment());
    if (qEnvironmentVariableIsSet(kAwaitSendVariable)) {
        ASSERT_TRUE(waitWithTime([&] {
            const QList<OutcomeModel> docs = repo().getDocOutcomeList();
            return docs.size() == 1 && docs.front().status == DocStatuses::closed && docs.front().serverId;
        }));
    }
    QTextStream(stdout) << "journey: closed" << Qt::endl;
    childRunsUntilKilled();
}

} // namespace
} // namespace vm::test
