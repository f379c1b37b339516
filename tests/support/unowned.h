#pragma once

#include <memory>

namespace vm::test {

// Shares an object the fixture owns with code that wants a shared_ptr.
template <typename T>
std::shared_ptr<T> unowned(T &object)
{
    return std::shared_ptr<T>(&object, [](T *) {});
}

} // namespace vm::test
