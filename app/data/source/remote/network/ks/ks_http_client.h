#pragma once

#include "utils/http_error.h"

#include "utils/json_fwd.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace vm {

struct ConnectionSettingsModel;
class AppInstanceRepository;
class Services;
class SettingsRepository;
class TimerFactory;
class TokenRepository;

// The members every request body carries besides its own. A negative user,
// site or weighing point means "not configured" and is not sent.
struct KsCommonFields {
    QString appVer;
    qint64 userId = -1;
    qint64 zskId = -1;
    qint64 wpId = -1;
    QString deviceId;
    QString deviceInfo;
    int presetNum = -1;
};

// Where the central server is and how long one exchange may take. The
// time-outs are fixed when the client is built; the domain is replaced by the
// request context's, when it has one, for every request.
struct KsHttpClientOptions {
    static constexpr const char *kBasePath = "/ords/menthara/zsk/v1";

    QString domain;   // "https://host[:port]"; a domain without a scheme gets "https://"
    std::chrono::milliseconds connectionTimeout{5000};
    std::chrono::milliseconds sendTimeout{5000};
    std::chrono::milliseconds receiveTimeout{30000};
    // Accept any server certificate, for this client's exchanges only.
    bool unsafe = false;
    // The longest answer taken: a longer one is refused (AnswerTooLarge) as
    // soon as its length is known, before it fills the memory.
    qint64 maxAnswerBytes = qint64(256) * 1024 * 1024;

    // The connection settings: domain (the built-in one when empty), the
    // three time-outs in whole seconds, the certificate option.
    static KsHttpClientOptions fromSettings(const ConnectionSettingsModel &settings);
    // The address every request is posted to: domain, base path, "/".
    QString endpoint() const;
};

// One record of the debug log of the exchanges; `error` is set on failures.
struct KsDebugRecord {
    QString level;   // "INFO" or "SEVERE"
    QString message;
    std::exception_ptr error;
};

// What each request reads at the moment it is sent.
struct KsRequestContext {
    // The server's domain as the settings hold it now; none: the options'.
    std::function<QString()> domain;
    std::function<QString()> token;
    std::function<KsCommonFields()> commonFields;
    std::function<bool()> debugMode;
    // Where debug records go; without one they go to the component's logging
    // category (and from there into the application log).
    std::function<void(const KsDebugRecord &)> debugSink;

    // The domain of the connection settings (the built-in one when empty),
    // the token of the token file, the ids and debug flag of the global
    // settings and the device identity of the instance repository, read anew
    // for every request.
    static KsRequestContext fromRepositories(std::shared_ptr<const TokenRepository> token,
                                             std::shared_ptr<const SettingsRepository> settings,
                                             std::shared_ptr<const AppInstanceRepository> instance);
};

// What a request does to the server's data, declared by each operation.
// Sending a request that changes nothing again cannot make the server hold
// anything twice; a change whose connection closed after it left may have
// been taken, and only its sender can settle that (by what a download tells).
enum class KsRequestEffect {
    changesNothing,   // the sign-in, the lists, the references and number reserves, the time, the reads
    changesServer,    // creates, updates, posting and unposting, deletions, links, reports
};

// The one HTTP client of the process for the central server: every operation
// is a POST of a JSON object to the endpoint with the session token in the
// header "token" and the common members added to the body. An exchange that
// fails throws HttpException; a connection closed before the answer's header
// is sent once more when the request changes nothing on the server, and
// fails as it came otherwise.
class KsHttpClient final {
public:
    // `timers` drives the three time-outs; none means Qt's own timers.
    KsHttpClient(KsHttpClientOptions options, KsRequestContext context, std::shared_ptr<TimerFactory> timers = nullptr);
    // The start-up set-up: options from the registered SettingsRepository's
    // connection section, the request context from the registered
    // TokenRepository, SettingsRepository and AppInstanceRepository, and the
    // debug records into the registered LogService when there is one.
    static std::shared_ptr<KsHttpClient> fromServices(const Services &services);
    ~KsHttpClient();
    KsHttpClient(const KsHttpClient &) = delete;
    KsHttpClient &operator=(const KsHttpClient &) = delete;

    const KsHttpClientOptions &options() const { return m_options; }

    // The body a request sends: the request's own members, then the common ones.
    Json withCommonFields(const Json &body) const;

    // Posts the request body (a JSON object) and returns the server's answer
    // (a 2xx status). Throws HttpException for a failed exchange.
    QCoro::Task<HttpResponse> post(const Json &body, KsRequestEffect effect);

    // Asked when the server refused the session of a request (status 401)
    // other than the sign-in: signs in again and tells whether the request
    // may go once more, with the token then current. It gets the token the
    // refused request carried, so that requests refused together sign in
    // once. Without one a refused request fails as it came.
    using SessionRenewal = std::function<QCoro::Task<bool>(QString refusedToken)>;
    void setSessionRenewal(SessionRenewal renewal) { m_renewal = std::move(renewal); }

    // Exchanges started and not yet ended. An exchange still running when
    // the client goes never ends, and neither do its callers: whoever
    // releases a client early waits for this to reach 0 first.
    int exchangesInFlight() const { return m_inFlight; }

private:
    // One exchange, and for a request that changes nothing its one resend
    // of a connection closed under it.
    QCoro::Task<HttpResponse> exchange(const Json &body, KsRequestEffect effect);

    int m_inFlight = 0;
    SessionRenewal m_renewal;
    KsHttpClientOptions m_options;
    KsRequestContext m_context;
    std::shared_ptr<TimerFactory> m_timers;
    std::unique_ptr<QNetworkAccessManager> m_nam;
};

}   // namespace vm
