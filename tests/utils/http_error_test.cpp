/*
 * Checks how a failed HTTP request is turned into the text shown for it, and what can still be
 * read from the response it carries. A response is built from status, content type and bytes,
 * which settles the kind of its body. The error wraps that response, and the description then
 * depends on the kind of error, the status and the server's own error code. The same questions are
 * asked of a bare error, a thrown exception and an exception pointer, and the answers must agree.
 */
#include "utils/http_error.h"
#include "utils/json.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vm {
namespace {

// What a body that is no JSON object means, after the server's own words.
#define VM_NOT_MAP_REASON "Ответ сервера не прочитан: пришли не данные, а страница или текст ошибки. Повторите позже."

// Carries a charset parameter, so the tests using it also need JSON to be recognised with
// parameters after the media type.
const QString kJson = QStringLiteral("application/json; charset=utf-8");

// Builds a bad-response error the way a received answer would be: fromReceived decides from the
// header and the bytes whether the body is JSON, text or nothing. Passing std::nullopt stands for
// an answer without a content type header.
HttpError bad(int status, const char *body, std::optional<QString> contentType = kJson)
{
    return HttpError::badResponse(HttpResponse::fromReceived(status, std::move(contentType), QByteArray(body)));
}

TEST(HttpErrorText, everyTransportFailureHasItsOwnText)
{
    struct Case {
        HttpErrorKind kind;
        const char *text;
    };
    const Case cases[] = {
        {HttpErrorKind::ConnectionTimeout, "Ошибка: Тайм-аут соединения."},
        {HttpErrorKind::SendTimeout, "Ошибка: Тайм-аут отправки."},
        {HttpErrorKind::ReceiveTimeout, "Ошибка: Тайм-аут получения."},
        {HttpErrorKind::BadCertificate, "Ошибка сертификата."},
        {HttpErrorKind::Cancelled, "Ошибка: Соединение сброшено."},
        {HttpErrorKind::ConnectionError, "Ошибка соединения."},
        {HttpErrorKind::Unknown, "Ошибка интернет подключения."},
    };
    for (const auto &c : cases) {
        // The low-level message is given but must not show up in the text, which depends on the
        // kind alone.
        const HttpException e{HttpError(c.kind, std::nullopt, QStringLiteral("Connection refused"))};
        EXPECT_EQ(errDescription(e), QString::fromUtf8(c.text));
        // The exception's what() holds the same text in UTF-8, so code that knows only
        // std::exception reports the same words.
        EXPECT_STREQ(e.what(), c.text);
        // Without a response there is no body and no content type, which is reported as no value
        // and not as an empty string.
        EXPECT_EQ(errResponseBodyString(e), std::nullopt);
        EXPECT_EQ(errResponseContentType(e), std::nullopt);
    }
}

TEST(HttpErrorText, failureStatusesByServerErrorCode)
{
    struct Case {
        int status;
        const char *body;
        const char *text;
    };
    // Only 401, 403 and 500 look into the body here; 404, 502 and 200 give the status alone, even
    // when an error code was sent. Codes -20002 and -20001 have fixed texts that win over the
    // server's message. A missing or null code, or the number 500, gives the internal error text
    // without the message. 500.0 counts as 500 but is printed as sent, while the string "500" is
    // not that number and goes with the message. Any other code shows the message, or nothing
    // after the colon if there is none.
    const Case cases[] = {
        {403, R"({"errorCode":-20002,"errorMessage":"ignored"})",
         "Ошибка сервера [Статус: 403, код ошибки: -20002] : Ошибка авторизации."},
        {401, R"({"errorCode":-20001})", "Ошибка сервера [Статус: 401, код ошибки: -20001] : Метод не реализован."},
        {500, R"({"errorMessage":"x"})", "Внутренняя ошибка сервера [Статус: 500, код ошибки: null]."},
        {401, R"({"errorCode":null})", "Внутренняя ошибка сервера [Статус: 401, код ошибки: null]."},
        {403, R"({"errorCode":500,"errorMessage":"x"})", "Внутренняя ошибка сервера [Статус: 403, код ошибки: 500]."},
        {500, R"({"errorCode":500.0})", "Внутренняя ошибка сервера [Статус: 500, код ошибки: 500.0]."},
        {401, R"({"errorCode":12})", "Ошибка сервера [Статус: 401, код ошибки: 12] : "},
        {500, R"({"errorCode":-20500,"errorMessage":"Документ заблокирован"})",
         "Ошибка сервера [Статус: 500, код ошибки: -20500] : Документ заблокирован"},
        {500, R"({"errorCode":"500","errorMessage":"m"})", "Ошибка сервера [Статус: 500, код ошибки: 500] : m"},
        {500, "Internal Server Error", "Внутренняя ошибка сервера [Статус: 500] : Body is not Map. " VM_NOT_MAP_REASON},
        {401, R"([{"errorCode":1}])", "Внутренняя ошибка сервера [Статус: 401] : Body is not Map. " VM_NOT_MAP_REASON},
        {403, "", "Внутренняя ошибка сервера [Статус: 403] : Body is not Map. " VM_NOT_MAP_REASON},
        {404, R"({"errorCode":-20002})", "Ошибка отправки данных [Статус: 404]"},
        {502, "Bad gateway", "Ошибка отправки данных [Статус: 502]"},
        {200, "", "Ошибка отправки данных [Статус: 200]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errDescription(bad(c.status, c.body)), QString::fromUtf8(c.text)) << c.status << " " << c.body;
}

TEST(HttpErrorText, jsonSentAsPlainTextIsNoObject)
{
    // The declared type decides, not the look of the body: valid JSON sent as text/plain, or with
    // no type at all, is treated as no object and its code is not read.
    EXPECT_EQ(errDescription(bad(500, R"({"errorCode":-20002})", QStringLiteral("text/plain"))),
              QStringLiteral("Внутренняя ошибка сервера [Статус: 500] : Body is not Map. " VM_NOT_MAP_REASON));
    EXPECT_EQ(errDescription(bad(500, R"({"errorCode":-20002})", std::nullopt)),
              QStringLiteral("Внутренняя ошибка сервера [Статус: 500] : Body is not Map. " VM_NOT_MAP_REASON));
}

TEST(HttpErrorText, aMessageThatIsNoTextGivesTheFailureItself)
{
    // The message is an object where text is expected. The usual server error line cannot be
    // built, so the description reports that problem, naming the field and showing the value it
    // held.
    const QString text = errDescription(bad(401, R"({"errorCode":7,"errorMessage":{"a":1}})"));
    EXPECT_FALSE(text.startsWith(QStringLiteral("Ошибка сервера")));
    EXPECT_TRUE(text.contains(QStringLiteral("errorMessage"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(R"({"a":1})"))) << text.toStdString();
}

TEST(HttpErrorText, serverCodeAndMessageAreReadable)
{
    const HttpError e = bad(403, R"({"errorCode":-20002,"errorMessage":"Нет доступа"})");
    EXPECT_EQ(e.serverErrorCode(), -20002);
    EXPECT_EQ(e.serverErrorMessage(), QStringLiteral("Нет доступа"));
    // An HTML body has no fields to read, so the code is absent rather than zero.
    EXPECT_EQ(bad(500, "oops", QStringLiteral("text/html")).serverErrorCode(), std::nullopt);
    EXPECT_EQ(HttpError(HttpErrorKind::ConnectionError).serverErrorMessage(), std::nullopt);
}

TEST(HttpErrorText, otherFailuresGiveTheirOwnText)
{
    // The text of a standard exception is taken as UTF-8, so Cyrillic must come through unchanged.
    const std::runtime_error plain("Файл настроек повреждён");
    EXPECT_EQ(errDescription(plain), QStringLiteral("Файл настроек повреждён"));
    EXPECT_EQ(errResponseBodyString(plain), std::nullopt);
    EXPECT_EQ(errResponseContentType(plain), std::nullopt);

    EXPECT_EQ(errDescription(std::make_exception_ptr(plain)), QStringLiteral("Файл настроек повреждён"));
    // The HTTP error must be recognised inside the pointer as well. Treating it as a plain
    // std::exception first would be enough only if what() held the same text.
    EXPECT_EQ(errDescription(std::make_exception_ptr(HttpException(bad(404, "")))),
              QStringLiteral("Ошибка отправки данных [Статус: 404]"));
    // A thrown int has no message to ask for, so a fixed text is given.
    EXPECT_EQ(errDescription(std::make_exception_ptr(42)), QStringLiteral("Unknown exception"));
    // A null pointer holds no failure and gives an empty text. It needs its own case, because
    // std::rethrow_exception must not be called with a null pointer.
    EXPECT_EQ(errDescription(std::exception_ptr()), QString());
}

TEST(HttpErrorResponse, bodyAndContentTypeOnlyWithAContentTypeHeader)
{
    struct Case {
        HttpResponse response;
        std::optional<QString> body;
        std::optional<QString> contentType;
    };
    // The length is given explicitly because the first byte is zero: taken as a C string, the
    // array would be empty.
    const QByteArray bytes("\x00\x01\xff", 3);
    // The body is given only when a content type is present and the body is not empty. Raw bytes
    // come out as Base64, so 00 01 FF reads AAH/. The rows with bytes fill the structure directly
    // to set that kind by hand. An empty body still leaves the content type readable, and a header
    // with two types is returned whole.
    const Case cases[] = {
        {HttpResponse::fromReceived(500, kJson, R"({"errorCode":1})"), QStringLiteral(R"({"errorCode":1})"), kJson},
        {HttpResponse::fromReceived(404, QStringLiteral("text/plain"), "Не найдено"), QStringLiteral("Не найдено"),
         QStringLiteral("text/plain")},
        {HttpResponse{500, QStringLiteral("application/octet-stream"), HttpBodyKind::Bytes, bytes},
         QStringLiteral("AAH/"), QStringLiteral("application/octet-stream")},
        {HttpResponse::fromReceived(500, QStringLiteral("text/plain"), ""), std::nullopt, QStringLiteral("text/plain")},
        {HttpResponse::fromReceived(500, std::nullopt, R"({"errorCode":1})"), std::nullopt, std::nullopt},
        {HttpResponse{500, std::nullopt, HttpBodyKind::Bytes, bytes}, std::nullopt, std::nullopt},
        {HttpResponse::fromReceived(500, QStringLiteral("text/html, text/plain"), "x"), QStringLiteral("x"),
         QStringLiteral("text/html, text/plain")},
    };
    for (const auto &c : cases) {
        const HttpException e{HttpError::badResponse(c.response)};
        EXPECT_EQ(errResponseBodyString(e), c.body);
        EXPECT_EQ(errResponseContentType(e), c.contentType);
        // The pointer overloads must give the same answers as the direct ones, absent values
        // included.
        EXPECT_EQ(errResponseBodyString(std::make_exception_ptr(e)), c.body);
        EXPECT_EQ(errResponseContentType(std::make_exception_ptr(e)), c.contentType);
    }
    // A transport failure may still have received a response.
    const HttpError timedOut(HttpErrorKind::ReceiveTimeout, HttpResponse::fromReceived(200, kJson, "{}"));
    EXPECT_EQ(errResponseContentType(timedOut), kJson);
    // The kind of failure picks the text, so the 200 status of the response received before the
    // timeout does not matter.
    EXPECT_EQ(errDescription(timedOut), QStringLiteral("Ошибка: Тайм-аут получения."));
}

TEST(HttpErrorResponse, receivedBodyIsJsonOnlyWhenDeclaredAndWellFormed)
{
    EXPECT_EQ(HttpResponse::fromReceived(500, kJson, "{}").bodyKind, HttpBodyKind::Json);
    // Media type names are compared without regard to case. An array is JSON too, although the
    // description later reports it as no object.
    EXPECT_EQ(HttpResponse::fromReceived(500, QStringLiteral("Application/JSON"), "[1]").bodyKind, HttpBodyKind::Json);
    // A body that fails to parse is kept as text, so its content can still be shown.
    EXPECT_EQ(HttpResponse::fromReceived(500, kJson, "{broken").bodyKind, HttpBodyKind::Text);
    EXPECT_EQ(HttpResponse::fromReceived(500, QStringLiteral("text/plain"), "{}").bodyKind, HttpBodyKind::Text);
    // An empty body has its own kind, even where JSON was declared.
    EXPECT_EQ(HttpResponse::fromReceived(500, kJson, "").bodyKind, HttpBodyKind::None);
    // A bad-response failure always has a response to describe.
    EXPECT_EQ(errDescription(HttpError(HttpErrorKind::BadResponse)), QStringLiteral("Ошибка отправки данных [Статус: 0]"));
}

} // namespace
} // namespace vm
