#pragma once

#include <QMargins>
#include <QWidget>

#include <optional>

namespace vw {

// How the children of a column or row line up across it.
enum class CrossAxis { Start, Center, End, Stretch };

// The share of the free space a widget takes in whatever row or column holds it.
void setFlex(QWidget *widget, std::optional<int> flex);

// The alignment a box layout uses for one child placed on the given cross axis
// of a column (Qt::Vertical) or a row (Qt::Horizontal).
Qt::Alignment crossAlignment(CrossAxis axis, Qt::Orientation orientation);

} // namespace vw
