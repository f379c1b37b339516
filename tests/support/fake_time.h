#pragma once

#include "utils/clock.h"

#include <memory>
#include <vector>

namespace vm::test {

// A clock that stands still until the test moves it.
//   set(t)          jump to t: the time of day is set, the steady clock stays
//   advanceMs(ms)   time passes: both move forward
//   setSteadyUs(us) the steady clock reads `us` (the computer started again:
//                   the boot id is another)
//   setBootId(id)   the computer names its start so (empty: it does not say)
class FakeClock final : public Clock {
public:
    explicit FakeClock(DateTime start = DateTime::fromParts(2024, 1, 1, 12)) : m_now(start) {}
    DateTime now() const override { return m_now; }
    qint64 steadyUs() const override { return m_steadyUs; }
    QByteArray bootId() const override { return m_bootId; }
    void set(DateTime t) { m_now = t; }
    void advanceMs(qint64 ms)
    {
        m_now = m_now.addMilliseconds(ms);
        m_steadyUs += ms * 1000;
    }
    void setSteadyUs(qint64 us)
    {
        m_steadyUs = us;
        m_bootId = QByteArray("boot-") + QByteArray::number(++m_boots);
    }
    void setBootId(const QByteArray &id) { m_bootId = id; }

private:
    DateTime m_now;
    // An hour after the computer's start.
    qint64 m_steadyUs = 3600LL * 1000000;
    int m_boots = 1;
    QByteArray m_bootId = "boot-1";
};

// Timers that fire only when the test advances time. Controls:
//   advanceMs(ms)   move the time forward, firing every due timer in due order
//                   (the FakeClock, when given, moves with it)
//   activeCount()   timers now running
class FakeTimerFactory final : public TimerFactory {
public:
    explicit FakeTimerFactory(FakeClock *clock = nullptr) : m_clock(clock) {}
    std::unique_ptr<Timer> create(bool singleShot, std::function<void()> onTimeout) override;

    void advanceMs(qint64 ms);
    int activeCount() const;
    qint64 elapsedMs() const { return m_nowMs; }

private:
    struct State {
        bool singleShot = false;
        bool active = false;
        qint64 interval = 0;
        qint64 dueMs = 0;
        std::uint64_t order = 0;
        std::function<void()> onTimeout;
    };
    class FakeTimer;

    FakeClock *m_clock;
    qint64 m_nowMs = 0;
    std::uint64_t m_nextOrder = 0;
    std::vector<std::weak_ptr<State>> m_timers;
};

} // namespace vm::test
