/*
 * Plays the device end of a weighing line, over a TCP socket, a pseudo-terminal or both. Bytes
 * read from either one enter onBytes, which cuts init and request rows out of a shared buffer; a
 * request goes on to respond, which applies the current mode, and send writes the result to
 * whichever lines are open. The stream timer enters at respond too, so streamed frames obey the
 * same mode. Reads, timers and delayed sends are driven by Qt signals, so the owning thread must
 * run an event loop.
 */
#include "indicator/simulated_indicator.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace vm::test {

SimulatedIndicator::SimulatedIndicator(IndicatorSetup setup) : m_setup(setup)
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_context, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // The newest client wins: an earlier socket is scheduled for deletion, and the check
            // in the readyRead handler ignores whatever it still delivers before that.
            if (m_client)
                m_client->deleteLater();
            m_client = socket;
            QObject::connect(socket, &QIODevice::readyRead, &m_context, [this, socket] {
                if (socket == m_client)
                    onBytes(socket->readAll());
            });
        }
    });
    // The frame is built anew at each tick, so a weight changed while streaming shows in the next
    // frame.
    QObject::connect(&m_streamTimer, &QTimer::timeout, &m_context,
                     [this] { respond(indicator_frames::weightFrame(m_setup)); });
}

SimulatedIndicator::~SimulatedIndicator()
{
    m_streamTimer.stop();
    closePty();
    delete m_client.data();
}

// Port 0 lets the system pick a free port, which tcpPort() reports afterwards.
bool SimulatedIndicator::listenTcp() { return m_server.listen(QHostAddress::LocalHost, 0); }

quint16 SimulatedIndicator::tcpPort() const { return m_server.serverPort(); }

bool SimulatedIndicator::openPty()
{
    char name[128] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        return false;
    // Raw line on the terminal side: no echo, no CR/LF translation. The slave
    // stays open here so that the terminal lives while the system under test
    // opens and closes its end.
    termios tio{};
    ::tcgetattr(m_slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_slave, TCSANOW, &tio);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_ptyPath = QString::fromLocal8Bit(name);
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, &m_context, [this] {
        char buffer[4096];
        // Drains the master until a read yields nothing; the descriptor is non-blocking, so the
        // last read returns with an error instead of hanging the event loop.
        for (;;) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0) {
                onBytes(QByteArray(buffer, qsizetype(n)));
                continue;
            }
            // EIO while no one holds the terminal open: nothing to read now.
            if (n < 0 && errno == EIO)
                m_notifier->setEnabled(false);
            break;
        }
    });
    return true;
}

int SimulatedIndicator::ptyUnreadBytes() const
{
    int n = 0;
    if (m_slave < 0 || ::ioctl(m_slave, FIONREAD, &n) != 0)
        return -1;
    return n;
}

int SimulatedIndicator::ptyBaudRate() const
{
    termios tio{};
    if (m_slave < 0 || ::tcgetattr(m_slave, &tio) != 0)
        return 0;
    static const std::pair<speed_t, int> speeds[] = {{B1200, 1200},   {B2400, 2400},   {B4800, 4800},
                                                     {B9600, 9600},   {B19200, 19200}, {B38400, 38400},
                                                     {B57600, 57600}, {B115200, 115200}};
    for (const auto &[code, bits] : speeds)
        if (::cfgetospeed(&tio) == code)
            return bits;
    return 0;
}

void SimulatedIndicator::closePty()
{
    // The notifier goes first because it watches m_master, which must not be closed under it.
    m_notifier.reset();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    // The value -1 marks the terminal as absent for send and the pty queries, and makes a repeated
    // call harmless.
    m_master = m_slave = -1;
}

void SimulatedIndicator::startStream(int periodMs) { m_streamTimer.start(periodMs); }

void SimulatedIndicator::stopStream() { m_streamTimer.stop(); }

void SimulatedIndicator::dropLine()
{
    if (m_client) {
        m_client->disconnectFromHost();
        m_client.clear();
    }
    closePty();
}

void SimulatedIndicator::onBytes(const QByteArray &bytes)
{
    m_received += bytes;
    m_pending += bytes;
    const QByteArray init = indicator_frames::initRow(m_setup);
    const QByteArray request = indicator_frames::requestRow(m_setup);
    // Rows are taken in the order they arrived; a row split over several
    // reads waits for its rest.
    for (;;) {
        // indexOf finds an empty pattern at 0, and removing zero bytes would then loop forever, so
        // a protocol without this row counts as not found.
        const qsizetype atInit = init.isEmpty() ? -1 : m_pending.indexOf(init);
        const qsizetype atRequest = request.isEmpty() ? -1 : m_pending.indexOf(request);
        if (atInit < 0 && atRequest < 0)
            break;
        // With init at 12 and request at 0 the request is taken first. Bytes ahead of the matched
        // row are discarded along with it.
        if (atInit >= 0 && (atRequest < 0 || atInit < atRequest)) {
            m_pending.remove(0, atInit + init.size());
            ++m_inits;
            if (m_mode != Mode::silence && !indicator_frames::initAnswer(m_setup).isEmpty())
                send(indicator_frames::initAnswer(m_setup));
            continue;
        }
        m_pending.remove(0, atRequest + request.size());
        ++m_requests;
        respond(indicator_frames::weightFrame(m_setup));
    }
    // Unrecognised input cannot grow without bound: at 4097 bytes only the last 64 stay, enough
    // for the start of a short row still arriving.
    if (m_pending.size() > 4096)
        m_pending = m_pending.right(64);
}

void SimulatedIndicator::respond(const QByteArray &frame)
{
    switch (m_mode) {
    case Mode::answer: send(frame); break;
    case Mode::silence: break;
    case Mode::garbage: send(indicator_frames::garbage(m_setup) + frame); break;
    case Mode::split: {
        // A 9-byte frame goes out as 4 and 5 bytes. The rest is captured by value, since frame is
        // gone when the timer fires.
        const qsizetype half = qMax<qsizetype>(1, frame.size() / 2);
        send(frame.left(half));
        QTimer::singleShot(m_splitGapMs, &m_context, [this, rest = frame.mid(half)] { send(rest); });
        break;
    }
    case Mode::late: QTimer::singleShot(m_lateMs, &m_context, [this, frame] { send(frame); }); break;
    case Mode::dropLine: dropLine(); break;
    }
}

void SimulatedIndicator::send(const QByteArray &bytes)
{
    if (m_client && m_client->state() == QAbstractSocket::ConnectedState) {
        m_client->write(bytes);
        m_client->flush();
        m_sent += bytes;
    }
    if (m_master >= 0) {
        // The terminal may take fewer bytes than offered; only those taken are recorded as sent.
        const ssize_t n = ::write(m_master, bytes.constData(), size_t(bytes.size()));
        if (n > 0)
            m_sent += bytes.left(n);
    }
}

} // namespace vm::test
