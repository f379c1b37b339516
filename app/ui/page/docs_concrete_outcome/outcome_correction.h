#pragma once

#include "domain/model/docs/outcome_model.h"
#include "domain/model/docs/prod_income_model.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace vm {

class PageDialogs;
class PageLife;
class WpDocsStore;

// The administrator's correction of a stored shipment. It may start unless
// the shipment is locked or a document made from it (the difference
// document of its overload split, its paired production receipt) is still
// posted; the correction of a difference document is told that its main
// document's corrections reach it. Its save moves the shipment, its receipt
// and its difference document together or not at all.
class OutcomeCorrection final {
public:
    OutcomeCorrection(PageLife &life, WpDocsStore &docs, PageDialogs &dialogs);
    OutcomeCorrection(const OutcomeCorrection &) = delete;
    OutcomeCorrection &operator=(const OutcomeCorrection &) = delete;

    // Whether the correction of `doc` may start; the weigher is told why not.
    QCoro::Task<bool> mayStart(OutcomeModel doc);

    // What a save wrote besides the shipment.
    struct Written {
        std::optional<ProdIncomeModel> receipt;
        std::optional<OutcomeModel> difference;
    };
    // Stores `model` (its difference document by `differenceId`); a
    // correction (`correcting`) takes its receipt and its difference
    // document along, in one transaction. `tag(n)` names the write n in
    // the change log.
    Written save(const OutcomeModel &model, bool correcting, std::optional<qint64> differenceId, qint64 userId,
                 const std::function<QString(int)> &tag);

    // Takes back the deletion request of `doc`: the shipment as stored
    // after, none when there was no request.
    std::optional<OutcomeModel> clearDeletion(const OutcomeModel &doc, qint64 userId);
    // Takes back the change request of `doc`; false when there was none.
    bool clearUpdate(const OutcomeModel &doc);

private:
    // "Дочерний документ <child> не снят с проведения!"
    QCoro::Task<> refuse(const QString &child);

    PageLife &m_life;
    WpDocsStore &m_docs;
    PageDialogs &m_dialogs;
};

} // namespace vm
