/*
 * Holds the working side of the table's data: value conversion, building column nodes, reading
 * cells and testing one filter condition. Column trees are built from the leaves up, because a
 * group's width and leaf count are summed from numbers already stored in its children. Rows are
 * read by position, and a position past the end yields an empty cell, so short rows need no
 * padding. A filter travels from config id to cell position through FilterNames, and FilterTest
 * then judges the cell.
 */
#include "vorn_widgets/widgets/app_table/table_model.h"

#include "utils/number_text.h"
#include "vorn_widgets/widgets/app_table/filter_expression.h"

namespace vw {

QString cellValueText(const CellValue &value)
{
    // The held alternative picks the overload, so the integer 5 gives "5" while the real 5 goes
    // through realToText and gives "5.0".
    struct Visitor {
        QString operator()(std::monostate) const { return QStringLiteral("null"); }
        QString operator()(const QString &s) const { return s; }
        QString operator()(qint64 n) const { return QString::number(n); }
        QString operator()(double d) const { return vm::realToText(d); }
        QString operator()(const vm::DateTime &d) const { return d.toString(); }
        QString operator()(const CellControl &) const { return QStringLiteral("null"); }
    };
    return std::visit(Visitor{}, value);
}

// Texts are not parsed: a cell holding the text "12" has no number here.
std::optional<double> cellValueNumber(const CellValue &value)
{
    if (const auto *i = std::get_if<qint64>(&value))
        return double(*i);
    if (const auto *d = std::get_if<double>(&value))
        return *d;
    return std::nullopt;
}

// The pointer leads into the given value, so it holds only while that value lives and keeps its
// date.
const vm::DateTime *cellValueDate(const CellValue &value)
{
    return std::get_if<vm::DateTime>(&value);
}

QString TableCell::stringView() const
{
    return text ? *text : cellValueText(value);
}

int TableColumn::sizeOf(const std::optional<std::vector<TableColumn>> &children)
{
    // No list means a leaf and counts 1; a list that is present but empty counts 0.
    if (!children)
        return 1;
    int size = 0;
    for (const TableColumn &c : *children)
        size += c.size;
    return size;
}

double TableColumn::widthOf(std::optional<double> width, const std::optional<std::vector<TableColumn>> &children)
{
    // A given width wins even when it is 0. Otherwise children of 80, 0 (a flexible leaf) and 120
    // make a group of 200.
    if (width)
        return *width;
    if (!children)
        return 0;
    double sum = 0;
    for (const TableColumn &c : *children)
        sum += c.width;
    return sum;
}

TableColumn TableColumn::make(std::optional<std::vector<TableColumn>> children, std::optional<TableColumnConfig> config,
                              bool isExpanded, std::optional<QString> label, std::function<void()> onTap,
                              Icon suffixIcon, std::optional<int> flex, std::function<void()> onSecondaryTap,
                              std::optional<double> width)
{
    TableColumn c;
    c.isExpanded = isExpanded;
    c.flex = flex.value_or(0);
    // Width and size are read from the children before the move below empties the list.
    c.width = widthOf(width, children);
    c.size = sizeOf(children);
    c.children = std::move(children);
    c.config = std::move(config);
    c.label = std::move(label);
    c.onTap = std::move(onTap);
    c.onSecondaryTap = std::move(onSecondaryTap);
    c.suffixIcon = suffixIcon;
    return c;
}

TableColumn TableColumn::sized(double width, SizedOpts opts)
{
    return make(std::nullopt, std::move(opts.config), false, std::move(opts.label), std::move(opts.onTap),
                opts.suffixIcon, std::nullopt, {}, width);
}

TableColumn TableColumn::expanded(ExpandedOpts opts)
{
    TableColumn c = make(std::move(opts.children), std::move(opts.config), true, std::move(opts.label),
                         std::move(opts.onTap), opts.suffixIcon, opts.flex, {}, std::nullopt);
    c.minWidth = opts.minWidth;
    return c;
}

const TableCell &TableRow::cell(std::size_t position) const
{
    // Both value and text are empty strings, so a missing cell reads as "" and not as "null". It
    // is static because the method returns a reference.
    static const TableCell missing{QString(), QString()};
    return position < elements.size() ? elements[position] : missing;
}

QString TableRow::textAt(std::size_t position) const
{
    // A position past the row gets the missing cell, which has a text, so lazyText is never asked
    // about it.
    const TableCell &c = cell(position);
    if (c.text)
        return *c.text;
    if (lazyText) {
        if (std::optional<QString> made = lazyText(position))
            return *made;
    }
    return cellValueText(c.value);
}

TableRow TableRow::fromLabels(const QStringList &labels, LabelOpts opts)
{
    TableRow row;
    row.elements.reserve(std::size_t(labels.size()));
    for (const QString &label : labels)
        row.elements.push_back(TableCell::label(label));
    row.actionIcon = opts.actionIcon;
    row.actionIconColor = opts.actionIconColor;
    row.backgroundColor = opts.backgroundColor;
    row.crossAxisAlignment = opts.crossAxisAlignment;
    row.expansionBuilder = std::move(opts.expansionBuilder);
    row.onActionTap = std::move(opts.onActionTap);
    row.onRowTap = std::move(opts.onRowTap);
    row.selected = opts.selected;
    row.warning = opts.warning;
    return row;
}

bool rowFilterProcessing(const TableRow &row, int configId, const std::optional<FilterItem> &condition,
                         const FilterNames &filterNames)
{
    if (!condition)
        return true;
    // The map is keyed by position, so the id is searched for: with {0: id 7, 1: id 3}, configId 3
    // tests cell 1.
    for (const auto &[position, config] : filterNames) {
        if (config.id == configId)
            return FilterTest(*condition).passes(row, std::size_t(position));
    }
    return true;
}

} // namespace vw
