#pragma once

#include "indicator/coro_outcome.h"

#include <QCoro/QCoroTask>
#include <QTest>

#include <exception>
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

// Runs the event loop until the task ends or timeoutMs passes; a failure is
// kept, not thrown, so a test can check its type.
template <typename T>
auto awaitTask(QCoro::Task<T> task, int timeoutMs = 5000)
{
    using V = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    TaskOutcome<V> result;
    const auto wait = [&](const auto &started) {
        (void)QTest::qWaitFor([&] { return started->done; }, timeoutMs);
        result.finished = started->done;
        result.error = started->failure;
    };
    if constexpr (std::is_void_v<T>) {
        const auto started = startVoid(std::move(task));
        wait(started);
        if (started->value)
            result.value = std::monostate{};
    } else {
        const auto started = start(std::move(task));
        wait(started);
        result.value = started->value;
    }
    return result;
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
