#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace vm {

// The shortest text that reads back to the same double, positional between
// 1e-7 and 1e21 and exponential outside, with ".0" for whole values:
// 25340 -> "25340.0", 0.1 -> "0.1", 1e21 -> "1e+21", NaN -> "NaN".
QString realToText(double value);

// Strict readers: surrounding blanks are allowed, anything else that is not
// part of the number makes the whole text invalid ("12a", "1,5", "").
// Reals accept an optional sign, digits with an optional point and an
// exponent, and the words "Infinity" and "NaN".
std::optional<double> parseReal(QStringView text);
// Integers accept an optional sign and decimal digits within 64 bits.
std::optional<qint64> parseInt(QStringView text);

// Decimal digits of `value`, zeros in front up to `width`: (7, 3) -> "007".
QString zeroPadded(qint64 value, int width);

} // namespace vm
