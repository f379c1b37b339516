#pragma once

// The apply of a production receipt or an internal movement: the order of
// the store calls is the same for both kinds but for the policy's switches;
// the calls sit behind MoveSaveCalls so that the page binds them to the
// stores and a test can log their order over the same stores.

#include "domain/model/docs/inmove_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/model/docs/small_records.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace vm {

struct MovePolicy;

template <typename Doc>
class MoveSaveCalls {
public:
    virtual ~MoveSaveCalls() = default;
    virtual void addCorrection(const WeightCorrectionModel &correction) = 0;
    virtual qint64 add(const Doc &doc) = 0;
    virtual void toNextNum(qint64 number) = 0;
    // Reads the pending registry link of the document (the driver rule).
    virtual bool hasPendingRegistryLink(qint64 localId) = 0;
    virtual void detachFromRegistry(qint64 localId) = 0;
    virtual void update(const Doc &doc, const QString &reason) = 0;
    // Attaches a closed document to its driver's registry inside `journal`,
    // the document's own shift journal.
    virtual void attach(qint64 localId, std::optional<qint64> journal) = 0;
    virtual QCoro::Task<> post(qint64 localId) = 0;   // the posting record
    virtual QCoro::Task<> reloadBoxes() = 0;
    virtual void reloadJournal() = 0;
    virtual void shortSend() = 0;     // not awaited
    virtual void docsUpdated() = 0;   // tells open journals and lists
};

// What the page holds when it applies.
struct MoveWeights {
    std::optional<double> brutto, scaleBrutto, tara, scaleTara;
    std::optional<DateTime> bruttoDate, taraDate;
};

struct MoveApplyState {
    bool adminEdit = false;
    MoveWeights weights;
};

// The result of an apply: the document as stored (new ones with their id).
template <typename Doc>
struct MoveApplied {
    Doc doc;
    bool added = false;
    bool written = false;   // false: the stored document equals the built one
};

// Runs the apply of `built` (the document as the page's fields make it; its
// id is -1 for a new one) over `stored` (the document as last saved).
template <typename Doc>
QCoro::Task<MoveApplied<Doc>> applyMove(const MovePolicy &policy, MoveSaveCalls<Doc> &calls, Doc built,
                                        const std::optional<Doc> &stored, MoveApplyState state, QString reason);

extern template QCoro::Task<MoveApplied<ProdIncomeModel>>
applyMove(const MovePolicy &, MoveSaveCalls<ProdIncomeModel> &, ProdIncomeModel, const std::optional<ProdIncomeModel> &,
          MoveApplyState, QString);
extern template QCoro::Task<MoveApplied<InmoveModel>>
applyMove(const MovePolicy &, MoveSaveCalls<InmoveModel> &, InmoveModel, const std::optional<InmoveModel> &,
          MoveApplyState, QString);

// The reason tag the change log keeps with an update.
QString applyReason(const MovePolicy &policy, const QString &reason);

} // namespace vm
