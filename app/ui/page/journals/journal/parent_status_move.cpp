/*
 * Saves a parent's edited status in a fixed order: the store write, the journal told, the optional
 * short send, the journal told again. `change` takes the status from an awaited choice and then
 * goes the same way through `save`.
 */
#include "ui/page/journals/journal/parent_status_move.h"

#include "ui/router/page_life.h"

namespace vm::journal {

ParentStatusMove::ParentStatusMove(DocStatuses saved, bool movable, PageLife &life,
                                   Obs<std::optional<QString>> &failure, Kind kind)
    : flow(saved, movable), m_life(life), m_failure(failure), m_kind(std::move(kind))
{
}

QCoro::Task<> ParentStatusMove::save()
{
    try {
        flow.commit(m_kind.write);
    } catch (const std::exception &e) {
        // Nothing was saved: the edited status stays for another try.
        m_failure.setForced(QString::fromUtf8(e.what()));
        co_return;
    }
    // Reached only after a write that did not throw, so the journal never takes a status the store
    // refused.
    m_kind.settle(false);
    if (m_kind.shortSend)
        co_await m_life.guard(m_kind.shortSend());
    m_kind.settle(true);
}

QCoro::Task<> ParentStatusMove::change(QCoro::Task<std::optional<DocStatuses>> choice)
{
    const std::optional<DocStatuses> chosen = co_await m_life.guard(std::move(choice));
    if (!chosen)
        co_return;
    // Set directly and not through `select`, so the blocked targets do not refuse this choice.
    flow.status.set(*chosen);
    flow.blockedStatuses.assign(m_kind.childrenOpen() ? std::vector<DocStatuses>{DocStatuses::closed}
                                                      : std::vector<DocStatuses>{});
    co_await save();
}

} // namespace vm::journal
