#pragma once

// Failures of requests to the central server and the Russian texts the
// system logs and shows for any failure. The server client fills HttpError
// from its QNetworkReply; this library knows nothing of QtNetwork.

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace vm {

enum class HttpErrorKind {
    ConnectionTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadCertificate,
    BadResponse,     // the server answered with a failure status
    Cancelled,
    ConnectionError,
    Unknown,
    AnswerTooLarge,   // the answer is longer than the client takes; detail: the limit as shown
};

// How the client decoded a response body.
enum class HttpBodyKind { None, Text, Bytes, Json };

struct HttpResponse final {
    int statusCode = 0;
    // The values of the "content-type" header joined by ", "; nothing when the
    // response had no such header.
    std::optional<QString> contentType;
    HttpBodyKind bodyKind = HttpBodyKind::None;
    // UTF-8 text for Text and Json, the raw bytes for Bytes.
    QByteArray body;

    // Decodes a received body the way the server client reads answers: JSON
    // when the content type says so and the body parses, otherwise text; an
    // empty body is no body.
    static HttpResponse fromReceived(int statusCode, std::optional<QString> contentType, const QByteArray &body);
};

class HttpError final {
public:
    explicit HttpError(HttpErrorKind kind, std::optional<HttpResponse> response = {}, QString detail = {});
    static HttpError badResponse(HttpResponse response);

    HttpErrorKind kind() const { return m_kind; }
    const std::optional<HttpResponse> &response() const { return m_response; }
    // The transport's own words (e.g. the reply's error string), for the log.
    const QString &detail() const { return m_detail; }

    // The members "errorCode" and "errorMessage" of a JSON object body, when
    // present with the right type.
    std::optional<qint64> serverErrorCode() const;
    std::optional<QString> serverErrorMessage() const;

private:
    HttpErrorKind m_kind;
    std::optional<HttpResponse> m_response;
    QString m_detail;
};

// What the server client throws; what() is the Russian description in UTF-8.
class HttpException final : public std::exception {
public:
    explicit HttpException(HttpError error);

    const HttpError &error() const { return m_error; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    HttpError m_error;
    QByteArray m_what;
};

// The server's error code for a refused sign-in or session: a wrong login,
// PIN or token. Lets the sign-in tell a wrong PIN from other failures.
inline constexpr qint64 kServerAuthorizationErrorCode = -20002;
bool isServerAuthorizationFailure(const HttpError &error);
bool isServerAuthorizationFailure(const std::exception_ptr &error);

// The text of a failure for the log and the error dialogs: the Russian
// description of an HTTP failure; for a failure that gives a reason of its
// own (ReasonedFailure), that reason and its own text in brackets
// ("Диск заполнен: ... (database or disk is full)"); the
// exception's own text (what()) otherwise.
QString errDescription(const HttpError &error);
QString errDescription(const std::exception &error);
QString errDescription(const std::exception_ptr &error);

// For an HTTP failure whose response has a content type and a body: the body
// as text (bytes in Base64). Nothing otherwise.
std::optional<QString> errResponseBodyString(const HttpError &error);
std::optional<QString> errResponseBodyString(const std::exception &error);
std::optional<QString> errResponseBodyString(const std::exception_ptr &error);

// For an HTTP failure whose response has a content type: that type.
std::optional<QString> errResponseContentType(const HttpError &error);
std::optional<QString> errResponseContentType(const std::exception &error);
std::optional<QString> errResponseContentType(const std::exception_ptr &error);

} // namespace vm
