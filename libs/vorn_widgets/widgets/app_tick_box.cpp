/*
 * Draws a tick box from m_value and turns a click into a request: onChanged receives the opposite
 * value while m_value stays as it was. The picture changes once setValue() stores a new value, so
 * a caller that ignores the request leaves the box unchanged.
 */
#include "vorn_widgets/widgets/app_tick_box.h"

#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/theme/app_theme.h"

#include <QPainter>

namespace vw {

// The value is read from m_setup because the parameter has already been moved from; m_setup must
// stay declared before m_value.
AppTickBox::AppTickBox(Setup setup, QWidget *parent)
    : QAbstractButton(parent), m_setup(std::move(setup)), m_value(m_setup.value)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setEnabled(m_setup.enabled);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_setup.onChanged)
            m_setup.onChanged(!m_value);
    });
}

void AppTickBox::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    update();
}

void AppTickBox::setChangeable(bool changeable)
{
    setEnabled(changeable);
    update();
}

QSize AppTickBox::sizeHint() const
{
    return {32, 32};
}

void AppTickBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const NorvTheme &holder = NorvTheme::instance();
    QColor color(0x75, 0x75, 0x75);
    if (holder.isInitialized())
        color = isEnabled() ? holder.data().primaryColor() : holder.data().greyTextColor();
    // At the hinted size of 32 by 32 the box gets 24 by 24, while the focus veil fills the whole
    // 32.
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    if (hasFocus()) {
        QColor veil = color;
        veil.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(veil);
        p.drawEllipse(QRectF(rect()));
    }
    paintIcon(p, m_value ? Icon::CheckBoxOn : Icon::CheckBoxOff, box, color);
}

} // namespace vw
