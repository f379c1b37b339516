#pragma once

#include "ui/router/routes.h"
#include "vorn_widgets/core/completion.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

class QWidget;

namespace vm {

class Services;
class Navigator;

// A page's controller: plain C++ over observables, made when its route opens
// and disposed of (close(), then released) when the route is removed. It
// reaches stores and services through the container and never touches a widget.
class PageController {
public:
    virtual ~PageController() = default;
    // Called by the navigator once the page is shown (from the event loop,
    // after its view was made): where a page starts its loading, its first
    // dialogs and its timers. Never called for a route removed before.
    virtual void start() {}
    // Disposal: stop timers, drop subscriptions, cancel pending work.
    virtual void close() {}
};

// What a route's binding is given when its route opens.
struct RouteContext {
    const QString &name;
    const RouteArgs &args;
    Services &services;
    Navigator &navigator;
};

// How a page is made: registered for its route by the code that builds the page.
struct PageBinding {
    // The controller of one opening; empty when the page makes its own.
    std::function<std::unique_ptr<PageController>(const RouteContext &)> makeController;
    // The page's view: long-lived widgets that subscribe to the controller.
    std::function<QWidget *(PageController *controller, const RouteContext &)> makeView;
};

class RouteError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PageRegistry final {
public:
    // Throws RouteError for a name outside the route table or registered twice.
    void add(const QString &route, PageBinding binding);
    const PageBinding *find(const QString &route) const;

private:
    std::map<QString, PageBinding> m_pages;
};

// The stack of open routes. Opening a route makes a new controller; removing
// it disposes of it. Views follow through an observer (the page stack widget);
// without one the navigator runs under QCoreApplication alone.
class Navigator final {
public:
    struct Entry {
        int id = 0;
        QString name;
        RouteArgs args;
        std::shared_ptr<PageController> controller;
        vw::Completion<QVariant> result;
    };
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void opened(const Entry &entry, const RouteContext &context) = 0;
        virtual void removed(const Entry &entry) = 0;
    };

    Navigator(Services &services, const PageRegistry &pages);
    ~Navigator();
    Navigator(const Navigator &) = delete;
    Navigator &operator=(const Navigator &) = delete;

    void setObserver(Observer *observer) { m_observer = observer; }

    // Opens the route over the current one and completes with the value it
    // is closed with (none when removed otherwise). A route outside the
    // table, or one whose page is not registered, throws RouteError at once.
    QCoro::Task<QVariant> push(const QString &name, RouteArgs args = {});
    // Closes the top route with a result.
    void pop(QVariant result = {});
    // Replaces the top route.
    void replace(const QString &name, RouteArgs args = {});
    // Removes every route, then opens this one (sign-out goes to "/login").
    void resetTo(const QString &name, RouteArgs args = {});

    int depth() const { return int(m_stack.size()); }
    QString currentName() const;
    PageController *currentController() const;
    QStringList names() const;
    const std::vector<std::unique_ptr<Entry>> &stack() const { return m_stack; }

private:
    const PageBinding &bindingFor(const QString &name) const;
    Entry &open(const QString &name, RouteArgs args);
    void removeTop(QVariant result);
    static QCoro::Task<QVariant> awaitResult(vw::Completion<QVariant> result);

    void postStart(int entryId);

    Services &m_services;
    const PageRegistry &m_pages;
    Observer *m_observer = nullptr;
    // The receiver of the queued starts: they go with it, so none reaches a
    // navigator that is gone.
    std::unique_ptr<QObject> m_starts;
    std::vector<std::unique_ptr<Entry>> m_stack;
    int m_nextId = 1;
};

} // namespace vm
