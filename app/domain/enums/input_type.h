#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace vm {

// How a document value (weight, vehicle, trailer, driver) was obtained:
// automatic when it came unchanged from the scale or the RFID reader.
class InputType final {
public:
    static const InputType manual;      // 0, "manual"
    static const InputType automatic;   // 1, "automatic"

    constexpr InputType() = default;   // manual

    // Empty stays empty; a code that is no member reads as manual.
    static std::optional<InputType> fromIndex(std::optional<qint64> code);

    constexpr int value() const { return m_value; }
    QString code() const;

    constexpr bool operator==(const InputType &) const = default;

private:
    constexpr explicit InputType(int value) : m_value(value) {}
    int m_value = 0;
};

inline constexpr InputType InputType::manual{0};
inline constexpr InputType InputType::automatic{1};

inline size_t qHash(InputType t, size_t seed = 0) noexcept { return ::qHash(t.value(), seed); }

} // namespace vm
