#pragma once
// The state of the two refresh rows (stock balance, boxes): the session
// store's running flag, last error and last time of the refresh, and the
// refresh itself. The row reads as an error while the last refresh failed,
// in its sign-in or in the refresh, wherever it was started.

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
    // What the row's status line shows: 100 (the last time), -1 while the
    // last refresh's error is recorded.
    Obs<int> rowProgress{100};

    // Refreshes the list; a failure of the refresh itself is thrown on.
    QCoro::Task<> onSyncTap();
    // The error to show for the row's error mark: the last refresh's.
    std::exception_ptr shownError() const;
    void dispose();

private:
    WpStore &m_store;
    Kind m_kind;
    std::function<void()> m_onBoxListChanged;
    Subscription m_boxListWorker;
    Subscription m_errorWorker;
};

} // namespace vm
