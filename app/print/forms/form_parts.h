#pragma once
// Building blocks the statutory forms share: rows of cells that divide their
// width by weight, underlined boxes, ruled boxes and vertical gaps.

#include "print/layout/node.h"
#include "print/layout/pdf_document.h"

#include <functional>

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
inline pdf::NodePtr underlined(pdf::NodePtr cell)
{
    return pdf::box({.child = std::move(cell), .border = pdf::Borders::under()});
}

// A ruled table of equal columns, one row.
inline pdf::NodePtr ruledRow(pdf::Nodes cells)
{
    std::vector<pdf::ColumnWidth> columns(cells.size(), pdf::ColumnWidth::weight(1));
    return pdf::table({.columns = std::move(columns), .rows = {{std::move(cells)}}, .border = pdf::TableBorder::all()});
}

// Labels beside a ruled column of codes, each label level with its code;
// the labels may run left past their column. Weights share the row.
inline pdf::NodePtr labelledCodes(const std::vector<std::pair<pdf::NodePtr, pdf::NodePtr>> &lines, double labelWeight,
                                  double codeWeight, double rest = 0)
{
    std::vector<pdf::TableRow> labels, codes;
    for (const auto &[label, code] : lines) {
        labels.push_back({{label}});
        codes.push_back({{code}});
    }
    return line({part(labelWeight, pdf::table({.rows = std::move(labels), .clip = false})),
                 part(codeWeight, pdf::table({.rows = std::move(codes), .border = pdf::TableBorder::all()})),
                 space(rest)},
                pdf::CrossAlign::start);
}

// Rows dealt to pages: at most `first` on the first page and `other` on
// each later one. Gives the [begin, end) index range of every page; no rows
// give no pages.
inline std::vector<std::pair<qsizetype, qsizetype>> pageRanges(qsizetype rows, qsizetype first, qsizetype other)
{
    std::vector<std::pair<qsizetype, qsizetype>> pages;
    for (qsizetype begin = 0; begin < rows;) {
        const qsizetype end = std::min(rows, begin + (pages.empty() ? first : other));
        pages.emplace_back(begin, end);
        begin = end;
    }
    return pages;
}

// The pages of a registry: its rows dealt by the limits, each page's table
// of its rows ([begin, end), `last` on the last page), the header above the
// first page's table and the closing parts below the last page's.
inline std::vector<pdf::PdfPage> registryPages(qsizetype rows, qsizetype first, qsizetype other, QSizeF size,
                                               const std::function<pdf::NodePtr()> &header,
                                               const std::function<pdf::NodePtr(qsizetype, qsizetype, bool)> &table,
                                               const std::function<pdf::Nodes()> &closing = {})
{
    const auto ranges = pageRanges(rows, first, other);
    std::vector<pdf::PdfPage> pages;
    for (size_t p = 0; p < ranges.size(); ++p) {
        const bool last = p + 1 == ranges.size();
        pdf::Nodes items;
        if (p == 0)
            items.push_back(header());
        items.push_back(table(ranges[p].first, ranges[p].second, last));
        if (last && closing)
            for (pdf::NodePtr &n : closing())
                items.push_back(std::move(n));
        pages.push_back({size, pdf::Insets::all(15), stacked(std::move(items))});
    }
    return pages;
}

} // namespace vm::form
