#pragma once

#include "print/layout/draw_list.h"
#include "print/layout/geometry.h"
#include "print/layout/node.h"

#include <QByteArray>
#include <QSizeF>

#include <vector>

namespace vm::pdf {

inline constexpr QSizeF kA4Portrait{595.28, 841.89};
inline constexpr QSizeF kA4Landscape{841.89, 595.28};

// One page: its size in points (as printed: a landscape page is wider than
// tall), its margins and its content, laid out from the top left corner of
// the area inside the margins and as wide as that area.
struct PdfPage {
    QSizeF size = kA4Portrait;
    Insets margins = Insets::all(15);
    NodePtr content;
};

struct LaidPage {
    QSizeF size;
    QRectF contentArea;
    DrawList drawing;
};

// Lays a page out and checks that it fits: the content no taller than the
// area inside the margins and every line of text inside that area. Throws
// PrintError naming the first text that runs past a margin.
LaidPage layoutPage(const PdfPage &page);

// The PDF file of the pages, one PDF page each, fonts embedded. Throws
// PrintError when there are no pages or the writer fails.
QByteArray writePdf(const std::vector<LaidPage> &pages, const QString &title);

// Both steps: every page is laid out and checked before anything is drawn.
QByteArray renderPdf(const std::vector<PdfPage> &pages, const QString &title);

} // namespace vm::pdf
