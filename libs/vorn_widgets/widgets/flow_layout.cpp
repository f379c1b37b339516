/*
 * Places items from left to right and starts a new line when the next one does not fit. arrange()
 * does the work for both of Qt's questions: heightForWidth() runs it without moving anything to
 * learn the height, and setGeometry() runs it to place the items. Sharing one pass keeps the
 * promised height equal to the one used.
 */
#include "vorn_widgets/widgets/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace vw {

FlowLayout::FlowLayout(QWidget *parent, int hSpacing, int vSpacing) : QLayout(parent), m_h(hSpacing), m_v(vSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items but not their widgets, which belong to their parent widget.
    for (QLayoutItem *item : m_items)
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.push_back(item);
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[std::size_t(index)] : nullptr;
}

// Ownership of the item passes to the caller, who has to delete it.
QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem *item = m_items[std::size_t(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

void FlowLayout::clearAll()
{
    while (QLayoutItem *item = takeAt(0)) {
        // The widget is read before its item is deleted, and deleteLater() allows clearing from a
        // handler of that same widget.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // Lines can wrap down to one item each, so the widest single item sets the minimum width.
    for (QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (QLayoutItem *item : m_items) {
        const QSize s = item->sizeHint();
        // The wish is everything on one line: widths 50 and 30 with a gap of 6 give 86.
        width += s.width() + (width > 0 ? m_h : 0);
        height = std::max(height, s.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int y = area.y();
    // Items of one line are centred on it.
    std::vector<std::pair<QLayoutItem *, QSize>> line;
    int x = area.x();
    int lineHeight = 0;
    // A line is placed only once it is complete, because centring needs the height of its tallest
    // item.
    const auto flush = [&] {
        if (apply) {
            int lx = area.x();
            for (const auto &[item, size] : line) {
                item->setGeometry(QRect(QPoint(lx, y + (lineHeight - size.height()) / 2), size));
                lx += size.width() + m_h;
            }
        }
        line.clear();
    };
    for (QLayoutItem *item : m_items) {
        // isHidden() is true only for widgets hidden on purpose, so those in a window not yet
        // shown still count.
        if (item->widget() && item->widget()->isHidden())
            continue;
        // An item wider than the line is given the line (never less than its
        // minimum): left at its wish it would run past the edge and be cut.
        QSize s = item->sizeHint();
        const int room = std::max(area.width(), item->minimumSize().width());
        if (s.width() > room) {
            s.setWidth(room);
            // Narrowing may wrap the item's own content, which makes it taller.
            if (item->hasHeightForWidth())
                s.setHeight(item->heightForWidth(room));
        }
        // QRect's right() is one less than the true edge, hence the + 1. In a width of 100 with a
        // gap of 6, items of 50 and 44 share a line, and 50 and 45 do not. The first test keeps an
        // overwide item from leaving an empty line before it.
        if (x > area.x() && x + s.width() > area.right() + 1) {
            flush();
            x = area.x();
            y += lineHeight + m_v;
            lineHeight = 0;
        }
        line.emplace_back(item, s);
        x += s.width() + m_h;
        lineHeight = std::max(lineHeight, s.height());
    }
    flush();
    return y + lineHeight - rect.y() + m.bottom();
}

} // namespace vw
