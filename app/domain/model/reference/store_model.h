#pragma once

#include "domain/enums/storing_types.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vm {

// A store of the site.
struct StoreModel {
    qint64 id = 0;
    bool signLock = false;
    std::optional<qint64> techId{};   // vehicle or machine linked to the store
    QString stNum{};
    std::optional<QString> description{};
    std::optional<QString> typeName{};
    std::optional<qint64> type{};
    bool cellControl = false;
    bool inType = false;
    bool harvIncome = false;
    StoringTypes storingType{};

    bool operator==(const StoreModel &) const = default;
};

} // namespace vm
