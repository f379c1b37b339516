/*
 * Checks the logic behind the table widget without drawing one: column widths, cell texts, filter
 * conditions and expressions, and the controller that ties them together. Layout and filter tests
 * call the functions directly with small tables of cases. Controller tests share a fixture that
 * swaps in a fake clock and fake timers, attaches the controller and registers its columns; they
 * then give it rows, store conditions by column id, call onFilter, and read back counts, sums,
 * pages and texts. Conditions are keyed by column id while cells are found by position, and the
 * registered column configs connect the two.
 */
#include "fake_time.h"
#include "utils/date_format.h"
#include "utils/number_text.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/widgets/app_table/app_table_controller.h"
#include "vorn_widgets/widgets/app_table/column_layout.h"
#include "vorn_widgets/widgets/app_table/filter_expression.h"
#include "vorn_widgets/widgets/app_table/table_texts.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>

namespace vw {
namespace {

using namespace Qt::StringLiterals;

// A value with text alone: the raw part stays empty, so a condition built from it has only the
// text to go by.
TableCellValue textValue(const QString &text)
{
    return {CellValue{}, text, std::nullopt};
}

// Carries the number both raw and as text, the text made by the same helper that other code uses
// for reals.
TableCellValue numberValue(double n)
{
    return {CellValue{n}, vm::realToText(n), std::nullopt};
}

TEST(TableColumns, widthsAndSizesOfTheTree)
{
    const TableColumn fixed = TableColumn::sized(40);
    EXPECT_EQ(fixed.flex, 0);
    EXPECT_EQ(fixed.width, 40);
    EXPECT_EQ(fixed.size, 1);
    const TableColumn flexible = TableColumn::expanded();
    EXPECT_EQ(flexible.flex, 1);
    EXPECT_EQ(flexible.width, 0);
    EXPECT_EQ(flexible.size, 1);
    // A group adds up its children: the fixed widths 40 + 30 give 70, the flexible child adds 0,
    // and the size counts the three leaves.
    const TableColumn group = TableColumn::expanded({.children = std::vector<TableColumn>{
                                                         TableColumn::sized(40), TableColumn::sized(30), TableColumn::expanded()}});
    EXPECT_EQ(group.width, 70);
    EXPECT_EQ(group.size, 3);
    // The sums go down through nested groups: sizes 3 + 1 + 2 make 6 and widths 70 + 100 + 5 make
    // 175. The gaps between columns are not part of either number.
    const TableColumn groups = TableColumn::expanded(
        {.children = std::vector<TableColumn>{group, TableColumn::sized(100), TableColumn::expanded({.children = std::vector<TableColumn>{TableColumn::expanded(), TableColumn::sized(5)}})}});
    EXPECT_EQ(groups.size, 6);
    EXPECT_EQ(groups.width, 175);
}

TEST(TableColumns, flexibleColumnsKeepTheirTitlesWhileTheWidthAllows)
{
    // Titles measured as ten pixels a letter.
    const TitleWidth tenALetter = [](const TableColumn &c) { return c.label ? 10.0 * double(c.label->size()) : 0.0; };
    const auto leaf = [](const char *label, int flex) {
        return TableColumn::expanded({.flex = flex, .label = QString::fromLatin1(label)});
    };
    struct Case {
        const char *name;
        double width;
        bool measured;
        std::vector<double> expected;   // leaf widths, left to right
    };
    // A fixed 40 column, then a group "Group" over "Doc" (flex 1) and "Transport" (flex 5).
    const TableColumn root = TableColumn::expanded({.children = std::vector<TableColumn>{
        TableColumn::sized(40),
        TableColumn::expanded({.children = std::vector<TableColumn>{leaf("Doc", 1), leaf("Transport", 5)},
                               .label = u"Group"_s})}});
    // Each width is written as the fixed 40, a gap of 16, and what remains for the group, which
    // has another gap of 16 inside. Wide leaves 616 - 16 = 600, shared 1 to 5 as 100 and 500.
    // Narrow leaves 120, where plain shares would be 20 and 100; "Doc" needs 30, so "Transport"
    // falls to 90, exactly its own title.
    for (const Case &c : {
             // Wide: every share already holds its title, plain flex.
             Case{"wide", 40 + 16 + 616, true, {40, 100, 500}},
             // Narrow: "Doc" keeps its 30, "Transport" takes the rest.
             Case{"narrow", 40 + 16 + 136, true, {40, 30, 90}},
             // Unmeasured: plain flex shares, as the rows always had.
             Case{"no titles", 40 + 16 + 136, false, {40, 20, 100}},
             // Too narrow for both titles (30 + 90 > 100): plain flex shares.
             Case{"too narrow", 40 + 16 + 116, true, {40, 100.0 / 6, 500.0 / 6}},
         }) {
        // An empty TitleWidth means that titles are not measured, which turns the title rule off
        // and leaves plain flex shares.
        const ColumnLayout l = layoutColumns(root, 0, c.width, c.measured ? tenALetter : TitleWidth{});
        // The checks below index the leaves, so a wrong number of them has to stop the test here.
        ASSERT_EQ(l.leaves.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(l.leaves[i].width, c.expected[i], 1e-9) << c.name << " leaf " << i;
        // Side by side with the gaps, whatever the widths.
        EXPECT_NEAR(l.leaves[2].x, l.leaves[1].x + l.leaves[1].width + kColumnGap, 1e-9) << c.name;
    }
    // A group is as wide as the larger of its title and its children's.
    EXPECT_EQ(minimumColumnWidth(root, tenALetter), 40 + 16 + 30 + 16 + 90);
    // Here the title decides: 18 letters need 180, while the only child needs 10. In the root
    // above the children decide, with 30 + 16 + 90 = 136 against 50 for "Group".
    const TableColumn titled = TableColumn::expanded(
        {.children = std::vector<TableColumn>{leaf("A", 1)}, .label = u"A long group title"_s});
    EXPECT_EQ(minimumColumnWidth(titled, tenALetter), 180);
}

TEST(TableColumns, aFixedColumnIsNeverNarrowerThanItsTitle)
{
    // Titles measured as ten pixels a letter: "Posted" needs 60, "+" 10.
    const TitleWidth tenALetter = [](const TableColumn &c) { return c.label ? 10.0 * double(c.label->size()) : 0.0; };
    // The declared width stays 30 in each case; only the title over it changes.
    const auto root = [](const char *fixedTitle) {
        return TableColumn::expanded({.children = std::vector<TableColumn>{
                                          TableColumn::sized(30, {.label = QString::fromLatin1(fixedTitle)}),
                                          TableColumn::expanded({.label = u"Doc"_s})}});
    };
    struct Case {
        const char *name;
        const char *fixedTitle;
        bool measured;
        double fixed;   // the fixed column's laid-out width in a table of 200
    } cases[] = {{"a title wider than the column", "Posted", true, 60},
                 {"a title within the column", "+", true, 30},
                 {"titles not measured", "Posted", false, 30}};
    for (const Case &c : cases) {
        const TitleWidth measure = c.measured ? tenALetter : TitleWidth{};
        const ColumnLayout l = layoutColumns(root(c.fixedTitle), 0, 200, measure);
        ASSERT_EQ(l.leaves.size(), 2u) << c.name;
        EXPECT_NEAR(l.leaves[0].width, c.fixed, 1e-9) << c.name;
        // The flexible neighbour takes what is left, standing after the gap.
        EXPECT_NEAR(l.leaves[1].x, c.fixed + kColumnGap, 1e-9) << c.name;
        // With "Posted" the fixed column grows from 30 to 60 and its neighbour shrinks to 200 - 60
        // - 16 = 124; in the other two cases the neighbour has 154.
        EXPECT_NEAR(l.leaves[1].width, 200 - c.fixed - kColumnGap, 1e-9) << c.name;
        // The minimum counts the flexible column by its title when titles are measured, 30 for
        // "Doc", and as 0 when they are not. With "Posted" measured that is 60 + 16 + 30 = 106.
        EXPECT_NEAR(minimumColumnWidth(root(c.fixedTitle), measure), c.fixed + kColumnGap + (c.measured ? 30 : 0), 1e-9)
            << c.name;
    }
}

TEST(TableColumns, aMinimumWidthHoldsLikeATitleAndSurvivesTheFilter)
{
    // "Driver" (flex 3) and "Gross" (flex 1, its weights need 72) in a table of 200.
    const auto root = [](double grossMin) {
        return TableColumn::expanded({.children = std::vector<TableColumn>{
                                          TableColumn::expanded({.flex = 3, .label = u"Driver"_s}),
                                          TableColumn::expanded({.flex = 1, .label = u"Gross"_s, .minWidth = grossMin})}});
    };
    struct Case {
        double grossMin;
        double width;
        double gross;   // the laid-out width of "Gross"
    } cases[] = {{0, 216, 50}, {72, 216, 72}, {72, 416, 100}};
    // After the gap, 216 leaves 200, which flex 3 to 1 splits into 150 and 50. A minimum of 72
    // lifts "Gross" to 72 and leaves "Driver" 128. At 416 the plain share is already 100, so the
    // minimum changes nothing.
    for (const Case &c : cases) {
        const ColumnLayout l = layoutColumns(root(c.grossMin), 0, c.width, TitleWidth{});
        ASSERT_EQ(l.leaves.size(), 2u);
        EXPECT_NEAR(l.leaves[1].width, c.gross, 1e-9) << c.grossMin << " in " << c.width;
        EXPECT_NEAR(l.leaves[0].width + l.leaves[1].width, c.width - kColumnGap, 1e-9);
    }
    // Titles are not measured here, so "Driver" adds 0 and only the explicit minimum and the gap
    // count.
    EXPECT_EQ(minimumColumnWidth(root(72), TitleWidth{}), 0 + 16 + 72);
    // The table's filter rebuilds every column: the minimum stays.
    AppTableController controller;
    int counter = 0;
    // initFilter returns a new column tree and does not change the one passed in, so each property
    // of a column has to be carried over by it.
    const TableColumn filtered = controller.initFilter(root(72), counter);
    EXPECT_EQ((*filtered.children)[1].minWidth, 72);
}

TEST(TableCells, stringViewAndMissingCells)
{
    // A cell's own text wins over its value; without one the value is turned into text.
    EXPECT_EQ((TableCell{qint64(5), u"five"_s}).stringView(), u"five"_s);
    EXPECT_EQ((TableCell{qint64(5), std::nullopt}).stringView(), u"5"_s);
    EXPECT_EQ((TableCell{5.0, std::nullopt}).stringView(), u"5.0"_s) << "a real keeps its point, an integer does not";
    EXPECT_EQ((TableCell{u"abc"_s, std::nullopt}).stringView(), u"abc"_s);
    // An empty value without a text reads as the word null, unlike a position past the end of the
    // row, which reads as an empty string.
    EXPECT_EQ((TableCell{CellValue{}, std::nullopt}).stringView(), u"null"_s);
    // fromLabels puts the label in both the value and the text of the cell.
    const TableRow row = TableRow::fromLabels({u"a"_s, u"b"_s});
    ASSERT_EQ(row.elements.size(), 2u);
    EXPECT_EQ(std::get<QString>(row.elements[1].value), u"b"_s);
    EXPECT_EQ(row.elements[1].text, u"b"_s);
    EXPECT_EQ(row.cell(5).stringView(), QString()) << "a row shorter than the columns reads empty cells";
}

TEST(FilterConditions, operatorsOnOneCell)
{
    struct Case {
        const char *name;
        FilterItem item;
        QString cell;
        CellValue raw;
        bool expected;
    };
    // Builds the condition from its symbol, the same way for each operator in the cases.
    const auto op = [](const char16_t *symbol, TableCellValue v) {
        return FilterItem::fromStringOperation(QString::fromUtf16(symbol), std::move(v));
    };
    // The ordering cases fix a total order over awkward numbers: -0.0 comes before 0.0, and NaN
    // comes after every other number, so "< 1e300" fails for it and ">= 1e300" holds. When neither
    // side is a number or a date the two count as equal, so "abc" and "xyz" pass ">=" and fail
    // "<". A number with a decimal comma is not parsed and counts as 0.
    const std::vector<Case> cases = {
        {"= ignores case", op(u"=", textValue(u"ABC"_s)), u"abc"_s, {}, true},
        {"= ё and Ё", op(u"=", textValue(u"Ёлка"_s)), u"ёлка"_s, {}, true},
        {"!=", op(u"!=", textValue(u"abc"_s)), u"abd"_s, {}, true},
        {"∈ anywhere", op(u"∈", textValue(u"B"_s)), u"xaby"_s, {}, true},
        {"∈ empty text matches all", op(u"∈", textValue(QString())), u"whatever"_s, {}, true},
        {"∉ empty text matches none", op(u"∉", textValue(QString())), u"whatever"_s, {}, false},
        {"=∅ blank is not empty", FilterItem::empty(), u" "_s, {}, false},
        {"=!∅ blank is something", FilterItem::notEmpty(), u" "_s, {}, true},
        {">= integer cell against 10.0", op(u">=", numberValue(10)), u"10"_s, CellValue{qint64(10)}, true},
        {">= decimal comma reads 0", op(u">=", numberValue(10)), u"9,5"_s, {}, false},
        {"< -0.0 before 0.0", op(u"<", numberValue(0.0)), u"-0.0"_s, CellValue{-0.0}, true},
        {"< 0.0 not before -0.0", op(u"<", numberValue(-0.0)), u"0.0"_s, CellValue{0.0}, false},
        {"< NaN after every number", op(u"<", numberValue(1e300)), u"NaN"_s, {}, false},
        {">= NaN after every number", op(u">=", numberValue(1e300)), u"NaN"_s, {}, true},
        {">= text and no date on both sides", op(u">=", textValue(u"abc"_s)), u"xyz"_s, {}, true},
        {"< text and no date on both sides", op(u"<", textValue(u"abc"_s)), u"xyz"_s, {}, false},
        {"< date read day first",
         op(u"<", {CellValue{vm::DateTime::fromParts(2024, 2, 2)}, u"02.02.2024"_s, std::nullopt}), u"01.02.2024"_s, {},
         true},
        {"no operator matches nothing", op(u"~", textValue(u"a"_s)), u"a"_s, {}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.item.compute(c.cell, c.raw), c.expected) << c.name;
    // One test over a long column answers as a fresh test of each cell does:
    // repeated texts, texts differing in case, texts past those it remembers.
    for (const FilterItem &item : {op(u"∈", textValue(u"ов 1"_s)), op(u"=", textValue(u"Иванов 12"_s)),
                                   op(u"!=", textValue(u"иванов 4999"_s)), op(u"∉", textValue(u"В 2"_s))}) {
        // The test object lives through the whole column and may reuse earlier answers, while the
        // other side computes from a new copy of the condition each time, so a stale or mixed-up
        // answer shows as a difference.
        const FilterTest test(item);
        for (int i = 0; i < 12000; ++i) {
            // The two remainders mix case and repetition: i = 1 gives the number 1 in capitals, i
            // = 5001 gives it in small letters, and i = 10001 gives it in capitals again.
            const QString cell = (i % 3 ? u"ИВАНОВ %1"_s : u"иванов %1"_s).arg(i % 5000);
            // ASSERT ends the test at the first difference, where EXPECT could print thousands of
            // them.
            ASSERT_EQ(test.passes(cell, {}), FilterItem(item).compute(cell, {})) << item.symbol().toStdString() << cell.toStdString();
        }
    }
    // A symbol that is not in the list below still gives an item, and that item names itself "<".
    EXPECT_EQ(FilterItem::fromStringOperation(u"~"_s, textValue(u"a"_s)).symbol(), u"<"_s);
    // The comparison fixes the order of the operators as well as their number.
    EXPECT_EQ(FilterItem::operationStrings(),
              (QStringList{u"="_s, u"!="_s, u"∈"_s, u"∉"_s, u"=∅"_s, u"=!∅"_s, u">="_s, u"<"_s}));
}

// A row of cells at positions 0.. and the configs of two columns: id 3 at cell 0, id 5 at cell 1.
struct ExpressionFixture {
    FilterNames names{{0, TableColumnConfig{3, u"Номер"_s}}, {1, TableColumnConfig{5, u"Водитель"_s}}};
    TableRow row = TableRow::fromLabels({u"ABC"_s, u"Иванов"_s});
};

TEST(FilterExpressions, evaluationRules)
{
    ExpressionFixture f;
    // and_ sets up a conjunction, so both flags are overwritten together and stay opposite to each
    // other.
    const auto set = [](bool isAnd, FilterValues items) {
        auto e = FilterExpression::and_(std::move(items));
        e->isAnd = isAnd;
        e->isOr = !isAnd;
        return e;
    };
    // The cell holds "ABC", and equality ignores case, so this condition passes on column 3 while
    // the next one fails on whichever column it is put.
    const FilterItem matches = FilterItem::equals(textValue(u"abc"_s));
    const FilterItem fails = FilterItem::equals(textValue(u"zzz"_s));
    struct Case {
        const char *name;
        std::shared_ptr<FilterExpression> e;
        bool expected;
    };
    // Emptiness follows the joint: an AND without conditions lets the row pass, an OR without any
    // rejects it. Column 7 has no config, and a condition on it counts as met in both kinds of
    // set: AND goes on to its other conditions, and OR passes at once, even though its other
    // condition fails.
    const std::vector<Case> cases = {
        {"empty expression", std::make_shared<FilterExpression>(), true},
        {"AND set without items", set(true, {}), true},
        {"OR set without items", set(false, {}), false},
        {"OR group without members", FilterExpression::or_({}), false},
        {"AND set, one fails", set(true, {{3, matches}, {5, fails}}), false},
        {"OR set, one matches", set(false, {{3, fails}, {5, FilterItem::contains(textValue(u"ива"_s))}}), true},
        {"a missing column drops out of AND", set(true, {{7, fails}, {3, matches}}), true},
        {"a missing column satisfies an OR set", set(false, {{7, fails}, {3, fails}}), true},
        {"nested OR of AND sets", FilterExpression::or_({set(true, {{3, fails}}), set(true, {{5, FilterItem::notEmpty()}})}), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.e->compute(f.row, f.names), c.expected) << c.name;
}

// The filter dialog's summary reads as a person reads it: the columns by
// their titles and the joints in the interface's language.
TEST(FilterExpressions, readableTextNamesTheColumnsAndSpeaksTheInterfacesLanguage)
{
    // Key 7 is put before key 5 and comes out first in the text, so the conditions keep the order
    // of insertion and are not sorted by id.
    auto first = FilterExpression::and_(FilterValues{{7, FilterItem::equals(textValue(u"24680"_s))},
                                                     {5, FilterItem::contains(textValue(u"x"_s))}});
    auto group = FilterExpression::or_({first, FilterExpression::and_(FilterValues{{9, FilterItem::notEmpty()}})});
    // Key 9 gets an empty title, which makes the text fall back to the bracketed id.
    const auto title = [](int key) { return key == 7 ? u"Брутто"_s : key == 5 ? u"Водитель"_s : QString(); };
    EXPECT_EQ(group->toText(title, true), u"( Брутто=24680 И Водитель∈x ) ИЛИ ( [ 9 ]=!∅ )"_s);
    EXPECT_EQ(group->toText(title, false), u"( Брутто=24680 AND Водитель∈x ) OR ( [ 9 ]=!∅ )"_s);
}

// Two expressions that filter a row differently never read the same: an
// empty group is said as such, and a typed value that could be taken for the
// readable form's own words (the empty sign, a joint) is quoted.
TEST(FilterExpressions, readableTextTellsApartWhatFiltersApart)
{
    ExpressionFixture f;
    // The cells hold the very texts that look like syntax, a joint and the empty sign, so a
    // condition on the typed text passes where its look-alike fails.
    f.row = TableRow::fromLabels({u"a И b"_s, u"∅"_s});
    const auto title = [](int key) { return key == 3 ? u"Номер"_s : key == 5 ? u"Вес"_s : QString(); };
    const auto equals = [](const QString &text) { return FilterItem::equals(textValue(text)); };
    // Wraps an expression as the sole member of an outer AND group without conditions of its own,
    // so the text shows how an empty member reads inside brackets.
    const auto inGroup = [](std::shared_ptr<FilterExpression> member) {
        return FilterExpression::and_(std::nullopt, std::vector<std::shared_ptr<FilterExpression>>{std::move(member)});
    };
    const auto orSet = [](FilterValues items) {
        auto e = FilterExpression::and_(std::move(items));
        e->isAnd = false;
        e->isOr = true;
        return e;
    };
    struct Pair {
        const char *name;
        std::shared_ptr<FilterExpression> one, other;
        QString oneText, otherText;
    };
    const std::vector<Pair> pairs{
        {"an empty OR group, an empty condition set", inGroup(FilterExpression::or_({})),
         inGroup(FilterExpression::and_(FilterValues{})), u"( пустая группа ИЛИ )"_s, u"( нет условий )"_s},
        {"an empty condition set joined by OR, one joined by AND", inGroup(orSet(FilterValues{})),
         inGroup(FilterExpression::and_(FilterValues{})), u"( нет условий ИЛИ )"_s, u"( нет условий )"_s},
        {"the typed sign of the empty, the empty", FilterExpression::and_(FilterValues{{5, equals(u"∅"_s)}}),
         FilterExpression::and_(FilterValues{{5, FilterItem::empty()}}), u"Вес=\"∅\""_s, u"Вес=∅"_s},
        {"a typed joint, two conditions", FilterExpression::and_(FilterValues{{3, equals(u"a И b"_s)}}),
         FilterExpression::and_(FilterValues{{3, equals(u"a"_s)}, {5, equals(u"b"_s)}}), u"Номер=\"a И b\""_s,
         u"Номер=a И Вес=b"_s},
    };
    for (const Pair &p : pairs) {
        SCOPED_TRACE(p.name);
        // Guards the premise of the pair: if both expressions gave the same answer for this row,
        // different texts would prove nothing. For the last pair the single condition matches the
        // whole cell, while "a" and "b" match neither cell.
        ASSERT_NE(p.one->compute(f.row, f.names), p.other->compute(f.row, f.names)) << "the two filter apart";
        EXPECT_EQ(p.one->toText(title, true), p.oneText);
        EXPECT_EQ(p.other->toText(title, true), p.otherText);
        EXPECT_NE(p.one->toText(title, false), p.other->toText(title, false)) << "in English too";
    }
    // Quoted where needed only, and a quote inside doubled.
    EXPECT_EQ(FilterExpression::and_(FilterValues{{3, equals(u"24680"_s)}})->toText(title, true), u"Номер=24680"_s);
    EXPECT_EQ(FilterExpression::and_(FilterValues{{3, equals(u"ООО \"Нива\""_s)}})->toText(title, true),
              u"Номер=\"ООО \"\"Нива\"\"\""_s);
    // An OR group without members rejects rows, so it has to be named, while an expression that
    // was never filled in gives no text.
    EXPECT_EQ(FilterExpression::or_({})->toText(title, false), u"empty OR group"_s);
    EXPECT_EQ(FilterExpression().toText(title, true), QString()) << "nothing started yet";
}

TEST(FilterExpressions, textFormAndCopy)
{
    auto first = FilterExpression::and_(FilterValues{{3, FilterItem::equals(textValue(u"ABC"_s))},
                                                     {5, FilterItem::contains(textValue(u"x"_s))}});
    // This form differs from the readable one: columns appear by bracketed id, the joints are in
    // English whatever the interface, and the empty groups below give an empty string.
    EXPECT_EQ(first->toString(), u"[ 3 ]=ABC AND [ 5 ]∈x"_s);
    auto group = FilterExpression::or_({first, FilterExpression::and_(FilterValues{{8, FilterItem::notEmpty()}})});
    EXPECT_EQ(group->toString(), u"( [ 3 ]=ABC AND [ 5 ]∈x ) OR ( [ 8 ]=!∅ )"_s);
    EXPECT_EQ(FilterExpression::and_(FilterValues{{4, FilterItem::empty()}})->toString(), u"[ 4 ]=∅"_s);
    EXPECT_EQ(FilterExpression::or_({})->toString(), QString());
    EXPECT_EQ(FilterExpression::and_(FilterValues{})->toString(), QString());

    // The edits that follow reach into a nested condition list, a nested flag and the member list
    // itself. Had the copy shared one of these with the source, the source's text would change
    // too.
    auto copy = group->copy();
    (*copy->expressions)[0]->items->remove(3);
    (*copy->expressions)[0]->isAnd = false;
    copy->expressions->pop_back();
    EXPECT_EQ(group->toString(), u"( [ 3 ]=ABC AND [ 5 ]∈x ) OR ( [ 8 ]=!∅ )"_s) << "the source is untouched";
    // The text alone would miss a shared member whose edits happened not to show, so the pointers
    // are compared as well.
    EXPECT_NE((*copy->expressions)[0].get(), first.get());
}

// The controller on fake time, attached as a table would attach it.
class ControllerTest : public ::testing::Test {
protected:
    // The timer factory and the clock are global hooks, so they are set before a test touches the
    // controller. The locale is fixed because the table's texts follow the application's default
    // one.
    void SetUp() override
    {
        setTimerFactory(&timers);
        setClock(&clock);
        QLocale::setDefault(QLocale(u"ru_RU"_s));
    }
    // The hooks point at members of this fixture and must be cleared before those are destroyed,
    // or later code would call through dangling pointers.
    void TearDown() override
    {
        setTimerFactory(nullptr);
        setClock(nullptr);
        QLocale::setDefault(QLocale::c());
    }
    // Gives the controller its shape and then two columns: id 1 reads cell 0 and id 2 reads cell
    // 1. Tests that filter by id depend on these numbers.
    void attach(TableShape shape = {})
    {
        c.attach(std::move(shape));
        int leaves = 0;
        c.initFilter(TableColumn::expanded({.children = std::vector<TableColumn>{
                                                TableColumn::expanded({.config = TableColumnConfig{1, u"Номер"_s, {}, true}}),
                                                TableColumn::expanded({.config = TableColumnConfig{2, u"Брутто"_s, {}, true}})}}),
                     leaves);
    }
    // Row i holds the integer i and the real i * 10, so row 5 reads "5" and "50.0", and expected
    // sums follow from the row numbers.
    static TableRow numberedRow(int i)
    {
        return TableRow{.elements = {TableCell{qint64(i), std::nullopt}, TableCell{double(i) * 10, std::nullopt}}};
    }
    static std::vector<TableRow> numbered(int count)
    {
        std::vector<TableRow> rows;
        for (int i = 1; i <= count; ++i)
            rows.push_back(numberedRow(i));
        return rows;
    }
    // Replaces the condition on column 1 and then applies it, in that order, as onFilter works
    // from the stored conditions.
    void filterNumber(const char16_t *op, double value)
    {
        c.filterValues().set(1, FilterItem::fromStringOperation(QString::fromUtf16(op), numberValue(value)));
        c.onFilter();
    }

    // The declaration order matters: the timers take the address of the clock, and the controller,
    // declared last, is destroyed first, while the timers and the clock still exist.
    vm::test::FakeClock clock;
    vm::test::FakeTimerFactory timers{&clock};
    AppTableController c;
};

// A deleted row stays in the table, struck through, and counts in no sum:
// neither all the rows' nor those a filter keeps, made whole or from a source.
TEST_F(ControllerTest, aDeletedRowIsShownButCountsInNoSum)
{
    // The shape asks for a sum line, which the sums checked below depend on.
    attach(TableShape{.hasSummLine = true});
    const auto rows = [] {
        std::vector<TableRow> out = numbered(4);
        out[2].deleted = true;   // 3 and 30
        return out;
    };
    // The same expectations run for whole rows and for a source, so the two ways cannot drift
    // apart.
    for (const bool fromSource : {false, true}) {
        SCOPED_TRACE(fromSource ? "from a source" : "made whole");
        // The source builds the list again for each row asked for, so the deleted mark has to be
        // read from the made row itself.
        if (fromSource)
            c.setRowSource(4, [rows](std::size_t place) { return rows()[place]; });
        else
            c.setRows(rows());
        EXPECT_EQ(c.filteredCount(), 4u);
        ASSERT_TRUE(c.summList());
        EXPECT_EQ(*c.summList(), (std::vector<double>{1 + 2 + 4, 10 + 20 + 40}));
        // Rows 2, 3 and 4 pass. The deleted row 3 is among the three shown, but the sums take only
        // 2 + 4 and 20 + 40.
        filterNumber(u">=", 2);
        EXPECT_EQ(c.filteredCount(), 3u);
        EXPECT_EQ(*c.summList(), (std::vector<double>{2 + 4, 20 + 40}));
        // The condition is taken away so that the second round starts with all four rows again.
        c.filterValues().remove(1);
        c.onFilter();
    }
}

TEST_F(ControllerTest, lazyTextsAreMadeOnlyWhenAskedAndNeverSummed)
{
    attach(TableShape{.hasSummLine = true});
    int made = 0;
    std::vector<TableRow> rows;
    for (int i = 1; i <= 1000; ++i) {
        // Cell 0 has neither a value nor a text, and cell 1 has only a number, so both depend on
        // lazyText for what they show.
        TableRow row{.elements = {TableCell{CellValue{}, std::nullopt}, TableCell{double(i), std::nullopt}}};
        // The number is captured by value, since the function is called long after the loop has
        // moved on; the counter is captured by reference to add up over all rows.
        row.lazyText = [&made, i](std::size_t position) -> std::optional<QString> {
            ++made;
            return position == 0 ? u"Водитель %1"_s.arg(i) : u"%1 кг"_s.arg(i);
        };
        rows.push_back(std::move(row));
    }
    c.setMaxRowPerPage(10);
    c.setRows(std::move(rows));
    EXPECT_EQ(made, 0) << "no text is made for the rows while nothing asks";
    ASSERT_TRUE(c.summList());
    EXPECT_EQ((*c.summList())[1], 500500.0) << "the numbers are summed";
    EXPECT_EQ((*c.summList())[0], 0.0) << "a made text is not parsed into the sum";
    // Asking for one cell makes exactly one text, not a text for each cell of the row or for each
    // row of the page.
    EXPECT_EQ(c.filteredRow(0).textAt(1), u"1 кг"_s);
    EXPECT_EQ(made, 1);
    // Numbers compared by order are read as numbers: no text is made for them.
    c.filterValues().set(2, FilterItem::fromStringOperation(u">="_s, TableCellValue{CellValue{500.0}, u"500"_s, {}}));
    c.onFilter();
    // 500 to 1000 inclusive is 501 rows.
    EXPECT_EQ(c.filteredCount(), 501u);
    EXPECT_EQ(made, 1) << "an ordered comparison of numbers made the cells' texts";
    // Conditions on different columns hold together, so this one has to go before the text
    // condition is counted by itself.
    c.filterValues().remove(2);
    // A filter on the text column reads the made texts.
    c.filterValues().set(1, FilterItem::contains(TableCellValue{u"Водитель 99"_s, u"Водитель 99"_s, std::nullopt}));
    c.onFilter();
    EXPECT_EQ(c.filteredCount(), 11u);   // 99 and 990 … 999
    // A cell's own text wins over the made one.
    TableRow own{.elements = {TableCell{CellValue{}, u"свой"_s}}};
    own.lazyText = [](std::size_t) -> std::optional<QString> { return u"сделанный"_s; };
    EXPECT_EQ(own.textAt(0), u"свой"_s);
}

TEST_F(ControllerTest, rowsFromASourceAreKeptOnlyWhenShownAndFilterAndSumAsMadeRows)
{
    attach(TableShape{.hasSummLine = true});
    int made = 0;
    // Places count from 0 and row numbers from 1, so place 4 makes row 5.
    const auto make = [&made](std::size_t place) {
        ++made;
        return numberedRow(int(place) + 1);
    };
    c.setMaxRowPerPage(10);
    c.setRowSource(1000, make);
    EXPECT_EQ(c.rowCount(), 1000u);
    EXPECT_EQ(c.filteredCount(), 1000u);
    EXPECT_EQ(c.pagesCount(), 100);
    ASSERT_TRUE(c.summList());
    EXPECT_EQ(*c.summList(), (std::vector<double>{500500.0, 5005000.0})) << "the sums read every row";
    // The test does not fix how many rows the sums make, so later counts are taken as differences
    // from here.
    const int afterSums = made;
    // A shown row is made once and kept: the same row at each ask.
    const TableRow &fifth = c.filteredRow(4);
    EXPECT_EQ(fifth.cell(0).stringView(), u"5"_s);
    // Equal addresses show that the row was kept, not made again with the same content.
    EXPECT_EQ(&c.filteredRow(4), &fifth);
    EXPECT_EQ(made - afterSums, 1);
    const int afterShown = made;
    // Filtering makes the rows it reads and keeps none of them.
    filterNumber(u">=", 991);
    EXPECT_EQ(c.filteredCount(), 10u);
    // All 1000 rows are read, but the fifth was kept when it was shown, which leaves 999. A
    // separate pass for the sums would make the ten passing rows a second time and give 1009.
    EXPECT_EQ(made - afterShown, 999) << "each row not kept is made once: the filter sums the rows it keeps";
    const int afterFilter = made;
    // Two asks for the same row in one expression: the first makes and keeps it, the second finds
    // it.
    EXPECT_EQ(&c.filteredRow(1), &c.filteredRow(1));
    EXPECT_EQ(made - afterFilter, 1) << "a row made for the filter or the sums was not kept: shown, it is made once more";
    EXPECT_EQ(c.filteredRow(0).cell(0).stringView(), u"991"_s);
    EXPECT_EQ(c.filteredRow(9).cell(1).stringView(), u"10000.0"_s);
    // The rows 991 to 1000 add up to 10 * 1991 / 2 = 9955, and the second column is ten times
    // that.
    EXPECT_EQ(*c.summList(), (std::vector<double>{9955.0, 99550.0}));
    // Asking for all the rows at once gives every row in its place.
    ASSERT_EQ(c.rows().size(), 1000u);
    EXPECT_EQ(c.rows()[999].cell(0).stringView(), u"1000"_s);
    // Plain rows after a source: the source is gone.
    c.setRows(numbered(3));
    EXPECT_EQ(c.rowCount(), 3u);
    EXPECT_EQ(c.filteredCount(), 0u) << "the filter still holds: none of 1..3 is above 990";
    const int beforePlain = made;
    // An entry set to nullopt stays in the list as no condition, which has the same effect here as
    // removing it.
    c.filterValues().set(1, std::nullopt);
    c.onFilter();
    EXPECT_EQ(c.filteredRow(2).cell(0).stringView(), u"3"_s);
    EXPECT_EQ(made, beforePlain) << "plain rows make nothing";
}

// A source that gives its cells one by one filters by column and sums as its
// made rows do, without making any row: a number, a text made only when
// asked (never summed) and a cell's own text (summed as a number).
TEST_F(ControllerTest, rowsFromASourceWithCellsFilterAndSumAsMadeRowsWithoutMakingThem)
{
    // Gives the three kinds of cell by position. The withText flag decides whether the text of
    // position 1 is made; the rows made below leave it out and supply it through lazyText when
    // asked.
    const auto cellAt = [](std::size_t place, std::size_t position, bool withText) {
        const int i = int(place) + 1;
        if (position == 0)
            return TableCell{qint64(i), std::nullopt};
        if (position == 1)
            return TableCell{CellValue{}, withText ? std::optional<QString>(u"Водитель %1"_s.arg(i)) : std::nullopt};
        return TableCell{CellValue{}, QString::number(i * 2)};
    };
    int made = 0;
    const auto make = [&made, cellAt](std::size_t place) {
        ++made;
        TableRow row;
        for (std::size_t position = 0; position < 3; ++position)
            row.elements.push_back(cellAt(place, position, false));
        // Asks the same function again with the text wanted, so a made row and a cell read alone
        // cannot disagree.
        row.lazyText = [place, cellAt](std::size_t position) { return cellAt(place, position, true).text; };
        return row;
    };
    // The expected counts can be traced by hand: 99 and 990 to 999 contain "99", which is 11 rows.
    // With "< 995" added, 99 and 990 to 994 remain, which is 6.
    struct Case {
        const char *name;
        std::optional<FilterItem> number, driver;
        std::size_t passed;
    } cases[] = {
        {"nothing filters", std::nullopt, std::nullopt, 1000},
        {"a number by order", FilterItem::fromStringOperation(u">="_s, numberValue(991)), std::nullopt, 10},
        {"a made text", std::nullopt, FilterItem::contains(TableCellValue{u"водитель 99"_s, u"водитель 99"_s, std::nullopt}), 11},
        {"both", FilterItem::fromStringOperation(u"<"_s, numberValue(995)), FilterItem::contains(TableCellValue{u"Водитель 99"_s, u"Водитель 99"_s, std::nullopt}), 6},
        {"none passes", FilterItem::fromStringOperation(u">="_s, numberValue(5000)), std::nullopt, 0},
    };
    // A second controller gets the same rows without the cell function and serves as the reference
    // for the results.
    AppTableController rowsOnly;
    rowsOnly.attach(TableShape{.hasSummLine = true});
    int leaves = 0;
    rowsOnly.initFilter(TableColumn::expanded({.children = std::vector<TableColumn>{
                                                   TableColumn::expanded({.config = TableColumnConfig{1, u"Номер"_s, {}, true}}),
                                                   TableColumn::expanded({.config = TableColumnConfig{2, u"Водитель"_s}})}}),
                        leaves);
    rowsOnly.setRowSource(1000, make);
    attach(TableShape{.hasSummLine = true});
    // The last argument gives the number of cells in a row and the function that reads one of
    // them, which is what lets the controller avoid making rows.
    c.setRowSource(1000, make, std::nullopt, false, {3, cellAt});
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        for (AppTableController *t : {&rowsOnly, &c}) {
            t->filterValues().set(1, k.number);
            t->filterValues().set(2, k.driver);
        }
        rowsOnly.onFilter();
        // The reference controller does make rows, through the same counter, so the counter is
        // reset after its turn and before the one under test.
        made = 0;
        c.onFilter();
        EXPECT_EQ(made, 0) << "a row was made for the filter or the sums";
        ASSERT_EQ(c.filteredCount(), k.passed);
        ASSERT_EQ(rowsOnly.filteredCount(), k.passed);
        // Comparing the indexes checks that the same rows passed in the same order, not just
        // equally many.
        for (std::size_t i = 0; i < k.passed; ++i)
            EXPECT_EQ(c.filteredIndex(i), rowsOnly.filteredIndex(i));
        ASSERT_TRUE(c.summList());
        EXPECT_EQ(*c.summList(), *rowsOnly.summList());
    }
    c.filterValues().set(1, std::nullopt);
    c.filterValues().set(2, std::nullopt);
    c.onFilter();
    // The second sum is 0 because a text made on request is never added, while the third is read
    // from the cells' own texts: twice 500500.
    EXPECT_EQ(*c.summList(), (std::vector<double>{500500.0, 0.0, 1001000.0}));
}

// A source that adds a row's cells to the sums itself is summed by it alone:
// no cell is read for the sums, only for the conditions, and the sums are
// those of its cells.
TEST_F(ControllerTest, rowsFromASourceThatSumsItsRowsAreSummedWithoutReadingACell)
{
    int read = 0;
    // Counts each cell read, whoever asks, including the reads done by make below.
    const auto cellAt = [&read](std::size_t place, std::size_t position, bool) {
        ++read;
        const int i = int(place) + 1;
        return position == 0 ? TableCell{qint64(i), std::nullopt} : TableCell{CellValue{}, QString::number(i * 2)};
    };
    // Adds to the running totals in place and must not overwrite them, as it is called row after
    // row with the same vector. Its numbers have to agree with those in cellAt.
    const auto addSums = [](std::size_t place, std::vector<double> &sums) {
        const int i = int(place) + 1;
        sums[0] += double(i);
        sums[1] += double(i * 2);
    };
    const auto make = [cellAt](std::size_t place) {
        TableRow row;
        for (std::size_t position = 0; position < 2; ++position)
            row.elements.push_back(cellAt(place, position, false));
        return row;
    };
    attach(TableShape{.hasSummLine = true});
    c.setRowSource(1000, make, std::nullopt, false, {2, cellAt, addSums});
    // Setting the source may already have read cells, so only the reads of the next filtering are
    // counted.
    read = 0;
    c.onFilter();
    EXPECT_EQ(read, 0) << "a cell was read for the sums";
    ASSERT_TRUE(c.summList());
    EXPECT_EQ(*c.summList(), (std::vector<double>{500500.0, 1001000.0}));
    // A condition reads its own cells, and the rows that pass are summed by the source.
    filterNumber(u">=", 991);
    EXPECT_EQ(c.filteredCount(), 10u);
    EXPECT_EQ(read, 1000) << "the condition reads one cell a row, the sums none";
    // The source is asked to add only the passing rows, 991 to 1000: 9955, and twice that.
    EXPECT_EQ(*c.summList(), (std::vector<double>{9955.0, 19910.0}));
}

TEST_F(ControllerTest, pagesFromTheFilteredRows)
{
    attach();
    c.setMaxRowPerPage(10);
    c.setRows(numbered(25));
    EXPECT_EQ(c.pagesCount(), 3);
    EXPECT_EQ(c.currentPage(), 1);
    // No row reaches 100, so there are no pages, yet the current page stays 1 and does not drop to
    // 0.
    filterNumber(u">=", 100);
    EXPECT_EQ(c.filteredCount(), 0u);
    EXPECT_EQ(c.pagesCount(), 0);
    c.goToNextPage();
    EXPECT_EQ(c.currentPage(), 1) << "page changes do nothing without pages";
}

TEST_F(ControllerTest, newRowsKeepThePageOnlyWhenTheirNumberStays)
{
    attach();
    c.setMaxRowPerPage(10);
    c.setRows(numbered(25));
    c.goToLastPage();
    EXPECT_EQ(c.currentPage(), 3);
    c.setRows(numbered(25));
    EXPECT_EQ(c.currentPage(), 3);
    // 25 and 30 rows both make three pages of ten, so it is the changed number of rows that sends
    // the table back to page 1, not a changed number of pages.
    c.setRows(numbered(30));
    EXPECT_EQ(c.currentPage(), 1);
    c.goToLastPage();
    c.setRows(numbered(30), true);
    EXPECT_EQ(c.currentPage(), 1) << "an explicit first page wins";
}

TEST_F(ControllerTest, automaticSizeBeatsTheFixedOneAndIsAtLeastOne)
{
    attach({.isAutomaticMaxRowsPerPage = true});
    c.setMaxRowPerPage(10);
    c.setAutomaticMaxRowPerPage(7);
    // 25 rows at seven a page need four pages, the last with four rows. The fixed ten would give
    // three.
    c.setRows(numbered(25));
    EXPECT_EQ(c.rowsPerPage(), 7);
    EXPECT_EQ(c.pagesCount(), 4);
    c.setMaxRowPerPage(5);
    EXPECT_EQ(c.automaticMaxRowsPerPage(), std::nullopt) << "a new fixed size clears the automatic one";
    EXPECT_EQ(c.rowsPerPage(), 5);
    // A size of 0 is raised to 1, which also keeps the page count from dividing by zero.
    c.setAutomaticMaxRowPerPage(0);
    EXPECT_EQ(c.rowsPerPage(), 1) << "a body too low for a row still pages one row";
}

TEST_F(ControllerTest, pageIsClampedAtOnceAndTheDelayedNoticeComesOnce)
{
    attach();
    c.setMaxRowPerPage(10);
    c.setRows(numbered(50));
    // Page 5 is the last one while ten rows fit a page, so the growing sizes below must push it
    // back.
    c.onPageNumEditingComplete(5);
    int told = 0;
    auto sub = c.tableRefresh.subscribe([&] { ++told; });
    // The clock does not move during the loop, so all ten changes fall within one delay.
    for (int size = 11; size <= 20; ++size)
        c.setMaxRowPerPage(size);
    // Fifty rows at twenty a page make three pages, and the third shows rows 41 to 50. These are
    // read before the clock moves, so the clamping does not wait for the timer.
    EXPECT_EQ(c.pagesCount(), 3);
    EXPECT_EQ(c.currentPage(), 3) << "never a page that does not exist";
    EXPECT_EQ(table_texts::range(true, c), u"Показано с 41 по 50."_s);
    EXPECT_EQ(told, 0);
    timers.advanceMs(299);
    EXPECT_EQ(told, 0);
    timers.advanceMs(1);
    EXPECT_EQ(told, 1) << "a burst of size changes redraws once, 300 ms after the last";
    EXPECT_EQ(c.pageNumText(), u"3"_s);
}

TEST_F(ControllerTest, filterThatLeavesFewerPagesNeverShowsAnEmptyRange)
{
    attach();
    c.setMaxRowPerPage(10);
    c.setRows(numbered(30));
    c.goToLastPage();
    // Twenty rows pass and fill two pages, so page 3, shown until now, no longer exists and the
    // controller moves to the last one left.
    c.filterValues().set(1, FilterItem::fromStringOperation(u"<"_s, numberValue(21)));
    c.onFilter(false);
    EXPECT_EQ(c.pagesCount(), 2);
    EXPECT_EQ(c.currentPage(), 2);
    EXPECT_EQ(table_texts::range(true, c), u"Показано с 11 по 20."_s);
}

TEST_F(ControllerTest, sumsOverMixedCellsAndZeroWhenNothingPasses)
{
    attach({.hasSummLine = true});
    std::vector<TableRow> rows = {
        TableRow{.elements = {TableCell{u"12.5"_s, std::nullopt}}},
        TableRow{.elements = {TableCell{qint64(3), std::nullopt}}},
        TableRow{.elements = {TableCell{u"abc"_s, std::nullopt}}},
        TableRow{.elements = {TableCell{vm::DateTime::fromParts(2024), u"7"_s}}},
    };
    c.setRows(rows);
    ASSERT_TRUE(c.summList());
    // Texts that read as numbers count and others add 0: 12.5 + 3 + 0 + 7 = 22.5. In the last row
    // the cell's own text "7" is summed, although its value is a date.
    EXPECT_DOUBLE_EQ(c.summList()->at(0), 22.5);
    c.filterValues().set(1, FilterItem::equals(textValue(u"no such"_s)));
    c.onFilter();
    EXPECT_EQ(c.filteredCount(), 0u);
    // The result has one sum, since these rows have a single cell each, though two columns are
    // registered.
    EXPECT_EQ(*c.summList(), std::vector<double>{0.0}) << "no rows: zero sums, not the old ones";
}

TEST_F(ControllerTest, conditionsAndExpressionBothHold)
{
    attach();
    c.setRows(numbered(10));
    c.filterValues().set(2, std::nullopt);
    c.onFilter();
    EXPECT_EQ(c.filteredCount(), 10u);
    EXPECT_FALSE(c.hasFilter()) << "an entry without a condition filters nothing";
    c.setFilterExpression(FilterExpression::and_(FilterValues{}, std::vector<std::shared_ptr<FilterExpression>>{}));
    EXPECT_FALSE(c.hasFilter()) << "an expression without members and conditions filters nothing";
    filterNumber(u">=", 4);
    // Column 2 is ten times column 1, so "< 80" keeps rows 1 to 7, and together with ">= 4" the
    // rows 4 to 7 remain. Row 8 holds exactly 80 and fails.
    c.setFilterExpression(FilterExpression::and_(FilterValues{{2, FilterItem::fromStringOperation(u"<"_s, numberValue(80))}}));
    c.onFilter();
    EXPECT_EQ(c.filteredCount(), 4u);   // 4..7
    EXPECT_EQ(c.filteredRow(0).cell(0).stringView(), u"4"_s);
    c.filterValues().set(9, FilterItem::equals(textValue(u"x"_s)));
    c.onFilter();
    EXPECT_EQ(c.filteredCount(), 4u) << "a condition on a column no config has lets every row pass";
}

TEST_F(ControllerTest, pageNumberEntryRefusesWhatIsNoPage)
{
    attach();
    c.setMaxRowPerPage(10);
    c.setRows(numbered(25));
    c.onPageNumEditingComplete(2);
    // With three pages, 0 lies just below the range and 4 just above it; the empty value is what
    // remains when the entry is no number.
    for (const std::optional<int> bad : {std::optional<int>(0), std::optional<int>(4), std::optional<int>()}) {
        c.setPageNumText(u"junk"_s);
        c.onPageNumEditingComplete(bad);
        EXPECT_EQ(c.currentPage(), 2);
        // The refused entry also restores the text of the field, so "junk" does not stay beside a
        // valid page.
        EXPECT_EQ(c.pageNumText(), u"2"_s);
    }
    // The range is a start index and a length: page 2 ended at index 19, so page 3 starts at 20
    // and has only five rows. No page number at all means all the rows.
    EXPECT_EQ(c.pageRange(2), std::make_pair(std::size_t(20), std::size_t(5)));
    EXPECT_EQ(c.pageRange(3).second, 0u) << "a page beyond the rows has none";
    EXPECT_EQ(c.pageRange(std::nullopt).second, 25u);
}

TEST_F(ControllerTest, wheelPagingThresholds)
{
    WheelPaging wheel{.enabled = true, .minLength = 2, .minDurationMs = 350};
    // The shape holds a function and not the settings themselves, so the change of minLength
    // further down takes effect without attaching again.
    attach({.wheel = [&wheel] { return wheel; }});
    c.setMaxRowPerPage(10);
    c.setRows(numbered(50));
    c.onBodyWheel(120, false, true);
    EXPECT_EQ(c.currentPage(), 1) << "one step of two";
    c.onBodyWheel(120, false, true);
    EXPECT_EQ(c.currentPage(), 2);
    c.onBodyWheel(120, false, true);
    // A turn of direction starts the count anew with the first step the other way. Adding the
    // steps up would give 0 instead of -1.
    c.onBodyWheel(-120, false, true);
    EXPECT_EQ(c.currentPage(), 2) << "down then up counts 1, then -1";
    EXPECT_EQ(c.wheelCount(), -1);

    wheel.minLength = 1;
    c.onBodyWheel(120, false, false);   // the body scrolls
    // 200 ms is less than the 350 ms that must pass after the body scrolled, so the next step is
    // refused.
    clock.advanceMs(200);
    c.onBodyWheel(120, false, true);
    EXPECT_EQ(c.currentPage(), 2) << "the body scrolled 200 ms ago";
    // 351 ms have now passed since the body scrolled. The refused step did not restart the wait,
    // or only 151 ms would count here.
    clock.advanceMs(151);
    c.onBodyWheel(120, false, true);
    EXPECT_EQ(c.currentPage(), 3);
    c.onBodyWheel(-120, true, true);
    EXPECT_EQ(c.currentPage(), 2);
}

TEST_F(ControllerTest, switcherStaysUpFor600MsAfterThePointerLeft)
{
    attach();
    c.onPageSwitcherMouseEnter();
    EXPECT_TRUE(c.pageSwitcherVisible.value());
    c.onPageSwitcherMouseExit();
    timers.advanceMs(500);
    // The pointer returns 100 ms before the switcher would hide, which has to cancel the pending
    // hiding. The next 600 ms go well past the old deadline.
    c.onPageSwitcherMouseEnter();
    timers.advanceMs(600);
    EXPECT_TRUE(c.pageSwitcherVisible.value()) << "came back within 600 ms";
    c.onPageSwitcherMouseExit();
    timers.advanceMs(600);
    EXPECT_FALSE(c.pageSwitcherVisible.value());
}

TEST_F(ControllerTest, countsTextByVariant)
{
    attach();
    c.setMaxRowPerPage(30);
    c.setRows(numbered(120));
    EXPECT_EQ(table_texts::counts(true, false, c), u"Всего записей 120. Показано с 1 по 30."_s);
    // 26 to 120 is 95 rows. At thirty a page the fourth page starts at row 91 and holds the last
    // five.
    c.filterValues().set(1, FilterItem::fromStringOperation(u">="_s, numberValue(26)));
    c.onFilter();
    c.onPageNumEditingComplete(4);
    EXPECT_EQ(table_texts::counts(false, false, c), u"Найдено записей 95 из 120. Показано с 91 по 95."_s);
    EXPECT_EQ(table_texts::counts(true, true, c), u"Показано с 91 по 95."_s) << "the hidden filter view";
    // The language is taken from the default locale when the text is built, so the same controller
    // answers in English at once. TearDown resets the locale for later tests.
    QLocale::setDefault(QLocale(u"en_US"_s));
    EXPECT_EQ(table_texts::counts(false, false, c), u"Found 95 records from 120. Shown from 91 to 95."_s);
}

TEST_F(ControllerTest, columnFilterActionStoresTheDialogsCondition)
{
    attach({.actionColumn = true, .numberColumn = true});
    int leaves = 0;
    // Registers a new column tree in place of the one from attach, so position 0 now belongs to id
    // 11.
    const TableColumn root = c.initFilter(
        TableColumn::expanded({.children = std::vector<TableColumn>{TableColumn::sized(40), TableColumn::sized(40),
                                                                    TableColumn::expanded({.config = TableColumnConfig{11, u"A"_s}}),
                                                                    TableColumn::expanded()}}),
        leaves);
    // The counter covers all leaves, the two service columns included, while cell positions start
    // after them: the third leaf is cell 0.
    EXPECT_EQ(leaves, 4);
    ASSERT_NE(c.filterNames().find(0), nullptr) << "cell positions skip the action and number columns";
    EXPECT_EQ(c.filterNames().find(0)->id, 11);
    // Only a column with a config can be filtered, so the last one, which has none, gets no
    // handler.
    EXPECT_TRUE((*root.children)[2].onSecondaryTap);
    EXPECT_FALSE((*root.children)[3].onSecondaryTap);
    std::optional<FilterItem> answer = FilterItem::equals(textValue(u"7"_s));
    int asked = 0;
    // Stands in for the dialog and answers without suspending, so the condition is already stored
    // when the tap returns.
    c.setColumnFilterDialog([&](int id, FilterItem current, const FilterNames &) -> QCoro::Task<std::optional<FilterItem>> {
        ++asked;
        EXPECT_EQ(id, 11);
        // The column has no condition yet, and the dialog is then offered an item with the
        // "contains" operator to start from.
        EXPECT_EQ(current.symbol(), u"∈"_s);
        co_return answer;
    });
    c.setRows(numbered(3));
    (*root.children)[2].onSecondaryTap();
    EXPECT_EQ(asked, 1);
    ASSERT_NE(c.filterValues().find(11), nullptr);
    EXPECT_EQ((*c.filterValues().find(11))->valueText(), u"7"_s);
}

} // namespace
} // namespace vw
