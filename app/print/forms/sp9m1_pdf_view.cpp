// The grape journal: the grape waybills of one harvest registry, one
// journal per grape sort, a row per batch of a trip.
#include "print/forms/form_parts.h"
#include "print/forms/form_text.h"
#include "print/forms/sp9_pdf_view.h"
#include "print/layout/pdf_document.h"
#include "print/print_error.h"
#include "utils/number_text.h"

namespace vm {

using namespace pdf;
using namespace form;

namespace {

// A trip with its container groups in their natural order.
struct TripGroups {
    // The fields are filled in this order by the brace initialiser in the trip loop, so a new
    // field needs its place there too.
    HreestrReisModel trip;
    QList<HreestrConGroupModel> groups;
    QList<qint64> batches;   // distinct batch numbers in order of first appearance
    // Distinct sort ids, also in order of first appearance; a journal takes the trip only when its
    // sort is in this list.
    QList<qint64> sorts;
};

} // namespace

// Collects the batches and sorts of each trip first, then walks sorts, trips and batches to make
// the rows. The two lists are independent, so a trip with batch 1 of sort A and batch 2 of sort B
// gives two rows in each of both journals. In journal A the row of batch 2 still shows the
// vehicle's weights, but its entry boxes, gross and net are 0 and its note is empty.
QList<SP9M1PdfModel> prepareSP9M1Models(PrintDataSource &data, qint64 hreestrId)
{
    PrintDocuments &docs = *data.documents;
    PrintReferences &refs = *data.references;
    const auto wp = refs.currentWp();
    if (!wp)
        throw PrintError(QStringLiteral("Не выбрана точка взвешивания"));
    // The agent may be absent from the list; its name and address then stay empty and printing
    // goes on.
    const auto agent = firstById(refs.agnList(), wp->agnId);
    const auto hreestr = docs.getDocHreestr(hreestrId);
    if (!hreestr)
        throw PrintError(QStringLiteral("Реестр не найден: ") + QString::number(hreestrId));
    const QList<DreestrModel> dreestrs = docs.getDocDreestrList();
    // Every trip and container group of the registry, flagged deleted or not,
    // as the grape waybill counts them.
    QList<HreestrReisModel> trips = docs.getDocHreestrReisListFromReestrAsMod(hreestrId);
    // All trips are checked before the sort, because the comparator dereferences bruttoDate and an
    // empty optional there is undefined behaviour. The waybill number below relies on the same
    // check.
    for (const HreestrReisModel &t : trips)
        if (!t.bruttoDate)
            throw PrintError(QStringLiteral("У рейса реестра нет времени взвешивания брутто"));
    // Trips go by gross weighing time, and the stable sort keeps trips with equal times in the
    // order the list gave them, so a reprint from the same list keeps its rows in place.
    std::stable_sort(trips.begin(), trips.end(),
                     [](const auto &a, const auto &b) { return *a.bruttoDate < *b.bruttoDate; });

    QList<TripGroups> records;
    QList<qint64> sortIds;
    for (const HreestrReisModel &t : trips) {
        TripGroups r{t, {}, {}, {}};
        r.groups = docs.getDocHreestrConGroupListFromReis(t.id);
        // This order has to be set before the loop below, since it decides the order of batches
        // and sorts, which package type is found first and which group supplies the note.
        std::stable_sort(r.groups.begin(), r.groups.end(),
                         [](const auto &a, const auto &b) { return a.compareTo(b) < 0; });
        for (const HreestrConGroupModel &g : r.groups) {
            // A group without a batch number or without a sort adds nothing to the respective
            // list.
            if (g.purtNumber && !r.batches.contains(*g.purtNumber))
                r.batches.append(*g.purtNumber);
            if (g.sortId && !r.sorts.contains(*g.sortId))
                r.sorts.append(*g.sortId);
            // The order of the journals: first appearance over all trips by weighing time. Trips
            // with sorts 7, 3 and then 3, 5 give journals 7, 3, 5.
            if (g.sortId && !sortIds.contains(*g.sortId))
                sortIds.append(*g.sortId);
        }
        records.append(r);
    }
    // Covers a registry without trips as well as one whose groups carry no sort.
    if (sortIds.isEmpty())
        throw PrintError(QStringLiteral("Нет данных для печати"));

    // The reference lists are read once here, ahead of the nested loops that look things up in
    // them for each journal, trip and row.
    const QList<PackageTypeModel> packages = refs.packageTypeList();
    const QList<TechModel> vehicles = refs.transportList();
    const QList<DriverModel> drivers = refs.driverList();
    const QList<HarvLotModel> lots = refs.harvLotList();
    const QList<MaterialSortModel> sorts = refs.materialSortList();
    // The registry stores a user id, so the person is matched by userId and not by the person's
    // own id.
    const auto weigher =
        firstWhere(refs.personList(), [&](const PersonModel &p) { return p.userId == hreestr->weightUserId; });
    // Empty when the group's type is not in the list; such a group is then counted neither as
    // boxes nor as pallets on exit.
    const auto heightOf = [&](const HreestrConGroupModel &g) -> std::optional<double> {
        const auto type = firstById(packages, g.typeId);
        return type ? std::optional(type->height) : std::nullopt;
    };
    // Height tells the two kinds of package apart: above 0 is a box, exactly 0 a pallet. The
    // search covers all groups of the trip, whatever their batch or sort, so the rows of one trip
    // share the same box and pallet weight.
    const auto firstPackage = [&](const TripGroups &r, bool boxes) -> std::optional<PackageTypeModel> {
        for (const HreestrConGroupModel &g : r.groups) {
            const auto type = firstById(packages, g.typeId);
            if (type && (boxes ? type->height > 0 : type->height == 0))
                return type;
        }
        return std::nullopt;
    };

    QList<SP9M1PdfModel> journals;
    for (qint64 sortId : sortIds) {
        SP9M1PdfModel j;
        j.agentName = agent ? agent->agnName : QString();
        j.agentAddress = agent ? form::text(agent->address) : QString();
        // Journals of one registry share its number and date; only the sort name tells them apart
        // in the header.
        j.journalNumber = form::harvestRegistryNumber(wp->jurpersonCode, hreestr->docPref, hreestr->docNum);
        j.journalDate = hreestr->whiftDate;
        const auto sort = firstById(sorts, sortId);
        j.sortName = sort ? sort->name : QString();
        j.weigherName = weigher ? weigher->name : QString();
        for (const TripGroups &r : records) {
            // Trips are filtered by sort here, while the groups of a trip are filtered again in
            // the innermost loop.
            if (!r.sorts.contains(sortId))
                continue;
            const auto dreestr = firstById(dreestrs, r.trip.dreestrLocalId);
            const auto vehicle = firstById(vehicles, r.trip.transportId);
            const auto driver = firstById(drivers, r.trip.driverId);
            const auto boxType = firstPackage(r, true);
            const auto palletType = firstPackage(r, false);
            // A trip without a batch number gives no row, so a journal can end up with a header
            // and an empty row list.
            for (qint64 batch : r.batches) {
                SP9M1RowPdfModel row;
                row.purtNumber = batch;
                // Five parts joined by dashes. With code 12, prefix A, number 45, a seconds value
                // of 30600 and batch 3 the result is 12-A-45-30600-3. When the dreestr is not
                // found its two parts are empty but their dashes stay: 12---30600-3.
                row.waybillNumber =
                    QStringList{wp->jurpersonCode, dreestr ? dreestr->docPref : QString(),
                                dreestr ? QString::number(dreestr->docNum) : QString(),
                                QString::number(form::secondsOfDay(*r.trip.bruttoDate)), QString::number(batch)}
                        .join(u'-');
                // These are the weights of the whole vehicle, repeated on each batch row of the
                // trip; a missing weight becomes 0 instead of stopping the print.
                row.entry.weight = r.trip.brutto.value_or(0);
                row.exit.weight = r.trip.tara.value_or(0);
                std::optional<HreestrConGroupModel> firstOfBatch;
                // A group with a field and a harvest lot counts as entry boxes if batch and sort
                // match, one with a field but no lot as entry pallets, and one without a field as
                // exit packages. A group with a lot but another batch or sort falls through all
                // branches. Pallets and exit packages are not tied to a batch, so they repeat on
                // each row of the trip.
                for (const HreestrConGroupModel &g : r.groups) {
                    const bool loaded = g.fieldId.has_value();
                    if (loaded && g.harvLotId && g.purtNumber == batch && g.sortId == sortId) {
                        // Tested only for groups that enter the sums, since both values are
                        // dereferenced just below; one such gap stops the printing of all
                        // journals.
                        if (!g.brutto || !g.netto)
                            throw PrintError(QStringLiteral("У партии рейса нет массы брутто или нетто"));
                        // Several groups may share batch and sort and are added up: 40 boxes of
                        // 620 gross and 560 net plus 20 boxes of 310 and 280 give 60, 930 and 840.
                        row.entry.boxCount += g.count;
                        row.brutto += *g.brutto;
                        row.netto += *g.netto;
                        if (!firstOfBatch)
                            firstOfBatch = g;
                    } else if (loaded && !g.harvLotId) {
                        row.entry.palletCount += g.count;
                    } else if (!loaded) {
                        const auto height = heightOf(g);
                        // An unknown type must be ruled out before the height is read; a negative
                        // height matches neither branch.
                        if (height && *height > 0)
                            row.exit.boxCount += g.count;
                        else if (height && *height == 0)
                            row.exit.palletCount += g.count;
                    }
                }
                // Without a box type the column prints 0, while without a pallet type the pallet
                // column stays blank, which is why that field is text.
                row.boxWeight = boxType ? boxType->weight : 0;
                row.palletWeight = palletType ? realToText(palletType->weight) : QString();
                row.vehicle =
                    (vehicle ? vehicle->techModelName : QString()) + u' ' + (vehicle ? vehicle->regnumb : QString());
                row.driverName = driver ? driver->driverfio : QString();
                // The note comes from the lot of the first matching group only, even if later
                // groups of the batch belong to other lots. It is the lot's description or, when
                // there is none, its number.
                const auto lot = firstOfBatch ? firstById(lots, firstOfBatch->harvLotId) : std::nullopt;
                row.note = lot ? (lot->description ? *lot->description : QString::number(lot->number)) : QString();
                j.rows.append(row);
            }
        }
        journals.append(j);
    }
    return journals;
}

SP9M1PdfView::SP9M1PdfView(std::shared_ptr<const AssetStore> assets, QList<SP9M1PdfModel> journals)
    : PdfView(std::move(assets)), m_journals(std::move(journals))
{
}

// Empty small lines separate the blocks; one node serves all three places.
NodePtr SP9M1PdfView::headerBuild(const SP9M1PdfModel &j) const
{
    TextStyle small = textLargeStyle();
    small.size = 9;
    small.hasBold = true;
    TextStyle title = textLargeStyle();
    title.size = 14;
    const auto s = [&](const QString &t, HAlign a = HAlign::center) {
        return textBuildFromStyle(t, small, {.textAlign = a});
    };
    const auto t = [&](const QString &text, HAlign a = HAlign::center) {
        return textBuildFromStyle(text, title, {.textAlign = a});
    };
    const NodePtr emptySmall = s(QString());
    // Clipped, so that a long agent name or address is cut at its own box instead of running into
    // the approval text beside it.
    const NodePtr agent = box({.child = stacked({s(j.agentName), s(j.agentAddress)}), .clip = true});
    const NodePtr approval =
        column({.children = {s(QStringLiteral("Форма утверждена приказом"), HAlign::right),
                             s(QStringLiteral("руководителя от 23.07.2019г. № 134"), HAlign::right)},
                .cross = CrossAlign::end});
    return stacked({line({part(1, agent), part(0, form::hgap(10)), part(0, approval)}, CrossAlign::start), emptySmall,
                    t(QStringLiteral("Журнал № ") + j.journalNumber + QStringLiteral(" от ")
                      + kDateFormatter.format(j.journalDate) + QStringLiteral(" г.")),
                    t(QStringLiteral("накладных на виноград, отправленный в переработку")), emptySmall,
                    t(QStringLiteral("Сорт винограда ") + j.sortName, HAlign::left), emptySmall});
}

// Draws rows begin up to but not including end. The headings and each row are separate tables that
// line up only because they share the same column weights.
NodePtr SP9M1PdfView::dataTableBuild(const QList<SP9M1RowPdfModel> &rows, qsizetype begin, qsizetype end) const
{
    const auto head = [&](const QString &t, int lines) { return textLargeBuild(t, {.height = lines}); };
    const auto cell = [&](const QString &t) { return textLargeBuild(t, {.height = 2, .softWrap = true}); };
    // Shared by the headings and the cells of both vehicle columns; different weights in the two
    // would break the vertical rules.
    const std::vector<ColumnWidth> sub{ColumnWidth::weight(3), ColumnWidth::weight(2), ColumnWidth::weight(2)};
    const auto move = [&](const QString &caption) {
        // One caption line plus three lines of sub-headings make four, the height of the other
        // headings in the row.
        return stacked(
            {head(caption, 1),
             table({.columns = sub,
                    .rows = {{{head(QStringLiteral("вес\r\nмашины"), 3), head(QStringLiteral("кол-во\r\nящиков"), 3),
                               head(QStringLiteral("кол-во\r\nподдо-\r\nнов"), 3)}}},
                    .border = {.top = 1, .verticalInside = 1}})});
    };
    std::vector<ColumnWidth> columns;
    // The weights add up to 296, in the order of the headings below; headings and row cells must
    // change together with this list.
    for (double w : {10.0, 34.0, 45.0, 45.0, 12.0, 12.0, 18.0, 18.0, 34.0, 34.0, 34.0})
        columns.push_back(ColumnWidth::weight(w));
    const NodePtr headings = table(
        {.columns = columns,
         .rows = {{{head(QStringLiteral("№ пп"), 4), head(QStringLiteral("№\r\nнакл."), 4),
                    move(QStringLiteral("При въезде")), move(QStringLiteral("При выезде")),
                    head(QStringLiteral("Вес\r\nодного\r\nящика"), 4),
                    head(QStringLiteral("Вес\r\nодного\r\nподдо-\r\nна"), 4), head(QStringLiteral("Вес\r\nбрутто"), 4),
                    head(QStringLiteral("Вес нетто"), 4), head(QStringLiteral("Автомашина"), 4),
                    head(QStringLiteral("Водитель"), 4), head(QStringLiteral("Примечание"), 4)}}},
         .border = {.left = 1, .top = 1, .right = 1, .bottom = 1, .verticalInside = 1}});
    const auto moveCells = [&](const MoveInfo &m) {
        return table({.columns = sub,
                      .rows = {{{cell(realToText(m.weight)), cell(QString::number(m.boxCount)),
                                 cell(QString::number(m.palletCount))}}},
                      .border = {.verticalInside = 1}});
    };
    // The headings carry the only top border. Each row draws just its bottom one, otherwise the
    // rule between two rows would be doubled.
    Nodes items{headings};
    // Starts at 0 in each call, so the total line covers the rows of this page and not those of
    // the whole journal.
    double pageNetto = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const SP9M1RowPdfModel &r = rows[i];
        pageNetto += r.netto;
        items.push_back(table({.columns = columns,
                               .rows = {{{cell(QString::number(r.purtNumber)), cell(r.waybillNumber),
                                          moveCells(r.entry), moveCells(r.exit), cell(realToText(r.boxWeight)),
                                          cell(r.palletWeight), cell(realToText(r.brutto)), cell(realToText(r.netto)),
                                          cell(r.vehicle), cell(r.driverName), cell(r.note)}}},
                               .border = {.left = 1, .right = 1, .bottom = 1, .verticalInside = 1}}));
    }
    // The total is placed by fixed sizes to stand under the net weight column. That column has 18
    // of the 296 weight units, which in a table 814 wide is 49.5. The gap and the width do not
    // follow the column weights and have to be adjusted by hand when those change.
    items.push_back(row({.children = {textLargeBuild(QStringLiteral("Итого, кг")), form::hgap(444.4),
                                      sized(49.5, std::nullopt,
                                            box({.child = cell(realToText(pageNetto)), .border = {1, 0, 1, 1}}))}}));
    return stacked(items);
}

// The post is fixed text, and the name is empty when no person matched the registry's weigher.
NodePtr SP9M1PdfView::bylineBuild(const SP9M1PdfModel &j) const
{
    const auto two = [&](const QString &t) { return textLargeBuild(t, {.height = 2}); };
    const NodePtr signers =
        sized(354, std::nullopt,
              table({.columns = {ColumnWidth::fixed(56), ColumnWidth::fixed(56), ColumnWidth::weight(1)},
                     .rows = {{{two(QStringLiteral("помощник\r\nагронома")), two(QString()), two(j.weigherName)}},
                              {{textBuild(QStringLiteral("(должность)")), textBuild(QStringLiteral("   (подпись)")),
                                textBuild(QStringLiteral("(ФИО)"))}}},
                     .border = {.horizontalInside = 1}}));
    return stacked({emptyLargeText(),
                    line({part(0, textLargeBuild(QStringLiteral("Реестр составил:"))), space(1), part(0, signers)})});
}

// Hands the three builders to the common pager, which asks for the table by row range. The
// last-page flag is ignored here because each table ends with its own total.
std::vector<PdfPage> SP9M1PdfView::pagesBuild(const SP9M1PdfModel &j) const
{
    return form::registryPages(
        j.rows.size(), firstPageRowLimit, anotherPageRowLimit, kA4Landscape, [&] { return headerBuild(j); },
        [&](qsizetype begin, qsizetype end, bool) { return dataTableBuild(j.rows, begin, end); },
        [&] { return Nodes{bylineBuild(j)}; });
}

std::vector<PdfPage> SP9M1PdfView::build() const
{
    // Each journal is paged on its own, so a sort starts on a new page with its own header; an
    // empty list gives no pages.
    std::vector<PdfPage> pages;
    for (const SP9M1PdfModel &j : m_journals)
        for (PdfPage &p : pagesBuild(j))
            pages.push_back(std::move(p));
    return pages;
}

} // namespace vm
