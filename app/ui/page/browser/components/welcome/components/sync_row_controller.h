#pragma once
// The state of the two refresh rows (stock balance, boxes): the session
// store's running flag, last error and last time of the refresh, and the
// refresh itself. A failed re-authentication before the refresh is kept on
// the row (the store records it as the reference load's error, where the
// row's user would not look).

#include "utils/date_time.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace vm {

class WpStore;

class SyncRowController final {
public:
    enum class Kind { stockBalance, boxes };

    // `onBoxListChanged` (boxes only) runs after every later change of the box list.
    SyncRowController(WpStore &store, Kind kind, std::function<void()> onBoxListChanged = {});
    ~SyncRowController();

    Kind kind() const { return m_kind; }
    Obs<std::optional<DateTime>> &syncTimestamp() const;
    Obs<bool> &isRunned() const;
    Obs<std::exception_ptr> &exception() const;
    // The failure of the sign-in before this row's last refresh, if it failed there.
    Obs<std::exception_ptr> reauthFailure;
    // What the row's status line shows: 100 (the last time), -1 after a failed sign-in.
    Obs<int> rowProgress{100};

    // Refreshes the list; a failure of the refresh itself is thrown on.
    QCoro::Task<> onSyncTap();
    // The error to show for the row's error mark: its own sign-in failure, else the refresh's.
    std::exception_ptr shownError() const;
    void dispose();

private:
    WpStore &m_store;
    Kind m_kind;
    std::function<void()> m_onBoxListChanged;
    Subscription m_boxListWorker;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vm
