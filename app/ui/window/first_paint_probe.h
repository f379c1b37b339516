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

} // namespace vm
