#pragma once
// The one copy-with mechanism of the models: a copy operation takes one Arg
// per field, each left out (the field is kept), given a value (replaced) or,
// where the field allows it, given empty with std::nullopt.
//
//   Arg<T>          an optional field: std::nullopt clears it. For a field
//                   that always holds a value (the document models), an
//                   empty argument keeps the field.
//   Arg<T, false>   a field that always holds a value and may not be given
//                   empty: std::nullopt does not compile (the settings).
//
// applyArg(field, arg) carries one argument into the copy.

#include <optional>
#include <type_traits>
#include <utility>

namespace vm {

template <class T, bool kMayBeEmpty = true>
class Arg final {
public:
    Arg() = default;
    Arg(std::nullopt_t)
        requires kMayBeEmpty
        : m_state(State::empty)
    {
    }
    Arg(const std::optional<T> &v)
        requires kMayBeEmpty
        : m_state(v ? State::given : State::empty), m_value(v)
    {
    }
    template <class U>
        requires(std::is_convertible_v<U &&, T> && !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>
                 && !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>>)
    Arg(U &&v) : m_state(State::given), m_value(T(std::forward<U>(v)))
    {
    }

    bool isGiven() const { return m_state == State::given; }
    bool isEmpty() const { return m_state == State::empty; }
    explicit operator bool() const { return isGiven(); }
    const T &value() const { return *m_value; }
    const T &operator*() const { return *m_value; }

private:
    enum class State : unsigned char { omitted, empty, given };
    State m_state = State::omitted;
    std::optional<T> m_value;
};

// A field that always holds a value keeps it unless a value is given.
template <class T, bool kMayBeEmpty>
void applyArg(T &field, const Arg<T, kMayBeEmpty> &arg)
{
    if (arg.isGiven())
        field = arg.value();
}

template <class T>
void applyArg(std::optional<T> &field, const Arg<T> &arg)
{
    if (arg.isGiven())
        field = arg.value();
    else if (arg.isEmpty())
        field.reset();
}

} // namespace vm
