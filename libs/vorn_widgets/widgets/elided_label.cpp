/*
 * Keeps the full text apart from the text QLabel holds, which is whatever form fits the current
 * width. updateElided() picks that form and runs again when the text, the short forms, the fade
 * mode, the size or the font changes. In fade mode QLabel holds the full text and paintEvent()
 * draws an overlong line itself.
 */
#include "vorn_widgets/widgets/elided_label.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

namespace vw {

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text)
{
    m_full = text;
    updateElided();
    // The size hint depends on m_full, which QLabel knows nothing of, so the layout has to be told
    // here.
    updateGeometry();
}

void ElidedLabel::setFade(bool fade)
{
    m_fade = fade;
    updateElided();
}

void ElidedLabel::setShortForms(const QStringList &forms)
{
    m_shortForms = forms;
    updateElided();
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    // Measures m_full and not the shown text, or a label once shortened would never ask for its
    // full width again. The factor (indent() > 0) drops the -1 that QLabel reports for an unset
    // indent.
    return QSize(fm.horizontalAdvance(m_full) + 2 * indent() * (indent() > 0) + m.left() + m.right() + 2,
                 fm.height() + m.top() + m.bottom());
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    if (!m_shortForms.isEmpty()) {
        // The shortest form stays whole.
        const QMargins m = contentsMargins();
        return QSize(fm.horizontalAdvance(m_shortForms.back()) + m.left() + m.right() + 2, sizeHint().height());
    }
    // A long text can be squeezed to the width of three letters M, while a shorter text asks only
    // for its own width.
    return QSize(std::min(sizeHint().width(), fm.horizontalAdvance(QLatin1Char('M')) * 3), sizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateElided();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateElided();
}

void ElidedLabel::updateElided()
{
    const QFontMetrics fm(font());
    const int available = contentsRect().width();
    const bool fits = fm.horizontalAdvance(m_full) <= available;
    setToolTip(fits ? QString() : m_full);
    if (m_fade || fits) {
        setText(m_full);
        return;
    }
    for (const QString &form : m_shortForms) {
        if (fm.horizontalAdvance(form) <= available) {
            setText(form);
            return;
        }
    }
    const QString last = m_shortForms.isEmpty() ? m_full : m_shortForms.back();
    setText(fm.elidedText(last, Qt::ElideRight, std::max(0, available)));
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    if (!m_fade || fontMetrics().horizontalAdvance(m_full) <= contentsRect().width()) {
        QLabel::paintEvent(event);
        return;
    }
    // The line runs out of room: draw it and let its end fade into the background.
    QPixmap line(size() * devicePixelRatioF());
    // The pixmap is sized in device pixels: at a ratio of 2, a 100 x 20 label gets 200 x 40, while
    // drawing stays in label coordinates.
    line.setDevicePixelRatio(devicePixelRatioF());
    line.fill(Qt::transparent);
    {
        QPainter lp(&line);
        lp.setFont(font());
        lp.setPen(palette().color(foregroundRole()));
        lp.drawText(contentsRect(), int(alignment() | Qt::TextSingleLine), m_full);
        // DestinationIn scales what is already drawn by the gradient's alpha, so the last 24
        // pixels run from opaque to nothing. It needs a pixmap of its own, as on the widget it
        // would wipe the background too.
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient g(width() - 24, 0, width(), 0);
        g.setColorAt(0, QColor(0, 0, 0, 255));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        lp.fillRect(QRect(width() - 24, 0, 24, height()), g);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, line);
}

} // namespace vw
