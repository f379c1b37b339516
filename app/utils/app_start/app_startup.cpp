/*
 * Publishes start-up steps, paces them and guards the second stage. setInitMessage() announces a
 * step, then suspends in delayMs() while the event loop keeps running and can show the message.
 * runSecondStage() needs a stage set beforehand.
 */
#include "utils/app_start/app_startup.h"

#include "utils/app_start/timer_delay.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <stdexcept>

namespace vm {

namespace startup_detail {

// Resumes the waiting coroutine from the event loop: the timer lives in the
// coroutine's frame and must not be destroyed inside its own callback.
struct DelayAwaiter {
    TimerFactory &timers;
    int ms;
    std::unique_ptr<Timer> timer;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        timer = timers.create(true, [waiter] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        });
        timer->start(ms);
    }
    void await_resume() const noexcept {}
};

} // namespace startup_detail

QCoro::Task<> delayMs(TimerFactory &timers, int ms)
{
    co_await startup_detail::DelayAwaiter{timers, ms, nullptr};
}

void AppStartup::announce(const QString &text)
{
    initMessage.set(text);
    ++m_counter;
    // The 11th step gives 11 / 22 = 0.5.
    initProgress.set(double(m_counter) / kStepCount);
}

QCoro::Task<> AppStartup::setInitMessage(QString text)
{
    announce(text);
    const auto start = std::chrono::steady_clock::now();
    co_await delayMs(m_timers, kPauseMs);
    // The measured time is added rather than kPauseMs, so a late resume counts as waiting too.
    m_pausedFor += std::chrono::steady_clock::now() - start;
}

QCoro::Task<> AppStartup::runSecondStage(int preset)
{
    if (!m_secondStage)
        throw std::logic_error("the second start-up stage is not set");
    if (m_secondStageStarted)
        throw std::logic_error("the second start-up stage runs once per process");
    // Set before the wait, so a call made while the stage runs, or after it failed, is refused as
    // well.
    m_secondStageStarted = true;
    co_await m_secondStage(preset);
}

} // namespace vm
