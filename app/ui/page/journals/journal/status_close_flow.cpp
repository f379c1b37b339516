/*
 * Keeps an edited status beside the stored one. `select` changes only the edited one, and `commit`
 * writes it and then brings the target list and `saved` into line.
 */
#include "ui/page/journals/journal/status_close_flow.h"

#include <algorithm>

namespace vm::journal {

StatusCloseFlow::StatusCloseFlow(DocStatuses stored, bool movable) : saved(stored), status(stored), m_movable(movable)
{
    rebuildList(stored);
}

void StatusCloseFlow::rebuildList(DocStatuses stored)
{
    if (stored != DocStatuses::closed && m_movable)
        m_statusList = {DocStatuses::inWork, DocStatuses::closed};
    else
        m_statusList = {DocStatuses::closed};
}

void StatusCloseFlow::setChildrenOpen(bool open)
{
    // With Closed already chosen, the blocked list is left as it was.
    if (status.value() == DocStatuses::closed)
        return;
    blockedStatuses.assign(open ? std::vector<DocStatuses>{DocStatuses::closed} : std::vector<DocStatuses>{});
}

bool StatusCloseFlow::select(DocStatuses target)
{
    const auto &blocked = blockedStatuses.value();
    if (std::find(blocked.begin(), blocked.end(), target) != blocked.end())
        return false;
    status.set(target);
    return true;
}

void StatusCloseFlow::commit(const std::function<void(DocStatuses)> &save)
{
    // Must stay first: if it throws, the lines below do not run and `needsSave` still holds.
    save(status.value());
    rebuildList(status.value());
    saved.set(status.value());
    // The value is the same, but `saved` and the target list have changed, so watchers of `status`
    // are told by hand.
    status.notify();
}

} // namespace vm::journal
