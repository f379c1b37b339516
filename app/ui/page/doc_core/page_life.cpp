#include "ui/page/doc_core/page_life.h"

#include "utils/clock.h"
#include "utils/zone/unhandled_error.h"

namespace vm {

namespace {

QCoro::Task<> quietlyOnClose(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const PageClosed &) {
        // The page went while the task waited: nothing is left to do.
    } catch (...) {
        reportUnhandledError(std::current_exception());
    }
}

} // namespace

PageLife::PageLife(TimerFactory &timers) : m_timers(timers) {}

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

std::function<void()> PageLife::callback(std::function<void()> f) const
{
    std::weak_ptr<bool> alive = m_alive;
    return [alive, f = std::move(f)] {
        const auto token = alive.lock();
        if (token && *token)
            f();
    };
}

Timer &PageLife::timer(bool singleShot, std::function<void()> onTimeout)
{
    std::weak_ptr<bool> alive = m_alive;
    m_owned.push_back(m_timers.create(singleShot, [alive, onTimeout = std::move(onTimeout)] {
        const auto token = alive.lock();
        if (token && *token)
            onTimeout();
    }));
    return *m_owned.back();
}

} // namespace vm
