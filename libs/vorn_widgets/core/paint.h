#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace vw {

// A soft shadow under a raised surface: `elevation` in the kit's units (a
// card 8, a dialog 24), drawn around `rect` and a little below it.
void paintShadow(QPainter &painter, const QRectF &rect, qreal elevation, qreal radius,
                 const QColor &color = QColor(0, 0, 0));

// A raised surface: its shadow, then the rounded rectangle filled.
void paintSurface(QPainter &painter, const QRectF &rect, const QColor &fill, qreal elevation, qreal radius,
                  const QColor &shadow = QColor(0, 0, 0));

// How much room a shadow of this elevation needs around its surface.
int shadowMargin(qreal elevation);

} // namespace vw
