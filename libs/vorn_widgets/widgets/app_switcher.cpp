/*
 * Draws a two-label switch whose coloured bar slides under the chosen side. The caller's
 * observable value is the single source of truth: a click only sets it, and the subscription then
 * moves the bar through follow(), just as for a change made elsewhere. Bar edges are kept as
 * fractions of the track's width, so painting scales them to the current size and a resize needs
 * no new target.
 */
#include "vorn_widgets/widgets/app_switcher.h"

#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/core/paint.h"
#include "vorn_widgets/theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cstdlib>

namespace vw {

namespace {
constexpr int kTrack = 10;
constexpr int kIcon = 24;
constexpr int kPad = 8;
constexpr int kCardMargin = 4;
} // namespace

AppSwitcher::AppSwitcher(Setup setup, QWidget *parent) : QWidget(parent), m_setup(std::move(setup))
{
    if (!m_setup.value)
        throw std::invalid_argument("AppSwitcher needs the caller's value");
    // Puts the bar straight in place, so the first paint shows no slide. target() reads the value,
    // hence the null check before it.
    std::tie(m_barLeft, m_barRight) = target();
    m_subscription = m_setup.value->subscribe([this](int) { follow(); });
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followThemeAndLanguage(this, [this] {
        updateGeometry();
        update();
    });
}

void AppSwitcher::setLabels(std::array<QString, 2> labels)
{
    m_setup.labels = std::move(labels);
    updateGeometry();
    update();
}

// Returns the bar's left and right edges. With widths of 0.4 and 0.3, value 0 gives 0 to 0.4, and
// any other value gives 0.7 to 1.
std::pair<qreal, qreal> AppSwitcher::target() const
{
    if (m_setup.value->value() == 0)
        return {0.0, m_setup.widths[0]};
    return {1.0 - m_setup.widths[1], 1.0};
}

void AppSwitcher::follow()
{
    const auto [left, right] = target();
    // A finished animation also stays here until the next change. The old one is stopped first, or
    // two would write the same edges.
    if (m_animation) {
        m_animation->stop();
        m_animation->deleteLater();
        m_animation = nullptr;
    }
    const int ms = animationMs(600);
    if (ms <= 0) {
        m_barLeft = left;
        m_barRight = right;
        update();
        return;
    }
    // Starts from the edges as they are now, even midway through a slide, so a quick second change
    // does not make the bar jump.
    const qreal fromLeft = m_barLeft;
    const qreal fromRight = m_barRight;
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(ms);
    m_animation->setEasingCurve(QEasingCurve::OutElastic);
    QObject::connect(m_animation, &QVariantAnimation::valueChanged, this,
                     [this, fromLeft, fromRight, left, right](const QVariant &v) {
                         const qreal t = v.toDouble();
                         m_barLeft = fromLeft + (left - fromLeft) * t;
                         m_barRight = fromRight + (right - fromRight) * t;
                         update();
                     });
    m_animation->start();
}

QSize AppSwitcher::sizeHint() const
{
    const QFont font = theme().theme().titleMedium.font();
    const QFontMetrics fm(font);
    // Must match the steps of x in paintEvent(). Labels 50 and 60 wide give 8 + 50 + 8 + 24 + 8 +
    // 60 + 8 = 166, and the card margins make it 174.
    const int w = kPad + fm.horizontalAdvance(m_setup.labels[0]) + kPad + kIcon + kPad
                  + fm.horizontalAdvance(m_setup.labels[1]) + kPad;
    const int h = std::max(fm.height(), kIcon) + 8 + kTrack;
    return QSize(w + 2 * kCardMargin, h + 2 * kCardMargin);
}

void AppSwitcher::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppThemeI &t = theme();
    const ThemeData &d = t.theme();
    const QRectF card = QRectF(rect()).adjusted(kCardMargin, kCardMargin, -kCardMargin, -kCardMargin);
    paintSurface(p, card, d.cardColor, 4, 4);
    p.save();
    QPainterPath clip;
    // The track is a plain rectangle at the card's bottom; the clip keeps it within the rounded
    // corners.
    clip.addRoundedRect(card, 4, 4);
    p.setClipPath(clip);

    const QFont font = d.titleMedium.font();
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(d.titleMedium.color);
    const qreal rowHeight = card.height() - kTrack;
    qreal x = card.left() + kPad;
    const qreal w0 = fm.horizontalAdvance(m_setup.labels[0]);
    p.drawText(QRectF(x, card.top(), w0 + 1, rowHeight), Qt::AlignVCenter | Qt::AlignLeft, m_setup.labels[0]);
    x += w0 + kPad;
    paintIcon(p, Icon::CompareArrows, QRectF(x, card.top() + (rowHeight - kIcon) / 2, kIcon, kIcon),
              d.titleMedium.color);
    x += kIcon + kPad;
    p.drawText(QRectF(x, card.top(), fm.horizontalAdvance(m_setup.labels[1]) + 1, rowHeight),
               Qt::AlignVCenter | Qt::AlignLeft, m_setup.labels[1]);

    const QRectF track(card.left(), card.bottom() - kTrack, card.width(), kTrack);
    p.fillRect(track, d.pageBackground);
    // The elastic curve runs past 1 before it settles. A right edge going from 0.4 to 1 reaches
    // 1.06 at t = 1.1, and the clamp holds it at the track's end.
    const qreal left = std::clamp(m_barLeft, 0.0, 1.0);
    const qreal right = std::clamp(m_barRight, 0.0, 1.0);
    p.fillRect(QRectF(track.left() + track.width() * left, track.top(), track.width() * (right - left), kTrack),
               t.goodColor());
    p.restore();
}

void AppSwitcher::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // Turns 0 into 1 and 1 into 0. onChanged runs after the value is set, and only for clicks, not
    // for changes made from outside.
    const int next = std::abs(m_setup.value->value() - 1);
    m_setup.value->set(next);
    if (m_setup.onChanged)
        m_setup.onChanged(next);
}

} // namespace vw
