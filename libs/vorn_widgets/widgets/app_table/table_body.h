#pragma once

#include "vorn_widgets/widgets/app_table/app_table_controller.h"
#include "vorn_widgets/widgets/app_table/column_layout.h"

#include <QAbstractScrollArea>
#include <QMargins>
#include <QPointer>

#include <map>
#include <set>

namespace vw {

// The rows of a table: the current page's, or all of them, drawn directly.
// Only the rows in view are painted, so a list of 100 000 rows costs what
// one screen of them costs; a control cell or an opened row's detail is a
// widget made while its row is in view.
class TableBody final : public QAbstractScrollArea {
public:
    struct Options {
        bool actionColumn = false;
        bool numberColumn = false;
        QMargins dataPadding{10, 10, 10, 10};
        bool paintSelected = false;
        bool actionTooltip = true;
        bool russianTexts = false;
        std::function<WheelPaging()> wheel;
        // Told the width right of the rows (scroll bar and its spacing) when it changes.
        std::function<void(int)> onRightStrip;
    };
    TableBody(AppTableController &controller, const TableColumn *root, Options options, QWidget *parent = nullptr);

    void setRoot(const TableColumn *root);
    // The rows or the page changed: draw anew from the top of the page.
    void refresh();

    // The height of a row of one-line cells; a row whose text cells hold
    // more lines (a line break in a label) is as high as its tallest cell.
    static constexpr int kRowHeight = 28;
    static constexpr int kDivider = 2;
    static constexpr int kScrollBarWidth = 10;
    // The height of the line of cells of a row whose tallest text has `lines` lines.
    int lineBandHeight(int lines) const;

    // Positions into the filtered rows shown now: [first, first + count).
    std::pair<std::size_t, std::size_t> shownRange() const { return m_range; }
    // The filtered position of the row under a viewport point; none between rows.
    std::optional<std::size_t> rowAt(const QPoint &viewportPoint) const;
    QRect rowRect(std::size_t filteredPosition) const;
    int contentHeight() const;
    bool isExpanded(std::size_t filteredPosition) const;
    // The tooltip the action cell of that row shows; empty where the row has
    // none or the table shows no action tooltips.
    QString actionTooltip(std::size_t filteredPosition) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;

private:
    std::size_t rowKey(std::size_t filteredPosition) const;
    int rowHeight(std::size_t filteredPosition) const;
    // Where an opened row's detail stands under the row's line (top 0): its
    // width by the row's alignment, its height for that width.
    QRect detailPlace(std::size_t filteredPosition, QWidget *detail) const;
    // The row's line of cells, without an opened detail.
    int lineHeight(std::size_t filteredPosition) const;
    int rowTop(std::size_t filteredPosition) const;
    // The lines of the tallest shown text of a row, counted once per set of
    // rows (and again after a change of theme or language): a resize or an
    // opened row does not make every cell's text again.
    int linesOf(std::size_t filteredPosition);
    void updateScrollRange();
    void placeChildren();
    ColumnLayout columns() const;
    void paintRow(QPainter &p, std::size_t position, const QRect &rect, const ColumnLayout &columns);
    void toggleExpansion(std::size_t position);

    AppTableController &m_controller;
    const TableColumn *m_root;
    Options m_options;
    std::pair<std::size_t, std::size_t> m_range{0, 0};
    std::optional<std::size_t> m_hover;
    std::optional<std::size_t> m_pressed;
    // Opened rows by their place in all rows; their details.
    std::set<std::size_t> m_expanded;
    std::map<std::size_t, QPointer<QWidget>> m_details;
    // Control cells of rows in view, by (place in all rows, cell).
    std::map<std::pair<std::size_t, std::size_t>, QPointer<QWidget>> m_controls;
    // The rows the control cells were built from (the controller's rows version).
    std::uint64_t m_controlsRowsVersion = 0;
    // Tops of the shown rows while some are opened or taller than one line
    // (rows have one height otherwise).
    std::vector<int> m_tops;
    // Line heights of the shown rows while some hold more than one line; empty otherwise.
    std::vector<int> m_lineHeights;
    // Lines of each row by its place in all rows, 0 while not counted; for
    // the rows and the number of shown cells they were counted with.
    std::vector<std::uint16_t> m_rowLines;
    std::uint64_t m_linesRowsVersion = 0;
    std::size_t m_linesShownCells = 0;
    int m_lineSpacing = 0;
    int m_rightStrip = -1;
};

} // namespace vw
