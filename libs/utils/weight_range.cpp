/*
 * Checks a weight against one limit that holds on both sides of zero, and words the refusals
 * around a shared range phrase.
 */
#include "utils/weight_range.h"

#include <cmath>

namespace vm {

namespace {

// Whole digits as a weigher reads them, with a true minus sign.
QString weightText(double value)
{
    // Fifteen significant digits keep 99999999999 whole; the default six would give "1e+11".
    return QString::number(value, 'g', 15).replace(u'-', QChar(0x2212));
}

QString outOfRange(double weight)
{
    return QString::fromUtf8("%1 вне диапазона весов (от %2 до %3)")
        .arg(weightText(weight), weightText(-kScaleWeightLimit), weightText(kScaleWeightLimit));
}

} // namespace

bool isWeightInRange(double weight)
{
    // A comparison with NaN is false, so NaN is refused without a test of its own.
    return std::abs(weight) <= kScaleWeightLimit;
}

QString scaleWeightRefusal(double weight)
{
    return QString::fromUtf8("Вес с весов не принят: ") + outOfRange(weight)
           + QString::fromUtf8(". Проверьте индикатор и линию связи.");
}

QString typedWeightRefusal(double weight)
{
    return QString::fromUtf8("Введённый вес не принят: ") + outOfRange(weight) + u'.';
}

} // namespace vm
