/*
 * Runs timers on a simulated millisecond count that moves only in advanceMs. Each handle owns a
 * State that the factory holds weakly, so destroying the handle drops the timer from the schedule.
 * Handles read the time and start order from the factory, which must outlive their use.
 */
#include "fake_time.h"

#include <algorithm>

namespace vm::test {

class FakeTimerFactory::FakeTimer final : public Timer {
public:
    FakeTimer(FakeTimerFactory &owner, std::shared_ptr<State> state) : m_owner(owner), m_state(std::move(state)) {}
    void start(int intervalMs) override
    {
        m_state->active = true;
        m_state->interval = intervalMs;
        m_state->dueMs = m_owner.m_nowMs + intervalMs;
        m_state->order = m_owner.m_nextOrder++;
    }
    void stop() override { m_state->active = false; }
    bool isActive() const override { return m_state->active; }

private:
    FakeTimerFactory &m_owner;
    std::shared_ptr<State> m_state;
};

std::unique_ptr<Timer> FakeTimerFactory::create(bool singleShot, std::function<void()> onTimeout)
{
    auto state = std::make_shared<State>();
    state->singleShot = singleShot;
    state->onTimeout = std::move(onTimeout);
    m_timers.push_back(state);
    return std::make_unique<FakeTimer>(*this, state);
}

void FakeTimerFactory::advanceMs(qint64 ms)
{
    const qint64 target = m_nowMs + ms;
    for (;;) {
        // Rescanned on every pass, since a callback may create, start, stop or destroy timers.
        std::erase_if(m_timers, [](const auto &w) { return w.expired(); });
        std::shared_ptr<State> next;
        for (const auto &w : m_timers) {
            auto s = w.lock();
            if (!s || !s->active || s->dueMs > target)
                continue;
            // Equal due times fire in the order they were started or rearmed.
            if (!next || s->dueMs < next->dueMs || (s->dueMs == next->dueMs && s->order < next->order))
                next = s;
        }
        if (!next)
            break;
        // The clock moves first, so the callback reads its own due time.
        if (m_clock)
            m_clock->advanceMs(next->dueMs - m_nowMs);
        m_nowMs = next->dueMs;
        if (next->singleShot) {
            next->active = false;
        } else {
            // Rearmed before the callback, which can then still stop it. A zero interval counts as
            // 1 ms, or the loop would never pass target.
            next->dueMs += std::max<qint64>(next->interval, 1);
            next->order = m_nextOrder++;
        }
        auto callback = next->onTimeout;   // the callback may destroy its timer
        callback();
    }
    // Covers the rest: a repeating 40 ms timer advanced by 100 fires at 40 and 80, leaving 20.
    if (m_clock)
        m_clock->advanceMs(target - m_nowMs);
    m_nowMs = target;
}

int FakeTimerFactory::activeCount() const
{
    return int(std::count_if(m_timers.begin(), m_timers.end(), [](const auto &w) {
        auto s = w.lock();
        return s && s->active;
    }));
}

} // namespace vm::test
