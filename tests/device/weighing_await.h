#pragma once

#include <QCoro/QCoroTask>
#include <QTest>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace vm::test {

// How an awaited task ended within the time given to it.
template <typename T>
struct TaskOutcome {
    bool finished = false;
    std::optional<T> value;
    std::exception_ptr error;

    void rethrow() const
    {
        if (error)
            std::rethrow_exception(error);
    }
};

namespace detail {
template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<std::conditional_t<std::is_void_v<T>, std::monostate, T>>> out)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            out->value = std::monostate{};
        } else {
            out->value = co_await task;
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->finished = true;
}
} // namespace detail

// Runs the event loop until the task ends or timeoutMs passes; a failure is
// kept, not thrown, so a test can check its type.
template <typename T>
auto awaitTask(QCoro::Task<T> task, int timeoutMs = 5000)
{
    using V = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    auto out = std::make_shared<TaskOutcome<V>>();
    detail::collect<T>(std::move(task), out);
    (void)QTest::qWaitFor([&] { return out->finished; }, timeoutMs);
    return *out;
}

// The dynamic type test for a kept failure.
template <typename E>
bool failedWith(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const E &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace vm::test
