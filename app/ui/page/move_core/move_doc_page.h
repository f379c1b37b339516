#pragma once

// The part of a move page that knows the type of its document: the document
// as last stored, how it is read again, built, applied and polled. What the
// two kinds do differently here is the kind's row (MoveDocKind in the .cpp:
// its policy, its route argument and its read) and the one hook through
// which a page writes its own fields.

#include "domain/model/docs/inmove_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "ui/page/move_core/move_page.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace vm {

template <typename Doc>
class MoveDocPage : public MovePageBase {
public:
    ~MoveDocPage() override;

    // The document as last stored (empty until a new one is saved).
    Obs<std::optional<Doc>> storedDoc;

    // The document as the fields make it now (what an apply stores).
    Doc built() const;

    bool journalBound() const final;

protected:
    MoveDocPage(MovePageLinks links, const RouteArgs &args);

    // Writes the kind's own fields into `doc`; `stored` is the document as
    // last saved (none: `doc` is a new one).
    virtual void writeOwnFields(Doc &doc, const std::optional<Doc> &stored) const = 0;
    // The box rows again after an apply, where the policy asks for it.
    virtual QCoro::Task<> reloadBoxesAfterApply();
    // The stored document of this kind with this local id.
    std::optional<Doc> readStored(qint64 localId) const;

    QCoro::Task<bool> storeDocument(QString reason) final;
    QCoro::Task<> pollOnce() final;
    std::optional<qint64> storedId() const final;
    std::optional<DateTime> storedLockDate() const final;
    std::optional<TaraModel> reReadTare() final;
    void attachToDriverRegistry(const MoveStores &stores, qint64 id) final;

private:
    MoveDocPage(MovePageLinks links, MoveArgs args);
};

extern template class MoveDocPage<InmoveModel>;
extern template class MoveDocPage<ProdIncomeModel>;

} // namespace vm
