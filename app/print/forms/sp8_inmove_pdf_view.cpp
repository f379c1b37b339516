// SP-8 of a driver registry of internal movements and production receipts.
#include "print/forms/form_lookups.h"
#include "print/forms/form_parts.h"
#include "print/forms/form_text.h"
#include "print/forms/sp8_pdf_view.h"
#include "print/layout/pdf_document.h"
#include "print/print_error.h"
#include "utils/duration_format.h"

#include "domain/model/docs/inmove_view_model.h"

namespace vm {

using namespace pdf;
using namespace form;

// Merges the registry's two kinds of document into one list, keeps those of the given crop, sorts
// them by gross weighing time and reads the header from the first and last. A site, organisation,
// registry, driver or vehicle that is not found leaves its text blank; PrintError is kept for a
// crop with no documents and for a missing weighing time.
SP8InmovePdfModel prepareSP8InmoveModel(PrintDataSource &data, qint64 dreestrId, qint64 cropId, DateTime now)
{
    PrintReferences &refs = *data.references;
    const auto wp = firstById(refs.wpList(), refs.wpId());
    const auto dreestr = data.documents->getDocDreestr(dreestrId);
    const auto org = wp ? firstById(refs.agnList(), wp->agnId) : std::nullopt;

    // Movements go in before production receipts; the stable sort below keeps that order when two
    // weighing times are equal.
    QList<InmoveViewModel> rows;
    // Every document the registry holds, flagged deleted or not.
    for (const InmoveModel &m : data.documents->getDocInmoveListFromDreestrAsMod(dreestrId))
        rows.append(InmoveViewModel::fromInmove(m));
    for (const ProdIncomeModel &m : data.documents->getDocProdIncomeListFromDreestrAsMod(dreestrId))
        rows.append(InmoveViewModel::fromProdIncome(m));
    const QList<MaterialModel> materials = refs.materialList();
    QList<InmoveViewModel> kept;
    for (const InmoveViewModel &r : rows) {
        const auto material = firstById(materials, r.materialId);
        // A document whose material is not in the list is left out, because its crop cannot be
        // determined.
        if (material && material->cropId == cropId)
            kept.append(r);
    }
    if (kept.isEmpty())
        throw PrintError(QStringLiteral("Нет данных для печати"));
    // Runs after the crop filter, so a document of another crop without a time does not stop the
    // print, and before the sort, whose comparison dereferences bruttoDate.
    for (const InmoveViewModel &r : kept)
        if (!r.bruttoDate)
            throw PrintError(QStringLiteral("У документа реестра нет времени взвешивания брутто"));
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto &a, const auto &b) { return *a.bruttoDate < *b.bruttoDate; });

    // The earliest document of the crop supplies the driver and vehicle for the whole sheet.
    const InmoveViewModel &first = kept.first();
    const auto driver = form::findDriver(refs, first.driverId, first.driverLocalId);
    const auto vehicle = firstById(refs.allTechList(), first.transportId);
    const QList<ZskModel> sites = refs.zskList();
    const QList<StoreModel> stores = refs.storeList();

    SP8InmovePdfModel m;
    // The dashes stay even when a part is missing: code A, prefix B and number 12 give "A-B-12",
    // and without the registry the result is "A--".
    m.reestrNumber = (wp ? wp->jurpersonCode : QString()) + u'-' + (dreestr ? dreestr->docPref : QString()) + u'-'
                     + (dreestr ? QString::number(dreestr->docNum) : QString());
    m.printDate = now;
    // The checks above guarantee at least one document and a time in each. With a single document
    // the start and the end are the same moment.
    m.startDate = *first.bruttoDate;
    m.startTime = DateTimeOperations::toDurationTime(*first.bruttoDate);
    m.endDate = *kept.last().bruttoDate;
    m.endTime = DateTimeOperations::toDurationTime(*kept.last().bruttoDate);
    m.orgName = org ? org->agnFullname : QString();
    m.zskName = wp ? wp->zskName : QString();
    m.driverName = driver ? driver->driverfio : QString();
    m.carMark = vehicle ? vehicle->prodName + u' ' + vehicle->techModelName : QString();
    m.carNumber = vehicle ? vehicle->regnumb : QString();
    // Numbering follows the sorted order and covers only the kept documents, so it runs from 1
    // without gaps.
    qint64 ordinal = 0;
    for (const InmoveViewModel &r : kept) {
        const auto material = firstById(materials, r.materialId);
        const auto site = firstById(sites, r.zskId);
        const auto from = firstById(stores, r.storeFromId);
        const auto to = firstById(stores, r.storeToId);
        m.rows.append({QString::number(++ordinal), material ? material->matname : QString(),
                       site ? site->name : QString(), from ? from->stNum : QString(), to ? to->stNum : QString(),
                       r.brutto.value_or(0), r.tara.value_or(0), r.netto.value_or(0), *r.bruttoDate});
        // An absent weight counts as 0, just as in its row, so the totals match the printed
        // columns. The net total adds up the stored net weights and is not gross minus tare.
        m.bruttoTotal += r.brutto.value_or(0);
        m.taraTotal += r.tara.value_or(0);
        m.nettoTotal += r.netto.value_or(0);
    }
    return m;
}

// The sp8Inmove profile wraps only cells given more than one line: the three-line headings of the
// data table wrap, while its one-line data cells do not.
SP8InmovePdfView::SP8InmovePdfView(std::shared_ptr<const AssetStore> assets, SP8InmovePdfModel model)
    : PdfView(std::move(assets), PdfViewProfile::sp8Inmove), m_model(std::move(model))
{
}

// Stacks the title over two columns, the captioned fields on the left and the codes on the right,
// both starting at the same top edge.
NodePtr SP8InmovePdfView::headerBuild() const
{
    const SP8InmovePdfModel &m = m_model;
    const auto large = [&](const QString &t, HAlign a = HAlign::center, bool visible = true) {
        return textLargeBuild(t, {.textAlign = a, .visible = visible});
    };
    const auto caption = [&](const QString &t) { return large(t, HAlign::left); };
    const auto boxed = [&](const QString &t) { return underlined(large(t, HAlign::left)); };
    const NodePtr veryLarge = textBuildFromStyle(QStringLiteral("РЕЕСТР ВОДИТЕЛЯ №"), textVeryLargeStyle(), {});
    const NodePtr number = sized(150, std::nullopt,
                                 underlined(textBuildFromStyle(m.reestrNumber, textVeryLargeStyle(),
                                                               {.bold = true, .textAlign = HAlign::left})));
    const NodePtr title = line({part(31, stacked({row({.children = {veryLarge, number}, .main = MainAlign::center}),
                                                  textBuildFromStyle(QStringLiteral("по движению зерна внутри склада"),
                                                                     textVeryLargeStyle(), {})})),
                                space(10)});

    const NodePtr empty = large(QString());
    // The second text is invisible but takes its room, which pads the hint on the right and shifts
    // it under the caption above.
    const NodePtr vehicleHint =
        row({.children = {large(QStringLiteral("(трактора)")), large(QStringLiteral("омашин"), HAlign::left, false)}});
    // The last line repeats the driver caption invisibly, so that the hint about the full name
    // starts below the name and not below the caption.
    const NodePtr fieldRows = stacked({
        empty,
        line({part(0, caption(QStringLiteral("Организация"))), part(1, boxed(m.orgName))}),
        line({part(0, caption(QStringLiteral("Подразделение"))), part(1, boxed(QString()))}),
        line({part(0, caption(QStringLiteral("Участок (ток)"))), part(1, boxed(m.zskName))}),
        empty,
        empty,
        line({part(0, caption(QStringLiteral("Водитель (тракторист)"))), part(1, boxed(m.driverName)),
              part(0, caption(QStringLiteral("Марка автомашины"))), part(1, boxed(m.carMark))}),
        line({part(0, large(QStringLiteral("Водитель (тракторист)"), HAlign::left, false)),
              part(1, textBuild(QStringLiteral("(фамилия, имя, отчество)"))), part(0, vehicleHint), part(1, nullptr)}),
    });
    auto codes =
        form::periodCodes(QStringLiteral("41857203"), m.printDate, m.startDate, m.startTime, m.endDate, m.endTime);
    // Added after the period codes, so the garage number closes the block.
    codes.emplace_back(QStringLiteral("Гаражный номер"), m.carNumber);
    std::vector<std::pair<NodePtr, NodePtr>> lines;
    for (const auto &[label, value] : codes)
        lines.emplace_back(large(label, HAlign::right), large(value));
    const NodePtr dates = form::labelledCodes(lines, 6, 4);
    return stacked({title, line({part(31, fieldRows), part(10, dates)}, CrossAlign::start), vgap(5)});
}

// Lays the rows from begin up to but not including end into three separate tables set side by
// side. Nothing but equal row counts and heights ties them together, so each data row has to be
// pushed to all three, in one-line cells.
NodePtr SP8InmovePdfView::dataTableBuild(qsizetype begin, qsizetype end, bool last) const
{
    // All headings reserve three lines, which gives the three tables a heading row of the same
    // height whatever the length of the words.
    const auto heading = [&](const QString &t) { return textLargeBuild(t, {.height = 3}); };
    const auto cell = [&](const QString &t) { return textLargeBuild(t); };
    std::vector<TableRow> left{{{heading(QStringLiteral("№")), heading(QStringLiteral("Наименование культуры")),
                                 heading(QStringLiteral("Код ЗСК")), heading(QStringLiteral("Номер склада отправки")),
                                 heading(QStringLiteral("Номер склада приёмки"))},
                                VAlign::middle},
                               {{cell(QStringLiteral("1")), cell(QStringLiteral("2")), cell(QStringLiteral("3")),
                                 cell(QStringLiteral("4")), cell(QStringLiteral("5"))}}};
    std::vector<TableRow> middle{
        {{heading(QStringLiteral("Брутто")), heading(QStringLiteral("Тара")), heading(QStringLiteral("Нетто"))},
         VAlign::middle},
        {{cell(QStringLiteral("6")), cell(QStringLiteral("7")), cell(QStringLiteral("8"))}}};
    std::vector<TableRow> right{{{heading(QStringLiteral("Время"))}, VAlign::middle}, {{cell(QStringLiteral("9"))}}};
    for (qsizetype i = begin; i < end; ++i) {
        const SP8InmoveRowPdfModel &r = m_model.rows[i];
        left.push_back(
            {{cell(r.number), cell(r.cultureName), cell(r.zskName), cell(r.storeFromNumber), cell(r.storeToNumber)}});
        middle.push_back(
            {{cell(form::twoDecimals(r.brutto)), cell(form::twoDecimals(r.tara)), cell(form::twoDecimals(r.netto))}});
        // Only the time of day fits this column; the dates of the period stand in the header.
        right.push_back({{cell(DateFormat(u"HH:mm:ss").format(r.bruttoDate))}});
    }
    // The totals are an extra row of the middle table alone. They cover the whole registry, not
    // just the rows of this page.
    if (last)
        middle.push_back({{cell(form::twoDecimals(m_model.bruttoTotal)), cell(form::twoDecimals(m_model.taraTotal)),
                           cell(form::twoDecimals(m_model.nettoTotal))}});
    NodePtr leftBlock = table({.columns = {ColumnWidth::weight(1), ColumnWidth::weight(3), ColumnWidth::weight(2),
                                           ColumnWidth::weight(1), ColumnWidth::weight(1)},
                               .rows = left,
                               .border = TableBorder::all()});
    // The label is a text line under the left table, level with the totals row, so it has no cell
    // borders.
    if (last)
        leftBlock = stacked(
            {leftBlock, textLargeBuild(QStringLiteral("ИТОГО:") + QString(15, u'\t'), {.textAlign = HAlign::right})});
    const NodePtr middleBlock =
        table({.columns = {ColumnWidth::weight(1), ColumnWidth::weight(1), ColumnWidth::weight(1)},
               .rows = middle,
               .border = TableBorder::all()});
    // There is no left border here because the middle table's right edge already draws that line.
    const NodePtr rightBlock = table({.columns = {ColumnWidth::weight(1)},
                                      .rows = right,
                                      .border = {.top = 1, .right = 1, .bottom = 1, .horizontalInside = 1}});
    // The left table's column weights 1+3+2+1+1 add up to its 8 parts, so one weight there is as
    // wide as the time column. Top alignment matters on the last page, where the right table is
    // one row shorter.
    return line({part(8, leftBlock), part(4, middleBlock), part(1, rightBlock)}, CrossAlign::start);
}

NodePtr SP8InmovePdfView::bylineBuild() const
{
    // Both lines add up to 41 parts: 10+7+2+10+12 and 19+10+12. The 19 equals the 10+7+2 before
    // the second blank, which puts the hint exactly under it; change the widths of both lines
    // together.
    const auto group = [&](const QString &caption) {
        return stacked({line({part(10, textLargeBuild(caption, {.textAlign = HAlign::left})),
                              part(7, underlined(textLargeBuild(QString()))), space(2),
                              part(10, underlined(textLargeBuild(QString()))), space(12)}),
                        line({space(19), part(10, textBuild(QStringLiteral("расшифровка подписи"))), space(12)})});
    };
    return stacked({vgap(10), group(QStringLiteral("Весовщик")), vgap(5),
                    group(QStringLiteral("Материально-ответственное лицо"))});
}

// Passes the row count, the two page limits and the block builders to registryPages. init() has to
// come first, since the builders read styles that throw until they are set.
std::vector<PdfPage> SP8InmovePdfView::build() const
{
    return form::registryPages(
        m_model.rows.size(), firstPageRowLimit, anotherPageRowLimit, kA4Portrait, [&] { return headerBuild(); },
        [&](qsizetype begin, qsizetype end, bool last) { return dataTableBuild(begin, end, last); },
        [&] { return Nodes{bylineBuild()}; });
}

} // namespace vm
