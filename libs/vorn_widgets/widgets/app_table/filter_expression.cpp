/*
 * Evaluates a filter tree against table rows and turns it into text. FilterExpression::compute
 * walks the tree, asks rowFilterProcessing about each condition of a set, and joins the answers by
 * AND or OR. A single condition is tested by FilterTest, which reads the comparison value once in
 * its constructor and then answers for one cell after another, remembering the answers for texts.
 * Where an expression holds both items and expressions, compute, copy and toText use the items and
 * leave the expressions aside.
 */
#include "vorn_widgets/widgets/app_table/filter_expression.h"

#include "utils/date_format.h"
#include "utils/number_text.h"
#include "vorn_widgets/utils/tr.h"

#include <cmath>

namespace vw {

namespace {

// Indexed by the number of a FilterOp, so the order here has to match the enum; a swapped pair
// would make conditions show and parse as the wrong operator.
const std::array<const char16_t *, kFilterOpCount> kSymbols = {u"=", u"!=", u"∈", u"∉", u"=∅", u"=!∅", u">=", u"<"};

// A raw date wins over the text. A text that cannot be read as a date counts as the earliest date,
// so such a cell passes "<" against any later date and fails ">=".
vm::DateTime dateOf(const CellValue &raw, const QString &text)
{
    if (const vm::DateTime *d = cellValueDate(raw))
        return *d;
    return vm::tryParseDateTimeFromFormatters(text).value_or(vm::kMinDateTime);
}

// Whether a typed value could be read as the readable form's own words: the
// empty sign and the operators, a group's brackets, a quote, a joint between
// blanks, blanks at either end, or nothing at all.
bool readsAsOwnWords(const QString &value)
{
    if (value.isEmpty() || value.trimmed() != value)
        return true;
    static const QString marks = QStringLiteral("∅=!∈∉<>()[]\"");
    for (const QChar c : value) {
        if (marks.contains(c))
            return true;
    }
    // The added blanks let a joint at either edge match as well: the value "or" becomes " or " and
    // is quoted, while "order" holds no joint and stays bare.
    const QString padded = u' ' + value.toLower() + u' ';
    for (const char16_t *joint : {u" и ", u" или ", u" and ", u" or "}) {
        if (padded.contains(QString::fromUtf16(joint)))
            return true;
    }
    return false;
}

// A typed value as the readable form shows it: quoted (its quotes doubled)
// where it could be taken for the form's own words.
QString readableValue(const QString &value)
{
    if (!readsAsOwnWords(value))
        return value;
    // The copy is needed because replace changes the string it is called on. A value of a"b comes
    // out as "a""b".
    return u'"' + QString(value).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

// Plain "<" is false for every comparison with NaN, which would leave NaN without a place in the
// order. Two NaN count as equal here.
bool totalLess(double a, double b)
{
    const bool nanA = std::isnan(a);
    const bool nanB = std::isnan(b);
    if (nanA || nanB)
        return !nanA && nanB;
    // The two zeros compare equal with "==", so only the sign bit can tell that −0.0 comes first.
    if (a == 0 && b == 0)
        return std::signbit(a) && !std::signbit(b);
    return a < b;
}

// An unknown operation leaves all flags off. FilterTest then passes no cell, although symbol()
// still shows "<" for such an item.
FilterItem FilterItem::fromStringOperation(const QString &operation, std::optional<TableCellValue> value)
{
    FilterItem item;
    item.value = std::move(value);
    for (int i = 0; i < kFilterOpCount; ++i)
        item.flags[std::size_t(i)] = operation == QString::fromUtf16(kSymbols[std::size_t(i)]);
    return item;
}

FilterItem FilterItem::of(FilterOp op, std::optional<TableCellValue> value)
{
    FilterItem item;
    item.value = std::move(value);
    item.flags[std::size_t(op)] = true;
    return item;
}

FilterItem FilterItem::contains(TableCellValue value)
{
    return of(FilterOp::Contains, std::move(value));
}

FilterItem FilterItem::equals(TableCellValue value)
{
    return of(FilterOp::Equal, std::move(value));
}

FilterItem FilterItem::empty()
{
    return of(FilterOp::Empty, std::nullopt);
}

FilterItem FilterItem::notEmpty()
{
    return of(FilterOp::NotEmpty, std::nullopt);
}

QStringList FilterItem::operationStrings()
{
    QStringList list;
    for (const char16_t *s : kSymbols)
        list.append(QString::fromUtf16(s));
    return list;
}

// Positions outside 0 to 7 match no case and give an empty name.
QString FilterItem::operationName(int position)
{
    switch (FilterOp(position)) {
    case FilterOp::Equal: return tr(QStringLiteral("Equal to"), QStringLiteral("Равно"));
    case FilterOp::NotEqual: return tr(QStringLiteral("Not equal to"), QStringLiteral("Не равно"));
    case FilterOp::Contains: return tr(QStringLiteral("Contains"), QStringLiteral("Содержит"));
    case FilterOp::NotContains: return tr(QStringLiteral("Doesn't contain"), QStringLiteral("Не содержит"));
    case FilterOp::Empty: return tr(QStringLiteral("Empty"), QStringLiteral("Пусто"));
    case FilterOp::NotEmpty: return tr(QStringLiteral("Not empty"), QStringLiteral("Не пусто"));
    case FilterOp::GreaterOrEqual: return tr(QStringLiteral("Greater or equal"), QStringLiteral("Больше или равно"));
    case FilterOp::Less: return tr(QStringLiteral("Less"), QStringLiteral("Меньше"));
    }
    return {};
}

int FilterItem::symbolPosition() const
{
    // The loop stops one short of the last operator, which is the fallback below. Callers that
    // must tell "<" from no operator at all ask hasOperator.
    for (int i = 0; i < kFilterOpCount - 1; ++i) {
        if (flags[std::size_t(i)])
            return i;
    }
    return int(FilterOp::Less);
}

QString FilterItem::symbol() const
{
    return QString::fromUtf16(kSymbols[std::size_t(symbolPosition())]);
}

bool FilterItem::hasOperator() const
{
    return std::any_of(flags.begin(), flags.end(), [](bool f) { return f; });
}

FilterTest::FilterTest(const FilterItem &item)
{
    // When several flags are set the lowest one counts, the same one that symbolPosition finds.
    for (int i = 0; i < kFilterOpCount; ++i) {
        if (item.flags[std::size_t(i)]) {
            m_op = i;
            break;
        }
    }
    const QString text = item.valueText();
    if (m_op == int(FilterOp::GreaterOrEqual) || m_op == int(FilterOp::Less)) {
        const CellValue raw = item.value ? item.value->value : CellValue{};
        // The value's own type picks the mode, not its look: a comparison value held as text is
        // read as a number even if it spells a date, and becomes 0 when it gives no number.
        m_dateMode = std::holds_alternative<std::monostate>(raw) || cellValueDate(raw);
        if (m_dateMode)
            m_date = dateOf(raw, text);
        else if (auto number = cellValueNumber(raw))
            m_number = *number;
        else
            m_number = vm::parseReal(text).value_or(0);
    } else {
        // Upper-cased once here, and each cell text is upper-cased in textPasses, so the text
        // operators ignore case.
        m_upperText = text.toUpper();
    }
}

// Has to agree with what passes really reads: dates and numbers fall back to the text only when
// the raw value lacks them. If this said false too often, passes would be handed an empty string
// in place of the cell's text.
bool FilterTest::readsText(const CellValue &raw) const
{
    if (m_op == int(FilterOp::GreaterOrEqual) || m_op == int(FilterOp::Less))
        return m_dateMode ? !cellValueDate(raw) : !cellValueNumber(raw);
    return m_op >= 0;
}

bool FilterTest::passes(const TableRow &row, std::size_t position) const
{
    const TableCell &cell = row.cell(position);
    // The empty string is a filler for tests that do not look at the text; making the real text
    // can be the costly part for a row that builds it on demand.
    return passes(readsText(cell.value) ? row.textAt(position) : QString(), cell.value);
}

// Fills the cache although it is const, so one FilterTest must not be used from two threads at
// once. The key is the text as given, so "Ab" and "AB" take two entries.
bool FilterTest::textPasses(const QString &s) const
{
    // Enough for the names of a long list; a column of texts all different
    // (waybill numbers) stops being remembered there.
    constexpr qsizetype kRemembered = 4096;
    const auto known = m_answers.constFind(s);
    if (known != m_answers.constEnd())
        return *known;
    bool pass = false;
    switch (m_op) {
    case int(FilterOp::Equal): pass = s.toUpper() == m_upperText; break;
    case int(FilterOp::NotEqual): pass = s.toUpper() != m_upperText; break;
    case int(FilterOp::Contains): pass = s.toUpper().contains(m_upperText); break;
    // Only the four text operators reach this function, which leaves NotContains for the default.
    // An empty comparison text is contained in every string, so Contains then passes all cells and
    // NotContains none.
    default: pass = !s.toUpper().contains(m_upperText); break;
    }
    // Nothing is evicted: once full, the remembered answers stay in use and new texts are worked
    // out each time.
    if (m_answers.size() < kRemembered)
        m_answers.insert(s, pass);
    return pass;
}

bool FilterTest::passes(const QString &s, const CellValue &raw) const
{
    switch (m_op) {
    case int(FilterOp::Equal):
    case int(FilterOp::NotEqual):
    case int(FilterOp::Contains):
    case int(FilterOp::NotContains): return textPasses(s);
    case int(FilterOp::Empty): return s.isEmpty();
    case int(FilterOp::NotEmpty): return !s.isEmpty();
    case int(FilterOp::GreaterOrEqual):
    case int(FilterOp::Less): {
        bool less = false;
        if (m_dateMode) {
            less = dateOf(raw, s) < m_date;
        } else {
            const std::optional<double> number = cellValueNumber(raw);
            // A cell that gives no number by value or by text counts as 0, so it passes "<"
            // against 10 and fails ">=".
            less = totalLess(number ? *number : vm::parseReal(s).value_or(0), m_number);
        }
        // ">=" is the exact opposite of "<", so equal values pass it: for 5 against 5, less is
        // false and the cell passes. A NaN cell also passes, since NaN follows every number.
        return m_op == int(FilterOp::Less) ? less : !less;
    }
    default: return false;
    }
}

bool FilterItem::compute(const QString &s, const CellValue &raw) const
{
    // Prepares the comparison value anew on each call; to test many cells, build one FilterTest
    // and keep it.
    return FilterTest(*this).passes(s, raw);
}

std::shared_ptr<FilterExpression> FilterExpression::and_(std::optional<FilterValues> items,
                                                         std::optional<std::vector<std::shared_ptr<FilterExpression>>> expressions)
{
    auto e = std::make_shared<FilterExpression>();
    e->isAnd = true;
    e->isOr = false;
    e->items = std::move(items);
    e->expressions = std::move(expressions);
    return e;
}

// The list is set even when it is empty, and this is what makes compute reject every row for it;
// without a list at all, compute would pass the row.
std::shared_ptr<FilterExpression> FilterExpression::or_(std::vector<std::shared_ptr<FilterExpression>> expressions)
{
    auto e = std::make_shared<FilterExpression>();
    e->isAnd = false;
    e->isOr = true;
    e->expressions = std::move(expressions);
    return e;
}

bool FilterExpression::compute(const TableRow &row, const FilterNames &filterNames) const
{
    std::vector<bool> results;
    if (items) {
        for (const auto &[key, condition] : *items)
            results.push_back(rowFilterProcessing(row, key, condition, filterNames));
    } else if (expressions) {
        // A null member counts as passed: it changes nothing in an AND, but lets every row through
        // an OR.
        for (const auto &member : *expressions)
            results.push_back(member ? member->compute(row, filterNames) : true);
    } else {
        return true;
    }
    const bool anyFalse = std::find(results.begin(), results.end(), false) != results.end();
    const bool anyTrue = std::find(results.begin(), results.end(), true) != results.end();
    // With the results true and false, AND stops here and OR goes on to pass. With no results,
    // anyFalse and anyTrue are both false, so AND passes and OR fails.
    if (isAnd && anyFalse)
        return false;
    if (isOr && !anyTrue)
        return false;
    return true;
}

QString FilterExpression::toString() const
{
    const QString joint = isAnd ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
    QStringList parts;
    // An empty set falls through to the expressions here, unlike in toText, which names it.
    if (items && !items->empty()) {
        for (const auto &[key, condition] : *items) {
            // A null condition prints its key alone, such as "[ 3 ]".
            const QString symbol = condition ? condition->symbol() : QString();
            const QString text = condition ? condition->valueText() : QString();
            parts.append(QStringLiteral("[ ") + QString::number(key) + QStringLiteral(" ]") + symbol + text);
        }
    } else if (expressions) {
        for (const auto &member : *expressions)
            parts.append(QStringLiteral("( ") + (member ? member->toString() : QString()) + QStringLiteral(" )"));
    }
    return parts.join(joint);
}

QString FilterExpression::toText(const std::function<QString(int key)> &columnTitle, bool russian) const
{
    const QString joint = isAnd ? (russian ? QStringLiteral(" И ") : QStringLiteral(" AND "))
                                : (russian ? QStringLiteral(" ИЛИ ") : QStringLiteral(" OR "));
    // Empty, a set and a group filter differently (an AND set without
    // conditions and an AND group without members pass every row, an OR set
    // or group without members none): each is said as such.
    if (items && items->empty()) {
        if (isOr)
            return russian ? QStringLiteral("нет условий ИЛИ") : QStringLiteral("no OR conditions");
        return russian ? QStringLiteral("нет условий") : QStringLiteral("no conditions");
    }
    if (!items && expressions && expressions->empty()) {
        return isAnd ? (russian ? QStringLiteral("пустая группа И") : QStringLiteral("empty AND group"))
                     : (russian ? QStringLiteral("пустая группа ИЛИ") : QStringLiteral("empty OR group"));
    }
    QStringList parts;
    if (items) {
        for (const auto &[key, condition] : *items) {
            const QString title = columnTitle ? columnTitle(key) : QString();
            const QString symbol = condition ? condition->symbol() : QString();
            const int op = condition ? condition->symbolPosition() : -1;
            // The empty and the not-empty sign take no value; a typed one is quoted
            // where it could be read as the form's own words.
            const bool takesValue = condition && op != int(FilterOp::Empty) && op != int(FilterOp::NotEmpty);
            // A value left over on an Empty or NotEmpty condition is dropped from the text, as the
            // test does not use it. For "=" on a column titled Weight, the value "a or b" reads
            // Weight="a or b".
            const QString text = takesValue ? readableValue(condition->valueText()) : QString();
            parts.append((title.isEmpty() ? QStringLiteral("[ ") + QString::number(key) + QStringLiteral(" ]") : title)
                         + symbol + text);
        }
    } else if (expressions) {
        // Each member is bracketed, so mixed joints keep their nesting; an empty member puts its
        // own words, such as "no conditions", between the brackets.
        for (const auto &member : *expressions)
            parts.append(QStringLiteral("( ") + (member ? member->toText(columnTitle, russian) : QString())
                         + QStringLiteral(" )"));
    }
    return parts.join(joint);
}

QString FilterExpression::toText(const FilterNames &filterNames, bool russian) const
{
    return toText(
        [&filterNames](int key) {
            // The key is compared with the column's id, not with the position the map is keyed by.
            // An id that is not found gives an empty title, and the number in brackets is shown
            // instead.
            for (const auto &[position, column] : filterNames) {
                if (column.id == key)
                    return column.title;
            }
            return QString();
        },
        russian);
}

std::shared_ptr<FilterExpression> FilterExpression::copy() const
{
    auto e = std::make_shared<FilterExpression>();
    e->isAnd = isAnd;
    e->isOr = isOr;
    if (items) {
        // Sharing the conditions is fine because an edit puts a new one in the map instead of
        // changing the old one.
        e->items = *items;
    } else if (expressions) {
        std::vector<std::shared_ptr<FilterExpression>> members;
        members.reserve(expressions->size());
        // A null member keeps its place, so the copy filters exactly as the source does.
        for (const auto &member : *expressions)
            members.push_back(member ? member->copy() : nullptr);
        e->expressions = std::move(members);
    }
    return e;
}

// Looks at the top level only: a group whose single member is an empty set counts as active.
bool FilterExpression::isActive() const
{
    return (expressions && !expressions->empty()) || (items && !items->empty());
}

} // namespace vw
