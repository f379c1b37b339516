#pragma once

#include "domain/enums/coded_enum.h"

#include <QString>
#include <QStringView>

namespace vm {

// Interface language of the global settings.
#define VM_LANGUAGES(X, E) X(E, en, 0) X(E, ru, 1)

class Languages final : public CodedEnum<Languages> {
public:
    VM_LANGUAGES(VM_CODED_ENUM_MEMBER, Languages)

    constexpr Languages() = default;   // en

    // Throws RangeError for any other code.
    static Languages fromIndex(qint64 code) { return strictFromCode(code); }
    // The member of that language code, but only when no country code is
    // given; with a country code, or without a match, English. So a device
    // locale such as Russian of Russia gives English.
    static Languages fromCodes(QStringView languageCode, QStringView countryCode = {});
    static const QList<Languages> &values();

    // "en", "ru"
    QString code() const;
    // "gLanguages_<value>"
    QString labelKey() const;

private:
    VM_CODED_ENUM_CONSTRUCTORS(Languages)
};

VM_LANGUAGES(VM_CODED_ENUM_DEFINE, Languages)

} // namespace vm
