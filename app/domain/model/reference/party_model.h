#pragma once

#include "utils/date_time.h"

#include <QtGlobal>

namespace vm {

// A party (lot of goods received at the site).
struct PartyModel {
    qint64 id = 0;
    qint64 jurperson = 0;
    // -1 for a party that exists only as a locally made new-party record.
    qint64 numb = 0;
    DateTime incomeDate{};
    qint64 agn = 0;
    qint64 fond = 0;

    bool operator==(const PartyModel &) const = default;
};

} // namespace vm
