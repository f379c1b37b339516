/*
 * Lays out and paints the titles above a table's columns, nested groups included, and turns
 * presses and tooltips on them into handler calls and full titles. The layout is not kept:
 * painting, hit tests and size hints each compute it anew from the column tree, measuring titles
 * through tableTitleWidth. Group titles stand in bands from the top down, while the titles of leaf
 * columns share the bottom line. The tree is held by pointer, so it must stay alive until setRoot
 * gives another.
 */
#include "vorn_widgets/widgets/app_table/table_header.h"

#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/theme/app_theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>

#include <cmath>
#include <QPainter>

namespace vw {

namespace {
// Counted in titleHeight and taken off again for the rectangle the text is drawn in.
constexpr int kTitleGap = 5;
constexpr int kGroupLine = 2;
// Between a title and its icon; the icon is painted at twice its size around its place.
constexpr int kSuffixGap = 6;

// An icon alone counts as a title; an empty label without one does not, and such a group takes no
// band of its own.
bool hasTitle(const TableColumn &c)
{
    return (c.label && !c.label->isEmpty()) || c.suffixIcon != Icon::None;
}

// The width a column's label has in a title of this width: the suffix icon
// and its gap stand after it.
int labelRoom(const TableColumn &c, double width, const TextStyle &style)
{
    // With a 14 pixel icon a title 100 wide leaves 100 - (14 + 6) = 80 for the label; one 15 wide
    // leaves 0, not a negative width.
    const qreal icon = c.suffixIcon != Icon::None ? style.pixelSize : 0;
    return int(std::max<qreal>(0, width - (icon > 0 ? icon + kSuffixGap : 0)));
}
} // namespace

TableHeader::TableHeader(const TableColumn *root, QMargins padding, QWidget *parent)
    : QWidget(parent), m_root(root), m_padding(padding)
{
    // Fixed vertically, so the height is the one sizeHint gives; a change that affects it must
    // call updateGeometry.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followThemeAndLanguage(this, [this] {
        updateGeometry();
        update();
    });
}

void TableHeader::setRoot(const TableColumn *root)
{
    // Must not be null, as every layout dereferences it. The new tree may nest deeper, hence the
    // new geometry as well as the repaint.
    m_root = root;
    updateGeometry();
    update();
}

int TableHeader::titleHeight() const
{
    return QFontMetrics(theme().theme().labelLarge.font()).height() + kTitleGap;
}

namespace {

// The widths of the titles in the header font, measured once: a table lays
// its columns out many times while it opens and at every resize, and each
// measure shapes the text again. Kept for one font (a theme may change it)
// and forgotten when the fonts of the program change.
qreal titleLabelWidth(const TextStyle &style, const QString &label)
{
    struct Widths {
        QFont font;
        QHash<QString, qreal> byLabel;
    };
    // Shared by all headers and without a lock, so titles must be measured on one thread.
    static Widths cache;
    // A static initialiser runs once, so the first call makes the connection and later calls do
    // not add another.
    static const bool forgetOnFontChange = [] {
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [] { cache.byLabel.clear(); });
        return true;
    }();
    (void)forgetOnFontChange;
    const QFont font = style.font();
    if (cache.font != font) {
        cache.byLabel.clear();
        cache.font = font;
    }
    const auto known = cache.byLabel.constFind(label);
    if (known != cache.byLabel.constEnd())
        return *known;
    const qreal width = QFontMetricsF(font).horizontalAdvance(label);
    cache.byLabel.insert(label, width);
    return width;
}

} // namespace

double tableTitleWidth(const TableColumn &column)
{
    // Before the theme is initialised there is no font to measure with, so a title counts as 0
    // wide.
    if (!hasTitle(column) || !NorvTheme::instance().isInitialized())
        return 0;
    const TextStyle &style = theme().theme().labelLarge;
    // The extra pixel leaves slack for the whole-pixel metrics that cut the title in shownTitle. A
    // label of 41.3 with a 14 pixel icon gives 42.3 + 20 = 62.3, rounded up to 63, and labelRoom
    // then leaves 43.
    double w = 0;
    if (column.label && !column.label->isEmpty())
        w += titleLabelWidth(style, *column.label) + 1;
    if (column.suffixIcon != Icon::None)
        w += style.pixelSize + kSuffixGap;
    return std::ceil(w);
}

void TableHeader::setRightStrip(int width)
{
    m_rightStrip = std::max(0, width);
    // The strip is part of the minimum width only while titles are kept whole; otherwise a repaint
    // is enough.
    if (m_keepTitlesWhole)
        updateGeometry();
    update();
}

void TableHeader::setKeepTitlesWhole(bool keep)
{
    m_keepTitlesWhole = keep;
    updateGeometry();
}

QSize TableHeader::minimumSizeHint() const
{
    // A minimum of 0 lets the header shrink and cut its titles.
    return QSize(m_keepTitlesWhole ? minimumContentWidth() : 0, sizeHint().height());
}

ColumnLayout TableHeader::layout() const
{
    const int right = m_padding.right() + m_rightStrip;
    // With side paddings of 10, a strip of 14 and a header 500 wide, the columns share 500 - 10 -
    // 24 = 466.
    return layoutColumns(*m_root, m_padding.left(), std::max(0, width() - m_padding.left() - right), tableTitleWidth);
}

int TableHeader::minimumContentWidth() const
{
    return m_padding.left() + m_padding.right() + m_rightStrip
           + int(std::ceil(minimumColumnWidth(*m_root, tableTitleWidth)));
}

// The top of a node's own band: below every titled group above it.
int TableHeader::bandTop(const ColumnSpan &span, const ColumnLayout &layout) const
{
    int top = m_padding.top();
    for (const ColumnSpan &n : layout.nodes) {
        // A group is above the span if it is less deep and covers it horizontally; the half pixel
        // absorbs rounding in the fractional widths. With a font 16 high each titled group adds 21
        // + 2 = 23.
        if (n.depth < span.depth && !n.column->isLeaf() && hasTitle(*n.column) && n.x <= span.x + 0.5
            && n.x + n.width >= span.x + span.width - 0.5)
            top += titleHeight() + kGroupLine;
    }
    return top;
}

QSize TableHeader::sizeHint() const
{
    // Only the nesting matters here, so any ample width will do. For paddings of 10, a font 16
    // high and one titled group over a leaf, the height is 10 + 23 + 21 + 10 = 64.
    const ColumnLayout l = layoutColumns(*m_root, 0, 1000, tableTitleWidth);
    int deepest = 0;
    for (const ColumnSpan &leaf : l.leaves)
        deepest = std::max(deepest, bandTop(leaf, l) - m_padding.top());
    return QSize(200, m_padding.top() + deepest + titleHeight() + m_padding.bottom());
}

QString TableHeader::cutTitleAt(QPoint at) const
{
    const int th = titleHeight();
    const int bottom = height() - m_padding.bottom();
    const ColumnLayout l = layout();
    for (const ColumnSpan &n : l.nodes) {
        const TableColumn &c = *n.column;
        if (!hasTitle(c) || !c.label)
            continue;
        // Must match the place paintEvent gives the title, or the tooltip would answer beside it.
        const int titleTop = c.isLeaf() ? bottom - th : bandTop(n, l);
        const QRectF titleRect(n.x, titleTop, n.width, th - kTitleGap);
        if (!titleRect.contains(at))
            continue;
        // Only a title that was really cut gets a tooltip; one shown whole returns an empty
        // string.
        return shownTitle(n) != *c.label ? *c.label : QString();
    }
    return {};
}

QString TableHeader::shownTitle(const ColumnSpan &span) const
{
    const TableColumn &c = *span.column;
    if (!c.label)
        return {};
    const TextStyle style = theme().theme().labelLarge;
    return QFontMetrics(style.font()).elidedText(*c.label, Qt::ElideRight, labelRoom(c, span.width, style));
}

bool TableHeader::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString title = cutTitleAt(help->pos());
        if (title.isEmpty()) {
            QToolTip::hideText();
            // Ignored although true is returned, so that Qt offers the tooltip event to the parent
            // widget.
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), title, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void TableHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppThemeI &t = theme();
    const TextStyle style = t.theme().labelLarge;
    const QFont font = style.font();
    const QFontMetrics fm(font);
    const int th = titleHeight();
    const int bottom = height() - m_padding.bottom();
    const ColumnLayout l = layout();
    p.setFont(font);
    for (const ColumnSpan &n : l.nodes) {
        const TableColumn &c = *n.column;
        const int top = bandTop(n, l);
        // Lines between the children of a group.
        if (!c.isLeaf() && c.children->size() > 1) {
            const int childTop = top + (hasTitle(c) ? th + kGroupLine : 0);
            p.setPen(QPen(t.tableDividerColor(), 1));
            for (const ColumnSpan &child : l.nodes) {
                // Direct children only, and not the first, which starts at the group's own left
                // edge; each line stands in the middle of the gap before its child.
                if (child.depth == n.depth + 1 && child.x > n.x + 0.5 && child.x <= n.x + n.width) {
                    const double lineX = child.x - kColumnGap / 2.0;
                    p.drawLine(QPointF(lineX, childTop + 2), QPointF(lineX, bottom - 2));
                }
            }
        }
        if (!hasTitle(c))
            continue;
        // Leaf titles sit on the bottom line however deep they are, so a plain column lines up
        // with those inside groups.
        const int titleTop = c.isLeaf() ? bottom - th : top;
        QRectF titleRect(n.x, titleTop, n.width, th - kTitleGap);
        p.setPen(style.color);
        // The icon follows the label, so that it reads as this column's (a
        // sort arrow at the far edge would stand beside the next title).
        const qreal iconSize = c.suffixIcon != Icon::None ? style.pixelSize : 0;
        qreal labelWidth = 0;
        if (c.label) {
            const int room = labelRoom(c, titleRect.width(), style);
            const QString text = shownTitle(n);
            // Capped because even the ellipsis may be wider than a very narrow room, and the icon
            // is placed from this width.
            labelWidth = std::min<qreal>(fm.horizontalAdvance(text), room);
            p.drawText(QRectF(titleRect.left(), titleRect.top(), room, titleRect.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        if (iconSize > 0) {
            // A title with only an icon starts at the left edge, without the gap.
            const qreal left = titleRect.left() + labelWidth + (labelWidth > 0 ? kSuffixGap : 0);
            const QRectF icon(left, titleRect.center().y() - iconSize / 2, iconSize, iconSize);
            // Drawn at twice its size around its place.
            paintIcon(p, c.suffixIcon, icon.adjusted(-iconSize / 2, -iconSize / 2, iconSize / 2, iconSize / 2),
                      style.color);
        }
        if (!c.isLeaf()) {
            // For a title height of 21 the line covers 18 to 20 below the band's top, and the
            // children's band begins at 23.
            p.fillRect(QRectF(n.x, top + th - kTitleGap + 2, n.width, kGroupLine), t.tableDividerColor());
        }
    }
}

void TableHeader::mousePressEvent(QMouseEvent *event)
{
    const bool secondary = event->button() == Qt::RightButton;
    if (!secondary && event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    const ColumnLayout l = layout();
    const ColumnSpan *hit = nullptr;
    for (const ColumnSpan &n : l.nodes) {
        const bool inside = at.x() >= n.x && at.x() < n.x + n.width;
        const bool handles = secondary ? bool(n.column->onSecondaryTap) : bool(n.column->onTap);
        // Only the horizontal position counts, and the deepest column with a handler wins. A press
        // over a leaf without one goes to the nearest group above that has one.
        if (inside && handles && (!hit || n.depth > hit->depth))
            hit = &n;
    }
    if (!hit)
        return;
    // Copied first: the handler may rebuild the tree this header draws.
    const std::function<void()> action = secondary ? hit->column->onSecondaryTap : hit->column->onTap;
    action();
}

} // namespace vw
