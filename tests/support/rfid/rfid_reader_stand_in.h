#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>

namespace vm::test {

// A stand-in for the RFID reader service on 127.0.0.1. Each connection must
// send exactly the 25 bytes {"cmd":"get_latest_data"}; anything else is
// counted as a bad request and the connection is closed unanswered.
// Controls (apply to the connections that follow):
//   answer(json)               send the answer at once, then close
//   silence()                  read the request and never answer
//   closeAtOnce()              close right after the request, no data
//   splitAnswer(json, pauseMs) send the answer in two segments with a pause
//   answerLate(json, delayMs)  send the answer after a delay
//   keepOpenAfterAnswer(bool)  leave the connection open after answering
// Observations: port(), connectionCount(), requests(), badRequests().
class RfidReaderStandIn final {
public:
    enum class Mode { answer, silence, closeAtOnce, split, late };

    RfidReaderStandIn();
    RfidReaderStandIn(const RfidReaderStandIn &) = delete;
    RfidReaderStandIn &operator=(const RfidReaderStandIn &) = delete;

    quint16 port() const { return m_server.serverPort(); }

    void answer(QByteArray json) { set(Mode::answer, std::move(json), 0); }
    void silence() { set(Mode::silence, {}, 0); }
    void closeAtOnce() { set(Mode::closeAtOnce, {}, 0); }
    void splitAnswer(QByteArray json, int pauseMs) { set(Mode::split, std::move(json), pauseMs); }
    void answerLate(QByteArray json, int delayMs) { set(Mode::late, std::move(json), delayMs); }
    void keepOpenAfterAnswer(bool keep) { m_keepOpen = keep; }

    int connectionCount() const { return m_connections; }
    const QList<QByteArray> &requests() const { return m_requests; }
    int badRequests() const { return m_badRequests; }

    // A read with every key set, ids as given.
    static QByteArray fullRead(const QString &driverCode, qint64 carId, qint64 trailerId);

private:
    void set(Mode mode, QByteArray json, int delayMs);
    void onConnection();
    void serve(class QTcpSocket *socket);
    void send(QTcpSocket *socket, const QByteArray &bytes, bool last);

    QTcpServer m_server;
    Mode m_mode = Mode::silence;
    QByteArray m_json;
    int m_delayMs = 0;
    bool m_keepOpen = false;
    int m_connections = 0;
    int m_badRequests = 0;
    QList<QByteArray> m_requests;
};

} // namespace vm::test
