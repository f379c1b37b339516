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
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }
    // The span of a leaf, for tests and for lining up.
    ColumnLayout layout() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int titleHeight() const;
    int bandTop(const ColumnSpan &span, const ColumnLayout &layout) const;

    const TableColumn *m_root;
    QMargins m_padding;
};

} // namespace vw
