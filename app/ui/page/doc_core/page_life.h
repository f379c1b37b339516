#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace vm {

class Timer;
class TimerFactory;

// Thrown into a page's coroutine that resumes after its page has closed, and
// caught by PageLife::spawn, which ends the coroutine quietly. It is not a
// std::exception, so a page's `catch (const std::exception &)` lets it pass.
struct PageClosed {};

// The life of one opened page: its alive token, its timers and the tasks it
// starts. A controller holds one, ends it in close(), and awaits every long
// operation through guard(), so no code of a closed page runs after an await
// and no timer of it fires after close:
//
//     QCoro::Task<> Controller::onSaveTap()
//     {
//         const qint64 id = co_await m_life.guard(m_docs.save(model));   // throws PageClosed when closed meanwhile
//         m_navigator.pop(id);
//     }
//     m_life.spawn(onSaveTap());   // from a button, a timer or start()
class PageLife final {
public:
    explicit PageLife(TimerFactory &timers);
    ~PageLife();
    PageLife(const PageLife &) = delete;
    PageLife &operator=(const PageLife &) = delete;

    bool alive() const { return *m_alive; }
    // Stops every timer of the page; coroutines that resume later end quietly.
    void end();

    // Awaits the task; when the page ended meanwhile, throws PageClosed
    // instead of giving its result (or its failure).
    template <typename T>
    QCoro::Task<T> guard(QCoro::Task<T> task)
    {
        return guarded(m_alive, std::move(task));
    }

    // Runs a task nobody awaits: PageClosed ends it quietly, any other failure
    // goes to the process's handler of unhandled errors.
    void spawn(QCoro::Task<> task);

    // A timer of the page: it never fires after end(). The page keeps the
    // reference; the timer lives as long as the PageLife.
    Timer &timer(bool singleShot, std::function<void()> onTimeout);

    // A callback for code that may call it after the page ended (a popup's
    // refresh once its send is over): it calls `f` only while the page lives.
    std::function<void()> callback(std::function<void()> f) const;

    TimerFactory &timers() const { return m_timers; }

private:
    template <typename T>
    static QCoro::Task<T> guarded(std::shared_ptr<bool> alive, QCoro::Task<T> task)
    {
        if constexpr (std::is_void_v<T>) {
            try {
                co_await std::move(task);
            } catch (...) {
                if (!*alive)
                    throw PageClosed{};
                throw;
            }
            if (!*alive)
                throw PageClosed{};
        } else {
            std::optional<T> value;
            try {
                value.emplace(co_await std::move(task));
            } catch (...) {
                if (!*alive)
                    throw PageClosed{};
                throw;
            }
            if (!*alive)
                throw PageClosed{};
            co_return std::move(*value);
        }
    }

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TimerFactory &m_timers;
    std::vector<std::unique_ptr<Timer>> m_owned;
};

} // namespace vm
