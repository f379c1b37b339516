#pragma once

#include <QString>

namespace vm {

// The heaviest weight a weighing may hold, either way of zero, whether the
// scale sent it or the weigher typed it. No protocol or option names a
// scale's capacity, and no vehicle scale weighs a thousand tonnes: a weight
// beyond is a frame garbled on the line or a slip of the keyboard.
inline constexpr double kScaleWeightLimit = 1'000'000;

// Within the bounds, both included; no number (NaN) is not.
bool isWeightInRange(double weight);

// Why a weight is refused, in the words the weighing form shows:
// "Вес с весов не принят: 99999999999 вне диапазона весов (от −1000000 до
// 1000000). Проверьте индикатор и линию связи." for a reading,
// "Введённый вес не принят: 9999999 вне диапазона весов (от −1000000 до
// 1000000)." for a typed weight.
QString scaleWeightRefusal(double weight);
QString typedWeightRefusal(double weight);

} // namespace vm
