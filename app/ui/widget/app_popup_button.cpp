/*
 * Turns a wrapped child control into the trigger of a popup menu. The press stores the pointer's
 * global position, and the release checks the click and shows the menu at that point. Enter and
 * leave switch a hover flag, which painting reads to lay a faint tint behind the child.
 */
#include "ui/widget/app_popup_button.h"

#include "vorn_widgets/theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace vm {

AppPopupButton::AppPopupButton(QWidget *child, std::vector<vw::PopupEntry> items, QWidget *parent)
    : QWidget(parent), m_child(child), m_items(std::move(items))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(child);
    // Without this the child would take the mouse events and the handlers below would miss the
    // click.
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void AppPopupButton::mousePressEvent(QMouseEvent *event)
{
    m_lastPointerDown = event->globalPosition().toPoint();
    event->accept();
}

void AppPopupButton::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the widget cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || !m_lastPointerDown)
        return;
    // The builder holds its own copy of the entries, so it needs nothing from this widget when the
    // menu calls it.
    const auto items = m_items;
    vw::AppPopUpModalMenu menu{.itemsBuilder = [items] { return vw::buildPopupEntries(items); }};
    menu.show(*m_lastPointerDown, this);
}

void AppPopupButton::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QWidget::enterEvent(event);
}

void AppPopupButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QWidget::leaveEvent(event);
}

void AppPopupButton::paintEvent(QPaintEvent *)
{
    if (!m_hover)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor veil = vw::theme().theme().onSurface;
    veil.setAlphaF(0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(veil);
    p.drawRoundedRect(QRectF(rect()), 4, 4);
}

} // namespace vm
