#pragma once
// What a laid-out page draws, in page coordinates, in painting order. The
// layout produces it and the PDF writer paints it; tests read it to check
// positions without a PDF reader.

#include "print/layout/fonts.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vm::pdf {

struct TextOp {
    std::shared_ptr<const PdfFonts> fonts;
    FontFace face = FontFace::regular;
    double size = 0;
    QPointF baseline;   // left end of the baseline
    QString text;       // one line
    QColor colour;
    QRectF bounds;   // advance width by line height
};

struct LineOp {
    QPointF from, to;
    double width = 1;
};

struct FillOp {
    QPainterPath path;
    QColor colour;
};

// Content after a push is clipped to the rectangle until the matching pop.
struct ClipOp {
    std::optional<QRectF> push;   // empty: pop
};

using DrawOp = std::variant<TextOp, LineOp, FillOp, ClipOp>;

struct DrawList {
    std::vector<DrawOp> ops;

    template <typename Op>
    void add(Op op)
    {
        ops.emplace_back(std::in_place_type<Op>, std::move(op));
    }
    // Every text line, in painting order.
    std::vector<const TextOp *> texts() const
    {
        std::vector<const TextOp *> out;
        for (const DrawOp &op : ops)
            if (const auto *t = std::get_if<TextOp>(&op))
                out.push_back(t);
        return out;
    }
};

} // namespace vm::pdf
