#pragma once

#include "utils/date_time.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>

namespace vm {

// The current site of the signed-in user with its lock dates.
struct ZskModel {
    qint64 id = -1;   // -1 when built from the server's site status alone
    QString name{};
    std::optional<qint64> agnId{};
    bool zskBlocked = false;
    std::optional<DateTime> harvLockDate{};
    std::optional<DateTime> inmoveLockDate{};
    std::optional<DateTime> prodIncomeLockDate{};
    std::optional<DateTime> outcomeLockDate{};
    bool useLots = false;

    // Registries of internal movements hold both movements and production
    // receipts, so they are locked from the earlier of the two dates, and not
    // at all while either is missing.
    std::optional<DateTime> inmoveReestrLockDate() const;

    // `useLots` is a display setting of the site, not part of its identity.
    bool operator==(const ZskModel &other) const;
};

size_t qHash(const ZskModel &zsk, size_t seed = 0);

} // namespace vm
