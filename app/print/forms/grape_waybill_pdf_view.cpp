/*
 * Turns one harvest trip into A4 waybill pages in two stages. The prepare function reads the trip,
 * its registries and the reference lists, stops with a PrintError when something essential is
 * absent, and fills one plain model for each harvest lot found among the trip's boxes. The view
 * then lays those models out without going back to the data source. Driver, vehicle, barcode and
 * pallet count belong to the trip and repeat in each model, while box count, gross and net are
 * summed per lot.
 */
#include "print/forms/grape_waybill_pdf_view.h"

#include "print/forms/form_lookups.h"
#include "print/forms/form_parts.h"
#include "print/forms/form_text.h"
#include "print/layout/barcode.h"
#include "print/layout/pdf_document.h"
#include "print/print_error.h"
#include "utils/date_format.h"
#include "utils/number_text.h"

#include <cmath>

namespace vm {

using namespace pdf;
using namespace form;

namespace {

// A group without a field id is not loaded and counts neither as boxes nor as pallets.
bool isLoaded(const HreestrConGroupModel &g) { return g.fieldId.has_value(); }

} // namespace

// Gathers and checks the trip-wide data first, then loops over the lots. An agent, driver,
// vehicle, sort, weigher or weighing point that is not found does not stop the form: its place
// prints blank.
QList<SP310M1PdfModel> prepareSP310M1Models(PrintDataSource &data, qint64 reisId)
{
    PrintDocuments &docs = *data.documents;
    PrintReferences &refs = *data.references;
    // The current work point supplies both the agent in the page's top corner and the first part
    // of the waybill number.
    const auto wp = refs.currentWp();
    if (!wp)
        throw PrintError(QStringLiteral("Не выбрана точка взвешивания"));
    const QList<AgnlistModel> agents = refs.agnList();
    const auto agent = firstById(agents, wp->agnId);
    const auto reis = docs.getDocHreestrReis(reisId);
    if (!reis)
        throw PrintError(QStringLiteral("Рейс не найден: ") + QString::number(reisId));
    // A trip with no registry link throws inside tripDreestrId. A link whose registry record is
    // not found passes, and leaves the prefix and number parts of the waybill number empty.
    const auto dreestr = docs.getDocDreestr(form::tripDreestrId(docs, *reis));

    // Loaded groups: pallets in stored order, boxes in the groups' order.
    const QList<PackageTypeModel> packages = refs.packageTypeList();
    QList<HreestrConGroupModel> boxes, pallets;
    for (const HreestrConGroupModel &g : docs.getDocHreestrConGroupListFromReis(reisId)) {
        // The package height decides the kind: above zero is a box, otherwise a pallet. Groups of
        // an unknown type are dropped here, which lets packageOf below dereference its look-up.
        const auto type = firstById(packages, g.typeId);
        if (!isLoaded(g) || !type)
            continue;
        (type->height > 0 ? boxes : pallets).append(g);
    }
    // Stable, so groups that compare equal keep their stored order. The order of the pages and the
    // choice of each lot's first group both follow from it.
    std::stable_sort(boxes.begin(), boxes.end(), [](const auto &a, const auto &b) { return a.compareTo(b) < 0; });

    // The registry is needed for the waybill date and for the user who weighed.
    if (!reis->parentLocalId)
        throw PrintError(QStringLiteral("Рейс не входит в реестр"));
    const auto hreestr = docs.getDocHreestr(*reis->parentLocalId);
    if (!hreestr)
        throw PrintError(QStringLiteral("Реестр рейса не найден: ") + QString::number(*reis->parentLocalId));
    const auto driver = firstById(refs.driverList(), reis->driverId);
    const auto vehicle = firstById(refs.transportList(), reis->transportId);
    // Pages come from the lots of box groups, so a trip with pallets alone has nothing to print.
    if (boxes.isEmpty())
        throw PrintError(QStringLiteral("Нет данных для печати"));
    // Length is counted in UTF-8 bytes, the form later handed to qrPicture with the same version
    // 4. Ten Cyrillic letters count as 20 bytes.
    if (reis->barcode.toUtf8().size() > qrByteCapacityL(4))
        throw PrintError(QStringLiteral("Штрихкод документа длиннее %1 байт: %2")
                             .arg(qrByteCapacityL(4))
                             .arg(reis->barcode.toUtf8().size()));

    // A box group that the weight allocation has not finished cannot print.
    QList<qint64> lotIds;
    // Does two jobs: proves that lot, gross and net are set, so that later code may dereference
    // them, and lists each lot once in order of first occurrence. Groups of lots 7, 3, 7 give the
    // list 7, 3 and so two pages.
    for (const HreestrConGroupModel &g : boxes) {
        if (!g.harvLotId || !g.brutto || !g.netto)
            throw PrintError(QStringLiteral("У группы ящиков нет партии урожая или массы"));
        if (!lotIds.contains(*g.harvLotId))
            lotIds.append(*g.harvLotId);
    }
    const QList<HarvLotModel> lots = refs.harvLotList();
    const QList<MaterialModel> materials = refs.materialList();
    const QList<MaterialSortModel> sorts = refs.materialSortList();
    // The weigher is matched by user id, not by the person's own id.
    const auto weigher =
        firstWhere(refs.personList(), [&](const PersonModel &p) { return p.userId == hreestr->weightUserId; });
    // The printed address is that of the point recorded on the trip, which need not be the current
    // work point.
    const auto weighingWp = firstById(refs.wpList(), reis->wpId);
    qint64 palletCount = 0;
    // Pallets are not split between lots: each page of the trip shows this same total.
    for (const HreestrConGroupModel &g : pallets)
        palletCount += g.count;
    const auto packageOf = [&](const HreestrConGroupModel &g) { return *firstById(packages, g.typeId); };
    // Part of the waybill number: a gross weighing at 10:15:30 gives 36930. Without a gross
    // weighing date the part is empty.
    const QString seconds = reis->bruttoDate ? QString::number(form::secondsOfDay(*reis->bruttoDate)) : QString();

    QList<SP310M1PdfModel> models;
    for (qint64 lotId : lotIds) {
        const auto lot = firstById(lots, lotId);
        if (!lot)
            throw PrintError(QStringLiteral("Партия урожая не найдена: ") + QString::number(lotId));
        const auto material = firstById(materials, lot->materialId);
        const auto sort = material ? firstById(sorts, material->sortId) : std::nullopt;
        // Has at least one group, because the lot id was taken from these same boxes; the calls of
        // first() below rely on that.
        QList<HreestrConGroupModel> own;
        for (const HreestrConGroupModel &g : boxes)
            if (g.harvLotId == lotId)
                own.append(g);
        SP310M1PdfModel m;
        m.agentName = agent ? agent->agnName : QString();
        m.agentAddress = agent ? agent->address.value_or(QString()) : QString();
        // A lot's description, when set, is printed instead of its number.
        m.plotNumber = lot->description ? *lot->description : QString::number(lot->number);
        // Code 001, registry prefix РУ and number 17, 36930 seconds and purtNumber 2 give
        // "001-РУ-17-36930-2". A missing part becomes empty text and its hyphen stays, so the
        // positions of the others do not shift.
        m.waybillNumber = QStringList{wp->jurpersonCode, dreestr ? dreestr->docPref : QString(),
                                      dreestr ? QString::number(dreestr->docNum) : QString(), seconds,
                                      own.first().purtNumber ? QString::number(*own.first().purtNumber) : QString()}
                              .join(u'-');
        m.waybillDate = hreestr->whiftDate;
        m.driverName = driver ? driver->driverfio : QString();
        m.vehicle = (vehicle ? vehicle->techModelName : QString()) + u' ' + (vehicle ? vehicle->regnumb : QString());
        m.sortName = sort ? sort->name : QString();
        m.weigherName = weigher ? weigher->name : QString();
        m.weighingAddress = weighingWp ? weighingWp->address.value_or(QString()) : QString();
        m.barcode = reis->barcode;
        for (const HreestrConGroupModel &g : own) {
            m.boxCount += g.count;
            m.brutto += *g.brutto;
            m.netto += *g.netto;
        }
        m.palletCount = palletCount;
        // The form has one tare cell for boxes and one for pallets, so each takes the weight of a
        // first group: the lot's first in sorted order, and the trip's first stored pallet group.
        m.boxWeight = packageOf(own.first()).weight;
        m.palletWeight = pallets.isEmpty() ? QString() : realToText(packageOf(pallets.first()).weight);
        models.append(m);
    }
    return models;
}

SP310M1PdfView::SP310M1PdfView(std::shared_ptr<const AssetStore> assets, QList<SP310M1PdfModel> models)
    : PdfView(std::move(assets)), m_models(std::move(models))
{
}

std::vector<PdfPage> SP310M1PdfView::build() const
{
    std::vector<PdfPage> pages;
    for (const SP310M1PdfModel &m : m_models)
        pages.push_back({kA4Portrait, Insets::all(15), firstPageBuild(m)});
    return pages;
}

// Builds each band of the page as its own node and stacks them at the end. Captions are parts of
// weight 0, which keep their natural width, and the underlined values beside them take the rest.
NodePtr SP310M1PdfView::firstPageBuild(const SP310M1PdfModel &m) const
{
    TextStyle small = textLargeStyle();
    small.size = 9;
    small.hasBold = true;
    TextStyle title = textLargeStyle();
    title.size = 14;
    // Bold size 9 text with a stated height in lines; a caption containing line breaks must pass
    // the number of lines it needs.
    const auto s = [&](const QString &t, HAlign a = HAlign::center, int lines = 1) {
        return textBuildFromStyle(t, small, {.height = lines, .textAlign = a});
    };
    const auto natural = [&](const QString &t) { return textBuildFromStyle(t, small, {.textAlign = HAlign::left}); };
    const auto writing = [&](NodePtr content) { return underlined(std::move(content)); };
    const auto largeLeft = [&](const QString &t) { return textLargeBuild(t, {.textAlign = HAlign::left}); };

    // 1. The top line.
    const QString address = m.agentAddress.trimmed();
    // Rounds up at 72 characters a line, with at most five lines: 100 characters give 171 / 72 =
    // 2, 400 give 6 cut to 5, and an empty address gives 0.
    const int addressLines = std::min<int>(5, int((address.size() + 71) / 72));
    const NodePtr left = stacked(
        {s(m.agentName, HAlign::left),
         textBuildFromStyle(address, small, {.height = addressLines, .softWrap = true, .textAlign = HAlign::left})});
    const NodePtr plot =
        sized(160, std::nullopt,
              line({part(0, column({.children = {s(QStringLiteral("Участок")), s(QStringLiteral("№"))}})),
                    part(1, writing(s(m.plotNumber)))}));
    const NodePtr right = column({.children = {s(QStringLiteral("Форма утверждена приказом")),
                                               s(QStringLiteral("руководителя от 23.07.2019г. № 134"), HAlign::right),
                                               s(QStringLiteral("Форма № 11")), emptyLargeText(), plot}});
    const NodePtr top = line({part(1, left), part(0, right)}, CrossAlign::start);

    // 3. The title: a line as narrow as its content.
    const auto t = [&](const QString &text) { return textBuildFromStyle(text, title, {}); };
    // The underlined box is as wide as its text unless a limit is given. The added 10 covers the
    // two side paddings of 5: under a limit of 350, text 340 wide still fits, while wider text
    // gets a fixed box and is clipped.
    const auto titleBox = [&](const QString &text, std::optional<double> maxWidth) {
        const NodePtr cell = textBuildFromStyle(text, title, {.padding = false});
        NodePtr boxed = box({.child = cell, .padding = {5, 0, 5, 0}, .border = Borders::under()});
        if (maxWidth && title.width(text) + 10 > *maxWidth)
            boxed = box(
                {.child = cell, .width = *maxWidth, .padding = {5, 0, 5, 0}, .border = Borders::under(), .clip = true});
        return boxed;
    };
    const NodePtr titleLine =
        row({.children = {t(QStringLiteral("НАКЛАДНАЯ №")), titleBox(m.waybillNumber, 350.0), t(QStringLiteral("от")),
                          titleBox(DateFormat(u"dd.MM").format(m.waybillDate), std::nullopt),
                          t(QString::number(m.waybillDate.year()))},
             .main = MainAlign::center});

    // 5, 6. Driver, vehicle and sort.
    const NodePtr driverLine =
        line({part(0, natural(QStringLiteral("Через"))), part(5, writing(largeLeft(m.driverName))),
              part(0, natural(QStringLiteral("автомашина"))), part(2, writing(largeLeft(m.vehicle))),
              part(0, form::hgap(70))});
    // The closing gap of 70 equals the driver line's, so both underlines end at the same place.
    const NodePtr sortLine = line({part(0, natural(QStringLiteral("Сорт винограда"))),
                                   part(1, writing(largeLeft(m.sortName))), part(0, form::hgap(70))});

    // 8. The main table.
    const auto round = [](double v) { return form::wholeKg(v); };
    // A caption over one row of headings and one of values. It draws no outer sides or bottom,
    // since the main table already rules the cell around it.
    const auto subTable = [&](const QString &caption, Nodes headings, Nodes values) {
        return stacked({s(caption), table({.rows = {{std::move(headings)}, {std::move(values)}},
                                           .border = {.top = 1, .horizontalInside = 1, .verticalInside = 1}})});
    };
    // The empty box is four lines high, as are a neighbour's caption line and three-line headings
    // together; the gap of 1 answers to the rule under that caption. Its underline thus continues
    // the line between headings and values.
    const NodePtr sent = stacked({vgap(1), box({.child = s(QString(), HAlign::center, 4), .border = Borders::under()}),
                                  s(QStringLiteral("Отправлено"), HAlign::center, 3)});
    const NodePtr places = subTable(
        QStringLiteral("Кол-во мест"),
        {s(QStringLiteral("ящики"), HAlign::center, 3), s(QStringLiteral("паллет"), HAlign::center, 3)},
        {s(QString::number(m.boxCount), HAlign::center, 3), s(QString::number(m.palletCount), HAlign::center, 3)});
    // The calculated gross cell is left blank; the actual gross and net are the lot's sums in
    // whole kilograms.
    const NodePtr weights = subTable(
        QStringLiteral("Вес, кг"),
        {s(QStringLiteral("тара\r\n(ящик)"), HAlign::center, 3),
         s(QStringLiteral("тара\r\n(паллет)"), HAlign::center, 3),
         s(QStringLiteral("брутто \r\nрасчетный"), HAlign::center, 3),
         s(QStringLiteral("брутто\r\nфакт"), HAlign::center, 3), s(QStringLiteral("нетто\r\nфакт"), HAlign::center, 3)},
        {s(realToText(m.boxWeight), HAlign::center, 3), s(m.palletWeight, HAlign::center, 3), s(QString()),
         s(round(m.brutto), HAlign::center, 3), s(round(m.netto), HAlign::center, 3)});
    // The values are left blank for filling in; the first cell's three lines give the row its
    // height.
    const NodePtr quality = subTable(QStringLiteral("Количество, проц."),
                                     {s(QStringLiteral("сахар\r\nг/100\r\nсм3"), HAlign::center, 3),
                                      s(QStringLiteral("раздавлен-\r\nность\r\nягод, %"), HAlign::center, 3),
                                      s(QStringLiteral("больных\r\nи пор-\r\nченных, %"), HAlign::center, 3),
                                      s(QStringLiteral("примеси\r\nдругих\r\nсортов, %"), HAlign::center, 3)},
                                     {s(QString(), HAlign::center, 3), s(QString()), s(QString()), s(QString())});
    const NodePtr mainTable = table({.columns = {ColumnWidth::weight(23), ColumnWidth::weight(30),
                                                 ColumnWidth::weight(97), ColumnWidth::weight(77)},
                                     .rows = {{{sent, places, weights, quality}}},
                                     .border = TableBorder::all()});

    // 9. Signatures.
    const NodePtr emptyLine = writing(emptyLargeText());
    // The right block is fixed at 230 after a gap of 110 and the left part takes what remains. A
    // null left part becomes empty space of the same share, so the right blocks stay aligned.
    const auto signature = [&](NodePtr leftPart, const QString &caption, NodePtr value) {
        return line({part(1, std::move(leftPart)), part(0, form::hgap(110)),
                     part(0, sized(230, std::nullopt, line({part(0, natural(caption)), part(1, std::move(value))})))});
    };
    const NodePtr signatures =
        stacked({signature(line({part(0, natural(QStringLiteral("Отправил с поля"))), part(1, emptyLine)}),
                           QStringLiteral("Сдал водитель"), emptyLine),
                 vgap(20),
                 signature(line({part(0, natural(QStringLiteral("Принял водитель"))), part(1, emptyLine)}),
                           QStringLiteral("Взвесил весовщик"), writing(largeLeft(m.weigherName))),
                 vgap(20), signature(nullptr, QStringLiteral("Принял нач. цеха переработки"), emptyLine)});

    Nodes items{
        top,
        vgap(5),
        column({.children = {titleLine, t(QStringLiteral("на виноград, отправленный в переработку"))}}),
        vgap(20),
        driverLine,
        sortLine,
        vgap(5),
        mainTable,
        vgap(20),
        signatures,
        vgap(20),
        line({part(0, natural(QStringLiteral("Фактическое взвешивание производится на весах предприятия по адресу: "))),
              part(1, textBuildFromStyle(m.weighingAddress, small, {.softWrap = true, .textAlign = HAlign::left}))})};
    // No barcode, no symbol. The prepare function has checked the length against version 4; a
    // model filled elsewhere must keep to the same limit.
    if (!m.barcode.isEmpty()) {
        items.push_back(vgap(10));
        items.push_back(aligned(HAlign::center, VAlign::bottom, picture(qrPicture(m.barcode.toUtf8(), 4), 120)));
    }
    return stacked(items);
}

} // namespace vm
