/*
 * Builds the raised cards of the kit: a plain one that paints its own surface and shadow, and one
 * that wraps a captioned block. The children go through stack() into one widget, which the card's
 * layout insets by the shadow margin plus the caller's spacing. That same margin gives
 * surfaceRect(), so layout and painting agree on where the surface lies. AppContentCard adds no
 * painting; it nests an AppContent in an AppCard and decides which of the two applies the spacing.
 */
#include "vorn_widgets/widgets/app_card.h"

#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/paint.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_content.h"

#include <QPainter>
#include <QPainterPath>

namespace vw {

namespace {

constexpr int kStrip = 8;

// A single child without margins is returned as it is, with no wrapper, so size and cross have no
// effect on it. In the other cases a new box takes the children, and the caller must put the
// result into a layout to give it an owner.
QWidget *stack(const std::vector<QWidget *> &children, bool vertical, MainAxisSize size, CrossAxis cross,
               std::optional<QMargins> margins)
{
    if (children.size() == 1 && !margins)
        return children.front();
    auto *box = new QWidget;
    QBoxLayout *layout = vertical ? static_cast<QBoxLayout *>(new QVBoxLayout(box))
                                  : static_cast<QBoxLayout *>(new QHBoxLayout(box));
    layout->setContentsMargins(margins.value_or(QMargins()));
    layout->setSpacing(vertical ? 4 : 8);
    const Qt::Alignment align = crossAlignment(cross, vertical ? Qt::Vertical : Qt::Horizontal);
    for (QWidget *child : children)
        layout->addWidget(child, 0, align);
    if (size == MainAxisSize::Max)
        layout->addStretch(1);
    return box;
}

} // namespace

AppCard::AppCard(CardSetup setup, QWidget *parent) : QWidget(parent), m_setup(std::move(setup))
{
    // Needs m_setup, which the initialiser list has already filled. With a margin of 12, a top
    // spacing of 10 and a warning, the content starts at 12 + 10 + 8 = 30.
    m_margin = shadowMargin(elevation());
    auto *layout = new QVBoxLayout(this);
    const QMargins s = m_setup.spacing;
    layout->setContentsMargins(m_margin + s.left(), m_margin + s.top() + (m_setup.warning ? kStrip : 0),
                               m_margin + s.right(), m_margin + s.bottom());
    layout->setSpacing(0);
    if (!m_setup.children.empty()) {
        layout->addWidget(stack(m_setup.children, m_setup.vertical, m_setup.mainAxisSize, m_setup.crossAxisAlignment,
                                std::nullopt));
    }
    // A card is as high as its content unless it takes a share of the space.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setFlex(this, m_setup.flex);
    followThemeAndLanguage(this, [this] { update(); });
}

void AppCard::setWarning(bool warning)
{
    // The margin below is changed by a difference, so a repeated call with the same value must
    // stop here or the content would move by another 8 pixels.
    if (warning == m_setup.warning)
        return;
    m_setup.warning = warning;
    QMargins m = layout()->contentsMargins();
    m.setTop(m.top() + (warning ? kStrip : -kStrip));
    layout()->setContentsMargins(m);
    update();
}

QRectF AppCard::surfaceRect() const
{
    return QRectF(rect()).adjusted(m_margin, m_margin, -m_margin, -m_margin);
}

void AppCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const AppThemeI &t = theme();
    const QRectF surface = surfaceRect();
    const QColor shadow = m_setup.warning ? t.badColor() : QColor(0, 0, 0);
    paintSurface(p, surface, t.theme().cardColor, elevation(), 4, shadow);
    if (m_setup.warning) {
        p.setRenderHint(QPainter::Antialiasing);
        // The strip fades from opaque red at the surface's top edge to transparent 8 pixels below
        // it. The clip path keeps it inside the rounded corners.
        QLinearGradient g(0, surface.top(), 0, surface.top() + kStrip);
        QColor red = t.badColor();
        g.setColorAt(0, red);
        red.setAlpha(0);
        g.setColorAt(1, red);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        QPainterPath clip;
        clip.addRoundedRect(surface, 4, 4);
        p.setClipPath(clip);
        p.drawRect(QRectF(surface.left(), surface.top(), surface.width(), kStrip));
    }
}

AppContentCard::AppContentCard(ContentCardSetup setup, QWidget *parent) : QWidget(parent)
{
    QWidget *content = setup.children.empty()
                           ? new QWidget
                           : stack(setup.children, true, setup.mainAxisSize, setup.crossAxisAlignment,
                                   setup.contentSpacing);
    m_content = new AppContent(ContentSetup{.title = setup.title,
                                           .trailing = setup.trailing,
                                           .content = content,
                                           .divider = setup.divider,
                                           .crossAxisAlignment = setup.crossAxisAlignment,
                                           .mainAxisSize = MainAxisSize::Max,
                                           .mainAxisAlignment = setup.headerMainAxisAlignment,
                                           .expansionShow = setup.expansionShow,
                                           .spacing = setup.spacing});
    // A collapsible block spreads the spacing over its caption and body itself, so the card gets
    // none. Otherwise AppContent ignores the spacing and the card applies it; either way it counts
    // once.
    const bool collapsible = setup.expansionShow.has_value();
    m_card = new AppCard(CardSetup{.elevation = setup.elevation,
                                  .children = {m_content},
                                  .spacing = collapsible ? QMargins() : setup.spacing,
                                  .warning = setup.warning});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The flex goes on this outer widget, as it is the one that stands in the caller's layout; the
    // inner card gets none.
    setFlex(this, setup.flex);
}

} // namespace vw
