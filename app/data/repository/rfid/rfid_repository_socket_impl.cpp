/*
 * Fetches the reader's latest data over the network, using connection values taken from the
 * settings. Both constructors end in a settings source, a function called again at each reload and
 * each query. Host and port start out empty, so getLastData gives nothing until realoadSettings
 * has stored a usable pair. A query then exchanges bytes with the reader, parses them and, in
 * debug mode, logs the trail of the answer.
 */
#include "data/repository/rfid/rfid_repository_socket_impl.h"

#include "data/source/remote/network/rfid/response/data_response.h"
#include "data/source/remote/network/rfid/rfid_reader_client.h"
#include "domain/repository/settings_repository.h"
#include "utils/exceptions.h"
#include "utils/json.h"

#include <QLoggingCategory>

namespace vm {

Q_LOGGING_CATEGORY(lcRfidRepository, "vellmora.rfid.repository")

RfidClientSettings rfidClientSettings(const SettingsRepository &settings)
{
    const RfidSettingsModel &rfid = settings.rfid();
    // The settings count whole seconds, and the conversion to the struct's milliseconds is
    // implicit: 5 becomes 5000 ms.
    return RfidClientSettings{rfid.host, rfid.port, std::chrono::seconds(rfid.connectionTimeout),
                              std::chrono::seconds(rfid.receiveTimeout), settings.global().debugMode};
}

// The lambda holds its own share of the settings object, which keeps it alive as long as the
// source exists.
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
    // The range is checked before the cast because a quint16 wraps: 65537 would turn into port 1.
    m_port = s.port > 0 && s.port <= 65535 ? std::optional<quint16>(quint16(s.port)) : std::nullopt;
    m_connectionTimeout = s.connectionTimeout;
    m_receiveTimeout = s.receiveTimeout;
    co_return;
}

namespace {

void writeDebugRecord(const RfidAnswerTrail &trail)
{
    qCInfo(lcRfidRepository).noquote() << rfidDebugRecordText(trail);
}

} // namespace

QCoro::Task<std::optional<RfidLastData>> RfidRepositorySocketImpl::getLastData()
{
    if (!m_host || !m_port)
        co_return std::nullopt;

    const bool debug = m_settings().debugMode;
    RfidReaderEndpoint endpoint{*m_host, *m_port, m_connectionTimeout, m_receiveTimeout};
    // Declared outside both try blocks so that the handlers can still log what was gathered before
    // a failure.
    RfidAnswerTrail trail;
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
        const DataResponse response = readRfidAnswer(bytes, trail);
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
