#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

namespace vm {

// State of a veterinary certificate in the state veterinary system.
class FgisMercVsdStatuses final {
public:
    static const FgisMercVsdStatuses canceled;    // -1
    static const FgisMercVsdStatuses accepted;    // 0, issued
    static const FgisMercVsdStatuses completed;   // 1, repaid

    // Throws RangeError for any other code.
    static FgisMercVsdStatuses fromIndex(qint64 code);
    static const QList<FgisMercVsdStatuses> &values();

    constexpr int value() const { return m_value; }
    // "browserPage_mercVsdSt_<value + 1>"
    QString labelKey() const;

    constexpr bool operator==(const FgisMercVsdStatuses &) const = default;

private:
    constexpr explicit FgisMercVsdStatuses(int value) : m_value(value) {}
    int m_value;
};

inline constexpr FgisMercVsdStatuses FgisMercVsdStatuses::canceled{-1};
inline constexpr FgisMercVsdStatuses FgisMercVsdStatuses::accepted{0};
inline constexpr FgisMercVsdStatuses FgisMercVsdStatuses::completed{1};

inline size_t qHash(FgisMercVsdStatuses s, size_t seed = 0) noexcept { return ::qHash(s.value(), seed); }

} // namespace vm
