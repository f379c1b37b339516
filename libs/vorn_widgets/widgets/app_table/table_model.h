#pragma once

#include "utils/date_time.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/widgets/app_table/ordered_map.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QWidget;

namespace vw {

// A ready-made control a cell shows unchanged; made when the row is shown.
using CellControl = std::function<QWidget *()>;

// The value of a cell or of a condition: nothing, a text, an integer (kept
// apart from a real), a real, a date or a control.
using CellValue = std::variant<std::monostate, QString, qint64, double, vm::DateTime, CellControl>;

// The text form of a value: a real with ".0" when whole, an integer in
// decimal, a date as "2024-03-05 14:07:09.120", "null" for nothing and for a control.
QString cellValueText(const CellValue &value);
std::optional<double> cellValueNumber(const CellValue &value);   // an integer widened
const vm::DateTime *cellValueDate(const CellValue &value);

// A condition's comparison value or a preset choice of a column.
struct TableCellValue {
    CellValue value;
    QString text;
    std::optional<QString> description;

    bool operator==(const TableCellValue &o) const
    {
        return text == o.text && description == o.description && cellValueText(value) == cellValueText(o.value)
               && value.index() == o.value.index();
    }
};

// One cell: its value and, optionally, the text that stands for it in
// filtering, sums and display.
struct TableCell {
    CellValue value;
    std::optional<QString> text;

    // The explicit text, else the value's text form.
    QString stringView() const;
    bool isControl() const { return std::holds_alternative<CellControl>(value); }

    static TableCell label(const QString &text) { return {text, text}; }
};

// The filter description of one leaf column, keyed by the id the page gave it.
struct TableColumnConfig {
    int id = 0;
    QString title;
    std::optional<std::vector<TableCellValue>> values;   // preset choices
    bool isNumerable = false;
    bool isDate = false;
};

// One node of the column tree; the leaves, depth first from the left, are the columns.
struct TableColumn {
    bool isExpanded = false;
    int flex = 0;
    double width = 0;
    std::optional<QString> label;
    std::optional<std::vector<TableColumn>> children;
    std::function<void()> onTap;
    std::function<void()> onSecondaryTap;
    Icon suffixIcon = Icon::None;
    int size = 1;
    std::optional<TableColumnConfig> config;
    // A flexible leaf never narrower than this (nor than its title): what its
    // cells need whole, e.g. a weight. A table that scrolls sideways keeps it.
    double minWidth = 0;

    bool isLeaf() const { return !children; }

    struct SizedOpts {
        std::optional<TableColumnConfig> config;
        std::optional<QString> label;
        std::function<void()> onTap;
        Icon suffixIcon = Icon::None;
    };
    // A fixed-width leaf.
    static TableColumn sized(double width, SizedOpts opts);
    static TableColumn sized(double width) { return sized(width, SizedOpts{}); }

    struct ExpandedOpts {
        std::optional<std::vector<TableColumn>> children;
        std::optional<TableColumnConfig> config;
        int flex = 1;
        std::optional<QString> label;
        std::function<void()> onTap;
        Icon suffixIcon = Icon::None;
        double minWidth = 0;
    };
    // A column that takes a share of the free width; with children a group
    // as wide as its fixed children together.
    static TableColumn expanded(ExpandedOpts opts);
    static TableColumn expanded() { return expanded(ExpandedOpts{}); }

    // The general form: width from `width` or the children, size from the children.
    static TableColumn make(std::optional<std::vector<TableColumn>> children, std::optional<TableColumnConfig> config,
                            bool isExpanded, std::optional<QString> label, std::function<void()> onTap,
                            Icon suffixIcon, std::optional<int> flex, std::function<void()> onSecondaryTap,
                            std::optional<double> width);

    // The number of leaves below (1 for a leaf).
    static int sizeOf(const std::optional<std::vector<TableColumn>> &children);
    static double widthOf(std::optional<double> width, const std::optional<std::vector<TableColumn>> &children);
};

// Cell position → the config of the leaf shown there, in the order the
// columns were walked. The only translation between a config id and a cell.
using FilterNames = OrderedMap<int, TableColumnConfig>;

struct FilterItem;
// Config id → the condition on that column, or none.
using FilterValues = OrderedMap<int, std::optional<FilterItem>>;

// One row of a table.
struct TableRow {
    std::vector<TableCell> elements;
    bool warning = false;
    bool selected = false;
    bool deleted = false;
    Icon actionIcon = Icon::None;
    std::optional<QColor> actionIconColor;
    QString actionTooltip;
    std::function<void()> onActionTap;
    std::function<void()> onRowTap;
    std::function<QWidget *()> expansionBuilder;
    std::optional<Qt::Alignment> crossAxisAlignment;
    std::optional<QColor> backgroundColor;
    std::optional<int> index;
    // The texts of cells that carry none of their own, made only when asked
    // (the shown page, a filter on the column) instead of for every row of a
    // long list; none for a cell: its value's text. A lazily made text is
    // never summed: a sum reads the cell's number.
    std::function<std::optional<QString>(std::size_t position)> lazyText;

    // The cell at a position; a row shorter than the columns reads the
    // missing cells as empty ones.
    const TableCell &cell(std::size_t position) const;
    // The text of the cell at a position: its own, else the lazy one, else its value's.
    QString textAt(std::size_t position) const;

    struct LabelOpts {
        Icon actionIcon = Icon::None;
        std::optional<QColor> actionIconColor;
        std::optional<QColor> backgroundColor;
        std::optional<Qt::Alignment> crossAxisAlignment;
        std::function<QWidget *()> expansionBuilder;
        std::function<void()> onActionTap;
        std::function<void()> onRowTap;
        bool selected = false;
        bool warning = false;
    };
    static TableRow fromLabels(const QStringList &labels, LabelOpts opts);
    static TableRow fromLabels(const QStringList &labels) { return fromLabels(labels, LabelOpts{}); }
};

// Whether the row passes one column condition: true without a condition or
// when no config carries the key; else the condition on the cell at the
// config's position.
bool rowFilterProcessing(const TableRow &row, int configId, const std::optional<FilterItem> &condition,
                         const FilterNames &filterNames);

} // namespace vw
