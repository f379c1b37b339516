#pragma once
// What the reference viewers share: the session lists they read, the index
// of a list by id, the signed sort key, the column descriptors from which a
// viewer's header, cells, filters and order all come, and the lines of the
// information dialogs. Plain C++ over observables: no widget here.

#include "domain/model/docs/prod_income_model.h"
#include "domain/model/reference/agnlist_model.h"
#include "domain/model/reference/box_model.h"
#include "domain/model/reference/driver_model.h"
#include "domain/model/reference/fond_model.h"
#include "domain/model/reference/harv_plan_model.h"
#include "domain/model/reference/material_model.h"
#include "domain/model/reference/party_model.h"
#include "domain/model/reference/stock_remainder_model.h"
#include "domain/model/reference/store_model.h"
#include "domain/model/reference/storeplace_model.h"
#include "domain/model/reference/tech_model.h"
#include "domain/model/reference/work_shift_model.h"
#include "ui/router/routes.h"
#include "utils/obs.h"
#include "vorn_widgets/widgets/app_table/table_model.h"

#include <QCoro/QCoroTask>
#include <QHash>

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <variant>
#include <vector>

namespace vm {

class Navigator;
class Services;
class WpStore;

// The session store's lists the viewers read: X(Model, list).
// clang-format off
#define VM_VIEWER_LISTS(X)                          \
    X(CropModel, cropList)                          \
    X(HarvPlanModel, harvPlanList)                  \
    X(MaterialModel, materialList)                  \
    X(MatGroupModel, matGroupList)                  \
    X(WorkShiftModel, workShiftList)                \
    X(TechModel, allTechList)                       \
    X(DriverModel, driverList)                      \
    X(DriverModel, unsentNewDriverList)             \
    X(AgnlistModel, agnList)                        \
    X(EquipmentModel, equipmentList)                \
    X(StoreoperModel, storeoperList)                \
    X(StoreModel, storeList)                        \
    X(TechoperModel, techoperList)                  \
    X(FondModel, fondList)                          \
    X(PartyModel, partyList)                        \
    X(PartyModel, unsentNewPartyList)               \
    X(StockRemainderModel, stockRemainderList)      \
    X(StoreplaceModel, storeplaceList)              \
    X(BoxModel, boxList)                            \
    X(HarvLotModel, harvLotList)                    \
    X(MaterialSortModel, materialSortList)
// clang-format on

struct ViewerLists {
#define VM_VIEWER_LIST_POINTER(Model, list) ObsList<Model> *list = nullptr;
    VM_VIEWER_LISTS(VM_VIEWER_LIST_POINTER)
#undef VM_VIEWER_LIST_POINTER
};

// Lists of their own, for tests and pictures without a session store.
struct OwnedViewerLists {
#define VM_VIEWER_LIST_OWNED(Model, list) ObsList<Model> list;
    VM_VIEWER_LISTS(VM_VIEWER_LIST_OWNED)
#undef VM_VIEWER_LIST_OWNED
    ViewerLists view();
};

// Everything a viewer reaches outside itself: the lists, the two refreshes
// it starts, the party reload and the routes it opens.
struct ViewerLinks {
    ViewerLists lists;
    std::function<QCoro::Task<bool>()> stockBalanceSynchronize;
    std::function<QCoro::Task<bool>()> boxesSynchronize;
    std::function<void()> reloadParties;
    // Opens a route over the current one and completes with what it closed with.
    std::function<QCoro::Task<QVariant>(QString route, RouteArgs args)> openRoute;

    // The session store's lists and refreshes, and the navigator's routes.
    static ViewerLinks of(WpStore &store, Navigator *navigator);
    // The same from the container; lists absent where it has no session store.
    static ViewerLinks of(Services &services, Navigator *navigator);
};

// A refresh started when a list is created and never awaited: the list shows
// what the database holds until the refresh replaces the session's list, and
// a failure is the synchronisation row's to show.
QCoro::Task<> synchronizeIgnoringFailures(std::function<QCoro::Task<bool>()> synchronize);

// The items of a list the caller may not have; none: empty.
template <typename Model>
const std::vector<Model> &listItems(const ObsList<Model> *list)
{
    static const std::vector<Model> none;
    return list ? list->value() : none;
}

// The first element of a list for each key, rebuilt only after its own list
// changed (and only when next read), so a cell's lookup is one hash probe
// however long the list.
template <typename Model, auto Key = &Model::id>
class IdIndex final {
public:
    explicit IdIndex(ObsList<Model> *list) : m_list(list)
    {
        if (m_list)
            m_subscription = m_list->subscribe([this](const auto &) { m_dirty = true; });
    }
    IdIndex(const IdIndex &) = delete;
    IdIndex &operator=(const IdIndex &) = delete;

    const Model *find(qint64 key) const
    {
        if (!m_list)
            return nullptr;
        if (m_dirty)
            rebuild();
        const auto it = m_positions.constFind(key);
        return it == m_positions.constEnd() ? nullptr : &m_list->value()[std::size_t(*it)];
    }
    const Model *find(const std::optional<qint64> &key) const { return key ? find(*key) : nullptr; }
    // How many times the index was built (a benchmark and the tests count it).
    int builds() const { return m_builds; }

private:
    void rebuild() const
    {
        m_positions.clear();
        const auto &items = m_list->value();
        m_positions.reserve(qsizetype(items.size()));
        for (std::size_t i = 0; i < items.size(); ++i) {
            const qint64 key = qint64(std::invoke(Key, items[i]));
            if (!m_positions.contains(key))   // the first element with the key
                m_positions.insert(key, qsizetype(i));
        }
        m_dirty = false;
        ++m_builds;
    }

    ObsList<Model> *m_list;
    mutable QHash<qint64, qsizetype> m_positions;
    mutable bool m_dirty = true;
    mutable int m_builds = 0;
    Subscription m_subscription;
};

// A text field of the first element with the key, or empty text.
template <typename Model, auto Key, typename Field>
QString fieldOf(const IdIndex<Model, Key> &index, const auto &key, Field field)
{
    const Model *m = index.find(key);
    if (!m)
        return {};
    if constexpr (requires { std::invoke(field, *m).has_value(); })
        return std::invoke(field, *m).value_or(QString());
    else
        return std::invoke(field, *m);
}

// The sort key: a signed column number, its sign the direction (positive
// descending, negative ascending).
namespace sort_key {
// A tap on column n: -n when the key is n, otherwise n.
inline int tapped(int key, int column)
{
    const int a = std::abs(column);
    return key == a ? -a : a;
}
// The header's icon of a sortable column.
inline vw::Icon icon(int key, int column)
{
    if (std::abs(key) != column)
        return vw::Icon::UnfoldMore;
    return key < 0 ? vw::Icon::ArrowDropUp : vw::Icon::ArrowDropDown;
}
} // namespace sort_key

// What a sortable column orders by. Texts compare by their UTF-16 code
// units, case-sensitive.
using SortValue = std::variant<qint64, double, QString, DateTime>;
int compareSortValues(const SortValue &a, const SortValue &b);

// One column of a viewer: its header and width, its filter, its cell and,
// when sortable, its sort number and what it orders by.
template <typename Row>
struct ColumnDesc {
    QString header;
    double width = 0;   // fixed width; 0: flexible with `flex`
    int flex = 1;
    std::optional<vw::TableColumnConfig> filter;
    std::function<vw::TableCell(const Row &)> cell;
    int sortNumber = 0;   // 0: not sortable
    std::function<SortValue(const Row &)> sortValue;
};

// The table's columns: sortable headers carry their icon and tap to `onSortTap`.
template <typename Row>
std::vector<vw::TableColumn> tableColumns(const std::vector<ColumnDesc<Row>> &columns, int key,
                                          const std::function<void(int)> &onSortTap)
{
    std::vector<vw::TableColumn> out;
    out.reserve(columns.size());
    for (const ColumnDesc<Row> &c : columns) {
        std::function<void()> tap;
        vw::Icon icon = vw::Icon::None;
        if (c.sortNumber > 0 && onSortTap) {
            tap = [onSortTap, n = c.sortNumber] { onSortTap(n); };
            icon = sort_key::icon(key, c.sortNumber);
        }
        if (c.width > 0)
            out.push_back(vw::TableColumn::sized(
                c.width, {.config = c.filter, .label = c.header, .onTap = std::move(tap), .suffixIcon = icon}));
        else
            out.push_back(vw::TableColumn::expanded(
                {.config = c.filter, .flex = c.flex, .label = c.header, .onTap = std::move(tap), .suffixIcon = icon}));
    }
    return out;
}

// The cells of one row in column order.
template <typename Row>
std::vector<vw::TableCell> rowCells(const std::vector<ColumnDesc<Row>> &columns, const Row &row)
{
    std::vector<vw::TableCell> cells;
    cells.reserve(columns.size());
    for (const ColumnDesc<Row> &c : columns)
        cells.push_back(c.cell ? c.cell(row) : vw::TableCell::label(QString()));
    return cells;
}

// The positions of `rows` in the order of the key; a key whose column is not
// sortable keeps the list's order. Each row's value is computed once.
template <typename Row>
std::vector<std::size_t> sortedOrder(const std::vector<ColumnDesc<Row>> &columns, const std::vector<Row> &rows, int key)
{
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    const auto column = std::find_if(columns.begin(), columns.end(), [key](const ColumnDesc<Row> &c) {
        return c.sortNumber > 0 && c.sortNumber == std::abs(key) && c.sortValue;
    });
    if (column == columns.end())
        return order;
    std::vector<SortValue> values;
    values.reserve(rows.size());
    for (const Row &r : rows)
        values.push_back(column->sortValue(r));
    const int factor = key < 0 ? 1 : -1;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return compareSortValues(values[a], values[b]) * factor < 0;
    });
    return order;
}

// One line of an information dialog: a label ("ID: ") and its value, a
// group of lines, or the not-found mark that stands alone.
struct InfoLine {
    enum class Kind { Text, Tick, Nothing, Group, NotFound };
    QString label;
    Kind kind = Kind::Text;
    QString text;
    bool red = false;
    std::vector<InfoLine> children;

    static InfoLine value(QString label, QString text, bool red = false)
    {
        return {std::move(label), Kind::Text, std::move(text), red, {}};
    }
    static InfoLine tick(QString label) { return {std::move(label), Kind::Tick, {}, false, {}}; }
    static InfoLine nothing(QString label) { return {std::move(label), Kind::Nothing, {}, false, {}}; }
    static InfoLine group(QString label, std::vector<InfoLine> lines)
    {
        return {std::move(label), Kind::Group, {}, false, std::move(lines)};
    }
    static InfoLine notFound();
    bool operator==(const InfoLine &) const = default;
};

// An information dialog: its title and its top-level lines (a divider after each).
struct InfoSheet {
    QString title;
    std::vector<InfoLine> lines;
    bool operator==(const InfoSheet &) const = default;
};

// A column's filter description.
inline vw::TableColumnConfig filterConfig(int id, const QString &title, bool numeric = false, bool date = false)
{
    return vw::TableColumnConfig{.id = id, .title = title, .values = std::nullopt, .isNumerable = numeric, .isDate = date};
}

// Shared cell texts.
namespace cell_text {
inline QString optional(const std::optional<QString> &text)
{
    return text.value_or(QString());
}
// A whole number rounded to the nearest, a half away from zero: 2.5 → "3".
QString rounded(double value);
// A time of day as "HH:mm:ss", whole seconds: 8 h → "08:00:00".
QString timeOfDay(std::chrono::microseconds sinceMidnight);
// The shortest text that reads back, with ".0" when whole; empty for none.
QString real(const std::optional<double> &value);
QString date(const std::optional<DateTime> &value);
QString dateTime(const DateTime &value);
} // namespace cell_text

} // namespace vm
