#pragma once

#include "vorn_widgets/widgets/app_table/table_model.h"

#include <functional>
#include <vector>

namespace vw {

// Where a column of the tree stands across the table: its span and depth.
struct ColumnSpan {
    const TableColumn *column = nullptr;
    double x = 0;
    double width = 0;
    int depth = 0;
    int firstLeaf = 0;
};

// How wide a column's own title is drawn (zero: no title).
using TitleWidth = std::function<double(const TableColumn &)>;

// Lays the tree over [x, x + width): siblings side by side with gaps of 16, a
// fixed column at its width (or its title's, where that is wider), a flexible
// one taking its share of the free width. Given the titles' widths, a flexible column whose share is narrower
// than its titles keeps their width, while the titles of all its siblings fit,
// and the others share the rest: a narrow table (a side column) still shows
// its headers whole. Rows and header use the same spans, so cells stand under
// their headers. Gives every node, parents before children; leaves in order.
struct ColumnLayout {
    std::vector<ColumnSpan> nodes;
    std::vector<ColumnSpan> leaves;
};
ColumnLayout layoutColumns(const TableColumn &root, double x, double width, const TitleWidth &titleWidth = {});

// The least width in which the column's title and those of all columns below it fit.
double minimumColumnWidth(const TableColumn &column, const TitleWidth &titleWidth);

inline constexpr double kColumnGap = 16;

} // namespace vw
