// The central server goes away while a shipment is being weighed: the
// weigher finishes and closes it all the same, the program keeps it and
// says that sending failed, and once the server is back the shipment
// reaches it once.

#include "journey/journey_support.h"

#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/app_controller.h"
#include "ui/l18n/app_localization.h"
#include "ui/widget/app_wshift_alert.h"
#include "utils/date_format.h"

#include <QLabel>

namespace vm::test {
namespace {

class OfflineJourneyTest : public JourneyTest {
protected:
    // The welcome screen's line of documents waiting to be sent.
    QString queueLine() const
    {
        auto *line = namedAs<QLabel>(QStringLiteral("vm.sendQueueLine"));
        return line ? line->text().trimmed() : QString();
    }
    // The welcome screen's status line of document sending.
    QString sendStatus() const
    {
        auto *line = namedAs<SyncWidget>(QStringLiteral("vm.sendDocsStatus"));
        return line && line->indicator() ? line->indicator()->text() : QString();
    }
    // The welcome screen's status line of the documents' download.
    QString downloadStatus() const
    {
        auto *line = namedAs<SyncWidget>(QStringLiteral("vm.docsDownloadStatus"));
        return line && line->indicator() ? line->indicator()->text() : QString();
    }
    // The welcome screen's list of records needing attention has loaded:
    // its table says which rows it shows.
    bool attentionListLoaded() const { return windowShows(QStringLiteral("Показано с ")); }
};

TEST_F(OfflineJourneyTest, theServerGoesAwayMidShipment_theShipmentIsKeptAndSentOnceWhenItReturns)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(openOrder());
    ASSERT_NO_FATAL_FAILURE(newShipment());
    ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.bruttoScale"), QStringLiteral("vm.bruttoField"), 23150));

    server.stop();
    ASSERT_NO_FATAL_FAILURE(weigh(QStringLiteral("vm.taraScale"), QStringLiteral("vm.taraField"), 8870));
    ASSERT_NO_FATAL_FAILURE(closeShipment());
    // Kept: the journal lists the closed shipment.
    ASSERT_TRUE(waitWithTime([&] { return rowCount(QStringLiteral("vm.docsOutcomeTable")) == 1; }));
    snapshot(QStringLiteral("offline-01-closed-while-offline"));

    // The welcome screen shows it waiting to be sent; nothing reached the server.
    ASSERT_NO_FATAL_FAILURE(openSection(QStringLiteral("main")));
    // (the shipment, and its posting choice beside it)
    ASSERT_TRUE(waitWithTime([&] { return queueLine().section(u':', -1).trimmed().toInt() > 0; }))
        << queueLine().toStdString();
    // The send after the close could not even sign in: the sending line says so.
    ASSERT_TRUE(waitWithTime([&] { return sendStatus().startsWith(QStringLiteral("Ошибка синхронизации!")); }))
        << sendStatus().toStdString();
    snapshot(QStringLiteral("offline-02-waiting-to-be-sent"));
    ASSERT_TRUE(waitWithTime([&] { return attentionListLoaded(); }));
    readmePicture(QStringLiteral("day-7-waiting-to-be-sent"));
    EXPECT_EQ(serverRecords(QStringLiteral("get_outcome_list")), 0);

    // The server returns; the weigher asks for the send: the shipment goes, once.
    ASSERT_TRUE(server.resume());
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.sendDocsButton")));
    ASSERT_TRUE(waitWithTime([&] { return serverRecords(QStringLiteral("get_outcome_list")) > 0; }, 60000));
    ASSERT_TRUE(waitWithTime([&] { return queueLine().endsWith(QStringLiteral(": 0")); })) << queueLine().toStdString();
    ASSERT_TRUE(waitWithTime([&] { return sendStatus().startsWith(QStringLiteral("Синхронизировано: ")); }))
        << sendStatus().toStdString();
    // A further send and the scheduler's runs carry the shipment no more: the
    // server was given it once, as one new document and never again. (A
    // create the server refused for a changed session, and that went once
    // more after the sign-in, was not given: the server's records tell.)
    const auto shipmentSends = [&] {
        return received(QStringLiteral("create_outcome")).size() + received(QStringLiteral("update_outcome")).size();
    };
    const qsizetype sendsOfTheReturn = shipmentSends();
    const QList<Json> creates = received(QStringLiteral("create_outcome"));
    ASSERT_FALSE(creates.isEmpty());
    for (const Json &create : creates)
        EXPECT_EQ(create, creates.front()) << "only the same create went once more";
    EXPECT_EQ(received(QStringLiteral("update_outcome")).size(), 0);
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.sendDocsButton")));
    AppController &app = services.get<AppController>();
    for (int tick = 0; tick < 2; ++tick) {
        timers->advanceMs(AppController::kTickMs);
        ASSERT_TRUE(waitWithTime([&] { return !app.isTimerCallbackRunning(); }));
    }
    // The button's send may still run past the ticks: what is counted and
    // shot is the screen once every send has ended and its notice is gone.
    WpStore &store = services.get<WpStore>();
    ASSERT_NO_FATAL_FAILURE(waitForTheSendToEnd());
    ASSERT_TRUE(waitWithTime([&] {
        return !store.isDocsSyncBusy() && !app.isTimerCallbackRunning() && !app.openNotice().has_value();
    }));
    ASSERT_TRUE(waitWithTime([&] { return sendStatus().startsWith(QStringLiteral("Синхронизировано: ")); }))
        << sendStatus().toStdString();
    EXPECT_EQ(shipmentSends(), sendsOfTheReturn);
    EXPECT_EQ(serverRecords(QStringLiteral("get_outcome_list")), 1);
    const Json stored = server.store().value(QStringLiteral("get_outcome_list")).at(0);
    EXPECT_DOUBLE_EQ(stored.at("_24").get<double>(), 23150);
    EXPECT_DOUBLE_EQ(stored.at("_26").get<double>(), 8870);
    snapshot(QStringLiteral("offline-03-sent-after-return"));
    ASSERT_TRUE(waitWithTime([&] { return attentionListLoaded(); }));
    readmePicture(QStringLiteral("day-8-sent-after-return"));
}

// The welcome screen after a restart shows the runs before it as they
// ended: a download that failed still reads "Ошибка синхронизации!" and names
// the kinds it did not receive, and the sending row keeps the end of the last
// send, a page's own short send included, not the older end of the last
// long-term one.
TEST_F(OfflineJourneyTest, afterARestart_theWelcomeRowsShowTheLastRunsAsTheyEnded)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(openSection(QStringLiteral("main")));
    WpStore &store = services.get<WpStore>();
    ASSERT_TRUE(waitWithTime([&] { return !store.isDocsSyncBusy(); }));
    // The weigher's send from the welcome screen, then, later, a page's own.
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.sendDocsButton")));
    ASSERT_TRUE(waitWithTime([&] { return !store.isDocsSyncBusy() && store.docsSender().lastRunEnd(); }));
    day->advanceMs(20 * 60 * 1000);
    auto pageSend = startVoid([](WpStore &s) -> QCoro::Task<> { co_await s.docsShortSendingSynchronize(); }(store));
    ASSERT_TRUE(waitWithTime([&] { return pageSend->done; }));
    const QString sent = QStringLiteral("Синхронизировано: ") + kDateTimeFormatter.format(day->now());
    ASSERT_TRUE(waitWithTime([&] { return sendStatus() == sent; })) << sendStatus().toStdString();

    // The download fails on one of its lists: the row names the kind not
    // received and keeps the time of the last download that received all.
    const std::optional<DateTime> whole = store.docsLoader().docsBaseSyncTimestamp();
    ASSERT_TRUE(whole);
    ASSERT_NE(*whole, day->now());
    server.on(QStringLiteral("get_prod_income_list"), [](const Json &, CentralServerStandIn &) {
        return StandInReply::failure(500, -20100, QStringLiteral("Сбой списка"));
    });
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("vm.docsDownloadButton")));
    ASSERT_TRUE(waitWithTime([&] {
        return !store.docsLoader().isRunning() && downloadStatus().startsWith(QStringLiteral("Ошибка синхронизации!"));
    })) << downloadStatus().toStdString();
    const QString wholeTime = QStringLiteral("Синхронизировано: ") + kDateTimeFormatter.format(*whole);
    EXPECT_EQ(downloadStatus(),
              QStringLiteral("Ошибка синхронизации!\tНе получены: Приходы с подработки. ") + wholeTime);
    snapshot(QStringLiteral("offline-05-download-failed"));

    // After a restart the row is the same: the failure, the kind not
    // received and the time.
    ASSERT_NO_FATAL_FAILURE(restartProgram());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(openSection(QStringLiteral("main")));
    ASSERT_TRUE(waitWithTime([&] { return !downloadStatus().isEmpty(); }));
    EXPECT_EQ(downloadStatus(), QStringLiteral("Ошибка синхронизации!\tНе получены: Приходы с подработки. ") + wholeTime)
        << "a failed download is never shown as success, and still names what it did not receive";
    EXPECT_EQ(sendStatus(), sent) << "the send row keeps the last send's end";
    snapshot(QStringLiteral("offline-06-after-restart"));
}

} // namespace
} // namespace vm::test
