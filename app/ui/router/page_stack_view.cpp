/*
 * Shows the navigator's stack as full-size child widgets. opened() makes a view through the page's
 * binding and files it under the entry id; removed() takes it out and schedules its deletion. Both
 * end in showTop(), which hides the other views and raises the newest.
 */
#include "ui/router/page_stack_view.h"

#include "vorn_widgets/core/kit_env.h"

#include <QPropertyAnimation>

namespace vm {

PageStackView::PageStackView(const PageRegistry &pages, QWidget *parent) : QWidget(parent), m_pages(pages) {}

void PageStackView::opened(const Navigator::Entry &entry, const RouteContext &context)
{
    const PageBinding *binding = m_pages.find(entry.name);
    // A route without a view factory gets a blank widget, so each open entry still has a view of
    // its own.
    QWidget *view = binding && binding->makeView ? binding->makeView(entry.controller.get(), context) : new QWidget;
    view->setParent(this);
    view->setGeometry(rect());
    // The controller lives until its view is gone, so nothing the view still
    // delivers reaches a released object.
    if (entry.controller) {
        // The navigator drops its reference as soon as the route is removed, while the view waits
        // for its deferred deletion. This copy, held by the connection, covers the time between.
        std::shared_ptr<PageController> keep = entry.controller;
        QObject::connect(view, &QObject::destroyed, [keep] {});
    }
    m_views[entry.id] = view;
    showTop(entry.name == route::login, true);
}

void PageStackView::removed(const Navigator::Entry &entry)
{
    const auto it = m_views.find(entry.id);
    if (it == m_views.end())
        return;
    if (QWidget *view = it->second) {
        // Deletion waits for the event loop, so the view is hidden and disabled now to take no
        // more input.
        view->hide();
        view->setEnabled(false);
        view->deleteLater();
    }
    m_views.erase(it);
    showTop(false, false);
}

QWidget *PageStackView::currentView() const
{
    // Entry ids only grow, so the last key of the map belongs to the newest view, the top of the
    // stack.
    return m_views.empty() ? nullptr : m_views.rbegin()->second.data();
}

QWidget *PageStackView::viewOf(int entryId) const
{
    const auto it = m_views.find(entryId);
    return it == m_views.end() ? nullptr : it->second.data();
}

void PageStackView::showTop(bool fromLeft, bool animate)
{
    QWidget *top = currentView();
    for (const auto &[id, view] : m_views) {
        if (view && view != top)
            view->hide();
    }
    if (!top)
        return;
    // Puts the view at its final place first, so it is right even when no slide follows.
    top->setGeometry(rect());
    top->show();
    top->raise();
    const int ms = vw::animationMs(300);
    if (!animate || ms <= 0 || width() <= 0)
        return;
    // Owned by the view, so closing the page in the middle of a slide ends the animation with it.
    // At a width of 1000 the view moves from x = 1000 to 0, or from -1000 for the sign-in route.
    auto *slide = new QPropertyAnimation(top, "pos", top);
    slide->setStartValue(QPoint(fromLeft ? -width() : width(), 0));
    slide->setEndValue(QPoint(0, 0));
    slide->setDuration(ms);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void PageStackView::resizeEvent(QResizeEvent *)
{
    // No layout manages the views, so the hidden ones are resized too and fit when they come back
    // to the top.
    for (const auto &[id, view] : m_views) {
        if (view)
            view->setGeometry(rect());
    }
}

} // namespace vm
