#pragma once

#include "utils/date_time.h"
#include "utils/obs.h"
#include "vorn_widgets/core/signal.h"
#include "vorn_widgets/widgets/app_table/filter_expression.h"

#include <QCoro/QCoroTask>
#include <QMargins>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vm {
class Timer;
}

namespace vw {

// Mouse-wheel paging at the ends of a table's body.
struct WheelPaging {
    bool enabled = true;
    int minLength = 1;       // wheel steps at the end of the body for one page turn
    int minDurationMs = 350;  // quiet time after the body last scrolled
};

// The two variants of the table as settings of one profile.
struct TableProfile {
    // The application's variant shows some texts in Russian whatever the language.
    bool russianTexts = false;
    // The application's variant paints selected rows.
    bool paintSelected = false;
    // The kit's variant shows a row's action tooltip.
    bool actionTooltip = true;
    // Read at each wheel step (the application's variant reads the document settings).
    std::function<WheelPaging()> wheel = [] { return WheelPaging{}; };
    // Padding of the header rows and of the data list; none: 10 left and right,
    // 10 on every side.
    std::optional<QMargins> contentPadding;
    // Preset expressions offered as buttons, by label.
    std::optional<OrderedMap<QString, std::shared_ptr<FilterExpression>>> customFilterExpressions;
    // Hides the filter bar and the expression box, and empties the found text.
    bool isFilterViewHide = false;

    static TableProfile kit() { return {}; }
};

// What the controller needs of the table that shows it.
struct TableShape {
    bool actionColumn = false;
    bool numberColumn = false;
    bool hasSummLine = false;
    bool isAutomaticMaxRowsPerPage = false;
    std::function<WheelPaging()> wheel;
};

// A row source that also gives single cells of its rows without making them:
// `read` gives the cell at a position of the row at a place as that row holds
// it, and with `withText` the text the row reads for it (its own or the lazily
// made one) in its text. Such rows all have `cells` cells and make the texts
// of the cells that carry none lazily. Column conditions and sums then read
// the cells they need instead of whole rows.
struct TableCellSource {
    std::size_t cells = 0;
    std::function<TableCell(std::size_t place, std::size_t position, bool withText)> read;
    // Optional: adds the cells of the row at a place to `sums` (one per cell)
    // exactly as summing the cells `read` gives would: a number as it is, a
    // text of the cell's own or a text value read as a number, a lazily made
    // text never; a deleted row adds nothing, as a made one does. A long list
    // is then summed without making a cell.
    std::function<void(std::size_t place, std::vector<double> &sums)> addSums;
};

// The whole state of one table: rows and the rows that pass, the column
// conditions and the expression, the sums, and paging. Plain C++ without a
// widget: the view draws from it and follows its three signals.
class AppTableController final {
public:
    AppTableController();
    // A caller that keeps the filter state beyond this controller hands it in.
    AppTableController(std::shared_ptr<FilterNames> filterNames, std::shared_ptr<FilterValues> filterValues,
                       std::shared_ptr<vm::Obs<std::shared_ptr<FilterExpression>>> filterExpression);
    ~AppTableController();
    AppTableController(const AppTableController &) = delete;
    AppTableController &operator=(const AppTableController &) = delete;

    // Set by the table that shows the controller; filtering waits for it.
    void attach(TableShape shape);
    bool isAttached() const { return m_shape.has_value(); }

    // New rows: page 1 when their number changed, or as the caller says.
    void setRows(std::vector<TableRow> rows, std::optional<bool> goToFirstPage = std::nullopt);
    void onFilter(bool goToFirstPage = true, bool refreshOnly = false, bool streamNotification = true);

    // New rows made only when reached: `count` rows, the row at a place made by
    // `make`. A long list then keeps the rows it shows, not all of them: a row
    // made to be shown is kept until the next set of rows; filtering, sums and
    // line counts make the rows they read and let them go.
    // `oneLineRows`: the source knows that no text of its rows holds a line
    // break, so the body counts no row's lines (and makes no row for it).
    using RowMaker = std::function<TableRow(std::size_t place)>;
    // `cells`: the source gives the cells of its rows one by one too.
    using CellSource = TableCellSource;
    void setRowSource(std::size_t count, RowMaker make, std::optional<bool> goToFirstPage = std::nullopt,
                      bool oneLineRows = false, CellSource cells = {});
    // Every row is known to be one line high without looking at it.
    bool rowsOneLine() const { return m_make && m_oneLineRows; }

    // Every row; rows from a source are all made for it (prefer rowCount and row).
    const std::vector<TableRow> &rows() const;
    std::size_t rowCount() const { return m_make ? m_made.size() : m_rows.size(); }
    // The row at a place in all rows, made (and kept) when from a source.
    const TableRow &row(std::size_t place) const;
    // Calls `read` with the row at a place; a row from a source not made yet
    // is made for the call only.
    template <typename Read>
    void readRow(std::size_t place, Read &&read) const
    {
        if (!m_make) {
            read(m_rows[place]);
        } else if (const TableRow *made = m_made[place].get()) {
            read(*made);
        } else {
            const TableRow passing = m_make(place);
            read(passing);
        }
    }
    // Counts the setRows calls: a view that built widgets from earlier rows
    // builds them anew.
    std::uint64_t rowsVersion() const { return m_rowsVersion; }
    // The rows that pass, as positions into all rows (all of them when nothing filters).
    std::size_t filteredCount() const { return m_allPass ? rowCount() : m_filtered.size(); }
    const TableRow &filteredRow(std::size_t i) const { return row(filteredIndex(i)); }
    std::size_t filteredIndex(std::size_t i) const { return m_allPass ? i : m_filtered[i]; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<std::vector<double>> &summList() const { return m_summList; }
    void setInitialSums(std::size_t count);

    FilterNames &filterNames() { return *m_filterNames; }
    FilterValues &filterValues() { return *m_filterValues; }
    const FilterNames &filterNames() const { return *m_filterNames; }
    const FilterValues &filterValues() const { return *m_filterValues; }
    vm::Obs<std::shared_ptr<FilterExpression>> &filterExpression() { return *m_filterExpression; }
    void setFilterExpression(std::shared_ptr<FilterExpression> expression);
    // A column condition or a non-empty expression is in force.
    bool hasFilter() const;

    // The column-filter installation: a copy of the tree in which leaves with a
    // config open the column filter and their configs are keyed by cell position.
    TableColumn initFilter(const TableColumn &column, int &leafCounter);
    void filterNamesRefresh(const std::vector<TableColumn> &columns);
    // What opens the column filter dialog (set by the view; tests set their own).
    using ColumnFilterDialog =
        std::function<QCoro::Task<std::optional<FilterItem>>(int configId, FilterItem current, const FilterNames &)>;
    void setColumnFilterDialog(ColumnFilterDialog dialog) { m_columnFilterDialog = std::move(dialog); }
    QCoro::Task<> openColumnFilter(int configId);

    // Paging.
    void setMaxRowPerPage(std::optional<int> rows);
    void setAutomaticMaxRowPerPage(int rows);
    std::optional<int> maxRowsPerPage() const { return m_maxRowsPerPage; }
    std::optional<int> automaticMaxRowsPerPage() const { return m_automaticMaxRowsPerPage; }
    std::optional<int> rowsPerPage() const;
    bool isPaged() const;
    int pagesCount() const { return m_pagesCount; }
    std::optional<int> currentPage() const { return m_currentPage; }
    void setCurrentPage(std::optional<int> page) { m_currentPage = page; }
    // The page-number field's text; none until first needed.
    const std::optional<QString> &pageNumText() const { return m_pageNumText; }
    void setPageNumText(const QString &text);
    void onPageNumEditingComplete(std::optional<int> page);
    void goToFirstPage();
    void goToPrevPage();
    void goToNextPage();
    void goToLastPage();
    // Rows [first, first + count) of the filtered rows on a page (0-based),
    // or all of them when the page size is not known.
    std::pair<std::size_t, std::size_t> pageRange(std::optional<int> pageIndex) const;

    // A wheel step over the body. `bodyFixed`: the body cannot scroll;
    // `atEnd`: it stands at its end in the step's direction.
    void onBodyWheel(double deltaY, bool bodyFixed, bool atEnd);
    int wheelCount() const { return m_wheelCount; }

    // The page switcher's hover: up at once, down 600 ms after the pointer left.
    void onPageSwitcherMouseEnter();
    void onPageSwitcherMouseExit();
    vm::Obs<bool> pageSwitcherVisible{false};

    // After every filtering pass and new sums / when the shown rows may have
    // changed / when the current page changed.
    Signal tableRefresh;
    Signal bodyRefresh;
    Signal pageSwitcherRefresh;

    void refreshSummList();

private:
    // Sets the rows that pass; true when something filters, and then the
    // sums of the rows that pass (none when none passes) go to `sums` if given.
    bool applyFilters(std::optional<std::vector<double>> *sums);
    // The cell at a position of the row at a place from the cell source.
    TableCell sourceCell(std::size_t place, std::size_t position, bool withText) const;
    void addSourceSums(std::vector<double> &sums, std::size_t place) const;
    void notifyNow();
    void clampPage();

    std::optional<TableShape> m_shape;
    std::vector<TableRow> m_rows;
    // The source of rows made when reached, and the rows made of it so far.
    RowMaker m_make;
    CellSource m_cells;
    bool m_oneLineRows = false;
    mutable std::vector<std::unique_ptr<TableRow>> m_made;
    // Every row of a source, made only when all rows are asked for.
    mutable std::vector<TableRow> m_allMade;
    mutable std::uint64_t m_allMadeVersion = 0;
    std::uint64_t m_rowsVersion = 0;
    std::vector<std::size_t> m_filtered;
    bool m_allPass = true;
    bool m_isLoading = true;
    std::optional<std::vector<double>> m_summList;
    bool m_prefilter = false;
    std::shared_ptr<FilterNames> m_filterNames = std::make_shared<FilterNames>();
    std::shared_ptr<FilterValues> m_filterValues = std::make_shared<FilterValues>();
    std::shared_ptr<vm::Obs<std::shared_ptr<FilterExpression>>> m_filterExpression =
        std::make_shared<vm::Obs<std::shared_ptr<FilterExpression>>>();
    ColumnFilterDialog m_columnFilterDialog;

    std::optional<int> m_maxRowsPerPage;
    std::optional<int> m_automaticMaxRowsPerPage;
    int m_pagesCount = 0;
    std::optional<int> m_currentPage;
    std::optional<QString> m_pageNumText;
    std::unique_ptr<vm::Timer> m_filterTimer;
    std::unique_ptr<vm::Timer> m_pageSwitcherHideTimer;
    int m_wheelCount = 0;
    vm::DateTime m_lastBodyScrollTime;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vw
