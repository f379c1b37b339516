/*
 * Gives each column of a header tree its place and width, working down from the root. At each
 * group the fixed children and the gaps are taken off first, then the flexible children share the
 * rest by flex, with their least widths respected while these fit. The result holds pointers into
 * the given tree, so the tree must outlive it and stay unmoved.
 */
#include "vorn_widgets/widgets/app_table/column_layout.h"

#include <algorithm>

namespace vw {

namespace {

// A fixed column keeps its width unless its title needs more: a column of
// one-sign cells (a posting mark) still reads by its title, never cut.
double fixedWidth(const TableColumn &column, const TitleWidth &titleWidth)
{
    return std::max(column.width, titleWidth ? titleWidth(column) : 0.0);
}

void place(const TableColumn &column, double x, double width, int depth, int &leaf, ColumnLayout &out,
           const TitleWidth &titleWidth)
{
    // A group is listed before its children, with the index of the first leaf below it.
    out.nodes.push_back({&column, x, width, depth, leaf});
    if (column.isLeaf()) {
        out.leaves.push_back({&column, x, width, depth, leaf});
        ++leaf;
        return;
    }
    const std::vector<TableColumn> &children = *column.children;
    // An empty group takes no leaf index; leaving here also keeps size() - 1 below from wrapping.
    if (children.empty())
        return;
    double fixed = 0;
    int flexTotal = 0;
    for (const TableColumn &c : children) {
        if (c.isExpanded)
            flexTotal += std::max(0, c.flex);
        else
            fixed += fixedWidth(c, titleWidth);
    }
    const double gaps = kColumnGap * double(children.size() - 1);
    // Fixed children keep their widths even when they overrun the group; the flexible ones are
    // then left with 0.
    const double free = std::max(0.0, width - fixed - gaps);

    // Flexible children narrower than their titles keep the titles' width and
    // leave the share; the rest divide what remains by flex. Only while all
    // the titles fit: otherwise every child takes its plain share.
    std::vector<std::optional<double>> kept(children.size());
    double left = free;
    int flexLeft = flexTotal;
    {
        std::vector<double> least(children.size(), 0);
        double leastTotal = 0;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i].isExpanded) {
                least[i] = minimumColumnWidth(children[i], titleWidth);
                leastTotal += least[i];
            }
        }
        // Repeated because keeping one child shrinks the others' share. With 300 free, equal flex
        // and least widths 80, 200 and 20, the first pass keeps only the 200; the share drops to
        // 50, so the second pass keeps the 80 and the last child gets 20. It ends since each
        // repeat needs a newly kept child.
        for (bool changed = leastTotal <= free; changed;) {
            changed = false;
            for (std::size_t i = 0; i < children.size(); ++i) {
                const TableColumn &c = children[i];
                if (!c.isExpanded || kept[i])
                    continue;
                const double share = flexLeft > 0 ? left * std::max(0, c.flex) / flexLeft : 0;
                if (share < least[i]) {
                    kept[i] = least[i];
                    left -= least[i];
                    flexLeft -= std::max(0, c.flex);
                    changed = true;
                }
            }
        }
    }
    double cursor = x;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const TableColumn &c = children[i];
        double w = fixedWidth(c, titleWidth);
        if (c.isExpanded)
            w = kept[i] ? *kept[i] : (flexLeft > 0 ? left * std::max(0, c.flex) / flexLeft : 0);
        place(c, cursor, w, depth + 1, leaf, out, titleWidth);
        cursor += w + kColumnGap;
    }
}

} // namespace

// A flexible group needs room for its own title and for its children side by side with gaps,
// whichever is wider.
double minimumColumnWidth(const TableColumn &column, const TitleWidth &titleWidth)
{
    if (!column.isExpanded)
        return fixedWidth(column, titleWidth);
    double own = std::max(titleWidth ? titleWidth(column) : 0.0, column.minWidth);
    if (column.isLeaf() || column.children->empty())
        return own;
    double children = kColumnGap * double(column.children->size() - 1);
    for (const TableColumn &c : *column.children)
        children += minimumColumnWidth(c, titleWidth);
    return std::max(own, children);
}

ColumnLayout layoutColumns(const TableColumn &root, double x, double width, const TitleWidth &titleWidth)
{
    ColumnLayout out;
    int leaf = 0;
    place(root, x, width, 0, leaf, out, titleWidth);
    return out;
}

} // namespace vw
