/*
 * Connects the viewers to the session store and navigator, and supplies the ordering and texts
 * their columns share. Both ViewerLinks::of overloads and OwnedViewerLists::view() hand out plain
 * pointers, filled through the same X-macro that declares the lists, so a list added to the macro
 * needs no edit here. The store and the navigator must outlive each ViewerLinks copy that may
 * still call its functions.
 */
#include "ui/page/viewers/viewer_base.h"

#include "domain/store/wp_store/wp_colls_loader.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/router/navigator.h"
#include "utils/date_format.h"
#include "utils/number_text.h"
#include "utils/services.h"
#include "vorn_widgets/utils/tr.h"

#include <cmath>

namespace vm {

// The pointers lead into this object, so it must stay in place and outlive the returned view.
ViewerLists OwnedViewerLists::view()
{
    ViewerLists lists;
#define VM_VIEWER_LIST_VIEW(Model, list) lists.list = &list;
    VM_VIEWER_LISTS(VM_VIEWER_LIST_VIEW)
#undef VM_VIEWER_LIST_VIEW
    return lists;
}

ViewerLinks ViewerLinks::of(WpStore &store, Navigator *navigator)
{
    ViewerLinks links;
#define VM_VIEWER_LIST_OF(Model, list) links.lists.list = &store.list;
    VM_VIEWER_LISTS(VM_VIEWER_LIST_OF)
#undef VM_VIEWER_LIST_OF
    WpStore *s = &store;
    links.stockBalanceSynchronize = [s] { return s->stockBalanceSynchronize(); };
    links.boxesSynchronize = [s] { return s->boxesSynchronize(); };
    links.reloadParties = [s] { s->collsLoader().reloadParties(); };
    if (navigator) {
        links.openRoute = [navigator](QString route, RouteArgs args) {
            return navigator->push(route, std::move(args));
        };
    }
    return links;
}

ViewerLinks ViewerLinks::of(Services &services, Navigator *navigator)
{
    // Without a store the list pointers stay null and the refresh functions empty; listItems(),
    // IdIndex and synchronizeIgnoringFailures() accept that.
    if (WpStore *store = services.find<WpStore>())
        return of(*store, navigator);
    ViewerLinks links;
    if (navigator) {
        links.openRoute = [navigator](QString route, RouteArgs args) {
            return navigator->push(route, std::move(args));
        };
    }
    return links;
}

int compareSortValues(const SortValue &a, const SortValue &b)
{
    // Values of different types order by their place in the variant: any qint64 comes before any
    // QString. Past this check both hold the same type, so the std::get below cannot throw.
    if (a.index() != b.index())
        return a.index() < b.index() ? -1 : 1;
    return std::visit(
        [&b](const auto &x) -> int {
            using T = std::decay_t<decltype(x)>;
            const T &y = std::get<T>(b);
            if constexpr (std::is_same_v<T, QString>) {
                const int c = QString::compare(x, y, Qt::CaseSensitive);
                return c < 0 ? -1 : (c > 0 ? 1 : 0);
            } else {
                return x < y ? -1 : (y < x ? 1 : 0);
            }
        },
        a);
}

QCoro::Task<> synchronizeIgnoringFailures(std::function<QCoro::Task<bool>()> synchronize)
{
    if (!synchronize)
        co_return;
    try {
        co_await synchronize();
    } catch (...) {
        // The synchronisation row shows the failure; the list keeps its rows.
    }
}

InfoLine InfoLine::notFound()
{
    return {{}, Kind::NotFound, vw::tr(QStringLiteral("Not found!"), QStringLiteral("Не найдено!")), true, {}};
}

namespace cell_text {

QString rounded(double value)
{
    return QString::number(std::llround(value));
}

QString timeOfDay(std::chrono::microseconds sinceMidnight)
{
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceMidnight).count();
    // 3725 s gives 3725 / 3600 = 1, (3725 / 60) % 60 = 2 and 3725 % 60 = 5, shown as "01:02:05".
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds / 60) % 60;
    const qint64 s = seconds % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

QString real(const std::optional<double> &value)
{
    return value ? realToText(*value) : QString();
}

QString date(const std::optional<DateTime> &value)
{
    return value ? kDateFormatter.format(*value) : QString();
}

QString dateTime(const DateTime &value)
{
    return kDateTimeFormatter.format(value);
}

} // namespace cell_text

} // namespace vm
