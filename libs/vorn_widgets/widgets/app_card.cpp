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

AppCard::AppCard(CardSpec spec, QWidget *parent) : QWidget(parent), m_spec(std::move(spec))
{
    m_margin = shadowMargin(elevation());
    auto *layout = new QVBoxLayout(this);
    const QMargins s = m_spec.spacing;
    layout->setContentsMargins(m_margin + s.left(), m_margin + s.top() + (m_spec.warning ? kStrip : 0),
                               m_margin + s.right(), m_margin + s.bottom());
    layout->setSpacing(0);
    if (!m_spec.children.empty()) {
        layout->addWidget(stack(m_spec.children, m_spec.vertical, m_spec.mainAxisSize, m_spec.crossAxisAlignment,
                                std::nullopt));
    }
    // A card is as high as its content unless it takes a share of the space.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setFlex(this, m_spec.flex);
    followThemeAndLanguage(this, [this] { update(); });
}

void AppCard::setWarning(bool warning)
{
    if (warning == m_spec.warning)
        return;
    m_spec.warning = warning;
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
    const QColor shadow = m_spec.warning ? t.badColor() : QColor(0, 0, 0);
    paintSurface(p, surface, t.theme().cardColor, elevation(), 4, shadow);
    if (m_spec.warning) {
        p.setRenderHint(QPainter::Antialiasing);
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

AppContentCard::AppContentCard(ContentCardSpec spec, QWidget *parent) : QWidget(parent)
{
    QWidget *content = spec.children.empty()
                           ? new QWidget
                           : stack(spec.children, true, spec.mainAxisSize, spec.crossAxisAlignment,
                                   spec.contentSpacing);
    m_content = new AppContent(ContentSpec{.title = spec.title,
                                           .trailing = spec.trailing,
                                           .content = content,
                                           .divider = spec.divider,
                                           .crossAxisAlignment = spec.crossAxisAlignment,
                                           .mainAxisSize = MainAxisSize::Max,
                                           .mainAxisAlignment = spec.headerMainAxisAlignment,
                                           .expansionShow = spec.expansionShow,
                                           .spacing = spec.spacing});
    const bool collapsible = spec.expansionShow.has_value();
    m_card = new AppCard(CardSpec{.elevation = spec.elevation,
                                  .children = {m_content},
                                  .spacing = collapsible ? QMargins() : spec.spacing,
                                  .warning = spec.warning});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setFlex(this, spec.flex);
}

} // namespace vw
