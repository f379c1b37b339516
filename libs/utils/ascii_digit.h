#pragma once

#include <QChar>

namespace vm {

// A digit the number readers take: "0" to "9". Digits of other scripts
// ("٣", fullwidth "３") are not read, so a field refuses them rather than
// show a number it does not hold.
inline bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace vm
