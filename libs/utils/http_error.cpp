/*
 * Turns failed requests into Russian text and into the facts callers ask about: the server's error
 * code, its message, the content type and the body. A received body is classified once, in
 * fromReceived; later reads go by the stored kind and parse the JSON anew for each question. The
 * errDescription and errResponse readers come in layers: the exception_ptr form rethrows to reach
 * the exception, the exception form looks for an HttpException, and the HttpError form does the
 * work.
 */
#include "utils/http_error.h"

#include "utils/exceptions.h"

#include "utils/json.h"
#include "utils/json_depth.h"
#include "utils/number_text.h"

namespace vm {
namespace {

// Statuses whose body carries the server's own error code and message.
bool hasServerErrorBody(int status) { return status == 401 || status == 403 || status == 500; }

// Yields null for a body not marked as JSON and, with parser exceptions switched off, a discarded
// value for malformed text. Neither is an object, so callers test is_object() before looking up
// members.
Json parseJsonBody(const HttpResponse &response)
{
    if (response.bodyKind != HttpBodyKind::Json)
        return Json();
    return Json::parse(response.body.constData(), response.body.constData() + response.body.size(), nullptr, false);
}

// Treats an absent member and an explicit null alike. The pointer leads into the object passed in,
// so the parsed body must outlive it.
const Json *member(const Json &object, const char *name)
{
    const auto it = object.find(name);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Takes an integer or a real, so 500 and 500.0 both match 500; the text "500" does not, and
// neither does a missing value.
bool numberEquals(const Json *value, qint64 expected)
{
    if (!value)
        return false;
    if (value->is_number_integer())
        return value->get<qint64>() == expected;
    if (value->is_number_float())
        return value->get<double>() == double(expected);
    return false;
}

// A JSON value as it reads inside a message: texts without quotes.
QString valueText(const Json *value)
{
    if (!value)
        return QStringLiteral("null");
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    if (value->is_number_integer())
        return QString::number(value->get<qint64>());
    if (value->is_number_float())
        return realToText(value->get<double>());
    return QString::fromStdString(value->dump());
}

// Narrows step by step: status, then body, then error code, then message. Status 404 yields just
// the status text; status 500 with errorCode -20001 yields the prefix holding both numbers,
// followed by the text for an unimplemented method.
QString badResponseText(const HttpResponse &response)
{
    const QString status = QString::number(response.statusCode);
    if (!hasServerErrorBody(response.statusCode))
        return QStringLiteral("Ошибка отправки данных [Статус: ") + status + QLatin1Char(']');

    const Json body = parseJsonBody(response);
    // The server's own words for it are kept; what they mean follows.
    if (!body.is_object())
        return QStringLiteral("Внутренняя ошибка сервера [Статус: ") + status
               + QStringLiteral("] : Body is not Map. Ответ сервера не прочитан: пришли не данные, а страница "
                                "или текст ошибки. Повторите позже.");

    const Json *code = member(body, "errorCode");
    // Built before the null check because the branch below shows it too: a missing code reads
    // "null" there.
    const QString codeText = valueText(code);
    // A body without a code is the server's own internal failure.
    if (!code || numberEquals(code, 500)) {
        return QStringLiteral("Внутренняя ошибка сервера [Статус: ") + status + QStringLiteral(", код ошибки: ")
               + codeText + QStringLiteral("].");
    }
    const QString prefix = QStringLiteral("Ошибка сервера [Статус: ") + status + QStringLiteral(", код ошибки: ")
                           + codeText + QStringLiteral("] : ");
    if (numberEquals(code, kServerAuthorizationErrorCode))
        return prefix + QStringLiteral("Ошибка авторизации.");
    if (numberEquals(code, -20001))
        return prefix + QStringLiteral("Метод не реализован.");
    const Json *message = member(body, "errorMessage");
    if (!message)
        return prefix;
    if (!message->is_string())
        return QStringLiteral("errorMessage of the server is not a text: ") + QString::fromStdString(message->dump());
    return prefix + QString::fromStdString(message->get<std::string>());
}

const HttpError *httpErrorOf(const std::exception &error)
{
    const auto *http = dynamic_cast<const HttpException *>(&error);
    return http ? &http->error() : nullptr;
}

// Rethrowing gives access to the object behind an exception_ptr. The fallback serves both a null
// pointer and a thrown value not derived from std::exception. An exception thrown by read itself
// is not caught here and goes on to the caller.
template <typename Result, typename Read>
Result readException(const std::exception_ptr &error, Read read, Result otherwise)
{
    if (!error)
        return otherwise;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return read(e);
    } catch (...) {
        return otherwise;
    }
}

} // namespace

// The depth check stands before Json::accept, so the short-circuit keeps too deeply nested text
// away from the parser.
HttpResponse HttpResponse::fromReceived(int statusCode, std::optional<QString> contentType, const QByteArray &body)
{
    HttpResponse response{statusCode, std::move(contentType), HttpBodyKind::None, body};
    if (body.isEmpty())
        return response;
    // A substring test that ignores case, so "application/problem+json" counts as well. The
    // parameter has been moved from by now, hence the read from the response.
    const bool saysJson = response.contentType && response.contentType->contains(QLatin1String("json"), Qt::CaseInsensitive);
    // A body nested past any answer of the server is kept as text: the
    // error texts built from it would walk it recursively.
    response.bodyKind = saysJson && withinServerAnswerDepth(body)
                                && Json::accept(body.constData(), body.constData() + body.size())
                            ? HttpBodyKind::Json
                            : HttpBodyKind::Text;
    return response;
}

// errDescription dereferences the response of a BadResponse without a check and relies on this
// constructor: a missing response becomes an empty one with status 0.
HttpError::HttpError(HttpErrorKind kind, std::optional<HttpResponse> response, QString detail)
    : m_kind(kind), m_response(std::move(response)), m_detail(std::move(detail))
{
    // A failure status always comes with the response that carried it.
    if (m_kind == HttpErrorKind::BadResponse && !m_response)
        m_response = HttpResponse{};
}

HttpError HttpError::badResponse(HttpResponse response)
{
    return HttpError(HttpErrorKind::BadResponse, std::move(response));
}

std::optional<qint64> HttpError::serverErrorCode() const
{
    if (!m_response)
        return std::nullopt;
    const Json body = parseJsonBody(*m_response);
    const Json *code = body.is_object() ? member(body, "errorCode") : nullptr;
    if (!code || !code->is_number_integer())
        return std::nullopt;
    return code->get<qint64>();
}

std::optional<QString> HttpError::serverErrorMessage() const
{
    if (!m_response)
        return std::nullopt;
    const Json body = parseJsonBody(*m_response);
    const Json *message = body.is_object() ? member(body, "errorMessage") : nullptr;
    if (!message || !message->is_string())
        return std::nullopt;
    return QString::fromStdString(message->get<std::string>());
}

// An absent code compares unequal to the constant, so a body that is not JSON or has no code is no
// authorization failure. The HTTP status is not consulted.
bool isServerAuthorizationFailure(const HttpError &error)
{
    return error.kind() == HttpErrorKind::BadResponse && error.serverErrorCode() == kServerAuthorizationErrorCode;
}

bool isServerAuthorizationFailure(const std::exception_ptr &error)
{
    return readException(
        error,
        [](const std::exception &e) {
            const HttpError *http = httpErrorOf(e);
            return http && isServerAuthorizationFailure(*http);
        },
        false);
}

// The text is built from m_error, since the parameter has been moved from by then; m_error is
// declared before m_what and so is initialized first. Storing the bytes keeps the pointer from
// what() valid after the constructor returns.
HttpException::HttpException(HttpError error) : m_error(std::move(error)), m_what(errDescription(m_error).toUtf8()) {}

QString errDescription(const HttpError &error)
{
    switch (error.kind()) {
    case HttpErrorKind::ConnectionTimeout: return QStringLiteral("Ошибка: Тайм-аут соединения.");
    case HttpErrorKind::SendTimeout: return QStringLiteral("Ошибка: Тайм-аут отправки.");
    case HttpErrorKind::ReceiveTimeout: return QStringLiteral("Ошибка: Тайм-аут получения.");
    case HttpErrorKind::BadCertificate: return QStringLiteral("Ошибка сертификата.");
    case HttpErrorKind::BadResponse: return badResponseText(*error.response());
    case HttpErrorKind::Cancelled: return QStringLiteral("Ошибка: Соединение сброшено.");
    case HttpErrorKind::ConnectionError: return QStringLiteral("Ошибка соединения.");
    case HttpErrorKind::AnswerTooLarge:
        return QStringLiteral("Ошибка: Ответ сервера больше допустимого размера")
               + (error.detail().isEmpty() ? QString() : QStringLiteral(" (") + error.detail() + QLatin1Char(')'))
               + QLatin1Char('.');
    case HttpErrorKind::Unknown: break;
    }
    return QStringLiteral("Ошибка интернет подключения.");
}

QString errDescription(const std::exception &error)
{
    if (const HttpError *http = httpErrorOf(error))
        return errDescription(*http);
    // ReasonedFailure is not derived from std::exception, so this cast goes sideways and succeeds
    // only for an object that inherits from both. An HTTP failure has already been answered above
    // and takes precedence.
    if (const auto *reasoned = dynamic_cast<const ReasonedFailure *>(&error))
        return reasoned->reason() + QStringLiteral(" (") + QString::fromUtf8(error.what()) + QLatin1Char(')');
    return QString::fromUtf8(error.what());
}

QString errDescription(const std::exception_ptr &error)
{
    // A null pointer gives an empty text, as there is no failure to describe; the other text is
    // for thrown values outside std::exception.
    return readException(error, [](const std::exception &e) { return errDescription(e); },
                         error ? QStringLiteral("Unknown exception") : QString());
}

std::optional<QString> errResponseContentType(const HttpError &error)
{
    return error.response() ? error.response()->contentType : std::nullopt;
}

std::optional<QString> errResponseContentType(const std::exception &error)
{
    const HttpError *http = httpErrorOf(error);
    return http ? errResponseContentType(*http) : std::nullopt;
}

std::optional<QString> errResponseContentType(const std::exception_ptr &error)
{
    return readException(error, [](const std::exception &e) { return errResponseContentType(e); },
                         std::optional<QString>());
}

std::optional<QString> errResponseBodyString(const HttpError &error)
{
    const auto &response = error.response();
    // Without a content type the body is withheld even if there is one.
    if (!response || !response->contentType)
        return std::nullopt;
    switch (response->bodyKind) {
    case HttpBodyKind::None: return std::nullopt;
    case HttpBodyKind::Bytes: return QString::fromLatin1(response->body.toBase64());
    case HttpBodyKind::Text:
    case HttpBodyKind::Json: break;
    }
    return QString::fromUtf8(response->body);
}

std::optional<QString> errResponseBodyString(const std::exception &error)
{
    const HttpError *http = httpErrorOf(error);
    return http ? errResponseBodyString(*http) : std::nullopt;
}

std::optional<QString> errResponseBodyString(const std::exception_ptr &error)
{
    return readException(error, [](const std::exception &e) { return errResponseBodyString(e); },
                         std::optional<QString>());
}

} // namespace vm
