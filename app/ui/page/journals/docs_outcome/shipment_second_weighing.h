#pragma once
// The second weighing of a shipment from the journal's feed: the gross on an
// outgoing order, the tare otherwise. Closing runs the overload split when
// the vehicle carries more than its axles may (an outgoing shipment, or an
// original of this site): the parent keeps the highest allowed weight and a
// child document takes the rest.

#include "domain/model/docs/outcome_model.h"
#include "ui/page/journals/docs_outcome/outcome_journal_links.h"
#include "ui/widget/dialogs/reverse_weighing_controller.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace vm {

class PageLife;

class ShipmentSecondWeighing final {
public:
    // `outgoing`: whether the order leaves this site (the gross is weighed
    // second); `userId`: the signed-in user at each write.
    ShipmentSecondWeighing(const OutcomeJournalLinks &links, PageLife &life, std::function<bool()> outgoing,
                           std::function<qint64()> userId);

    // Records the weighing of the shipment with this local id (and closes it
    // when asked); the journal reloads after it.
    QCoro::Task<> weigh(qint64 id, ReverseWeighingResult result);
    // The split at a closing weighing: the parent as the caller saves it,
    // or none when the split was refused or declined (nothing written).
    QCoro::Task<std::optional<OutcomeModel>> overload(OutcomeModel doc);

private:
    const OutcomeJournalLinks &m_links;
    PageLife &m_life;
    std::function<bool()> m_outgoing;
    std::function<qint64()> m_userId;
};

} // namespace vm
