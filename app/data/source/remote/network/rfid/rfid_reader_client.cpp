/*
 * Runs one question-and-answer exchange with a tag reader over TCP as a coroutine, so the event
 * loop keeps running meanwhile. It connects, sends the fixed request and gathers data until that
 * parses as JSON, the peer closes or the time runs out. Both phases are loops that look at the
 * socket first and then sleep on a shared waiter. A wake-up carries no reason, so the loops
 * examine the state again after each one.
 */
#include "data/source/remote/network/rfid/rfid_reader_client.h"

#include "utils/json.h"

#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTimer>

namespace vm {

Q_LOGGING_CATEGORY(lcRfidClient, "vellmora.rfid.client")

RfidReaderException::RfidReaderException(Kind kind, QString message)
    : m_kind(kind), m_message(std::move(message)), m_what(m_message.toUtf8())
{
}

const QByteArray &RfidReaderClient::request()
{
    static const QByteArray bytes = QByteArrayLiteral("{\"cmd\":\"get_latest_data\"}");
    return bytes;
}

namespace {

// Wakes the waiting exchange on any socket event or when the deadline comes.
// The socket's signals restart the one-shot timer at zero, so a single
// awaited timeout covers connected, data, close and error alike.
class SocketWaiter final {
public:
    explicit SocketWaiter(QTcpSocket &socket)
    {
        m_timer.setSingleShot(true);
        // The timer is the context object of these connections, so they end with it and the
        // captured pointer is not used after the waiter is gone.
        auto wake = [this] { m_timer.start(0); };
        QObject::connect(&socket, &QTcpSocket::connected, &m_timer, wake);
        QObject::connect(&socket, &QTcpSocket::readyRead, &m_timer, wake);
        QObject::connect(&socket, &QTcpSocket::disconnected, &m_timer, wake);
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &m_timer, wake);
    }

    QCoro::Task<> wait(const QDeadlineTimer &deadline)
    {
        // This start replaces a wake-up already pending from an earlier signal. Callers therefore
        // check the socket right before waiting, with no suspension in between. An expired
        // deadline gives 0 and returns on the next turn of the event loop.
        m_timer.start(int(std::max<qint64>(0, deadline.remainingTime())));
        // The timer's own awaiter: awaiting its timeout as a signal would pass
        // the signal's private tag as a null reference (undefined behaviour).
        co_await m_timer;
    }

private:
    QTimer m_timer;
};

bool isWholeJson(const QByteArray &bytes)
{
    return Json::accept(bytes.constBegin(), bytes.constEnd());
}

QString seconds(std::chrono::milliseconds ms)
{
    // Fractions are kept: 5000 ms reads "5" and 1500 ms reads "1.5".
    return QString::number(double(ms.count()) / 1000.0);
}

} // namespace

// The endpoint is taken by value because the coroutine reads it after suspensions, when a caller's
// temporary could be gone.
QCoro::Task<QByteArray> RfidReaderClient::exchange(RfidReaderEndpoint endpoint)
{
    QTcpSocket socket;
    // Declared after the socket so that it is destroyed first; signals from the socket's own
    // destruction then find no waiter.
    SocketWaiter waiter(socket);
    const QString where = endpoint.host + QLatin1Char(':') + QString::number(endpoint.port);

    const QDeadlineTimer connectDeadline(endpoint.connectionTimeout);
    socket.connectToHost(endpoint.host, endpoint.port);
    while (socket.state() != QAbstractSocket::ConnectedState) {
        // Host lookup and connecting are states of their own, so unconnected here means the
        // attempt has failed. It is tested before the deadline, so the socket's own error is
        // preferred to the time-out text.
        if (socket.state() == QAbstractSocket::UnconnectedState) {
            throw RfidReaderException(RfidReaderException::Kind::connection,
                                      QStringLiteral("Нет подключения к считывателю RFID ") + where
                                          + QStringLiteral(": ") + socket.errorString());
        }
        if (connectDeadline.hasExpired()) {
            socket.abort();
            throw RfidReaderException(RfidReaderException::Kind::connection,
                                      QStringLiteral("Нет подключения к считывателю RFID ") + where
                                          + QStringLiteral(": время ожидания подключения (")
                                          + seconds(endpoint.connectionTimeout)
                                          + QStringLiteral(" с) истекло"));
        }
        co_await waiter.wait(connectDeadline);
    }

    socket.write(request());
    socket.flush();

    QByteArray answer;
    // One deadline covers the whole answer and is not restarted by new data: with 30000 ms,
    // segments at 10 s and 25 s still leave the end at 30 s.
    const QDeadlineTimer receiveDeadline(endpoint.receiveTimeout);
    for (;;) {
        // Read before the state is tested, so data that arrived together with the close is not
        // lost.
        answer += socket.readAll();
        // The whole buffer is tried each time: {"id":1, alone is refused, and the segment with the
        // closing brace completes it. This relies on the answer being an object, since a bare
        // number cut short would already pass.
        if (!answer.isEmpty() && isWholeJson(answer))
            break;
        if (socket.state() != QAbstractSocket::ConnectedState) {
            if (answer.isEmpty()) {
                throw RfidReaderException(RfidReaderException::Kind::closedWithoutData,
                                          QStringLiteral("Считыватель RFID ") + where
                                              + QStringLiteral(" закрыл соединение, не передав данных"));
            }
            break;
        }
        if (receiveDeadline.hasExpired()) {
            if (answer.isEmpty()) {
                socket.abort();
                throw RfidReaderException(RfidReaderException::Kind::timeout,
                                          QStringLiteral("Считыватель RFID ") + where
                                              + QStringLiteral(" не ответил за ")
                                              + seconds(endpoint.receiveTimeout) + QStringLiteral(" с"));
            }
            qCWarning(lcRfidClient) << "incomplete answer after the receive time-out," << answer.size() << "bytes";
            break;
        }
        co_await waiter.wait(receiveDeadline);
    }
    socket.close();
    co_return answer;
}

} // namespace vm
