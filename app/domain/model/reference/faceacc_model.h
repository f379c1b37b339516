#pragma once

#include "utils/date_time.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vm {

// A face account (personal account) of an agent.
struct FaceaccModel {
    qint64 id = 0;
    qint64 agentId = 0;
    qint64 facNum = 0;
    DateTime openDate{};
    std::optional<QString> docOpen{};
    std::optional<QString> facName{};

    bool operator==(const FaceaccModel &) const = default;
};

// The stock of one material of an agent and fond kept at the site.
struct PersonalStorageFaceaccModel {
    qint64 id = 0;
    qint64 zskId = 0;
    qint64 agnId = 0;
    std::optional<qint64> deptId{};
    std::optional<QString> deptCode{};
    qint64 fondId = 0;
    qint64 materialId = 0;
    double remainder = 0;

    bool operator==(const PersonalStorageFaceaccModel &) const = default;
};

} // namespace vm
