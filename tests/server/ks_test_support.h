#pragma once

#include "data/repository/ks/ks_repository_rest_api_impl.h"
#include "data/source/remote/network/ks/ks_http_client.h"
#include "domain/repository/token_repository.h"
#include "indicator/coro_outcome.h"
#include "ks_server/central_server_stand_in.h"
#include "utils/http_error.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <chrono>

namespace vm::test {

using namespace std::chrono_literals;

// Waits, within `limitMs`, until the client's exchanges have ended, and those
// their callers started next: an exchange still running when its client goes
// never ends, and its callers' frames are left behind.
inline void finishExchanges(const KsHttpClient &client, int limitMs = 10000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    do {
        static_cast<void>(QTest::qWaitFor([&client] { return client.exchangesInFlight() == 0; }, limitMs));
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    } while (client.exchangesInFlight() > 0 && !elapsed.hasExpired(limitMs));
}

// A token repository in memory.
class MemoryTokenRepository final : public TokenRepository {
public:
    const QString &token() const override { return value; }
    bool setToken(const QString &token) override
    {
        value = token;
        ++writes;
        return true;
    }
    QString value;
    int writes = 0;
};

// The stand-in server, a client pointed at it and the repository over that
// client. Time-outs are short so that a test of one never waits long.
class KsServerTest : public ::testing::Test {
protected:
    KsServerTest() { server.acceptToken(QStringLiteral("session-token")); }

    void SetUp() override
    {
        token->value = QStringLiteral("session-token");
        makeClient();
    }

    // A network manager's connections run on a thread of Qt's own that the
    // manager stops but does not wait to see exit; OpenSSL frees that thread's
    // state (random generators, error queue) only once it has. Without this
    // wait a test that ends right after a TLS exchange can end the process
    // first, and the leak check reports that state.
    void TearDown() override
    {
        repository.reset();
        client.reset();
        // Best effort: a thread still running after the wait only costs the leak check.
        static_cast<void>(QTest::qWaitFor([] { return !networkThreadRunning(); }, 5000));
    }

    static bool networkThreadRunning()
    {
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile name(tasks.filePath(task + QStringLiteral("/comm")));
            if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith("QNetworkAccess"))
                return true;
        }
        return false;
    }

    // `timers`: the exchanges' deadlines; none: Qt's own.
    void makeClient(std::shared_ptr<TimerFactory> timers = {})
    {
        KsRequestContext context;
        context.token = [this] { return token->value; };
        context.commonFields = [this] { return common; };
        context.debugMode = [this] { return debugMode; };
        context.debugSink = [this](const KsDebugRecord &record) { debugRecords.push_back(record); };
        options.domain = server.domain();
        client = std::make_shared<KsHttpClient>(options, context, std::move(timers));
        repository = std::make_shared<KsRepositoryRestApiImpl>(client, token);
    }

    // Runs the task to its end (a failure is kept, not thrown).
    template <typename T>
    std::shared_ptr<Outcome<T>> run(QCoro::Task<T> task)
    {
        auto outcome = start(std::move(task));
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, 10000)) << "the task did not finish";
        return outcome;
    }
    std::shared_ptr<Outcome<bool>> runVoid(QCoro::Task<> task)
    {
        auto outcome = startVoid(std::move(task));
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->done; }, 10000)) << "the task did not finish";
        return outcome;
    }

    // The HTTP failure a task ended with; fails the test for any other end.
    template <typename T>
    std::optional<HttpError> httpFailure(const std::shared_ptr<Outcome<T>> &outcome)
    {
        if (!outcome->failure) {
            ADD_FAILURE() << "the task succeeded";
            return std::nullopt;
        }
        try {
            std::rethrow_exception(outcome->failure);
        } catch (const HttpException &e) {
            return e.error();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "not an HTTP failure: " << e.what();
        }
        return std::nullopt;
    }

    template <typename T>
    static QString failureText(const std::shared_ptr<Outcome<T>> &outcome)
    {
        return outcome->failure ? errDescription(outcome->failure) : QString();
    }

    CentralServerStandIn server;
    std::shared_ptr<MemoryTokenRepository> token = std::make_shared<MemoryTokenRepository>();
    KsCommonFields common{QStringLiteral("0.10.24+124"), 7, 3, 12, QStringLiteral("Linux: 4C4C4544"),
                          QStringLiteral("weigher-pc"),  2};
    bool debugMode = false;
    std::vector<KsDebugRecord> debugRecords;
    KsHttpClientOptions options{QString(), 2000ms, 2000ms, 5000ms, false};
    std::shared_ptr<KsHttpClient> client;
    std::shared_ptr<KsRepositoryRestApiImpl> repository;
};

}   // namespace vm::test
