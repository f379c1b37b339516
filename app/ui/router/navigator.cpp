/*
 * Keeps the open routes as a stack, with one way in and one way out. push(), replace() and
 * resetTo() go through open(), which makes the controller, tells the observer and queues the
 * start; each removal goes through removeTop(), which tells the observer, closes the controller
 * and completes the result that push() awaits. Names are checked against both the route table and
 * the registry before the stack changes.
 */
#include "ui/router/navigator.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace vm {

namespace {
Q_LOGGING_CATEGORY(lcRouter, "vellmora.ui.router")
}

void PageRegistry::add(const QString &route, PageBinding binding)
{
    if (!findRoute(route))
        throw RouteError("no route named \"" + route.toStdString() + "\"");
    if (m_pages.count(route))
        throw RouteError("a page is already registered for route \"" + route.toStdString() + "\"");
    m_pages.emplace(route, std::move(binding));
}

// The pointer refers into the map and stays good while further pages are added.
const PageBinding *PageRegistry::find(const QString &route) const
{
    const auto it = m_pages.find(route);
    return it == m_pages.end() ? nullptr : &it->second;
}

Navigator::Navigator(Services &services, const PageRegistry &pages)
    : m_services(services), m_pages(pages), m_starts(std::make_unique<QObject>())
{
}

Navigator::~Navigator()
{
    // Goes first, so starts still queued are dropped before the stack is emptied. The removals
    // below still call the observer, so one that is set must be alive here.
    m_starts.reset();
    while (!m_stack.empty())
        removeTop({});
}

// Takes the completion by value, so the waiting coroutine holds its own and does not depend on the
// entry, which removeTop() destroys.
QCoro::Task<QVariant> Navigator::awaitResult(vw::Completion<QVariant> result)
{
    co_return co_await result;
}

QCoro::Task<QVariant> Navigator::push(const QString &name, RouteArgs args)
{
    // Not a coroutine itself: a route that cannot open fails the caller at once.
    return awaitResult(open(name, std::move(args)).result);
}

const PageBinding &Navigator::bindingFor(const QString &name) const
{
    if (!findRoute(name))
        throw RouteError("no route named \"" + name.toStdString() + "\"");
    const PageBinding *binding = m_pages.find(name);
    if (!binding)
        throw RouteError("route \"" + name.toStdString() + "\" has no page yet");
    return *binding;
}

Navigator::Entry &Navigator::open(const QString &name, RouteArgs args)
{
    const PageBinding *binding = &bindingFor(name);
    // Allocated on its own, so the references to name and args in the context stay valid when the
    // entry moves into the stack and when the stack grows.
    auto entry = std::make_unique<Entry>();
    entry->id = m_nextId++;
    entry->name = name;
    entry->args = std::move(args);
    const RouteContext context{entry->name, entry->args, m_services, *this};
    // Runs before the entry is on the stack: a controller that asks for currentName() while being
    // made gets the route below, and a throw here leaves the stack as it was.
    if (binding->makeController)
        entry->controller = binding->makeController(context);
    m_stack.push_back(std::move(entry));
    Entry &opened = *m_stack.back();
    qCInfo(lcRouter).noquote() << "Открыта страница" << name << QStringLiteral("(уровень %1)").arg(m_stack.size());
    if (m_observer)
        m_observer->opened(opened, context);
    postStart(opened.id);
    return opened;
}

void Navigator::postStart(int entryId)
{
    // Looks the entry up by id when the event runs instead of holding a pointer. After a push()
    // and pop() within one turn of the event loop, no entry has that id and nothing starts.
    QMetaObject::invokeMethod(
        m_starts.get(),
        [this, entryId] {
            for (const auto &entry : m_stack) {
                if (entry->id == entryId && entry->controller) {
                    // start() may open or close routes and so change m_stack, which is why the
                    // loop is left at once afterwards.
                    entry->controller->start();
                    return;
                }
            }
        },
        Qt::QueuedConnection);
}

void Navigator::removeTop(QVariant result)
{
    if (m_stack.empty())
        return;
    // Taken off the stack before anyone is told, so the observer, close() and whoever awaits the
    // result already see the route below as current. The entry itself lives until this function
    // returns.
    std::unique_ptr<Entry> entry = std::move(m_stack.back());
    m_stack.pop_back();
    qCInfo(lcRouter).noquote() << "Закрыта страница" << entry->name << QStringLiteral("(уровень %1)").arg(m_stack.size());
    if (m_observer)
        m_observer->removed(*entry);
    if (entry->controller)
        entry->controller->close();
    entry->result.complete(std::move(result));
}

void Navigator::pop(QVariant result)
{
    removeTop(std::move(result));
}

void Navigator::replace(const QString &name, RouteArgs args)
{
    bindingFor(name);   // nothing is removed for a route that cannot open
    // The replaced route's push() completes with an empty value. On an empty stack this does
    // nothing, and replace() simply opens the route.
    removeTop({});
    open(name, std::move(args));
}

void Navigator::resetTo(const QString &name, RouteArgs args)
{
    // Checked before the loop, so an unknown name throws with all the routes still open.
    bindingFor(name);
    while (!m_stack.empty())
        removeTop({});
    open(name, std::move(args));
}

QString Navigator::currentName() const
{
    return m_stack.empty() ? QString() : m_stack.back()->name;
}

// Null for an empty stack and also for a top page whose binding makes no controller.
PageController *Navigator::currentController() const
{
    return m_stack.empty() ? nullptr : m_stack.back()->controller.get();
}

// Listed from the bottom of the stack to the top, so the current route comes last.
QStringList Navigator::names() const
{
    QStringList out;
    for (const auto &e : m_stack)
        out.append(e->name);
    return out;
}

} // namespace vm
