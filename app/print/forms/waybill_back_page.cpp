// The back page of the shipment waybills: a blank form of captions,
// numbered columns and empty boxes, the same for every shipment. SP-34
// differs from SP-31.1 in its heading, a few captions, three layouts and the
// column numbers.
#include "print/forms/form_parts.h"
#include "print/forms/waybill_pdf_view.h"

namespace vm {

using namespace pdf;
using namespace form;

namespace {

// Builds the page from small text cells made by the view, section by section. Most sections are
// tables nested side by side, which do not know each other's row heights; their rules meet only
// because matching rows are given equal line counts or fixed heights. No shipment data is read,
// only the form flag.
class BackPage {
public:
    BackPage(const WaybillPdfView &view, bool sp34) : v(view), sp34(sp34) {}

    NodePtr build() const
    {
        // The order here is the order on paper. The column numbers run on from 15 to 44 through
        // the sections, so moving a section would break their sequence.
        const NodePtr itemA =
            stacked({heading(), acceptanceNote(), vgap(5), signatures(), vgap(5), weightMethod(), vgap(5),
                     loadingOperations(), additionalOperations(), vgap(5), otherInformation()});
        return stacked({itemA, costCalculation(), loadingPayments()});
    }

private:
    // All captions pass through here. The line count sets the cell's height, not the text, so it
    // must match the line breaks in the caption and the cells beside it.
    NodePtr cap(const QString &t, HAlign a = HAlign::center, int lines = 1) const
    {
        return v.textBuild(t, {.height = lines, .textAlign = a});
    }
    // An empty caption keeps the height of a printed one, which gives the boxes to be filled in by
    // hand their size.
    NodePtr empty(int lines = 1) const { return cap(QString(), HAlign::center, lines); }
    // A line to write on, in the large text size; the next one is the same in caption size, for
    // the tighter taxation block.
    NodePtr blank() const { return underlined(v.textLargeBuild(QString())); }
    NodePtr blankNormal() const { return underlined(empty()); }
    NodePtr hint(const QString &t) const { return cap(t); }
    // Column numbers are those of SP-31.1; SP-34 counts one more up to 34
    // and two more from 35 on, where its cost calculation gains a number.
    NodePtr number(int n) const { return cap(QString::number(n + (sp34 ? (n >= 35 ? 2 : 1) : 0))); }
    // A fixed-height heading box, its text centred both ways.
    NodePtr headBox(double height, NodePtr content) const
    {
        // The height is given by the caller so that a short caption can face a taller or stacked
        // heading in the neighbouring table.
        return box({.child = std::move(content), .height = height, .align = std::pair(HAlign::center, VAlign::middle)});
    }
    // A heading across a column group: a one-cell row with a rule under it.
    NodePtr groupHeading(NodePtr content, std::optional<double> height = {}) const
    {
        // With no height passed, none is set on the box. The rule below it separates the group
        // from the sub-headings, which come from another table and draw no top line.
        return box({.child = std::move(content),
                    .height = height,
                    .border = Borders::under(),
                    .align = std::pair(HAlign::center, VAlign::middle)});
    }
    // Only the proportions count, so a list can use whatever units suit its table.
    static std::vector<ColumnWidth> weights(std::initializer_list<double> ws)
    {
        std::vector<ColumnWidth> out;
        for (double w : ws)
            out.push_back(ColumnWidth::weight(w));
        return out;
    }
    // By default only inner rules are drawn; the frame comes from the enclosing table, and drawing
    // it here too would double the lines.
    static NodePtr grid(std::vector<TableRow> rows, std::vector<ColumnWidth> columns = {},
                        TableBorder border = {.horizontalInside = 1, .verticalInside = 1})
    {
        return table({.columns = std::move(columns), .rows = std::move(rows), .border = border});
    }
    // For tables of a single column, where only the rules between rows are needed.
    static NodePtr rowsOnly(std::vector<TableRow> rows) { return grid(std::move(rows), {}, {.horizontalInside = 1}); }

    // ---- sections 1 to 4 ----
    NodePtr heading() const
    {
        return cap(sp34 ? QStringLiteral("Оборотная сторона формы № СП-34")
                        : QStringLiteral("Оборотная сторона формы № СП-31"),
                   HAlign::right);
    }

    NodePtr acceptanceNote() const
    {
        const QString a1 = QStringLiteral("Продукцию по массе,"), a2 = QStringLiteral("качеству и ассортименту");
        const QString b1 = QStringLiteral("В весовом журнале"), b2 = QStringLiteral("записано под №");
        // Both lines of a variant add up to the same weight, 70 here and 62 in the other form, so
        // that the second line's parts stand under those of the first. The writing line belongs to
        // the second line only.
        if (sp34) {
            return stacked({line({part(15, cap(a1)), space(27), part(10, cap(b1)), space(18)}),
                            line({part(15, cap(a2)), space(27), part(10, cap(b2)), part(18, blank())})});
        }
        return stacked({line({part(34, cap(a1, HAlign::left)), part(10, cap(b1, HAlign::left)), space(18)}),
                        line({part(34, cap(a2, HAlign::left)), part(10, cap(b2, HAlign::left)), part(18, blank())})});
    }

    NodePtr signatures() const
    {
        const QString weigher = sp34 ? QStringLiteral("весовщик") : QStringLiteral("Весовщик");
        // Each line adds up to 62. In the lower one space(8) covers the gap of 3 and the weigher
        // caption of 5 above it, which puts each hint under its writing line.
        return stacked({line({part(4, cap(QStringLiteral("принял"), HAlign::left)), part(13, blank()), space(1),
                              part(5, blank()), space(1), part(14, blank()), space(3),
                              part(5, cap(weigher, HAlign::left)), part(5, blank()), space(1), part(10, blank())}),
                        line({space(4), part(13, hint(QStringLiteral("(должность)"))), space(1),
                              part(5, hint(QStringLiteral("(подпись)"))), space(1),
                              part(14, hint(QStringLiteral("(расшифровка подписи)"))), space(8),
                              part(5, hint(QStringLiteral("(подпись)"))), space(1),
                              part(10, hint(QStringLiteral("(расшифровка подписи)")))})});
    }

    NodePtr weightMethod() const
    {
        if (sp34) {
            // The space(2) of the upper line matches the comma of 1 and space of 1 in the lower
            // one; both lines come to 62, so the two halves of each caption stay above each other.
            return stacked(
                {line({part(15, empty()), part(4, cap(QStringLiteral("при"))), space(20), space(2),
                       part(4, cap(QStringLiteral("при"))), space(17)}),
                 line({part(15, cap(QStringLiteral("Способ определения массы:"), HAlign::left)),
                       part(4, cap(QStringLiteral("приеме"))), part(20, blank()), part(1, cap(QStringLiteral(","))),
                       space(1), part(4, cap(QStringLiteral("сдаче"))), part(17, blank())})});
        }
        // Here the caption itself is split over the two lines; the weights are the same in both,
        // 11, 4, 20, 6, 4 and 17.
        return stacked({line({part(11, cap(QStringLiteral("Способ опреде-"), HAlign::left)),
                              part(4, cap(QStringLiteral("при"), HAlign::left)), space(20), space(6),
                              part(4, cap(QStringLiteral("при"), HAlign::left)), space(17)}),
                        line({part(11, cap(QStringLiteral("ления массы:"), HAlign::left)),
                              part(4, cap(QStringLiteral("приеме"), HAlign::left)), part(20, blank()), space(6),
                              part(4, cap(QStringLiteral("сдаче"), HAlign::left)), part(17, blank())})});
    }

    // ---- section 5 ----
    NodePtr loadingOperations() const
    {
        // The last row stacks two captions of three lines without a rule between them; together
        // they are as high as the two empty rows of three lines in the tables beside it.
        const NodePtr g1 = rowsOnly({{{cap(QStringLiteral("Операция"), HAlign::center, 3)}},
                                     {{number(15)}},
                                     {{stacked({cap(QStringLiteral("Погрузка"), HAlign::left, 3),
                                                cap(QStringLiteral("Разгрузка"), HAlign::left, 3)})}}});
        // Sets the row pattern the others follow: a heading of three lines, the number, then one
        // row for loading and one for unloading.
        const NodePtr g2 =
            grid({{{cap(QStringLiteral("Исполнитель\r\n(АТП, отправи-\r\nтель, получатель)"), HAlign::center, 3),
                    cap(QStringLiteral("Способ\r\n(ручной,\r\nмеханический)"), HAlign::center, 3)}},
                  {{number(16), number(17)}},
                  {{empty(3), empty(3)}},
                  {{empty(3), empty(3)}}});
        // Its right border is the divider to the departure table, which draws no left one.
        const NodePtr arrival = grid({{{cap(QStringLiteral("прибытия"))}}, {{number(18)}}, {{empty(3)}}, {{empty(3)}}},
                                     {}, {.right = 1, .horizontalInside = 1, .verticalInside = 1});
        const NodePtr departure = grid({{{cap(QStringLiteral("убытия")), cap(QStringLiteral("простоя"))}},
                                        {{number(19), number(20)}},
                                        {{empty(3), empty(3)}},
                                        {{empty(3), empty(3)}}});
        // The heading of 16.4 plus one caption line faces the three-line headings to the left;
        // changing either side shifts the number row. The parts 19 and 18 add up to 37, the weight
        // of this column in the outer table.
        const NodePtr g3 = stacked({groupHeading(cap(QStringLiteral("Время, ч, мин.")), 16.4),
                                    line({part(19, arrival), part(18, departure)}, CrossAlign::start)});
        return stacked(
            {cap(QStringLiteral("Погрузочно-разгрузочные операции")),
             table({.columns = weights({7, 18, 37}), .rows = {{{g1, g2, g3}}}, .border = TableBorder::all()})});
    }

    // ---- section 6 ----
    NodePtr additionalOperations() const
    {
        // A heading line and two caption lines stand above the numbers here, and the single box of
        // 26.6 in the next table has to cover the same height.
        const NodePtr g1 = stacked({groupHeading(cap(QStringLiteral("Дополнительные операции"))),
                                    grid({{{cap(QStringLiteral("время, мин."), HAlign::center, 2),
                                            cap(QStringLiteral("наименование,\r\nколичество"), HAlign::center, 2)}},
                                          {{number(21), number(22)}},
                                          {{empty(), empty()}},
                                          {{empty(), empty()}}},
                                         weights({1, 1}))});
        const NodePtr g2 =
            rowsOnly({{{headBox(26.6, cap(QStringLiteral("Подпись ответст-\r\nвенного лица"), HAlign::center, 2))}},
                      {{number(23)}},
                      {{empty()}},
                      {{empty()}}});
        // No top border: this table follows the loading operations without a gap, and their bottom
        // border already draws that line.
        const NodePtr left = table({.columns = weights({15, 11}),
                                    .rows = {{{g1, g2}}},
                                    .border = {.left = 1, .right = 1, .bottom = 1, .verticalInside = 1}});
        const NodePtr right = stacked(
            {line({part(16, cap(QStringLiteral("Транспортные услуги"), HAlign::left)), part(16, blank())}), blank(),
             line({part(20, cap(QStringLiteral("Отметки о составленных актах"), HAlign::left)), part(12, blank())}),
             blank(), blank()});
        // The parts 27, 3 and 32 make 62, the same total as in the signature lines above.
        return line({part(27, left), space(3), part(32, right)});
    }

    // ---- section 7 ----
    NodePtr otherInformation() const
    {
        // The five weights add up to 32, the weight of this group in the outer table.
        const NodePtr g1 = stacked(
            {groupHeading(cap(QStringLiteral("Расстояние перевозки по группам дорог, км"))),
             grid({{{cap(QStringLiteral("всего")), cap(QStringLiteral("в городе")), cap(QStringLiteral("I группа")),
                     cap(QStringLiteral("II группа")), cap(QStringLiteral("III группа"))}},
                   {{number(24), number(25), number(26), number(27), number(28)}},
                   {{empty(), empty(), empty(), empty(), empty()}}},
                  weights({7, 5, 6, 5, 9}))});
        // The box of 18.4 stands beside a group heading and a caption line in the neighbours, so
        // that numbers 24 to 31 form one row.
        const NodePtr g2 = rowsOnly({{{headBox(18.4, cap(QStringLiteral("Код экспедитора"), HAlign::center, 2))}},
                                     {{number(29)}},
                                     {{empty()}}});
        const NodePtr g3 = stacked({groupHeading(cap(QStringLiteral("За транспортные услуги"))),
                                    grid({{{cap(QStringLiteral("с клиента")), cap(QStringLiteral("водителю"))}},
                                          {{number(30), number(31)}},
                                          {{empty(), empty()}}},
                                         weights({1, 1}))});
        return stacked(
            {cap(QStringLiteral("Прочие сведения (заполняется организацией-владельцем автотранспорта)")),
             table({.columns = weights({32, 14, 15}), .rows = {{{g1, g2, g3}}}, .border = TableBorder::all()})});
    }

    // ---- section 8 ----
    NodePtr costCalculation() const
    {
        // Two heading lines and two caption lines precede the numbers; the next column has no
        // caption and replaces them with a gap of 34.9.
        const NodePtr g1 = stacked({groupHeading(cap(QStringLiteral("Поправочный\r\nкоэффициент"), HAlign::center, 2)),
                                    grid({{{cap(QStringLiteral("расценка\r\nводителю"), HAlign::center, 2),
                                            cap(QStringLiteral("основной\r\nтариф"), HAlign::center, 2)}},
                                          {{number(32), number(33)}},
                                          {{empty(2), empty(2)}}},
                                         weights({1, 1}))});
        const NodePtr g2 = rowsOnly({{{form::vgap(34.9)}}, {{number(34)}}, {{empty(2)}}});
        const NodePtr calculation = cap(QStringLiteral("Расчет\r\nстоимости"), HAlign::center, 2);
        const NodePtr done = cap(QStringLiteral("Выполнено"));
        const NodePtr rate = cap(QStringLiteral("Расценка, руб. коп."), HAlign::left);
        const NodePtr pay = cap(QStringLiteral("К оплате, руб. коп."), HAlign::left);
        // In SP-34 this column has a number of its own, written literally as 36 because number()
        // skips it: number(34) gives 35 and number(35) gives 37. The number row takes the place of
        // the 9.2 by which the heading is lower, 25.7 against 34.9. SP-31.1 has no number here and
        // stacks the three captions without rules.
        const NodePtr g3 =
            sp34
                ? rowsOnly({{{headBox(25.7, calculation)}}, {{cap(QStringLiteral("36"))}}, {{done}}, {{rate}}, {{pay}}})
                : rowsOnly({{{headBox(34.9, calculation)}}, {{stacked({done, rate, pay})}}});
        // Appends three blank rows, one each for the done, rate and pay captions to the left. The
        // column count must equal that of the rows passed in.
        const auto threeEmpty = [&](std::vector<TableRow> rows, int columns) {
            for (int i = 0; i < 3; ++i)
                rows.push_back({Nodes(size_t(columns), empty())});
            return rows;
        };
        // From here on the headings are 25.7 high, so the numbers stand one line higher than in
        // the first two columns, which leaves room for three rows instead of one of two lines.
        const NodePtr g4 =
            rowsOnly(threeEmpty({{{headBox(25.7, cap(QStringLiteral("За тонны")))}}, {{number(35)}}}, 1));
        const NodePtr g5 = rowsOnly(threeEmpty({{{form::vgap(25.7)}}, {{number(36)}}}, 1));
        // The last group has two columns under one shared weight, hence two gaps, two numbers and
        // a count of 2.
        const NodePtr g6 =
            grid(threeEmpty({{{form::vgap(25.7), form::vgap(25.7)}}, {{number(37), number(38)}}}, 2), weights({1, 1}));
        return table({.columns = weights({11, 6, 7, 8, 14, 15}),
                      .rows = {{{g1, g2, g3, g4, g5, g6}}},
                      .border = TableBorder::all()});
    }

    // ---- section 9 ----
    NodePtr loadingPayments() const
    {
        // Adds two rows of one line and one of two lines. All three tables of the section use it,
        // which keeps their blank rows level; the count must match the columns of the rows given.
        const auto withEmptyRows = [&](std::vector<TableRow> rows, int columns) {
            rows.push_back({Nodes(size_t(columns), empty())});
            rows.push_back({Nodes(size_t(columns), empty())});
            rows.push_back({Nodes(size_t(columns), empty(2))});
            return rows;
        };
        // The four-line caption sets the heading height that the other two groups reach with fixed
        // sizes.
        const NodePtr g1 = grid(
            withEmptyRows({{{cap(QStringLiteral("Погрузоч-\r\nно-разгрузоч-\r\nные работы,\r\nт"), HAlign::center, 4)}},
                           {{number(39)}}},
                          1));
        // The heading of 24.8 and a caption line below it together stand beside the boxes of 34.0
        // in the next group.
        const NodePtr g2 =
            stacked({groupHeading(cap(QStringLiteral("Сверхнормативный\r\nпростой"), HAlign::center, 2), 24.8),
                     grid(withEmptyRows({{{cap(QStringLiteral("погрузка")), cap(QStringLiteral("разгрузка"))}},
                                         {{number(40), number(41)}}},
                                        2),
                          weights({1, 1}))});
        // The weights 5, 9 and 12 add up to 26, the weight of this group in the table below.
        const NodePtr g3 =
            grid(withEmptyRows(
                     {{{headBox(34.0, cap(QStringLiteral("Прочие\r\nдоплаты"), HAlign::center, 2)),
                        headBox(34.0, cap(QStringLiteral("Скидка за\r\nсокращение\r\nпростоя"), HAlign::center, 3)),
                        headBox(34.0, cap(QStringLiteral("Всего"), HAlign::center, 2))}},
                      {{number(42), number(43), number(44)}}},
                     3),
                 weights({5, 9, 12}));
        // The first column has a fixed width and the other two share the rest 11 to 26. There is
        // no top border, because the cost calculation directly above ends with its own bottom
        // line.
        const NodePtr left =
            table({.columns = {ColumnWidth::fixed(77.5), ColumnWidth::weight(11), ColumnWidth::weight(26)},
                   .rows = {{{g1, g2, g3}}},
                   .border = {.left = 1, .right = 1, .bottom = 1, .verticalInside = 1}});
        // Free lines for handwriting, not a table. The lines with parts add up to 15 each, 6 and 9
        // or 8 and 7, so the signature hint falls under the line it explains.
        const NodePtr taxation =
            stacked({line({part(6, cap(QStringLiteral("Таксировка:"), HAlign::left)), part(9, blankNormal())}),
                     vgap(7.75), blankNormal(), vgap(7.75), blankNormal(), blankNormal(),
                     line({part(8, cap(QStringLiteral("Таксировщик"), HAlign::left)), part(7, blankNormal())}),
                     line({space(8), part(7, hint(QStringLiteral("(подпись)")))}), blankNormal(),
                     hint(QStringLiteral("(расшифровка подписи)"))});
        // Aligned at the top, since the two blocks differ in height and both begin right under the
        // cost table.
        return line({part(46, left), space(1), part(16, taxation)}, CrossAlign::start);
    }

    // A reference, not a copy: the view must outlive this object, which holds for the use below.
    const WaybillPdfView &v;
    bool sp34;
};

} // namespace

// The temporary lives only for this statement, which is enough because build() returns the
// finished node by value. Forms other than sp34 get the SP-31.1 variant.
NodePtr WaybillPdfView::lastPageBuild() const { return BackPage(*this, m_form == Form::sp34).build(); }

} // namespace vm
