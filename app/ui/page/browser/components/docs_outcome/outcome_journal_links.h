#pragma once
// What the shipment journal and its parts reach around them.

#include "domain/enums/doc_statuses.h"
#include "domain/model/docs/outcome_model.h"
#include "domain/model/registry/outcome_task_model.h"
#include "ui/page/browser/components/journal/journal_core.h"
#include "ui/page/browser/components/journal/journal_session.h"
#include "ui/router/routes.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vm {

class Clock;
class SettingsStore;
class TimerFactory;
class WpDocsStore;
class WpSysStore;
struct AgnlistModel;

// What the shipment journal reaches around it. The program takes them from
// the container and the browser page; tests give their own.
struct OutcomeJournalLinks {
    JournalSession session;
    std::shared_ptr<WpDocsStore> docs;
    std::shared_ptr<WpSysStore> numbers;          // the split's numbering
    std::shared_ptr<SettingsStore> settings;      // none: default settings
    std::shared_ptr<const Clock> clock;           // none: the system clock
    TimerFactory *timers = nullptr;               // none: the journal's own Qt timers
    qint64 zskId = -1;                            // this site
    journal::JournalDialogs dialogs;
    // Opens a document page and completes when it closes; a route without a
    // page throws RouteError at once.
    std::function<QCoro::Task<QVariant>(QString route, RouteArgs args)> openRoute;
    // The short send with a full reset.
    std::function<QCoro::Task<bool>()> shortSend;
    // Reads the order's shipments; none: the document store at once.
    std::function<QCoro::Task<QList<OutcomeModel>>(qint64 orderLocalId)> readShipments;
    // The browser page's memory; none: the journal keeps its own.
    Obs<int> *sortColumn = nullptr;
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
