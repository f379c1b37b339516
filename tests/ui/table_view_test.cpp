/*
 * Exercises the table widget by using it as a page and a user would: rows and filters go in
 * through an AppTableController, while clicks, keys and tooltip events go to the widgets
 * themselves. Results are read back from label texts, row rectangles, painted pixels and the
 * controller's counts. The fixture shares one controller, one fake clock and the test window, and
 * dialogs are reached through the overlay host of that same window. Layout and dialog answers
 * depend on the event loop, so geometry is read after settling and a dialog's answer is waited
 * for.
 */
#include "indicator/coro_outcome.h"
#include "ui/widget/app_table/app_table_variant.h"
#include "ui_test_support.h"
#include "utils/services.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/core/overlay.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/filter_dialogs.h"
#include "vorn_widgets/widgets/app_table/table_body.h"
#include "vorn_widgets/widgets/app_table/table_header.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QScreen>
#include <QScrollArea>

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QHelpEvent>

#include <set>

namespace vm {
namespace {

using namespace Qt::StringLiterals;
using namespace vw;

// The table is created as a child of the test window, so Qt's parent ownership deletes it and the
// pointer kept here is borrowed. A test that deletes the table itself has to clear the pointer
// too. The controller and the clock are plain members and live as long as the fixture.
class TableViewTest : public test::UiTest {
protected:
    void SetUp() override
    {
        test::UiTest::SetUp();
        // The kit is handed the address of a member, so it must be taken back before the fixture
        // is destroyed.
        vw::setClock(&clock);
    }
    void TearDown() override
    {
        // Dropped first, because the widget belongs to the window and must not be reached through
        // this pointer once the base class tears down.
        table = nullptr;
        test::UiTest::TearDown();
        // Cleared after the base teardown, so that code running while the widgets go away still
        // finds the fake clock.
        vw::setClock(nullptr);
    }
    // Column id 1 holds text and takes the spare width; column id 2 is 120 wide and its filter
    // dialog takes numbers. Filter conditions are keyed by these ids, not by the column's
    // position.
    static std::vector<TableColumn> columns()
    {
        return {TableColumn::expanded({.config = TableColumnConfig{1, u"Номер"_s}, .label = u"Номер"_s}),
                TableColumn::sized(120, {.config = TableColumnConfig{2, u"Брутто"_s, {}, true}, .label = u"Брутто"_s})};
    }
    // Row texts count from 1 while positions count from 0: position 2 holds "Д-3" and 3 * 1000.5 =
    // 3001.5. The expected counts in the filter tests follow from this numbering.
    static std::vector<TableRow> rows(int count)
    {
        std::vector<TableRow> out;
        for (int i = 1; i <= count; ++i)
            out.push_back(TableRow{.elements = {TableCell{u"Д-"_s + QString::number(i), std::nullopt},
                                                TableCell{double(i) * 1000.5, std::nullopt}}});
        return out;
    }
    AppTable *make(AppTableSetup setup, QSize size = {800, 600})
    {
        // Whatever controller the setup carried is replaced by the fixture's, so a test that needs
        // a separate controller builds its AppTable directly.
        setup.controller = &controller;
        table = new AppTable(std::move(setup), window.get());
        table->resize(size);
        table->show();
        // Lets the pending layout and show events run, so callers can read sizes and positions
        // right after make() returns.
        test::settle();
        return table;
    }
    // Dialogs and menus are counted here: a menu opened over a dialog makes the count 2, and top()
    // is then the menu.
    OverlayHost *host() { return OverlayHost::of(window.get()); }
    template <typename T = QWidget>
    T *find(const QString &name)
    {
        // Searches the whole window recursively and returns the first match, or null. When two
        // overlays are open, widgets of the upper one are better looked up through
        // host()->top()->content(), as several tests do.
        return window->findChild<T *>(name);
    }

    test::FakeClock clock;
    AppTableController controller;
    AppTable *table = nullptr;
};

TEST_F(TableViewTest, loadingThenEmptyThenTheCountsLine)
{
    make({.columns = columns(), .filtered = true, .maxRowsPerPage = 30});
    // A controller that was not given any rows yet counts as loading; an empty list is an answer
    // of its own and gives the counts line with zeros.
    EXPECT_TRUE(controller.isLoading());
    controller.setRows({});
    EXPECT_EQ(table->countsLabel()->text(), u"Всего записей 0. Показано с 0 по 0."_s);
    controller.setRows(rows(120));
    EXPECT_EQ(table->countsLabel()->text(), u"Всего записей 120. Показано с 1 по 30."_s);
    // Setting a condition changes the stored values, and onFilter() then applies them; the tests
    // pair the two calls. "Д-1" is contained in 1, 10 to 19 and 100 to 120, that is 1 + 10 + 21 =
    // 32 rows, which at 30 a page makes two pages.
    controller.filterValues().set(1, FilterItem::contains({CellValue{}, u"Д-1"_s, std::nullopt}));
    controller.onFilter();
    EXPECT_EQ(table->countsLabel()->text(), u"Найдено записей 32 из 120. Показано с 1 по 30."_s);
    EXPECT_TRUE(table->pageSwitcher()->isVisible());
    EXPECT_EQ(find<QLabel>(u"vw.pageCount"_s)->text(), u"из 2"_s);
}

TEST_F(TableViewTest, automaticPageSizeFollowsTheBodyHeight)
{
    make({.columns = columns(), .isAutomaticMaxRowsPerPage = true}, {800, 700});
    controller.setRows(rows(500));
    const int body = table->body()->height();
    // The quotient is cut down, not rounded, so a partly fitting row is not counted: a body 596
    // high gives (596 - 36) / 30 = 18.67, hence 18 rows.
    EXPECT_EQ(controller.rowsPerPage(), int((body - 20 - 16) / 30.0));
    table->resize(800, 400);
    test::settle();
    const int smaller = table->body()->height();
    // The automatic figure is checked straight after the resize has settled, whereas the range on
    // show is checked after the timers have moved on by 300 ms.
    EXPECT_EQ(controller.automaticMaxRowsPerPage(), int((smaller - 20 - 16) / 30.0));
    timers.advanceMs(300);
    const auto [first, count] = table->body()->shownRange();
    EXPECT_EQ(first, 0u);
    // With 500 rows the first page is full at either size, so the number of rows shown must equal
    // the page size exactly.
    EXPECT_EQ(int(count), *controller.rowsPerPage());
}

TEST_F(TableViewTest, aNarrowTableScrollsSidewaysInsteadOfCuttingItsColumns)
{
    std::vector<TableColumn> wide;
    for (int i = 0; i < 8; ++i) {
        wide.push_back(TableColumn::expanded(
            {.config = TableColumnConfig{i + 1, u"Колонка"_s}, .label = u"Колонка "_s + QString::number(i + 1),
             .minWidth = 90}));
    }
    // The same eight columns are laid out both ways. Their minimum widths alone need 8 * 90 = 720
    // in a table 400 wide, so without scrolling each gets at most 400 / 8 = 50.
    for (const bool scroll : {false, true}) {
        make({.columns = wide, .filtered = true, .maxRowsPerPage = 30, .horizontalScroll = scroll}, {400, 300});
        // These rows have two cells for eight columns; a row may be shorter than the column list.
        controller.setRows(rows(40));
        test::settle();
        auto *area = table->findChild<QScrollArea *>(u"vw.tableHorizontalScroll"_s);
        EXPECT_EQ(area != nullptr, scroll);
        // Eight columns of at least 90 with their gaps: wider than the table.
        const ColumnLayout l = table->header()->layout();
        ASSERT_EQ(l.leaves.size(), 8u);
        if (scroll) {
            // The small tolerance covers rounding, as the widths are floating-point shares of the
            // available space.
            for (const ColumnSpan &leaf : l.leaves)
                EXPECT_GE(leaf.width, 90 - 1e-9);
            EXPECT_GT(area->horizontalScrollBar()->maximum(), 0);
            // The counts line stays in view above the scrolled titles.
            EXPECT_FALSE(area->widget()->isAncestorOf(table->countsLabel()));
            EXPECT_TRUE(area->widget()->isAncestorOf(table->header()));
            // The page switcher stands at the right edge of what is in view.
            const QRect inView(area->horizontalScrollBar()->value(), 0, area->viewport()->width(), table->height());
            EXPECT_LE(table->pageSwitcher()->geometry().right(), inView.right());
            area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
            test::settle();
            // After scrolling to the far right, a switcher that had stayed at its first place
            // would lie left of the view; it has to move along with the scroll value.
            EXPECT_GT(table->pageSwitcher()->geometry().left(), area->horizontalScrollBar()->value());
        } else {
            EXPECT_LT(l.leaves.front().width, 90);   // squeezed into the width
        }
        // Both passes use the fixture's controller, so the first table is removed before the
        // second is made; otherwise two tables would listen to the same rows.
        delete table;
        table = nullptr;
    }
}

TEST_F(TableViewTest, aTitleCutInANarrowColumnShowsWholeInItsTooltip_aWholeOneHasNone)
{
    // A table too narrow for its titles (no sideways scrolling): the flexible
    // column's long title is cut; the fixed column is as wide as its title.
    make({.columns = {TableColumn::sized(30, {.config = TableColumnConfig{2, u"Статус проведения"_s},
                                              .label = u"Проведён"_s}),
                      TableColumn::expanded({.config = TableColumnConfig{1, u"Весовщик"_s},
                                             .label = u"Весовщик приёмки"_s})}},
         {200, 300});
    TableHeader *header = table->header();
    const ColumnLayout l = header->layout();
    ASSERT_EQ(l.leaves.size(), 2u);
    EXPECT_EQ(header->shownTitle(l.leaves[0]), u"Проведён"_s);
    EXPECT_NE(header->shownTitle(l.leaves[1]), u"Весовщик приёмки"_s);
    // A point a little above the lower edge of the header, where the titles of the leaf columns
    // are.
    const int y = header->height() - 8;
    const struct {
        const char *name;
        int leaf;
        QString tooltip;
    } cases[] = {{"the cut title", 1, u"Весовщик приёмки"_s}, {"a whole title", 0, QString()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at(int(l.leaves[c.leaf].x + 4), y);
        EXPECT_EQ(header->cutTitleAt(at), c.tooltip);
        // The tooltip is asked for directly with a help event instead of resting a pointer, which
        // would depend on the platform's hover delay.
        QHelpEvent help(QEvent::ToolTip, at, header->mapToGlobal(at));
        QCoreApplication::sendEvent(header, &help);
        // The result is deliberately not asserted: for the whole title no tooltip is expected, and
        // the wait then simply runs out after 300 ms.
        test::waitFor([] { return QToolTip::isVisible(); }, 300);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.tooltip);
        QToolTip::hideText();
        // The tooltip is global to the application, so it has to be gone before the next case, or
        // that case would read this one's text.
        ASSERT_TRUE(test::waitFor([] { return !QToolTip::isVisible(); }));
    }
}

// The pointer resting on a row's action cell shows the row's action tooltip
// (the application log's table): elsewhere on the row, or on a row without
// one, none.
TEST_F(TableViewTest, aPointerRestingOnAnActionCellShowsItsRowsTooltip_elsewhereNone)
{
    // Both rows get the same icon and the first alone a tooltip, so the last case shows that it is
    // the text, not the icon, that brings up a tooltip.
    std::vector<TableRow> shown = rows(2);
    shown[0].actionIcon = Icon::Warning;
    shown[0].actionTooltip = u"Ошибка"_s;
    shown[1].actionIcon = Icon::Warning;
    // The rows are given before the table exists; a table made later has to pick up what its
    // controller already holds.
    controller.setRows(std::move(shown));
    make({.columns = columns(), .actionColumn = true});
    TableBody *body = table->body();
    const ColumnLayout l = table->header()->layout();
    ASSERT_GE(l.leaves.size(), 2u);
    // With the action column switched on it is the first leaf, and the data columns follow from
    // index 1.
    const int actionX = int(l.leaves.front().x + l.leaves.front().width / 2);
    const int numberX = int(l.leaves[1].x + 4);
    const struct {
        const char *name;
        int x;
        std::size_t row;
        QString tooltip;
    } cases[] = {{"the action cell", actionX, 0, u"Ошибка"_s},
                 {"another cell of the row", numberX, 0, QString()},
                 {"the action cell of a row without a tooltip", actionX, 1, QString()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at(c.x, body->rowRect(c.row).center().y());
        // Confirms that the point really falls on the intended row, so a missing tooltip cannot
        // come from missing the row.
        ASSERT_EQ(body->rowAt(at), c.row);
        QHelpEvent help(QEvent::ToolTip, at, body->viewport()->mapToGlobal(at));
        // Sent to the viewport, because that is the child of a scroll area that lies under the
        // pointer and receives its events.
        QCoreApplication::sendEvent(body->viewport(), &help);
        test::waitFor([] { return QToolTip::isVisible(); }, 300);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.tooltip);
        QToolTip::hideText();
        ASSERT_TRUE(test::waitFor([] { return !QToolTip::isVisible(); }));
    }
}

TEST_F(TableViewTest, aConditionOnAMissingColumnShowsTheWarningChip)
{
    make({.columns = columns(), .filtered = true});
    controller.setRows(rows(5));
    // No column has the id 42. The condition is still kept in the controller and reported by a
    // chip, but it leaves the five rows unfiltered.
    controller.filterValues().set(42, FilterItem::equals({CellValue{}, u"x"_s, std::nullopt}));
    controller.onFilter();
    ASSERT_TRUE(table->filterBar()->isVisible());
    auto *chip = find(u"vw.tableConditionChip"_s);
    ASSERT_NE(chip, nullptr);
    QStringList texts;
    for (QLabel *l : chip->findChildren<QLabel *>())
        texts.append(l->text());
    EXPECT_EQ(texts, (QStringList{u"Стобец [42] (отсутствует или скрыт)"_s, u" ФИЛЬТР ОТКЛЮЧЕН"_s}));
    EXPECT_EQ(controller.filteredCount(), 5u);
    // Cleaning removes the stored condition itself, and with nothing left to report the bar goes
    // away.
    QTest::mouseClick(find(u"vw.tableClean"_s), Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(table->filterBar()->isVisible());
    EXPECT_TRUE(controller.filterValues().empty());
}

TEST_F(TableViewTest, rightClickOnAHeaderOpensTheColumnFilter_AndAnInvalidNumberIsRefused)
{
    make({.columns = columns(), .filtered = true});
    controller.setRows(rows(5));
    TableHeader *header = table->header();
    const ColumnLayout layout = header->layout();
    ASSERT_EQ(layout.leaves.size(), 2u);
    // Without an action column the leaves match the columns, so index 1 is the numeric one, whose
    // id is 2.
    const QPoint onBrutto(int(layout.leaves[1].x + 10), header->height() - 5);
    QTest::mouseClick(header, Qt::RightButton, {}, onBrutto);
    ASSERT_EQ(host()->count(), 1);

    // The operator menu: ">=".
    QTest::mouseClick(find(u"vw.filterOperator"_s), Qt::LeftButton);
    ASSERT_EQ(host()->count(), 2);
    // The menu entry is looked up inside the top overlay, as the filter dialog remains open
    // underneath it.
    QWidget *greater = host()->top()->content()->findChild<QWidget *>(u"vw.filterOperator.6"_s);
    ASSERT_NE(greater, nullptr);
    QTest::mouseClick(greater, Qt::LeftButton);
    test::settle();
    ASSERT_EQ(host()->count(), 1);

    auto *field = find<AppTextField>(u"vw.filterValue"_s);
    field->lineEdit()->setFocus();
    // The comma makes the text invalid as a number, so the message turns into an error and both
    // ways of accepting, button and Enter, are shut.
    QTest::keyClicks(field->lineEdit(), u"12,5"_s);
    EXPECT_EQ(find<QLabel>(u"vw.filterMessage"_s)->text(), u"Введите валидное число!"_s);
    EXPECT_FALSE(find<AppButton>(u"vw.filterAccept"_s)->isEnabled());
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    test::settle();
    EXPECT_EQ(host()->count(), 1) << "Enter is refused like the accept button";

    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), u"3001"_s);
    // For valid input the same label echoes the number as it was understood: "3001" is shown as
    // "3001.0".
    EXPECT_EQ(find<QLabel>(u"vw.filterMessage"_s)->text(), u"3001.0"_s);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    // The dialog answers through the event loop, so the condition appears some time after the key
    // press; it is waited for before it is dereferenced.
    ASSERT_TRUE(test::waitFor([&] { return controller.filterValues().find(2) != nullptr; }));
    // Two steps of dereferencing: find() gives a pointer to the stored entry, null when the column
    // has no condition, and the entry is itself a pointer to the item.
    const FilterItem &stored = **controller.filterValues().find(2);
    EXPECT_EQ(stored.symbol(), u">="_s);
    EXPECT_EQ(std::get<double>(stored.value->value), 3001.0);
    EXPECT_EQ(controller.filteredCount(), 3u);   // 3001.5, 4002, 5002.5
}

// The page may close (its table, and with it or later its controller) while
// a column filter dialog is open over the window; the answer then arrives for
// nothing that is still shown.
TEST_F(TableViewTest, aColumnFilterAnsweredAfterItsTableWentTouchesNeitherTableNorGoneController)
{
    for (const bool controllerGoesToo : {false, true}) {
        SCOPED_TRACE(controllerGoesToo ? "the controller went with the table" : "the page kept the controller");
        // A controller of its own is used, since one of the two passes destroys it in the middle,
        // which the fixture's member could not do.
        auto own = std::make_unique<AppTableController>();
        // The guarded pointer becomes null as soon as the table is deleted.
        QPointer<AppTable> shown = new AppTable({.columns = columns(), .controller = own.get(), .filtered = true},
                                                window.get());
        shown->resize(800, 600);
        shown->show();
        test::settle();
        own->setRows(rows(5));
        const ColumnLayout layout = shown->header()->layout();
        ASSERT_EQ(layout.leaves.size(), 2u);
        QTest::mouseClick(shown->header(), Qt::RightButton, {},
                          QPoint(int(layout.leaves[0].x + 10), shown->header()->height() - 5));
        ASSERT_EQ(host()->count(), 1);

        // The table goes while its filter dialog is open. The code that receives the answer must
        // therefore check that the table and the controller still exist before using either.
        delete shown.data();
        if (controllerGoesToo)
            own.reset();
        EXPECT_EQ(host()->count(), 1) << "the dialog stands over the window, not over the table";
        auto *field = find<AppTextField>(u"vw.filterValue"_s);
        ASSERT_NE(field, nullptr);
        field->lineEdit()->setFocus();
        // "-3" is plain ASCII, which the simulated keys can type, and among "Д-1" to "Д-5" it is
        // contained in "Д-3" alone, hence the one filtered row below.
        QTest::keyClicks(field->lineEdit(), u"-3"_s);
        QTest::mouseClick(find(u"vw.filterAccept"_s), Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([&] { return host()->count() == 0; }));
        test::settle();
        // If the controller went as well there is nothing left to inspect; that pass succeeds when
        // the answer is taken without touching freed memory.
        if (own) {
            ASSERT_NE(own->filterValues().find(1), nullptr) << "the condition is the page's, kept in its controller";
            EXPECT_EQ((*own->filterValues().find(1))->valueText(), u"-3"_s);
            // The condition was applied and not merely stored, although no table was there to ask
            // for it.
            EXPECT_EQ(own->filteredCount(), 1u);
            EXPECT_EQ(own->tableRefresh.listenerCount(), 0u) << "no listener of the gone table is left";
        }
    }
}

TEST_F(TableViewTest, acceptingAnEmptyValueLeavesTheColumnWithoutCondition)
{
    // The dialog is started directly, without a table, so its own answer can be examined.
    const std::shared_ptr<test::Outcome<std::optional<FilterItem>>> result = test::start(columnFilterDialog(
        1, FilterItem::contains({CellValue{}, QString(), std::nullopt}),
        FilterNames{{0, TableColumnConfig{1, u"Номер"_s}}}, true, window.get()));
    QTest::mouseClick(find(u"vw.filterAccept"_s), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return result->done; }));
    // Two layers are told apart: the dialog has finished and returned something, and what it
    // returned holds no condition. The caller can thus take an accepted empty value as clearing
    // the column.
    EXPECT_FALSE(result->value->has_value());
}

TEST_F(TableViewTest, oneHundredThousandRowsBuildNoWidgetPerRow)
{
    make({.columns = columns(), .actionColumn = true, .numberColumn = true});
    std::vector<TableRow> many = rows(100000);
    many[99999].onRowTap = [] {};
    controller.setRows(std::move(many));
    // The rows are painted, not built as widgets, so the number of children must stay small
    // whatever the row count; the bound leaves room for a few helpers.
    EXPECT_LT(table->body()->viewport()->findChildren<QWidget *>().size(), 5);
    auto *bar = table->body()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QImage image(table->size(), QImage::Format_ARGB32);
    // Paints the table in its scrolled state, so the drawing code also runs at the far end of the
    // list.
    table->render(&image);
    // The content ends with 10 pixels of padding, so a point 20 above the lower edge lies inside
    // the last row and not in the empty strip below it.
    const auto last = table->body()->rowAt(QPoint(50, table->body()->viewport()->height() - 20));
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, 99999u);
}

// Wherever a long list stands, the rows in view (a row cut at the top or the
// bottom edge too) have their control cells, on their rows, and no other row has one.
TEST_F(TableViewTest, theRowsInViewOfALongListHaveTheirControlCellsWhereverItScrolls)
{
    make({.columns = columns()});
    std::vector<TableRow> list;
    for (int i = 0; i < 2000; ++i) {
        // The builder runs later, when the table needs the cell's widget, so it captures the index
        // by value. The text beside it is the cell's value in plain form.
        list.push_back(TableRow{.elements = {TableCell{CellControl([i]() -> QWidget * {
                                                            auto *label = new QLabel(QString::number(i));
                                                            label->setObjectName(u"rowControl"_s);
                                                            return label;
                                                        }),
                                                        QString::number(i)},
                                              TableCell{double(i), std::nullopt}}});
    }
    controller.setRows(std::move(list));
    test::settle();
    TableBody *body = table->body();
    QScrollBar *bar = body->verticalScrollBar();
    // The distance from one row's top to the next, divider included.
    const int step = TableBody::kRowHeight + TableBody::kDivider;
    // The offsets straddle row boundaries: one pixel before, at and after a step, cuts in the
    // middle of the list, and the very end. An error of one in the choice of rows shows at such
    // places.
    for (const int value : {0, 1, step - 1, step, step + 1, 1000 * step - 3, 1000 * step + 27, bar->maximum() - 1,
                            bar->maximum()}) {
        SCOPED_TRACE(value);
        bar->setValue(value);
        test::settle();
        std::set<int> expected;
        for (std::size_t i = 0; i < 2000; ++i) {
            const QRect r = body->rowRect(i);
            // Both comparisons include equality, so a row that just touches an edge belongs to the
            // expected set as well.
            if (r.top() + r.height() >= 0 && r.top() <= body->viewport()->height())
                expected.insert(int(i));
        }
        std::set<int> shown;
        // Hidden children are found too, so a widget left over from an earlier scroll position
        // would appear as an extra row and fail the comparison.
        for (QLabel *label : body->viewport()->findChildren<QLabel *>(u"rowControl"_s)) {
            const int row = label->text().toInt();
            shown.insert(row);
            EXPECT_TRUE(body->rowRect(std::size_t(row)).contains(label->geometry().center())) << row;
        }
        // Guards against two empty sets comparing equal.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(shown, expected);
    }
}

// A column's title is as wide as its label in the header font (and its
// icon), asked once or many times, and follows a theme whose font is larger.
TEST_F(TableViewTest, aTitlesWidthIsItsLabelInTheHeaderFontAndFollowsTheTheme)
{
    const TableColumn plain = TableColumn::expanded({.label = u"Грузополучатель"_s});
    const TableColumn sorted = TableColumn::expanded({.label = u"Грузополучатель"_s, .suffixIcon = Icon::ArrowDownward});
    // Reads the theme at the moment of the call, so the same helper serves before and after the
    // change. With an advance of 100.3 and a pixel size of 14, a plain title gives 101.3, rounded
    // up to 102, and one with an icon 121.3, rounded up to 122.
    const auto expected = [](const TableColumn &c) {
        const TextStyle style = theme().theme().labelLarge;
        double w = QFontMetricsF(style.font()).horizontalAdvance(*c.label) + 1;
        if (c.suffixIcon != Icon::None)
            w += style.pixelSize + 6;
        return std::ceil(w);
    };
    const double first = tableTitleWidth(plain);
    EXPECT_EQ(first, expected(plain));
    EXPECT_EQ(tableTitleWidth(plain), first) << "asked again";
    EXPECT_EQ(tableTitleWidth(sorted), expected(sorted));
    ThemeData data = theme().theme();
    data.labelLarge.pixelSize *= 2;
    // The same data serves as the light and the dark theme, so the outcome does not depend on
    // which of them is active.
    const auto larger = std::make_shared<AppThemeI>(data, theme().colors());
    NorvTheme::instance().init({.light = larger, .dark = larger}, [] { return std::optional<int>(2); });
    EXPECT_EQ(tableTitleWidth(plain), expected(plain));
    // Doubling the font roughly doubles the width; the lower factor leaves room for the added
    // pixel and rounding, yet still catches a width remembered from the old theme.
    EXPECT_GT(tableTitleWidth(plain), first * 1.5);
    EXPECT_EQ(tableTitleWidth(sorted), expected(sorted));
}

// The expression box is framed in the theme's outline colour, through
// filter steps and after a theme of another outline colour.
TEST_F(TableViewTest, theExpressionBoxIsFramedInTheThemesOutlineColour)
{
    make({.columns = columns(), .filtered = true});
    controller.setRows(rows(20));
    auto *box = find<QFrame>(u"vw.tableExpressionBox"_s);
    ASSERT_TRUE(box);
    // QColor::name() gives the form #rrggbb without the alpha part, so 0xFF123456 is looked for as
    // "1px solid #123456" in the box's style sheet.
    const auto framedIn = [box](const QColor &color) {
        return box->styleSheet().contains(u"1px solid "_s + color.name());
    };
    EXPECT_TRUE(framedIn(theme().outlineColor()));
    // Each step applies a condition and takes it away again, so the filter view changes back and
    // forth and ends without a condition.
    for (int step = 0; step < 3; ++step) {
        controller.filterValues().set(1, FilterItem::contains(TableCellValue{u"Д-1"_s, u"Д-1"_s, std::nullopt}));
        controller.onFilter();
        controller.filterValues().remove(1);
        controller.onFilter();
    }
    test::settle();
    EXPECT_TRUE(framedIn(theme().outlineColor()));
    KitColors colors = theme().colors();
    // Only the outline colour differs from the running theme, so a changed frame can have no other
    // cause.
    colors.outlineColor = QColor(0xFF123456);
    const auto other = std::make_shared<AppThemeI>(theme().theme(), colors);
    NorvTheme::instance().init({.light = other, .dark = other}, [] { return std::optional<int>(2); });
    test::settle();
    EXPECT_TRUE(framedIn(QColor(0xFF123456)));
}

TEST_F(TableViewTest, rowTapActionTapAndExpansion)
{
    make({.columns = columns(), .actionColumn = true});
    // Collects the callbacks in the order they fire, so both the right target and the absence of
    // extra calls are checked at once.
    QStringList taps;
    std::vector<TableRow> list = rows(3);
    list[0].onRowTap = [&] { taps.append(u"row 0"_s); };
    list[0].onActionTap = [&] { taps.append(u"action 0"_s); };
    list[1].onRowTap = [&] { taps.append(u"row 1"_s); };
    // A row with an expansion opens in place when clicked; its tap callback is set as well, to
    // show that opening takes precedence.
    list[1].expansionBuilder = [] { return new QLabel(u"подробности"_s); };
    // A mark in the action column without an action (a closed trip's print
    // mark) is no button: a click on it is a click on its row.
    list[2].actionIcon = Icon::Print;
    list[2].actionIconColor = QColor(0xFF4CAF50);
    list[2].onRowTap = [&] { taps.append(u"row 2"_s); };
    controller.setRows(std::move(list));
    TableBody *body = table->body();
    const QRect first = body->rowRect(0);
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(200, first.center().y()));
    // With the action column on, x = 30 falls into the action cell and x = 200 into the data cells
    // of the same row.
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(30, first.center().y()));
    const QRect third = body->rowRect(2);
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(30, third.center().y()));
    // The expanding row is clicked last, since opening it pushes the third row down and would make
    // a rectangle taken earlier wrong.
    const QRect second = body->rowRect(1);
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(200, second.top() + 10));
    EXPECT_EQ(taps, (QStringList{u"row 0"_s, u"action 0"_s, u"row 2"_s})) << "a row that opens does not call its tap";
    EXPECT_TRUE(body->isExpanded(1));
    EXPECT_GT(body->rowRect(1).height(), TableBody::kRowHeight);
    // QRect::bottom() is top + height - 1, so one is added to reach the first pixel after the row,
    // followed by the divider.
    EXPECT_EQ(body->rowRect(2).top(), body->rowRect(1).bottom() + 1 + TableBody::kDivider);
}

// A list read again gives rows under the same places: a cell drawn by a
// widget shows the new row's value, not the one it was first built with.
TEST_F(TableViewTest, aControlCellShowsItsRowsNewValueWhenTheRowsAreSetAgain)
{
    make({.columns = columns()});
    // Makes a list of one row whose second cell is a widget. The text is captured by value, as the
    // builder may run after this function has returned.
    const auto weighed = [](const QString &weight) {
        std::vector<TableRow> out;
        out.push_back(TableRow{.elements = {TableCell::label(u"Д-1"_s),
                                            TableCell{CellControl([weight]() -> QWidget * {
                                                          auto *label = new QLabel(weight);
                                                          label->setObjectName(u"weightCell"_s);
                                                          return label;
                                                      }),
                                                      weight}}});
        return out;
    };
    // Returns the text of each matching label in the viewport, so an old widget left beside the
    // new one would show as a second entry.
    const auto shown = [this] {
        QStringList texts;
        for (QLabel *label : table->body()->viewport()->findChildren<QLabel *>(u"weightCell"_s))
            texts << label->text();
        return texts;
    };
    controller.setRows(weighed(u"0.00"_s));
    test::settle();
    EXPECT_EQ(shown(), QStringList{u"0.00"_s});

    // The count and the position of the row are the same as before; only the content tells the
    // lists apart, so reuse by position alone would keep the old label.
    controller.setRows(weighed(u"8893.00"_s));
    test::settle();
    EXPECT_EQ(shown(), QStringList{u"8893.00"_s});

    // Scrolling or a repaint keeps the widgets the rows were built with.
    QLabel *built = table->body()->viewport()->findChild<QLabel *>(u"weightCell"_s);
    table->body()->refresh();
    test::settle();
    // The pointer itself is compared: a refresh without new rows has to keep the existing widget,
    // not build an equal one.
    EXPECT_EQ(table->body()->viewport()->findChild<QLabel *>(u"weightCell"_s), built);
}

// New rows under the same places (as many as before, on the same page) are
// painted on the screen, not left as the old ones were drawn.
TEST_F(TableViewTest, newRowsOfTheSameCountArePaintedOnTheScreen)
{
    make({.columns = columns()}, {600, 300});
    // The screen can be grabbed meaningfully only after the window has been shown there.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    TableBody *body = table->body();
    // The body as the window's screen holds it now.
    const auto onScreen = [&] {
        test::settle();
        const QRect area(body->viewport()->mapTo(window.get(), QPoint(0, 0)), body->viewport()->size());
        // Takes the pixels from the screen. Rendering the widget into an image would paint it
        // afresh and so hide a missing update. The area is given relative to the window, hence the
        // mapping above.
        return window->screen()->grabWindow(window->winId(), area.x(), area.y(), area.width(), area.height()).toImage();
    };
    controller.setRows(rows(3));
    const QImage first = onScreen();
    // Draws the reference picture: a second table of equal size with its own controller, which has
    // not held any other rows, is grabbed directly and so cannot contain old pixels.
    const auto drawn = [&](const std::vector<TableRow> &list) {
        AppTableController alone;
        auto *copy = new AppTable({.columns = columns(), .controller = &alone}, window.get());
        copy->resize(table->size());
        copy->move(table->pos());
        alone.setRows(list);
        test::settle();
        const QImage image = copy->body()->viewport()->grab().toImage();
        // The copy is deleted while its controller, a local declared before it, still exists.
        delete copy;
        return image;
    };
    std::vector<TableRow> other = rows(3);
    // The count stays at three and each first cell gets a new beginning, for example "Т-Д-1", so a
    // difference can come only from repainting.
    for (TableRow &r : other)
        r.elements[0] = TableCell{u"Т-"_s + r.elements[0].stringView(), std::nullopt};
    controller.setRows(other);
    const QImage second = onScreen();
    EXPECT_NE(second, first) << "the screen shows the new rows";
    // Images of different pixel formats do not compare equal even when they look the same, so both
    // are brought to one format first.
    EXPECT_EQ(second.convertToFormat(QImage::Format_RGB32), drawn(other).convertToFormat(QImage::Format_RGB32));
}

TEST_F(TableViewTest, aRowWithALabelOfSeveralLinesIsTallEnoughForThem)
{
    make({.columns = columns(), .actionColumn = true});
    QStringList taps;
    std::vector<TableRow> list = rows(4);
    // A carriage return followed by a line feed ends one line, not two, so this label has two
    // lines and the next one three.
    list[1] = TableRow::fromLabels({u"№1532: А123ВС 161\r\n12 Пшеница"_s, u"1"_s}, {.onRowTap = [&] { taps.append(u"two"_s); }});
    list[2] = TableRow::fromLabels({u"один\nдва\rтри"_s, u"2"_s});
    list[3] = TableRow::fromLabels({u"Д-4"_s, u"3"_s, u"a cell beyond the columns\nis not shown"_s});
    controller.setRows(std::move(list));
    TableBody *body = table->body();
    // The line spacing of the label font gives a lower bound for the height that does not rely on
    // the table's own calculation.
    const int spacing = QFontMetrics(theme().theme().labelLarge.font()).lineSpacing();
    EXPECT_EQ(body->rowRect(0).height(), TableBody::kRowHeight) << "one line keeps the common height";
    EXPECT_GE(body->rowRect(1).height(), 2 * spacing);
    EXPECT_EQ(body->rowRect(1).height(), body->lineBandHeight(2));
    EXPECT_GE(body->rowRect(2).height(), 3 * spacing) << "\\n and a lone \\r end lines too";
    EXPECT_EQ(body->rowRect(3).height(), TableBody::kRowHeight) << "only shown cells count";
    // The rows must follow one another without gap or overlap even when their heights differ,
    // since hit testing and scrolling build on these positions.
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(body->rowRect(i).top(), body->rowRect(i - 1).bottom() + 1 + TableBody::kDivider) << i;
    // The second line belongs to its row: a press there taps it.
    const QRect tall = body->rowRect(1);
    EXPECT_EQ(body->rowAt(QPoint(200, tall.bottom() - 3)), std::optional<std::size_t>(1));
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(200, tall.bottom() - 3));
    EXPECT_EQ(taps, QStringList{u"two"_s});
    // Row rectangles are relative to the viewport, so the scroll value is added back to get a
    // position within the content.
    EXPECT_EQ(body->contentHeight(),
              body->rowRect(3).bottom() + 1 + body->verticalScrollBar()->value() + 10 /* data padding */);
}

TEST_F(TableViewTest, aTallRowKeepsItsHeightAfterAResizeALanguageChangeAndNewRows)
{
    make({.columns = columns()});
    // Texts made only when asked, as a long journal's are; one row's holds two lines.
    int made = 0;
    // Builds 300 rows with empty first cells whose text is supplied on request, by column
    // position, and counts the requests. Columns other than the first answer with nothing, which
    // leaves them to their ordinary cell value.
    const auto lazyRows = [&made](std::size_t tall) {
        std::vector<TableRow> out = rows(300);
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i].elements[0] = TableCell{};
            out[i].lazyText = [&made, i, tall](std::size_t position) -> std::optional<QString> {
                ++made;
                if (position != 0)
                    return std::nullopt;
                return i == tall ? u"Д-1532\n12 Пшеница"_s : u"Д-"_s + QString::number(i);
            };
        }
        return out;
    };
    controller.setRows(lazyRows(150));
    test::settle();
    TableBody *body = table->body();
    const int tall = body->lineBandHeight(2);
    // If two lines fitted into the common height, the tall row could not be told from its
    // neighbours and the checks below would prove nothing.
    ASSERT_GT(tall, TableBody::kRowHeight);
    // Checks the tall row together with the rows before and after it, so the position given must
    // have a neighbour on both sides; with 0 the subtraction would wrap around.
    const auto expectTallRowAt = [&](std::size_t position, const char *after) {
        for (std::size_t i : {position - 1, position, position + 1})
            EXPECT_EQ(body->rowRect(i).height(), i == position ? tall : TableBody::kRowHeight) << after << " " << i;
        EXPECT_EQ(body->rowRect(position + 1).top(), body->rowRect(position).bottom() + 1 + TableBody::kDivider)
            << after;
        // 300 rows have 299 dividers between them: 299 rows of common height are counted with one
        // each, the tall row without, and 10 pixels of padding are added at either end.
        EXPECT_EQ(body->contentHeight(), 10 + 299 * (TableBody::kRowHeight + TableBody::kDivider) + tall + 10) << after;
    };
    expectTallRowAt(150, "the first rows");

    // A resize counts no lines again: only the rows painted make their texts.
    made = 0;
    table->resize(700, 500);
    test::settle();
    expectTallRowAt(150, "a resize");
    // Counting lines again for the whole list would ask at least once per row, so at least 300
    // times; painting the visible rows stays below that.
    EXPECT_LT(made, 300) << "every row made its texts again for a resize";

    // A new language may change what the rows' texts say, so their heights must come out right
    // after it as well.
    vw::notifyLanguageChanged();
    test::settle();
    expectTallRowAt(150, "a language change");

    // As many rows again, the tall one elsewhere.
    controller.setRows(lazyRows(20));
    test::settle();
    expectTallRowAt(20, "new rows");
    // The height belongs to the row's content: position 150 has one line now and must not keep
    // what was worked out for the former list.
    EXPECT_EQ(body->rowRect(150).height(), TableBody::kRowHeight);
    // One more resize, so that line counts kept for reuse are shown to be those of the new rows.
    table->resize(800, 600);
    test::settle();
    expectTallRowAt(20, "new rows and a resize");
}

TEST_F(TableViewTest, expressionEditorBuildsAnExpressionThatFilters_andItsChipTooltipReadsAsTheSummary)
{
    make({.columns = columns(), .filtered = true});
    controller.setRows(rows(10));
    QTest::mouseClick(find(u"vw.tableAddExpression"_s), Qt::LeftButton);
    ASSERT_EQ(host()->count(), 1);
    EXPECT_EQ(find<QLabel>(u"vw.exprText"_s)->text(), QString());
    QTest::mouseClick(find(u"vw.exprStartCondition"_s), Qt::LeftButton);
    test::settle();
    // The column menu opens where the pointer went down on the plus button.
    auto *plus = find(u"vw.exprAddCondition"_s)->findChild<AppButton *>();
    // The click goes to the button inside the named widget, which is only its container.
    QTest::mouseClick(plus, Qt::LeftButton);
    ASSERT_EQ(host()->count(), 2);
    QTest::mouseClick(host()->top()->content()->findChild<QWidget *>(u"vw.exprColumn.1"_s), Qt::LeftButton);
    test::settle();
    // The count stays 2 although a choice was made: the column menu closed and the filter dialog
    // took its place above the editor.
    ASSERT_EQ(host()->count(), 2) << "the column filter dialog";
    auto *field = host()->top()->content()->findChild<AppTextField *>(u"vw.filterValue"_s);
    ASSERT_NE(field, nullptr);
    field->lineEdit()->setFocus();
    field->lineEdit()->insert(u"Д-1"_s);   // QTest types ASCII only
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    // The label is looked up anew at each attempt, because the editor may rebuild its content when
    // the condition arrives.
    ASSERT_TRUE(test::waitFor([&] { return host()->count() == 1 && find<QLabel>(u"vw.exprText"_s)
                                                                      && find<QLabel>(u"vw.exprText"_s)->text() == u"Номер∈Д-1"_s; }))
        << "the summary names the column by its title";
    QTest::mouseClick(find(u"vw.exprAccept"_s), Qt::LeftButton);
    // Accepting the editor hands the expression to the controller, and filtering follows without a
    // separate onFilter() call here.
    ASSERT_TRUE(test::waitFor([&] { return controller.filterExpression().value() != nullptr; }));
    EXPECT_EQ(controller.filteredCount(), 2u);   // Д-1 and Д-10
    QWidget *chip = find(u"vw.tableExpressionChip"_s);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->toolTip(), u"Номер∈Д-1"_s) << "the chip's tooltip reads as the editor's summary";
}

TEST_F(TableViewTest, anAcceptedEmptyExpressionKeepsTheBarWithItsChip_andCleanBringsBackThePlusBox)
{
    // Either way of ending with an expression that holds nothing: a condition
    // set or a group accepted before anything was put in it, and a condition
    // set whose last condition was removed before accepting.
    const struct {
        const char *name;
        const char *start;
        bool addThenRemove;
    } cases[] = {
        {"an empty condition set", "vw.exprStartCondition", false},
        {"an empty group", "vw.exprStartGroup", false},
        {"the last condition removed", "vw.exprStartCondition", true},
    };
    make({.columns = columns(), .filtered = true});
    controller.setRows(rows(10));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a table without an expression; the clean at the end of the
        // previous pass brings this state back.
        ASSERT_TRUE(table->expressionBox()->isVisible());
        QTest::mouseClick(find(u"vw.tableAddExpression"_s), Qt::LeftButton);
        ASSERT_EQ(host()->count(), 1);
        QTest::mouseClick(find(QString::fromUtf8(c.start)), Qt::LeftButton);
        test::settle();
        // Adds a condition through the column menu and the filter dialog, then removes it by its
        // chip, leaving a set that once held something.
        if (c.addThenRemove) {
            QTest::mouseClick(find(u"vw.exprAddCondition"_s)->findChild<AppButton *>(), Qt::LeftButton);
            ASSERT_EQ(host()->count(), 2);
            QTest::mouseClick(host()->top()->content()->findChild<QWidget *>(u"vw.exprColumn.1"_s), Qt::LeftButton);
            test::settle();
            auto *field = host()->top()->content()->findChild<AppTextField *>(u"vw.filterValue"_s);
            ASSERT_NE(field, nullptr);
            field->lineEdit()->setFocus();
            field->lineEdit()->insert(u"Д-1"_s);
            QTest::keyClick(field->lineEdit(), Qt::Key_Return);
            ASSERT_TRUE(test::waitFor([&] { return host()->count() == 1 && find(u"vw.exprChipRemove"_s); }));
            QTest::mouseClick(find(u"vw.exprChipRemove"_s), Qt::LeftButton);
            test::settle();
            ASSERT_EQ(find(u"vw.exprChipRemove"_s), nullptr);
        }
        QTest::mouseClick(find(u"vw.exprAccept"_s), Qt::LeftButton);
        // The expression is set, that is not null, although it holds nothing. This differs from
        // having no expression at all, which is what cleaning restores below.
        ASSERT_TRUE(test::waitFor([&] { return host()->count() == 0 && controller.filterExpression().value(); }));
        test::settle();
        EXPECT_EQ(controller.filteredCount(), 10u) << "an empty expression filters nothing";
        // The plus box gives way to the bar, whose chip opens the editor again
        // and whose CLEAN removes the expression.
        EXPECT_FALSE(table->expressionBox()->isVisible());
        ASSERT_TRUE(table->filterBar()->isVisible());
        ASSERT_NE(find(u"vw.tableExpressionChip"_s), nullptr);
        ASSERT_NE(find(u"vw.tableClean"_s), nullptr);
        QTest::mouseClick(find(u"vw.tableClean"_s), Qt::LeftButton);
        test::settle();
        EXPECT_EQ(controller.filterExpression().value(), nullptr);
        EXPECT_FALSE(table->filterBar()->isVisible());
        EXPECT_TRUE(table->expressionBox()->isVisible());
    }
}

// The close mark atop a box's side strip closes that box alone: a condition
// set inside a group (first, later, or in a group of its own), the inner
// group with its sets, or at the top the whole expression.
TEST_F(TableViewTest, closingABoxOfTheExpressionEditorClosesThatBoxAlone)
{
    // A condition set with the single condition that column 1 equals the given value, so each
    // value names exactly one set in the tree.
    const auto set = [](const QString &value) {
        return FilterExpression::and_(FilterValues{{1, FilterItem::equals(TableCellValue{CellValue{}, value, {}})}});
    };
    const QStringList values{u"A"_s, u"B"_s, u"C"_s, u"D"_s};
    const struct {
        const char *name;
        QStringList box;   // the values its chips show
        QString left;      // the accepted expression; empty: none
    } cases[] = {
        {"the group's first set", {u"A"_s}, u"( [ 1 ]=B ) AND ( ( [ 1 ]=C ) OR ( [ 1 ]=D ) )"_s},
        {"the group's second set", {u"B"_s}, u"( [ 1 ]=A ) AND ( ( [ 1 ]=C ) OR ( [ 1 ]=D ) )"_s},
        {"a set of the inner group", {u"D"_s}, u"( [ 1 ]=A ) AND ( [ 1 ]=B ) AND ( ( [ 1 ]=C ) )"_s},
        {"the inner group", {u"C"_s, u"D"_s}, u"( [ 1 ]=A ) AND ( [ 1 ]=B )"_s},
        {"the whole expression", values, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the tree A AND B AND (C OR D) in a fresh editor, because accepting
        // changes what the editor holds.
        FilterExpressionEditor editor(FilterNames{{0, TableColumnConfig{1, u"Номер"_s}}}, true);
        auto shown = test::start(editor.show(
            FilterExpression::and_(std::nullopt, std::vector<std::shared_ptr<FilterExpression>>{
                                                     set(u"A"_s), set(u"B"_s), FilterExpression::or_({set(u"C"_s), set(u"D"_s)})}),
            window.get()));
        test::settle();
        QWidget *strip = nullptr;
        // A strip is recognised by the values shown inside its parent box, nested boxes included:
        // the outer box shows A, B, C and D, the inner group C and D, a set just its own. The
        // lists differ, so one box fits each case.
        for (QWidget *s : window->findChildren<QWidget *>(u"vw.exprStrip"_s)) {
            QStringList shownValues;
            for (const QLabel *l : s->parentWidget()->findChildren<QLabel *>())
                if (values.contains(l->text()))
                    shownValues << l->text();
            if (shownValues == c.box)
                strip = s;
        }
        ASSERT_NE(strip, nullptr);
        // Four pixels from the top, where the close mark sits; the strip runs along the side of
        // the box, so the height of the click matters.
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() / 2, 4));
        test::settle();
        QTest::mouseClick(find(u"vw.exprAccept"_s), Qt::LeftButton);
        // The editor is a local of this pass and has to stay alive until its dialog has ended, so
        // completion is waited for here.
        ASSERT_TRUE(test::waitFor([&] { return shown->done; }));
        // Closing D leaves the inner group standing around C alone, while closing the outermost
        // box leaves no expression, which is turned into an empty string for the comparison.
        EXPECT_EQ(editor.expression() ? editor.expression()->toString() : QString(), c.left);
        test::settle();
    }
}

// Renders the viewport and returns the colour of one pixel near the row's left edge, slightly
// above its middle. The row has to lie in the visible part, since nothing else is in the image.
QColor pixelOfRow(AppTable *table, std::size_t position)
{
    QImage image(table->body()->viewport()->size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared first; a place that is not painted
    // then reads as transparent instead of a random colour.
    image.fill(Qt::transparent);
    table->body()->viewport()->render(&image);
    const QRect row = table->body()->rowRect(position);
    return image.pixelColor(row.left() + 12, row.center().y() - 6);
}

TEST_F(TableViewTest, theApplicationsVariantPaintsSelectedRowsAndTheKitsDoesNot)
{
    Services services;
    std::vector<TableRow> list = rows(3);
    list[1].selected = true;
    AppTableController kitController;
    // Two tables get equal rows, columns and size but separate controllers, and the profile alone
    // differs, so a different colour must come from it.
    auto *kit = new AppTable({.columns = columns(), .controller = &kitController}, window.get());
    kit->resize(600, 300);
    kit->show();
    kitController.setRows(list);
    make({.columns = columns(), .profile = appTableProfile(services)}, {600, 300});
    controller.setRows(list);
    test::settle();
    const QColor selected = vw::theme().tableRowSelectedColor();
    EXPECT_EQ(pixelOfRow(table, 1), selected);
    EXPECT_NE(pixelOfRow(kit, 1), selected);
    // An unselected row in the application's variant must not take the colour, which rules out a
    // background painted over the entire table.
    EXPECT_NE(pixelOfRow(table, 0), selected);
    EXPECT_EQ(appTableProfile(services).wheel().minDurationMs, 350) << "defaults without a settings store";
}

TEST_F(TableViewTest, theApplicationsPresetExpressionsAndHiddenFilterView)
{
    Services services;
    vw::OrderedMap<QString, std::shared_ptr<FilterExpression>> presets;
    // The key becomes the text on the preset's button. Equality matches "Д-2" alone, one row of
    // 30; a contains condition would also take 20 to 29.
    presets.set(u"Неверный учёт"_s,
                FilterExpression::and_(FilterValues{{1, FilterItem::equals({CellValue{}, u"Д-2"_s, std::nullopt})}}));
    make({.columns = columns(), .filtered = true, .maxRowsPerPage = 10,
          .profile = appTableProfile(services, {.customFilterExpressions = presets})});
    controller.setRows(rows(30));
    AppButton *preset = nullptr;
    // The button is found by its text, because the expression box holds other buttons as well.
    for (AppButton *b : table->expressionBox()->findChildren<AppButton *>()) {
        if (b->setup().text == u"Неверный учёт"_s)
            preset = b;
    }
    ASSERT_NE(preset, nullptr);
    QTest::mouseClick(preset, Qt::LeftButton);
    test::settle();
    EXPECT_EQ(controller.filteredCount(), 1u);
    EXPECT_TRUE(table->expressionBox()->isVisible()) << "presets keep the box while an expression is set";
    EXPECT_EQ(table->countsLabel()->text(), u"Найдено записей 1 из 30. Показано с 1 по 1."_s);

    AppTableController hiddenController;
    auto *hidden = new AppTable({.columns = columns(), .controller = &hiddenController, .filtered = true,
                                 .maxRowsPerPage = 10,
                                 .profile = appTableProfile(services, {.isFilterViewHide = true})},
                                window.get());
    // The table exists before its rows and its condition are set, so the filter reaches it through
    // the controller as in normal use.
    hiddenController.setRows(rows(30));
    hiddenController.filterValues().set(1, FilterItem::contains({CellValue{}, u"Д-1"_s, std::nullopt}));
    hiddenController.onFilter();
    EXPECT_EQ(hidden->filterBar(), nullptr);
    EXPECT_FALSE(hidden->expressionBox()->isVisible());
    // "Д-1" is contained in 1 and 10 to 19, so 11 rows remain and the first page still shows 1 to
    // 10. The line leaves out the total, as nothing else in this view tells the user that a filter
    // is on.
    EXPECT_EQ(hidden->countsLabel()->text(), u"Показано с 1 по 10."_s);
    hiddenController.filterValues().clear();
    hiddenController.onFilter();
    // With the condition gone the total comes back, which shows that its absence was tied to the
    // filter and not to the hidden view as such.
    EXPECT_EQ(hidden->countsLabel()->text(), u"Всего записей 30. Показано с 1 по 10."_s);
}

} // namespace
} // namespace vm
