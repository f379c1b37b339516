#pragma once

#include "utils/date_time.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>

namespace vm {

// A driver.
struct DriverModel {
    qint64 id = 0;
    QString driverfio{};
    // An RFID read names its driver by this number (dismissed drivers are not matched).
    std::optional<QString> drvTabnumb{};
    std::optional<QString> keyNumb{};
    bool signFired = false;
    std::optional<QString> lic{};
    std::optional<DateTime> licDate{};
    std::optional<qint64> agnId{};
    std::optional<QString> shortBirthday{};
    bool dismissed = false;

    // The identity of a driver: the staff flags and the birthday change on the
    // server without making it another driver, so they take no part. Fields
    // are compared one by one; equal hashes alone would let collisions pass.
    bool operator==(const DriverModel &other) const;
};

size_t qHash(const DriverModel &driver, size_t seed = 0);

// A series of combine operator's ticket numbers issued to a driver.
struct DriverTiketSeriesModel {
    qint64 id = 0;
    qint64 driverId = 0;
    DateTime issuedDate{};
    qint64 min = 0;
    qint64 max = 0;

    bool operator==(const DriverTiketSeriesModel &) const = default;
};

} // namespace vm
