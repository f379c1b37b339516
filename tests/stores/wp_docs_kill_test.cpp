// A download or a send cut off by the death of the process: the test runs
// it in a child process of this test program and kills it at the point that
// matters (the merge's transaction open, its rollback journal there; the
// create taken by the server, its answer not yet sent), then opens the file
// again.

#include "data/repository/collections/reference_rows_converter_impl.h"
#include "domain/store/wp_store/wp_docs_loader.h"
#include "domain/store/wp_store/wp_docs_sender.h"
#include "domain/store/wp_store/wp_store.h"

#include "stores_test_support.h"
#include "utils/json.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace vm::test {
namespace {

constexpr const char *kChildDatabase = "VELLMORA_KILLED_DOWNLOAD_DB";
constexpr int kShipments = 20000;

// The child: a full download of many shipments into the file it is given.
class KilledDownloadChild : public StoresTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty(kChildDatabase))
            GTEST_SKIP() << "the child of downloadKilledMidway_leavesEveryKindMergedOrAsItWas";
        StoresTest::SetUp();
        settings.m_global.dataBasePath = qEnvironmentVariable(kChildDatabase);
        repo = std::make_unique<WpCollectionsRepositorySqliteImpl>(settings, &clock);
        repo->init();
    }
};

TEST_F(KilledDownloadChild, downloads)
{
    server.store().seed(R"({"users": [{"login": "IVANOV", "pin": 42, "user_id": 1001}]})");
    settings.m_global.collectionsSyncTimestamp = clock.now();
    runVoid(settingsStore->realoadSettings({.all = true}));
    WeightZoneModel wp;
    wp.id = 12;
    repo->addWPoints({wp});
    persons->addPersonList({PersonModel{.id = 1, .userId = 1001, .login = QStringLiteral("ivanov"),
                                        .pin = QStringLiteral("42")}});
    ASSERT_TRUE(seedShipmentRecords(kShipments));
    WpStoreLinks links = storeLinks();
    auto store = std::make_shared<WpStore>(links);
    store->reloadAll();
    ASSERT_TRUE(valueOf(run(store->auth(QStringLiteral("ivanov"), QStringLiteral("42")))));
    // From here on the only writes to the file are the download's.
    QFile started(settings.global().dataBasePath + QStringLiteral(".downloading"));
    ASSERT_TRUE(started.open(QIODevice::WriteOnly));
    started.close();
    EXPECT_TRUE(valueOf(run(store->docsBaseSynchronize(true))));
}

// A journal whose header is written holds the pages the open transaction
// has already changed in the file itself: the point where a kill matters.
bool hotJournal(const QString &journal)
{
    static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
    QFile file(journal);
    return file.open(QIODevice::ReadOnly) && file.read(magic.size()) == magic;
}

class KilledDownloadTest : public TempDirTest {};

TEST_F(KilledDownloadTest, downloadKilledMidway_leavesEveryKindMergedOrAsItWas)
{
    const QString database = path(QStringLiteral("killed.sqlite"));
    const QString journal = database + QStringLiteral("-journal");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildDatabase), database);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=KilledDownloadChild.downloads")});
    ASSERT_TRUE(child.waitForStarted(10000));

    // The first write of the download is the shipments' merge: kill it once
    // its transaction has begun to change the file itself.
    const QString started = database + QStringLiteral(".downloading");
    QElapsedTimer waited;
    waited.start();
    bool midway = false;
    // The child first builds and downloads its many shipments; a slow or busy
    // machine (or a sanitizer build) needs well over a minute for that.
    constexpr qint64 kLimitMs = 240000;
    while (child.state() == QProcess::Running && waited.elapsed() < kLimitMs) {
        if (QFile::exists(started) && hotJournal(journal)) {
            midway = true;
            child.kill();
            break;
        }
        QThread::usleep(200);
    }
    const bool stillRunning = child.state() == QProcess::Running;
    if (stillRunning)
        child.kill();
    child.waitForFinished(10000);
    ASSERT_TRUE(midway) << (stillRunning ? "the download had not begun to merge after " : "the download ended before it could be killed, after ")
                        << waited.elapsed() << " ms: " << child.readAllStandardOutput().toStdString();

    MemorySettingsRepository settings;
    settings.m_global.dataBasePath = database;
    FakeClock clock;
    WpCollectionsRepositorySqliteImpl repo(settings, &clock);
    repo.init();
    // The file opens, its journal rolled back: no shipment half merged.
    const qsizetype shipments = repo.getDocOutcomeList().size();
    EXPECT_TRUE(shipments == 0 || shipments == kShipments) << shipments;
    auto integrity = db::SqliteConnection::open(database);
    EXPECT_EQ(std::get<QString>(integrity->scalar("PRAGMA integrity_check", {})), QStringLiteral("ok"));
    EXPECT_FALSE(QFile::exists(journal) && QFile(journal).size() > 0);
}

constexpr const char *kChildSendDatabase = "VELLMORA_KILLED_SEND_DB";
constexpr const char *kChildSendServer = "VELLMORA_KILLED_SEND_SERVER";
constexpr qint64 kKilledShipment = 77;

// The child: the weigher closes a shipment and its send starts, on the
// parent's file and the parent's server.
class KilledSendChild : public SignedInStoresTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty(kChildSendDatabase))
            GTEST_SKIP() << "the child of createOnTheWireWhenKilled_isOneDocumentAfterTheRestart";
        SignedInStoresTest::SetUp();
        store.reset();
        settings.m_global.dataBasePath = qEnvironmentVariable(kChildSendDatabase);
        repo = std::make_unique<WpCollectionsRepositorySqliteImpl>(settings, &clock);
        repo->init();
        connectTo(qEnvironmentVariable(kChildSendServer));
        startStore();
    }
};

TEST_F(KilledSendChild, sendsAShipment)
{
    repo->addDocOutcome(closedShipment(kKilledShipment));
    auto sending = start(store->docsShortSendingSynchronize());
    // The parent kills this process while the create is on the wire.
    const bool ended = QTest::qWaitFor([&] { return sending->done; }, 60000);
    ADD_FAILURE() << (ended ? "the send ended" : "the send went on for a minute") << " and the process was not killed";
}

// The child: the program's send of what waits, on the parent's file and server.
TEST_F(KilledSendChild, sendsWhatWaits)
{
    auto sending = start(store->docsShortSendingSynchronize());
    const bool ended = QTest::qWaitFor([&] { return sending->done; }, 60000);
    ADD_FAILURE() << (ended ? "the send ended" : "the send went on for a minute") << " and the process was not killed";
}

class KilledSendTest : public SignedInStoresTest {
protected:
    // The child runs `childTest` on this file and server; the server takes
    // the first request of `operation` and never answers it, and the child
    // is killed then. True once it was killed so.
    bool killTheChildOnceTaken(const QString &operation, const QString &childTest)
    {
        auto taken = std::make_shared<bool>(false);
        server.wrap(operation, [operation, taken](const Json &body, CentralServerStandIn &s,
                                                  const CentralServerStandIn::Handler &take,
                                                  const CentralServerStandIn::Responder &) {
            take(body, s);   // stored, never answered
            *taken = true;
            s.unwrap(operation);
        });
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildSendDatabase), settings.global().dataBasePath);
        env.insert(QString::fromLatin1(kChildSendServer), server.domain());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + childTest});
        if (!child.waitForStarted(10000)) {
            ADD_FAILURE() << "the child did not start";
            return false;
        }
        const bool killedOnTheWire = QTest::qWaitFor([&] { return *taken || child.state() != QProcess::Running; }, 120000);
        child.kill();
        child.waitForFinished(10000);
        server.unwrap(operation);
        EXPECT_TRUE(killedOnTheWire && *taken) << child.readAll().toStdString();
        return killedOnTheWire && *taken;
    }

    qsizetype shortQueue() { return repo->getSendingShortQueue().size(); }
    int serverShipments()
    {
        int count = 0;
        for (const Json &record : server.store().value(QStringLiteral("get_outcome_list")))
            count += record["_10"] == kKilledShipment ? 1 : 0;
        return count;
    }
};

// The server takes the create of a shipment; the program is killed before
// the answer arrives (no time-out, no error written). After the restart the
// send knows the create may be on the server: the download links the
// shipment to the server's record and the send goes as an update. One
// document here and one on the server.
TEST_F(KilledSendTest, createOnTheWireWhenKilled_isOneDocumentAfterTheRestart)
{
    bool taken = false;
    server.wrap(QStringLiteral("create_outcome"),
                [&taken](const Json &body, CentralServerStandIn &s, const CentralServerStandIn::Handler &take,
                         const CentralServerStandIn::Responder &) {
                    take(body, s);   // stored, never answered
                    taken = true;
                    s.unwrap(QStringLiteral("create_outcome"));
                });
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildSendDatabase), settings.global().dataBasePath);
    env.insert(QString::fromLatin1(kChildSendServer), server.domain());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=KilledSendChild.sendsAShipment")});
    ASSERT_TRUE(child.waitForStarted(10000));
    const bool killedOnTheWire = QTest::qWaitFor([&] { return taken || child.state() != QProcess::Running; }, 120000);
    child.kill();
    child.waitForFinished(10000);
    ASSERT_TRUE(killedOnTheWire && taken) << child.readAll().toStdString();
    ASSERT_EQ(serverShipments(), 1);

    // The program starts again on the same file.
    startStore();
    const QList<OutcomeModel> locals = repo->getDocOutcomeList();
    ASSERT_EQ(locals.size(), 1);
    ASSERT_FALSE(locals[0].serverId);
    EXPECT_FALSE(locals[0].error);
    // Under way when the program ended, with the shipment as the request carried it.
    const QList<SendingAttemptModel> attempts = repo->getSendingAttempts(IDocumentType::outcome);
    ASSERT_EQ(attempts.size(), 1);
    EXPECT_EQ(attempts[0].docLocalId, locals[0].id);
    EXPECT_FALSE(attempts[0].endTimestamp);
    ASSERT_EQ(attempts[0].bodies.size(), 1);
    EXPECT_EQ(OutcomeModel::fromJson(jsonFromText(attempts[0].bodies[0])).docNum, locals[0].docNum);

    EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
        << qPrintable(errDescription(store->docsSender().exception()));
    ASSERT_EQ(repo->getDocOutcomeList().size(), 1);
    const std::optional<qint64> serverId = repo->getDocOutcome(locals[0].id)->serverId;
    ASSERT_TRUE(serverId);
    EXPECT_EQ(serverShipments(), 1);
    EXPECT_EQ(server.store().value(QStringLiteral("get_outcome_list")).back()["_0"], *serverId);
    EXPECT_EQ(operations().count(QStringLiteral("create_outcome")), 1);
    EXPECT_TRUE(repo->getSendingShortQueue().isEmpty());
    EXPECT_TRUE(repo->getSendingQueue().isEmpty());
    EXPECT_TRUE(repo->getSendingAttempts(IDocumentType::outcome).isEmpty());
}

// The server takes a change made to documents it has (a posting, a
// withdrawal, a deletion, a link of a receipt or a movement to a driver
// registry) and the program is killed before the answer arrives. After the
// restart a send, a download and a send again: the server took the change
// once, the documents here are as the weigher left them, nothing waits.
TEST_F(KilledSendTest, changeOnTheWireWhenKilled_reachesTheServerOnceAfterTheRestart)
{
    const auto send = [this] {
        EXPECT_TRUE(valueOf(run(store->docsShortSendingSynchronize())))
            << qPrintable(errDescription(store->docsSender().exception()));
    };
    const auto serverRecord = [this](const char *list, qint64 serverId) -> Json {
        for (const Json &record : server.store().value(QString::fromLatin1(list))) {
            if (record.value("_0", Json()) == serverId)
                return record;
        }
        return Json();
    };
    const auto takenFor = [this](const char *operation, const char *idKey, qint64 serverId) {
        std::vector<int> taken;
        for (const Json &body : server.store().value(QString::fromLatin1(operation))) {
            if (body.value(idKey, Json()) == serverId)
                taken.push_back(body.value("direction", Json(-1)).get<int>());
        }
        return taken;
    };
    // A driver registry of this point, on the server.
    const auto sentRegistry = [&, this](qint64 number) {
        DreestrModel m = closedDriverRegistry(number);
        const qint64 id = repo->addDocDreestr(m);
        send();
        return id;
    };
    const auto post = [this](qint64 shipment, bool direction) {
        repo->addModIntroduce(ModIntroduceModel{.docType = IDocumentType::outcome,
                                                .docLocalId = shipment,
                                                .introduceDirection = direction,
                                                .createTimestamp = clock.now()});
    };

    struct Case {
        const char *what;
        const char *operation;
        // Makes the documents and the change that waits; gives what the checks need.
        std::function<std::pair<qint64, qint64>()> prepare;   // (local id, registry's local id or -1)
        std::function<void(qint64 id, qint64 registryId)> check;
    };
    qint64 number = 300;
    const Case cases[] = {
        {"a posting", "introduce_doc",
         [&] {
             const qint64 id = repo->addDocOutcome(closedShipment(++number));
             send();
             post(id, true);
             return std::pair(id, qint64(-1));
         },
         [&](qint64 id, qint64) {
             const qint64 serverId = *repo->getDocOutcome(id)->serverId;
             EXPECT_EQ(takenFor("introduce_doc", "doc_id", serverId), std::vector<int>{1});
             EXPECT_EQ(serverRecord("get_outcome_list", serverId).value("_23", Json()), 1);
             const std::optional<ModIntroduceModel> posting = repo->getModIntroduceFromDoc(id, IDocumentType::outcome);
             ASSERT_TRUE(posting);
             EXPECT_TRUE(posting->introduceDirection);
             EXPECT_TRUE(posting->sendingTimestamp);
             EXPECT_FALSE(posting->error);
         }},
        {"a withdrawal", "introduce_doc",
         [&] {
             const qint64 id = repo->addDocOutcome(closedShipment(++number));
             post(id, true);
             send();
             post(id, false);
             return std::pair(id, qint64(-1));
         },
         [&](qint64 id, qint64) {
             const qint64 serverId = *repo->getDocOutcome(id)->serverId;
             EXPECT_EQ(takenFor("introduce_doc", "doc_id", serverId), (std::vector<int>{1, 0}));
             EXPECT_NE(serverRecord("get_outcome_list", serverId).value("_23", Json()), 1);
             const std::optional<ModIntroduceModel> posting = repo->getModIntroduceFromDoc(id, IDocumentType::outcome);
             EXPECT_FALSE(posting && posting->introduceDirection);
         }},
        {"a deletion", "delete_doc",
         [&] {
             const qint64 id = repo->addDocOutcome(closedShipment(++number));
             send();
             const qint64 serverId = *repo->getDocOutcome(id)->serverId;
             repo->removeDocOutcomeList(QList<qint64>{id});
             return std::pair(serverId, qint64(-1));
         },
         [&](qint64 serverId, qint64) {
             EXPECT_EQ(takenFor("delete_doc", "doc_id", serverId).size(), 1u);
             EXPECT_EQ(serverRecord("get_outcome_list", serverId).value("_", Json()), "D");
             EXPECT_FALSE(repo->getDocOutcomeFromServerId(serverId));
         }},
        {"a receipt's link", "link_prdincome_to_reestr",
         [&] {
             const qint64 registryId = sentRegistry(++number);
             ProdIncomeModel m = closedReceipt(++number);
             m.id = repo->addDocProdIncome(m);
             repo->updateDocProdIncome(m, true);
             send();
             ModProdIncomeSetDreestrModel link;
             link.docLocalId = m.id;
             link.dreestrLocalId = registryId;
             link.createTimestamp = clock.now();
             repo->addModProdIncomeSetDreestr(link);
             return std::pair(m.id, registryId);
         },
         [&](qint64 id, qint64 registryId) {
             const qint64 serverId = *repo->getDocProdIncome(id)->serverId;
             const qint64 registryServerId = *repo->getDocDreestr(registryId)->serverId;
             EXPECT_EQ(takenFor("link_prdincome_to_reestr", "prodincome_id", serverId).size(), 1u);
             EXPECT_EQ(serverRecord("get_prod_income_list", serverId).value("_32", Json()), registryServerId);
             EXPECT_TRUE(repo->getModProdIncomeSetDreestrList().isEmpty());
         }},
        {"a movement's link", "link_inmove_to_reestr",
         [&] {
             const qint64 registryId = sentRegistry(++number);
             const qint64 id = repo->addDocInmove(closedMovement(++number));
             send();
             ModInmoveSetDreestrModel link;
             link.docLocalId = id;
             link.dreestrLocalId = registryId;
             link.createTimestamp = clock.now();
             repo->addModInmoveSetDreestr(link);
             return std::pair(id, registryId);
         },
         [&](qint64 id, qint64 registryId) {
             const qint64 serverId = *repo->getDocInmove(id)->serverId;
             const qint64 registryServerId = *repo->getDocDreestr(registryId)->serverId;
             EXPECT_EQ(takenFor("link_inmove_to_reestr", "inmove_id", serverId).size(), 1u);
             EXPECT_EQ(serverRecord("get_inmove_list", serverId).value("_32", Json()), registryServerId);
             EXPECT_TRUE(repo->getModInmoveSetDreestrList().isEmpty());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto [id, registryId] = c.prepare();
        if (HasFatalFailure())
            return;
        ASSERT_GT(shortQueue(), 0) << "the change waits";
        store.reset();
        ASSERT_TRUE(killTheChildOnceTaken(QString::fromLatin1(c.operation),
                                          QStringLiteral("KilledSendChild.sendsWhatWaits")));

        // The program starts again on the same file: a send, a download, a send.
        startStore();
        clock.advanceMs(1000);
        send();
        clock.advanceMs(1000);
        ASSERT_TRUE(valueOf(run(store->docsBaseSynchronize(true))))
            << qPrintable(errDescription(store->docsLoader().docBaseSyncException()));
        clock.advanceMs(1000);
        send();
        c.check(id, registryId);
        EXPECT_EQ(shortQueue(), 0);
        EXPECT_EQ(repo->getSendingQueue().size(), 0);
    }
}

} // namespace
} // namespace vm::test
