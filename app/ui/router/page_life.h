#pragma once

#include "utils/zone/unhandled_error.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace vm {

class Timer;
class TimerFactory;

// The failure of an awaited task, none when it succeeded (a task cannot give
// a bare exception_ptr).
struct TaskFailure {
    std::exception_ptr error;
    explicit operator bool() const { return bool(error); }
};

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
    // A life without timers, for a section that keeps none (a journal):
    // timer() and timers() must not be asked of it.
    PageLife();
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

    // Awaits the task and gives its failure instead of throwing it (none when
    // it succeeded); when the page ended meanwhile, throws PageClosed.
    QCoro::Task<TaskFailure> failureOf(QCoro::Task<> task)
    {
        return guarded(m_alive, caught(std::move(task)));
    }

    // Runs a task nobody awaits: PageClosed ends it quietly, any other failure
    // goes to the process's handler of unhandled errors.
    void spawn(QCoro::Task<> task);
    template <typename T>
    void spawn(QCoro::Task<T> task)
    {
        spawn([](QCoro::Task<T> started) -> QCoro::Task<> { co_await std::move(started); }(std::move(task)));
    }

    // Awaits a task of a page for whoever started it (a button that waits
    // for its action): a PageClosed ends it quietly there; any other failure
    // reaches the caller as before.
    static QCoro::Task<> quietly(QCoro::Task<> task);
    // The same for a task with a result: the caller gets `closed` instead.
    template <typename T>
    static QCoro::Task<T> quietly(QCoro::Task<T> task, T closed)
    {
        try {
            co_return co_await std::move(task);
        } catch (const PageClosed &) {
        }
        co_return closed;
    }

    // A callback of the page (a row's tap, a store's listener): called after
    // end() it does nothing.
    template <typename F>
    auto bind(F callback) const
    {
        return [token = std::weak_ptr<const bool>(m_alive), callback = std::move(callback)](auto &&...args) {
            if (const auto open = token.lock(); open && *open)
                callback(std::forward<decltype(args)>(args)...);
        };
    }

    // A timer of the page: it never fires after end(). The page keeps the
    // reference; the timer lives as long as the PageLife.
    Timer &timer(bool singleShot, std::function<void()> onTimeout);

    TimerFactory &timers() const { return *m_timers; }

private:
    static QCoro::Task<TaskFailure> caught(QCoro::Task<> task);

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
    TimerFactory *m_timers = nullptr;
    std::vector<std::unique_ptr<Timer>> m_owned;
};

} // namespace vm
