/*
 * Compares two sets of field ids, one read straight from the tickets and one looked up through
 * each box's lot.
 */
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_fields_check.h"

#include <algorithm>
#include <optional>
#include <set>

namespace vm {

bool tripTicketAndBoxFieldsDiffer(const QList<HreestrTicketModel> &tickets, const QList<HreestrBoxModel> &boxes,
                                  const std::vector<HarvLotModel> &lots)
{
    std::set<std::optional<qint64>> ticketFields;
    for (const HreestrTicketModel &t : tickets)
        ticketFields.insert(t.fieldId);
    std::set<std::optional<qint64>> boxFields;
    for (const HreestrBoxModel &b : boxes) {
        const auto lot = std::ranges::find_if(lots, [&](const HarvLotModel &l) { return l.id == b.harvLotId; });
        if (lot != lots.end())
            boxFields.insert(lot->fieldId);
    }
    // Sets drop repeats, so tickets on fields 1, 1, 2 match boxes on 2, 1; no tickets and no boxes
    // also match.
    return ticketFields != boxFields;
}

} // namespace vm
