/*
 * A plain value record of one place; equality includes both timestamps, so a changed
 * changeTimestamp alone makes two copies differ.
 */
#pragma once

#include "utils/date_time.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vm {

// A place of loading or unloading.
struct CargoPointModel {
    qint64 id = 0;
    std::optional<QString> name{};
    QString address{};
    QString code{};
    std::optional<qint64> agnId{};
    std::optional<qint64> zskId{};
    DateTime createTimestamp{};
    std::optional<DateTime> changeTimestamp{};

    bool operator==(const CargoPointModel &) const = default;
};

} // namespace vm
