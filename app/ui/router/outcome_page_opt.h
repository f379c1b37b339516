#pragma once

#include <QMetaType>
#include <QtGlobal>

#include <optional>

namespace vm {

// How the shipment page is opened, the only argument of its route (under
// `kArgKey`). An existing shipment: `currentDocId`, its order optional. A new
// one: `parentReestrDocId` (required), prefilled from `templateDocId` when given.
struct DocOutcomePageOpt {
    bool fromChLog = false;   // opened from the change log: no administrator panel
    bool readonly = false;
    std::optional<qint64> currentDocId;
    std::optional<qint64> parentReestrDocId;
    std::optional<qint64> templateDocId;

    static constexpr const char *kArgKey = "/docs_concrete_outcome_opt";
    bool operator==(const DocOutcomePageOpt &) const = default;
};

} // namespace vm

Q_DECLARE_METATYPE(vm::DocOutcomePageOpt)
