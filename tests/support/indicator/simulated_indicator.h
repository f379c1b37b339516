#pragma once

#include "indicator/indicator_frames.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

class QSocketNotifier;

namespace vm::test {

// A weight indicator for tests: speaks any of the ten protocols over TCP
// (127.0.0.1) and over a pseudo-terminal pair whose other end the system
// under test opens as a serial port.
//
// Controls:
//   listenTcp() / tcpPort()        accept one client at a time on 127.0.0.1
//   openPty() / ptyPath()          the serial end to open, e.g. "/dev/pts/7"
//   ptyBaudRate()                  the speed the system under test set on it
//   ptyUnreadBytes()               bytes on the line the serial end has not read yet
//   setMode(mode)                  how requests are answered (see Mode)
//   setWeight(w), setup()          what the frames carry
//   setLateMs, setSplitGapMs       timings of the late and split modes
//   startStream(periodMs) / stopStream() / streaming()   send a frame every period (any mode but silence)
//   dropLine()                     close the connection (TCP) or the terminal (pty) now
//   tcpFlushed()                   every byte sent on TCP has left the indicator's buffer
//   sendRaw(bytes)                 put bytes on the line now
// Records:
//   received(), sent()             every byte, in order
//   requestCount(), initCount()    recognised request and init rows
class SimulatedIndicator final {
public:
    enum class Mode {
        answer,    // the frame at once
        silence,   // nothing
        garbage,   // bytes that hold no frame, then the frame
        split,     // the frame in two writes, splitGapMs apart
        late,      // the frame after lateMs
        dropLine,  // the line is dropped instead of answering
    };

    explicit SimulatedIndicator(IndicatorSetup setup);
    ~SimulatedIndicator();
    SimulatedIndicator(const SimulatedIndicator &) = delete;
    SimulatedIndicator &operator=(const SimulatedIndicator &) = delete;

    bool listenTcp();
    quint16 tcpPort() const;
    bool openPty();
    QString ptyPath() const { return m_ptyPath; }
    // The line speed the terminal is set to now, in bits per second (0 when unknown).
    int ptyBaudRate() const;
    // Bytes put on the pseudo-terminal that its serial end has not read yet
    // (-1 without a terminal).
    int ptyUnreadBytes() const;

    void setMode(Mode mode) { m_mode = mode; }
    void setWeight(double weight) { m_setup.weight = weight; }
    IndicatorSetup &setup() { return m_setup; }
    void setLateMs(int ms) { m_lateMs = ms; }
    void setSplitGapMs(int ms) { m_splitGapMs = ms; }
    void startStream(int periodMs);
    void stopStream();
    bool streaming() const { return m_streamTimer.isActive(); }
    void dropLine();
    // Puts bytes on the line now, whatever the mode.
    void sendRaw(const QByteArray &bytes) { send(bytes); }

    QByteArray received() const { return m_received; }
    QByteArray sent() const { return m_sent; }
    int requestCount() const { return m_requests; }
    int initCount() const { return m_inits; }
    bool tcpClientConnected() const { return m_client && m_client->state() == QAbstractSocket::ConnectedState; }
    // Everything sent on the TCP line has been handed to the system.
    bool tcpFlushed() const { return !m_client || m_client->bytesToWrite() == 0; }

private:
    void onBytes(const QByteArray &bytes);
    void respond(const QByteArray &frame);
    void send(const QByteArray &bytes);
    void closePty();

    IndicatorSetup m_setup;
    Mode m_mode = Mode::answer;
    int m_lateMs = 200;
    int m_splitGapMs = 15;

    QObject m_context;   // owns the timers; its death cancels pending sends
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    int m_master = -1;
    int m_slave = -1;
    QString m_ptyPath;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_streamTimer;

    QByteArray m_pending;
    QByteArray m_received;
    QByteArray m_sent;
    int m_requests = 0;
    int m_inits = 0;
};

} // namespace vm::test
