/*
 * Builds sample weighing journals in AppTable and returns them as named screens, with a size, a
 * page builder and an optional step that opens a dialog over the window. The columns, rows and
 * totals come from shared helpers, so the pages differ in row count, paging and filters. A page
 * builder makes its controller first, hands the table a raw pointer to it, then loads rows and
 * sets conditions through the controller.
 */
#include "screens.h"
#include "utils/number_text.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/filter_dialogs.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <QLabel>
#include <QLineEdit>

namespace vm::screens {

namespace {

using namespace Qt::StringLiterals;
using namespace vw;

const QStringList kDrivers = {u"Иванов И.И."_s, u"Петров П.П."_s, u"Сидоренко А.В."_s, u"Кузнецов Д.С."_s};
const QStringList kStatuses = {u"Новый"_s, u"В работе"_s, u"Закрыт"_s};

// Columns are numbered in two ways. The first value of TableColumnConfig (1 to 6) is the key for
// conditions, while cells, sums and FilterNames go by position from 0. Brutto is therefore
// condition 4 but cell 3.
std::vector<TableColumn> journalColumns()
{
    // These texts repeat kStatuses, from which the rows take their status, so a change to one list
    // has to be made in the other.
    const TableColumnConfig status{1, u"Статус документа"_s,
                                   std::vector<TableCellValue>{{CellValue{}, u"Новый"_s, {}},
                                                               {CellValue{}, u"В работе"_s, {}},
                                                               {CellValue{}, u"Закрыт"_s, {}}}};
    return {
        TableColumn::expanded({.children = std::vector<TableColumn>{
                                   TableColumn::expanded({.config = status, .label = u"Статус"_s}),
                                   TableColumn::sized(90, {.config = TableColumnConfig{2, u"Номер документа"_s}, .label = u"Номер"_s,
                                                           .suffixIcon = Icon::ExpandMore}),
                                   TableColumn::sized(100, {.config = TableColumnConfig{3, u"Дата"_s, {}, false, true}, .label = u"Дата"_s})},
                               .flex = 3,
                               .label = u"Документ"_s}),
        TableColumn::expanded({.children = std::vector<TableColumn>{
                                   TableColumn::expanded({.config = TableColumnConfig{4, u"Брутто"_s, {}, true}, .label = u"Брутто"_s}),
                                   TableColumn::expanded({.config = TableColumnConfig{5, u"Нетто"_s, {}, true}, .label = u"Нетто"_s})},
                               .flex = 2,
                               .label = u"Вес"_s}),
        TableColumn::expanded({.config = TableColumnConfig{6, u"Водитель"_s}, .flex = 2, .label = u"Водитель"_s}),
    };
}

// Values are worked out from the row index alone, so repeated runs give the same rows. A count of
// zero gives an empty list.
std::vector<TableRow> journalRows(int count)
{
    std::vector<TableRow> rows;
    for (int i = 0; i < count; ++i) {
        // Stays within 24000 to 29999: row 44 gives 44 * 137 = 6028, which wraps to 28 and so to
        // 24028.
        const double brutto = 24000 + (i * 137) % 6000;
        // Row 17 has brutto 26329 and 901 % 900 = 1, so netto is 26329 - 11200 - 1 = 15128. Both
        // weights are whole numbers, so the casts to qint64 below lose nothing.
        const double netto = brutto - 11200 - (i * 53) % 900;
        // Cells must follow the order of the leaf columns in journalColumns(). The date is given
        // twice, as a value and as text, from the same day formula: row 20 is day 4 and reads
        // 04.12.2026.
        TableRow row{.elements = {TableCell{kStatuses[i % 3], std::nullopt},
                                  TableCell{qint64(1500 + i), std::nullopt},
                                  TableCell{vm::DateTime::fromParts(2026, 12, 1 + i % 17, 8 + i % 10), u"%1.12.2026"_s.arg(1 + i % 17, 2, 10, QLatin1Char('0'))},
                                  TableCell{brutto, QString::number(qint64(brutto))},
                                  TableCell{netto, QString::number(qint64(netto))},
                                  TableCell{kDrivers[i % 4], std::nullopt}}};
        // Warnings fall on rows 3, 14, 25 and deletions on rows 5, 22, 39. The first row with both
        // marks is 124, so the 240-row journal has one and the 40-row journals have none.
        row.warning = i % 11 == 3;
        row.deleted = i % 17 == 5;
        // The lock goes with the third status, as both depend on i % 3 == 2.
        row.actionIcon = i % 3 == 2 ? Icon::Lock : Icon::Edit;
        row.actionIconColor = i % 3 == 2 ? QColor::fromRgba(0xFFFF9800) : QColor::fromRgba(0xFF03A9F4);
        row.onActionTap = [] {};
        row.onRowTap = [] {};
        rows.push_back(std::move(row));
    }
    return rows;
}

QWidget *summary(const std::vector<double> &sums)
{
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(12, 6, 12, 6);
    row->addStretch(1);
    // Sums are read by column position, 3 for brutto and 4 for netto. A list too short for the
    // position shows 0 instead of being read past its end.
    const auto value = [&](std::size_t i) { return i < sums.size() ? QString::number(qint64(sums[i])) : u"0"_s; };
    auto *label = new QLabel(u"Итого: брутто %1, нетто %2"_s.arg(value(3), value(4)));
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    row->addWidget(label);
    return line;
}

// The journal with conditions in force: a chip per condition, one for a
// column that is gone, and the expression chip.
QWidget *journal()
{
    // Static because the table gets a bare pointer and the controller must outlive this function.
    // The next call destroys the old controller, so an earlier table must be finished with by
    // then.
    static std::unique_ptr<AppTableController> controller;
    controller = std::make_unique<AppTableController>();
    auto *refresh = new AppButton({.onPressed = [] {}, .isMaxDence = true, .prefixIcon = Icon::Refresh, .textButton = true});
    auto *table = new AppTable({.columns = journalColumns(),
                                .controller = controller.get(),
                                .actionColumn = true,
                                .numberColumn = true,
                                .filtered = true,
                                .isEndDivider = true,
                                .summLineBuilder = summary,
                                .actions = {refresh},
                                .isAutomaticMaxRowsPerPage = true});
    controller->setRows(journalRows(240));
    // The key is the config number, here the status column.
    controller->filterValues().set(1, FilterItem::fromStringOperation(u"!="_s, TableCellValue{CellValue{}, u"Закрыт"_s, {}}));
    controller->filterValues().set(4, FilterItem::fromStringOperation(u">="_s, TableCellValue{CellValue{25000.0}, u"25000"_s, {}}));
    controller->filterValues().set(9, FilterItem::equals(TableCellValue{CellValue{}, u"x"_s, {}}));
    // Either branch is enough. Three of the four drivers contain the text; a row of the third
    // driver needs netto below 13000, as row 2 has with 24274 - 11200 - 106 = 12968.
    controller->setFilterExpression(FilterExpression::or_(
        {FilterExpression::and_(FilterValues{{6, FilterItem::contains(TableCellValue{CellValue{}, u"ов"_s, {}})}}),
         FilterExpression::and_(FilterValues{{5, FilterItem::fromStringOperation(u"<"_s, TableCellValue{CellValue{13000.0}, u"13000"_s, {}})}})}));
    // Called last, when the rows, the column conditions and the expression are all in place.
    controller->onFilter();
    return table;
}

QWidget *plainJournal()
{
    static std::unique_ptr<AppTableController> controller;
    controller = std::make_unique<AppTableController>();
    auto *table = new AppTable({.columns = journalColumns(), .controller = controller.get(), .filtered = true,
                                .maxRowsPerPage = 12});
    // At 12 rows a page, 40 rows make three full pages and a last one of 4.
    controller->setRows(journalRows(40));
    controller->onPageNumEditingComplete(2);
    // Stands in for a pointer resting on the page switcher.
    controller->onPageSwitcherMouseEnter();
    return table;
}

// An expression accepted before any condition was put in it: the bar keeps
// its CLEAN and the expression's chip, the box of the "+" gives way.
QWidget *emptyExpressionJournal()
{
    static std::unique_ptr<AppTableController> controller;
    controller = std::make_unique<AppTableController>();
    auto *table = new AppTable({.columns = journalColumns(), .controller = controller.get(), .filtered = true,
                                .maxRowsPerPage = 12});
    controller->setRows(journalRows(40));
    // The group has no conditions and filterValues() is left untouched, so the expression is the
    // one thing set here.
    controller->setFilterExpression(FilterExpression::and_(FilterValues{}));
    controller->onFilter();
    return table;
}

} // namespace

std::vector<Screen> tableScreens()
{
    return {
        {u"table-journal"_s, {1100, 620}, journal, {}},
        {u"table-paged"_s, {1000, 560}, plainJournal, {}},
        {u"table-empty-expression"_s, {640, 480}, emptyExpressionJournal, {}},
        {u"table-column-filter"_s, {1000, 560}, plainJournal,
         [](QWidget *window) {
             // The name map is keyed by position 3, while the dialog is asked for condition number
             // 4.
             columnFilterDialog(4, FilterItem::fromStringOperation(u">="_s, TableCellValue{CellValue{}, u"12,5"_s, {}}),
                                FilterNames{{3, TableColumnConfig{4, u"Брутто"_s, {}, true}}}, true, window);
         }},
        {u"table-column-presets"_s, {1000, 560}, plainJournal,
         [](QWidget *window) {
             // The value is in lower case and the preset is capitalised, so the two texts differ
             // in case.
             columnFilterDialog(1, FilterItem::equals(TableCellValue{CellValue{}, u"закрыт"_s, {}}),
                                FilterNames{{0, TableColumnConfig{1, u"Статус документа"_s,
                                                                  std::vector<TableCellValue>{{CellValue{}, u"Новый"_s, {}},
                                                                                              {CellValue{}, u"Закрыт"_s, u"Документ закрыт"_s}}}}},
                                true, window);
         }},
        {u"table-expression-editor"_s, {1100, 700}, plainJournal,
         [](QWidget *window) {
             // Static so that the editor outlives this lambda; opening the screen again replaces
             // it.
             static std::shared_ptr<FilterExpressionEditor> editor;
             editor = std::make_shared<FilterExpressionEditor>(
                 FilterNames{{0, TableColumnConfig{1, u"Статус документа"_s}}, {1, TableColumnConfig{2, u"Номер документа"_s}},
                             {3, TableColumnConfig{4, u"Брутто"_s, {}, true}}},
                 true);
             auto inner = FilterExpression::and_(FilterValues{
                 {1, FilterItem::equals(TableCellValue{CellValue{}, u"Закрыт"_s, {}})},
                 {4, FilterItem::fromStringOperation(u">="_s, TableCellValue{CellValue{20000.0}, u"20000"_s, {}})}});
             // Column 7 has no entry in the name map above, unlike columns 1, 2 and 4.
             auto other = FilterExpression::and_(FilterValues{{2, FilterItem::notEmpty()}, {7, FilterItem::empty()}});
             editor->show(FilterExpression::or_({inner, other}), window);
         }},
    };
}

} // namespace vm::screens
