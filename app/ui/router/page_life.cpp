#include "ui/router/page_life.h"

#include "utils/clock.h"
#include "utils/zone/unhandled_error.h"

#include <stdexcept>

namespace vm {

namespace {

QCoro::Task<> quietlyOnClose(QCoro::Task<> task)
{
    try {
        co_await PageLife::quietly(std::move(task));
    } catch (...) {
        reportUnhandledError(std::current_exception());
    }
}

} // namespace

PageLife::PageLife(TimerFactory &timers) : m_timers(&timers) {}

PageLife::PageLife() = default;

PageLife::~PageLife()
{
    end();
}

void PageLife::end()
{
    *m_alive = false;
    for (const auto &timer : m_owned)
        timer->stop();
}

void PageLife::spawn(QCoro::Task<> task)
{
    // The task already runs (QCoro tasks start at once); this only owns its
    // end, so even a task started on a closed page ends quietly.
    quietlyOnClose(std::move(task));
}

QCoro::Task<> PageLife::quietly(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const PageClosed &) {
        // The page went while the task waited: its caller has nothing to do either.
    }
}

QCoro::Task<TaskFailure> PageLife::caught(QCoro::Task<> task)
{
    TaskFailure failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure.error = std::current_exception();
    }
    co_return failure;
}

Timer &PageLife::timer(bool singleShot, std::function<void()> onTimeout)
{
    if (!m_timers)
        throw std::logic_error("a page life without timers was asked for a timer");
    m_owned.push_back(m_timers->create(singleShot, bind(std::move(onTimeout))));
    return *m_owned.back();
}

} // namespace vm
