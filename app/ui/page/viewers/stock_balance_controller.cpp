/*
 * Shows the stock remainders as one table row per position, with the quantities held in storage
 * cells summed up and listed in an expansion. Data runs one way: `refresh()` groups the list's
 * rows, `sortGroups()` orders the groups and `pushRows()` turns them into table rows. A sort tap
 * repeats the last two steps, while a change of the cell controls or of the material/crop switch
 * repeats only the last. The page controller at the end feeds route arguments in as preset filters
 * and closes the page with the chosen row.
 */
#include "ui/page/viewers/stock_balance_controller.h"

#include "domain/store/store_tasks.h"
#include "vorn_widgets/widgets/app_table/filter_expression.h"

namespace vm {

namespace {

// Fills a place that has nothing to show, so that a row keeps as many cells as the table has
// columns.
vw::TableCell emptyCell()
{
    return vw::TableCell::label(QString());
}

} // namespace

// `setup` is moved away first, so every index reads its list from `m_setup`. This needs `m_setup`
// to be declared before the indexes, since members are initialised in declaration order.
StockBalanceController::StockBalanceController(Setup setup)
    : m_setup(std::move(setup)), m_stores(m_setup.links.lists.storeList),
      m_materials(m_setup.links.lists.materialList), m_crops(m_setup.links.lists.cropList),
      m_fonds(m_setup.links.lists.fondList), m_agns(m_setup.links.lists.agnList),
      m_cells(m_setup.links.lists.storeplaceList)
{
    // A key passed in is only borrowed: it must outlive this controller, and sort taps write to
    // it. Otherwise the controller owns one that starts at 1, by store and descending.
    if (m_setup.sortKey) {
        m_sortKey = m_setup.sortKey;
    } else {
        m_ownSortKey = std::make_unique<Obs<int>>(1);
        m_sortKey = m_ownSortKey.get();
    }
    // Comes before the first `refresh()`, so the filters are already in place when the table gets
    // its first rows.
    if (isPicker())
        presetFilters();
    refresh();
    if (ObsList<StockRemainderModel> *list = m_setup.links.lists.stockRemainderList)
        m_dataUpdateSubscription = list->subscribe([this](const auto &) { refresh(); });
    // Started after the subscription, so that a list change it brings about reaches `refresh()`.
    // The table shows the rows already in the list meanwhile.
    runDetached(synchronizeIgnoringFailures(m_setup.links.stockBalanceSynchronize));
}

StockBalanceController::~StockBalanceController() = default;

// Ends the redraws on list changes; the groups and the table keep their last content.
void StockBalanceController::close()
{
    m_dataUpdateSubscription.reset();
}

// The arguments are ids but the filters work on the names in the columns, so each id is resolved
// first. An id that isn't in its list sets no filter. The numbers 2 to 5 must match the filter ids
// given in `tableColumns()`.
void StockBalanceController::presetFilters()
{
    vw::FilterValues &values = m_table.filterValues();
    const auto preset = [&values](int id, const QString &name) {
        values.set(id, vw::FilterItem::contains(vw::TableCellValue{name, name, std::nullopt}));
    };
    const ViewerLists &lists = m_setup.links.lists;
    if (m_setup.materialIdFilter) {
        if (const MaterialModel *m = IdIndex<MaterialModel>(lists.materialList).find(*m_setup.materialIdFilter))
            preset(2, m->matname);
    }
    if (m_setup.cropIdFilter) {
        if (const CropModel *c = IdIndex<CropModel>(lists.cropList).find(*m_setup.cropIdFilter)) {
            preset(3, c->name);
            // Filter 3 belongs to a column that exists only while the switch is not 0, so
            // presetting a crop also has to turn the column to crops.
            materialOrCropSwitch.set(1);
        }
    }
    if (m_setup.partyFondIdFilter) {
        if (const FondModel *f = IdIndex<FondModel>(lists.fondList).find(*m_setup.partyFondIdFilter))
            preset(4, f->fndName);
    }
    if (m_setup.partyAgnIdFilter) {
        if (const AgnlistModel *a = IdIndex<AgnlistModel>(lists.agnList).find(*m_setup.partyAgnIdFilter))
            preset(5, a->agnName);
    }
}

// For one position with 5 and 3 in cells and 2 outside them, the group gets a total of 10, a cell
// sum of 8, two cell rows, and the outside row with its 2 as representative.
void StockBalanceController::refresh()
{
    // One pass: the position's key finds its group; a later row without a
    // cell takes the representative's place when the first row had a cell.
    const std::vector<StockRemainderModel> &rows = listItems(m_setup.links.lists.stockRemainderList);
    std::vector<StockGroup> groups;
    // Relies on the model's equality and hash leaving out cell and quantity, or rows of one
    // position would not meet. It stores positions and not pointers, because `groups` may
    // reallocate as it grows.
    QHash<StockRemainderModel, qsizetype> byKey;
    byKey.reserve(qsizetype(rows.size()));
    // Runs parallel to `groups`: whether the representative is already a row without a cell.
    std::vector<bool> hasOutside;
    for (const StockRemainderModel &r : rows) {
        auto it = byKey.constFind(r);
        if (it == byKey.constEnd()) {
            it = byKey.insert(r, qsizetype(groups.size()));
            groups.push_back(StockGroup{.representative = r});
            hasOutside.push_back(!r.cellId);
        }
        // Taken only after the possible `push_back`, which could invalidate an earlier reference.
        StockGroup &g = groups[std::size_t(*it)];
        g.total += r.value;
        if (r.cellId) {
            g.cellRows.push_back(r);
            g.cellSum += r.value;
        } else if (!hasOutside[std::size_t(*it)]) {
            g.representative = r;
            hasOutside[std::size_t(*it)] = true;
        }
    }
    m_groups = std::move(groups);
    sortGroups();
    pushRows(std::nullopt);
}

// Looks the sort values up once per group, not in every comparison. A negative key sorts
// ascending: with totals 8 and 3, key -5 puts 3 first and key 5 puts 8 first. Any other column
// number returns before anything has moved and leaves the order as it was.
void StockBalanceController::sortGroups()
{
    const int key = m_sortKey->value();
    const int factor = key < 0 ? 1 : -1;
    std::vector<SortValue> values;
    values.reserve(m_groups.size());
    for (const StockGroup &g : m_groups) {
        const StockRemainderModel &r = g.representative;
        switch (std::abs(key)) {
        case 1: values.emplace_back(r.storeId); break;
        case 2: values.emplace_back(materialName(r.materialId)); break;
        case 3: values.emplace_back(fondName(r.partyFondId)); break;
        case 4: values.emplace_back(agnName(r.partyAgnId)); break;
        case 5: values.emplace_back(g.total); break;
        default: return;
        }
    }
    // Sorts positions and not the groups themselves, so that `values[i]` keeps belonging to
    // `m_groups[i]` during the sort. Being stable, it leaves equal groups in their previous order.
    std::vector<std::size_t> order(m_groups.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return compareSortValues(values[a], values[b]) * factor < 0;
    });
    // Every position occurs exactly once in `order`, so each group is moved from only once.
    std::vector<StockGroup> sorted;
    sorted.reserve(m_groups.size());
    for (const std::size_t i : order)
        sorted.push_back(std::move(m_groups[i]));
    m_groups = std::move(sorted);
}

// Works on a copy, so the group keeps its rows in list order.
std::vector<StockRemainderModel> StockBalanceController::subRows(const StockGroup &group) const
{
    std::vector<StockRemainderModel> rows = group.cellRows;
    // Within a position only the quantity differs; the other columns leave the order as it is.
    const int key = m_sortKey->value();
    if (std::abs(key) == 5) {
        const int factor = key < 0 ? 1 : -1;
        std::stable_sort(rows.begin(), rows.end(), [factor](const auto &a, const auto &b) {
            return compareSortValues(a.value, b.value) * factor < 0;
        });
    }
    return rows;
}

QString StockBalanceController::storeNum(qint64 id) const
{
    return fieldOf(m_stores, id, &StoreModel::stNum);
}

QString StockBalanceController::materialName(qint64 id) const
{
    return fieldOf(m_materials, id, &MaterialModel::matname);
}

// Goes through the material to its crop, and gives an empty text if the material isn't found.
QString StockBalanceController::cropName(qint64 materialId) const
{
    const MaterialModel *m = m_materials.find(materialId);
    return m ? fieldOf(m_crops, m->cropId, &CropModel::name) : QString();
}

QString StockBalanceController::fondName(qint64 id) const
{
    return fieldOf(m_fonds, id, &FondModel::fndName);
}

QString StockBalanceController::agnName(qint64 id) const
{
    return fieldOf(m_agns, id, &AgnlistModel::agnName);
}

QString StockBalanceController::cellNumber(const StockRemainderModel &row) const
{
    const StoreplaceModel *cell = m_cells.find(row.cellId);
    return cell ? QString::number(cell->num) : QString();
}

// A representative with a cell means that nothing lies outside the cells, so its own quantity must
// not be shown as such: cells with 5 and 3 alone give "0" and the sum 8 in brackets.
QString StockBalanceController::remainderText(const StockGroup &group) const
{
    const StockRemainderModel &r = group.representative;
    QString text = r.cellId ? QStringLiteral("0") : cell_text::rounded(r.value);
    if (!group.cellRows.empty())
        text += QStringLiteral(" +(") + cell_text::rounded(group.cellSum) + QLatin1Char(')');
    return text;
}

// No caption if the position has no row outside the cells, or if that row's quantity is zero.
std::optional<QString> StockBalanceController::outsideCellsCaption(const StockGroup &group) const
{
    const StockRemainderModel &r = group.representative;
    if (r.cellId || r.value == 0)
        return std::nullopt;
    return QStringLiteral("Остаток вне ячеек: ") + cell_text::rounded(r.value);
}

// The order of the texts must match the sortable columns in `tableColumns()`; the second follows
// the same switch there.
QStringList StockBalanceController::rowTexts(const StockGroup &group) const
{
    const StockRemainderModel &r = group.representative;
    return {storeNum(r.storeId),
            materialOrCropSwitch.value() == 0 ? materialName(r.materialId) : cropName(r.materialId),
            fondName(r.partyFondId), agnName(r.partyAgnId), remainderText(group)};
}

// Gives seven cells, a marker on either side of the five texts, or eight with the picker's leading
// one, just as `tableColumns()` has seven or eight columns.
vw::TableRow StockBalanceController::tableRow(const StockGroup &group) const
{
    vw::TableRow row;
    const bool hasCells = !group.cellRows.empty();
    const auto marker = [&]() { return m_controls.marker ? vw::TableCell{m_controls.marker(hasCells), QString()} : emptyCell(); };
    if (isPicker()) {
        // Only a position whose representative has no cell can be selected in its own row; the
        // others get a blank in that place.
        if (!group.representative.cellId && m_controls.selectButton)
            row.elements.push_back({m_controls.selectButton(group.representative), QString()});
        else
            row.elements.push_back(emptyCell());
    }
    row.elements.push_back(marker());
    for (const QString &text : rowTexts(group))
        row.elements.push_back(vw::TableCell::label(text));
    row.elements.push_back(marker());
    row.crossAxisAlignment = Qt::AlignJustify;
    // The group is captured by value because `refresh()` replaces `m_groups`. The controls are
    // reached by pointer, so the expansion uses those set at that moment and must not be built
    // after this controller is gone.
    if (hasCells && m_controls.expansion) {
        const CellControls *controls = &m_controls;
        row.expansionBuilder = [controls, group] { return controls->expansion(group); };
    }
    return row;
}

void StockBalanceController::pushRows(std::optional<bool> goToFirstPage)
{
    std::vector<vw::TableRow> rows;
    rows.reserve(m_groups.size());
    for (const StockGroup &g : m_groups)
        rows.push_back(tableRow(g));
    m_table.setRows(std::move(rows), goToFirstPage);
}

// The rows made in the constructor had no controls yet, so they are built again here; `false`
// keeps the table on its page.
void StockBalanceController::setCellControls(CellControls controls)
{
    m_controls = std::move(controls);
    pushRows(false);
}

// Reads the sort key and the switch as they are now, so it has to be called again after either
// changes. Material and crop have filters 2 and 3 but share sort number 2, which is why the later
// columns differ by one: the fond is filter 4 but sort 3.
std::vector<vw::TableColumn> StockBalanceController::tableColumns()
{
    using vw::TableColumn;
    const int key = m_sortKey->value();
    const auto sortable = [this, key](QString label, int flex, vw::TableColumnConfig cfg, int number) {
        return TableColumn::expanded({.config = std::move(cfg),
                                      .flex = flex,
                                      .label = std::move(label),
                                      .onTap = [this, number] { onSortTap(number); },
                                      .suffixIcon = sort_key::icon(key, number)});
    };
    std::vector<TableColumn> columns;
    if (isPicker())
        columns.push_back(TableColumn::sized(70, {.label = QString()}));
    columns.push_back(TableColumn::sized(40, {.label = QString()}));
    columns.push_back(sortable(QStringLiteral("Склад"), 1, filterConfig(1, QStringLiteral("Номер склада")), 1));
    if (materialOrCropSwitch.value() == 0)
        columns.push_back(sortable(QStringLiteral("Материал"), 2, filterConfig(2, QStringLiteral("Материал")), 2));
    else
        columns.push_back(sortable(QStringLiteral("Культура"), 2, filterConfig(3, QStringLiteral("Культура")), 2));
    columns.push_back(sortable(QStringLiteral("Фонд"), 2, filterConfig(4, QStringLiteral("Фонд партии")), 3));
    columns.push_back(
        sortable(QStringLiteral("Принадлежность"), 3, filterConfig(5, QStringLiteral("Принадлежность партии")), 4));
    columns.push_back(sortable(QStringLiteral("Остаток"), 1, filterConfig(6, QStringLiteral("Остаток на складе")), 5));
    columns.push_back(TableColumn::sized(40, {.label = QString()}));
    return columns;
}

// The new key must be set first, because `sortGroups()` reads it. The groups themselves don't
// depend on the key and are kept.
void StockBalanceController::onSortTap(int column)
{
    m_sortKey->set(sort_key::tapped(m_sortKey->value(), column));
    sortGroups();
    pushRows(std::nullopt);
}

// Expects the switch to have its new value already. Both the filter names and the row texts depend
// on it, so both are renewed, without sorting again.
void StockBalanceController::onMaterialOrCropSwitchTap()
{
    m_table.filterNamesRefresh(tableColumns());
    pushRows(false);
}

void StockBalanceController::onItemSelected(const StockRemainderModel &row)
{
    if (m_setup.onItemSelected)
        m_setup.onItemSelected(row);
}

} // namespace vm

namespace vm {

// The selection callback captures `this`, so the page controller must stay in place as long as the
// list controller can call it.
StockBalancePageController::StockBalancePageController(ViewerLinks links, const RouteArgs &args, Obs<int> *sortKey,
                                                       std::function<void(QVariant)> closeWith)
    : m_closeWith(std::move(closeWith))
{
    m_list = std::make_unique<StockBalanceController>(StockBalanceController::Setup{
        .links = std::move(links),
        .sortKey = sortKey,
        .materialIdFilter = args.integer(QStringLiteral("materialIdFilter")),
        .cropIdFilter = args.integer(QStringLiteral("cropIdFilter")),
        .partyFondIdFilter = args.integer(QStringLiteral("partyFondIdFilter")),
        .partyAgnIdFilter = args.integer(QStringLiteral("partyAgnIdFilter")),
        .onItemSelected = [this](const StockRemainderModel &row) { onItemSelected(row); }});
}

// The row travels inside a `QVariant`, so whoever receives it has to unpack it as a
// `StockRemainderModel`.
void StockBalancePageController::onItemSelected(const StockRemainderModel &row)
{
    if (m_closeWith)
        m_closeWith(QVariant::fromValue(row));
}

void StockBalancePageController::close()
{
    m_list->close();
}

} // namespace vm
