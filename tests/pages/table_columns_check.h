#pragma once
// A table in a small window: every column can be scrolled into view and shows
// its title whole.

#include "vorn_widgets/widgets/app_table/app_table.h"
#include "vorn_widgets/widgets/app_table/column_layout.h"
#include "vorn_widgets/widgets/app_table/table_header.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

namespace vm::test {

// Each titled column (groups too) stands within the part of the table its
// sideways scrolling reaches, with a width of its own and its title drawn
// whole; `titles` are the leaf titles that must be among them.
inline void expectEveryColumnReachableWithItsTitleWhole(vw::AppTable &table, const QStringList &titles)
{
    vw::TableHeader *header = table.header();
    ASSERT_TRUE(header);
    // How far to the right the table lets the weigher see, in the header's own places.
    int reach = header->width();
    if (auto *scroll = table.findChild<QScrollArea *>(QStringLiteral("vw.tableHorizontalScroll")))
        reach = scroll->horizontalScrollBar()->maximum() + scroll->viewport()->width() - header->mapTo(scroll->widget(), QPoint(0, 0)).x();
    else
        reach = std::min(reach, table.width() - header->x());
    QStringList seen;
    for (const vw::ColumnSpan &span : header->layout().nodes) {
        if (!span.column->label || span.column->label->trimmed().isEmpty())
            continue;
        const QString title = *span.column->label;
        seen << title.trimmed();
        EXPECT_GT(span.width, 0) << title.toStdString() << " is squeezed to nothing";
        EXPECT_LE(span.x + span.width, double(reach) + 0.5) << title.toStdString() << " cannot be reached";
        EXPECT_EQ(header->shownTitle(span), title) << "the title is cut";
    }
    for (const QString &title : titles)
        EXPECT_TRUE(seen.contains(title)) << title.toStdString() << " is not among " << seen.join(u'|').toStdString();
}

} // namespace vm::test
