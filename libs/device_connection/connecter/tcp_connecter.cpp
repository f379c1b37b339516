#include "device_connection/connecter/tcp_connecter.h"

#include "device_connection/errors.h"

#include <QHostAddress>

#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcoroiodevice.h>

namespace vm {
namespace {
// How long a flush may take before the send counts as failed.
constexpr std::chrono::milliseconds kFlushTimeout(3000);
} // namespace

TCPConnecter::TCPConnecter(QString url, int port, std::chrono::milliseconds connectTimeout)
    : m_url(std::move(url)), m_port(port), m_connectTimeout(connectTimeout)
{
}

TCPConnecter::~TCPConnecter()
{
    // The socket's handlers point back here: they go before the socket does,
    // so that closing it cannot call into a connecter being destroyed.
    if (QTcpSocket *socket = m_socket.data()) {
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        delete socket;
    }
}

QCoro::Task<void> TCPConnecter::init() { return connect(); }

QCoro::Task<void> TCPConnecter::connect()
{
    if (m_socket)
        co_return;
    QHostAddress address;
    if (!address.setAddress(m_url))
        throw SocketException(QStringLiteral("Invalid internet address: '") + m_url + u'\'');
    if (m_port < 0 || m_port > 65535)
        throw SocketException(QStringLiteral("Invalid port: ") + QString::number(m_port));

    auto *socket = new QTcpSocket();
    QPointer<QTcpSocket> guard(socket);
    // Waits for the connection or its failure (a refusal ends the wait at
    // once), within the connect time-out.
    socket->connectToHost(address, quint16(m_port));
    const auto deadline = std::chrono::steady_clock::now() + m_connectTimeout;
    while (guard && socket->state() != QAbstractSocket::ConnectedState
           && socket->state() != QAbstractSocket::UnconnectedState) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds(0))
            break;
        co_await qCoro(socket, &QAbstractSocket::stateChanged, left);
    }
    const bool connected = guard && socket->state() == QAbstractSocket::ConnectedState;
    if (!guard)
        throw SocketException(QStringLiteral("Connection abandoned, address = ") + m_url);
    if (!connected) {
        const QString reason = socket->error() == QAbstractSocket::UnknownSocketError
            ? QStringLiteral("Connection timed out")
            : socket->errorString();
        socket->deleteLater();
        throw SocketException(reason + QStringLiteral(", address = ") + m_url + QStringLiteral(", port = ")
                              + QString::number(m_port));
    }
    if (m_socket) {
        // Another caller connected meanwhile; keep that connection.
        socket->deleteLater();
        co_return;
    }
    m_socket = socket;
    QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket] { m_buffer += socket->readAll(); });
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, [this, socket] {
        // Bytes already received stay in the buffer for the next read.
        m_buffer += socket->readAll();
        // No record: an indicator that closes after every answer would write
        // one per request; the next write simply connects again.
        if (m_socket == socket)
            m_socket.clear();
        socket->deleteLater();
    });
}

QByteArray TCPConnecter::read(int)
{
    if (m_socket)
        m_buffer += m_socket->readAll();
    return std::exchange(m_buffer, QByteArray());
}

QCoro::Task<bool> TCPConnecter::write(QByteArray bytes) { return send(std::move(bytes), true); }

QCoro::Task<bool> TCPConnecter::send(QByteArray bytes, bool retry)
{
    co_await connect();
    QPointer<QTcpSocket> socket = m_socket;
    if (!socket)
        co_return false;
    bool sent = socket->write(bytes) == bytes.size();
    while (sent && socket && socket->bytesToWrite() > 0)
        sent = co_await qCoro(socket.data()).waitForBytesWritten(kFlushTimeout) && socket;
    sent = sent && socket && socket->state() == QAbstractSocket::ConnectedState;
    if (sent)
        co_return true;
    // The caller learns of it from the result (and the byte log shows the
    // row); a record per failed send would repeat with every request.
    dispose();
    if (!retry)
        co_return false;
    co_return co_await send(std::move(bytes), false);
}

void TCPConnecter::dispose()
{
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket.data();
    m_socket.clear();
    m_buffer += socket->readAll();
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abort();
    socket->deleteLater();
}

QString TCPConnecter::toString() const
{
    return QStringLiteral("{\"connecter\": \"TCPConnecter\": {\"url\": \"") + m_url + QStringLiteral("\", \"port\": ")
        + QString::number(m_port) + QStringLiteral("}}");
}

} // namespace vm
