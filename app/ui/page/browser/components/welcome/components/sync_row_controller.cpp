/*
 * Serves one refresh row over the shared store: m_kind picks either the boxes or the stock balance
 * members, and the observables returned are the store's own, so rows of the same kind show the
 * same state. A tap clears the old sign-in failure, awaits the store's refresh and records a new
 * failure on the row. shownError prefers that failure to the store's error.
 */
#include "ui/page/browser/components/welcome/components/sync_row_controller.h"

#include "domain/store/wp_store/wp_colls_loader.h"
#include "domain/store/wp_store/wp_store.h"

namespace vm {

SyncRowController::SyncRowController(WpStore &store, Kind kind, std::function<void()> onBoxListChanged)
    : m_store(store), m_kind(kind), m_onBoxListChanged(std::move(onBoxListChanged))
{
    if (m_kind == Kind::boxes && m_onBoxListChanged)
        m_boxListWorker = m_store.boxList.subscribe([this](const auto &) { m_onBoxListChanged(); });
}

SyncRowController::~SyncRowController()
{
    dispose();
    *m_alive = false;
}

void SyncRowController::dispose()
{
    m_boxListWorker.reset();
}

Obs<std::optional<DateTime>> &SyncRowController::syncTimestamp() const
{
    return m_kind == Kind::boxes ? m_store.boxesSyncTimestamp() : m_store.stockBalanceSyncTimestamp();
}

Obs<bool> &SyncRowController::isRunned() const
{
    return m_kind == Kind::boxes ? m_store.isBoxesSyncRunned() : m_store.isStockBalanceSyncRunned();
}

Obs<std::exception_ptr> &SyncRowController::exception() const
{
    return m_kind == Kind::boxes ? m_store.boxesSyncException() : m_store.stockBalanceSyncException();
}

std::exception_ptr SyncRowController::shownError() const
{
    return reauthFailure.value() ? reauthFailure.value() : exception().value();
}

QCoro::Task<> SyncRowController::onSyncTap()
{
    // The refresh may outlast this row. The weak pointer sits in the coroutine's frame and expires
    // with m_alive, so it is tested before a member is touched again.
    std::weak_ptr<bool> alive = m_alive;
    reauthFailure.set(nullptr);
    rowProgress.set(100);
    const bool done = m_kind == Kind::boxes ? co_await m_store.boxesSynchronize() : co_await m_store.stockBalanceSynchronize();
    if (alive.expired() || done)
        co_return;
    // False only when the sign-in before the refresh failed.
    reauthFailure.set(m_store.collsLoader().collectionsSyncException.value());
    rowProgress.set(-1);
}

} // namespace vm
