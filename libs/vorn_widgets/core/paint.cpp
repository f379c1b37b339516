/*
 * Draws the raised look with plain painter calls: a stack of translucent rounded rectangles as the
 * shadow, then the surface over it. Both painting functions save and restore the painter's state.
 */
#include "vorn_widgets/core/paint.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vw {

// Elevation 8 gives ceil(6) + 2 = 8; from 24 upwards the result stays 20.
int shadowMargin(qreal elevation)
{
    return elevation <= 0 ? 0 : int(std::ceil(std::min<qreal>(elevation, 24) * 0.75)) + 2;
}

void paintShadow(QPainter &painter, const QRectF &rect, qreal elevation, qreal radius, const QColor &color)
{
    if (elevation <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal e = std::min<qreal>(elevation, 24);
    const int steps = int(std::ceil(e * 0.75));
    const qreal dy = e * 0.25;
    // Concentric rounded outlines fading outwards approximate a blur.
    const qreal alphaBase = (color == QColor(0, 0, 0) ? 0.22 : 0.45) * color.alphaF();
    // Runs from the largest outline inwards. Each one is filled whole, so the layers add up
    // towards the surface. At elevation 8 there are 6 steps, and t rises from 1/7 to 6/7.
    for (int i = steps; i >= 1; --i) {
        QColor c = color;
        const qreal t = 1.0 - qreal(i) / (steps + 1);
        c.setAlphaF(std::clamp(alphaBase * t * t / steps * 3.0, 0.0, 1.0));
        painter.setBrush(c);
        const QRectF r = rect.adjusted(-i, -i + dy, i, i + dy);
        painter.drawRoundedRect(r, radius + i, radius + i);
    }
    painter.restore();
}

// The shadow also fills the area under the surface, so the fill has to come second to cover it.
void paintSurface(QPainter &painter, const QRectF &rect, const QColor &fill, qreal elevation, qreal radius,
                  const QColor &shadow)
{
    paintShadow(painter, rect, elevation, radius, shadow);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

} // namespace vw
