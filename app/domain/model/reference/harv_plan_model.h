#pragma once

#include "utils/date_time.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vm {

// A row of the harvest plan: field, crop and department.
struct HarvPlanModel {
    qint64 id = 0;
    qint64 fieldId = 0;
    QString fieldNum{};
    std::optional<qint64> cropZsk{};
    std::optional<qint64> harvMaterial{};
    std::optional<QString> deptName{};
    std::optional<qint64> deptId{};
    std::optional<QString> serialNumberCroprot{};
    std::optional<QString> harvMaterialNameKs{};

    bool operator==(const HarvPlanModel &) const = default;
};

// A harvest lot.
struct HarvLotModel {
    qint64 id = 0;
    qint64 materialId = 0;
    std::optional<qint64> sortId{};
    QString navCode{};   // empty text, never absent
    qint64 fieldId = 0;
    DateTime harvDate{};
    qint64 number = 0;
    std::optional<QString> description{};
    std::optional<DateTime> changeTimestamp{};
    std::optional<DateTime> createTimestamp{};

    bool operator==(const HarvLotModel &) const = default;
};

} // namespace vm
