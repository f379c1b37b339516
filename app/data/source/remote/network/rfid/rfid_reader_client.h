#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <exception>

namespace vm {

// Where the reader service listens and how long one exchange may take.
struct RfidReaderEndpoint {
    QString host;
    quint16 port = 0;
    std::chrono::milliseconds connectionTimeout{5000};
    std::chrono::milliseconds receiveTimeout{30000};
};

// A failed exchange with the reader service. The text is shown to the user as is.
class RfidReaderException final : public std::exception {
public:
    enum class Kind { connection, timeout, closedWithoutData };

    RfidReaderException(Kind kind, QString message);

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_message;
    QByteArray m_what;
};

// One request to the reader service over its own TCP connection, closed again
// before the call completes.
class RfidReaderClient final {
public:
    // The UTF-8 bytes of {"cmd":"get_latest_data"}, no line ending.
    static const QByteArray &request();

    // The answer's bytes. A reader may send its answer in several segments:
    // they are gathered until they form a whole JSON text, the peer closes or
    // the receive time-out has passed since the request was sent; an
    // incomplete answer is returned for the caller's parser to reject.
    // Throws RfidReaderException when the connection fails, when nothing
    // arrives in time or when the peer closes without sending anything.
    static QCoro::Task<QByteArray> exchange(RfidReaderEndpoint endpoint);
};

} // namespace vm
