#pragma once

#include <functional>

#include "vorn_widgets/widgets/app_table/table_model.h"

#include <QHash>

#include <array>
#include <memory>

namespace vw {

// The eight operators of a condition, in their fixed order.
enum class FilterOp { Equal, NotEqual, Contains, NotContains, Empty, NotEmpty, GreaterOrEqual, Less };
inline constexpr int kFilterOpCount = 8;

// One column condition: an operator and a comparison value. Never changed
// after it is made; editors make a new one.
struct FilterItem {
    std::optional<TableCellValue> value;   // none only for "=∅" and "=!∅"
    std::array<bool, kFilterOpCount> flags{};

    // Each flag set when the text equals its symbol; none of the eight sets none.
    static FilterItem fromStringOperation(const QString &operation, std::optional<TableCellValue> value);
    static FilterItem contains(TableCellValue value);
    static FilterItem equals(TableCellValue value);
    static FilterItem empty();
    static FilterItem notEmpty();
    static FilterItem of(FilterOp op, std::optional<TableCellValue> value);

    // "=", "!=", "∈", "∉", "=∅", "=!∅", ">=", "<".
    static QStringList operationStrings();
    static QString operationName(int position);   // "Equal to" / "Равно" ...

    // The first set flag; "<" also when none of the first seven is set.
    QString symbol() const;
    int symbolPosition() const;
    bool hasOperator() const;
    QString valueText() const { return value ? value->text : QString(); }

    // Tests one cell given as its text form and raw value.
    bool compute(const QString &stringView, const CellValue &raw) const;

    bool operator==(const FilterItem &) const = default;
};

// One condition made ready to test many cells: its comparison value is read
// once, not once a cell. The ordered comparison of ">=" and "<" compares
// dates when the comparison value has no raw value or a date, numbers
// otherwise.
class FilterTest {
public:
    explicit FilterTest(const FilterItem &item);
    bool passes(const QString &stringView, const CellValue &raw) const;
    // The cell at a position of the row; its text is made only when the test
    // reads it (an ordered comparison of a number or a date reads the value).
    bool passes(const TableRow &row, std::size_t position) const;
    // Whether the test of a cell with this value reads the cell's text.
    bool readsText(const CellValue &raw) const;

private:

    bool textPasses(const QString &stringView) const;

    int m_op = -1;   // the first set flag; none: nothing passes
    QString m_upperText;
    // The answers for texts already tested: a column repeats its texts (a
    // driver's name on each of his shipments), and upper-casing a text costs
    // far more than finding it again.
    mutable QHash<QString, bool> m_answers;
    bool m_dateMode = false;
    double m_number = 0;
    vm::DateTime m_date;
};

// A tree of conditions joined by AND or OR. A condition set holds `items`
// (at most one condition per column id); a group holds `expressions`.
struct FilterExpression {
    bool isAnd = true;
    bool isOr = false;
    std::optional<FilterValues> items;
    std::optional<std::vector<std::shared_ptr<FilterExpression>>> expressions;

    static std::shared_ptr<FilterExpression> and_(std::optional<FilterValues> items = std::nullopt,
                                                  std::optional<std::vector<std::shared_ptr<FilterExpression>>> expressions = std::nullopt);
    static std::shared_ptr<FilterExpression> or_(std::vector<std::shared_ptr<FilterExpression>> expressions);

    // Whether the row passes. Every member is evaluated; an AND without
    // members passes every row, an OR without members none.
    bool compute(const TableRow &row, const FilterNames &filterNames) const;
    // "[ 3 ]=ABC AND [ 5 ]∈x", "( ... ) OR ( ... )"; for display only.
    QString toString() const;
    // The expression as a person reads it: each column by its title (the
    // number in brackets for one without), the joints in the interface's
    // language ("Номер=24680 И Вес=∅").
    QString toText(const std::function<QString(int key)> &columnTitle, bool russian) const;
    // The same with the titles of the table's filterable columns.
    QString toText(const FilterNames &filterNames, bool russian) const;
    // A copy with its own maps, lists and expression objects (conditions shared).
    std::shared_ptr<FilterExpression> copy() const;
    // Whether it filters anything: a non-empty list of members or of conditions.
    bool isActive() const;
};

// Numbers in the total order in which −0.0 precedes 0.0 and NaN follows every number.
bool totalLess(double a, double b);

} // namespace vw
