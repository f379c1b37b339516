#pragma once
// The status of a parent document edited from its journal (a shipment order,
// a harvest registry, a shift journal): what the status panel offers, what it
// may not reach while children are open, and the save that brings the edited
// status, the saved one and the stored document together.
//
// Usage: the journal makes one flow with the parent's status and whether the
// parent may move at all (`movable`: an outgoing order, a registry of this
// site); after each load it calls `setChildrenOpen`; the panel calls
// `select`; the view offers the save while `needsSave()`; the journal's
// save calls `commit(save)` with its own store write.

#include "domain/enums/doc_statuses.h"
#include "utils/obs.h"

#include <functional>
#include <vector>

namespace vm::journal {

class StatusCloseFlow final {
public:
    StatusCloseFlow(DocStatuses saved, bool movable);

    // The status stored: what the journal shows (its panel, its actions)
    // until the edited one is saved.
    Obs<DocStatuses> saved;
    // Edited in the journal (the panel's choice waiting for "ЗАКРЫТЬ"); saved only by commit.
    Obs<DocStatuses> status;
    // The targets the panel disables: Closed while some child is not closed.
    ObsList<DocStatuses> blockedStatuses;

    DocStatuses prevStatus() const { return saved.value(); }
    // In work then Closed while the parent is movable and not closed, else Closed alone.
    const std::vector<DocStatuses> &statusList() const { return m_statusList; }
    bool needsSave() const { return status.value() != saved.value(); }

    // After each load: whether some child is still open.
    void setChildrenOpen(bool open);
    // The panel's (or the administrator's dialog's) choice; a blocked target is refused.
    bool select(DocStatuses target);
    // Saves the edited status through `save` (which may throw: nothing changes then).
    void commit(const std::function<void(DocStatuses)> &save);

private:
    void rebuildList(DocStatuses stored);

    bool m_movable;
    std::vector<DocStatuses> m_statusList;
};

} // namespace vm::journal
