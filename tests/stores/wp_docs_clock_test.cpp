// What a document download makes of this computer's steady clock across
// starts of the computer, and of a stored reading it never wrote: a set-back
// it cannot measure misses no office change, and is said in the log.

#include "domain/enums/periodicity.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_store/wp_store.h"

#include "stores_test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace vm::test {
namespace {

class WpDocsClockTest : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        SignedInStoresTest::SetUp();
        if (HasFatalFailure())
            return;
        server.store().now = [this] { return clock.now().toQDateTime(); };
        server.store().listsSinceStartDate = true;
        // Incremental runs: the last full one was a minute ago.
        settings.m_global.docsBaseFullSyncTimestamp = clock.now().addSeconds(-60);
        settings.m_connection.docsBaseFullSyncPeriodicity = Periodicity::daily;
        runVoid(settingsStore->realoadSettings({.all = true}));
        ASSERT_NO_FATAL_FAILURE(signInAsAdministrator());
        const qint64 id = repo->addDocOutcome(closedShipment(80));
        ASSERT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
        shipment = id;
        serverId = *repo->getDocOutcome(id)->serverId;
    }

    bool download()
    {
        const bool ok = valueOf(run(store->docsBaseSynchronize()));
        EXPECT_TRUE(ok) << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
        return ok;
    }
    // The office changes the shipment on the server, on the server's clock now.
    void changedByTheOffice(const QString &ttn)
    {
        for (Json &record : server.store().value(QStringLiteral("get_outcome_list"))) {
            if (record["_0"] == serverId) {
                record["_43"] = ttn.toStdString();
                record["_"] = "U";
                record["_47"] = server.store().serverNow().toString(Qt::ISODate).toStdString();
            }
        }
    }
    // Whether the last request of the shipments' list asked the whole list.
    bool shipmentsAskedWhole() const
    {
        for (int i = int(server.requests().size()) - 1; i >= 0; --i) {
            const Json body = server.body(i);
            if (body.value("method", std::string()) == "get_outcome_list")
                return body.value("signfull", Json()) == 1 && body.value("start_date", Json()).is_null();
        }
        ADD_FAILURE() << "the shipments were not asked";
        return false;
    }
    QString logSince(qsizetype from) const { return store->admLog().mid(from).join(u'\n'); }
    void storedSteadyReading(std::optional<qint64> reading)
    {
        settings.m_global.docsBaseSyncSteadyUs = reading;
        runVoid(settingsStore->realoadSettings({.all = true}));
    }

    qint64 shipment = -1;
    qint64 serverId = -1;
};

// Both clocks set back together right after a download, the computer started
// again, and the next download later than the last one's end: neither clock
// tells of the set-back any more (the time of day went on from the last end,
// the steady clock counts from the new start), but the start of the computer
// stored with that end does. The first download of the new start asks each
// kind whole and says why, so the office's change made right after the
// set-back arrives; the download after it asks since a time again.
TEST_F(WpDocsClockTest, bothClocksSetBackThenTheComputerStartedAgain_theFirstDownloadOfTheNewStartAsksEachKindWhole)
{
    using std::chrono::seconds;
    int round = 0;
    for (const seconds back : {seconds(3), seconds(61), seconds(3600)}) {
        SCOPED_TRACE(testing::Message() << "set back " << back.count() << " s");
        const QString ttn = QStringLiteral("ТТН-%1").arg(++round);
        clock.advanceMs(600000);
        ASSERT_TRUE(download());
        clock.advanceMs(1000);
        clock.set(clock.now().addSeconds(-back.count()));
        changedByTheOffice(ttn);
        clock.setSteadyUs(30LL * 1000000);
        clock.advanceMs((back.count() + 600) * 1000);
        ASSERT_NO_FATAL_FAILURE(startStore());
        ASSERT_NO_FATAL_FAILURE(signInAsAdministrator());
        const qsizetype logBefore = store->admLog().size();
        ASSERT_TRUE(download());
        EXPECT_EQ(repo->getDocOutcome(shipment)->ttnNumber, ttn);
        EXPECT_TRUE(shipmentsAskedWhole());
        const QString log = logSince(logBefore);
        EXPECT_TRUE(log.contains(QString::fromUtf8("outcome: компьютер запущен заново после прошлой загрузки")))
            << qPrintable(log);
        EXPECT_TRUE(log.contains(QString::fromUtf8("документы запрошены полностью"))) << qPrintable(log);

        clock.advanceMs(600000);
        ASSERT_TRUE(download());
        EXPECT_FALSE(shipmentsAskedWhole()) << "the start is stored with the end: the next download asks since a time";
    }
}

// A stored steady reading the writer never writes (below zero, or above the
// steady clock now in the same start of the computer), also where this
// computer names no start of its own: it measures no set-back, and no sum of
// it is taken. The next download asks each kind whole once, names the value
// in the log and says of no set-back by it; its end stores a reading again,
// and the download after it asks since a time.
TEST_F(WpDocsClockTest, steadyReadingTheWriterNeverWrites_isAskedWholeOnceNamedAndWrittenAgain)
{
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    const struct {
        const char *what;
        qint64 reading;
        QByteArray boot;   // the start this computer names
    } cases[] = {
        {"the lowest value", kMin, "boot-1"},
        {"nine quintillion below zero", -9000000000000000000LL, "boot-1"},
        {"one below zero", -1, "boot-1"},
        {"above the steady clock now", 0, "boot-1"},   // replaced by the clock now + 1 h
        {"the highest value", kMax, "boot-1"},
        {"the lowest value, no start named", kMin, ""},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString ttn = QStringLiteral("ТТН-%1").arg(++round);
        clock.setBootId(c.boot);
        clock.advanceMs(600000);
        ASSERT_TRUE(download());
        const qint64 reading = c.reading == 0 ? clock.steadyUs() + 3600LL * 1000000 : c.reading;
        storedSteadyReading(reading);
        clock.advanceMs(1000);
        changedByTheOffice(ttn);
        clock.advanceMs(600000);
        const qsizetype logBefore = store->admLog().size();
        ASSERT_TRUE(download());
        EXPECT_EQ(repo->getDocOutcome(shipment)->ttnNumber, ttn);
        EXPECT_TRUE(shipmentsAskedWhole());
        const QString log = logSince(logBefore);
        EXPECT_TRUE(log.contains(QString::fromUtf8("outcome: показание монотонных часов прошлой загрузки не читается (")
                                 + QString::number(reading) + QString::fromUtf8(" мкс)")))
            << qPrintable(log);
        EXPECT_FALSE(log.contains(QString::fromUtf8("переведены назад на"))) << qPrintable(log);
        EXPECT_EQ(settings.m_global.docsBaseSyncSteadyUs, std::optional(clock.steadyUs()));

        const qsizetype secondLogBefore = store->admLog().size();
        clock.advanceMs(600000);
        ASSERT_TRUE(download());
        EXPECT_FALSE(shipmentsAskedWhole());
        EXPECT_FALSE(logSince(secondLogBefore).contains(QString::fromUtf8("не читается")));
    }
}

} // namespace
} // namespace vm::test
