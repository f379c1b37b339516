#pragma once
// What the shipment journal and its parts reach around them.

#include "domain/model/docs/outcome_model.h"
#include "domain/model/registry/outcome_task_model.h"
#include "ui/page/journals/journal/journal_flows.h"

#include <QList>

#include <utility>

namespace vm {

struct AgnlistModel;

// What the shipment journal reaches around it besides what every parent's journal does.
struct OutcomeJournalLinks : journal::ParentJournalLinks {
    qint64 zskId = -1;                            // this site
    // Reads the order's shipments; none: the document store at once.
    std::function<QCoro::Task<QList<OutcomeModel>>(qint64 orderLocalId)> readShipments;
    Obs<std::optional<DateTime>> *actualDateTime = nullptr;
    // The agents whose names the registry print offers; none: no names.
    const ObsList<AgnlistModel> *agents = nullptr;
    // Writes and opens the shipment registry (order's local id, agent).
    std::function<void(qint64 orderLocalId, std::optional<qint64> agentId)> printReestr;
    // "Печать реестра отправки": one print button per (label, print), open
    // until the user closes it.
    std::function<QCoro::Task<>(std::vector<std::pair<QString, std::function<void()>>> buttons)> printChoice;
    // The administrator's "Изменить статус": the status chosen, or none.
    std::function<QCoro::Task<std::optional<DocStatuses>>(DocStatuses selected, std::vector<DocStatuses> choices)>
        chooseStatus;
    // The browser page's copy of the opened order; none: nobody keeps one.
    std::function<void(const OutcomeTaskModel &)> setOpenedOrder;
};

} // namespace vm
