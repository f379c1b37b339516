/*
 * Exercises the TCP connecter over loopback, against a simulated indicator or a plain QTcpServer
 * where a test needs control of the peer's socket. Each operation is started as a coroutine and
 * its outcome is awaited through the event loop, which also delivers the socket's own events.
 * Together the tests follow a connection through opening, refusal, reading, closing by the peer
 * and reset. They show that a write on a lost line connects again before it sends.
 */
#include "device_connection/connecter/tcp_connecter.h"
#include "device_connection/errors.h"
#include "indicator/coro_outcome.h"
#include "indicator/simulated_indicator.h"

#include <QTcpServer>
#include <QTest>

#include <sys/socket.h>

#include <gtest/gtest.h>

namespace vm {
namespace {

using namespace std::chrono_literals;

// Waits for the operation to end and returns false on a timeout. A failed operation counts as
// finished too, so callers look at the failure separately.
template <typename T>
bool finished(const std::shared_ptr<test::Outcome<T>> &outcome, int ms = 3000)
{
    return QTest::qWaitFor([&] { return outcome->done; }, ms);
}

QString failure(const std::exception_ptr &e) { return failureText(e); }

// Listens on a new indicator for each test, set to protocol 7 and 1234.5, the setup from which the
// expected weight frame is built.
class TcpConnecterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(indicator.listenTcp()); }
    test::SimulatedIndicator indicator{vadAt1234_5()};
    // Static because it runs while the indicator member is being initialised and needs nothing
    // from the fixture.
    static test::IndicatorSetup vadAt1234_5()
    {
        test::IndicatorSetup setup;
        setup.protocolId = 7;
        setup.weight = 1234.5;
        return setup;
    }
};

TEST_F(TcpConnecterTest, hostNameIsNotLookedUp)
{
    QTcpServer server;
    // The server does listen on loopback, so a connecter that resolved the name would get through;
    // the failure must come from the name itself.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    TCPConnecter connecter(QStringLiteral("localhost"), server.serverPort());
    auto init = test::startVoid(connecter.init());
    ASSERT_TRUE(finished(init));
    ASSERT_TRUE(init->failure);
    EXPECT_TRUE(failure(init->failure).startsWith(QStringLiteral("SocketException: ")));
    // No connection comes within the limit.
    EXPECT_FALSE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 50));
    EXPECT_FALSE(connecter.isOpened());
}

TEST_F(TcpConnecterTest, refusedConnectionFailsInitAndWrite)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // A port that was just free and is closed again, so that nobody answers on it.
    const quint16 closedPort = probe.serverPort();
    probe.close();
    TCPConnecter connecter(QStringLiteral("127.0.0.1"), closedPort);
    auto init = test::startVoid(connecter.init());
    ASSERT_TRUE(finished(init));
    EXPECT_TRUE(failure(init->failure).startsWith(QStringLiteral("SocketException: "))) << failure(init->failure).toStdString();
    auto write = test::start(connecter.write(QByteArray("x")));
    ASSERT_TRUE(finished(write));
    // The write ends with an exception, not with the value false that a closed serial port gives.
    EXPECT_TRUE(write->failure);
}

TEST_F(TcpConnecterTest, readsHandOverTheBufferOnce)
{
    TCPConnecter connecter(QStringLiteral("127.0.0.1"), indicator.tcpPort());
    EXPECT_EQ(connecter.toString(), QStringLiteral("{\"connecter\": \"TCPConnecter\": {\"url\": \"127.0.0.1\", \"port\": ")
                                        + QString::number(indicator.tcpPort()) + QStringLiteral("}}"));
    auto init = test::startVoid(connecter.init());
    ASSERT_TRUE(finished(init));
    ASSERT_FALSE(init->failure);
    EXPECT_TRUE(connecter.isOpened());

    // The indicator answers this request with one weight frame.
    auto write = test::start(connecter.write(QByteArray("{\"TargetID\":1}")));
    ASSERT_TRUE(finished(write));
    EXPECT_EQ(write->value, true);
    QByteArray got;
    // TCP may deliver the frame in pieces, so reads are joined until the closing brace arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        got += connecter.read();
        return got.endsWith('}');
    }, 2000));
    EXPECT_EQ(got, test::indicator_frames::weightFrame(indicator.setup()));
    // The previous read took the buffer with it, so the same frame is not handed over twice.
    EXPECT_TRUE(connecter.read().isEmpty());
}

TEST_F(TcpConnecterTest, peerCloseIsSeenAndTheNextWriteConnectsAgain)
{
    TCPConnecter connecter(QStringLiteral("127.0.0.1"), indicator.tcpPort());
    auto init = test::startVoid(connecter.init());
    ASSERT_TRUE(finished(init));
    // The connecter can finish connecting before the indicator has accepted, and sending needs a
    // client on that side.
    ASSERT_TRUE(QTest::qWaitFor([&] { return indicator.tcpClientConnected(); }, 2000));
    indicator.sendRaw(QByteArray("kept"));
    // The bytes must have left the indicator before the line is dropped, or there would be nothing
    // to survive the close.
    ASSERT_TRUE(QTest::qWaitFor([&] { return indicator.tcpFlushed(); }, 2000));
    indicator.dropLine();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !connecter.isOpened(); }, 2000));
    EXPECT_EQ(connecter.read(), QByteArray("kept"));   // bytes received before the close survive

    // No new init() is needed: the write opens the connection itself.
    auto write = test::start(connecter.write(QByteArray("{\"TargetID\":1}")));
    ASSERT_TRUE(finished(write));
    EXPECT_EQ(write->value, true);
    EXPECT_TRUE(connecter.isOpened());
    // The write ends when the bytes are handed over, so the request may reach the indicator a
    // little later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return indicator.requestCount() == 1; }, 2000));
    connecter.dispose();
    EXPECT_FALSE(connecter.isOpened());
}

TEST_F(TcpConnecterTest, sendOnALineResetByThePeer_connectsAgainAndSendsOnce)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> accepted;
    // Runs parallel to `accepted`: the same index means the same connection, so the test can tell
    // which line carried the bytes.
    QList<QByteArray> received;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        // One signal may stand for several waiting connections, so all of them are taken.
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            const qsizetype index = accepted.size();
            accepted.append(socket);
            received.append(QByteArray());
            // The index is copied because it is local to the loop, while the two lists are used by
            // reference and outlive the socket's signals.
            QObject::connect(socket, &QIODevice::readyRead, socket, [&, socket, index] { received[index] += socket->readAll(); });
        }
    });
    TCPConnecter connecter(QStringLiteral("127.0.0.1"), server.serverPort());
    auto init = test::startVoid(connecter.init());
    ASSERT_TRUE(finished(init));
    ASSERT_TRUE(QTest::qWaitFor([&] { return accepted.size() == 1; }, 2000));

    // The peer resets the line; the connecter still holds it when the write starts.
    const linger reset{1, 0};
    ASSERT_EQ(::setsockopt(int(accepted[0]->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
    accepted[0]->abort();
    // No events have run since the abort, so the connecter has not yet noticed the reset. The
    // write below therefore starts on a line that is already dead.
    ASSERT_TRUE(connecter.isOpened());
    auto write = test::start(connecter.write(QByteArray("{\"TargetID\":1}")));
    ASSERT_TRUE(finished(write));
    ASSERT_FALSE(write->failure) << failure(write->failure).toStdString();
    EXPECT_EQ(write->value, true);
    EXPECT_TRUE(connecter.isOpened());
    // The request is 14 bytes long, and it must arrive whole on the second connection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return accepted.size() == 2 && received[1].size() == 14; }, 2000));
    EXPECT_EQ(received[1], QByteArray("{\"TargetID\":1}"));
    // Nothing on the first line and exactly one request on the second: the retry did not send it
    // twice.
    EXPECT_TRUE(received[0].isEmpty());
    connecter.dispose();
}

} // namespace
} // namespace vm
