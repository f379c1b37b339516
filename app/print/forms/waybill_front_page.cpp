// The front page of the goods-transport waybill: SP-31 in full, SP-31.1 and
// SP-34 as branches where their forms differ.
#include "print/forms/form_parts.h"
#include "print/forms/form_text.h"
#include "print/forms/waybill_pdf_view.h"
#include "print/layout/barcode.h"
#include "print/layout/pdf_document.h"

namespace vm {

using namespace pdf;
using namespace form;
using Form = WaybillPdfView::Form;

namespace {

using form::shortName;
QString kg(double weight) { return form::wholeKg(weight); }
// This overload takes the received weights, which may be absent; the one above takes the plain
// dispatch weights.
QString kg(const std::optional<double> &weight) { return form::wholeKg(weight); }

// The front page's texts and boxes, in the view's builders and sizes.
class FrontPage {
public:
    // Both later forms set shipment, and SP-34 sets sp34 as well. So !shipment means SP-31, and
    // shipment without sp34 means SP-31.1. The view and model are kept by reference and must
    // outlive this object.
    FrontPage(const WaybillPdfView &view, Form form, const WaybillPdfModel &model)
        : v(view), m(model), shipment(form != Form::sp31), sp34(form == Form::sp34)
    {
    }

    // Stacks the sections from top to bottom. The order of the items is the order on paper, so a
    // new section has to be inserted at its printed place.
    NodePtr build() const
    {
        Nodes items{formLine(), pageHead()};
        // SP-34 prints its parties here, at nearly full width, because partiesBlock() returns
        // after two rows for that form.
        if (sp34)
            items.push_back(line({part(45, sp34Parties()), space(2)}));
        items.push_back(loadingBlock());
        items.insert(items.end(), {vgap(10), cargoTable(), vgap(10), surcharges(), vgap(10), amountBlock(), vgap(5)});
        items.push_back(releaseLine());
        items.push_back(placesLine());
        items.push_back(acceptance());
        items.insert(items.end(), {vgap(10), attachments()});
        // An empty barcode leaves out both the gap and the picture. Version 4 here must agree with
        // the capacity the models check when they are prepared, or a barcode accepted there might
        // not fit.
        if (!m.barcode.isEmpty()) {
            items.push_back(vgap(sp34 ? 5 : 10));
            items.push_back(
                aligned(HAlign::center, VAlign::bottom, picture(qrPicture(m.barcode.toUtf8(), 4), sp34 ? 100 : 120)));
        }
        return stacked(items);
    }

private:
    // ---- cells ----
    NodePtr cap(const QString &t, HAlign a = HAlign::center, int lines = 1) const
    {
        return v.textBuild(t, {.height = lines, .textAlign = a});
    }
    // The counterpart of cap() in the large text style: captions and hints go through cap(),
    // filled-in values mostly through this one.
    NodePtr large(const QString &t, HAlign a = HAlign::center, int lines = 1) const
    {
        return v.textLargeBuild(t, {.height = lines, .textAlign = a});
    }
    NodePtr heading(const QString &t) const { return v.textBuildFromStyle(t, v.textVeryLargeStyle(), {.bold = true}); }
    NodePtr value(const QString &t) const { return underlined(large(t)); }
    NodePtr blank() const { return underlined(large(QString())); }
    // A box whose height follows its text's length; on SP-31 one line.
    NodePtr growing(const QString &t, int divisor) const
    {
        // SP-31 keeps fixed single-line boxes, so the divisor is ignored there.
        if (!shipment)
            return value(t);
        // The line count is estimated from the text length before layout. A text of 70 characters
        // with a divisor of 66 gets two lines.
        const int lines = WaybillPdfView::growingLines(t, divisor);
        // The base builders of SP-34 wrap only where told; these boxes are.
        return underlined(
            v.textLargeBuild(t, {.height = lines, .softWrap = sp34 ? std::optional(true) : std::nullopt}));
    }
    // A ruled box of equal blank cells, `lines` large lines high.
    NodePtr ruledBlank(int cells, int lines) const
    {
        // The cells hold empty text, so the height comes from the line count and not from content.
        Nodes row;
        for (int i = 0; i < cells; ++i)
            row.push_back(large(QString(), HAlign::center, lines));
        return form::ruledRow(row);
    }
    NodePtr hint(const QString &t) const { return cap(t); }
    // Picks the divisor by form, because the same box has a different width on SP-34 and therefore
    // holds a different number of characters per line.
    int divisor(int sp311, int sp340) const { return sp34 ? sp340 : sp311; }

    // ---- section 1 ----
    NodePtr formLine() const
    {
        if (!sp34)
            return cap(QStringLiteral("Типовая межотраслевая форма № СП-31"), HAlign::right);
        return stacked({cap(QStringLiteral("Типовая межотраслевая форма № СП-34"), HAlign::right),
                        cap(QStringLiteral("Утверждена постановлением Госкомстата России"), HAlign::right),
                        cap(QStringLiteral("от 29.09.97 № 68"), HAlign::right)});
    }

    // ---- sections 2 to 4: the page head ----
    NodePtr pageHead() const
    {
        const NodePtr left = stacked({titleBlock(), partiesBlock()});
        // The head is split 35:1:5, which makes 41 units; loadingBlock() uses the same total on
        // SP-31 and SP-31.1, so their edges line up. Both columns start at the top, which the
        // label rows in titleBlock() rely on.
        return line({part(35, left), space(1), part(5, codesColumn())}, CrossAlign::start);
    }

    NodePtr titleBlock() const
    {
        // The number sits in a box of fixed width 150, so the underline keeps its length whatever
        // the number is. The row is packed towards its right end, with a gap of 25 left after it.
        const NodePtr title =
            row({.children = {heading(QStringLiteral("ТОВАРНО-ТРАНСПОРТНАЯ НАКЛАДНАЯ № ")),
                              sized(150, std::nullopt, underlined(heading(m.ttnNumber))), form::hgap(25)},
                 .main = MainAlign::end});
        const NodePtr quote = large(QStringLiteral("\""));
        // The title shows the document date, whereas the cells in codesColumn() show the print
        // date.
        const NodePtr date = row(
            {.children = {quote, sized(25, std::nullopt, value(kDateDayStringFormatter.format(m.docDate))), quote,
                          form::hgap(10), sized(75, std::nullopt, value(kDateMonthStringFormatter.format(m.docDate))),
                          form::hgap(10), large(QString::number(m.docDate.year())), large(QStringLiteral("г.")),
                          form::hgap(90)},
             .main = MainAlign::end});
        Nodes area{vgap(5), title};
        if (sp34) {
            area.push_back(row(
                {.children = {form::hgap(45), heading(QStringLiteral("(овощи, плоды, ягоды, лубяные культуры)"))}}));
            area.push_back(vgap(7));
        }
        area.push_back(date);
        const NodePtr emptyCaption = cap(QString());
        // These rows mirror codesColumn() by height. The two empty captions stand opposite its
        // empty line and the "Коды" heading, so the labels land beside the form code and the date.
        // The gap of 14 on SP-34 appears in both places and must be changed in both.
        std::vector<TableRow> labels;
        if (sp34)
            labels.push_back({{vgap(14)}});
        labels.push_back({{emptyCaption}});
        labels.push_back({{emptyCaption}});
        // The labels are wider than their column; they run to the left into
        // the blank end of the title area instead of wrapping.
        const auto label = [&](const char *t) {
            return v.textBuild(QString::fromUtf8(t), {.softWrap = false, .textAlign = HAlign::right});
        };
        // The empty large cell gives the row the height of a large line, matching the code cell it
        // stands next to.
        labels.push_back({{label("Форма по ОКУД"), large(QString())}, VAlign::middle});
        labels.push_back({{label("Дата составления"), large(QString())}, VAlign::middle});
        // Clipping is turned off so that the part of a label lying outside its column stays
        // visible.
        return line({part(30, stacked(area)), part(5, table({.rows = labels, .clip = false}))}, CrossAlign::start);
    }

    NodePtr codesColumn() const
    {
        // Padding to four digits makes the cut at position 2 give the last two digits: 2024
        // becomes "24", and a year of 987 becomes "0987" and then "87".
        const QString year = QString::number(m.printDate.year()).rightJustified(4, u'0');
        // This inner table draws just the vertical rules between day, month and year; the outer
        // table's borders supply the frame.
        const NodePtr dateCells =
            table({.columns = {ColumnWidth::weight(1), ColumnWidth::weight(1), ColumnWidth::weight(1)},
                   .rows = {{{large(kDateDayStringFormatter.format(m.printDate)),
                              large(kDateMonthStringFormatter.format(m.printDate)), large(year.mid(2, 2))}}},
                   .border = {.verticalInside = 1}});
        // Row order matters here: the form code and the date must stay second and third, opposite
        // their labels in titleBlock(). The organization's OKPO code follows them, and the last
        // cell is left blank.
        const NodePtr codes =
            table({.columns = {ColumnWidth::weight(1)},
                   .rows = {{{cap(QStringLiteral("Коды"))}},
                            {{large(shipment ? QStringLiteral("0325031") : QStringLiteral("0325009"))}},
                            {{dateCells}},
                            {{large(m.orgOkpo)}},
                            {{large(QString())}}},
                   .border = TableBorder::all()});
        Nodes items{cap(QString())};
        if (sp34)
            items.push_back(vgap(14));
        items.push_back(codes);
        return stacked(items);
    }

    NodePtr partiesBlock() const
    {
        const NodePtr r41 =
            line({part(5, cap(QStringLiteral("Организация"), HAlign::left)), part(sp34 ? 36 : 26, value(m.orgName)),
                  part(4, cap(QStringLiteral("по ОКПО"), HAlign::right))});
        const NodePtr r42 =
            line({part(7, cap(QStringLiteral("Марка автомобиля"), HAlign::left)), part(5, value(m.carMark)), space(1),
                  part(10, cap(QStringLiteral("Государственный номерной знак"), HAlign::left)),
                  part(sp34 ? 10 : 5, value(m.carNumber)),
                  part(7, cap(QStringLiteral("к путевому листу №"), HAlign::right))});
        // SP-34 stops after the organization and vehicle rows; sp34Parties() prints the carrier,
        // driver, payer and shipper below the head.
        if (sp34)
            return stacked({r41, r42});
        const QString contacts = QStringLiteral("(наименование, адрес, номер телефона)");
        Nodes rows{r41, r42, vgap(10)};
        // The divisor goes with the box's share of the line: 22 of 35 units uses 66, while the
        // payer's 30 of 35 uses 91 and the shipper's 31 of 35 uses 94. Changing a part's weight
        // means changing its divisor too.
        rows.push_back(line({part(13, cap(QStringLiteral("Организация-владелец автотранспорта"), HAlign::left)),
                             part(22, growing(m.carOwner, 66))}));
        rows.push_back(line({space(13), part(22, hint(contacts))}));
        rows.push_back(line({part(4, cap(QStringLiteral("Водитель"), HAlign::left)), part(15, value(m.driverName)),
                             space(1), part(15, value(QStringLiteral("автомобильный")))}));
        // SP-31 splits this caption over two single-line rows, the first word beside the hints and
        // "(плательщик)" beside the value. Shipments print it whole as a two-line caption further
        // down, so here the part keeps its weight of 4 without a caption.
        const NodePtr customer = shipment ? nullptr : cap(QStringLiteral("Заказчик"), HAlign::left);
        rows.push_back(line({part(4, customer), part(15, hint(QStringLiteral("(фамилия, имя, отчество)"))), space(1),
                             part(15, hint(QStringLiteral("(вид перевозки)")))}));
        if (shipment)
            rows.push_back(line({part(5, cap(QStringLiteral("Заказчик\r\n(плательщик)"), HAlign::left, 2)),
                                 part(30, growing(m.payer, 91))}));
        else
            rows.push_back(
                line({part(5, cap(QStringLiteral("(плательщик)"), HAlign::left)), part(30, value(m.payer))}));
        rows.push_back(line({space(5), part(30, hint(contacts))}));
        if (shipment) {
            rows.push_back(line({part(4, cap(QStringLiteral("Грузоот-\r\nправитель"), HAlign::left, 2)),
                                 part(31, growing(m.shipper, 94))}));
            rows.push_back(line({space(4), part(31, hint(contacts))}));
        } else {
            // SP-31 spreads the captions over neighbouring rows: "Грузоот-" stands above
            // "правитель", and "Пункт" beside the hint is completed by "погрузки" in the first row
            // of loadingBlock(). Those two sections must therefore stay adjacent on that form.
            rows.push_back(line({part(4, cap(QStringLiteral("Грузоот-"), HAlign::left)), space(31)}));
            rows.push_back(line({part(4, cap(QStringLiteral("правитель"), HAlign::left)), part(31, value(m.shipper))}));
            rows.push_back(line({part(4, cap(QStringLiteral("Пункт"), HAlign::left)), part(31, hint(contacts))}));
        }
        return stacked(rows);
    }

    // The parties rows that SP-34 moves out of the page head.
    NodePtr sp34Parties() const
    {
        // The divisors differ from those in partiesBlock() because the rows are laid out in a
        // wider line: 22 of 30 units uses 75, 30 of 35 uses 87 and 31 of 35 uses 90.
        const QString contacts = QStringLiteral("(наименование, адрес, номер телефона)");
        return stacked({vgap(10),
                        line({part(8, cap(QStringLiteral("Организация-владелец автотранспорта"), HAlign::left)),
                              part(22, growing(m.carOwner, 75))}),
                        line({space(8), part(22, hint(contacts))}),
                        line({part(4, cap(QStringLiteral("Водитель"), HAlign::left)), part(22, value(m.driverName)),
                              space(1), part(4, cap(QStringLiteral("Вид перевозки"), HAlign::left)),
                              part(10, value(QStringLiteral("автомобильный")))}),
                        line({space(4), part(22, hint(QStringLiteral("(фамилия, имя, отчество)"))), space(14)}),
                        line({part(5, cap(QStringLiteral("Заказчик\r\n(плательщик)"), HAlign::left, 2)),
                              part(30, growing(m.payer, 87))}),
                        line({space(5), part(30, hint(contacts))}),
                        line({part(4, cap(QStringLiteral("Грузоот-\r\nправитель"), HAlign::left, 2)),
                              part(31, growing(m.shipper, 90))}),
                        line({space(4), part(31, hint(contacts))})});
    }

    // ---- section 5 ----
    NodePtr loadingBlock() const
    {
        const HAlign accountAlign = sp34 ? HAlign::left : HAlign::center;
        Nodes rows;
        // 5.1
        NodePtr loadingLeft;
        if (shipment) {
            loadingLeft =
                stacked({line({part(4, cap(QStringLiteral("Пункт\r\nпогрузки"), HAlign::left, 2)),
                               part(22, growing(m.loadingPoint, divisor(66, 60))),
                               part(7, cap(QStringLiteral("Отделение (цех),\r\nбригада, звено"), HAlign::center, 2))}),
                         line({space(4), part(22, hint(QStringLiteral("(адрес)"))), space(7)})});
        } else {
            // The first caption continues the word "Пункт" that ends the page head on SP-31. The
            // department caption is likewise split between this row and the hint row, while
            // shipments use two-line captions.
            loadingLeft =
                stacked({line({part(4, cap(QStringLiteral("погрузки"), HAlign::left)), part(22, value(m.loadingPoint)),
                               part(7, cap(QStringLiteral("Отделение (цех),")))}),
                         line({space(4), part(22, hint(QStringLiteral("(адрес)"))),
                               part(7, cap(QStringLiteral("бригада, звено")))})});
        }
        // Aligned at the top, so the three blank cells stay level with the first row when a long
        // loading address makes the left part taller.
        rows.push_back(line({part(33, loadingLeft), part(6, ruledBlank(3, 2))}, CrossAlign::start));
        rows.push_back(line({part(7, cap(QStringLiteral("Грузополучатель"), HAlign::left)),
                             part(32, growing(m.consignee, divisor(97, 87)))}));
        rows.push_back(line({space(7), part(32, hint(QStringLiteral("(наименование, адрес, номер телефона)")))}));
        // 5.4
        const NodePtr unloadingBox = growing(m.unloadingPoint, divisor(75, 69));
        // The two branches differ in their captions. SP-31 writes "Пункт" and "разгрузки" in
        // separate rows; shipments start with an empty row and put both words in one two-line
        // caption. The address box itself is shared and stays one line high on SP-31.
        const NodePtr unloadingLeft =
            shipment ? stacked(
                {cap(QString()),
                 line({part(4, cap(QStringLiteral("Пункт\r\nразгрузки"), HAlign::left, 2)), part(25, unloadingBox)}),
                 line({space(4), part(25, hint(QStringLiteral("(адрес)")))})})
                     : stacked({cap(QStringLiteral("Пункт"), HAlign::left),
                                line({part(4, cap(QStringLiteral("разгрузки"), HAlign::left)), part(25, unloadingBox)}),
                                line({space(4), part(25, hint(QStringLiteral("(адрес)")))})});
        const QString tabs = QStringLiteral("\t\t\t");
        // The route box goes to the bottom of the row on shipments, where the address on the left
        // may grow, and to the middle on SP-31, where the left part has a fixed number of lines.
        rows.push_back(line(
            {part(29, unloadingLeft), part(10, line({part(6, cap(QStringLiteral("Маршрут №") + tabs, HAlign::right)),
                                                     part(4, ruledBlank(1, 3))}))},
            shipment ? CrossAlign::end : CrossAlign::center));
        // 5.5
        rows.push_back(line(
            {part(29,
                  line({space(5), part(14, cap(QStringLiteral("Прицеп: Государственный номерной знак"), HAlign::left)),
                        part(9, value(m.trailerNumber)), space(1)})),
             part(10, line({part(6, cap(QStringLiteral("Гаражный номер") + tabs, HAlign::right)),
                            part(4, ruledBlank(1, 3))}))}));
        // 5.6
        rows.push_back(line({part(29, line({space(5), part(7, cap(QStringLiteral("Сведения о грузе"), HAlign::left)),
                                            part(3, cap(QStringLiteral("Счет\r\n(дебет)"), accountAlign, 2)),
                                            part(8, ruledBlank(1, 2)), space(6)},
                                           CrossAlign::start)),
                             part(10, line({part(4, cap(QStringLiteral("Счет\r\n(кредит)"), accountAlign, 2)),
                                            part(5, ruledBlank(1, 3))}))}));
        rows.push_back(vgap(10));
        // The mark is added to the printed text only; the model's cargo name stays as it was
        // prepared.
        const QString cargo = m.cargoName + (m.isGost ? QStringLiteral(" ГОСТ") : QString());
        rows.push_back(line({part(5, cap(QStringLiteral("Продукция"), HAlign::left)), part(34, value(cargo))}));
        rows.push_back(line(
            {space(5), part(34, hint(QStringLiteral("(наименование зерновых и масличных культур, семян, трав)")))}));
        // Grade, weed content and moisture are ruled lines left blank for filling in by hand, and
        // SP-31 has no such row.
        if (shipment) {
            const NodePtr pct = cap(QStringLiteral("%"), HAlign::left);
            rows.push_back(
                line({part(5, cap(QStringLiteral("Сорт, класс"), HAlign::left)),
                      part(34, line({part(7, blank()), space(1),
                                     part(5, cap(QStringLiteral("Засоренность"), HAlign::left)), part(7, blank()),
                                     part(1, pct), space(1), part(4, cap(QStringLiteral("Влажность"), HAlign::left)),
                                     part(7, blank()), part(1, pct)}))}));
        }
        const NodePtr block = stacked(rows);
        // The 39 units of content and 2 of margin add up to the 41 units of the page head. SP-34
        // uses the full width, so its block is returned without a margin.
        return sp34 ? block : line({part(39, block), space(2)});
    }

    // ---- section 6 ----
    static std::vector<ColumnWidth> cargoColumns()
    {
        std::vector<ColumnWidth> out;
        // The weights add up to 39: 7 for the operation and 32 for the rest. cargoRows() repeats
        // this split, so a change here must be made there as well, or the column rules stop
        // meeting.
        for (double w : {7.0, 3.0, 4.0, 3.0, 16.0, 3.0, 3.0})
            out.push_back(ColumnWidth::weight(w));
        return out;
    }
    NodePtr threeCells(const NodePtr &a, const NodePtr &b, const NodePtr &c,
                       TableBorder border = {.verticalInside = 1}) const
    {
        return table({.columns = {ColumnWidth::weight(1), ColumnWidth::weight(1), ColumnWidth::weight(1)},
                      .rows = {{{a, b, c}}},
                      .border = border});
    }
    NodePtr cargoTable() const
    {
        // Three equal cells under one heading subdivide the mass column. The top rule separates
        // them from the heading, and the same threeCells() layout in the number and value rows
        // keeps the inner rules in line.
        const NodePtr mass = stacked({cap(QStringLiteral("Масса, кг")),
                                      threeCells(cap(QStringLiteral("Брутто")), cap(QStringLiteral("Тара")),
                                                 cap(QStringLiteral("Нетто")), {.top = 1, .verticalInside = 1})});
        const NodePtr headings = table(
            {.columns = cargoColumns(),
             .rows = {{{cap(QStringLiteral("Операция")), cap(QStringLiteral("Вид\r\nупа-\r\nковки"), HAlign::center, 3),
                        cap(QStringLiteral("Коли-\r\nчество"), HAlign::center, 2),
                        cap(QStringLiteral("Класс\r\nгруза"), HAlign::center, 2), mass,
                        cap(QStringLiteral("Цена, руб.\r\nкоп."), HAlign::center, 2),
                        cap(QStringLiteral("Сумма, руб.\r\nкоп."), HAlign::center, 2)},
                       VAlign::middle}},
             .border = TableBorder::all()});
        // SP-34 numbers its columns 1 to 9. The other forms start at 0, which prints as an empty
        // cell, so the operation column has no number and the rest run from 1 to 8. surcharges()
        // carries on from there with 10 or 9.
        const int first = sp34 ? 1 : 0;
        const auto num = [&](int n) { return cap(n == 0 ? QString() : QString::number(n)); };
        const NodePtr numbers = table(
            {.columns = cargoColumns(),
             .rows = {{{num(first), num(first + 1), num(first + 2), num(first + 3),
                        threeCells(num(first + 4), num(first + 5), num(first + 6)), num(first + 7), num(first + 8)}}},
             .border = TableBorder::all()});
        return stacked({headings, numbers, cargoRows()});
    }
    NodePtr cargoRows() const
    {
        const QString accepted = QStringLiteral("Принято"), sent = QStringLiteral("Отправлено");
        struct Row {
            QString caption;
            QString packing, cargoClass, b, t, n, price, sum;
        };
        std::vector<Row> rows;
        if (!shipment) {
            // SP-31 puts the accepted row first and gives it all the weights; the sent row carries
            // just the zero price and sum. Shipments list the rows the other way round.
            rows = {{accepted, QStringLiteral("насыпью"), {}, kg(m.brutto), kg(m.tara), kg(m.netto), {}, {}},
                    {sent, {}, {}, {}, {}, {}, QStringLiteral("0"), QStringLiteral("0")}};
        } else {
            const QString packing = sp34 ? QString() : QStringLiteral("насыпью");
            Row out{sent, packing, {}, {}, {}, {}, {}, {}};
            Row in{accepted,           packing, sp34 ? QStringLiteral("X") : QString(), {}, {}, {}, QStringLiteral("0"),
                   QStringLiteral("0")};
            // Without a sending zskId the main weights belong to the accepted row and the sent row
            // has none. Otherwise they go to the sent row, and the accepted row shows the received
            // weights, which the model fills when there is a parent document.
            if (m.noZskFrom) {
                in.b = kg(m.brutto), in.t = kg(m.tara), in.n = kg(m.netto);
            } else {
                out.b = kg(m.brutto), out.t = kg(m.tara), out.n = kg(m.netto);
                in.b = kg(m.receivedBrutto), in.t = kg(m.receivedTara), in.n = kg(m.receivedNetto);
            }
            rows = {out, in};
        }
        // Captions and values are collected into two tables that stand side by side, so both must
        // get their rows in the same order and at equal heights. The empty large cell beside each
        // caption brings its row to the height of a large line, like the value cells.
        std::vector<TableRow> captions, values;
        for (const Row &r : rows) {
            captions.push_back({{cap(r.caption, HAlign::left), large(QString())}});
            values.push_back({{large(r.packing), large(QString()), large(r.cargoClass),
                               threeCells(cap(r.b), cap(r.t), cap(r.n)), large(r.price), large(r.sum)}});
        }
        std::vector<ColumnWidth> valueColumns;
        // These are the weights of cargoColumns() without the leading 7; they total 32, the width
        // given to the right-hand table below.
        for (double w : {3.0, 4.0, 3.0, 16.0, 3.0, 3.0})
            valueColumns.push_back(ColumnWidth::weight(w));
        // The captions are indented by 2 of the 7 units, and the left border draws a rule between
        // that empty strip and the captions.
        const NodePtr left =
            line({space(2), part(5, table({.rows = captions, .border = {.left = 1, .horizontalInside = 1}}))});
        const NodePtr right =
            table({.columns = valueColumns, .rows = values, .border = {.horizontalInside = 1, .verticalInside = 1}});
        return table({.columns = {ColumnWidth::weight(7), ColumnWidth::weight(32)},
                      .rows = {{{left, right}}},
                      .border = TableBorder::all()});
    }

    // ---- section 7 ----
    NodePtr surcharges() const
    {
        // Continues the numbering of the cargo table, so the six columns run from 10 to 15 on
        // SP-34 and from 9 to 14 on the other forms.
        const int first = sp34 ? 10 : 9;
        Nodes numbers, zeros;
        for (int i = 0; i < 6; ++i) {
            numbers.push_back(cap(QString::number(first + i)));
            zeros.push_back(large(QStringLiteral("0")));
        }
        std::vector<ColumnWidth> columns;
        // The weights total 32, and the caption before the table takes 7, so this table starts and
        // ends level with the value columns of the cargo table above.
        for (double w : {5.0, 6.0, 4.0, 4.0, 4.0, 9.0})
            columns.push_back(ColumnWidth::weight(w));
        const NodePtr t = table({.columns = columns,
                                 .rows = {{{cap(QStringLiteral("За ценные\r\nсорта"), HAlign::center, 2),
                                            cap(QStringLiteral("За сортировку\r\nи упаковку"), HAlign::center, 2),
                                            cap(QStringLiteral("За тару")),
                                            cap(QStringLiteral("За доставку\r\nпродукции"), HAlign::center, 2),
                                            cap(QStringLiteral("Прочие\r\nдоплаты"), HAlign::center, 2),
                                            cap(QStringLiteral("Всего к выплате"))},
                                           VAlign::middle},
                                          {numbers},
                                          {zeros}},
                                 .border = TableBorder::all()});
        // Aligning at the end puts the caption at the bottom of the table, beside the row of zeros
        // and not beside the headings.
        return line({part(7, cap(QStringLiteral("Надбавки - руб. коп."), HAlign::left)), part(32, t)}, CrossAlign::end);
    }

    // ---- section 8 ----
    NodePtr amountBlock() const
    {
        const NodePtr debit =
            line({part(3, cap(QStringLiteral("Счет\r\n(дебет)"), HAlign::center, 2)), part(7, ruledBlank(1, 3))});
        const NodePtr credit =
            line({part(3, cap(QStringLiteral("Счет\r\n(кредит)"), HAlign::center, 2)), part(7, ruledBlank(1, 3))});
        const NodePtr left =
            stacked({line({part(3, cap(QStringLiteral("Сумма к"), HAlign::left)), space(25)}),
                     line({part(3, cap(QStringLiteral("\t\t\tоплате"), HAlign::left)), part(25, blank())}),
                     line({space(3), part(25, hint(QStringLiteral("(прописью)")))})});
        // Both rows total 39 units, 28+1+10 and 3+25+1+10, which keeps the debit and credit cells
        // under each other. The roubles and kopecks line splits its 25 units again as 15+3+4+3.
        return stacked({line({part(28, left), space(1), part(10, debit)}, CrossAlign::start),
                        line({space(3),
                              part(25, line({part(15, blank()), part(3, cap(QStringLiteral("руб."))), part(4, blank()),
                                             part(3, cap(QStringLiteral("коп."), HAlign::right))})),
                              space(1), part(10, credit)})});
    }

    // ---- sections 9 to 12 ----
    NodePtr releaseLine() const
    {
        // The fields take 39 units. SP-34 adds 13 empty ones at the right, so the fields keep
        // three quarters of its line; on the other forms the space is zero.
        const double tail = sp34 ? 13 : 0;
        return stacked({line({part(6, cap(QStringLiteral("Отпуск разрешил"), HAlign::left)), part(12, blank()),
                              space(1), part(9, blank()), space(1), part(10, blank()), space(tail)}),
                        line({space(6), part(12, hint(QStringLiteral("(должность)"))), space(1),
                              part(9, hint(QStringLiteral("(подпись)"))), space(1),
                              part(10, hint(QStringLiteral("(расшифровка подписи)"))), space(tail)})});
    }

    NodePtr placesLine() const
    {
        const NodePtr caption = cap(QStringLiteral("Продукцию к перевозке: количество мест"), HAlign::left);
        if (!sp34) {
            // The value row and the hint row use the same weights, 14+9+6+10, so each hint falls
            // under its own line. Any change to one row has to be repeated in the other.
            return stacked({line({part(14, caption), part(9, value(QStringLiteral("насыпью"))),
                                  part(6, cap(QStringLiteral("массой, нетто, кг"))), part(10, blank())}),
                            line({space(14), part(9, hint(QStringLiteral("(прописью)"))), space(6),
                                  part(10, hint(QStringLiteral("(прописью)")))})});
        }
        // SP-34 moves the unit out of the mass caption to a place after the blank line and leaves
        // 4 units free at the right, also in the hint row.
        return stacked({line({part(14, caption), part(9, value(QStringLiteral("насыпью"))),
                              part(6, cap(QStringLiteral("массой, нетто"))), part(10, blank()),
                              part(0, cap(QStringLiteral("кг"))), space(4)}),
                        line({space(14), part(9, hint(QStringLiteral("(прописью)"))), space(6),
                              part(10, hint(QStringLiteral("(прописью)"))), space(4)})});
    }

    NodePtr acceptance() const
    {
        // One hint row serves the first signature line of every form. Its leading 3 units stand
        // for the 2 of the first word plus a space of 1, and each later part repeats the weight
        // above it, 40 units in all.
        const NodePtr signatureHints =
            line({space(3), part(5, hint(QStringLiteral("(должность)"))), space(1),
                  part(4, hint(QStringLiteral("(подпись)"))), space(1),
                  part(6, hint(QStringLiteral("(расшифровка подписи)"))), space(3),
                  part(5, hint(QStringLiteral("(должность)"))), space(1), part(4, hint(QStringLiteral("(подпись)"))),
                  space(1), part(6, hint(QStringLiteral("(расшифровка подписи)")))});
        if (!shipment) {
            // On SP-31 the storekeeper accepts and the driver hands over, then the weigher accepts
            // in a second signature row. That row has wider fields and so needs its own hints.
            return stacked({line({part(2, cap(QStringLiteral("принял"), HAlign::left)), space(1),
                                  part(5, value(QStringLiteral("Зав. складом"))), space(1), part(4, blank()), space(1),
                                  part(6, value(shortName(m.storekeeperName))), part(3, cap(QStringLiteral("сдал"))),
                                  part(5, value(QStringLiteral("водитель"))), space(1), part(4, blank()), space(1),
                                  part(6, value(shortName(m.driverName)))}),
                            signatureHints,
                            line({space(2), part(5, cap(QStringLiteral("принял"), HAlign::left)),
                                  part(11, value(QStringLiteral("весовщик"))), space(1), part(8, blank()), space(3),
                                  part(9, value(shortName(m.weigherName)))}),
                            line({space(7), part(11, hint(QStringLiteral("(должность)"))), space(1),
                                  part(8, hint(QStringLiteral("(подпись)"))), space(3),
                                  part(9, hint(QStringLiteral("(расшифровка подписи)")))})});
        }
        // The weigher receives when the document has a parent or no sending zskId, and otherwise
        // hands over. The driver gets the opposite word, so the two words must be switched
        // together.
        const bool weigherReceives = m.hasParentDoc || m.noZskFrom;
        QString wordA = weigherReceives ? QStringLiteral("принял") : QStringLiteral("сдал");
        QString wordB = weigherReceives ? QStringLiteral("сдал") : QStringLiteral("принял");
        if (sp34) {
            // Indexing the first letter relies on both words being non-empty, which holds because
            // they come from the literals above.
            wordA[0] = wordA[0].toUpper();
            wordB[0] = wordB[0].toUpper();
        }
        return stacked({line({part(2, cap(wordA, HAlign::left)), space(1), part(5, value(QStringLiteral("весовщик"))),
                              space(1), part(4, blank()), space(1), part(6, value(shortName(m.weigherName))),
                              part(3, cap(wordB)), part(5, value(QStringLiteral("водитель"))), space(1),
                              part(4, blank()), space(1), part(6, value(shortName(m.driverName)))}),
                        signatureHints});
    }

    NodePtr attachments() const
    {
        // The declaration is printed when the form is a shipment and the number is set; otherwise
        // the line stays blank for writing by hand.
        const NodePtr first =
            shipment && m.declarationNumb ? value(QStringLiteral("Декларация ") + *m.declarationNumb) : blank();
        return stacked(
            {line({part(4, cap(QStringLiteral("Приложение"), HAlign::left)), part(25, first),
                   part(1, cap(QStringLiteral("на"))), part(7, blank()), part(2, cap(QStringLiteral("листах")))}),
             line({space(4), part(25, hint(QStringLiteral("(свидетельство, паспорт, сертификаты и т.д.)"))),
                   space(10)})});
    }

    // References avoid copying the model while the page is composed. They bind to members of the
    // view, so this object is meant for use during a single call.
    const WaybillPdfView &v;
    const WaybillPdfModel &m;
    bool shipment;
    bool sp34;
};

} // namespace

// The profile picks the base text builders: SP-34 uses the base ones and both other forms the sp31
// ones. This is why growing() has to ask for wrapping explicitly on SP-34.
WaybillPdfView::WaybillPdfView(std::shared_ptr<const AssetStore> assets, Form form, WaybillPdfModel model)
    : PdfView(std::move(assets), form == Form::sp34 ? PdfViewProfile::base : PdfViewProfile::sp31), m_form(form),
      m_model(std::move(model))
{
}

// Rounds the length up to whole lines. With a divisor of 66, 66 characters give one line, 67 give
// (67+65)/66 = 2, and an empty text would give 0 but is raised to 1. The divisor must be positive;
// real glyph widths are not measured, so it has to suit the box and text size.
int WaybillPdfView::growingLines(const QString &text, int divisor)
{
    // An empty box keeps one line, so its rule stays under the row.
    return std::max<int>(1, int((text.size() + divisor - 1) / divisor));
}

// The temporary FrontPage lives until the end of this expression, long enough for build() to read
// the view and the model through its references.
NodePtr WaybillPdfView::firstPageBuild() const { return FrontPage(*this, m_form, m_model).build(); }

std::vector<PdfPage> WaybillPdfView::build() const
{
    // SP-31 is a single A4 page. The shipment forms add the page from lastPageBuild() after it,
    // with the same size and margins.
    std::vector<PdfPage> pages{{kA4Portrait, Insets::all(15), firstPageBuild()}};
    if (m_form != Form::sp31)
        pages.push_back({kA4Portrait, Insets::all(15), lastPageBuild()});
    return pages;
}

} // namespace vm
