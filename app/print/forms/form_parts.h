#pragma once
// Building blocks the statutory forms share: rows of cells that divide their
// width by weight, underlined boxes, ruled boxes and vertical gaps.

#include "print/layout/node.h"

#include <vector>

namespace vm::form {

// A cell of a form row and its share of the row's width; weight 0 keeps the
// cell at its natural width. A part without a node is empty space.
struct Part {
    pdf::NodePtr node;
    double weight = 0;
};
inline Part part(double weight, pdf::NodePtr node) { return {std::move(node), weight}; }
inline Part space(double weight) { return {nullptr, weight}; }

inline pdf::NodePtr line(const std::vector<Part> &parts, pdf::CrossAlign cross = pdf::CrossAlign::center,
                         pdf::MainAlign main = pdf::MainAlign::start)
{
    pdf::Nodes children;
    for (const Part &p : parts) {
        if (p.weight > 0)
            children.push_back(p.node ? pdf::expanded(p.weight, p.node) : pdf::gap(p.weight));
        else if (p.node)
            children.push_back(p.node);
    }
    return pdf::row({.children = std::move(children), .main = main, .cross = cross});
}

// Items one under another, filling the width.
inline pdf::NodePtr stacked(pdf::Nodes items, pdf::CrossAlign cross = pdf::CrossAlign::stretch)
{
    return pdf::column({.children = std::move(items), .cross = cross});
}

inline pdf::NodePtr vgap(double height) { return pdf::sized(std::nullopt, height); }
inline pdf::NodePtr hgap(double width) { return pdf::sized(width, std::nullopt); }

// A place for a value: a cell with a rule under it.
inline pdf::NodePtr underlined(pdf::NodePtr cell) { return pdf::box({.child = std::move(cell), .border = pdf::Borders::under()}); }

// A ruled table of equal columns, one row.
inline pdf::NodePtr ruledRow(pdf::Nodes cells)
{
    std::vector<pdf::ColumnWidth> columns(cells.size(), pdf::ColumnWidth::weight(1));
    return pdf::table({.columns = std::move(columns), .rows = {{std::move(cells)}},
                       .border = pdf::TableBorder::all()});
}

} // namespace vm::form
