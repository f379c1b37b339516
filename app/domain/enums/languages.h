#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

namespace vm {

// Interface language of the global settings.
class Languages final {
public:
    static const Languages en;   // 0 "en"
    static const Languages ru;   // 1 "ru"

    constexpr Languages() = default;   // en

    // Throws RangeError for any other code.
    static Languages fromIndex(qint64 code);
    // The member of that language code, but only when no country code is
    // given; with a country code, or without a match, English. So a device
    // locale such as Russian of Russia gives English.
    static Languages fromCodes(QStringView languageCode, QStringView countryCode = {});
    static const QList<Languages> &values();

    constexpr int value() const { return m_value; }
    QString code() const;
    // "gLanguages_<value>"
    QString labelKey() const;

    constexpr bool operator==(const Languages &) const = default;

private:
    constexpr explicit Languages(int value) : m_value(value) {}
    int m_value = 0;
};

inline constexpr Languages Languages::en{0};
inline constexpr Languages Languages::ru{1};

inline size_t qHash(Languages l, size_t seed = 0) noexcept { return ::qHash(l.value(), seed); }

} // namespace vm
