#pragma once

#include "vorn_widgets/widgets/app_table/column_layout.h"

#include <QMargins>
#include <QWidget>

namespace vw {

// The header of the column tree: group titles over their children with a
// line under them, leaf titles along the bottom, vertical lines between
// neighbours. A tap goes to the innermost column with a handler of its kind.
class TableHeader final : public QWidget {
public:
    TableHeader(const TableColumn *root, QMargins padding, QWidget *parent = nullptr);

    void setRoot(const TableColumn *root);
    // The strip right of the rows (the body's scroll bar): titles stand over
    // the cells only when the header leaves it free.
    void setRightStrip(int width);
    QSize sizeHint() const override;
    // Narrow as the table likes, unless it keeps its titles whole.
    QSize minimumSizeHint() const override;
    // A table that stands in a narrow place (a side column) asks its place for
    // the width its titles need instead of cutting them.
    void setKeepTitlesWhole(bool keep);
    // The span of a leaf, for tests and for lining up.
    ColumnLayout layout() const;
    // The least width in which every title shows whole (padding included).
    int minimumContentWidth() const;
    // The whole title of the column whose title is cut at this point (its
    // tooltip); empty where the title shows whole or there is none.
    QString cutTitleAt(QPoint at) const;
    // A column's label as the header draws it in its span (cut with an
    // ellipsis where it has not the room); empty without a label.
    QString shownTitle(const ColumnSpan &span) const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int titleHeight() const;
    int bandTop(const ColumnSpan &span, const ColumnLayout &layout) const;

    const TableColumn *m_root;
    QMargins m_padding;
    int m_rightStrip = 0;
    bool m_keepTitlesWhole = false;
};

// A column's title as the header draws it: its label in the header font and
// its suffix icon. Zero before a theme is set. Header and rows lay their
// columns out with it, so that cells stay under their titles.
double tableTitleWidth(const TableColumn &column);

} // namespace vw
