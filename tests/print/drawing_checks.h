#pragma once
// Checks of a laid-out page's drawing list for what a PDF reader cannot
// tell: whether a cell's clip cuts a text or a rule. The list is what the
// PDF writer paints, op for op, so a clip that cuts here cuts on paper.

#include "print/layout/pdf_document.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vm::test {

struct ClippedOps {
    QStringList texts;   // "text: visible part of its box"
    QStringList rules;   // "x1,y1-x2,y2 width w: visible v"
};

// Calls `visit(op, clip)` with each op that paints and the clip in force
// there (none: nothing clips it).
template <typename Visit>
void forEachPaintedOp(const pdf::DrawList &drawing, Visit visit)
{
    std::vector<std::optional<QRectF>> stack{std::nullopt};   // nullopt: no clip
    for (const pdf::DrawOp &op : drawing.ops) {
        if (const auto *c = std::get_if<pdf::ClipOp>(&op)) {
            if (c->push)
                stack.push_back(stack.back() ? stack.back()->intersected(*c->push) : *c->push);
            else if (stack.size() > 1)
                stack.pop_back();
        } else {
            visit(op, stack.back());
        }
    }
}

// The ink of a text: only the advance width counts across; up and down the
// glyphs keep to the ascent and descent, not the whole line height.
inline QRectF inkOf(const pdf::TextOp &t)
{
    return QRectF(t.bounds.left(), t.baseline.y() - t.size * 0.7, t.bounds.width(), t.size * 0.9);
}

struct SeenText {
    QString text;
    QRectF ink;    // where the text is painted
    QRectF seen;   // the part of it its clip lets through
};

// Every text of the drawing with what of it shows on paper.
inline std::vector<SeenText> seenTexts(const pdf::DrawList &drawing)
{
    std::vector<SeenText> out;
    forEachPaintedOp(drawing, [&](const pdf::DrawOp &op, const std::optional<QRectF> &clip) {
        if (const auto *t = std::get_if<pdf::TextOp>(&op)) {
            const QRectF ink = inkOf(*t);
            out.push_back({t->text, ink, clip ? clip->intersected(ink) : ink});
        }
    });
    return out;
}

// The texts whose box, and the rules whose width, a clip cuts.
inline ClippedOps clippedOps(const pdf::DrawList &drawing)
{
    constexpr double kSlack = 0.01;
    ClippedOps out;
    forEachPaintedOp(drawing, [&](const pdf::DrawOp &op, const std::optional<QRectF> &clip) {
        if (!clip)
            return;
        if (const auto *t = std::get_if<pdf::TextOp>(&op)) {
            const QRectF ink = inkOf(*t);
            const QRectF seen = clip->intersected(ink);
            if (seen.width() < ink.width() - kSlack || seen.height() < ink.height() - kSlack)
                out.texts.append(QStringLiteral("%1: %2 of %3 pt wide")
                                     .arg(t->text)
                                     .arg(seen.width(), 0, 'f', 2)
                                     .arg(ink.width(), 0, 'f', 2));
        } else if (const auto *l = std::get_if<pdf::LineOp>(&op)) {
            const bool horizontal = qAbs(l->from.y() - l->to.y()) < 1e-6;
            const QRectF band = horizontal ? QRectF(QPointF(qMin(l->from.x(), l->to.x()), l->from.y() - l->width / 2),
                                                    QPointF(qMax(l->from.x(), l->to.x()), l->from.y() + l->width / 2))
                                           : QRectF(QPointF(l->from.x() - l->width / 2, qMin(l->from.y(), l->to.y())),
                                                    QPointF(l->from.x() + l->width / 2, qMax(l->from.y(), l->to.y())));
            const QRectF seen = clip->intersected(band);
            const double across = seen.isValid() ? (horizontal ? seen.height() : seen.width()) : 0;
            if (across < l->width - kSlack)
                out.rules.append(QStringLiteral("%1,%2-%3,%4 width %5: %6 visible")
                                     .arg(l->from.x(), 0, 'f', 2)
                                     .arg(l->from.y(), 0, 'f', 2)
                                     .arg(l->to.x(), 0, 'f', 2)
                                     .arg(l->to.y(), 0, 'f', 2)
                                     .arg(l->width)
                                     .arg(across, 0, 'f', 2));
        }
    });
    return out;
}

// Lays every page out and expects no clipped text and no clipped rule.
inline void expectNothingClipped(const std::vector<pdf::PdfPage> &pages)
{
    for (size_t i = 0; i < pages.size(); ++i) {
        const ClippedOps cut = clippedOps(pdf::layoutPage(pages[i]).drawing);
        EXPECT_TRUE(cut.texts.isEmpty()) << "page " << i + 1 << ": " << cut.texts.join(u'\n').toStdString();
        EXPECT_TRUE(cut.rules.isEmpty()) << "page " << i + 1 << ": " << cut.rules.join(u'\n').toStdString();
    }
}

} // namespace vm::test
