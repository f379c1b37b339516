/*
 * Serves HTTP/1.1 requests on the loopback from inside the test process and keeps the JSON store
 * that the operations read and write. A Connection gathers a socket's bytes, cuts them into
 * requests and hands each to onRequest, which records it and lets a stall or a queued fault take
 * it. Otherwise dispatch checks the token and runs the operation's wrapper or handler. Its reply
 * goes through a one-shot responder, which writes the store to its file before the connection
 * sends anything. Seed the store before keepStoreIn, because restoring merges the file over what
 * is seeded by then, and call enableTls before clients connect, because each socket's kind is
 * settled on arrival.
 */
#include "ks_server/central_server_stand_in.h"

#include "ks_server/central_server_operations.h"

#include "utils/json.h"

#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <stdexcept>

namespace vm::test {

StandInReply StandInReply::json(const Json &body, int status)
{
    StandInReply reply;
    reply.status = status;
    reply.body = QByteArray::fromStdString(body.dump());
    return reply;
}

// A member is written only when its argument is given, so a failure with neither code nor message
// has the body {}.
StandInReply StandInReply::failure(int status, std::optional<qint64> errorCode, std::optional<QString> errorMessage)
{
    Json body = Json::object();
    if (errorCode)
        body["errorCode"] = *errorCode;
    if (errorMessage)
        body["errorMessage"] = errorMessage->toStdString();
    return json(body, status);
}

// Status 0 is no HTTP status, so Connection::answer can tell this reply from a real one and cuts
// the connection instead of writing a head.
StandInReply StandInReply::dropped()
{
    StandInReply reply;
    reply.status = kDropped;
    reply.contentType.clear();
    return reply;
}

// ---- store

CentralServerStore::CentralServerStore() = default;
CentralServerStore::~CentralServerStore() = default;

// The text is parsed whole before anything is assigned, so malformed JSON throws with the store
// unchanged. A named value is replaced entirely, not merged; names the text leaves out keep their
// values, and the last server id is not touched.
void CentralServerStore::seed(const QByteArray &description)
{
    const Json parsed = Json::parse(description.toStdString());
    if (!parsed.is_object())
        throw std::invalid_argument("a seed description is a JSON object");
    for (auto it = parsed.begin(); it != parsed.end(); ++it)
        m_values[QString::fromStdString(it.key())] = it.value();
}

// The members registered with countOn are not part of the text: restore() checks against those
// registered in the running process.
QByteArray CentralServerStore::saved() const
{
    Json values = Json::object();
    for (const auto &[name, value] : m_values)
        values[name.toStdString()] = value;
    return QByteArray::fromStdString(Json{{"last_id", m_lastId}, {"values", values}}.dump());
}

namespace {

// A saved store is its values, their lists, their records and a record's
// members: far fewer levels than this. Copying, comparing and writing a
// value recurse once a level, so a text nested deeper is refused while it
// is read, before anything recurses over it.
constexpr int kSavedStoreDepth = 64;

constexpr qint64 kLargestCounter = CentralServerStore::kLargestCounter;

// The parser keeps non-negative whole numbers as unsigned, and they are compared as unsigned
// first: 2^63 + 5 read as qint64 would turn negative, while here it is simply above 2^53 and
// refused. A number written as 5.0 is a float and no counter.
bool isCounter(const Json &value)
{
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= std::uint64_t(kLargestCounter);
    return value.is_number_integer() && value.get<qint64>() >= 0 && value.get<qint64>() <= kLargestCounter;
}

// The value names whose values the stand-in counts on.
bool isCounterName(const std::string &name)
{
    return name.rfind("next_", 0) == 0;
}

} // namespace

// The limit is tested by subtraction, so the sum cannot overflow before it is checked. From 2^53 -
// 1, one step gives 2^53 and two steps throw; zero steps are allowed even at the limit.
qint64 CentralServerStore::counted(qint64 from, qint64 steps)
{
    if (from < 0 || from > kLargestCounter || steps < 0 || steps > kLargestCounter - from)
        throw std::range_error("the stand-in counts no further than 2^53: " + std::to_string(from) + " and "
                               + std::to_string(steps) + " more");
    return from + steps;
}

// The merge is built in a copy of the current values, so seeded names that the saved text lacks
// stay as they are. Every countOn must come before this call, or the numbers in that list's
// records go unchecked.
void CentralServerStore::restore(const QByteArray &saved)
{
    // The callback runs while the text is being read, so its exception leaves parse() before a
    // deep value is complete. Returning true keeps the element just read.
    const Json parsed = Json::parse(saved.toStdString(), [](int depth, Json::parse_event_t, Json &) {
        if (depth > kSavedStoreDepth)
            throw std::invalid_argument("a saved store nests deeper than " + std::to_string(kSavedStoreDepth)
                                        + " levels");
        return true;
    });
    // The tests stand in this order because operator[] on a const object requires the key to
    // exist.
    if (!parsed.is_object() || !parsed.contains("values") || !parsed["values"].is_object())
        throw std::invalid_argument("a saved store is a JSON object with its \"values\"");
    if (parsed.contains("last_id") && !isCounter(parsed["last_id"]))
        throw std::invalid_argument("the saved \"last_id\" is no server id: " + parsed["last_id"].dump());
    const auto isRecord = [](const Json &v) { return v.is_object() && v.contains("_0"); };
    // Everything is checked before anything is taken: a store that does not
    // read leaves the seeded one as it was.
    std::map<QString, Json> values = m_values;
    for (auto it = parsed["values"].begin(); it != parsed["values"].end(); ++it) {
        const QString name = QString::fromStdString(it.key());
        if (isCounterName(it.key()) && !isCounter(it.value()))
            throw std::invalid_argument("the saved \"" + it.key() + "\" is no number to count on: " + it.value().dump());
        // Each saved name is written to the copy once, at the end of its own turn, so this lookup
        // still finds the seed's value. Only a seeded list is protected: a seeded value of another
        // kind gives way to whatever was saved.
        const auto seeded = values.find(name);
        if (seeded != values.end() && seeded->second.is_array() && !it.value().is_array())
            throw std::invalid_argument("the saved \"" + it.key() + "\" is no list");
        // Records without the numbering member pass; only a member that is present and no counter
        // refuses the whole store.
        if (const auto counted = m_counted.find(name); counted != m_counted.end() && it.value().is_array()) {
            for (const Json &record : it.value()) {
                if (record.is_object() && record.contains(counted->second) && !isCounter(record[counted->second]))
                    throw std::invalid_argument("a record of the saved \"" + it.key() + "\" is numbered "
                                                + record[counted->second].dump() + ", no number to count on");
            }
        }
        Json kept = it.value();
        if (seeded != values.end() && seeded->second.is_array()) {
            for (const Json &record : seeded->second) {
                // A seeded entry without "_0" cannot be matched with a saved one, so it is not
                // carried over and the saved list stands for it.
                if (!isRecord(record))
                    continue;
                // The seed's record in the place of the first saved one of its
                // id, and only there.
                Json merged = Json::array();
                // With the seed [{"_0": 1, "a": "new"}] and the saved list [{"_0": 2}, {"_0": 1,
                // "a": "old"}, {"_0": 1}], the first entry is kept, the second becomes the seed's
                // record and the third is left out, which gives ids 2, 1.
                bool placed = false;
                for (Json &k : kept) {
                    if (!isRecord(k) || k["_0"] != record["_0"])
                        merged.push_back(std::move(k));
                    else if (!std::exchange(placed, true))
                        merged.push_back(record);
                }
                // The saved list did not know this id, so the seed's record goes to the end.
                if (!placed)
                    merged.push_back(record);
                kept = std::move(merged);
            }
        }
        values[name] = std::move(kept);
    }
    m_values = std::move(values);
    // The larger id wins, so no id already handed out is given again: over the initial 1000, a
    // saved 1042 makes the next id 1043, while a saved 900 leaves it at 1001.
    if (parsed.contains("last_id"))
        m_lastId = std::max(m_lastId, parsed["last_id"].get<qint64>());
}

// Asking for an unknown name stores an empty array under it, after which has() is true and saved()
// includes it. The reference survives later additions, as map nodes do not move, but not a
// restore(), which replaces the map.
Json &CentralServerStore::value(const QString &name)
{
    auto it = m_values.find(name);
    if (it == m_values.end())
        it = m_values.emplace(name, Json::array()).first;
    return it->second;
}

bool CentralServerStore::has(const QString &name) const
{
    return m_values.count(name) > 0;
}

// The first record of the same id is replaced whole, in its place, so members missing from the new
// record are lost. A record without "_0" matches nothing and is appended every time.
void CentralServerStore::putRecord(const QString &list, const Json &record)
{
    Json &records = value(list);
    for (Json &existing : records) {
        if (existing.contains("_0") && record.contains("_0") && existing["_0"] == record["_0"]) {
            existing = record;
            return;
        }
    }
    records.push_back(record);
}

// ---- one client connection: a small HTTP/1.1 reader

class CentralServerStandIn::Connection final : public QObject {
public:
    // A child of the server: a connection still open when the server goes goes with it.
    Connection(CentralServerStandIn &server, QTcpSocket *socket) : QObject(&server), m_server(server), m_socket(socket)
    {
        // The socket becomes a child, so deleting the connection deletes it too. On disconnect the
        // deletion is deferred, because the signal comes from that very socket while it is still
        // running.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this] { read(); });
        quickAck();
        connect(socket, &QTcpSocket::disconnected, this, [this] { deleteLater(); });
    }

    void answer(const StandInReply &reply)
    {
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        // This comes before the head is built, so a dropped reply puts no byte on the wire.
        if (reply.status == StandInReply::kDropped) {
            drop();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
        if (!reply.contentType.isEmpty())
            head += "Content-Type: " + reply.contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
        // The head already carries the full length: with a body of 100 bytes and cutAt 40 the
        // client is told 100 and gets 40. disconnectFromHost() lets the written bytes go out
        // first, where abort() would discard them.
        if (reply.cutAt) {
            m_socket->write(head + reply.body.left(*reply.cutAt));
            m_socket->disconnectFromHost();
            return;
        }
        m_socket->write(head + reply.body);
    }

    // abort() throws away unsent data. The connection object itself goes only later, from the
    // event loop, so read() may still be on the stack and use its members after this returns.
    void drop()
    {
        if (m_socket)
            m_socket->abort();
    }

private:
    // The client writes a request's head and its body apart and holds the
    // body until the head is acknowledged: acknowledged at once, an exchange
    // on loopback takes no delayed-acknowledgement pause.
    void quickAck()
    {
#ifdef TCP_QUICKACK
        // The kernel does not keep this option set for good, so it is set again at every read and
        // not only when the connection opens.
        const qintptr fd = m_socket ? m_socket->socketDescriptor() : -1;
        const int on = 1;
        if (fd >= 0)
            ::setsockopt(int(fd), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#endif
    }

    static QByteArray reason(int status)
    {
        switch (status) {
        case 200:
            return "OK";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
        }
    }

    // One readyRead may bring part of a request or several requests. The loop takes out each
    // complete one and leaves an unfinished rest in the buffer for the next signal.
    void read()
    {
        quickAck();
        m_buffer += m_socket->readAll();
        for (;;) {
            const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            // Splitting at the line feed leaves the carriage return on each line; the trimmed()
            // calls below remove it.
            const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
            ReceivedRequest request;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.httpMethod = first.value(0);
            request.path = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                // Only the first colon separates, so a host value with a port stays whole. A line
                // without a name before the colon is skipped, and a repeated header keeps its last
                // value.
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            // The 4 is the blank line's "\r\n\r\n": with the head ending at 120 and a length of
            // 30, the request is complete at 154 bytes. Without a Content-Length the body counts
            // as empty.
            if (m_buffer.size() < headEnd + 4 + length)
                return;
            request.body = m_buffer.mid(headEnd + 4, length);
            m_buffer.remove(0, headEnd + 4 + length);
            m_server.onRequest(this, std::move(request));
        }
    }

    CentralServerStandIn &m_server;
    // Becomes null when the socket is destroyed, which answer(), drop() and quickAck() test for.
    QPointer<QTcpSocket> m_socket;
    QByteArray m_buffer;
};

// ---- server

CentralServerStandIn::CentralServerStandIn(quint16 port)
{
    if (!listen(QHostAddress::LocalHost, port))
        throw std::runtime_error("the central server stand-in cannot listen on 127.0.0.1");
    // The defaults are registered last, on fully built members, so a test's later on() replaces
    // them.
    installDefaultOperations(*this);
}

CentralServerStandIn::~CentralServerStandIn()
{
    close();
}

void CentralServerStandIn::keepStoreIn(const QString &file)
{
    QFile saved(file);
    if (saved.exists()) {
        if (!saved.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the stand-in's store " + file.toStdString());
        const QByteArray text = saved.readAll();
        saved.close();
        try {
            m_store.restore(text);
        } catch (const std::exception &e) {
            // A damaged store is kept as it was found, beside the file the
            // store is written to from now on, and the server starts from
            // what was seeded.
            const QString copy = damagedCopyName(file);
            // The copy has to exist before the file is adopted below, because the next answer
            // overwrites that file.
            if (!QFile::copy(file, copy))
                throw std::runtime_error("the stand-in's store " + file.toStdString() + " does not read ("
                                         + e.what() + ") and cannot be copied to " + copy.toStdString());
            qWarning("the stand-in's store %s does not read (%s): kept as %s, the server starts from its seed",
                     qPrintable(file), e.what(), qPrintable(copy));
        }
    }
    // Set only at the end: if anything above throws, no later answer writes over a file that could
    // not be read or copied.
    m_storeFile = file;
}

QString CentralServerStandIn::damagedCopyName(const QString &file)
{
    // An earlier damaged copy stays as it is.
    QString copy = file + QStringLiteral(".damaged");
    for (int n = 1; QFile::exists(copy); ++n)
        copy = file + QStringLiteral(".damaged.") + QString::number(n);
    return copy;
}

// A failed write is only a warning and the answer still goes out. QSaveFile writes to a temporary
// file and puts it in place on commit(), so a failure leaves the previous file whole.
void CentralServerStandIn::saveStore()
{
    if (m_storeFile.isEmpty())
        return;
    QSaveFile file(m_storeFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_store.saved()) < 0 || !file.commit())
        qWarning("the stand-in's store cannot be written to %s: %s", qPrintable(m_storeFile),
                 qPrintable(file.errorString()));
}

QString CentralServerStandIn::domain() const
{
    return (m_tls ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:"))
           + QString::number(port());
}

void CentralServerStandIn::enableTls()
{
    const SelfSignedCertificate made = SelfSignedCertificate::make();
    m_certificate = made.certificate;
    m_key = made.key;
    m_tls = true;
}

// All faults share one queue, and each is used up by one request of whatever operation:
// closeBeforeHeaders(2) followed by failNext(500, ...) drops two requests and fails the third.
void CentralServerStandIn::closeBeforeHeaders(int count)
{
    for (int i = 0; i < count; ++i)
        m_faults.push_back({FaultKind::close, {}, 0});
}

void CentralServerStandIn::cutAfterTaking(const QString &method, int count)
{
    // The count is shared because dispatch runs a copy of the wrapper; a count held by value would
    // start afresh with every request.
    auto left = std::make_shared<int>(count);
    wrap(method, [method, left](const Json &body, CentralServerStandIn &server, const Handler &take,
                                const Responder &answer) {
        // The handler's own reply is discarded; only its effect on the store matters. The
        // responder then saves that store before it cuts the connection.
        take(body, server);
        answer(StandInReply::dropped());
        // This removes the operation's wrapper altogether: one set before cutAfterTaking was
        // replaced by it and does not come back.
        if (--*left <= 0)
            server.unwrap(method);
    });
}

void CentralServerStandIn::failNext(int status, std::optional<qint64> errorCode, std::optional<QString> errorMessage)
{
    m_faults.push_back({FaultKind::reply, StandInReply::failure(status, errorCode, std::move(errorMessage)), 0});
}

void CentralServerStandIn::answerNext(StandInReply reply)
{
    m_faults.push_back({FaultKind::reply, std::move(reply), 0});
}

void CentralServerStandIn::delayNext(int ms)
{
    m_faults.push_back({FaultKind::delay, {}, ms});
}

void CentralServerStandIn::stallNext()
{
    m_faults.push_back({FaultKind::stall, {}, 0});
}

void CentralServerStandIn::stop()
{
    // The port is read before close(), since serverPort() gives 0 once the server no longer
    // listens, and resume() and port() need the number.
    m_port = serverPort();
    close();
    // drop() only schedules deletion, so the list of children does not change under the loop. The
    // cast passes over children that are no connections.
    for (QObject *child : children())
        if (auto *connection = dynamic_cast<Connection *>(child))
            connection->drop();
}

// Returns true at once when already listening, and false when the port could not be taken again.
bool CentralServerStandIn::resume()
{
    return isListening() || listen(QHostAddress::LocalHost, m_port);
}

Json CentralServerStandIn::body(int i) const
{
    // With three requests, -1 gives index 2 and -3 gives index 0, while -4 gives -1 and throws.
    const qsizetype index = i < 0 ? m_requests.size() + i : i;
    if (index < 0 || index >= m_requests.size())
        throw std::out_of_range("no such request");
    return Json::parse(m_requests[index].body.toStdString());
}

// Taking the descriptor here replaces QTcpServer's own queue of pending connections. The count
// goes up first, so it includes sockets that then fail to set up.
void CentralServerStandIn::incomingConnection(qintptr socketDescriptor)
{
    ++m_connections;
    QTcpSocket *socket = nullptr;
    if (m_tls) {
        auto *tls = new QSslSocket;
        if (!tls->setSocketDescriptor(socketDescriptor)) {
            delete tls;
            return;
        }
        tls->setLocalCertificate(m_certificate);
        tls->setPrivateKey(m_key);
        tls->setPeerVerifyMode(QSslSocket::VerifyNone);
        // The certificate and key must be set before the handshake starts. From here on the
        // connection reads decrypted bytes just as from a plain socket.
        tls->startServerEncryption();
        socket = tls;
    } else {
        socket = new QTcpSocket;
        if (!socket->setSocketDescriptor(socketDescriptor)) {
            delete socket;
            return;
        }
    }
    new Connection(*this, socket);   // owns the socket, deletes itself on disconnect
}

void CentralServerStandIn::onRequest(Connection *connection, ReceivedRequest request)
{
    try {
        const Json parsed = Json::parse(request.body.toStdString());
        if (parsed.is_object() && parsed.contains("method") && parsed["method"].is_string())
            request.operation = QString::fromStdString(parsed["method"].get<std::string>());
    } catch (const Json::exception &) {
    }
    // Recorded before any fault is applied, so requests() also shows those that are dropped or
    // never answered. A body that is no JSON is recorded with an empty operation.
    m_requests.append(request);
    // Checked ahead of the fault queue, so a request stalled by name uses up no queued fault.
    // Erasing by iterator removes one entry, so two stallNextOf calls stall two requests.
    if (const auto stalled = m_stalledOperations.find(request.operation); stalled != m_stalledOperations.end()) {
        m_stalledOperations.erase(stalled);
        return;
    }

    std::optional<Fault> fault;
    if (!m_faults.empty()) {
        fault = std::move(m_faults.front());
        m_faults.pop_front();
    }
    QPointer<Connection> target(connection);
    // Requests taken by a close, stall or reply fault never reach dispatch: no token is checked,
    // no handler runs and the store stays as it was.
    if (fault && fault->kind == FaultKind::close) {
        connection->drop();
        return;
    }
    if (fault && fault->kind == FaultKind::stall)
        return;
    if (fault && fault->kind == FaultKind::reply) {
        connection->answer(fault->reply);
        return;
    }
    // -1 means no delay was asked for; a delay of 0 still goes through the timer. The handler runs
    // at once either way, so only the sending waits, not the change to the store.
    const int delayMs = fault && fault->kind == FaultKind::delay ? fault->delayMs : -1;
    // Shared by all copies of the responder, so a wrapper that keeps one for later still cannot
    // answer twice.
    auto answered = std::make_shared<bool>(false);
    const Responder answer = [this, target, delayMs, answered](const StandInReply &reply) {
        if (std::exchange(*answered, true) || !target)
            return;
        // The connection is this server's child: while it is there, so is the server.
        saveStore();
        if (delayMs < 0) {
            target->answer(reply);
            return;
        }
        QTimer::singleShot(delayMs, target.data(), [target, reply] {
            if (target)
                target->answer(reply);
        });
    };
    dispatch(request, answer);
}

void CentralServerStandIn::dispatch(const ReceivedRequest &request, const Responder &answer)
{
    // "auth" is exempt, as a client has no valid token before it. A missing header reads as an
    // empty string and so fails against any non-empty token.
    if (m_token && request.operation != QLatin1String("auth")
        && QString::fromUtf8(request.headers.value("token")) != *m_token) {
        answer(StandInReply::failure(401, kAuthErrorCode, QStringLiteral("Ошибка авторизации")));
        return;
    }
    const Handler inner = handlerOf(request.operation);
    const auto wrapper = m_wrappers.find(request.operation);
    // An operation with neither handler nor wrapper is answered without parsing its body, so a
    // request that is no JSON gets the not-implemented failure, not a parse error.
    if (wrapper == m_wrappers.end() && !handles(request.operation)) {
        answer(inner(Json(), *this));
        return;
    }
    Json body;
    try {
        body = Json::parse(request.body.toStdString());
    } catch (const std::exception &e) {
        answer(StandInReply::failure(500, 500, QString::fromUtf8(e.what())));
        return;
    }
    if (wrapper == m_wrappers.end()) {
        answer(inner(body, *this));
        return;
    }
    // A copy: the wrapper may replace or remove itself while it runs.
    const Wrapper around = wrapper->second;
    around(body, *this, inner, answer);
}

// The returned function holds its own copy of the registered handler, so a wrapper may keep it and
// run it later even if on() has replaced the handler meanwhile.
CentralServerStandIn::Handler CentralServerStandIn::handlerOf(const QString &operation)
{
    const auto handler = m_handlers.find(operation);
    if (handler == m_handlers.end()) {
        return [operation](const Json &, CentralServerStandIn &server) {
            // Reference collections and number reserves: whatever was seeded under the name.
            if (operation.startsWith(QLatin1String("get_")) && server.store().has(operation))
                return StandInReply::json(Json{{"docs", server.store().value(operation)}});
            return StandInReply::failure(500, kNotImplementedCode, QStringLiteral("Метод не реализован"));
        };
    }
    return [registered = handler->second](const Json &body, CentralServerStandIn &server) {
        try {
            return registered(body, server);
        } catch (const std::exception &e) {
            // A handler that cannot read the body answers as the server does to
            // a malformed request.
            return StandInReply::failure(500, 500, QString::fromUtf8(e.what()));
        }
    };
}

// ---- certificate

namespace kscert {

template <class T, void (*Free)(T *)>
struct OpenSslDeleter {
    void operator()(T *p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, OpenSslDeleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, OpenSslDeleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, OpenSslDeleter<BIO, BIO_free_all>>;

// The pointer leads into the BIO's own buffer; QByteArray copies the bytes, so the result outlives
// the BIO.
QByteArray bioBytes(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, size);
}

void check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("self-signed certificate: ") + what);
}

}   // namespace kscert

SelfSignedCertificate SelfSignedCertificate::make()
{
    kscert::KeyPtr key(EVP_EC_gen("P-256"));
    kscert::check(key != nullptr, "key");
    kscert::CertPtr cert(X509_new());
    kscert::check(cert != nullptr, "certificate");
    // The field counts from zero: 2 means X.509 version 3, the version that allows the extension
    // added below.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Starting a minute in the past keeps a clock slightly behind this one from finding the
    // certificate not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    // This name belongs to the certificate, so the entry is added in place and nothing is freed.
    // Setting the same name as issuer has to follow, since it is copied as it is then.
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    // Clients check an IP address against this extension, so the common name alone would not do.
    X509_EXTENSION *san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
    kscert::check(san != nullptr, "subject alternative name");
    // The certificate takes a copy, so this one is still ours to free.
    X509_add_ext(cert.get(), san, -1);
    X509_EXTENSION_free(san);
    // Signing comes after every other field is set, because the signature covers them all. It
    // returns the signature's size, hence the test for more than 0.
    kscert::check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signature");

    kscert::BioPtr certBio(BIO_new(BIO_s_mem()));
    kscert::BioPtr keyBio(BIO_new(BIO_s_mem()));
    kscert::check(PEM_write_bio_X509(certBio.get(), cert.get()) == 1, "certificate PEM");
    kscert::check(PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
                  "key PEM");

    SelfSignedCertificate made;
    made.certificate = QSslCertificate(kscert::bioBytes(certBio.get()), QSsl::Pem);
    made.key = QSslKey(kscert::bioBytes(keyBio.get()), QSsl::Ec, QSsl::Pem);
    // Qt's constructors report unreadable PEM by a null object, not an exception, so it is caught
    // here and not at the first handshake.
    kscert::check(!made.certificate.isNull() && !made.key.isNull(), "Qt could not read the PEM");
    return made;
}

}   // namespace vm::test
