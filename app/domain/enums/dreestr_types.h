#pragma once

#include <QHashFunctions>
#include <QList>

namespace vm {

// Kind of a driver registry: of harvest trips, or of internal movements and
// production receipts. Index and value are equal in both members.
class DreestrTypes final {
public:
    static const DreestrTypes harvest;   // 0/0
    static const DreestrTypes inmove;    // 1/1

    constexpr DreestrTypes() = default;   // harvest

    // Both give `harvest` when nothing matches.
    static DreestrTypes fromIndex(qint64 index);
    static DreestrTypes fromValue(qint64 value);
    static const QList<DreestrTypes> &values();

    constexpr int index() const { return m_index; }
    constexpr int value() const { return m_value; }
    constexpr bool operator==(const DreestrTypes &o) const { return m_value == o.m_value; }

private:
    constexpr DreestrTypes(int index, int value) : m_index(index), m_value(value) {}
    int m_index = 0;
    int m_value = 0;
};

inline constexpr DreestrTypes DreestrTypes::harvest{0, 0};
inline constexpr DreestrTypes DreestrTypes::inmove{1, 1};

inline size_t qHash(DreestrTypes t, size_t seed = 0) noexcept { return ::qHash(t.value(), seed); }

} // namespace vm
