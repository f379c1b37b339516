#pragma once

// Asynchronous list helpers. Header-only on purpose: the utils library itself
// stays on QtCore, and only the code that already awaits (and links QCoro)
// includes this file.

#include <QCoro/QCoroTask>

#include <QList>

#include <utility>

namespace vm::AppListExtension {

// The elements whose test completed with true, in order. Each test is awaited
// before the next one starts, so tests that touch the same store never overlap.
template <typename T, typename Test>
QCoro::Task<QList<T>> asyncWhere(QList<T> list, Test test)
{
    QList<T> passed;
    for (const T &element : std::as_const(list)) {
        if (co_await test(element))
            passed.append(element);
    }
    co_return passed;
}

// The results of f for every element, in order, one call after the other.
template <typename T, typename F, typename R = typename std::invoke_result_t<F &, const T &>::value_type>
QCoro::Task<QList<R>> asyncMap(QList<T> list, F f)
{
    QList<R> results;
    results.reserve(list.size());
    for (const T &element : std::as_const(list))
        results.append(co_await f(element));
    co_return results;
}

} // namespace vm::AppListExtension
