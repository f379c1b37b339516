/*
 * Gives waybill numbers to the listed shipments that lack one and saves them through the document
 * store. A first pass picks the candidates on this site's side of the order, then one prefix is
 * built from the first of them and shared by all, and a last pass adds each shipment's own number.
 */
#include "ui/page/journals/docs_outcome/waybill_numbers.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "ui/page/journals/journal/journal_core.h"
#include "ui/page/journals/journal/journal_session.h"

#include <vector>

namespace vm {

bool WaybillNumbering::run(const QList<OutcomeModel> &listed) const
{
    WpCollectionsRepository &repo = docs.repository();
    std::vector<OutcomeModel> candidates;
    for (const OutcomeModel &m : listed) {
        if (m.ttnNumber)
            continue;
        // The sender must be this site on an outgoing order, the receiver otherwise; a shipment
        // with that side empty is passed over.
        const std::optional<qint64> side = outgoing ? m.zskFromId : m.zskToId;
        if (side && *side == zskId)
            candidates.push_back(m);
    }
    if (candidates.empty())
        return false;
    QString prefix;
    if (outgoing || ownIncoming) {
        const std::optional<WeightZoneModel> wp = session.currentWp ? session.currentWp->value() : std::nullopt;
        prefix = (wp ? wp->jurpersonCode : QString()) + QStringLiteral("-") + candidates.front().docPref
                 + QStringLiteral("-");
    } else {
        // An incoming order numbers after the sender's legal person.
        const OutcomeModel &first = candidates.front();
        const std::optional<OutcomeModel> sent = first.parentId ? repo.getDocOutcomeFromServerId(*first.parentId)
                                                                : std::nullopt;
        // Without the sender's original there is no prefix to build, so nothing has been saved
        // when this returns.
        if (!sent)
            return false;
        QString code;
        for (const WeightZoneModel &wp : journal::listOf(session.wpList)) {
            if (wp.jurpersonId == sent->jurpersonFromId) {
                code = wp.jurpersonCode;
                break;
            }
        }
        prefix = code + QStringLiteral("-") + sent->docPref + QStringLiteral("-");
    }
    // With the prefix "A-B-", a base numbered 12 gives "A-B-12", and an overload child of number
    // 12 gives "A-B-12-П", whatever its own number.
    const auto numberOf = [&repo](const OutcomeModel &base) -> QString {
        if (!base.overloadLocalId)
            return QString::number(base.docNum);
        const std::optional<OutcomeModel> parent = repo.getDocOutcome(*base.overloadLocalId);
        return (parent ? QString::number(parent->docNum) : QString()) + QStringLiteral("-П");
    };
    for (const OutcomeModel &candidate : candidates) {
        // Read again because ShipmentList::of puts display values into its rows (merged pair
        // weights, error mark, lock date), and saving a listed row would store them. A shipment no
        // longer found is skipped.
        std::optional<OutcomeModel> m = repo.getDocOutcome(candidate.id);
        if (!m)
            continue;
        QString number;
        if (!m->parentId) {
            number = prefix + numberOf(*m);
        } else if (const std::optional<OutcomeModel> p = repo.getDocOutcomeFromServerId(*m->parentId)) {
            number = prefix + numberOf(*p);
        }
        // A copy whose original is not here keeps no number.
        m->ttnNumber = number.isEmpty() ? std::nullopt : std::optional(number);
        docs.updateDocOutcome(*m, true, userId, saveTag);
    }
    return true;
}

} // namespace vm
