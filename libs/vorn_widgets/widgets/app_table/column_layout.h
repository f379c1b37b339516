#pragma once

#include "vorn_widgets/widgets/app_table/table_model.h"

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

// Lays the tree over [x, x + width): siblings side by side with gaps of 16, a
// fixed column at its width, a flexible one taking its share of the free
// width. Rows and header use the same spans, so cells stand under their
// headers. Gives every node, parents before children; leaves in order.
struct ColumnLayout {
    std::vector<ColumnSpan> nodes;
    std::vector<ColumnSpan> leaves;
};
ColumnLayout layoutColumns(const TableColumn &root, double x, double width);

inline constexpr double kColumnGap = 16;

} // namespace vw
