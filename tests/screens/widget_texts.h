#pragma once
// What a window says besides what its picture shows: the texts, tooltips and
// placeholders of its widgets, which of them cannot be used, which are ticked,
// and the items each of its lists would offer when opened. One line a widget
// that says something (the widget tree's order, visible widgets only), the
// items of a list on the lines under it. Held beside each picture by the
// screens step, so that a tooltip or a list item changed is seen.

#include <QString>

#include <functional>

class QWidget;

namespace vm::screens {

// `settle` runs the event loop and the kit's timers until the lists searched
// for their items have them.
QString widgetTexts(QWidget *window, const std::function<void()> &settle);

} // namespace vm::screens
