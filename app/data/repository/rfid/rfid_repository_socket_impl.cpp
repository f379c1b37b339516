#include "data/repository/rfid/rfid_repository_socket_impl.h"

#include "data/source/remote/network/rfid/response/data_response.h"
#include "data/source/remote/network/rfid/rfid_reader_client.h"
#include "domain/repository/settings_repository.h"
#include "utils/exceptions.h"
#include "utils/json.h"

#include <QLoggingCategory>
#include <QStringDecoder>

namespace vm {

Q_LOGGING_CATEGORY(lcRfidRepository, "vellmora.rfid.repository")

RfidClientSettings rfidClientSettings(const SettingsRepository &settings)
{
    const RfidSettingsModel &rfid = settings.rfid();
    return RfidClientSettings{rfid.host, rfid.port, std::chrono::seconds(rfid.connectionTimeout),
                              std::chrono::seconds(rfid.receiveTimeout), settings.global().debugMode};
}

RfidRepositorySocketImpl::RfidRepositorySocketImpl(std::shared_ptr<const SettingsRepository> settings,
                                                   std::chrono::milliseconds connectionTimeout,
                                                   std::chrono::milliseconds receiveTimeout)
    : RfidRepositorySocketImpl(SettingsSource([settings] { return rfidClientSettings(*settings); }),
                               connectionTimeout, receiveTimeout)
{
}

RfidRepositorySocketImpl::RfidRepositorySocketImpl(SettingsSource settings,
                                                   std::chrono::milliseconds connectionTimeout,
                                                   std::chrono::milliseconds receiveTimeout)
    : m_settings(std::move(settings)), m_connectionTimeout(connectionTimeout), m_receiveTimeout(receiveTimeout)
{
}

QCoro::Task<> RfidRepositorySocketImpl::realoadSettings()
{
    const RfidClientSettings s = m_settings();
    m_host = s.host.isEmpty() ? std::nullopt : std::optional<QString>(s.host);
    m_port = s.port > 0 && s.port <= 65535 ? std::optional<quint16>(quint16(s.port)) : std::nullopt;
    m_connectionTimeout = s.connectionTimeout;
    m_receiveTimeout = s.receiveTimeout;
    co_return;
}

namespace {

// The stages of one answer, kept for the debug record whether or not they succeed.
struct Trail {
    std::optional<qsizetype> length;
    std::optional<QString> text;
    std::optional<Json> json;
    std::optional<Json> object;
};

QString nullOr(const std::optional<QString> &s) { return s ? *s : QStringLiteral("null"); }

void writeDebugRecord(const Trail &t)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString record = QStringLiteral("Debug mode::Action ::RfidRepositorySocketImpl :: getLastData ") + crlf
                           + QStringLiteral(":: rData.length= ")
                           + (t.length ? QString::number(*t.length) : QStringLiteral("null"))
                           + QLatin1Char(' ') + crlf + QStringLiteral(":: String= ") + nullOr(t.text)
                           + QLatin1Char(' ') + crlf + QStringLiteral(":: JSON= ")
                           + (t.json ? plainMapText(*t.json) : QStringLiteral("null")) + QLatin1Char(' ')
                           + crlf + QStringLiteral(":: Obj= ")
                           + (t.object ? plainMapText(*t.object) : QStringLiteral("null"));
    qCInfo(lcRfidRepository).noquote() << record;
}

DataResponse decode(const QByteArray &bytes, Trail &trail)
{
    trail.length = bytes.size();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        throw FormatException(QStringLiteral("Ответ считывателя RFID не является текстом UTF-8"));
    trail.text = text;
    Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (json.is_discarded())
        throw FormatException(QStringLiteral("Ответ считывателя RFID не является JSON: ") + text);
    trail.json = json;
    DataResponse response = DataResponse::fromJson(json);
    trail.object = response.toJson();
    return response;
}

} // namespace

QCoro::Task<std::optional<RfidLastData>> RfidRepositorySocketImpl::getLastData()
{
    if (!m_host || !m_port)
        co_return std::nullopt;

    const bool debug = m_settings().debugMode;
    RfidReaderEndpoint endpoint{*m_host, *m_port, m_connectionTimeout, m_receiveTimeout};
    Trail trail;
    QByteArray bytes;
    try {
        bytes = co_await RfidReaderClient::exchange(endpoint);
    } catch (const RfidReaderException &e) {
        // Only a failure once connected leaves a record: it is an answer stage.
        if (debug && e.kind() != RfidReaderException::Kind::connection)
            writeDebugRecord(trail);
        throw;
    }

    try {
        const DataResponse response = decode(bytes, trail);
        if (debug)
            writeDebugRecord(trail);
        co_return RfidLastData{response.driverCode, response.trailerExtId, response.carExtId};
    } catch (...) {
        if (debug)
            writeDebugRecord(trail);
        throw;
    }
}

} // namespace vm
