#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

namespace vm {

// Kind of one record of an incremental document list; the server sends the letter.
class RecTypes final {
public:
    static const RecTypes insert;   // 0 "I"
    static const RecTypes update;   // 1 "U"
    static const RecTypes remove;   // 2 "D" (named `delete` by the server's protocol)

    // The exact letter; anything else gives the unknown kind (value -1, no
    // letter), which equals none of the three.
    static RecTypes fromStr(QStringView letter);

    constexpr int value() const { return m_value; }
    QString letter() const;

    constexpr bool operator==(const RecTypes &) const = default;

private:
    constexpr explicit RecTypes(int value) : m_value(value) {}
    int m_value;
};

inline constexpr RecTypes RecTypes::insert{0};
inline constexpr RecTypes RecTypes::update{1};
inline constexpr RecTypes RecTypes::remove{2};

inline size_t qHash(RecTypes t, size_t seed = 0) noexcept { return ::qHash(t.value(), seed); }

} // namespace vm
