#pragma once

#include "domain/enums/i_document_type.h"
#include "domain/model/docs/inmove_model.h"
#include "domain/model/docs/outcome_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/model/docs/small_records.h"
#include "domain/model/mod/mod_introduce_model.h"
#include "domain/model/registry/dreestr_model.h"
#include "domain/model/registry/hreestr_box_model.h"
#include "domain/model/registry/hreestr_con_group_model.h"
#include "domain/model/registry/hreestr_model.h"
#include "domain/model/registry/hreestr_reis_model.h"
#include "domain/model/registry/hreestr_ticket_model.h"
#include "domain/model/registry/ireestr_model.h"
#include "domain/model/registry/outcome_task_model.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace vm {

// Any document model, for code that holds a document without knowing its kind.
using AnyDocModel = std::variant<OutcomeModel, ProdIncomeModel, ProdincomeBoxModel, InmoveModel, InmoveBoxModel,
                                 HreestrModel, HreestrReisModel, HreestrTicketModel, HreestrConGroupModel,
                                 HreestrBoxModel, DreestrModel, IreestrModel, OutcomeTaskModel, TaraModel,
                                 NewDriverModel, NewPartyModel, WeightCorrectionModel>;

// The class name of the document held, for messages ("TaraModel").
QString docModelClassName(const AnyDocModel &doc);

// One row of the all-documents list: a trip, an internal movement, a
// production receipt or a shipment, with what decides whether the row may be
// removed.
struct DocPreviewModel final {
    using RemovabilityPredicate = std::function<bool(const DocPreviewModel &)>;

    IDocumentType docType;
    std::optional<ModIntroduceModel> introduce;   // the pending posting record, if any
    AnyDocModel doc;
    bool locked = false;                          // the document has a lock date
    std::optional<bool> signDel;                  // empty counts as not deleted
    bool parentClosed = false;
    RemovabilityPredicate removeabilityPredicate;   // empty: no extra rule
    QString barcode;                                // trips and shipments only

    // Throws std::invalid_argument "Документ не поддерживается: <class>" for a
    // document the list does not show.
    static DocPreviewModel fromDoc(const AnyDocModel &doc, std::optional<ModIntroduceModel> introduce,
                                   bool parentClosed, RemovabilityPredicate removeabilityPredicate = {});

    // The parent-closed flag of an internal movement or a production receipt:
    // a document without its internal-movement registry (none named, or the
    // named one is missing) counts as having a closed one, so that a document
    // whose registry cannot be checked is never removed from the list.
    static bool registryClosed(const std::optional<IreestrModel> &registry);

    qint64 id() const;
    // The text of the document's last failed send.
    std::optional<QString> error() const;
    // Not when deleted, locked or under a closed parent; otherwise the list's
    // rule, or yes when it has none.
    bool removable() const;
};

} // namespace vm
