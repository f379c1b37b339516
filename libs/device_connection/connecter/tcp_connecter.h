#pragma once

#include "device_connection/connecter/r_device_connecter.h"

#include <QPointer>
#include <QTcpSocket>

#include <chrono>

namespace vm {

// The line over TCP. It connects on init() or on the next write, collects
// everything the indicator sends into a buffer that read() hands over, and
// drops the connection when the peer closes it (the next write connects again).
class TCPConnecter final : public RDeviceConnecter {
public:
    // `url` must be a numeric IP address: a host name is not looked up.
    TCPConnecter(QString url, int port, std::chrono::milliseconds connectTimeout = std::chrono::seconds(5));
    ~TCPConnecter() override;

    // Throws SocketException when the address is not an IP address, or the
    // connection is refused or times out.
    QCoro::Task<void> init() override;
    QByteArray read(int ignored = 0) override;
    // Connects if needed (a failure to connect is thrown), sends and waits until
    // the bytes are flushed. A failed send drops the connection and is tried
    // once more on a new one; false when that fails too.
    QCoro::Task<bool> write(QByteArray bytes) override;
    void dispose() override;
    bool isOpened() const override { return !m_socket.isNull(); }
    // {"connecter": "TCPConnecter": {"url": "127.0.0.1", "port": 5001}}
    QString toString() const override;

    const QString &url() const { return m_url; }
    int port() const { return m_port; }

private:
    QCoro::Task<void> connect();
    QCoro::Task<bool> send(QByteArray bytes, bool retry);

    QString m_url;
    int m_port;
    std::chrono::milliseconds m_connectTimeout;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_buffer;
};

} // namespace vm
