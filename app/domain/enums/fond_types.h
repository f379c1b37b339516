#pragma once

#include <QHashFunctions>
#include <QList>

namespace vm {

// Type of a fond. Trips take their fond among those of type 1; a shipment from
// a fond of type 1 or 3 may go to a personal storage account.
class FondTypes final {
public:
    static const FondTypes type1;
    static const FondTypes type2;
    static const FondTypes type3;

    // Throws RangeError for a code other than 1, 2, 3.
    static FondTypes fromIndex(qint64 code);
    static const QList<FondTypes> &values();

    constexpr int value() const { return m_value; }
    constexpr bool operator==(const FondTypes &) const = default;

private:
    constexpr explicit FondTypes(int value) : m_value(value) {}
    int m_value;
};

inline constexpr FondTypes FondTypes::type1{1};
inline constexpr FondTypes FondTypes::type2{2};
inline constexpr FondTypes FondTypes::type3{3};

inline size_t qHash(FondTypes t, size_t seed = 0) noexcept { return ::qHash(t.value(), seed); }

} // namespace vm
