#pragma once

#include "domain/model/docs/outcome_model.h"
#include "domain/model/reference/storeplace_model.h"
#include "domain/model/registry/outcome_task_model.h"
#include "ui/widget/app_docs_status_panel.h"

#include <optional>
#include <vector>

namespace vm {

// What keeps an order with child shipments from being edited.
struct OutcomeTaskBars {
    bool hasPostedChildren = false;
    bool hasActiveVsd = false;
    bool hasProdIncomeChildren = false;
    bool any() const { return hasPostedChildren || hasActiveVsd || hasProdIncomeChildren; }
};

// The rows that name the bars, in the interface language; none without a bar.
StatusTooltips outcomeTaskBarRows(const OutcomeTaskBars &bars);

// What an order has chosen, for the rows of what it lacks.
struct OutcomeTaskChoices {
    bool material = false;
    bool partyFond = false;
    bool partyAgn = false;
    bool agnTo = false;
    bool faceacc = false;
    bool cargoPointFrom = false;
    bool cargoPointTo = false;
    bool signIncome = false;
    bool signProdOrder = false;
    bool prodOrder = false;
    bool signFromZskRecipient = false;
    bool zskRecipient = false;
};

// One row per missing choice or forbidden combination, in the order the page lists them.
StatusTooltips outcomeTaskMissingRows(const OutcomeTaskChoices &choices);

// What the administrator's save needs to carry an order into one child.
struct OutcomeTaskChildContext {
    // The counterparty of the first work point of the order's sender site; none: the child keeps its own.
    std::optional<qint64> agnFromId;
    const std::vector<StoreoperModel> *storeopers = nullptr;
    qint64 thisZskId = 0;
    bool hasRecipientSite = false;
};

// The store operations the administrator's save looks for.
namespace outcome_task_stoper {
inline constexpr qint64 kIncome = 2328833;
inline constexpr qint64 kIncomeOld = 57583;
inline constexpr qint64 kShipment = 2140;
inline constexpr qint64 kShipmentToSite = 9688;
} // namespace outcome_task_stoper

// The child with the order's 14 fields: material, production order, sender
// and recipient counterparties and sites, store operation, both cargo
// points, party owner and fund, personal account, payer and declaration.
OutcomeModel outcomeTaskChild(const OutcomeTaskModel &order, OutcomeModel child, const OutcomeTaskChildContext &context);

} // namespace vm
