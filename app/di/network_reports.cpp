/*
 * Keeps one observable network status in step with Qt's network information. The constructor loads
 * the backend, subscribes to its two change signals and reads the state once; each signal runs
 * update() again, which reads both values afresh and maps them through statusOf().
 */
#include "di/network_reports.h"

#include <QLoggingCategory>
#include <QNetworkInformation>

namespace vm {
namespace {

Q_LOGGING_CATEGORY(lcNetwork, "vellmora.shell.network")

using Info = QNetworkInformation;

} // namespace

std::optional<NetworkStatus> NetworkReports::statusOf(int reachability, int transportMedium)
{
    // Reachability is settled first, so a disconnected device gives none even while the medium
    // still says WiFi.
    switch (Info::Reachability(reachability)) {
    case Info::Reachability::Unknown:
        return std::nullopt;
    case Info::Reachability::Disconnected:
        return NetworkStatus::none;
    case Info::Reachability::Local:
    case Info::Reachability::Site:
    case Info::Reachability::Online:
        break;
    }
    switch (Info::TransportMedium(transportMedium)) {
    case Info::TransportMedium::Ethernet:
        return NetworkStatus::ethernet;
    case Info::TransportMedium::WiFi:
        return NetworkStatus::wifi;
    case Info::TransportMedium::Cellular:
        return NetworkStatus::mobile;
    case Info::TransportMedium::Bluetooth:
        return NetworkStatus::bluetooth;
    case Info::TransportMedium::Unknown:
        break;
    }
    return NetworkStatus::other;
}

NetworkReports::NetworkReports()
{
    if (!Info::loadBackendByFeatures(Info::Feature::Reachability)) {
        qCInfo(lcNetwork) << "the platform reports no network state";
        return;
    }
    Info *info = Info::instance();
    m_reachability = QObject::connect(info, &Info::reachabilityChanged, [this] { update(); });
    m_medium = QObject::connect(info, &Info::transportMediumChanged, [this] { update(); });
    // The signals tell of changes only, so the state at start has to be read here.
    update();
}

NetworkReports::~NetworkReports()
{
    // The lambdas capture this and were connected without a context object, so Qt would go on
    // calling them after destruction.
    QObject::disconnect(m_reachability);
    QObject::disconnect(m_medium);
}

void NetworkReports::update()
{
    const Info *info = Info::instance();
    if (info)
        status.set(statusOf(int(info->reachability()), int(info->transportMedium())));
}

} // namespace vm
