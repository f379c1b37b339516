/*
 * Keeps the state of a table and turns its rows into what a view draws. New rows, a changed
 * condition or a changed page size end in onFilter, which picks the passing positions, renews the
 * sums, counts pages and then signals the view at once or after a delay. Rows come either as a
 * finished list or from a maker called on demand; the row readers branch on whether a maker is
 * set. Nothing is filtered until attach has supplied the table's shape. Work that can finish after
 * the controller is gone checks a shared alive flag first.
 */
#include "vorn_widgets/widgets/app_table/app_table_controller.h"

#include "utils/clock.h"
#include "utils/number_text.h"
#include "vorn_widgets/core/kit_env.h"

#include <cmath>

namespace vw {

namespace {
constexpr int kFilterDelayMs = 300;
constexpr int kSwitcherHideMs = 600;
constexpr double kActionWidth = 40;
// Adds a row's cells to the sums: a text is read as a number, a number
// counts as it is, a cell with a text of its own reads that (a lazily made
// text is never summed).
void addToSum(double &sum, const TableCell &cell, bool lazyTexts)
{
    if (const auto *text = std::get_if<QString>(&cell.value))
        sum += vm::parseReal(*text).value_or(0);
    else if (auto number = cellValueNumber(cell.value))
        sum += *number;
    else if (cell.text || !lazyTexts)
        sum += vm::parseReal(cell.stringView()).value_or(0);
}

// A deleted (struck-through) row is still shown but counts in no sum.
void addToSums(std::vector<double> &sums, const TableRow &row)
{
    if (row.deleted)
        return;
    // The length of the sums, not of the row, decides how many cells are read.
    for (std::size_t i = 0; i < sums.size(); ++i)
        addToSum(sums[i], row.cell(i), bool(row.lazyText));
}

} // namespace

AppTableController::AppTableController() = default;

AppTableController::AppTableController(std::shared_ptr<FilterNames> filterNames,
                                       std::shared_ptr<FilterValues> filterValues,
                                       std::shared_ptr<vm::Obs<std::shared_ptr<FilterExpression>>> filterExpression)
{
    // Must be worked out before the pointers below are moved from. Only when both maps arrive
    // filled does initFilter leave the column names as they were handed in.
    m_prefilter = filterNames && !filterNames->empty() && filterValues && !filterValues->empty();
    if (filterNames)
        m_filterNames = std::move(filterNames);
    if (filterValues)
        m_filterValues = std::move(filterValues);
    if (filterExpression)
        m_filterExpression = std::move(filterExpression);
}

// The actions made by initFilter and a waiting openColumnFilter hold this flag weakly, so they
// stop before touching a destroyed controller.
AppTableController::~AppTableController()
{
    *m_alive = false;
}

// Only stores the shape. Rows set earlier were not filtered, summed or split into pages, so that
// takes an onFilter call after this one.
void AppTableController::attach(TableShape shape)
{
    m_shape = std::move(shape);
}

void AppTableController::setInitialSums(std::size_t count)
{
    // Sums already worked out are kept; zeros are put in only while there are none.
    if (!m_summList)
        m_summList = std::vector<double>(count, 0.0);
}

void AppTableController::setFilterExpression(std::shared_ptr<FilterExpression> expression)
{
    m_filterExpression->set(std::move(expression));
}

bool AppTableController::hasFilter() const
{
    // An entry may stay in the map with no condition in it; such a column does not count as
    // filtered.
    for (const auto &[id, condition] : *m_filterValues) {
        if (condition)
            return true;
    }
    const auto &expression = m_filterExpression->value();
    return expression && expression->isActive();
}

void AppTableController::setRows(std::vector<TableRow> rows, std::optional<bool> goToFirstPage)
{
    // Compared before anything is replaced, because rowCount reads the old maker and the old rows.
    const bool countChanged = rows.size() != rowCount();
    // Without a maker, rowCount, row and readRow go back to m_rows, so the maker must be dropped
    // for the new list to be seen.
    m_make = {};
    m_cells = {};
    m_made.clear();
    m_allMade.clear();
    m_rows = std::move(rows);
    ++m_rowsVersion;
    m_isLoading = false;
    onFilter(goToFirstPage.value_or(countChanged));
}

void AppTableController::setRowSource(std::size_t count, RowMaker make, std::optional<bool> goToFirstPage,
                                      bool oneLineRows, CellSource cells)
{
    const bool countChanged = count != rowCount();
    m_oneLineRows = oneLineRows;
    m_rows.clear();
    m_allMade.clear();
    m_made.clear();
    // One empty slot per row: the length of this vector is the row count while a maker is set, and
    // row() fills a slot when its row is first asked for.
    m_made.resize(count);
    m_make = std::move(make);
    m_cells = std::move(cells);
    ++m_rowsVersion;
    m_isLoading = false;
    onFilter(goToFirstPage.value_or(countChanged));
}

const std::vector<TableRow> &AppTableController::rows() const
{
    if (!m_make)
        return m_rows;
    // The full list is built once per set of rows. Rows already kept are copied, the others are
    // made straight into the list without filling their slots in m_made.
    if (m_allMadeVersion != m_rowsVersion || m_allMade.size() != m_made.size()) {
        m_allMade.clear();
        m_allMade.reserve(m_made.size());
        for (std::size_t i = 0; i < m_made.size(); ++i)
            m_allMade.push_back(m_made[i] ? *m_made[i] : m_make(i));
        m_allMadeVersion = m_rowsVersion;
    }
    return m_allMade;
}

const TableRow &AppTableController::row(std::size_t place) const
{
    if (!m_make)
        return m_rows[place];
    // The row lives on the heap behind its slot, so the returned reference holds until the next
    // setRows or setRowSource clears the slots.
    std::unique_ptr<TableRow> &made = m_made[place];
    if (!made)
        made = std::make_unique<TableRow>(m_make(place));
    return *made;
}

TableCell AppTableController::sourceCell(std::size_t place, std::size_t position, bool withText) const
{
    // A row reads the cells past its last as empty ones.
    if (position >= m_cells.cells)
        return {};
    return m_cells.read(place, position, withText);
}

void AppTableController::addSourceSums(std::vector<double> &sums, std::size_t place) const
{
    // The fast way is taken only when the sums have exactly one place per source cell; otherwise
    // the cells are read one at a time.
    if (m_cells.addSums && sums.size() == m_cells.cells) {
        m_cells.addSums(place, sums);
        return;
    }
    // Cells are read without their lazy texts, and the last argument keeps a cell that has neither
    // a number nor a text of its own out of the sum.
    for (std::size_t i = 0; i < sums.size(); ++i)
        addToSum(sums[i], sourceCell(place, i, false), true);
}

// Returns false when nothing filters: m_allPass then makes filteredIndex return its argument, and
// m_filtered stays empty. When true is returned but no row passed, `sums` is still empty, and
// onFilter relies on that to fall back to refreshSummList.
bool AppTableController::applyFilters(std::optional<std::vector<double>> *sums)
{
    bool conditions = false;
    for (const auto &[id, condition] : *m_filterValues)
        conditions = conditions || condition.has_value();
    // A copy of the pointer keeps the expression alive for the whole pass.
    const std::shared_ptr<FilterExpression> expression = m_filterExpression->value();
    const bool hasExpression = expression && expression->isActive();
    m_filtered.clear();
    if (rowCount() == 0 || (!conditions && !hasExpression)) {
        m_allPass = true;
        return false;
    }
    m_allPass = false;
    const FilterNames &names = *m_filterNames;
    // Each condition's cell position and comparison value, read once for all
    // rows; a condition on a column no config has lets every row pass and is
    // left out.
    std::vector<std::pair<std::size_t, FilterTest>> tests;
    for (const auto &[id, condition] : *m_filterValues) {
        if (!condition)
            continue;
        for (const auto &[position, config] : names) {
            if (config.id == id) {
                tests.emplace_back(std::size_t(position), FilterTest(*condition));
                break;
            }
        }
    }
    const std::size_t count = rowCount();
    m_filtered.reserve(count);
    // Column conditions alone read only their cells, and the sums only the
    // cells' values and own texts: no row of a long list is made for them.
    if (m_make && m_cells.read && !hasExpression) {
        for (std::size_t i = 0; i < count; ++i) {
            bool keep = true;
            for (const auto &[position, test] : tests) {
                TableCell cell = sourceCell(i, position, false);
                // The text is fetched with a second read only if the test needs it and the cell
                // carries none, since making it for every row of a long list is the cost this
                // branch avoids.
                if (test.readsText(cell.value)) {
                    if (!cell.text)
                        cell = sourceCell(i, position, true);
                    keep = test.passes(cell.text ? *cell.text : cellValueText(cell.value), cell.value);
                } else {
                    keep = test.passes(QString(), cell.value);
                }
                if (!keep)
                    break;
            }
            if (!keep)
                continue;
            m_filtered.push_back(i);
            if (sums) {
                // Created at the first passing row, so an empty result still means that no row
                // passed.
                if (!*sums)
                    sums->emplace(m_cells.cells, 0.0);
                addSourceSums(**sums, i);
            }
        }
        return true;
    }
    for (std::size_t i = 0; i < count; ++i) {
        bool keep = true;
        readRow(i, [&](const TableRow &row) {
            for (const auto &[position, test] : tests) {
                if (!test.passes(row, position)) {
                    keep = false;
                    break;
                }
            }
            // The expression is computed last, only for rows that met all the column conditions.
            if (keep && hasExpression)
                keep = expression->compute(row, names);
            // A kept row is summed while it is at hand: a long list is not
            // walked (nor its rows made) a second time for the sums.
            if (keep && sums) {
                // The first passing row sets the number of sums. This happens even if that row is
                // deleted, in which case zeros are set up and the row adds nothing.
                if (!*sums)
                    sums->emplace(row.elements.size(), 0.0);
                addToSums(**sums, row);
            }
        });
        if (keep)
            m_filtered.push_back(i);
    }
    return true;
}

// With `refreshOnly` the passing rows and the sums stay as they are and only the pages are worked
// out again, which is enough when just the page size changed. `streamNotification` chooses between
// signalling now and signalling after kFilterDelayMs.
void AppTableController::onFilter(bool goToFirstPage, bool refreshOnly, bool streamNotification)
{
    if (!m_shape)
        return;
    if (!refreshOnly) {
        std::optional<std::vector<double>> sums;
        const bool filtered = applyFilters(m_shape->hasSummLine ? &sums : nullptr);
        if (m_shape->hasSummLine) {
            // Sums gathered during the filtering pass are taken over. Without a filter, or when no
            // row passed, they have to be worked out or zeroed separately.
            if (filtered && sums) {
                m_summList = std::move(sums);
                tableRefresh.emit();
            } else {
                refreshSummList();
            }
        }
    }
    if (isPaged()) {
        const int perPage = rowsPerPage().value_or(0);
        if (perPage > 0) {
            // Rounded up so that a part page counts: 45 rows at 20 a page give 3 pages. No passing
            // rows give 0 pages.
            m_pagesCount = int(std::ceil(double(filteredCount()) / double(perPage)));
        } else if (m_pagesCount < 1) {
            m_pagesCount = 1;
        }
        if (goToFirstPage) {
            // Has to follow the new page count, which the page is checked against. With 0 pages
            // the call does nothing, and clampPage below brings a higher page back to 1.
            onPageNumEditingComplete(1);
        } else if (!m_currentPage) {
            m_currentPage = 1;
            m_pageNumText = QStringLiteral("1");
        }
    }
    // The page always exists: a filter that leaves fewer pages moves to the last one.
    clampPage();
    if (streamNotification) {
        // The signals sent now already cover a delayed notice that is still waiting.
        if (m_filterTimer)
            m_filterTimer->stop();
        notifyNow();
        return;
    }
    if (!m_filterTimer) {
        m_filterTimer = timerFactory().create(true, [this] {
            // Checked again when the delay ends, because setCurrentPage stores a page without
            // comparing it to the page count.
            clampPage();
            notifyNow();
        });
    }
    m_filterTimer->start(kFilterDelayMs);
}

void AppTableController::clampPage()
{
    // Only ever lowers the page: page 5 of 3 becomes 3, and with 0 pages it becomes 1. The field's
    // text follows only if there is one.
    if (m_currentPage && *m_currentPage > m_pagesCount) {
        m_currentPage = m_pagesCount == 0 ? 1 : m_pagesCount;
        if (m_pageNumText)
            m_pageNumText = QString::number(*m_currentPage);
    }
}

void AppTableController::notifyNow()
{
    bodyRefresh.emit();
    tableRefresh.emit();
}

void AppTableController::refreshSummList()
{
    // The number of zeros comes from the previous sums, or else from the first row's cells. With
    // no rows and no previous sums the list is empty, as there is no row to measure.
    if (rowCount() == 0 || filteredCount() == 0) {
        // Nothing passes: the summary line shows zeros, not the previous sums.
        const std::size_t count =
            m_summList ? m_summList->size() : (rowCount() == 0 ? 0 : row(0).elements.size());
        m_summList = std::vector<double>(count, 0.0);
        tableRefresh.emit();
        return;
    }
    std::vector<double> sums;
    const std::size_t rows = filteredCount();
    // A source that gives single cells is summed without making rows, all of which have the same
    // number of cells.
    if (m_make && m_cells.read) {
        sums.assign(m_cells.cells, 0.0);
        for (std::size_t r = 0; r < rows; ++r)
            addSourceSums(sums, filteredIndex(r));
    } else {
        for (std::size_t r = 0; r < rows; ++r) {
            readRow(filteredIndex(r), [&](const TableRow &row) {
                // As many sums as the first row that passes has cells.
                if (r == 0)
                    sums.assign(row.elements.size(), 0.0);
                addToSums(sums, row);
            });
        }
    }
    m_summList = std::move(sums);
    tableRefresh.emit();
}

// Walks the tree depth first and returns a copy. `leafCounter` is shared by the whole walk and
// must start at 0 for positions to match the cells; leaves without a config advance it too. Unless
// the names were handed in filled, each config met is also written to m_filterNames.
TableColumn AppTableController::initFilter(const TableColumn &column, int &leafCounter)
{
    if (column.children) {
        std::vector<TableColumn> children;
        children.reserve(column.children->size());
        for (const TableColumn &child : *column.children)
            children.push_back(initFilter(child, leafCounter));
        TableColumn group = TableColumn::make(std::move(children), column.config, column.isExpanded, column.label,
                                              column.onTap, column.suffixIcon, column.flex, {}, column.width);
        // Not among the arguments of make, so it is copied separately here and for the leaf below.
        group.minWidth = column.minWidth;
        return group;
    }
    const int n = leafCounter;
    std::function<void()> filterAction;
    if (column.config) {
        // The action and number columns stand before the row's own cells and are not counted. With
        // both shown, the third leaf has n = 2 and so cell position 0.
        int position = n;
        if (m_shape && m_shape->actionColumn)
            --position;
        if (m_shape && m_shape->numberColumn)
            --position;
        if (!m_prefilter)
            m_filterNames->set(position, *column.config);
        const int id = column.config->id;
        std::weak_ptr<bool> alive = m_alive;
        // The action goes out with the returned column and may outlive the controller, hence the
        // weak flag next to `this`.
        filterAction = [this, id, alive] {
            if (alive.lock() && *alive.lock())
                openColumnFilter(id);
        };
    }
    ++leafCounter;
    TableColumn leaf = TableColumn::make(std::nullopt, column.config, column.isExpanded, column.label, column.onTap,
                                         column.suffixIcon, column.flex, std::move(filterAction), column.width);
    leaf.minWidth = column.minWidth;
    return leaf;
}

// Rebuilds the names from the columns alone, for its effect on m_filterNames: the tree initFilter
// returns is dropped.
void AppTableController::filterNamesRefresh(const std::vector<TableColumn> &columns)
{
    m_filterNames->clear();
    std::vector<TableColumn> all;
    if (m_shape && m_shape->actionColumn)
        all.push_back(TableColumn::sized(kActionWidth));
    if (m_shape && m_shape->numberColumn)
        all.push_back(TableColumn::sized(kActionWidth, {.label = QStringLiteral("    №")}));
    all.insert(all.end(), columns.begin(), columns.end());
    const TableColumn root = TableColumn::expanded({.children = std::move(all)});
    const bool prefilter = m_prefilter;
    // Switched off for the walk, since otherwise initFilter would write no names into the map just
    // cleared. The old value is put back afterwards.
    m_prefilter = false;
    int counter = 0;
    initFilter(root, counter);
    m_prefilter = prefilter;
}

QCoro::Task<> AppTableController::openColumnFilter(int configId)
{
    if (!m_columnFilterDialog)
        co_return;
    const std::optional<FilterItem> *stored = m_filterValues->find(configId);
    FilterItem current = stored && *stored ? **stored : FilterItem::contains(TableCellValue{{}, QString(), {}});
    std::weak_ptr<bool> alive = m_alive;
    // The dialog and the names are copied into the coroutine, so they stay valid while it waits
    // even if the controller's own change or go away.
    const ColumnFilterDialog dialog = m_columnFilterDialog;
    const FilterNames names = *m_filterNames;
    std::optional<FilterItem> result = co_await dialog(configId, current, names);
    // The page may have closed while the dialog was open.
    if (!alive.lock() || !*alive.lock() || !result)
        co_return;
    m_filterValues->set(configId, std::move(result));
    onFilter();
}

std::optional<int> AppTableController::rowsPerPage() const
{
    // A measured page size wins over the set one until setMaxRowPerPage clears it.
    if (m_automaticMaxRowsPerPage)
        return m_automaticMaxRowsPerPage;
    return m_maxRowsPerPage;
}

bool AppTableController::isPaged() const
{
    if (m_maxRowsPerPage.value_or(0) >= 1)
        return true;
    return m_shape && m_shape->isAutomaticMaxRowsPerPage && m_automaticMaxRowsPerPage.has_value();
}

void AppTableController::setMaxRowPerPage(std::optional<int> rows)
{
    if (rows == m_maxRowsPerPage)
        return;
    m_maxRowsPerPage = rows;
    // Cleared so that the new size takes effect, and so that the next measurement is not skipped
    // as unchanged.
    m_automaticMaxRowsPerPage.reset();
    onFilter(false, true, false);
}

void AppTableController::setAutomaticMaxRowPerPage(int rows)
{
    // A body too low for one row still shows one a page.
    rows = std::max(1, rows);
    // A repeated measurement with the same result must not start another refresh.
    if (m_automaticMaxRowsPerPage == rows)
        return;
    m_automaticMaxRowsPerPage = rows;
    onFilter(false, true, false);
}

void AppTableController::setPageNumText(const QString &text)
{
    m_pageNumText = text;
}

// Also the way the goTo methods change pages. A page outside 1 to m_pagesCount, or none, leaves
// the current page alone and puts its number back in the field, so stepping past either end is
// harmless. Both outcomes signal the switcher, not the body.
void AppTableController::onPageNumEditingComplete(std::optional<int> page)
{
    if (m_pagesCount == 0)
        return;
    if (page && *page >= 1 && *page <= m_pagesCount) {
        m_currentPage = *page;
        m_pageNumText = QString::number(*page);
        pageSwitcherRefresh.emit();
        return;
    }
    if (m_pageNumText)
        m_pageNumText = m_currentPage ? QString::number(*m_currentPage) : QStringLiteral("1");
    pageSwitcherRefresh.emit();
}

void AppTableController::goToFirstPage()
{
    if (m_currentPage)
        onPageNumEditingComplete(1);
}

void AppTableController::goToPrevPage()
{
    if (m_currentPage)
        onPageNumEditingComplete(*m_currentPage - 1);
}

void AppTableController::goToNextPage()
{
    if (m_currentPage)
        onPageNumEditingComplete(*m_currentPage + 1);
}

void AppTableController::goToLastPage()
{
    if (m_currentPage)
        onPageNumEditingComplete(m_pagesCount);
}

std::pair<std::size_t, std::size_t> AppTableController::pageRange(std::optional<int> pageIndex) const
{
    const std::size_t total = filteredCount();
    const std::optional<int> perPage = rowsPerPage();
    if (!pageIndex || !perPage || *perPage < 1)
        return {0, total};
    // The index is 0-based, unlike m_currentPage. With 45 rows at 20 a page, index 2 starts at 40
    // and holds 5 rows; index 3 starts at 60 and holds none. Testing the start first keeps the
    // subtraction below from wrapping around.
    const std::size_t start = std::size_t(*pageIndex) * std::size_t(*perPage);
    if (start >= total)
        return {start, 0};
    return {start, std::min<std::size_t>(std::size_t(*perPage), total - start)};
}

void AppTableController::onBodyWheel(double deltaY, bool bodyFixed, bool atEnd)
{
    // While the body can still scroll, the step belongs to it: only the time is noted, for the
    // quiet period below.
    if (!bodyFixed && !atEnd) {
        m_lastBodyScrollTime = clock().now();
        return;
    }
    // The sign holds the direction and the size holds the steps in a row. After +2, a step the
    // other way gives -1, so a reversal starts counting afresh.
    if (deltaY > 0)
        m_wheelCount = m_wheelCount < 0 ? 1 : m_wheelCount + 1;
    else
        m_wheelCount = m_wheelCount > 0 ? -1 : m_wheelCount - 1;
    const WheelPaging wheel = m_shape && m_shape->wheel ? m_shape->wheel() : WheelPaging{};
    if (std::abs(m_wheelCount) < wheel.minLength)
        return;
    // Keeps the tail of a scroll from turning the page. Steps refused here stay counted, so the
    // first one after the quiet time can turn it.
    if (wheel.minDurationMs != 0) {
        const qint64 sinceUs = m_lastBodyScrollTime.microsecondsTo(clock().now());
        if (sinceUs <= qint64(wheel.minDurationMs) * 1000)
            return;
    }
    // The next page turn needs the full number of steps again.
    m_wheelCount = 0;
    if (deltaY > 0)
        goToNextPage();
    else
        goToPrevPage();
}

void AppTableController::onPageSwitcherMouseEnter()
{
    // Coming back before the delay ends cancels the pending hide.
    if (m_pageSwitcherHideTimer)
        m_pageSwitcherHideTimer->stop();
    pageSwitcherVisible.set(true);
}

void AppTableController::onPageSwitcherMouseExit()
{
    if (!m_pageSwitcherHideTimer)
        m_pageSwitcherHideTimer = timerFactory().create(true, [this] { pageSwitcherVisible.set(false); });
    m_pageSwitcherHideTimer->start(kSwitcherHideMs);
}

} // namespace vw
