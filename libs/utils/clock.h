#pragma once

#include "utils/date_time.h"

#include <functional>
#include <memory>

namespace vm {

// Where the time of day comes from; tests put a FakeClock in its place.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;   // local time
};

class SystemClock final : public Clock {
public:
    DateTime now() const override { return DateTime::currentLocal(); }
};

// A timer the caller owns; destroying it stops it.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Makes periodic and one-shot timers whose callback runs on the creating
// thread's event loop. Tests use FakeTimerFactory and move time by hand.
class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<Timer> create(bool singleShot, std::function<void()> onTimeout) = 0;
};

class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<Timer> create(bool singleShot, std::function<void()> onTimeout) override;
};

} // namespace vm
