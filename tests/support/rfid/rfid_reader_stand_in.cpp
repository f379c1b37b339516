/*
 * Plays the reader's side of the exchange over a local TCP port. Each accepted connection gets its
 * own entry in m_requests, where bytes gather until they amount to the request; serve() then acts
 * by the mode set at that moment. Replies go out through send(), at once or from a timer. All of
 * it is driven by Qt signals, so the thread needs a running event loop.
 */
#include "rfid/rfid_reader_stand_in.h"

#include <QTcpSocket>
#include <QTimer>

namespace vm::test {

namespace {
const QByteArray kRequest = QByteArrayLiteral("{\"cmd\":\"get_latest_data\"}");
}

RfidReaderStandIn::RfidReaderStandIn()
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { onConnection(); });
    m_server.listen(QHostAddress::LocalHost, 0);
}

void RfidReaderStandIn::set(Mode mode, QByteArray json, int delayMs)
{
    m_mode = mode;
    m_json = std::move(json);
    m_delayMs = delayMs;
}

QByteArray RfidReaderStandIn::fullRead(const QString &driverCode, qint64 carId, qint64 trailerId)
{
    return QByteArrayLiteral("{\"id\":17,\"dtime\":\"2024-05-06 07:08:09\",\"weight\":0,\"driver_code\":\"")
           + driverCode.toUtf8() + QByteArrayLiteral("\",\"driver_fio\":\"Иванов И.И.\",\"car_ext_id\":")
           + QByteArray::number(carId) + QByteArrayLiteral(",\"car_reg_no\":\"А123ВС\",\"trailer_ext_id\":")
           + QByteArray::number(trailerId) + QByteArrayLiteral(",\"trailer_reg_no\":\"АВ1234\"}");
}

void RfidReaderStandIn::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        // The handler keeps an index, not a reference, because a later connection's append may
        // move the list's elements.
        const qsizetype index = m_requests.size();
        m_requests.append(QByteArray());
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, index] {
            QByteArray &received = m_requests[index];
            const bool waiting = received.size() < kRequest.size();
            received += socket->readAll();
            if (!waiting)
                return;   // bytes after the request: only recorded
            // Checking a prefix lets the request arrive in pieces: {"cmd" matches so far and waits
            // for more, while {"cmx fails at its fifth byte.
            if (!kRequest.startsWith(received.left(kRequest.size()))) {
                ++m_badRequests;
                socket->disconnectFromHost();
            } else if (received.size() >= kRequest.size()) {
                // The first 25 bytes match here, so only surplus bytes from the same read can make
                // the two differ.
                if (received != kRequest) {
                    ++m_badRequests;
                    socket->disconnectFromHost();
                } else {
                    serve(socket);
                }
            }
        });
    }
}

void RfidReaderStandIn::send(QTcpSocket *socket, const QByteArray &bytes, bool last)
{
    // A delayed reply may come due after the client has left; it is dropped.
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    socket->write(bytes);
    socket->flush();
    if (last && !m_keepOpen)
        socket->disconnectFromHost();
}

void RfidReaderStandIn::serve(QTcpSocket *socket)
{
    const QByteArray json = m_json;
    switch (m_mode) {
    case Mode::answer:
        send(socket, json, true);
        break;
    case Mode::silence:
        break;
    case Mode::closeAtOnce:
        socket->disconnectFromHost();
        break;
    case Mode::split: {
        const qsizetype half = json.size() / 2;
        send(socket, json.left(half), false);
        // With the socket as context, deleting it cancels the timer. The captured rest belongs to
        // this reply, so a later set() cannot change it.
        QTimer::singleShot(m_delayMs, socket, [this, socket, rest = json.mid(half)] { send(socket, rest, true); });
        break;
    }
    case Mode::late:
        QTimer::singleShot(m_delayMs, socket, [this, socket, json] { send(socket, json, true); });
        break;
    }
}

} // namespace vm::test
