/*
 * Gives a refresh row one interface over two sets of observables in the session store, chosen by
 * the kind. Flag, time and error are references to the store's own, so a refresh started elsewhere
 * shows here as well; only rowProgress belongs to the controller, and it is derived from the
 * error.
 */
#include "ui/widget/sync_row/sync_row_controller.h"

#include "domain/store/wp_store/wp_colls_loader.h"
#include "domain/store/wp_store/wp_store.h"

namespace vm {

SyncRowController::SyncRowController(WpStore &store, Kind kind, std::function<void()> onBoxListChanged)
    : m_store(store), m_kind(kind), m_onBoxListChanged(std::move(onBoxListChanged))
{
    // For the other kind a given callback is kept but never called.
    if (m_kind == Kind::boxes && m_onBoxListChanged)
        m_boxListWorker = m_store.boxList.subscribe([this](const auto &) { m_onBoxListChanged(); });
    const auto follow = [this](const std::exception_ptr &error) { rowProgress.set(error ? -1 : 100); };
    // Takes in an error recorded before this controller existed.
    follow(exception().value());
    m_errorWorker = exception().subscribe(follow);
}

SyncRowController::~SyncRowController()
{
    dispose();
}

void SyncRowController::dispose()
{
    // Resetting twice does no harm, so an owner may call dispose() before the destructor does.
    m_boxListWorker.reset();
    m_errorWorker.reset();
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
    return exception().value();
}

QCoro::Task<> SyncRowController::onSyncTap()
{
    if (m_kind == Kind::boxes)
        co_await m_store.boxesSynchronize();
    else
        co_await m_store.stockBalanceSynchronize();
}

} // namespace vm
