/*
 * Draws the controller's current page of rows in a scroll area and answers the mouse on them.
 * refresh takes the page's range, updateScrollRange works out the heights and tops from it, and
 * placeChildren then positions the widgets inside the rows, so these steps must run in that order.
 * Text and backgrounds are painted, while control cells and the details of opened rows are child
 * widgets of the viewport. Tops and line heights are indexed from the start of the page and stay
 * empty while all rows have one height, but widgets are kept by the row's key.
 */
#include "vorn_widgets/widgets/app_table/table_body.h"

#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_table/table_header.h"
#include "vorn_widgets/widgets/app_table/table_texts.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

namespace vw {

namespace {

constexpr int kLinePadding = 5;

// The text a cell shows, when it can hold a line break (numbers and dates
// cannot, unless the row makes their text itself).
std::optional<QString> cellText(const TableRow &row, std::size_t position)
{
    const TableCell &cell = row.cell(position);
    // A text set on the cell wins over its value, and the row is asked to make one only when
    // neither gives a text. With no result the painter falls back to the cell's stringView.
    if (cell.text)
        return cell.text;
    if (const auto *text = std::get_if<QString>(&cell.value))
        return *text;
    if (row.lazyText)
        return row.lazyText(position);
    return std::nullopt;
}

bool breaksLines(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// Lines of a cell's text; "\r\n", "\n" and "\r" each end one.
QStringList textLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\r')
            continue;
        lines.append(text.mid(start, i - start));
        // Skips the second half of "\r\n", so "a\r\nb" gives two lines and not three.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // The rest after the last break is a line even when it is empty: "a\n" gives "a" and "".
    // Heights and painting both split the text here, so they agree on the count.
    lines.append(text.mid(start));
    return lines;
}

// The most lines any shown text cell of the row holds (cells beyond the
// data columns are not shown).
int rowLines(const TableRow &row, std::size_t shownCells)
{
    int most = 1;
    for (std::size_t i = 0; i < std::min(shownCells, row.elements.size()); ++i) {
        const std::optional<QString> text = cellText(row, i);
        if (text && breaksLines(*text))
            most = std::max(most, int(textLines(*text).size()));
    }
    return most;
}

} // namespace

// The root column is kept as a pointer, so the caller must keep it alive until setRoot gives
// another.
TableBody::TableBody(AppTableController &controller, const TableColumn *root, Options options, QWidget *parent)
    : QAbstractScrollArea(parent), m_controller(controller), m_root(root), m_options(std::move(options))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the viewport's width, and with it the columns, the same for
    // short and long lists.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setFixedWidth(kScrollBarWidth);
    verticalScrollBar()->setSingleStep(TableBody::kRowHeight + TableBody::kDivider);
    // Without tracking, move events come only while a button is held, and the hover veil would not
    // follow the mouse.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    followThemeAndLanguage(this, [this] {
        // Taller rows follow the font of the theme; texts made when asked may
        // follow the language, so their lines are counted again.
        m_lineSpacing = QFontMetrics(theme().theme().labelLarge.font()).lineSpacing();
        // An empty cache no longer matches the row count, which makes linesOf start over. This and
        // the new line spacing must come before updateScrollRange, which uses both.
        m_rowLines.clear();
        updateScrollRange();
        placeChildren();
        viewport()->update();
    });
}

int TableBody::lineBandHeight(int lines) const
{
    if (lines <= 1)
        return kRowHeight;
    const int spacing = m_lineSpacing > 0 ? m_lineSpacing : fontMetrics().lineSpacing();
    // Three lines at a spacing of 20 need 3 * 20 + 2 * 5 = 70 pixels; a result below kRowHeight is
    // raised to it.
    return std::max(kRowHeight, lines * spacing + 2 * kLinePadding);
}

void TableBody::setRoot(const TableColumn *root)
{
    m_root = root;
    viewport()->update();
}

// Worked out from the present viewport width at each call, so painting, child placement and hit
// tests share the same columns.
ColumnLayout TableBody::columns() const
{
    const QMargins pad = m_options.dataPadding;
    return layoutColumns(*m_root, pad.left(), std::max(0, viewport()->width() - pad.left() - pad.right()),
                         tableTitleWidth);
}

// Turns a place in the filtered list into the controller's row index. Opened rows, details,
// controls and line counts are kept by it, because places shift when the filter changes.
std::size_t TableBody::rowKey(std::size_t position) const
{
    return m_controller.filteredIndex(position);
}

bool TableBody::isExpanded(std::size_t position) const
{
    return m_expanded.count(rowKey(position)) > 0;
}

// The position must lie inside the current range, as the list starts at the page's first row.
int TableBody::lineHeight(std::size_t position) const
{
    return m_lineHeights.empty() ? kRowHeight : m_lineHeights[position - m_range.first];
}

int TableBody::rowHeight(std::size_t position) const
{
    int h = lineHeight(position);
    const auto it = m_details.find(rowKey(position));
    // The detail widget may be gone while its entry remains; the row is then only its line high.
    if (it != m_details.end() && it->second)
        h += detailPlace(position, it->second).height();
    return h;
}

// Gives the place across the row and the size, with y left at 0 for the caller to shift. A row
// without an alignment centres its detail, and a justified one takes the full width.
QRect TableBody::detailPlace(std::size_t position, QWidget *detail) const
{
    const QMargins pad = m_options.dataPadding;
    const int available = std::max(0, viewport()->width() - pad.left() - pad.right());
    int width = available;
    int x = pad.left();
    const Qt::Alignment align = m_controller.filteredRow(position).crossAxisAlignment.value_or(Qt::AlignHCenter);
    if (!(align & Qt::AlignJustify)) {
        width = std::min(available, detail->sizeHint().width());
        // With 800 pixels available and a detail that wants 300, it starts 250 pixels past the
        // left padding. Left alignment needs no case, since x is already there.
        if (align & Qt::AlignHCenter)
            x += (available - width) / 2;
        else if (align & Qt::AlignRight)
            x += available - width;
    }
    // A detail whose lines wrap is taller in a narrower place than its hint says.
    const int height = detail->hasHeightForWidth() ? detail->heightForWidth(width) : -1;
    return QRect(x, 0, width, height >= 0 ? height : detail->sizeHint().height());
}

// Measured from the top of the whole content; callers subtract the scroll value to get viewport
// coordinates.
int TableBody::rowTop(std::size_t position) const
{
    const std::size_t i = position - m_range.first;
    if (!m_tops.empty())
        return m_tops[i];
    return m_options.dataPadding.top() + int(i) * (kRowHeight + kDivider);
}

int TableBody::contentHeight() const
{
    const QMargins pad = m_options.dataPadding;
    const std::size_t count = m_range.second;
    int h = pad.top() + pad.bottom() + (m_controller.isPaged() ? 16 : 0);
    if (count == 0)
        return h;
    // The tops already include the dividers between rows, so the last top plus its row's height
    // ends the list. The extra for a paged table appears in both ways of counting and has to stay
    // equal.
    if (!m_tops.empty())
        return m_tops.back() + rowHeight(m_range.first + count - 1) + pad.bottom() + (m_controller.isPaged() ? 16 : 0);
    // There is one divider fewer than rows, as none follows the last.
    return h + int(count) * kRowHeight + int(count - 1) * kDivider;
}

QRect TableBody::rowRect(std::size_t position) const
{
    return QRect(0, rowTop(position) - verticalScrollBar()->value(), viewport()->width(), rowHeight(position));
}

std::optional<std::size_t> TableBody::rowAt(const QPoint &point) const
{
    if (m_range.second == 0)
        return std::nullopt;
    const int y = point.y() + verticalScrollBar()->value();
    std::size_t i = 0;
    if (m_tops.empty()) {
        const int rel = y - m_options.dataPadding.top();
        // Needed before the division, which rounds towards zero and would turn a point just above
        // the list into row 0.
        if (rel < 0)
            return std::nullopt;
        i = std::size_t(rel / (kRowHeight + kDivider));
    } else {
        // Finds the first top beyond y; the row before it is the candidate. With tops 10, 60 and
        // 140, y = 75 stops at 140 and gives row 1.
        const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
        if (it == m_tops.begin())
            return std::nullopt;
        i = std::size_t(std::distance(m_tops.begin(), it) - 1);
    }
    if (i >= m_range.second)
        return std::nullopt;
    const std::size_t position = m_range.first + i;
    // The divider under a row belongs to no row, so a point on it gives none.
    if (y >= rowTop(position) + rowHeight(position))
        return std::nullopt;
    return position;
}

void TableBody::refresh()
{
    const auto previous = m_range;
    // The controller's current page counts from 1 and pageRange from 0.
    const std::optional<int> page = m_controller.isPaged() && m_controller.currentPage()
                                        ? std::optional<int>(*m_controller.currentPage() - 1)
                                        : std::nullopt;
    m_range = m_controller.pageRange(page);
    // Details of rows no longer shown go.
    for (auto it = m_details.begin(); it != m_details.end();) {
        bool shown = false;
        for (std::size_t i = 0; i < m_range.second && !shown; ++i)
            shown = rowKey(m_range.first + i) == it->first;
        if (!shown || !m_expanded.count(it->first)) {
            // Deleted later because refresh may be running inside an event of that very widget.
            if (it->second)
                it->second->deleteLater();
            it = m_details.erase(it);
        } else {
            ++it;
        }
    }
    // The old hover is a position, and another row may stand there now.
    m_hover.reset();
    updateScrollRange();
    // Comes after the new scroll range is set. Only a changed range goes back to the top, so the
    // same page read again keeps its scroll place.
    if (previous != m_range)
        verticalScrollBar()->setValue(0);
    placeChildren();
    viewport()->update();
}

int TableBody::linesOf(std::size_t position)
{
    if (m_controller.rowsOneLine())
        return 1;
    // The root's size counts the action and number columns too, but a row's cells do not include
    // them.
    const int extra = (m_options.actionColumn ? 1 : 0) + (m_options.numberColumn ? 1 : 0);
    const std::size_t shownCells = std::size_t(std::max(0, m_root->size - extra));
    const std::size_t rows = m_controller.rowCount();
    if (m_linesRowsVersion != m_controller.rowsVersion() || m_linesShownCells != shownCells
        || m_rowLines.size() != rows) {
        // Zero marks a row not counted yet; a real count is at least 1. Rows are therefore read
        // when first shown, not all at once.
        m_rowLines.assign(rows, 0);
        m_linesRowsVersion = m_controller.rowsVersion();
        m_linesShownCells = shownCells;
    }
    const std::size_t key = rowKey(position);
    std::uint16_t &lines = m_rowLines[key];
    if (lines == 0)
        m_controller.readRow(key, [&](const TableRow &row) {
            // Kept within what 16 bits hold; without the limit a count of 65536 would wrap to 0
            // and look uncounted.
            lines = std::uint16_t(std::clamp(rowLines(row, shownCells), 1, 0xFFFF));
        });
    return lines;
}

void TableBody::updateScrollRange()
{
    m_tops.clear();
    m_lineHeights.clear();
    // Heights of rows taller than one line, kept only when there are any.
    const std::size_t counted = m_controller.rowsOneLine() ? 0 : m_range.second;
    for (std::size_t i = 0; i < counted; ++i) {
        const int lines = linesOf(m_range.first + i);
        if (lines <= 1)
            continue;
        // Filled at the first taller row, so the rows before it get the plain height too. If no
        // such row turns up, the list stays empty and places are found by division.
        if (m_lineHeights.empty())
            m_lineHeights.assign(m_range.second, kRowHeight);
        m_lineHeights[i] = lineBandHeight(lines);
    }
    // Must follow the line heights, because rowHeight reads them. A single opened detail is enough
    // to need tops, as the rows below it shift.
    if (!m_details.empty() || !m_lineHeights.empty()) {
        int y = m_options.dataPadding.top();
        m_tops.reserve(m_range.second);
        for (std::size_t i = 0; i < m_range.second; ++i) {
            m_tops.push_back(y);
            y += rowHeight(m_range.first + i) + kDivider;
        }
    }
    verticalScrollBar()->setPageStep(viewport()->height());
    // Content of 900 pixels in a viewport of 600 can scroll by 300. Shorter content gives 0, which
    // wheelEvent takes to mean that there is nothing to scroll.
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewport()->height()));
}

void TableBody::placeChildren()
{
    // A control cell shows what its row said when it was built: new rows
    // under the same places (a list read again) build their own.
    if (m_controlsRowsVersion != m_controller.rowsVersion()) {
        for (auto &[id, widget] : m_controls) {
            if (widget)
                widget->deleteLater();
        }
        m_controls.clear();
        m_controlsRowsVersion = m_controller.rowsVersion();
    }
    const ColumnLayout cols = columns();
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    std::set<std::pair<std::size_t, std::size_t>> keep;
    // Rows of one height and no opened row (no tops kept): only the rows in
    // view have children, found by their place; a list of 100 000 rows is
    // not walked at every scroll step. Otherwise every row, for the details.
    const bool evenRows = m_tops.empty() && m_details.empty();
    std::size_t first = 0;
    if (evenRows) {
        const int step = kRowHeight + kDivider;
        // Rounds down to the row whose lower edge may still touch the top of the view; if it is
        // just above, the check in the loop skips it. Near the start the value is negative and is
        // held at 0.
        first = std::size_t(std::max(0, (top - m_options.dataPadding.top() - kRowHeight) / step));
    }
    for (std::size_t i = first; i < m_range.second; ++i) {
        const std::size_t position = m_range.first + i;
        const int y = rowTop(position);
        // With uneven rows the walk must go on past the view, because the details further down
        // still have to be moved.
        if (evenRows && y > bottom)
            break;
        const std::size_t key = rowKey(position);
        // An opened row's detail follows its row even out of view: left where
        // it last stood, it would lie over the rows and details now there.
        const auto detail = m_details.find(key);
        if (detail != m_details.end() && detail->second) {
            QWidget *w = detail->second;
            const QRect place = detailPlace(position, w);
            w->setGeometry(place.translated(0, y - top + lineHeight(position)));
            w->show();
        }
        const int h = rowHeight(position);
        // Controls are built for rows in view only. One that scrolls out is deleted at the end and
        // built again later, so anything kept only in the widget is lost.
        if (y + h < top || y > bottom)
            continue;
        const TableRow &row = m_controller.filteredRow(position);
        std::size_t offset = (m_options.actionColumn ? 1 : 0) + (m_options.numberColumn ? 1 : 0);
        for (const ColumnSpan &leaf : cols.leaves) {
            // The action and number columns take the first leaves and are painted, so they have no
            // child widget.
            if (std::size_t(leaf.firstLeaf) < offset)
                continue;
            const std::size_t cellIndex = std::size_t(leaf.firstLeaf) - offset;
            const TableCell &cell = row.cell(cellIndex);
            if (!cell.isControl())
                continue;
            const auto id = std::make_pair(key, cellIndex);
            // This lookup adds an entry if there is none. When the cell builds no widget, the
            // empty entry is not marked as kept, goes in the last loop, and the cell is asked
            // again next time.
            QPointer<QWidget> &widget = m_controls[id];
            if (!widget) {
                widget = std::get<CellControl>(cell.value)();
                if (!widget)
                    continue;
                widget->setParent(viewport());
            }
            const int line = lineHeight(position);
            // The height is cut to the line so that a tall control cannot cover the next row; the
            // width comes from the column. A control of 24 in a line of 40 is placed 8 pixels
            // down.
            const QSize hint = widget->sizeHint().boundedTo(QSize(int(leaf.width), line));
            widget->setGeometry(int(leaf.x), y - top + (line - hint.height()) / 2, int(leaf.width), hint.height());
            // A widget given to a parent that is already visible stays hidden until it is shown.
            widget->show();
            keep.insert(id);
        }
    }
    for (auto it = m_controls.begin(); it != m_controls.end();) {
        if (!keep.count(it->first)) {
            if (it->second)
                it->second->deleteLater();
            it = m_controls.erase(it);
        } else {
            ++it;
        }
    }
}

void TableBody::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const AppThemeI &t = theme();
    if (m_range.second == 0) {
        const TextStyle style = t.getCaptionTextStyle();
        p.setFont(style.font());
        p.setPen(style.color);
        const QString text = m_controller.isLoading() ? table_texts::loading(m_options.russianTexts)
                                                      : table_texts::noData(m_options.russianTexts);
        p.drawText(QRect(0, 16, viewport()->width(), 40), Qt::AlignHCenter | Qt::AlignTop, text);
        return;
    }
    const ColumnLayout cols = columns();
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    // The first row in view, found without walking the rows above it.
    std::size_t first = 0;
    if (m_tops.empty()) {
        const int rel = std::max(0, top - m_options.dataPadding.top());
        // Capped at the row count, so a scroll value past the rows paints nothing.
        first = std::min<std::size_t>(m_range.second, std::size_t(rel / (kRowHeight + kDivider)));
    } else {
        const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), top);
        first = it == m_tops.begin() ? 0 : std::size_t(std::distance(m_tops.begin(), it) - 1);
    }
    const QMargins pad = m_options.dataPadding;
    for (std::size_t i = first; i < m_range.second; ++i) {
        const std::size_t position = m_range.first + i;
        const int y = rowTop(position);
        if (y > bottom)
            break;
        const QRect rect(pad.left(), y - top, viewport()->width() - pad.left() - pad.right(), rowHeight(position));
        paintRow(p, position, rect, cols);
        // A QRect's bottom is its last pixel inside, so the divider starts one below it.
        if (i + 1 < m_range.second)
            p.fillRect(QRect(pad.left(), rect.bottom() + 1, rect.width(), kDivider), t.tableDividerColor());
    }
}

void TableBody::paintRow(QPainter &p, std::size_t position, const QRect &rect, const ColumnLayout &cols)
{
    const AppThemeI &t = theme();
    const TableRow &row = m_controller.filteredRow(position);
    QColor background;
    // A warning hides the row's own colour, which in turn hides the selection.
    if (row.warning)
        background = t.tableRowWarningColor();
    else if (row.backgroundColor)
        background = *row.backgroundColor;
    else if (row.selected && m_options.paintSelected)
        background = t.tableRowSelectedColor();
    if (background.isValid())
        p.fillRect(rect, background);
    const int lineH = lineHeight(position);
    const bool tappable = bool(row.onRowTap) || bool(row.expansionBuilder);
    // Covers the line only, not an opened detail. The stronger pressed shade also needs the mouse
    // to be still over the row.
    if (tappable && m_hover == position) {
        QColor veil = t.theme().onSurface;
        veil.setAlphaF(m_pressed == position ? 0.12 : 0.05);
        p.fillRect(QRect(rect.left(), rect.top(), rect.width(), lineH), veil);
    }
    const TextStyle style = t.theme().labelLarge;
    const QFont font = style.font();
    const QFontMetrics fm(font);
    p.setFont(font);
    const QRect line(rect.left(), rect.top(), rect.width(), lineH);
    std::size_t leafIndex = 0;
    for (const ColumnSpan &leaf : cols.leaves) {
        // Counts down past the special columns: with both the action and the number column on,
        // leaf 2 shows cell 0.
        std::size_t n = std::size_t(leaf.firstLeaf);
        const QRect cellRect(int(leaf.x), line.top(), int(leaf.width), lineH);
        ++leafIndex;
        if (m_options.actionColumn) {
            if (n == 0) {
                const QColor color = row.actionIconColor.value_or(Qt::transparent);
                const int size = 20;
                const QRect icon(cellRect.center().x() - size / 2, cellRect.center().y() - size / 2, size, size);
                // A row that has no action gets its icon at a third of the opacity, and a row
                // without an icon colour draws it transparent.
                paintIcon(p, row.actionIcon == Icon::None ? Icon::MoreHoriz : row.actionIcon, icon,
                          row.onActionTap ? color : QColor(color.red(), color.green(), color.blue(), color.alpha() / 3));
                continue;
            }
            --n;
        }
        if (m_options.numberColumn) {
            if (n == 0) {
                p.setPen(style.color);
                // Counts through the filtered list, so the numbers run on from page to page.
                p.drawText(cellRect, Qt::AlignCenter,
                           fm.elidedText(QString::number(position + 1), Qt::ElideRight, cellRect.width()));
                continue;
            }
            --n;
        }
        const TableCell &cell = row.cell(n);
        if (cell.isControl())
            continue;
        p.setPen(style.color);
        const std::optional<QString> text = cellText(row, n);
        // No text here means a number or date, which is shown through stringView. Texts on one
        // line skip the splitting.
        if (!text || !breaksLines(*text)) {
            p.drawText(cellRect, Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(text ? *text : cell.stringView(), Qt::ElideRight, cellRect.width()));
            continue;
        }
        // Each line on its own, the block centred in the row.
        const QStringList lines = textLines(*text);
        const int spacing = fm.lineSpacing();
        // Three lines of 20 in a band of 70 start 5 pixels down. A cell with fewer lines than its
        // row is centred the same way.
        int y = cellRect.top() + (cellRect.height() - int(lines.size()) * spacing) / 2;
        for (const QString &l : lines) {
            p.drawText(QRect(cellRect.left(), y, cellRect.width(), spacing), Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(l, Qt::ElideRight, cellRect.width()));
            y += spacing;
        }
    }
    if (row.deleted) {
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(rect.left(), rect.center().y(), rect.right(), rect.center().y());
    }
}

// The row must have an expansion builder, which mouseReleaseEvent checks before it calls this.
void TableBody::toggleExpansion(std::size_t position)
{
    const std::size_t key = rowKey(position);
    const TableRow &row = m_controller.filteredRow(position);
    // erase reports whether the row was open, so one call both asks and closes.
    if (m_expanded.erase(key)) {
        if (auto it = m_details.find(key); it != m_details.end()) {
            if (it->second)
                it->second->deleteLater();
            m_details.erase(it);
        }
    } else {
        m_expanded.insert(key);
        if (QWidget *detail = row.expansionBuilder()) {
            // The viewport now owns the detail. It stays hidden until placeChildren shows it,
            // after updateScrollRange has made room.
            detail->setParent(viewport());
            m_details[key] = detail;
        }
    }
    updateScrollRange();
    placeChildren();
    viewport()->update();
}

void TableBody::mousePressEvent(QMouseEvent *event)
{
    m_pressed = rowAt(event->position().toPoint());
    viewport()->update();
}

void TableBody::mouseReleaseEvent(QMouseEvent *event)
{
    const std::optional<std::size_t> position = rowAt(event->position().toPoint());
    // A press on one row that is released on another is no click.
    const bool same = position && m_pressed == position;
    m_pressed.reset();
    viewport()->update();
    if (!same || event->button() != Qt::LeftButton)
        return;
    const TableRow &row = m_controller.filteredRow(*position);
    const QRect rect = rowRect(*position);
    const int localY = event->position().toPoint().y() - rect.top();
    if (localY >= lineHeight(*position))
        return;   // inside an opened row's detail
    if (m_options.actionColumn) {
        const ColumnLayout cols = columns();
        if (!cols.leaves.empty()) {
            const ColumnSpan &action = cols.leaves.front();
            const double x = event->position().x();
            // A row without an action shows a mark there, not a button: a
            // click on it is a click on the row.
            if (row.onActionTap && x >= action.x && x < action.x + action.width) {
                // Called through a copy, because the action may replace the rows and with them the
                // function that is still running.
                const std::function<void()> tap = row.onActionTap;
                tap();
                return;
            }
        }
    }
    // Opening comes first: for a row with both a detail and a tap action, a click only opens or
    // closes the detail.
    if (row.expansionBuilder) {
        toggleExpansion(*position);
        return;
    }
    if (row.onRowTap) {
        const std::function<void()> tap = row.onRowTap;
        tap();
    }
}

void TableBody::mouseMoveEvent(QMouseEvent *event)
{
    const auto position = rowAt(event->position().toPoint());
    // Repaints only when the mouse enters another row, not at every move.
    if (position != m_hover) {
        m_hover = position;
        viewport()->update();
    }
}

void TableBody::leaveEvent(QEvent *event)
{
    m_hover.reset();
    viewport()->update();
    QAbstractScrollArea::leaveEvent(event);
}

void TableBody::wheelEvent(QWheelEvent *event)
{
    const WheelPaging wheel = m_options.wheel ? m_options.wheel() : WheelPaging{};
    if (m_controller.isPaged() && wheel.enabled) {
        // Downwards is positive here, as the controller counts it.
        const double deltaY = -event->angleDelta().y();
        QScrollBar *bar = verticalScrollBar();
        // Both states are read before the controller is told, since its answer may change the page
        // and move the bar.
        const bool fixed = bar->maximum() == 0;
        const bool atEnd = (deltaY > 0 && bar->value() == bar->maximum()) || (deltaY < 0 && bar->value() == 0);
        m_controller.onBodyWheel(deltaY, fixed, atEnd);
        // Accepted so that an outer scroll area does not move on the same turn of the wheel. In
        // the middle of the list the base class scrolls as usual.
        if (fixed || atEnd) {
            event->accept();
            return;
        }
    }
    QAbstractScrollArea::wheelEvent(event);
}

void TableBody::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new width can wrap a detail differently, so heights are worked out again before the
    // children are placed.
    updateScrollRange();
    placeChildren();
}

void TableBody::scrollContentsBy(int, int)
{
    // The children do not move with the content by themselves; each is set to its row's place for
    // the new scroll value.
    placeChildren();
    viewport()->update();
}

QString TableBody::actionTooltip(std::size_t filteredPosition) const
{
    // The position is checked against the filtered count, as filteredRow is given no place past
    // the end.
    if (!m_options.actionTooltip || !m_options.actionColumn || filteredPosition >= m_controller.filteredCount())
        return {};
    return m_controller.filteredRow(filteredPosition).actionTooltip;
}

bool TableBody::viewportEvent(QEvent *event)
{
    // An opened row's detail that changed its content (a switch inside it)
    // asks for a new size: the rows under it move by what it grew or shrank.
    if (event->type() == QEvent::LayoutRequest && !m_details.empty()) {
        updateScrollRange();
        placeChildren();
        viewport()->update();
    }
    if (event->type() == QEvent::Resize && m_options.onRightStrip) {
        // The right edge is the last pixel inside: a width of 800 and a viewport ending at 785
        // leave a strip of 14. It is reported only when it changes.
        const int strip = width() - viewport()->geometry().right() - 1;
        if (strip != m_rightStrip) {
            m_rightStrip = strip;
            m_options.onRightStrip(strip);
        }
    }
    if (event->type() == QEvent::ToolTip && m_options.actionTooltip && m_options.actionColumn) {
        auto *help = static_cast<QHelpEvent *>(event);
        const auto position = rowAt(help->pos());
        const ColumnLayout cols = columns();
        if (position && !cols.leaves.empty()) {
            const ColumnSpan &action = cols.leaves.front();
            const QString tip = actionTooltip(*position);
            if (help->pos().x() >= action.x && help->pos().x() < action.x + action.width && !tip.isEmpty()) {
                QToolTip::showText(help->globalPos(), tip, viewport());
                return true;
            }
        }
        // Away from the action column, or without a text, a tip still on screen is hidden and the
        // event ends here.
        QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace vw
