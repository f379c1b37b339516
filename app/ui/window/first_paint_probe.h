#pragma once

#include <QString>

#include <functional>

class QSize;

namespace vm {

// Tells once when the widget of this object name has been painted for the
// first time: after that paint is finished, with the size of its window.
// The start-up measure of the benchmarks uses it, in the program and in a
// bare window alike. Needs a QApplication; the watch ends with the report.
void watchFirstPaint(const QString &objectName, std::function<void(const QSize &windowSize)> painted);

// Tells once when the sign-in card is usable: every start-up step done, the
// card in front and its fade ended. `animationMs` is what the sign-in page
// itself waited on the way there for its own sake (the check mark's second,
// the card's fade). The start-up measure of the benchmarks uses it.
void watchSignInUsable(std::function<void(int animationMs)> usable);
// The sign-in page's report; without a watch it does nothing.
void reportSignInUsable(int animationMs);

} // namespace vm
