#pragma once
// The save of a parent's status from its journal (a shipment order, a
// harvest registry): the edited status of its `StatusCloseFlow` written to
// the store, the journal told, the short send, and the journal told again
// once the send is over. The administrator's change of a closed parent
// chooses a status in a dialog and saves it the same way.
//
// What differs between the kinds is the `Kind`: the store write and what the
// journal does after it.

#include "ui/page/journals/journal/status_close_flow.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace vm {

class PageLife;

namespace journal {

class ParentStatusMove final {
public:
    struct Kind {
        // Writes the parent with this status (may throw: nothing changes then).
        std::function<void(DocStatuses)> write;
        // After a write: the journal takes the saved parent (`sent` false),
        // and again once the short send is over (`sent` true).
        std::function<void(bool sent)> settle;
        // Whether some child is still open.
        std::function<bool()> childrenOpen;
        // The short send with a full reset; none: no send.
        std::function<QCoro::Task<bool>()> shortSend;
    };

    ParentStatusMove(DocStatuses saved, bool movable, PageLife &life, Obs<std::optional<QString>> &failure, Kind kind);

    StatusCloseFlow flow;

    // "ЗАКРЫТЬ": saves the edited status; a failed write stays edited for
    // another try and its reason goes to `failure`.
    QCoro::Task<> save();
    // The administrator's change: the status chosen (none: cancelled) is set,
    // Closed is blocked while a child is open, and the status saved.
    QCoro::Task<> change(QCoro::Task<std::optional<DocStatuses>> choice);

private:
    PageLife &m_life;
    Obs<std::optional<QString>> &m_failure;
    Kind m_kind;
};

} // namespace journal
} // namespace vm
