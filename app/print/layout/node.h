#pragma once
// The page layout kit: a form is a tree of immutable nodes (text, padding,
// rows and columns sharing their width by weight, ruled tables, boxes,
// layers, vector pictures); laying a node out under constraints gives a box
// of known size that paints itself into a DrawList. Nodes hold no layout
// state, so one node may stand in several places of a page.
//
// Sizing rules, the same for every node:
// - A text, a column and a table take the whole width they are allowed when
//   it is bounded, and their natural width otherwise (a text's widest line,
//   a table's content widths).
// - A row takes the whole width when bounded. Its children without a weight
//   get their natural width; the children with a weight share what is left
//   in proportion to their weights.
// - Nothing shrinks below its content: what does not fit shows as a box
//   larger than its page, which the page check reports.

#include "print/layout/draw_list.h"
#include "print/layout/geometry.h"
#include "print/layout/text_style.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vm::pdf {

// A node laid out: its size, and how it paints at a position.
class LaidOut {
public:
    virtual ~LaidOut() = default;
    QSizeF size;
    virtual void paint(DrawList &out, QPointF at) const = 0;
    // How far the rules on the box's own edges reach out of it (half the
    // widest one's width): a cell that clips the box leaves them that room.
    virtual double ruleReach() const { return 0; }
};
using LaidOutPtr = std::unique_ptr<LaidOut>;

class Node {
public:
    virtual ~Node() = default;
    // The width the node would take with no limit (texts unwrapped).
    virtual double intrinsicWidth() const = 0;
    virtual LaidOutPtr layout(const Constraints &c) const = 0;
    // Above 0: a child that shares the free space of its row or column.
    virtual double flex() const { return 0; }
};
using NodePtr = std::shared_ptr<const Node>;
using Nodes = std::vector<NodePtr>;

// Text. Explicit line breaks ("\r\n", "\n") start new lines; with softWrap a
// line longer than the width breaks at blanks (a word longer than the whole
// width stays whole on a line of its own). maxLines keeps the first lines only. A text
// that is not visible takes its room and draws nothing (a spacer that holds a
// line height, never a white text in the file).
struct TextSetup {
    QString text;
    TextStyle style;
    HAlign align = HAlign::left;
    bool softWrap = false;
    std::optional<int> maxLines;
    bool visible = true;
};
NodePtr text(TextSetup setup);

// Rules around a box; widths in points, 0 for none.
struct Borders {
    double left = 0, top = 0, right = 0, bottom = 0;
    static constexpr Borders all(double w = 1) { return {w, w, w, w}; }
    static constexpr Borders under(double w = 1) { return {0, 0, 0, w}; }
    bool any() const { return left > 0 || top > 0 || right > 0 || bottom > 0; }
};

// A box: a fixed width and/or height, padding, rules, a fill, and the
// placement of its child. With an alignment the box takes all the room it is
// allowed (bounded axes) and places the child in it; without one it wraps its
// child (plus padding) unless a size is fixed.
struct BoxSetup {
    NodePtr child;
    std::optional<double> width;
    std::optional<double> height;
    Insets padding;
    Borders border;
    std::optional<QColor> fill;
    std::optional<std::pair<HAlign, VAlign>> align;
    bool clip = false;
    // The left and right padding give way, evenly, to a child that would fit
    // the box's width without them but not with them (a caption a little
    // wider than its padded cell stays whole on its line).
    bool paddingYields = false;
};
NodePtr box(BoxSetup setup);
NodePtr padded(Insets padding, NodePtr child);
// A fixed size, empty or around a child; a missing side follows the child.
NodePtr sized(std::optional<double> width, std::optional<double> height, NodePtr child = {});
NodePtr aligned(HAlign h, VAlign v, NodePtr child);
// A child of a row or column that fills the share `weight` of the free space.
NodePtr expanded(double weight, NodePtr child);
// An empty child of a row that takes the share `weight`.
NodePtr gap(double weight);

enum class MainAlign { start, center, end, spaceBetween, spaceEvenly };
enum class CrossAlign { start, center, end, stretch };
struct FlexSetup {
    Nodes children;
    MainAlign main = MainAlign::start;
    CrossAlign cross = CrossAlign::center;
};
NodePtr row(FlexSetup setup);
// A column's height is that of its children; its width the whole width when
// bounded, else its widest child's (children placed by `cross`; with
// `stretch` every child takes the column's width, bounded or not).
NodePtr column(FlexSetup setup);

// Ruled tables. Columns take a weight of the table's width, a fixed width,
// or the width of their widest cell; when no column has a weight and the
// table fills its width, the content widths are scaled up or down to fill
// it. Rules lie on the cell edges and take no room; each cell's content is
// clipped to its cell unless the table says otherwise, except that the rules
// on the edges of a cell's content keep their whole width.
struct ColumnWidth {
    enum class Kind { content, weight, fixed } kind = Kind::content;
    double value = 0;
    static ColumnWidth content() { return {}; }
    static ColumnWidth weight(double w) { return {Kind::weight, w}; }
    static ColumnWidth fixed(double pt) { return {Kind::fixed, pt}; }
};
struct TableBorder {
    double left = 0, top = 0, right = 0, bottom = 0, horizontalInside = 0, verticalInside = 0;
    static constexpr TableBorder all(double w = 1) { return {w, w, w, w, w, w}; }
    static constexpr TableBorder none() { return {}; }
};
struct TableRow {
    Nodes cells;
    VAlign align = VAlign::top;
};
struct TableSetup {
    std::vector<ColumnWidth> columns;   // missing entries: content width
    std::vector<TableRow> rows;
    TableBorder border;
    bool fillWidth = true;
    bool clip = true;
};
NodePtr table(TableSetup setup);

// Layers drawn in order over one another, each placed in the stack's box,
// which takes all the room it is allowed (or its largest layer's size).
struct Layer {
    NodePtr node;
    HAlign h = HAlign::left;
    VAlign v = VAlign::top;
};
NodePtr stack(std::vector<Layer> layers);

// A vector picture: filled shapes and lines of text in its own units.
struct PictureText {
    QString text;
    QPointF baselineCentre;
    double size = 10;
};
struct Picture {
    QSizeF size;
    QPainterPath shapes;
    std::vector<PictureText> texts;
    std::shared_ptr<const PdfFonts> fonts;   // for the texts (regular face)
};
// Drawn at a width (the height follows the proportions), or scaled to fit
// the room it is allowed when no width is given.
NodePtr picture(std::shared_ptr<const Picture> picture, std::optional<double> width = {});

} // namespace vm::pdf
