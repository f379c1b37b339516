#pragma once

#include "domain/enums/fond_types.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vm {

// A fond (grain fund) of the company.
struct FondModel {
    qint64 id = 0;
    QString fndName{};
    qint64 fndNum = 0;
    std::optional<QString> yearStr{};
    bool isFromField = false;
    std::optional<FondTypes> type{};   // empty when the source has none

    bool operator==(const FondModel &) const = default;
};

} // namespace vm
