#pragma once

#include "utils/date_time.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace vm {

class DocPageLifecycle;
class PageDialogs;

// The administrator's correction of a stored document. Beginning is refused
// with the lock message on a document that carries a lock date; otherwise
// the poll stops (it would overwrite the fields being corrected) until the
// correction is saved. A failed save leaves the correction on.
class AdminEdit final {
public:
    AdminEdit(PageDialogs &dialogs, DocPageLifecycle &lifecycle);

    Obs<bool> active{false};

    // True when the correction began.
    QCoro::Task<bool> begin(std::optional<DateTime> lockDate);
    // Saves through the page's save (merged with any running one); on
    // success the correction ends and the poll starts again when `poll`.
    QCoro::Task<bool> save(bool poll);

private:
    PageDialogs &m_dialogs;
    DocPageLifecycle &m_lifecycle;
};

} // namespace vm
