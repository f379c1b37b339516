#include "vorn_widgets/widgets/app_table/column_layout.h"

namespace vw {

namespace {

void place(const TableColumn &column, double x, double width, int depth, int &leaf, ColumnLayout &out)
{
    out.nodes.push_back({&column, x, width, depth, leaf});
    if (column.isLeaf()) {
        out.leaves.push_back({&column, x, width, depth, leaf});
        ++leaf;
        return;
    }
    const std::vector<TableColumn> &children = *column.children;
    if (children.empty())
        return;
    double fixed = 0;
    int flexTotal = 0;
    for (const TableColumn &c : children) {
        if (c.isExpanded)
            flexTotal += std::max(0, c.flex);
        else
            fixed += c.width;
    }
    const double gaps = kColumnGap * double(children.size() - 1);
    const double free = std::max(0.0, width - fixed - gaps);
    double cursor = x;
    for (const TableColumn &c : children) {
        const double w = c.isExpanded ? (flexTotal > 0 ? free * std::max(0, c.flex) / flexTotal : 0) : c.width;
        place(c, cursor, w, depth + 1, leaf, out);
        cursor += w + kColumnGap;
    }
}

} // namespace

ColumnLayout layoutColumns(const TableColumn &root, double x, double width)
{
    ColumnLayout out;
    int leaf = 0;
    place(root, x, width, 0, leaf, out);
    return out;
}

} // namespace vw
