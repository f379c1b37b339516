/*
 * Checks the layout kit without writing a PDF: nodes are laid out and painted into a DrawList, and
 * the recorded texts, lines and clips are compared with positions worked out from the font
 * metrics. LayoutKitTest holds the shared fonts and the helpers that do this; PdfViewTest builds
 * on it to test the cells of PdfView with their paddings. Since expected positions are computed
 * with the same metrics as the layout, the first test ties those metrics to the font's own
 * numbers. The page check lays out whole A4 pages to see which contents are refused.
 */
#include "print/forms/pdf_view.h"
#include "print/layout/pdf_document.h"
#include "print/print_error.h"
#include "print_test_support.h"

#include <gtest/gtest.h>

namespace vm::test {
namespace {

using namespace vm::pdf;

class LayoutKitTest : public ::testing::Test {
protected:
    // Loads the fonts once per suite, not per test. PdfViewTest inherits this function and its
    // counterpart, so GoogleTest runs them for that suite too and the shared pointer is filled
    // again when its turn comes.
    static void SetUpTestSuite()
    {
        fonts = PdfFonts::load(*buildAssets(), {FontFace::regular, FontFace::italic, FontFace::bold});
    }
    static void TearDownTestSuite() { fonts.reset(); }

    static TextStyle style(double size = 10)
    {
        return {.fonts = fonts, .size = size, .hasBold = true, .hasItalic = true};
    }
    // Lays the node out with at most this width and paints it at the origin, so positions in the
    // list are relative to the node itself. The width may be kUnbounded.
    static DrawList draw(const NodePtr &node, double width, QSizeF *size = nullptr)
    {
        const LaidOutPtr laid = node->layout(Constraints::loose(width));
        if (size)
            *size = laid->size;
        DrawList out;
        laid->paint(out, QPointF());
        return out;
    }
    static QStringList lines(const DrawList &d)
    {
        QStringList out;
        for (const TextOp *t : d.texts())
            out.append(t->text);
        return out;
    }
    // Returns a reference to an operation of d, so the list has to outlive its use; a temporary
    // list lasts just to the end of the full expression. The first match wins when a text is drawn
    // twice. Without a match the failure is recorded and the caller goes on with an empty, static
    // operation.
    static const TextOp &only(const DrawList &d, const QString &text)
    {
        for (const TextOp *t : d.texts())
            if (t->text == text)
                return *t;
        static const TextOp none;
        ADD_FAILURE() << "no text " << text.toStdString();
        return none;
    }

    static inline std::shared_ptr<const PdfFonts> fonts;
};

TEST_F(LayoutKitTest, lineHeightAndWidthComeFromTheFontsDesignMetrics)
{
    // Roboto: hhea ascender 1900 and descender -500 of 2048 units.
    EXPECT_NEAR(fonts->lineHeight(FontFace::regular, 10), 10 * 2400.0 / 2048, 1e-9);
    EXPECT_NEAR(fonts->ascent(FontFace::regular, 10), 10 * 1900.0 / 2048, 1e-9);
    EXPECT_NEAR(fonts->width(FontFace::regular, u"ab", 10),
                fonts->width(FontFace::regular, u"a", 10) + fonts->width(FontFace::regular, u"b", 10), 1e-9);
    // A character outside the basic plane (an emoji in a name) counts once,
    // and so does every character before and after it.
    const auto w = [&](QStringView text) { return fonts->width(FontFace::regular, text, 10); };
    EXPECT_GT(w(u"\U0001F600"), 0);
    EXPECT_NEAR(w(u"Иван \U0001F600 Петров"), w(u"Иван ") + w(u"\U0001F600") + w(u" Петров"), 1e-9);
    // The bold face is its own file with its own advances.
    EXPECT_NE(fonts->width(FontFace::bold, u"Масса", 10), fonts->width(FontFace::regular, u"Масса", 10));
}

TEST_F(LayoutKitTest, textLines_breaksWrappingAndLimits)
{
    // The extra 0.01 keeps rounding from pushing out the second word; a third one does not fit.
    const double w = style().width(u"aaaa bbbb") + 0.01;
    struct Case {
        QString text;
        bool wrap;
        std::optional<int> maxLines;
        QStringList expected;
    };
    // A line break in the text counts even without wrapping, and its carriage return does not stay
    // in the line. Without wrapping a text wider than the box stays whole; with maxLines the lines
    // beyond the limit are dropped and take no height.
    const QList<Case> cases{
        {QStringLiteral("aaaa bbbb cccc"), false, {}, {QStringLiteral("aaaa bbbb cccc")}},
        {QStringLiteral("aaaa bbbb cccc"), true, {}, {QStringLiteral("aaaa bbbb"), QStringLiteral("cccc")}},
        {QStringLiteral("aaaa bbbb cccc"), true, 1, {QStringLiteral("aaaa bbbb")}},
        {QStringLiteral("Номер по\r\nпорядку"), false, {}, {QStringLiteral("Номер по"), QStringLiteral("порядку")}},
        {QStringLiteral("Номер по\r\nпорядку"), false, 1, {QStringLiteral("Номер по")}},
        // A word wider than the line keeps a line of its own.
        {QStringLiteral("a aaaabbbbccccdddd b"),
         true,
         {},
         {QStringLiteral("a"), QStringLiteral("aaaabbbbccccdddd"), QStringLiteral("b")}},
    };
    for (const Case &c : cases) {
        const NodePtr n = text({.text = c.text, .style = style(), .softWrap = c.wrap, .maxLines = c.maxLines});
        QSizeF size;
        EXPECT_EQ(lines(draw(n, w, &size)), c.expected) << c.text.toStdString();
        EXPECT_NEAR(size.height(), c.expected.size() * style().lineHeight(), 1e-9);
    }
}

TEST_F(LayoutKitTest, textAlignment_placesLinesInTheBox)
{
    const double w = 200, tw = style().width(u"abc");
    for (const auto &[align, x] :
         {std::pair{HAlign::left, 0.0}, {HAlign::center, (w - tw) / 2}, {HAlign::right, w - tw}}) {
        const DrawList d = draw(text({.text = QStringLiteral("abc"), .style = style(), .align = align}), w);
        EXPECT_NEAR(only(d, QStringLiteral("abc")).baseline.x(), x, 1e-9);
        EXPECT_NEAR(only(d, QStringLiteral("abc")).baseline.y(), style().ascent(), 1e-9);
    }
}

TEST_F(LayoutKitTest, hiddenTexts_takeRoomAndAreNeverDrawn)
{
    QSizeF size;
    const DrawList d =
        draw(column({.children = {text({.text = QStringLiteral("."), .style = style(), .visible = false}),
                                  text({.text = QStringLiteral("shown"), .style = style()})}}),
             100, &size);
    EXPECT_EQ(lines(d), QStringList{QStringLiteral("shown")});
    EXPECT_NEAR(only(d, QStringLiteral("shown")).bounds.top(), style().lineHeight(), 1e-9);
    EXPECT_NEAR(size.height(), 2 * style().lineHeight(), 1e-9);
}

TEST_F(LayoutKitTest, rowWeights_shareTheWidthAfterFixedChildren)
{
    const auto cell = [](const char *t) { return text({.text = QString::fromLatin1(t), .style = style()}); };
    // The fixed child takes 20 of 360, which leaves 340 for the weights 5 and 29: the first gets
    // 340 * 5 / 34 = 50, so the second starts at 70.
    const DrawList d = draw(row({.children = {sized(20, 5), expanded(5, cell("a")), expanded(29, cell("b"))}}), 360);
    EXPECT_NEAR(only(d, QStringLiteral("a")).baseline.x(), 20, 1e-9);
    EXPECT_NEAR(only(d, QStringLiteral("b")).baseline.x(), 20 + 340.0 * 5 / 34, 1e-9);
}

TEST_F(LayoutKitTest, stretchedColumn_givesEveryChildItsWidthAlsoWhenUnbounded)
{
    const NodePtr centred = text({.text = QStringLiteral("x"), .style = style(), .align = HAlign::center});
    const NodePtr col = column({.children = {sized(200, 10), centred}, .cross = CrossAlign::stretch});
    // The place of the text in a column 200 wide, the width of its widest child. With 300 offered
    // the column fills them and the centre moves by (300 - 200) / 2 = 50. Unbounded, there is
    // nothing to fill, so the widest child sets the width for both.
    const double x = 100 - style().width(u"x") / 2;
    for (const double width : {kUnbounded, 300.0}) {
        QSizeF size;
        const DrawList d = draw(col, width);
        draw(col, width, &size);
        const double full = std::isfinite(width) ? width : 200;
        EXPECT_NEAR(size.width(), full, 1e-9);
        EXPECT_NEAR(only(d, QStringLiteral("x")).baseline.x(), x + (full - 200) / 2, 1e-9) << width;
    }
}

TEST_F(LayoutKitTest, paddingGivesWayToATextThatFitsWithoutIt)
{
    const QString caption = QStringLiteral("(signature in print)");
    const double w = style().width(caption);
    const auto cell = [&](double width) {
        // The padding takes 5 in total. A cell of w + 2 would leave w - 3 for the text and break
        // it; without the padding it fits, with 1 to spare on each side. In a cell of w + 20 the
        // text starts at 2.5 + 15 / 2 = 10.
        return sized(width, std::nullopt,
                     box({.child = text({.text = caption, .style = style(), .align = HAlign::center, .softWrap = true}),
                          .padding = Insets::symmetric(2.5, 0),
                          .paddingYields = true}));
    };
    // Wider than the padded cell, narrower than the cell: one whole line, centred.
    const DrawList tight = draw(cell(w + 2), kUnbounded);
    EXPECT_EQ(lines(tight), QStringList{caption});
    EXPECT_NEAR(only(tight, caption).baseline.x(), 1, 1e-9);
    // Room enough: the padding stays.
    EXPECT_NEAR(only(draw(cell(w + 20), kUnbounded), caption).baseline.x(), 10, 1e-9);
}

TEST_F(LayoutKitTest, tableOfContentWidths_isScaledToFillAndRuled)
{
    const auto cell = [](const QString &t) { return text({.text = t, .style = style()}); };
    const QString a = QStringLiteral("short"), b = QStringLiteral("a much longer cell");
    // No column widths are given, so they come from the contents and are scaled up until the table
    // fills the 400 offered.
    const NodePtr t = table({.rows = {{{cell(a), cell(b)}}, {{cell(b), cell(a)}}}, .border = TableBorder::all()});
    QSizeF size;
    const DrawList d = draw(t, 400, &size);
    EXPECT_NEAR(size.width(), 400, 1e-9);
    EXPECT_NEAR(size.height(), 2 * style().lineHeight(), 1e-9);
    // Both columns hold the long text once, so they share the width equally.
    const auto texts = d.texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_NEAR(texts[1]->baseline.x(), 200, 1e-9);
    int rules = 0, clips = 0;
    for (const DrawOp &op : d.ops) {
        rules += std::holds_alternative<LineOp>(op);
        clips += std::holds_alternative<ClipOp>(op) && std::get<ClipOp>(op).push.has_value();
    }
    EXPECT_EQ(rules, 6);   // four edges, one between the rows, one between the columns
    EXPECT_EQ(clips, 4);   // every cell clipped to itself
}

TEST_F(LayoutKitTest, weightedAndFixedColumns)
{
    // The fixed column takes 50 of 250; weights 1 and 3 share the other 200 as 50 and 150, so the
    // third column starts at 100. The cells of size 1 have no say in it.
    const NodePtr t =
        table({.columns = {ColumnWidth::fixed(50), ColumnWidth::weight(1), ColumnWidth::weight(3)},
               .rows = {{{sized(1, 1), sized(1, 1), text({.text = QStringLiteral("c"), .style = style()})}}}});
    const DrawList d = draw(t, 250);
    EXPECT_NEAR(only(d, QStringLiteral("c")).baseline.x(), 50 + 50, 1e-9);
}

TEST_F(LayoutKitTest, pageCheck_refusesContentTallerOrWiderThanThePage)
{
    Nodes many;
    // A line of size 10 is about 11.72 pt high. 80 of them need 937.5 pt, more than the 841.89 -
    // 30 = 811.89 pt inside the margins; the 60 used further down need about 703 pt and fit.
    for (int i = 0; i < 80; ++i)
        many.push_back(text({.text = QStringLiteral("line %1").arg(i), .style = style()}));
    try {
        layoutPage({kA4Portrait, Insets::all(15), column({.children = many})});
        ADD_FAILURE() << "laid out";
    } catch (const PrintError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Содержимое формы не помещается на страницу"));
    }
    // 560 of the 595.28 - 30 = 565.28 pt are taken, so about 5 pt are left for a word that needs
    // more.
    const NodePtr wide =
        row({.children = {sized(560, 10), text({.text = QStringLiteral("outside"), .style = style()})}});
    EXPECT_THROW(layoutPage({kA4Portrait, Insets::all(15), wide}), PrintError);
    EXPECT_NO_THROW(
        layoutPage({kA4Portrait, Insets::all(15), column({.children = {many.begin(), many.begin() + 60}})}));
}

// ---- the page kit's cell builder ----

class PdfViewTest : public LayoutKitTest {
protected:
    // A PdfView can be initialised once, so each test works on its own, made together with the
    // test object.
    void SetUp() override { view.init(); }
    PdfView view{buildAssets()};
    QSizeF sizeOf(const NodePtr &n, double width = kUnbounded) { return n->layout(Constraints::loose(width))->size; }
};

TEST_F(PdfViewTest, absentAndEmptyText_areInvisibleWithTheirPaddings)
{
    // An absent or empty cell is measured as if it held a dot, and its height equals that of a
    // filled one-line cell, so a missing value does not flatten its row. The widths differ by 5,
    // the 2.5 of padding on each side that the absent cell goes without.
    const double lh = view.textStyle().lineHeight(), dot = view.textStyle().width(u".");
    const NodePtr absent = view.textBuild(std::nullopt), empty = view.textBuild(QString());
    EXPECT_TRUE(lines(draw(absent, 100)).isEmpty());
    EXPECT_TRUE(lines(draw(empty, 100)).isEmpty());
    // Absent: only 0.5 above and below; empty: the whole cell padding.
    EXPECT_NEAR(sizeOf(absent).width(), dot, 1e-9);
    EXPECT_NEAR(sizeOf(absent).height(), lh + 1, 1e-9);
    EXPECT_NEAR(sizeOf(empty).width(), dot + 5, 1e-9);
    EXPECT_NEAR(sizeOf(empty).height(), lh + 1, 1e-9);
    EXPECT_NEAR(sizeOf(view.textBuild(QStringLiteral("x"))).height(), lh + 1, 1e-9);
}

TEST_F(PdfViewTest, threeLineCaption_showsBothLinesCentredInThreeLines)
{
    const QString caption = QStringLiteral("Номер по\r\nпорядку");
    const double lh = view.textStyle().lineHeight();
    QSizeF size;
    // Of the 60 offered, 5 go to the side paddings, which leaves 55 to centre in. Room for three
    // lines is reserved though two are used, and the spare line is split, half above and half
    // below.
    const DrawList d = draw(view.textBuild(caption, {.height = 3}), 60, &size);
    EXPECT_EQ(lines(d), (QStringList{QStringLiteral("Номер по"), QStringLiteral("порядку")}));
    EXPECT_NEAR(size.height(), 3 * lh + 1, 1e-9);
    // Two lines centred in three: half a line above the first.
    EXPECT_NEAR(only(d, QStringLiteral("Номер по")).bounds.top(), 0.5 + lh / 2, 1e-9);
    const double w = view.textStyle().width(u"порядку");
    EXPECT_NEAR(only(d, QStringLiteral("порядку")).bounds.left(), 2.5 + (55 - w) / 2, 1e-9);
    // Without a height the cell holds one line, so the part after the break is not shown.
    EXPECT_EQ(lines(draw(view.textBuild(caption), 60)), QStringList{QStringLiteral("Номер по")});
}

TEST_F(PdfViewTest, longLargeText_runsPastWithoutWrapAndKeepsOneLineWithIt)
{
    const QString long_ = QStringLiteral("Заказчик груза и его адрес для перевозки по дорогам");
    // Without softWrap the single line is drawn past the 60 offered. With it the text is broken at
    // the 55 inside the paddings and just the first line is kept.
    const DrawList runs = draw(view.textLargeBuild(long_), 60);
    ASSERT_EQ(runs.texts().size(), 1u);
    EXPECT_GT(runs.texts()[0]->bounds.width(), 60);
    const QStringList wrapped = lines(draw(view.textLargeBuild(long_, {.softWrap = true}), 60));
    ASSERT_EQ(wrapped.size(), 1);
    EXPECT_TRUE(long_.startsWith(wrapped[0]));
    EXPECT_LE(view.textLargeStyle().width(wrapped[0]), 55.0);
}

TEST_F(PdfViewTest, flexCells_shareTheRow)
{
    const DrawList d =
        draw(row({.children = {view.textBuild(QStringLiteral("a"), {.flex = 5, .textAlign = HAlign::left}),
                               view.textBuild(QStringLiteral("b"), {.flex = 29, .textAlign = HAlign::left})}}),
             340);
    // The first cell gets 340 * 5 / 34 = 50; the second adds its left padding of 2.5.
    EXPECT_NEAR(only(d, QStringLiteral("b")).baseline.x(), 50 + 2.5, 1e-9);
}

TEST_F(PdfViewTest, boldNeedsABoldFaceInTheStyle)
{
    // Bold is a request: the base style has no bold face, so the text stays regular without an
    // error. textVeryLargeStyle and the base style of the sp8 profile have one.
    const DrawList base = draw(view.textBuild(QStringLiteral("Итого"), {.bold = true}), 100);
    EXPECT_EQ(only(base, QStringLiteral("Итого")).face, FontFace::regular);
    const DrawList heading =
        draw(view.textBuildFromStyle(QStringLiteral("Итого"), view.textVeryLargeStyle(), {.bold = true}), 100);
    EXPECT_EQ(only(heading, QStringLiteral("Итого")).face, FontFace::bold);
    PdfView sp8(buildAssets(), PdfViewProfile::sp8);
    sp8.init();
    const DrawList bold = draw(sp8.textBuild(QStringLiteral("Итого"), {.bold = true}), 100);
    EXPECT_EQ(only(bold, QStringLiteral("Итого")).face, FontFace::bold);
    EXPECT_EQ(only(bold, QStringLiteral("Итого")).size, 8);
}

TEST_F(PdfViewTest, fieldsAreSetOnce)
{
    PdfView fresh(buildAssets());
    try {
        fresh.textStyle();
        ADD_FAILURE() << "read before init";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "Field 'textStyle' has not been initialized.");
    }
    try {
        // SetUp has already run init on this view. The second call stops at fonts, the first field
        // it would set again.
        view.init();
        ADD_FAILURE() << "second init";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "Field 'fonts' has already been initialized.");
    }
}

} // namespace
} // namespace vm::test
