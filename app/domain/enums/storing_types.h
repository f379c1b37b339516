#pragma once

#include <QHashFunctions>
#include <QList>

#include <optional>

namespace vm {

// Storing type of a store, from the server's store term type. Besides the two
// coded members there is one without a code, which stands for anything else.
class StoringTypes final {
public:
    static const StoringTypes type0;
    static const StoringTypes type1;
    static const StoringTypes noValue;

    constexpr StoringTypes() = default;   // noValue

    // The member of that code; no match (an empty argument too) gives noValue.
    static StoringTypes fromInt(std::optional<qint64> code);
    static const QList<StoringTypes> &values();

    constexpr std::optional<int> value() const { return m_value; }

    // An empty value counts as -1.
    constexpr bool operator==(const StoringTypes &o) const { return m_value.value_or(-1) == o.m_value.value_or(-1); }

private:
    constexpr explicit StoringTypes(std::optional<int> value) : m_value(value) {}
    std::optional<int> m_value;
};

inline constexpr StoringTypes StoringTypes::type0{0};
inline constexpr StoringTypes StoringTypes::type1{1};
inline constexpr StoringTypes StoringTypes::noValue{std::nullopt};

inline size_t qHash(StoringTypes t, size_t seed = 0) noexcept { return ::qHash(t.value().value_or(-1), seed); }

} // namespace vm
