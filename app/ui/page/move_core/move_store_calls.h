/*
 * Declares the calls that applying a move document needs, carried out against a set of stores. The
 * save logic sees only the MoveSaveCalls interface, while posting and the box reload go out
 * through two callbacks given at construction. The same class serves both document models named at
 * the end.
 */
#pragma once

#include "ui/page/move_core/move_save.h"

#include <functional>

namespace vm {

class WpStore;
class WpDocsStore;
class WpSysStore;
class WpDocsInmoveStore;
struct MovePolicy;

// References rather than pointers: none can be null or rebound, and each store must outlive
// whatever holds this struct.
struct MoveStores {
    WpStore &session;
    WpDocsStore &docs;
    WpSysStore &sys;
    WpDocsInmoveStore &journal;
};

// The apply's calls bound to the stores. The posting record and the box
// reload belong to the page (its posting control and box table).
template <typename Doc>
class StoreMoveSaveCalls final : public MoveSaveCalls<Doc> {
public:
    StoreMoveSaveCalls(const MovePolicy &policy, MoveStores stores, std::function<QCoro::Task<>(qint64)> post,
                       std::function<QCoro::Task<>()> reloadBoxes);

    void addCorrection(const WeightCorrectionModel &correction) override;
    qint64 add(const Doc &doc) override;
    void toNextNum(qint64 number) override;
    bool hasPendingRegistryLink(qint64 localId) override;
    void detachFromRegistry(qint64 localId) override;
    void update(const Doc &doc, const QString &reason) override;
    void attach(qint64 localId, std::optional<qint64> journal) override;
    QCoro::Task<> post(qint64 localId) override;
    QCoro::Task<> reloadBoxes() override;
    void reloadJournal() override;
    void shortSend() override;
    void docsUpdated() override;

private:
    // Kept by reference, so the policy must outlive this object.
    const MovePolicy &m_policy;
    MoveStores m_stores;
    std::function<QCoro::Task<>(qint64)> m_post;
    std::function<QCoro::Task<>()> m_reloadBoxes;
};

// Including this header does not instantiate these two, so exactly one source file must.
extern template class StoreMoveSaveCalls<ProdIncomeModel>;
extern template class StoreMoveSaveCalls<InmoveModel>;

} // namespace vm
