#include "data/source/remote/network/ks/ks_http_client.h"

#include "data/source/remote/network/ks/ks_exchange_deadlines.h"

#include "domain/model/settings/connection_settings_model.h"
#include "domain/repository/settings_repository.h"
#include "domain/repository/token_repository.h"
#include "domain/service/log/log_service.h"
#include "utils/app_start/app_instance_repository.h"
#include "utils/build_version.h"
#include "utils/clock.h"
#include "utils/json.h"
#include "utils/json_depth.h"
#include "utils/scoped_count.h"
#include "utils/services.h"

#include <QCoro/QCoroSignal>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QSslError>

#include <cstring>

namespace vm {

Q_LOGGING_CATEGORY(lcKsHttp, "vellmora.server.http")

namespace kshttp {

const QByteArray kContentType = QByteArrayLiteral("application/json; charset=utf-8");
const QByteArray kTokenHeader = QByteArrayLiteral("token");
const char *const kRedacted = "***";

// Members whose values never reach the debug log.
bool isSecretMember(const std::string &key)
{
    return key == "token" || key == "pin";
}

Json redacted(Json value)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (isSecretMember(it.key()) && !it.value().is_null())
                it.value() = kRedacted;
            else
                it.value() = redacted(std::move(it.value()));
        }
    } else if (value.is_array()) {
        for (auto &element : value)
            element = redacted(std::move(element));
    }
    return value;
}

// A body as the debug log shows it: its JSON, or the text as a JSON string
// (bytes that are no UTF-8 shown as replacement characters, a body nested
// past any answer of the server as text too).
QString bodyForLog(const QByteArray &body)
{
    if (withinServerAnswerDepth(body)) {
        Json parsed = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
        if (!parsed.is_discarded())
            return jsonToText(redacted(std::move(parsed)));
    }
    return jsonToText(Json(QString::fromUtf8(body).toStdString()));
}

std::optional<QString> contentTypeOf(const QNetworkReply &reply)
{
    if (!reply.hasRawHeader("content-type"))
        return std::nullopt;
    return QString::fromUtf8(reply.rawHeader("content-type"));
}

HttpErrorKind kindOfTransportError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return HttpErrorKind::BadCertificate;
    case QNetworkReply::OperationCanceledError:
        return HttpErrorKind::Cancelled;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return HttpErrorKind::ConnectionError;
    default:
        return HttpErrorKind::Unknown;
    }
}

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

// A request body that cannot be rewound. Qt resends a request on its own
// when a connection closes under it; with a body it cannot read twice it
// reports the close instead, so the rule below alone decides whether a
// request goes again (a change never does).
class OneShotBody final : public QIODevice {
public:
    explicit OneShotBody(QByteArray data) : m_data(std::move(data)) { open(QIODevice::ReadOnly); }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_pos + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, qint64(m_data.size()) - m_pos);
        std::memcpy(data, m_data.constData() + m_pos, size_t(count));
        m_pos += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

}   // namespace kshttp

namespace kshttp {

struct Sent {
    QString token;
    QByteArray payload;
};

// The outcome of one exchange; the caller decides about a resend.
struct ExchangeOutcome {
    std::optional<HttpResponse> response;
    std::optional<HttpError> error;
    bool closedBeforeHeader = false;
};

// The exchange as the debug log keeps it, the token and any PIN masked.
void writeDebugRecord(const KsRequestContext &context, const Sent &sent, const QNetworkReply &reply,
                      const ExchangeOutcome &outcome)
{
    Json requestHeaders = Json::object();
    requestHeaders["content-type"] = kContentType.toStdString();
    requestHeaders["token"] = sent.token.isEmpty() ? std::string() : std::string(kRedacted);
    QString message = QStringLiteral("Debug mode::RESTAPI: :request_headers[") + jsonToText(requestHeaders)
                      + QStringLiteral("]: :request_body[") + bodyForLog(sent.payload) + QLatin1Char(']');
    KsDebugRecord record;
    if (outcome.response) {
        Json responseHeaders = Json::object();
        for (const auto &[name, value] : reply.rawHeaderPairs())
            responseHeaders[QString::fromUtf8(name.toLower()).toStdString()] = QString::fromUtf8(value).toStdString();
        record.level = QStringLiteral("INFO");
        record.message = message + QStringLiteral(": :response_headers[") + jsonToText(responseHeaders)
                         + QStringLiteral("]: :response_body[") + bodyForLog(outcome.response->body) + QLatin1Char(']');
    } else {
        const auto &response = outcome.error->response();
        record.level = QStringLiteral("SEVERE");
        record.message = message + QStringLiteral(": :response_code[")
                         + (response ? QString::number(response->statusCode) : QStringLiteral("null"))
                         + QLatin1Char(']');
        record.error = std::make_exception_ptr(HttpException(*outcome.error));
    }
    if (context.debugSink) {
        context.debugSink(record);
    } else if (record.error) {
        qCCritical(lcKsHttp).noquote() << record.message << errDescription(record.error);
    } else {
        qCInfo(lcKsHttp).noquote() << record.message;
    }
}

}   // namespace kshttp

namespace {

QString domainOf(const ConnectionSettingsModel &settings)
{
    return settings.domain.trimmed().isEmpty() ? ConnectionSettingsModel::builtInDomain() : settings.domain;
}

}   // namespace

KsHttpClientOptions KsHttpClientOptions::fromSettings(const ConnectionSettingsModel &settings)
{
    KsHttpClientOptions options;
    options.domain = domainOf(settings);
    options.connectionTimeout = std::chrono::seconds(settings.connectionTimeout);
    options.sendTimeout = std::chrono::seconds(settings.sendTimeout);
    options.receiveTimeout = std::chrono::seconds(settings.receiveTimeout);
    options.unsafe = settings.unsafe;
    return options;
}

QString KsHttpClientOptions::endpoint() const
{
    QString base = domain.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!base.contains(QLatin1String("://")))
        base.prepend(QLatin1String("https://"));
    return base + QLatin1String(kBasePath) + QLatin1Char('/');
}

KsRequestContext KsRequestContext::fromRepositories(std::shared_ptr<const TokenRepository> token,
                                                    std::shared_ptr<const SettingsRepository> settings,
                                                    std::shared_ptr<const AppInstanceRepository> instance)
{
    KsRequestContext context;
    if (settings)
        context.domain = [settings] { return domainOf(settings->connection()); };
    context.token = [token] { return token ? token->token() : QString(); };
    context.commonFields = [settings, instance] {
        KsCommonFields fields;
        fields.appVer = kAppBuildVersion.toStringWithoutAType();
        if (settings) {
            fields.userId = settings->global().userId;
            fields.zskId = settings->global().zskId;
            fields.wpId = settings->global().wpId;
        }
        if (instance) {
            fields.deviceId = instance->deviceId().value_or(QString());
            fields.deviceInfo = instance->deviceDescription().value_or(QString());
            fields.presetNum = instance->preset().value_or(-1);
        }
        return fields;
    };
    context.debugMode = [settings] { return settings && settings->global().debugMode; };
    return context;
}

KsHttpClient::KsHttpClient(KsHttpClientOptions options, KsRequestContext context, std::shared_ptr<TimerFactory> timers)
    : m_options(std::move(options)), m_context(std::move(context)), m_timers(std::move(timers)),
      m_nam(std::make_unique<QNetworkAccessManager>())
{
    if (!m_timers)
        m_timers = std::make_shared<QtTimerFactory>();
    // Each exchange carries its own time-outs; Qt's transfer time-out would
    // blur which of the three ran out.
    m_nam->setTransferTimeout(0);
    if (m_options.unsafe)
        qCWarning(lcKsHttp) << "the central server's certificate is not checked (connection setting \"unsafe\")";
}

KsHttpClient::~KsHttpClient() = default;

std::shared_ptr<KsHttpClient> KsHttpClient::fromServices(const Services &services)
{
    auto settings = services.shared<SettingsRepository>();
    if (!settings)
        throw std::logic_error("the HTTP client needs the settings repository");
    KsRequestContext context = KsRequestContext::fromRepositories(services.shared<TokenRepository>(), settings,
                                                                  services.shared<AppInstanceRepository>());
    if (auto log = services.shared<LogService>()) {
        std::weak_ptr<LogService> weak = log;
        context.debugSink = [weak](const KsDebugRecord &record) {
            if (auto service = weak.lock())
                service->onRecord(
                    LogRecord{record.level, record.message, DateTime::currentLocal(), record.error, std::nullopt});
        };
    }
    return std::make_shared<KsHttpClient>(KsHttpClientOptions::fromSettings(settings->connection()),
                                          std::move(context));
}

Json KsHttpClient::withCommonFields(const Json &body) const
{
    Json out = body.is_object() ? body : Json::object();
    const KsCommonFields common = m_context.commonFields ? m_context.commonFields() : KsCommonFields{};
    out["app_ver"] = common.appVer;
    if (!out.contains("user_id") && common.userId >= 0)
        out["user_id"] = common.userId;
    if (!out.contains("zsk_id") && common.zskId >= 0)
        out["zsk_id"] = common.zskId;
    if (common.wpId >= 0)
        out["wp_id"] = common.wpId;
    out["device_id"] = common.deviceId;
    out["s_device_info"] = common.deviceInfo;
    out["s_preset_num"] = common.presetNum;
    return out;
}

namespace kshttp {

// The operation a body names, for the log; empty when it names none.
QString methodOf(const Json &body)
{
    if (!body.is_object())
        return {};
    const auto it = body.find("method");
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The server no longer takes the session the request carried.
bool sessionRefused(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HttpException &e) {
        return e.error().kind() == HttpErrorKind::BadResponse && e.error().response()
               && e.error().response()->statusCode == 401;
    } catch (...) {
        return false;
    }
}

}   // namespace kshttp

QCoro::Task<HttpResponse> KsHttpClient::post(const Json &body, KsRequestEffect effect)
{
    // Counted from here to the frame's end, whichever way it ends, a sign-in
    // between the two tries included.
    const ScopedCount inFlight(m_inFlight);
    // The caller's body is read again after the first try: this frame keeps its own.
    const Json request = body;
    const QString token = m_context.token ? m_context.token() : QString();
    std::exception_ptr refused;
    try {
        co_return co_await exchange(request, effect);
    } catch (...) {
        refused = std::current_exception();
    }
    // The sign-in itself is never renewed: its refusal is the answer.
    const bool signIn = request.is_object() && request.value("method", Json()) == "auth";
    if (!m_renewal || signIn || !kshttp::sessionRefused(refused))
        std::rethrow_exception(refused);
    // A copy: the renewal may be replaced while it runs.
    const SessionRenewal renewal = m_renewal;
    if (!co_await renewal(token))
        std::rethrow_exception(refused);
    qCInfo(lcKsHttp).noquote() << QString::fromUtf8("Сервер отклонил сеанс, вход выполнен заново; запрос отправляется ещё раз");
    co_return co_await exchange(request, effect);
}

QCoro::Task<HttpResponse> KsHttpClient::exchange(const Json &body, KsRequestEffect effect)
{
    kshttp::Sent sent;
    sent.token = m_context.token ? m_context.token() : QString();
    sent.payload = QByteArray::fromStdString(jsonToStdText(withCommonFields(body)));

    // A changed server address counts from the next request on.
    KsHttpClientOptions target = m_options;
    if (m_context.domain)
        target.domain = m_context.domain();
    const QUrl endpoint(target.endpoint());

    std::optional<HttpError> firstFailure;
    for (int attempt = 0; attempt < 2; ++attempt) {
        QNetworkRequest request{endpoint};
        request.setHeader(QNetworkRequest::ContentTypeHeader, kshttp::kContentType);
        request.setRawHeader(kshttp::kTokenHeader, sent.token.toUtf8());
        // The server speaks HTTP/1.1; the resend rule is about its connections.
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setHeader(QNetworkRequest::ContentLengthHeader, sent.payload.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);

        auto *payload = new kshttp::OneShotBody(sent.payload);
        std::unique_ptr<QNetworkReply, kshttp::DeleteLater> reply(m_nam->post(request, payload));
        payload->setParent(reply.get());
        QPointer<QNetworkReply> guard(reply.get());
        // False once this try has ended: a verdict still queued then has nothing to judge.
        const auto trying = std::make_shared<bool>(true);
        ExchangeDeadlines deadlines(*m_timers, m_options, [guard, trying, &deadlines] {
            // Judged behind what the exchange had already reported (the
            // connection made, the answer's last piece), and not from inside
            // the timer's own callback: the abort finishes the exchange,
            // which destroys the timer.
            if (guard) {
                QMetaObject::invokeMethod(
                    guard.data(),
                    [guard, trying, &deadlines] {
                        if (guard && *trying && deadlines.confirmExpiry())
                            guard->abort();
                    },
                    Qt::QueuedConnection);
            }
        });
        const auto tried = qScopeGuard([trying] { *trying = false; });
        QNetworkReply *r = reply.get();
        // An answer past the limit is cut off where its length shows: the
        // announced length, else what has arrived.
        bool tooLarge = false;
        const qint64 limit = m_options.maxAnswerBytes;
        auto refuseBeyond = [&tooLarge, limit, guard](qint64 length) {
            if (tooLarge || length <= limit)
                return;
            tooLarge = true;
            QMetaObject::invokeMethod(
                guard.data(),
                [guard] {
                    if (guard)
                        guard->abort();
                },
                Qt::QueuedConnection);
        };
        QObject::connect(r, &QNetworkReply::metaDataChanged, r, [r, &refuseBeyond] {
            const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid())
                refuseBeyond(length.toLongLong());
        });
        QObject::connect(r, &QNetworkReply::downloadProgress, r,
                         [&refuseBeyond](qint64 received, qint64) { refuseBeyond(received); });
        QObject::connect(r, &QNetworkReply::encrypted, r, [&deadlines] { deadlines.connected(); });
        QObject::connect(r, &QNetworkReply::uploadProgress, r,
                         [&deadlines](qint64 sentBytes, qint64 total) { deadlines.uploaded(sentBytes, total); });
        QObject::connect(r, &QNetworkReply::requestSent, r, [&deadlines] { deadlines.connected(); });
        QObject::connect(r, &QNetworkReply::metaDataChanged, r, [&deadlines] { deadlines.received(); });
        QObject::connect(r, &QNetworkReply::downloadProgress, r,
                         [&deadlines](qint64, qint64) { deadlines.received(); });
        QObject::connect(r, &QNetworkReply::sslErrors, r, [this, r](const QList<QSslError> &errors) {
            if (!m_options.unsafe)
                return;
            QStringList texts;
            for (const QSslError &e : errors)
                texts << e.errorString();
            qCWarning(lcKsHttp) << "accepting the server's certificate despite:" << texts.join(QStringLiteral("; "));
            r->ignoreSslErrors();
        });

        if (!r->isFinished())
            co_await qCoro(r, &QNetworkReply::finished);
        deadlines.stop();
        // The handlers above refer to this iteration's deadlines.
        QObject::disconnect(r, nullptr, r, nullptr);

        kshttp::ExchangeOutcome outcome;
        const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QByteArray answer = r->isOpen() && !tooLarge ? r->readAll() : QByteArray();
        if (tooLarge) {
            outcome.error = HttpError(HttpErrorKind::AnswerTooLarge, std::nullopt,
                                      QString::number(limit) + QString::fromUtf8(" байт"));
        } else if (const auto timedOut = deadlines.expired();
                   timedOut && (r->error() == QNetworkReply::OperationCanceledError || !status.isValid())) {
            // Cut off, or ended without an answer, once its time ran out. An
            // answer that arrived whole as the time ran out is the server's
            // and is taken below.
            outcome.error = HttpError(*timedOut, std::nullopt, r->errorString());
        } else if (status.isValid()) {
            HttpResponse response = HttpResponse::fromReceived(status.toInt(), kshttp::contentTypeOf(*r), answer);
            if (response.statusCode < 200 || response.statusCode > 299)
                outcome.error = HttpError::badResponse(std::move(response));
            else if (r->error() != QNetworkReply::NoError)
                outcome.error = HttpError(HttpErrorKind::Unknown, std::nullopt, r->errorString());
            else
                outcome.response = std::move(response);
        } else {
            outcome.error = HttpError(kshttp::kindOfTransportError(r->error()), std::nullopt, r->errorString());
            outcome.closedBeforeHeader =
                r->error() == QNetworkReply::RemoteHostClosedError || r->error() == QNetworkReply::ContentReSendError;
        }

        if (m_context.debugMode && m_context.debugMode())
            kshttp::writeDebugRecord(m_context, sent, *r, outcome);
        if (outcome.response)
            co_return std::move(*outcome.response);
        if (attempt == 0 && outcome.closedBeforeHeader) {
            const QString closed = QString::fromUtf8("Соединение закрыто до заголовка ответа на \"")
                                   + kshttp::methodOf(body)
                                   + QString::fromUtf8("\"; ");
            if (effect == KsRequestEffect::changesNothing) {
                qCInfo(lcKsHttp).noquote() << closed + QString::fromUtf8("запрос отправляется ещё раз");
                firstFailure = std::move(outcome.error);
                continue;
            }
            // The server may have taken the change before the connection
            // went: sent again, it could be made twice. The failure goes to
            // the sender as a lost answer.
            qCInfo(lcKsHttp).noquote()
                << closed + QString::fromUtf8("запрос меняет данные сервера и ещё раз не отправляется: сервер мог его принять");
        }
        throw HttpException(firstFailure ? std::move(*firstFailure) : std::move(*outcome.error));
    }
    throw HttpException(std::move(*firstFailure));   // not reached: the loop returns or throws
}

}   // namespace vm
