#pragma once

#include "ui/app_controller.h"

#include <QMetaObject>

#include <optional>

namespace vm {

// The platform's reports of the network (Qt's network information backend:
// reachability and transport medium) as the application controller reads
// them. A platform without a backend reports nothing, and the sign-in page
// then draws no network icon.
class NetworkReports final {
public:
    NetworkReports();
    ~NetworkReports();
    NetworkReports(const NetworkReports &) = delete;
    NetworkReports &operator=(const NetworkReports &) = delete;

    Obs<std::optional<NetworkStatus>> status;

    // Qt's reachability and transport medium (their enum values) as a status:
    // unreachable is "none", an unknown medium "other", an unknown
    // reachability nothing at all.
    static std::optional<NetworkStatus> statusOf(int reachability, int transportMedium);

private:
    void update();

    QMetaObject::Connection m_reachability;
    QMetaObject::Connection m_medium;
};

} // namespace vm
