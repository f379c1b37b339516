#pragma once

#include <QColor>
#include <QFrame>

#include <optional>

namespace vw {

// A one-pixel line across (Horizontal) or down (Vertical) its space, in the
// given colour or, without one, the theme's outline colour, following theme changes.
QFrame *makeDivider(Qt::Orientation orientation = Qt::Horizontal, std::optional<QColor> color = std::nullopt);

} // namespace vw
