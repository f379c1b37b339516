#pragma once

#include <QHashFunctions>
#include <QList>

namespace vm {

// Regionalization decision of the state veterinary system for a shipment.
class FgisMercRStatuses final {
public:
    static const FgisMercRStatuses awaiting;                // 0, no answer yet
    static const FgisMercRStatuses allowed;                 // 1
    static const FgisMercRStatuses allowedWithConditions;   // 2
    static const FgisMercRStatuses forbidden;               // 3, no certificate can be issued

    constexpr FgisMercRStatuses() = default;   // awaiting

    // Throws RangeError for any other code.
    static FgisMercRStatuses fromIndex(qint64 code);
    static const QList<FgisMercRStatuses> &values();

    constexpr int value() const { return m_value; }
    constexpr bool operator==(const FgisMercRStatuses &) const = default;

private:
    constexpr explicit FgisMercRStatuses(int value) : m_value(value) {}
    int m_value = 0;
};

inline constexpr FgisMercRStatuses FgisMercRStatuses::awaiting{0};
inline constexpr FgisMercRStatuses FgisMercRStatuses::allowed{1};
inline constexpr FgisMercRStatuses FgisMercRStatuses::allowedWithConditions{2};
inline constexpr FgisMercRStatuses FgisMercRStatuses::forbidden{3};

inline size_t qHash(FgisMercRStatuses s, size_t seed = 0) noexcept { return ::qHash(s.value(), seed); }

} // namespace vm
