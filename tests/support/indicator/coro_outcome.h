#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace vm::test {

// The result of a coroutine started from a test: done once it has finished,
// with its value or its failure.
template <typename T>
struct Outcome {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr failure;
};

namespace detail {
template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    try {
        out->value = co_await std::move(task);
    } catch (...) {
        out->failure = std::current_exception();
    }
    out->done = true;
}
inline QCoro::Task<void> captureVoid(QCoro::Task<void> task, std::shared_ptr<Outcome<bool>> out)
{
    try {
        co_await std::move(task);
        out->value = true;
    } catch (...) {
        out->failure = std::current_exception();
    }
    out->done = true;
}
} // namespace detail

// Starts the task (it runs until its first wait) and returns where its result will be.
template <typename T>
std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task)
{
    auto out = std::make_shared<Outcome<T>>();
    detail::capture(std::move(task), out);
    return out;
}

inline std::shared_ptr<Outcome<bool>> startVoid(QCoro::Task<void> task)
{
    auto out = std::make_shared<Outcome<bool>>();
    detail::captureVoid(std::move(task), out);
    return out;
}

} // namespace vm::test
