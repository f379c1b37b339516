/*
 * Counts running status changes through holds and delays the leaving of the page until the count
 * is back at zero. The holds share the counter, so a change that outlives the gate can still lower
 * it. A close during a change parks a completion beside the counter, and the last hold's
 * destructor completes it.
 */
#include "ui/page/doc_core/status_change_gate.h"

#include "ui/router/page_life.h"

#include <utility>

namespace vm {

struct StatusChangeGate::Hold::State {
    int running = 0;
    std::vector<vw::Completion<bool>> settled;
};

StatusChangeGate::Hold::Hold(std::shared_ptr<State> state) : m_state(std::move(state))
{
    ++m_state->running;
}

StatusChangeGate::Hold::~Hold()
{
    if (!m_state)
        return;   // moved from
    if (--m_state->running == 0) {
        // The list is emptied before the waiters are completed, so nothing a completion sets off
        // can alter the vector being walked.
        for (vw::Completion<bool> &c : std::exchange(m_state->settled, {}))
            c.complete(true);
    }
}

StatusChangeGate::StatusChangeGate(PageLife &life) : m_life(life), m_state(std::make_shared<Hold::State>()) {}

StatusChangeGate::Hold StatusChangeGate::hold()
{
    return Hold(m_state);
}

bool StatusChangeGate::busy() const
{
    return m_state->running > 0;
}

void StatusChangeGate::close(std::function<void()> leave)
{
    if (m_leaving)
        return;
    m_leaving = true;
    if (!busy()) {
        leave();
        return;
    }
    vw::Completion<bool> settled;
    m_state->settled.push_back(settled);
    m_life.spawn(leaveWhenSettled(settled, std::move(leave)));
}

QCoro::Task<bool> StatusChangeGate::store(QCoro::Task<bool> save, std::function<void()> putBack)
{
    // Taken before the save: after it the page and this gate may be gone.
    const auto restore = m_life.bind(std::move(putBack));
    bool saved = false;
    std::exception_ptr failure;
    try {
        saved = co_await std::move(save);
    } catch (const PageClosed &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // A save that throws leaves `saved` false, so this one test covers refusal and failure;
    // PageClosed has already left above without restoring.
    if (!saved)
        restore();
    if (failure)
        std::rethrow_exception(failure);
    co_return saved;
}

QCoro::Task<> StatusChangeGate::leaveWhenSettled(vw::Completion<bool> settled, std::function<void()> leave)
{
    // Ends quietly when the change itself left the page.
    co_await m_life.guard([](vw::Completion<bool> done) -> QCoro::Task<bool> { co_return co_await done; }(settled));
    leave();
}

} // namespace vm
