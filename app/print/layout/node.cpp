/*
 * Turns a tree of layout nodes into positioned boxes, and those boxes into drawing operations. A
 * parent lays out its children under constraints, reads the sizes that come back and stores an
 * offset for each; painting later walks the finished boxes and adds up those offsets. Intrinsic
 * widths are asked for separately, by tables to size their columns and by boxes whose padding may
 * yield. Layout leaves the nodes unchanged, so a row or column can lay out the same child twice
 * and keep the second box. The classes are private to the file and are created through the
 * functions at its end.
 */
#include "print/layout/node.h"

#include <QTransform>

#include <numeric>

namespace vm::pdf {

namespace {

// Tolerance in points for comparing lengths that were reached by different sums, so that rounding
// does not break a line or miss an edge.
constexpr double kEps = 1e-6;

// A laid-out box made of children at offsets, with an optional fill, rules
// (relative to the box) and per-child clipping.
class Composite final : public LaidOut {
public:
    // Both the offset and the clip are relative to the parent box, not to the child. No clip means
    // the child may draw past the parent.
    struct Child {
        QPointF offset;
        LaidOutPtr box;
        std::optional<QRectF> clip;
    };
    std::vector<Child> children;
    std::optional<QColor> fill;
    std::vector<LineOp> rules;

    // The order sets what covers what: the fill lies below the children and the rules above them,
    // so a child's own fill cannot hide half of a border.
    void paint(DrawList &out, QPointF at) const override
    {
        if (fill) {
            QPainterPath p;
            p.addRect(QRectF(at, size));
            out.add(FillOp{p, *fill});
        }
        for (const Child &c : children) {
            // The clip moves by the parent's position alone, without the child's offset. The empty
            // operation after the child ends it, so that it does not carry over to the next child.
            if (c.clip)
                out.add(ClipOp{c.clip->translated(at)});
            c.box->paint(out, at + c.offset);
            if (c.clip)
                out.add(ClipOp{});
        }
        for (const LineOp &r : rules)
            out.add(LineOp{r.from + at, r.to + at, r.width});
    }

    // Finds how far rules stick out of this box. A rule is centred on its line, so one of width 1
    // on an edge reaches 0.5 past it, while a rule inside the box counts for nothing.
    double ruleReach() const override
    {
        const auto near = [](double a, double b) { return std::abs(a - b) < kEps; };
        double reach = 0;
        for (const LineOp &r : rules) {
            const bool horizontal = near(r.from.y(), r.to.y());
            const double across = horizontal ? r.from.y() : r.from.x();
            const double extent = horizontal ? size.height() : size.width();
            if (near(across, 0) || near(across, extent))
                reach = std::max(reach, r.width / 2);
        }
        for (const Child &c : children) {
            // A nested box passes its reach on only if it touches an edge of this one; a table
            // inset on all four sides adds nothing. Touching one edge is enough to count its whole
            // reach.
            const QRectF box(c.offset, c.box->size);
            if (near(box.left(), 0) || near(box.top(), 0) || near(box.right(), size.width()) ||
                near(box.bottom(), size.height()))
                reach = std::max(reach, c.box->ruleReach());
        }
        return reach;
    }
};

// The clip of a cell: the cell, widened by what the rules on its content's
// edges reach past them, so that no such rule loses half its width.
QRectF cellClip(const QRectF &cell, const LaidOut &content)
{
    // The widening is the same on all sides: content with a reach of 0.5 in a cell of 100 by 20
    // gives a clip of 101 by 21 that starts at -0.5, -0.5.
    const double reach = content.ruleReach();
    return cell.adjusted(-reach, -reach, reach, reach);
}

// Takes up space and draws nothing. It stands in for a null child, so that the layout code has a
// box to measure and place.
class Empty final : public LaidOut {
public:
    explicit Empty(QSizeF s) { size = s; }
    void paint(DrawList &, QPointF) const override {}
};

// Borders take no room in the layout: they run along the edges of the finished size, half inside
// and half outside. A width of zero adds no rule.
void addRules(std::vector<LineOp> &rules, const Borders &b, QSizeF s)
{
    if (b.top > 0)
        rules.push_back({{0, 0}, {s.width(), 0}, b.top});
    if (b.bottom > 0)
        rules.push_back({{0, s.height()}, {s.width(), s.height()}, b.bottom});
    if (b.left > 0)
        rules.push_back({{0, 0}, {0, s.height()}, b.left});
    if (b.right > 0)
        rules.push_back({{s.width(), 0}, {s.width(), s.height()}, b.right});
}

// ---- text ----

struct Line {
    QString text;
    double width = 0;
};

QStringList paragraphsOf(const QString &text)
{
    QString s = text;
    // The pair must go first; replacing lone carriage returns before it would turn each "\r\n"
    // into two breaks. The split keeps empty parts, so an empty text is still one paragraph and a
    // blank line keeps its height.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    return s.split(u'\n');
}

// Fills each line with as many words as fit, adding up word and blank widths instead of measuring
// the joined text, which works because there is no kerning. With a limit of 100, a blank of 3 and
// words of 40, 50 and 30, the first two make 93 and the third would make 126, so it opens a new
// line.
std::vector<Line> wrapParagraph(const QString &para, double maxW, const TextStyle &st)
{
    std::vector<Line> out;
    const double space = st.width(u" ");
    std::optional<Line> open;
    // Blanks in a row give empty words of width 0, so "a  b" is rejoined with both blanks.
    for (const QString &word : para.split(u' ')) {
        const double w = st.width(word);
        if (open && open->width + space + w <= maxW + kEps) {
            open->text += u' ' + word;
            open->width += space + w;
            continue;
        }
        // A word wider than the whole line keeps a line of its own and runs
        // past the edge rather than being cut between letters.
        if (open)
            out.push_back(*open);
        open = Line{word, w};
    }
    // The last line is still open when the loop ends. An empty paragraph comes out as one line of
    // width 0.
    out.push_back(open.value_or(Line{}));
    return out;
}

class TextBox final : public LaidOut {
public:
    TextSetup setup;
    std::vector<Line> lines;
    double lineHeight = 0;

    void paint(DrawList &out, QPointF at) const override
    {
        // Hidden text is laid out like any other and keeps its space; only the drawing is skipped.
        if (!setup.visible)
            return;
        const FontFace face = setup.style.face();
        const double ascent = setup.style.ascent();
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line &l = lines[i];
            // A blank line draws nothing, but its index still counts, so the lines below it stay
            // in place.
            if (l.text.trimmed().isEmpty())
                continue;
            // Each line is aligned by itself. A line wider than the box makes the free space
            // negative: 60 in a box of 50, centred, starts at -5 and overhangs both sides equally.
            const double x = alignOffset(setup.align, size.width() - l.width);
            const double top = double(i) * lineHeight;
            // The text position is on the baseline, one ascent below the top of the line, while
            // the rectangle starts at the top and spans the full line height.
            out.add(TextOp{setup.style.fonts, face, setup.style.size, at + QPointF(x, top + ascent), l.text,
                           setup.style.colour, QRectF(at + QPointF(x, top), QSizeF(l.width, lineHeight))});
        }
    }
};

class TextNode final : public Node {
public:
    explicit TextNode(TextSetup s) : m_setup(std::move(s)), m_paragraphs(paragraphsOf(m_setup.text)) {}

    double intrinsicWidth() const override
    {
        double w = 0;
        // Paragraphs past the line limit can never be shown, so they must not widen the result.
        // The others count at their unwrapped width.
        const qsizetype shown =
            m_setup.maxLines ? qMin<qsizetype>(*m_setup.maxLines, m_paragraphs.size()) : m_paragraphs.size();
        for (qsizetype i = 0; i < shown; ++i)
            w = std::max(w, m_setup.style.width(m_paragraphs.at(i)));
        return w;
    }

    LaidOutPtr layout(const Constraints &c) const override
    {
        auto box = std::make_unique<TextBox>();
        box->setup = m_setup;
        box->lineHeight = m_setup.style.lineHeight();
        for (const QString &p : m_paragraphs) {
            // Without soft wrap or a width limit a paragraph stays on one line, however long it
            // is.
            if (m_setup.softWrap && c.boundedW()) {
                for (Line &l : wrapParagraph(p, c.maxW, m_setup.style))
                    box->lines.push_back(std::move(l));
            } else {
                box->lines.push_back({p, m_setup.style.width(p)});
            }
        }
        // Lines over the limit are dropped without a mark. A negative limit is raised to 0 before
        // the cast, which would otherwise turn it into a huge size.
        if (m_setup.maxLines && qsizetype(box->lines.size()) > *m_setup.maxLines)
            box->lines.resize(size_t(std::max(0, *m_setup.maxLines)));
        double natural = 0;
        for (const Line &l : box->lines)
            natural = std::max(natural, l.width);
        // Under a width limit the text takes the whole width offered, even if it is short, which
        // gives the alignment its room. Without one it is as wide as its longest line.
        box->size = QSizeF(std::max(c.boundedW() ? c.maxW : natural, c.minW),
                           std::max(double(box->lines.size()) * box->lineHeight, c.minH));
        return box;
    }

private:
    // Must be declared before the paragraphs, whose initialiser reads the text from here after the
    // constructor argument has been moved away.
    TextSetup m_setup;
    QStringList m_paragraphs;
};

// ---- boxes ----

class BoxNode final : public Node {
public:
    explicit BoxNode(BoxSetup s) : m_setup(std::move(s)) {}

    double intrinsicWidth() const override
    {
        if (m_setup.width)
            return *m_setup.width;
        return (m_setup.child ? m_setup.child->intrinsicWidth() : 0) + m_setup.padding.horizontal();
    }

    LaidOutPtr layout(const Constraints &outer) const override
    {
        // The box's own width and height replace the parent's range instead of being clamped to
        // it, so a fixed box can be larger than its parent allows.
        Constraints c = outer;
        if (m_setup.width)
            c = c.withTightW(*m_setup.width);
        if (m_setup.height)
            c = c.withTightH(*m_setup.height);
        Insets p = m_setup.padding;
        if (m_setup.paddingYields && m_setup.child && c.boundedW()) {
            // Padding gives way only when that lets the child fit on its natural width. With 100
            // available, padding of 10 on both sides and a child of 90, 10 is lacking, so half the
            // padding is kept: 5 on each side. A child wider than 100 would not fit even without
            // padding, so the padding then stays whole.
            const double natural = m_setup.child->intrinsicWidth();
            const double over = natural - (c.maxW - p.horizontal());
            if (over > kEps && natural <= c.maxW + kEps) {
                const double keep = std::max(0.0, p.horizontal() - over) / std::max(p.horizontal(), kEps);
                p.left *= keep;
                p.right *= keep;
            }
        }
        Constraints inner = c.deflated(p);
        // Without this a tight size would be passed on and the child would fill the box, with
        // nothing left to align. A child that takes all the width it is offered, as text does,
        // still leaves no horizontal room.
        if (m_setup.align)
            inner = inner.loosened();
        auto box = std::make_unique<Composite>();
        LaidOutPtr child = m_setup.child ? m_setup.child->layout(inner) : std::make_unique<Empty>(QSizeF());
        const QSizeF cs = child->size;
        double w = m_setup.width ? *m_setup.width : cs.width() + p.horizontal();
        double h = m_setup.height ? *m_setup.height : cs.height() + p.vertical();
        // An aligned box grows to the limit on each bounded axis, since the child needs space to
        // move in. Other boxes wrap closely around child and padding.
        if (m_setup.align && !m_setup.width && c.boundedW())
            w = std::max(w, c.maxW);
        if (m_setup.align && !m_setup.height && c.boundedH())
            h = std::max(h, c.maxH);
        box->size = QSizeF(std::max(w, c.minW), std::max(h, c.minH));
        QPointF offset(p.left, p.top);
        if (m_setup.align) {
            offset += QPointF(alignOffset(m_setup.align->first, box->size.width() - p.horizontal() - cs.width()),
                              alignOffset(m_setup.align->second, box->size.height() - p.vertical() - cs.height()));
        }
        box->fill = m_setup.fill;
        // The clip asks the child for its reach, so it has to be worked out before the child is
        // moved into the list.
        std::optional<QRectF> clip;
        if (m_setup.clip)
            clip = cellClip(QRectF(QPointF(), box->size), *child);
        box->children.push_back({offset, std::move(child), clip});
        addRules(box->rules, m_setup.border, box->size);
        return box;
    }

private:
    BoxSetup m_setup;
};

// Gives a child a weight that rows and columns read to share out free space. In other parents it
// passes the constraints straight to the child.
class FlexibleNode final : public Node {
public:
    FlexibleNode(double weight, NodePtr child) : m_weight(weight), m_child(std::move(child)) {}
    double intrinsicWidth() const override { return m_child ? m_child->intrinsicWidth() : 0; }
    double flex() const override { return m_weight; }
    LaidOutPtr layout(const Constraints &c) const override
    {
        if (m_child)
            return m_child->layout(c);
        // A gap takes the width offered but only the minimum height. In a row it therefore fills
        // its share without making the row taller; in a column its share arrives as the minimum
        // height.
        return std::make_unique<Empty>(QSizeF(c.boundedW() ? c.maxW : c.minW, c.minH));
    }

private:
    double m_weight;
    NodePtr m_child;
};

// ---- rows and columns ----

class FlexNode final : public Node {
public:
    FlexNode(bool horizontal, FlexSetup s) : m_horizontal(horizontal), m_setup(std::move(s)) {}

    double intrinsicWidth() const override
    {
        double w = 0;
        for (const NodePtr &n : m_setup.children)
            w = m_horizontal ? w + n->intrinsicWidth() : std::max(w, n->intrinsicWidth());
        return w;
    }

    LaidOutPtr layout(const Constraints &c) const override { return m_horizontal ? layoutRow(c) : layoutColumn(c); }

private:
    double totalFlex() const
    {
        double f = 0;
        for (const NodePtr &n : m_setup.children)
            f += n->flex();
        return f;
    }

    // Works in passes: children without weight first, then the weighted ones from what is left,
    // then all again if they are to be stretched to the common height.
    LaidOutPtr layoutRow(const Constraints &c) const
    {
        const auto &kids = m_setup.children;
        std::vector<LaidOutPtr> boxes(kids.size());
        // The width is left open even when the row's is bounded, so text without a weight does not
        // wrap here and can push the row past its limit.
        const Constraints crossLoose{0, kUnbounded, 0, c.maxH};
        double used = 0;
        for (size_t i = 0; i < kids.size(); ++i) {
            // An unbounded row has no free space to share, so weighted children are then laid out
            // at their natural width like the rest.
            if (kids[i]->flex() > 0 && c.boundedW())
                continue;
            boxes[i] = kids[i]->layout(crossLoose);
            used += boxes[i]->size.width();
        }
        const double flexSum = totalFlex();
        const double free = c.boundedW() ? std::max(0.0, c.maxW - used) : 0;
        for (size_t i = 0; i < kids.size(); ++i) {
            if (!boxes[i]) {
                // With a row of 300, 100 already used and weights of 1 and 3, the free 200 is
                // split into 50 and 150. Only children with a positive weight get here, so the
                // divisor is not zero.
                const double w = free * kids[i]->flex() / flexSum;
                boxes[i] = kids[i]->layout({w, w, 0, c.maxH});
            }
        }
        double cross = c.minH, total = 0;
        for (const auto &b : boxes) {
            cross = std::max(cross, b->size.height());
            total += b->size.width();
        }
        if (m_setup.cross == CrossAlign::stretch) {
            // The common height is known only after every child has been measured. The second
            // layout keeps each width and fixes the height.
            for (size_t i = 0; i < kids.size(); ++i) {
                const double w = boxes[i]->size.width();
                boxes[i] = kids[i]->layout({w, w, cross, cross});
            }
        }
        const double mainSize = std::max({c.boundedW() ? c.maxW : 0.0, total, c.minW});
        return place(std::move(boxes), QSizeF(mainSize, cross), total);
    }

    LaidOutPtr layoutColumn(const Constraints &c) const
    {
        const auto &kids = m_setup.children;
        std::vector<LaidOutPtr> boxes(kids.size());
        const bool stretch = m_setup.cross == CrossAlign::stretch;
        const double minW = stretch && c.boundedW() ? c.maxW : 0;
        // Remembers the height range each child was given, so that a second layout for the width
        // does not undo a weighted child's share.
        std::vector<std::pair<double, double>> heights(kids.size(), {0.0, kUnbounded});
        double used = 0;
        for (size_t i = 0; i < kids.size(); ++i) {
            if (kids[i]->flex() > 0 && c.boundedH())
                continue;
            // Children without weight get unlimited height even in a bounded column, so together
            // they can run past its end.
            boxes[i] = kids[i]->layout({minW, c.maxW, 0, kUnbounded});
            used += boxes[i]->size.height();
        }
        const double flexSum = totalFlex();
        const double free = c.boundedH() ? std::max(0.0, c.maxH - used) : 0;
        bool flexed = false;
        for (size_t i = 0; i < kids.size(); ++i) {
            if (!boxes[i]) {
                const double h = free * kids[i]->flex() / flexSum;
                heights[i] = {h, h};
                boxes[i] = kids[i]->layout({minW, c.maxW, h, h});
                flexed = true;
            }
        }
        double cross = c.boundedW() ? c.maxW : c.minW;
        for (const auto &b : boxes)
            cross = std::max(cross, b->size.width());
        // Without a bounded width the column is as wide as its widest child;
        // stretched children take that width too, so that a centred text
        // under a table centres under the whole table.
        if (stretch && !c.boundedW()) {
            for (size_t i = 0; i < kids.size(); ++i)
                if (boxes[i]->size.width() < cross - kEps)
                    boxes[i] = kids[i]->layout({cross, cross, heights[i].first, heights[i].second});
        }
        // Summed only now, because the stretching above may have replaced boxes.
        double total = 0;
        for (const auto &b : boxes)
            total += b->size.height();
        // Unlike a row, which fills a bounded width, a column fills a bounded height only if a
        // weighted child shared it out. Otherwise the main alignment has room only where the
        // minimum height exceeds the content.
        const double mainSize = std::max({flexed ? c.maxH : 0.0, total, c.minH});
        return place(std::move(boxes), QSizeF(cross, mainSize), total);
    }

    LaidOutPtr place(std::vector<LaidOutPtr> boxes, QSizeF size, double total) const
    {
        auto out = std::make_unique<Composite>();
        out->size = size;
        const double mainSize = m_horizontal ? size.width() : size.height();
        const double crossSize = m_horizontal ? size.height() : size.width();
        // Content that overflows leaves no free space rather than a negative amount, so it begins
        // at the start whatever the alignment.
        const double free = std::max(0.0, mainSize - total);
        double pos = 0, between = 0;
        switch (m_setup.main) {
        case MainAlign::start:
            break;
        case MainAlign::center:
            pos = free / 2;
            break;
        case MainAlign::end:
            pos = free;
            break;
        case MainAlign::spaceBetween:
            // Three boxes with 60 free get gaps of 30. A single box has no gap to fill and stays
            // at the start, which also avoids a division by zero.
            between = boxes.size() > 1 ? free / double(boxes.size() - 1) : 0;
            break;
        case MainAlign::spaceEvenly:
            // The space before the first and after the last box counts too: three boxes with 60
            // free get four gaps of 15.
            pos = between = free / double(boxes.size() + 1);
            break;
        }
        for (auto &b : boxes) {
            // The sizes are read before the box is moved into the result, because they are needed
            // afterwards to advance the position.
            const double along = m_horizontal ? b->size.width() : b->size.height();
            const double across = m_horizontal ? b->size.height() : b->size.width();
            double crossPos = 0;
            switch (m_setup.cross) {
            case CrossAlign::start:
            case CrossAlign::stretch:
                break;
            case CrossAlign::center:
                crossPos = (crossSize - across) / 2;
                break;
            case CrossAlign::end:
                crossPos = crossSize - across;
                break;
            }
            const QPointF offset = m_horizontal ? QPointF(pos, crossPos) : QPointF(crossPos, pos);
            out->children.push_back({offset, std::move(b), std::nullopt});
            pos += along + between;
        }
        return out;
    }

    bool m_horizontal;
    FlexSetup m_setup;
};

// ---- tables ----

class TableNode final : public Node {
public:
    explicit TableNode(TableSetup s) : m_setup(std::move(s))
    {
        // The longest row or the column list, whichever is greater, sets the number of columns.
        // Shorter rows simply end early.
        for (const TableRow &r : m_setup.rows)
            m_columns = std::max(m_columns, r.cells.size());
        m_columns = std::max(m_columns, m_setup.columns.size());
    }

    double intrinsicWidth() const override
    {
        const std::vector<double> w = contentWidths();
        return std::accumulate(w.begin(), w.end(), 0.0);
    }

    LaidOutPtr layout(const Constraints &c) const override
    {
        // These widths stand as they are when the table's width is unbounded; weighted columns are
        // then as wide as their content.
        std::vector<double> widths = contentWidths();
        if (c.boundedW()) {
            double fixed = 0, content = 0, weights = 0;
            for (size_t i = 0; i < m_columns; ++i) {
                switch (column(i).kind) {
                case ColumnWidth::Kind::fixed:
                    fixed += widths[i];
                    break;
                case ColumnWidth::Kind::content:
                    content += widths[i];
                    break;
                case ColumnWidth::Kind::weight:
                    weights += column(i).value;
                    break;
                }
            }
            // Fixed and content columns are served first and weights divide the remainder. With
            // 500 available, 100 fixed, 80 of content and weights of 1 and 3, the remaining 320
            // becomes 80 and 240.
            if (weights > 0) {
                const double rest = std::max(0.0, c.maxW - fixed - content);
                for (size_t i = 0; i < m_columns; ++i)
                    if (column(i).kind == ColumnWidth::Kind::weight)
                        widths[i] = rest * column(i).value / weights;
            } else if (m_setup.fillWidth && content > kEps) {
                // Scales content columns in proportion, up or down: with 400 left beside the fixed
                // ones, a content of 200 is doubled and one of 800 is halved.
                const double scale = std::max(0.0, c.maxW - fixed) / content;
                for (size_t i = 0; i < m_columns; ++i)
                    if (column(i).kind == ColumnWidth::Kind::content)
                        widths[i] *= scale;
            }
        }
        auto out = std::make_unique<Composite>();
        // One entry more than there are columns: each column's left edge, then the right edge of
        // the table.
        std::vector<double> xs(m_columns + 1, 0.0);
        for (size_t i = 0; i < m_columns; ++i)
            xs[i + 1] = xs[i] + widths[i];
        double y = 0;
        std::vector<double> rowEdges{0};
        for (const TableRow &r : m_setup.rows) {
            std::vector<LaidOutPtr> cells;
            double h = 0;
            for (size_t i = 0; i < r.cells.size(); ++i) {
                // Cells get a width limit but no height limit, so text wraps in its column and the
                // tallest cell sets the row height.
                cells.push_back(r.cells[i] ? r.cells[i]->layout(Constraints::loose(widths[i]))
                                           : std::make_unique<Empty>(QSizeF()));
                h = std::max(h, cells.back()->size.height());
            }
            // Needs the final row height for the vertical alignment and the clip, so it cannot be
            // merged with the loop above.
            for (size_t i = 0; i < cells.size(); ++i) {
                const double dy = alignOffset(r.align, h - cells[i]->size.height());
                std::optional<QRectF> clip;
                if (m_setup.clip)
                    clip = cellClip(QRectF(xs[i], y, widths[i], h), *cells[i]);
                out->children.push_back({QPointF(xs[i], y + dy), std::move(cells[i]), clip});
            }
            y += h;
            rowEdges.push_back(y);
        }
        out->size = QSizeF(xs.back(), y);
        const TableBorder &b = m_setup.border;
        addRules(out->rules, {b.left, b.top, b.right, b.bottom}, out->size);
        // The first and last edges are left out because the outer border runs there. Three rows
        // have four edges and get two inner rules.
        if (b.horizontalInside > 0)
            for (size_t i = 1; i + 1 < rowEdges.size(); ++i)
                out->rules.push_back({{0, rowEdges[i]}, {xs.back(), rowEdges[i]}, b.horizontalInside});
        if (b.verticalInside > 0)
            for (size_t i = 1; i < m_columns; ++i)
                out->rules.push_back({{xs[i], 0}, {xs[i], y}, b.verticalInside});
        return out;
    }

private:
    ColumnWidth column(size_t i) const { return i < m_setup.columns.size() ? m_setup.columns[i] : ColumnWidth{}; }

    // A column is as wide as its widest cell, unless its width is fixed. Weighted columns are
    // measured too, for the intrinsic width and for unbounded layouts.
    std::vector<double> contentWidths() const
    {
        std::vector<double> w(m_columns, 0.0);
        for (size_t i = 0; i < m_columns; ++i) {
            if (column(i).kind == ColumnWidth::Kind::fixed) {
                w[i] = column(i).value;
                continue;
            }
            for (const TableRow &r : m_setup.rows)
                if (i < r.cells.size() && r.cells[i])
                    w[i] = std::max(w[i], r.cells[i]->intrinsicWidth());
        }
        return w;
    }

    TableSetup m_setup;
    size_t m_columns = 0;
};

// ---- layers and pictures ----

class StackNode final : public Node {
public:
    explicit StackNode(std::vector<Layer> layers) : m_layers(std::move(layers)) {}

    double intrinsicWidth() const override
    {
        double w = 0;
        for (const Layer &l : m_layers)
            w = std::max(w, l.node->intrinsicWidth());
        return w;
    }

    LaidOutPtr layout(const Constraints &c) const override
    {
        std::vector<LaidOutPtr> boxes;
        double w = c.boundedW() ? c.maxW : c.minW, h = c.boundedH() ? c.maxH : c.minH;
        for (const Layer &l : m_layers) {
            // The minimum is dropped so that a layer can stay smaller than the stack and be
            // aligned in it. Offsets have to wait until all layers are measured, since a large one
            // can enlarge the stack. Later layers paint over earlier ones.
            boxes.push_back(l.node->layout(c.loosened()));
            w = std::max(w, boxes.back()->size.width());
            h = std::max(h, boxes.back()->size.height());
        }
        auto out = std::make_unique<Composite>();
        out->size = QSizeF(w, h);
        for (size_t i = 0; i < boxes.size(); ++i) {
            const QSizeF s = boxes[i]->size;
            out->children.push_back(
                {QPointF(alignOffset(m_layers[i].h, w - s.width()), alignOffset(m_layers[i].v, h - s.height())),
                 std::move(boxes[i]), std::nullopt});
        }
        return out;
    }

private:
    std::vector<Layer> m_layers;
};

class PictureBox final : public LaidOut {
public:
    std::shared_ptr<const Picture> picture;
    double scale = 1;

    void paint(DrawList &out, QPointF at) const override
    {
        // Points are scaled first and moved second, although the calls read the other way round.
        // At scale 2 and position 100, a point at 10 lands on 120; with the calls swapped, the
        // position would be scaled as well.
        QTransform t;
        t.translate(at.x(), at.y());
        t.scale(scale, scale);
        out.add(FillOp{t.map(picture->shapes), Qt::black});
        for (const PictureText &pt : picture->texts) {
            // Text does not go through the transform, so its size and position are scaled by hand.
            // The anchor is the middle of the baseline, hence the step back by half the measured
            // width.
            const double size = pt.size * scale;
            const double w = picture->fonts->width(FontFace::regular, pt.text, size);
            const QPointF base = at + pt.baselineCentre * scale - QPointF(w / 2, 0);
            const double ascent = picture->fonts->ascent(FontFace::regular, size);
            out.add(TextOp{
                picture->fonts, FontFace::regular, size, base, pt.text, Qt::black,
                QRectF(base - QPointF(0, ascent), QSizeF(w, picture->fonts->lineHeight(FontFace::regular, size)))});
        }
    }
};

class PictureNode final : public Node {
public:
    PictureNode(std::shared_ptr<const Picture> p, std::optional<double> width) : m_picture(std::move(p)), m_width(width)
    {
    }

    double intrinsicWidth() const override { return m_width.value_or(m_picture->size.width()); }

    LaidOutPtr layout(const Constraints &c) const override
    {
        const QSizeF s = m_picture->size;
        double scale = 1;
        // An explicit width wins over the constraints. Otherwise the picture grows or shrinks to
        // the limits there are, with one factor for both axes to keep its proportions: 200 by 100
        // in a space of 100 by 100 becomes 100 by 50. The picture's size is the divisor, so it
        // must not be zero.
        if (m_width)
            scale = *m_width / s.width();
        else if (c.boundedW() && c.boundedH())
            scale = std::min(c.maxW / s.width(), c.maxH / s.height());
        else if (c.boundedW())
            scale = c.maxW / s.width();
        else if (c.boundedH())
            scale = c.maxH / s.height();
        auto box = std::make_unique<PictureBox>();
        box->picture = m_picture;
        box->scale = scale;
        box->size = s * scale;
        return box;
    }

private:
    std::shared_ptr<const Picture> m_picture;
    std::optional<double> m_width;
};

} // namespace

NodePtr text(TextSetup setup) { return std::make_shared<TextNode>(std::move(setup)); }
NodePtr box(BoxSetup setup) { return std::make_shared<BoxNode>(std::move(setup)); }
NodePtr padded(Insets padding, NodePtr child) { return box({.child = std::move(child), .padding = padding}); }
// An axis without a value is left to the child and the parent's constraints.
NodePtr sized(std::optional<double> width, std::optional<double> height, NodePtr child)
{
    return box({.child = std::move(child), .width = width, .height = height});
}
NodePtr aligned(HAlign h, VAlign v, NodePtr child)
{
    return box({.child = std::move(child), .align = std::pair(h, v)});
}
NodePtr expanded(double weight, NodePtr child) { return std::make_shared<FlexibleNode>(weight, std::move(child)); }
// The null child makes this pure space, which takes a share only in a parent that reads weights.
NodePtr gap(double weight) { return expanded(weight, nullptr); }
NodePtr row(FlexSetup setup) { return std::make_shared<FlexNode>(true, std::move(setup)); }
NodePtr column(FlexSetup setup) { return std::make_shared<FlexNode>(false, std::move(setup)); }
NodePtr table(TableSetup setup) { return std::make_shared<TableNode>(std::move(setup)); }
NodePtr stack(std::vector<Layer> layers) { return std::make_shared<StackNode>(std::move(layers)); }
NodePtr picture(std::shared_ptr<const Picture> p, std::optional<double> width)
{
    return std::make_shared<PictureNode>(std::move(p), width);
}

} // namespace vm::pdf
