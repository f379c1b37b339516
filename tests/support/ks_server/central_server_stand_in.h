#pragma once

#include "utils/json_fwd.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <optional>

namespace vm::test {

// One request as the stand-in received it.
struct ReceivedRequest {
    QByteArray httpMethod;                  // "POST"
    QByteArray path;                        // "/ords/menthara/zsk/v1/"
    QMap<QByteArray, QByteArray> headers;   // names in lower case
    QByteArray body;
    QString operation;   // the body's "method", empty when none
};

// What a handler answers.
struct StandInReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = QByteArrayLiteral("application/json; charset=utf-8");
    // Cut short: the head announces the whole body, and the connection is
    // closed after its first `cutAt` bytes.
    std::optional<qsizetype> cutAt = std::nullopt;

    static StandInReply json(const Json &body, int status = 200);
    // The server's failure form: {"errorCode": code, "errorMessage": message}.
    static StandInReply failure(int status, std::optional<qint64> errorCode, std::optional<QString> errorMessage);
    // No answer: the connection is closed before the answer's header.
    static constexpr int kDropped = 0;
    static StandInReply dropped();
};

// The in-memory data of the stand-in: named values, one per operation that
// reads them (a list operation's array of records, a read's answer object),
// and the server ids it hands out. Seeded from a JSON text
//   {"get_outcome_list": [{"_0": 1, ..., "_": "I"}], "get_time": {"server_time": "..."}}
// whose members replace the values of the same names.
class CentralServerStore final {
public:
    CentralServerStore();
    ~CentralServerStore();

    void seed(const QByteArray &description);
    // Everything the store holds and the last server id it handed out, as a
    // JSON text that restore() takes back.
    QByteArray saved() const;
    // Takes a saved store back over the one seeded now: what the server was
    // sent stays as it was saved, while a record a seeded list names by its
    // "_0" is the seed's, so that the site's references (and an order dated
    // by the seed) are those of this start; a seeded record is there once,
    // however often the saved list names it. Throws, and keeps the store as
    // it was, when the text is no saved store: not JSON, nested deeper than
    // any store, a counter (the last id, a kind's next number, the number of
    // a record the stand-in numbers) that is no whole number from 0 to 2^53,
    // a list of the seed saved as something else.
    void restore(const QByteArray &saved);
    // The value of a name; an empty array when nothing was stored under it.
    Json &value(const QString &name);
    bool has(const QString &name) const;
    // Appends a record to a list, or replaces the record whose "_0" is the same id.
    void putRecord(const QString &list, const Json &record);
    // The next server id; throws std::range_error once the ids reach
    // kLargestCounter, so that no id is given that a saved store could not
    // carry back.
    qint64 nextId() { return m_lastId = counted(m_lastId, 1); }
    // The counters the stand-in goes on from (its last server id, the next
    // numbers of a kind, the numbers of the records it numbers): whole
    // numbers a JSON reader anywhere takes exactly.
    static constexpr qint64 kLargestCounter = qint64(1) << 53;
    // The count `steps` on from `from`; throws std::range_error where either
    // is no counter or the sum passes kLargestCounter.
    static qint64 counted(qint64 from, qint64 steps);
    // The member of a list's records that the stand-in numbers them by and
    // counts on: restore() refuses a saved record whose member is no counter.
    void countOn(const QString &list, const std::string &member) { m_counted[list] = member; }
    // The time a send stamps on the record it stores ("#now") and "get_time"
    // answers unless "server_time" is seeded; the machine's clock unless a
    // test gives its own.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // The server's clock is `now` moved by this much: hours behind (negative)
    // or ahead of the clock `now` follows. A record's change time, "get_time"
    // and what a list compares "start_date" with are on the moved clock.
    std::chrono::seconds clockOffset{0};
    QDateTime serverNow() const { return now().addSecs(clockOffset.count()); }
    // The document lists answer a request with "signfull" 0 with the records
    // changed after its "start_date" only, as the server does; otherwise (the
    // default) every record whatever the since-time.
    bool listsSinceStartDate = false;

private:
    std::map<QString, Json> m_values;
    std::map<QString, std::string> m_counted;
    qint64 m_lastId = 1000;
};

// A stand-in for the central server on 127.0.0.1: HTTP/1.1 POST of JSON at
// the endpoint path, the "token" header checked, dispatch on the body's
// "method" to one handler per operation, every request recorded.
//
// Controls:
//   on(method, handler)          register (or replace) an operation
//   wrap(method, wrapper)        put a wrapper around an operation: it is given the
//                                request, the handler it wraps and the way to answer,
//                                and answers when and what it likes (or never)
//   store()                      the data the default operations read and write
//   acceptToken(t)               requests must carry this token (none: any token)
//   enableTls()                  switch to TLS with a self-signed certificate made now
//   closeBeforeHeaders(n)        the next n requests: read, then the connection is dropped
//   cutAfterTaking(method, n)    the next n requests of an operation: its handler takes
//                                them (the store changed), then the connection is dropped
//                                before the answer's header
//   failNext(status, code, msg)  the next request answers the server's failure form
//   answerNext(reply)            the next request answers this reply as it stands
//   delayNext(ms)                the next request is answered after ms
//   stallNext()                  the next request is read and never answered
//   stallNextOf(operation)       the next request of that operation is read and never answered
//   stop() / resume()            the server is gone (connections cut) / back on its port
//   keepStoreIn(file)            the store is taken back from the file and written to it
//                                after every answer, so that it outlives the process
// Observations: port(), domain(), requests(), body(i), connectionCount().
// A new stand-in answers the operations of installDefaultOperations; without
// a handler an operation answers 500 with errorCode -20001.
class CentralServerStandIn final : public QTcpServer {
public:
    using Handler = std::function<StandInReply(const Json &body, CentralServerStandIn &server)>;
    // Answers one request; a second call, or one after the connection went, does nothing.
    using Responder = std::function<void(const StandInReply &reply)>;
    // Stands in front of an operation's handler: it may run the handler at
    // once, later or not at all, and answer with its reply or another one.
    using Wrapper =
        std::function<void(const Json &body, CentralServerStandIn &server, const Handler &inner, Responder answer)>;

    static constexpr qint64 kAuthErrorCode = -20002;
    static constexpr qint64 kNotImplementedCode = -20001;
    // The refusal of a request about a document the server does not hold.
    static constexpr qint64 kNoSuchDocumentCode = -20003;

    // Port 0: any free port of 127.0.0.1.
    explicit CentralServerStandIn(quint16 port = 0);
    ~CentralServerStandIn() override;

    quint16 port() const { return isListening() ? serverPort() : m_port; }
    // "http://127.0.0.1:<port>", or "https://..." once TLS is on.
    QString domain() const;

    void on(const QString &method, Handler handler) { m_handlers[method] = std::move(handler); }
    bool handles(const QString &method) const { return m_handlers.count(method) > 0; }
    void wrap(const QString &method, Wrapper wrapper) { m_wrappers[method] = std::move(wrapper); }
    void unwrap(const QString &method) { m_wrappers.erase(method); }
    CentralServerStore &store() { return m_store; }

    void acceptToken(std::optional<QString> token) { m_token = std::move(token); }
    const std::optional<QString> &acceptedToken() const { return m_token; }
    void enableTls();
    const QSslCertificate &certificate() const { return m_certificate; }

    void closeBeforeHeaders(int count = 1);
    void cutAfterTaking(const QString &method, int count = 1);
    void failNext(int status, std::optional<qint64> errorCode, std::optional<QString> errorMessage = std::nullopt);
    void answerNext(StandInReply reply);
    void delayNext(int ms);
    void stallNext();
    void stallNextOf(const QString &operation) { m_stalledOperations.insert(operation); }
    // The server goes away: no new connection is taken and the open ones are
    // cut. resume() takes connections on the same port again, data kept.
    void stop();
    bool resume();
    bool stopped() const { return !isListening(); }
    // The store lives in this file from now on: restored from it when it is
    // there (over what was seeded), written whole (atomically) before each
    // answer. A file that is there and holds no store it can take back is
    // copied beside it (damagedCopyName) and named in a warning, and the
    // server starts from what was seeded. Throws when the file cannot be read
    // at all, or such a copy cannot be made.
    void keepStoreIn(const QString &file);
    // Where a damaged store file is kept: "<file>.damaged", or the first of
    // "<file>.damaged.1", ".2", ... not yet there.
    static QString damagedCopyName(const QString &file);

    const QList<ReceivedRequest> &requests() const { return m_requests; }
    // The JSON body of request i (negative counts from the end).
    Json body(int i = -1) const;
    int connectionCount() const { return m_connections; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    enum class FaultKind { close, reply, delay, stall };
    struct Fault {
        FaultKind kind;
        StandInReply reply;
        int delayMs = 0;
    };
    class Connection;

    void onRequest(Connection *connection, ReceivedRequest request);
    // Writes the store to its file, when it has one.
    void saveStore();
    // Answers the request through its operation's wrapper, if any, and handler.
    void dispatch(const ReceivedRequest &request, const Responder &answer);
    // The registered handler of an operation, failures turned into the server's failure answer.
    Handler handlerOf(const QString &operation);

    std::map<QString, Handler> m_handlers;
    std::map<QString, Wrapper> m_wrappers;
    CentralServerStore m_store;
    std::optional<QString> m_token;
    std::deque<Fault> m_faults;
    std::multiset<QString> m_stalledOperations;
    QList<ReceivedRequest> m_requests;
    int m_connections = 0;
    bool m_tls = false;
    quint16 m_port = 0;
    QString m_storeFile;
    QSslCertificate m_certificate;
    QSslKey m_key;
};

// A self-signed certificate for 127.0.0.1 and its private key, made in memory
// for one test run and valid for a day.
struct SelfSignedCertificate {
    QSslCertificate certificate;
    QSslKey key;
    static SelfSignedCertificate make();
};

}   // namespace vm::test
