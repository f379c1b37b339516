/*
 * Shows the boxes in stock as a table and wraps that table in a picker page. The box list,
 * narrowed by the setup's ids and excluded numbers, becomes m_shown, and the table rows are made
 * from it in the same order, so a row's index is also an index into m_shown. The selection is kept
 * apart from both as box numbers and survives a refresh. The picker page turns the route's
 * arguments into that setup and gives the still listed part of the selection to its closing
 * callback.
 */
#include "ui/page/viewers/box_list_controller.h"

#include "domain/store/store_tasks.h"
#include "vorn_widgets/widgets/app_table/filter_expression.h"

namespace vm {

// The indexes read m_setup, since the parameter has already been moved from; this works because
// the class declares m_setup before them.
BoxListController::BoxListController(Setup setup)
    : m_setup(std::move(setup)), m_stores(m_setup.links.lists.storeList),
      m_materials(m_setup.links.lists.materialList), m_fonds(m_setup.links.lists.fondList),
      m_lots(m_setup.links.lists.harvLotList), m_plansByField(m_setup.links.lists.harvPlanList),
      m_agns(m_setup.links.lists.agnList)
{
    // The store's number is preset as the whole cell text: a "contains"
    // would keep the boxes of store 121 under store 12.
    if (isSelectable() && m_setup.storeIdFilter) {
        // The 2 below is the number columns() gives the "Склад" filter, so the two must change
        // together. A store that is not found, or has no number, leaves the column without a
        // preset.
        if (const StoreModel *store = m_stores.find(*m_setup.storeIdFilter); store && !store->stNum.isNull())
            m_table.filterValues().set(
                2, vw::FilterItem::equals(vw::TableCellValue{store->stNum, store->stNum, std::nullopt}));
    }
    // Before refresh(), which renders the rows through m_columns.
    m_columns = columns();
    refresh();
    if (ObsList<BoxModel> *list = m_setup.links.lists.boxList)
        m_dataUpdateSubscription = list->subscribe([this](const auto &) { refresh(); });
    // Started after subscribing, so that a change it brings to the box list reaches refresh().
    runDetached(synchronizeIgnoringFailures(m_setup.links.boxesSynchronize));
}

BoxListController::~BoxListController() = default;

// The subscription's callback holds this controller; once it is dropped, the rows stay as last
// built.
void BoxListController::close()
{
    m_dataUpdateSubscription.reset();
}

// Lot 12 on field 7 of department "Север" gives "12 (7 «Север»)". The plan is looked up by the
// lot's field; without one the number stands alone, and a plan without a department leaves the
// quotes empty.
QString BoxListController::lotText(const BoxModel &box) const
{
    const HarvLotModel *lot = m_lots.find(box.harvLotId);
    if (!lot)
        return {};
    QString text = QString::number(lot->number);
    if (const HarvPlanModel *plan = m_plansByField.find(lot->fieldId))
        text += QStringLiteral(" (") + plan->fieldNum + QStringLiteral(" «") + plan->deptName.value_or(QString())
                + QStringLiteral("»)");
    return text;
}

// The first argument of filterConfig is the column's own number and not its position: lot and
// agent share a place but have 8 and 5. Several cells read this controller's indexes, so the
// columns must not outlive it.
std::vector<ColumnDesc<BoxModel>> BoxListController::columns() const
{
    using M = BoxModel;
    std::vector<ColumnDesc<M>> out = {
        {.header = QStringLiteral("№"),
         .width = 100,
         .filter = filterConfig(1, QStringLiteral("Номер коробки"), true),
         .cell = [](const M &b) { return vw::TableCell{b.number, QString::number(b.number)}; }},
        {.header = QStringLiteral("Склад"),
         .flex = 1,
         .filter = filterConfig(2, QStringLiteral("Номер склада")),
         .cell = [this](const M &b) { return vw::TableCell::label(fieldOf(m_stores, b.storageId, &StoreModel::stNum)); }},
        {.header = QStringLiteral("Материал"),
         .flex = 2,
         .filter = filterConfig(3, QStringLiteral("Материал")),
         .cell = [this](const M &b) {
             return vw::TableCell::label(fieldOf(m_materials, b.materialId, &MaterialModel::matname));
         }},
        {.header = QStringLiteral("Фонд"),
         .flex = 2,
         .filter = filterConfig(4, QStringLiteral("Фонд")),
         .cell = [this](const M &b) { return vw::TableCell::label(fieldOf(m_fonds, b.fondId, &FondModel::fndName)); }},
    };
    // One of the two is always added, so the table keeps seven columns; a switch value other than
    // 0 means the agent.
    if (lotOrAgnSwitch.value() == 0)
        out.push_back({.header = QStringLiteral("Лот"),
                       .flex = 3,
                       .filter = filterConfig(8, QStringLiteral("Лот")),
                       .cell = [this](const M &b) { return vw::TableCell::label(lotText(b)); }});
    else
        out.push_back({.header = QStringLiteral("Принадлежность"),
                       .flex = 3,
                       .filter = filterConfig(5, QStringLiteral("Принадлежность")),
                       .cell = [this](const M &b) {
                           return vw::TableCell::label(fieldOf(m_agns, b.agnId, &AgnlistModel::agnName));
                       }});
    // The cell carries the weight itself beside its text: 12.5 is written as "12.50".
    out.push_back({.header = QStringLiteral("Вес"),
                   .width = 100,
                   .filter = filterConfig(6, QStringLiteral("Вес содержимого"), true),
                   .cell = [](const M &b) { return vw::TableCell{b.weight, QString::number(b.weight, 'f', 2)}; }});
    out.push_back({.header = QStringLiteral("Время взвешивания"),
                   .width = 120,
                   .filter = filterConfig(7, QStringLiteral("Время взвешивания"), false, true),
                   .cell = [](const M &b) { return vw::TableCell{b.bruttoDate, cell_text::dateTime(b.bruttoDate)}; }});
    return out;
}

// The vm:: is needed: inside the class the bare name finds this member instead of the free
// template.
std::vector<vw::TableColumn> BoxListController::tableColumns() const
{
    return vm::tableColumns<BoxModel>(m_columns, 0, {});
}

QStringList BoxListController::rowTexts(const BoxModel &box) const
{
    QStringList texts;
    for (const vw::TableCell &cell : rowCells(m_columns, box))
        texts.append(cell.stringView());
    return texts;
}

bool BoxListController::isSelected(qint64 number) const
{
    return std::find(m_selection.begin(), m_selection.end(), number) != m_selection.end();
}

// `index` must be the box's place in m_shown, because onRowTap() gets it back to find the row to
// redraw.
vw::TableRow BoxListController::tableRow(const BoxModel &box, int index) const
{
    vw::TableRow row;
    row.elements = rowCells(m_columns, box);
    row.index = index;
    if (isSelected(box.number)) {
        // The colours are invalid until setSelectionColors() is called; an invalid background is
        // not passed on to the row.
        row.actionIcon = vw::Icon::Check;
        row.actionIconColor = m_tick;
        if (m_selectedBackground.isValid())
            row.backgroundColor = m_selectedBackground;
    } else {
        row.actionIcon = vw::Icon::Circle;
    }
    if (isSelectable()) {
        // Building a row changes nothing here, but the later tap does, hence the cast. The box is
        // captured by copy, so a tap toggles the number the row was drawn with even after m_shown
        // was refilled.
        auto *self = const_cast<BoxListController *>(this);
        row.onRowTap = [self, box, index] { self->onRowTap(box, index); };
    }
    return row;
}

// A box must pass all the filters that are set: with agent 5 and fund 2, a box of agent 5 and fund
// 3 is left out. The selection is not touched, so it can hold numbers that are no longer shown.
void BoxListController::refresh()
{
    const auto &exclude = m_setup.excludeNumbers;
    m_shown.clear();
    for (const BoxModel &box : listItems(m_setup.links.lists.boxList)) {
        if (m_setup.agnId && *m_setup.agnId != box.agnId)
            continue;
        if (m_setup.fondId && *m_setup.fondId != box.fondId)
            continue;
        if (m_setup.lotId && *m_setup.lotId != box.harvLotId)
            continue;
        if (exclude && exclude->contains(box.number))
            continue;
        m_shown.push_back(box);
    }
    rebuildRows(std::nullopt);
}

void BoxListController::rebuildRows(std::optional<bool> goToFirstPage)
{
    std::vector<vw::TableRow> rows;
    rows.reserve(m_shown.size());
    for (std::size_t i = 0; i < m_shown.size(); ++i)
        rows.push_back(tableRow(m_shown[i], int(i)));
    m_table.setRows(std::move(rows), goToFirstPage);
}

// Keeps the order of selection: 7, 3, 9 with box 3 gone gives 7, 9. Listed means present in
// m_shown; the filters typed into the table's columns play no part.
QList<qint64> BoxListController::listedSelection() const
{
    QList<qint64> out;
    for (const qint64 number : m_selection) {
        if (std::any_of(m_shown.begin(), m_shown.end(), [number](const BoxModel &b) { return b.number == number; }))
            out.append(number);
    }
    return out;
}

void BoxListController::setSelectionColors(QColor tick, QColor background)
{
    m_tick = tick;
    m_selectedBackground = background;
    // The colours are stored in the rows, so the existing ones have to be made again.
    rebuildRows(false);
}

// The number decides what is toggled, the index only which row is redrawn. A box selected again
// goes to the end: from 7, 3, two taps on 7 give 3, 7.
void BoxListController::onRowTap(const BoxModel &box, int index)
{
    if (const auto it = std::find(m_selection.begin(), m_selection.end(), box.number); it != m_selection.end())
        m_selection.erase(it);
    else
        m_selection.push_back(box.number);
    if (m_setup.onSelectedListChanged)
        m_setup.onSelectedListChanged(selection());
    // The rows are the table's: one is replaced, the page and the filters stay.
    std::vector<vw::TableRow> rows = m_table.rows();
    // The index dates from when the row was drawn, so it is checked against both lists. Out of
    // range, the selection has still changed and just the redraw is skipped.
    if (index >= 0 && std::size_t(index) < rows.size() && std::size_t(index) < m_shown.size()) {
        rows[std::size_t(index)] = tableRow(m_shown[std::size_t(index)], index);
        m_table.setRows(std::move(rows), false);
    }
}

// The order matters: columns() reads the switch, tableColumns() reads m_columns, and the rows come
// last so that their cells match the new headers.
void BoxListController::onLotOrAgnSwitchTap(int value)
{
    lotOrAgnSwitch.set(value);
    m_columns = columns();
    m_table.filterNamesRefresh(tableColumns());
    rebuildRows(std::nullopt);
}

QString excludedCaption(const std::optional<QList<qint64>> &excludeNumbers)
{
    if (!excludeNumbers || excludeNumbers->isEmpty())
        return {};
    const qsizetype n = excludeNumbers->size();
    const QString count = QString::number(n);
    if (n == 1)
        return QStringLiteral("(Исключён ") + count + QStringLiteral(" ящик.)");
    if (n >= 2 && n <= 4)
        return QStringLiteral("(Исключено ") + count + QStringLiteral(" ящика.)");
    return QStringLiteral("(Исключено ") + count + QStringLiteral(" ящиков.)");
}

BoxListPageController::BoxListPageController(ViewerLinks links, const RouteArgs &args,
                                             std::function<void(QVariant)> closeWith)
    : m_excludeNumbers(args.integers(QStringLiteral("excludeNumbers"))), m_closeWith(std::move(closeWith))
{
    const std::optional<qint64> agnId = args.integer(QStringLiteral("partyAgnId"));
    const std::optional<qint64> fondId = args.integer(QStringLiteral("partyFondId"));
    const std::optional<qint64> lotId = args.integer(QStringLiteral("lotId"));
    // Resolved once: the title names what the session knows. The filters
    // take the ids as given, so a document's agent that the session lacks
    // still narrows the list to that agent's boxes instead of offering all.
    if (agnId)
        if (const AgnlistModel *a = IdIndex<AgnlistModel>(links.lists.agnList).find(*agnId))
            m_agn = *a;
    if (fondId)
        if (const FondModel *f = IdIndex<FondModel>(links.lists.fondList).find(*fondId))
            m_fond = *f;
    if (lotId)
        if (const HarvLotModel *l = IdIndex<HarvLotModel>(links.lists.harvLotList).find(*lotId))
            m_lot = *l;
    // Comes after the lookups above, because links is moved away here. Passing the callback is
    // what makes the rows selectable and lets the store preset apply.
    m_list = std::make_unique<BoxListController>(BoxListController::Setup{
        .links = std::move(links),
        .storeIdFilter = args.integer(QStringLiteral("storeIdFilter")),
        .agnId = agnId,
        .fondId = fondId,
        .lotId = lotId,
        .excludeNumbers = m_excludeNumbers,
        .onSelectedListChanged = [this](const QList<qint64> &numbers) { onSelectedListChanged(numbers); }});
}

// With lot 12, fund "Ф" and agent "А" this gives "Ящики с лота №12 (Ф) для А". An id that was not
// found adds nothing here, though it still filters the list.
QString BoxListPageController::title() const
{
    QString title = QStringLiteral("Ящики");
    if (m_lot)
        title += QStringLiteral(" с лота №") + QString::number(m_lot->number);
    if (m_fond)
        title += QStringLiteral(" (") + m_fond->fndName + QLatin1Char(')');
    if (m_agn)
        title += QStringLiteral(" для ") + m_agn->agnName;
    return title;
}

// Asks the list instead of using m_selection, which is as of the last tap and may hold boxes gone
// since. An empty selection still gives a valid QVariant.
void BoxListPageController::onApplyTap()
{
    if (m_closeWith)
        m_closeWith(QVariant::fromValue(m_list->listedSelection()));
}

// The invalid QVariant lets the opener tell a cancel from an applied empty selection.
void BoxListPageController::onCancelTap()
{
    if (m_closeWith)
        m_closeWith(QVariant());
}

void BoxListPageController::close()
{
    m_list->close();
}

} // namespace vm
