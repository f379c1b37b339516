#pragma once

#include "ui/router/navigator.h"

#include <QPointer>
#include <QWidget>

#include <map>

namespace vm {

// The pages of the open routes, one over another; only the top one shows.
// A page slides in (from the left for the sign-in route, from the right for
// the others). A removed page's view goes with its route; its controller,
// already disposed of, is released when the view is gone.
class PageStackView final : public QWidget, public Navigator::Observer {
public:
    PageStackView(const PageRegistry &pages, QWidget *parent = nullptr);

    void opened(const Navigator::Entry &entry, const RouteContext &context) override;
    void removed(const Navigator::Entry &entry) override;

    QWidget *currentView() const;
    QWidget *viewOf(int entryId) const;
    int viewCount() const { return int(m_views.size()); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showTop(bool fromLeft, bool animate);

    const PageRegistry &m_pages;
    std::map<int, QPointer<QWidget>> m_views;   // by entry id, in opening order
};

} // namespace vm
