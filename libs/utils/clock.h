#pragma once

#include "utils/date_time.h"

#include <QByteArray>

#include <chrono>
#include <functional>
#include <memory>

namespace vm {

// Where the time of day comes from; tests put a FakeClock in its place.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;   // local time
    // Microseconds on this computer's steady clock, which setting the time
    // of day does not move and which counts from the computer's start: only
    // the difference of two readings of one start means anything.
    virtual qint64 steadyUs() const = 0;
    // The start of the computer the steady clock counts from: readings of
    // two starts do not compare. Empty where this computer does not say.
    virtual QByteArray bootId() const = 0;
};

class SystemClock final : public Clock {
public:
    DateTime now() const override { return DateTime::currentLocal(); }
    qint64 steadyUs() const override
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    QByteArray bootId() const override;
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
