/*
 * Paints a pressable area in layers, the optional card first, then the highlight, then the hover
 * veil, and runs m_onTap on a left click. The enter and leave events switch the veil.
 */
#include "vorn_widgets/widgets/tap_area.h"

#include "vorn_widgets/core/paint.h"
#include "vorn_widgets/theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace vw {

TapArea::TapArea(std::function<void()> onTap, bool raised, QWidget *parent)
    : QWidget(parent), m_onTap(std::move(onTap)), m_raised(raised)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void TapArea::setHighlight(const QColor &color)
{
    m_highlight = color;
    update();
}

void TapArea::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppThemeI &t = theme();
    QRectF area = QRectF(rect());
    if (m_raised) {
        // The highlight and the veil use the same shrunken rectangle, so they stay on the card.
        area.adjust(2, 2, -2, -3);
        paintSurface(p, area, t.theme().cardColor, 2, 4);
    }
    // A default QColor is invalid, so setHighlight(QColor()) removes the tint.
    if (m_highlight.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_highlight);
        p.drawRoundedRect(area, 4, 4);
    }
    if (m_hover && m_onTap) {
        QColor veil = t.theme().onSurface;
        veil.setAlphaF(0.06);
        p.setPen(Qt::NoPen);
        p.setBrush(veil);
        p.drawRoundedRect(area, 4, 4);
    }
}

void TapArea::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed, so dragging out before letting go
    // cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
        const auto tap = m_onTap;   // the tap may delete this area
        tap();
    }
}

void TapArea::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QWidget::enterEvent(event);
}

void TapArea::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace vw
