/*
 * Runs a document page's saves, its delayed save after weight changes and its repeated re-read, on
 * timers and tasks owned by the page's PageLife. Both timers are single-shot and spawn a
 * coroutine; the delayed one ends in save(), where m_saving and m_joined fold overlapping requests
 * into one following run. The poll re-arms its own timer after each run, and m_pollChain tells a
 * current run from one begun before a stop or restart.
 */
#include "ui/page/doc_core/doc_lifecycle.h"

#include "ui/page/doc_core/doc_gone.h"

#include "ui/router/page_life.h"
#include "utils/clock.h"

namespace vm {

DocPageLifecycle::DocPageLifecycle(PageLife &life, Setup setup)
    : m_life(life),
      m_setup(std::move(setup)),
      m_saveTimer(life.timer(true, [this] { m_life.spawn(delayedSave()); })),
      m_pollTimer(life.timer(true, [this] { m_life.spawn(pollStep()); }))
{
}

QCoro::Task<bool> DocPageLifecycle::save()
{
    if (!m_life.alive() || (m_setup.editable && !m_setup.editable()))
        co_return false;
    // If B and C call during A's run, A's loop makes one more run and completes both with its
    // result; A itself returns its own first result only after that.
    if (m_saving) {
        vw::Completion<bool> done;
        m_joined.push_back(done);
        co_return co_await m_life.guard([](vw::Completion<bool> d) -> QCoro::Task<bool> { co_return co_await d; }(done));
    }
    m_saving = true;
    bool first = true;
    bool result = false;
    std::exception_ptr failure;
    std::vector<vw::Completion<bool>> serving;
    for (;;) {
        bool ok = false;
        try {
            // Checked again for a joined run: the page may have turned read-only meanwhile.
            if (!m_setup.editable || m_setup.editable())
                ok = co_await m_life.guard(m_setup.save());
        } catch (const PageClosed &) {
            // The joined callers resume too, and end with their page.
            for (vw::Completion<bool> &c : serving)
                c.complete(false);
            for (vw::Completion<bool> &c : std::exchange(m_joined, {}))
                c.complete(false);
            m_saving = false;
            throw;
        } catch (...) {
            // Just the first run's failure is kept for this caller; a later run that fails leaves
            // ok false, which is what its joined callers get.
            if (first)
                failure = asPageSaveFailure(std::current_exception());
        }
        for (vw::Completion<bool> &c : serving)
            c.complete(ok);
        if (first)
            result = ok;
        first = false;
        if (m_joined.empty())
            break;
        // Emptying m_joined before the next run sends requests made during that run to the one
        // after it.
        serving = std::exchange(m_joined, {});
    }
    m_saving = false;
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

void DocPageLifecycle::weightChanged()
{
    m_saveTimer.start(kWeightSaveDelayMs);
}

void DocPageLifecycle::cancelDelayedSave()
{
    m_saveTimer.stop();
}

bool DocPageLifecycle::isDelayedSavePending() const
{
    return m_saveTimer.isActive();
}

QCoro::Task<> DocPageLifecycle::delayedSave()
{
    if (m_setup.delayedSaveAllowed && !m_setup.delayedSaveAllowed())
        co_return;
    co_await save();
}

void DocPageLifecycle::startPoll()
{
    if (!m_setup.poll)
        return;
    m_polling = true;
    // A run still awaiting its read now holds an older number, so it cannot arm the timer beside
    // the new chain.
    ++m_pollChain;
    m_pollTimer.stop();
    m_life.spawn(pollStep());
}

void DocPageLifecycle::stopPoll()
{
    m_polling = false;
    ++m_pollChain;
    m_pollTimer.stop();
}

QCoro::Task<> DocPageLifecycle::pollStep()
{
    if (!m_polling)
        co_return;
    const int chain = m_pollChain;
    std::exception_ptr failure;
    try {
        co_await m_life.guard(m_setup.poll());
    } catch (const PageClosed &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed run still arms the next one: the poll outlives a bad read.
    if (m_polling && chain == m_pollChain)
        m_pollTimer.start(kPollPeriodMs);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace vm
