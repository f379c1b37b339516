#include "ks_test_support.h"
#include "log_capture.h"

#include "utils/json.h"

#include "domain/model/settings/connection_settings_model.h"
#include "memory_settings_repository.h"

#include <QTcpServer>

namespace vm::test {
namespace {

// Shared by the handlers and by the test that compares the received body with it.
Json echoHandlerAnswer()
{
    return Json::parse(R"({"ids": [1]})");
}

class KsHttpClientTest : public KsServerTest {
protected:
    // The base class prepares the server first; the handler is then added to it for every test of
    // this fixture.
    void SetUp() override
    {
        KsServerTest::SetUp();
        server.on(QStringLiteral("echo"),
                  [](const Json &, CentralServerStandIn &) { return StandInReply::json(echoHandlerAnswer()); });
    }

    // Runs the request to its end and returns the outcome. The default effect lets the client send
    // again after an early close, so a test that expects a single request with it also shows that
    // its failure does not trigger that repeat.
    std::shared_ptr<Outcome<HttpResponse>> post(const char *body,
                                                KsRequestEffect effect = KsRequestEffect::changesNothing)
    {
        return run(client->post(Json::parse(body), effect));
    }
};

TEST_F(KsHttpClientTest, everyBody_getsTheCommonMembers_andTheTokenHeader)
{
    auto outcome = post(R"({"method": "echo", "signfull": 1, "start_date": null})");
    ASSERT_TRUE(outcome->value) << qPrintable(failureText(outcome));
    ASSERT_EQ(server.requests().size(), 1);
    const ReceivedRequest &request = server.requests().first();
    EXPECT_EQ(request.httpMethod, "POST");
    EXPECT_EQ(request.path, "/ords/menthara/zsk/v1/");
    EXPECT_EQ(request.headers.value("token"), "session-token");
    EXPECT_EQ(request.headers.value("content-type"), "application/json; charset=utf-8");
    // Comparing the dumped text fixes the order too: the body's own members first, then the common
    // ones. It also shows that a null member is sent and not dropped.
    EXPECT_EQ(server.body().dump(),
              R"({"method":"echo","signfull":1,"start_date":null,"app_ver":"0.10.24+124","user_id":7,"zsk_id":3,)"
              R"("wp_id":12,"device_id":"Linux: 4C4C4544","s_device_info":"weigher-pc","s_preset_num":2})");
}

TEST_F(KsHttpClientTest, commonMembers_followTheirAddAndReplaceRules)
{
    // `body` is what the caller passes and `sent` the exact text expected after the common members
    // are merged in.
    struct Case {
        const char *name;
        KsCommonFields common;
        const char *body;
        const char *sent;
    };
    // For user, site and weighing point -1 means not configured, while 0 is a real id; the preset
    // number is sent even as -1. A member the body already has counts as present even when null,
    // so `"user_id":null` survives a configured 7. A replaced weighing point keeps its place: 99
    // becomes 12 ahead of `app_ver`.
    const Case cases[] = {
        {"ids not configured are left out; device fields empty, preset -1",
         {QStringLiteral("0.10.24+124"), -1, -1, -1, {}, {}, -1},
         R"({"method":"echo"})",
         R"({"method":"echo","app_ver":"0.10.24+124","device_id":"","s_device_info":"","s_preset_num":-1})"},
        {"zero counts as configured",
         {QStringLiteral("0.10.24+124"), 0, 0, 0, {}, {}, 0},
         R"({"method":"echo"})",
         R"({"method":"echo","app_ver":"0.10.24+124","user_id":0,"zsk_id":0,"wp_id":0,"device_id":"","s_device_info":"","s_preset_num":0})"},
        {"the body's own user and site stay; its weighing point is replaced",
         {QStringLiteral("0.10.24+124"), 7, 3, 12, {}, {}, 1},
         R"({"method":"echo","zsk_id":55,"user_id":null,"wp_id":99})",
         R"({"method":"echo","zsk_id":55,"user_id":null,"wp_id":12,"app_ver":"0.10.24+124","device_id":"","s_device_info":"","s_preset_num":1})"},
        {"no weighing point configured: the body's stays",
         {QStringLiteral("0.10.24+124"), -1, -1, -1, {}, {}, 1},
         R"({"method":"echo","wp_id":99})",
         R"({"method":"echo","wp_id":99,"app_ver":"0.10.24+124","device_id":"","s_device_info":"","s_preset_num":1})"},
    };
    for (const Case &c : cases) {
        // The client is not built again, so the rows also depend on it reading the common fields
        // at each call.
        common = c.common;
        EXPECT_EQ(client->withCommonFields(Json::parse(c.body)).dump(), c.sent) << c.name;
    }
}

TEST_F(KsHttpClientTest, tokenIsReadForEachRequest)
{
    server.acceptToken(std::nullopt);
    token->value = QStringLiteral("first");
    post(R"({"method":"echo"})");
    token->value = QString();
    post(R"({"method":"echo"})");
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].headers.value("token"), "first");
    EXPECT_EQ(server.requests()[1].headers.value("token"), "");
}

TEST_F(KsHttpClientTest, changedServerAddress_countsFromTheNextRequest)
{
    CentralServerStandIn other;
    // The second server takes the same token and answers the same method, so the address is the
    // only difference between the two posts.
    other.acceptToken(QStringLiteral("session-token"));
    other.on(QStringLiteral("echo"), [](const Json &, CentralServerStandIn &) { return StandInReply::json(echoHandlerAnswer()); });
    auto settings = std::make_shared<MemorySettingsRepository>();
    settings->m_connection.domain = server.domain();
    KsRequestContext context = KsRequestContext::fromRepositories(token, settings, nullptr);
    context.debugSink = [](const KsDebugRecord &) {};
    // Built with the first address, as at start-up.
    client = std::make_shared<KsHttpClient>(KsHttpClientOptions::fromSettings(settings->connection()), context);
    ASSERT_TRUE(post(R"({"method":"echo"})")->value);
    ASSERT_EQ(server.requests().size(), 1);

    // Only the stored setting changes; the client and its options stay as built. The second
    // request must therefore take its address from the settings, and the first server's count
    // stays at 1.
    settings->m_connection.domain = other.domain();
    ASSERT_TRUE(post(R"({"method":"echo"})")->value);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(other.requests().size(), 1);
}

TEST_F(KsHttpClientTest, serverFailures_mapToTheRussianTexts_andKeepTheServerCode)
{
    struct Case {
        int status;
        std::optional<qint64> code;
        std::optional<QString> message;
        QString text;
    };
    // With the authorisation code the server's own "bad pin" gives way to a fixed text, while the
    // 403 passes its message through. Without a code the 500 prints "null", and the 404 has a text
    // with the status alone.
    const Case cases[] = {
        {401, CentralServerStandIn::kAuthErrorCode, QStringLiteral("bad pin"),
         QStringLiteral("Ошибка сервера [Статус: 401, код ошибки: -20002] : Ошибка авторизации.")},
        {403, 12, QStringLiteral("Документ закрыт"),
         QStringLiteral("Ошибка сервера [Статус: 403, код ошибки: 12] : Документ закрыт")},
        {500, std::nullopt, std::nullopt, QStringLiteral("Внутренняя ошибка сервера [Статус: 500, код ошибки: null].")},
        {404, std::nullopt, std::nullopt, QStringLiteral("Ошибка отправки данных [Статус: 404]")},
    };
    for (const Case &c : cases) {
        server.failNext(c.status, c.code, c.message);
        auto outcome = post(R"({"method":"echo"})");
        const auto error = httpFailure(outcome);
        ASSERT_TRUE(error) << c.status;
        EXPECT_EQ(error->kind(), HttpErrorKind::BadResponse);
        EXPECT_EQ(errDescription(outcome->failure), c.text);
        // The code is compared as an optional, so an answer without one must give nothing rather
        // than 0.
        EXPECT_EQ(error->serverErrorCode(), c.code);
    }
}

TEST_F(KsHttpClientTest, wrongToken_isTheAuthorisationFailure)
{
    token->value = QStringLiteral("stale");
    auto outcome = post(R"({"method":"echo"})");
    const auto error = httpFailure(outcome);
    ASSERT_TRUE(error);
    // The check is made on the HTTP error and on the outcome's general failure, as callers may
    // hold either.
    EXPECT_TRUE(isServerAuthorizationFailure(*error));
    EXPECT_TRUE(isServerAuthorizationFailure(outcome->failure));

    // The token is still the stale one, but the prepared 403 answers this request in place of the
    // token's refusal. A refusal for lack of rights must not look like a lost session.
    server.failNext(403, 17, QStringLiteral("Нет прав"));
    auto other = post(R"({"method":"echo"})");
    EXPECT_FALSE(isServerAuthorizationFailure(other->failure));
}

TEST_F(KsHttpClientTest, refusedSession_signsInAgainOnceAndTheRequestGoesOnceMore)
{
    // One row describes the server's token, what the renewal does and how many renewals and
    // requests must follow.
    struct Case {
        const char *what;
        const char *body;
        const char *serverToken;   // the token the server takes now
        bool signsIn;              // the renewal succeeds...
        const char *renewedToken;  // ...and leaves this token in the repository
        std::optional<int> failNextStatus;
        int expectedRenewals;
        int expectedRequests;
        bool succeeds;
    };
    // In the first row "session-token" is refused, the renewal stores "renewed" and the second
    // request passes: 1 renewal, 2 requests. In the third the renewal leaves "still-wrong", so the
    // second request is refused too, and the client must stop there instead of signing in for
    // ever. The "auth" row gets a 401 as well, yet signing in again because a sign-in was refused
    // would go round in a circle.
    const Case cases[] = {
        {"changed token: signed in again, sent once more", R"({"method":"echo"})", "renewed", true, "renewed", {}, 1, 2,
         true},
        {"the sign-in fails: the refusal as it came", R"({"method":"echo"})", "renewed", false, "", {}, 1, 1, false},
        {"refused again after the sign-in: no second renewal", R"({"method":"echo"})", "renewed", true, "still-wrong",
         {}, 1, 2, false},
        {"a refused sign-in is never renewed", R"({"method":"auth"})", "renewed", true, "renewed", 401, 0, 1, false},
        {"a 403 is not the session's", R"({"method":"echo"})", "session-token", true, "renewed", 403, 0, 1, false},
        {"a 500 is not the session's", R"({"method":"echo"})", "session-token", true, "renewed", 500, 0, 1, false},
    };
    // A refused session took nothing: a change goes once more as a read does.
    for (const KsRequestEffect effect : {KsRequestEffect::changesNothing, KsRequestEffect::changesServer}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(effect == KsRequestEffect::changesServer ? "a change" : "a read");
            // The server keeps its requests across the rows, so each row counts from here.
            const qsizetype before = server.requests().size();
            // An earlier row may have left a renewed token in the repository, so each row starts
            // again from the same one.
            token->value = QStringLiteral("session-token");
            server.acceptToken(QString::fromLatin1(c.serverToken));
            // The authorisation code goes with the 403 and 500 as well, which shows that this code
            // alone does not start a renewal; the status has to be 401.
            if (c.failNextStatus)
                server.failNext(*c.failNextStatus, CentralServerStandIn::kAuthErrorCode,
                                QStringLiteral("Ошибка авторизации"));
            int renewals = 0;
            QString refused;
            // The handler is a coroutine giving true when the sign-in worked. The client passes it
            // the token that was refused; the new one is handed over through the repository, where
            // the repeated request reads it.
            client->setSessionRenewal([&, this](QString refusedToken) -> QCoro::Task<bool> {
                ++renewals;
                refused = refusedToken;
                if (c.signsIn)
                    token->value = QString::fromLatin1(c.renewedToken);
                co_return c.signsIn;
            });
            auto outcome = run(client->post(Json::parse(c.body), effect));
            // The handler holds references to this row's `renewals` and `refused`, so it is taken
            // off before they go out of scope.
            client->setSessionRenewal({});
            EXPECT_EQ(renewals, c.expectedRenewals);
            EXPECT_EQ(server.requests().size() - before, c.expectedRequests);
            EXPECT_EQ(bool(outcome->value), c.succeeds) << qPrintable(failureText(outcome));
            if (renewals > 0) {
                // It must be the token the refused request carried, not what the repository holds
                // after the renewal.
                EXPECT_EQ(refused, QStringLiteral("session-token"));
            }
            if (c.succeeds) {
                // The last request is the repeated one, and it must carry the new token rather
                // than a copy of the first request's header.
                EXPECT_EQ(server.requests().back().headers.value("token"), "renewed");
            } else if (const auto error = httpFailure(outcome)) {
                ASSERT_TRUE(error->response());
                // Rows without a prepared status fail by the server's token check, which answers
                // 401; a failed sign-in must hand on that same answer.
                EXPECT_EQ(error->response()->statusCode, c.failNextStatus.value_or(401));
            }
        }
    }
}

TEST_F(KsHttpClientTest, answerBeyondTheSizeLimit_isRefusedWithItsOwnError)
{
    // The default limit is 256 MiB; the test lowers it to 4096 bytes to keep the answers small.
    EXPECT_EQ(KsHttpClientOptions{}.maxAnswerBytes, qint64(256) * 1024 * 1024);
    options.maxAnswerBytes = 4096;
    makeClient();
    // {"ids": [1], "pad": "xxx..."} of exactly the given size.
    auto answerOf = [](qsizetype size) -> QByteArray {
        const QByteArray head = R"({"ids": [1], "pad": ")";
        const QByteArray tail = R"("})";
        return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
    };
    struct Case {
        const char *what;
        qsizetype size;
        bool taken;
    };
    // The limit is inclusive: 4096 bytes are taken and 4097 refused.
    const Case cases[] = {
        {"well within", 100, true},
        {"exactly the limit", 4096, true},
        {"one byte past it", 4097, false},
        {"far past it", 3 * 1024 * 1024, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype before = server.requests().size();
        server.answerNext(StandInReply{200, answerOf(c.size)});
        auto outcome = post(R"({"method":"echo"})");
        // The post is marked as changing nothing, so this also shows that a refused size does not
        // lead to a repeat.
        EXPECT_EQ(server.requests().size() - before, 1) << "never sent again";
        if (c.taken) {
            ASSERT_TRUE(outcome->value) << qPrintable(failureText(outcome));
            EXPECT_EQ(outcome->value->body.size(), c.size);
            continue;
        }
        const auto error = httpFailure(outcome);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), HttpErrorKind::AnswerTooLarge);
        EXPECT_EQ(errDescription(outcome->failure),
                  QString::fromUtf8("Ошибка: Ответ сервера больше допустимого размера (4096 байт)."));
    }
}

TEST_F(KsHttpClientTest, answerOfUnannouncedLength_isCutOffOnceItPassesTheLimit)
{
    // A peer that reads the request, then streams an answer with no length
    // until the client hangs up.
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    qint64 written = 0;
    QObject::connect(&peer, &QTcpServer::newConnection, &peer, [&] {
        QTcpSocket *socket = peer.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &written] {
            socket->readAll();
            // `readyRead` can fire more than once for one request; the answer is started only the
            // first time.
            if (written > 0)
                return;
            // No Content-Length is given, so the client cannot refuse by the header and has to
            // count the bytes as they arrive.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
            const QByteArray piece(64 * 1024, ' ');
            // 64 pieces of 64 KiB are 4,194,304 bytes against a limit of 102,400. `write` only
            // queues them and returns the number accepted, so `written` is what the peer offered,
            // not what the client read.
            for (int i = 0; i < 64; ++i)   // 4 MB, far past the limit
                written += socket->write(piece);
        });
    });
    options.domain = QStringLiteral("http://127.0.0.1:") + QString::number(peer.serverPort());
    options.maxAnswerBytes = 100 * 1024;
    // A client of its own, aimed at the peer, with an empty context: no token source and no debug
    // output are set.
    KsHttpClient limited(options, {});
    auto outcome = run(limited.post(Json::parse(R"({"method":"echo"})"), KsRequestEffect::changesNothing));
    const auto error = httpFailure(outcome);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpErrorKind::AnswerTooLarge);
    // Makes sure the peer really offered more than the limit, so that the error comes from the
    // client's count.
    EXPECT_GT(written, options.maxAnswerBytes);
}

// A connection closed before the answer's header after the request went:
// a request that changes nothing goes once more, the same body with the same
// token; a change may have been taken and never goes again, its failure
// handed on as the close left it.
TEST_F(KsHttpClientTest, connectionClosedBeforeTheAnswer_isSentOnceMore_onlyWhenTheRequestChangesNothing)
{
    // `closes` is how many connections in a row the server drops, `requests` how many it must have
    // received by the end.
    struct Case {
        const char *what;
        KsRequestEffect effect;
        int closes;
        int requests;
        bool succeeds;
        const char *logged;
    };
    // A read closed once succeeds on its second request. Closed twice it stops at 2 requests, so
    // there is one repeat and not a loop. A change stops at 1, since sending it again could carry
    // it out twice.
    const Case cases[] = {
        {"a read, closed once", KsRequestEffect::changesNothing, 1, 2, true, "запрос отправляется ещё раз"},
        {"a read, closed twice: the first failure", KsRequestEffect::changesNothing, 2, 2, false,
         "запрос отправляется ещё раз"},
        {"a change, closed once", KsRequestEffect::changesServer, 1, 1, false,
         "запрос меняет данные сервера и ещё раз не отправляется: сервер мог его принять"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype before = server.requests().size();
        server.closeBeforeHeaders(c.closes);
        LogCapture log;
        auto outcome = post(R"({"method":"echo"})", c.effect);
        ASSERT_EQ(server.requests().size() - before, c.requests);
        EXPECT_EQ(bool(outcome->value), c.succeeds) << qPrintable(failureText(outcome));
        // Starts at the second request of this row, so it compares something only where there was
        // a repeat.
        for (qsizetype i = before + 1; i < server.requests().size(); ++i) {
            EXPECT_EQ(server.requests()[i].body, server.requests()[before].body);
            EXPECT_EQ(server.requests()[i].headers.value("token"), server.requests()[before].headers.value("token"));
        }
        if (!c.succeeds) {
            const auto error = httpFailure(outcome);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), HttpErrorKind::Unknown);
            EXPECT_EQ(errDescription(outcome->failure), QStringLiteral("Ошибка интернет подключения."));
        }
        // The log line is expected on success too: a repeat that worked still leaves a trace of
        // the closed connection.
        EXPECT_TRUE(log.has(QtInfoMsg, QString::fromUtf8("Соединение закрыто до заголовка ответа на \"echo\"; ")
                                           + QString::fromUtf8(c.logged)));
    }
}

TEST_F(KsHttpClientTest, failureStatus_isNotSentAgain)
{
    // A 500 is a complete answer, unlike a closed connection, so even a request that changes
    // nothing is not repeated.
    server.failNext(500, 500, QStringLiteral("boom"));
    post(R"({"method":"echo"})");
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(KsHttpClientTest, lateAnswer_failsWithTheReceiveTimeout)
{
    // The limit is short to keep the test quick, and the client is built again to take it up.
    options.receiveTimeout = 300ms;
    makeClient();
    server.stallNext();
    auto outcome = post(R"({"method":"echo"})");
    const auto error = httpFailure(outcome);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpErrorKind::ReceiveTimeout);
    EXPECT_EQ(errDescription(outcome->failure), QStringLiteral("Ошибка: Тайм-аут получения."));
    EXPECT_EQ(server.requests().size(), 1) << "a time-out is not sent again";
}

TEST_F(KsHttpClientTest, answerWithinTheReceiveTimeout_isTaken)
{
    options.receiveTimeout = 2000ms;
    makeClient();
    // 150 ms of delay against 2000 ms allowed leaves a wide margin for a slow computer.
    server.delayNext(150);
    auto outcome = post(R"({"method":"echo"})");
    EXPECT_TRUE(outcome->value) << qPrintable(failureText(outcome));
}

// Timers whose time is up whenever they are stopped: every answer arrives
// whole just as its deadline runs out.
class RunningOutAsStopped final : public TimerFactory {
public:
    // The single-shot flag is ignored, as these timers never fire by the clock.
    std::unique_ptr<Timer> create(bool, std::function<void()> onTimeout) override
    {
        return std::make_unique<Deadline>(std::move(onTimeout));
    }

private:
    // `start` ignores its interval and only marks the timer as running; the time-out is reported
    // from `stop`.
    class Deadline final : public Timer {
    public:
        explicit Deadline(std::function<void()> onTimeout) : m_onTimeout(std::move(onTimeout)) {}
        void start(int) override { m_active = true; }
        void stop() override
        {
            // The flag is cleared before the callback runs, so a second `stop`, even one made from
            // inside the callback, does not report the time-out twice.
            if (std::exchange(m_active, false))
                m_onTimeout();
        }
        bool isActive() const override { return m_active; }

    private:
        std::function<void()> m_onTimeout;
        bool m_active = false;
    };
};

TEST_F(KsHttpClientTest, answerThatArrivesWholeAsItsDeadlineRunsOut_isTaken)
{
    makeClient(std::make_shared<RunningOutAsStopped>());
    auto outcome = post(R"({"method":"echo"})");
    ASSERT_TRUE(outcome->value) << qPrintable(failureText(outcome));
    // Compares parsed values, so the spacing of the body does not matter.
    EXPECT_EQ(Json::parse(outcome->value->body.toStdString()), echoHandlerAnswer());
    EXPECT_EQ(server.requests().size(), 1) << "the answer the server sent is not thrown away and the request not repeated";

    // A failure the server answered whole is its own, not a time-out.
    server.failNext(504, 504, QStringLiteral("Gateway Time-out"));
    auto failed = post(R"({"method":"echo"})");
    const auto error = httpFailure(failed);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpErrorKind::BadResponse);
    ASSERT_TRUE(error->response());
    EXPECT_EQ(error->response()->statusCode, 504);
}

TEST_F(KsHttpClientTest, peerThatNeverCompletesTheHandshake_failsWithTheConnectionTimeout)
{
    // The system completes the TCP connection for a listening socket by itself, so the client gets
    // connected and then waits for a TLS reply that never comes. The connection time must
    // therefore cover the handshake as well.
    QTcpServer silent;   // accepts TCP, never speaks TLS
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    options.domain = QStringLiteral("https://127.0.0.1:") + QString::number(silent.serverPort());
    options.connectionTimeout = 300ms;
    KsHttpClient tls(options, {});
    auto outcome = run(tls.post(Json::parse(R"({"method":"echo"})"), KsRequestEffect::changesNothing));
    const auto error = httpFailure(outcome);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpErrorKind::ConnectionTimeout);
    EXPECT_EQ(errDescription(outcome->failure), QStringLiteral("Ошибка: Тайм-аут соединения."));
}

TEST_F(KsHttpClientTest, refusedConnection_isAConnectionError)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // The port is read while the server still listens, because a closed QTcpServer reports 0.
    // Closing it leaves a local port where a connection is refused.
    const quint16 port = closed.serverPort();
    closed.close();
    options.domain = QStringLiteral("http://127.0.0.1:") + QString::number(port);
    KsHttpClient refused(options, {});
    auto outcome = run(refused.post(Json::parse(R"({"method":"echo"})"), KsRequestEffect::changesNothing));
    const auto error = httpFailure(outcome);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpErrorKind::ConnectionError);
}

TEST_F(KsHttpClientTest, selfSignedCertificate_isRefusedUnlessTheOptionIsOn)
{
    // The server changes to TLS after the fixture built its client, so the client is built anew.
    server.enableTls();
    makeClient();
    auto refused = post(R"({"method":"echo"})");
    const auto error = httpFailure(refused);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpErrorKind::BadCertificate);
    EXPECT_EQ(errDescription(refused->failure), QStringLiteral("Ошибка сертификата."));
    // The refusal comes during the handshake, before the request with its token is sent.
    EXPECT_TRUE(server.requests().isEmpty());

    options.unsafe = true;
    makeClient();
    auto accepted = post(R"({"method":"echo"})");
    ASSERT_TRUE(accepted->value) << qPrintable(failureText(accepted));
    EXPECT_EQ(server.requests().size(), 1);

    // The option belongs to that client alone: a second client without it
    // still refuses the certificate.
    options.unsafe = false;
    KsHttpClient strict(options, {});
    auto again = run(strict.post(Json::parse(R"({"method":"echo"})"), KsRequestEffect::changesNothing));
    const auto strictError = httpFailure(again);
    ASSERT_TRUE(strictError);
    EXPECT_EQ(strictError->kind(), HttpErrorKind::BadCertificate);
}

TEST_F(KsHttpClientTest, debugRecords_showTheExchange_withTokenAndPinMasked)
{
    post(R"({"method":"echo"})");
    EXPECT_TRUE(debugRecords.empty()) << "nothing is written while debug mode is off";

    // Switched on without building the client again, so the mode is looked up for each request.
    debugMode = true;
    server.on(QStringLiteral("auth"), [](const Json &, CentralServerStandIn &) {
        return StandInReply::json(Json::parse(R"({"token": "fresh-secret", "user_id": 7})"));
    });
    post(R"({"method":"auth","login":"IVANOV","pin":4321})");
    ASSERT_EQ(debugRecords.size(), 1u);
    // The reference is used only before the next post, which adds a record and may move the ones
    // already stored.
    const KsDebugRecord &ok = debugRecords[0];
    EXPECT_EQ(ok.level, QStringLiteral("INFO"));
    // The pin is a number in the body but is shown as the text "***", and the login stays
    // readable. The common members follow the pin, which is why only the start of the message is
    // compared.
    EXPECT_TRUE(ok.message.startsWith(QStringLiteral(
        R"(Debug mode::RESTAPI: :request_headers[{"content-type":"application/json; charset=utf-8","token":"***"}]: :request_body[{"method":"auth","login":"IVANOV","pin":"***",)")))
        << qPrintable(ok.message);
    EXPECT_TRUE(ok.message.contains(QStringLiteral(R"(]: :response_body[{"token":"***","user_id":7}])")))
        << qPrintable(ok.message);
    // These three search the whole message, so the pin, the token sent and the token received may
    // not appear in any other part either.
    EXPECT_FALSE(ok.message.contains(QStringLiteral("4321")));
    EXPECT_FALSE(ok.message.contains(QStringLiteral("session-token")));
    EXPECT_FALSE(ok.message.contains(QStringLiteral("fresh-secret")));

    // No renewal handler is set in this test, so the 401 gives one request and one record, at the
    // failure level and with its error attached.
    server.failNext(401, CentralServerStandIn::kAuthErrorCode);
    post(R"({"method":"echo"})");
    ASSERT_EQ(debugRecords.size(), 2u);
    EXPECT_EQ(debugRecords[1].level, QStringLiteral("SEVERE"));
    EXPECT_TRUE(debugRecords[1].message.endsWith(QStringLiteral("]: :response_code[401]")))
        << qPrintable(debugRecords[1].message);
    EXPECT_TRUE(debugRecords[1].error);

    options.receiveTimeout = 200ms;
    makeClient();
    server.stallNext();
    post(R"({"method":"echo"})");
    ASSERT_EQ(debugRecords.size(), 3u);
    // No answer arrived, so there is no status to show and the record says null.
    EXPECT_TRUE(debugRecords[2].message.endsWith(QStringLiteral("]: :response_code[null]")));
}

TEST(KsHttpClientOptionsTest, settings_giveEndpointTimeoutsAndCertificateOption)
{
    ConnectionSettingsModel settings;
    // The trailing slash of the setting must not be doubled when the path is joined to it.
    settings.domain = QStringLiteral("https://ks.example.test:8443/");
    // The settings hold seconds and the options milliseconds: 4 becomes 4000 ms.
    settings.connectionTimeout = 4;
    settings.sendTimeout = 6;
    settings.receiveTimeout = 45;
    settings.unsafe = true;
    const KsHttpClientOptions options = KsHttpClientOptions::fromSettings(settings);
    EXPECT_EQ(options.endpoint(), QStringLiteral("https://ks.example.test:8443/ords/menthara/zsk/v1/"));
    EXPECT_EQ(options.connectionTimeout, 4000ms);
    EXPECT_EQ(options.sendTimeout, 6000ms);
    EXPECT_EQ(options.receiveTimeout, 45000ms);
    EXPECT_TRUE(options.unsafe);

    // The built-in domain is static and shared by the whole test process, so it is saved here and
    // put back at the end. The check between uses EXPECT, which lets the restoring line run even
    // when it fails.
    const QString builtIn = ConnectionSettingsModel::builtInDomain();
    ConnectionSettingsModel::setBuiltInDomain(QStringLiteral("ks.default.test"));
    settings.domain = QString();
    EXPECT_EQ(KsHttpClientOptions::fromSettings(settings).endpoint(),
              QStringLiteral("https://ks.default.test/ords/menthara/zsk/v1/"));
    ConnectionSettingsModel::setBuiltInDomain(builtIn);
}

}   // namespace
}   // namespace vm::test
