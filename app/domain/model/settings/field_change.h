#pragma once

#include <concepts>
#include <optional>
#include <utility>

namespace vm {

// One argument of a settings model's copyWith for a field that always holds a
// value: left out it keeps the field; given, it replaces it. Giving "none"
// (std::nullopt) does not compile.
template <typename T>
class Given final {
public:
    Given() = default;
    template <typename U>
        requires std::convertible_to<U, T>
    Given(U &&value) : m_value(T(std::forward<U>(value)))
    {
    }
    Given(std::nullopt_t) = delete;

    explicit operator bool() const { return m_value.has_value(); }
    const T &operator*() const { return *m_value; }
    void applyTo(T &field) const
    {
        if (m_value)
            field = *m_value;
    }

private:
    std::optional<T> m_value;
};

// One argument of copyWith for an optional field: left out it keeps the
// field, a value replaces it, std::nullopt clears it.
template <typename T>
class FieldChange final {
public:
    FieldChange() = default;
    template <typename U>
        requires std::convertible_to<U, T>
    FieldChange(U &&value) : m_given(true), m_value(T(std::forward<U>(value)))
    {
    }
    FieldChange(std::nullopt_t) : m_given(true) {}
    FieldChange(std::optional<T> value) : m_given(true), m_value(std::move(value)) {}

    void applyTo(std::optional<T> &field) const
    {
        if (m_given)
            field = m_value;
    }

private:
    bool m_given = false;
    std::optional<T> m_value;
};

} // namespace vm

// Expansions of a section's field list: VM_SETTINGS_FIELDS(F, O) lists every
// field once, F for fields that always hold a value and O for optional ones,
// each as (type, name, default of a new configuration).
#define VM_SETTINGS_DECLARE_REQUIRED(Type, name, init) Type name = init;
#define VM_SETTINGS_DECLARE_OPTIONAL(Type, name, init) std::optional<Type> name = init;
#define VM_SETTINGS_CHANGE_REQUIRED(Type, name, init) ::vm::Given<Type> name{};
#define VM_SETTINGS_CHANGE_OPTIONAL(Type, name, init) ::vm::FieldChange<Type> name{};
#define VM_SETTINGS_APPLY_CHANGE(Type, name, init) changes.name.applyTo(copy.name);
