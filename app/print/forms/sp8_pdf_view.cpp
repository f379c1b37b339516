/*
 * Turns selected trips into SP-8 registry models and lays a model out on landscape A4 pages.
 * prepareSP8Models makes one model of the whole selection or splits it into groups, and prepareOne
 * fills each model with a summary row per trip followed by the rows of its tickets. The sign of a
 * row's number tells the two kinds apart, and rowTable relies on it for weight, alignment and
 * blank cells. buildPages flattens the nested rows before they are divided into pages.
 */
#include "print/forms/sp8_pdf_view.h"

#include "print/forms/form_lookups.h"
#include "print/forms/form_parts.h"
#include "print/forms/form_text.h"
#include "print/layout/pdf_document.h"
#include "print/print_error.h"

namespace vm {

using namespace pdf;
using namespace form;

// ---- gathering ----

std::optional<qint64> fieldDeptIdOf(PrintDataSource &data, const HreestrReisModel &trip)
{
    // The first ticket alone decides the department. A trip without tickets, or whose first ticket
    // has no field, has none.
    const QList<HreestrTicketModel> tickets = data.documents->getDocHreestrTicketListFromReis(trip.id);
    if (tickets.isEmpty() || !tickets.first().fieldId)
        return std::nullopt;
    const qint64 field = *tickets.first().fieldId;
    const auto plan =
        firstWhere(data.references->harvPlanList(), [&](const HarvPlanModel &p) { return p.fieldId == field; });
    // The first plan found for the field wins; its own department may be absent too, which gives
    // the same result as finding no plan.
    return plan ? plan->deptId : std::nullopt;
}

namespace {

// Expects at least one trip. Registry, organisation, driver and vehicle come from the first one,
// while rows and weights come from all of them.
SP8PdfModel prepareOne(PrintDataSource &data, const QList<HreestrReisModel> &trips)
{
    PrintReferences &refs = *data.references;
    const HreestrReisModel &first = trips.first();
    const auto wp = firstById(refs.wpList(), refs.wpId());
    // The registry is the one reference that must exist, as its number and date identify the
    // sheet. The other lookups fall back to blank text.
    if (!first.dreestrLocalId)
        throw PrintError(QStringLiteral("Рейс не прикреплён к реестру водителя"));
    const auto dreestr = data.documents->getDocDreestr(*first.dreestrLocalId);
    if (!dreestr)
        throw PrintError(QStringLiteral("Реестр водителя не найден: ") + QString::number(*first.dreestrLocalId));
    const QList<AgnlistModel> agents = refs.agnList();
    const auto agent = firstById(agents, first.partyAgnId);
    const auto driver = form::findDriver(refs, first.driverId, first.driverLocalId);
    const auto vehicle = firstById(refs.allTechList(), first.transportId);
    const auto wpAgent = wp ? firstById(agents, wp->agnId) : std::nullopt;
    const auto unit = wp ? firstById(refs.dicmountList(), wp->dicmountId) : std::nullopt;
    // These lists are fetched once, ahead of the loops over trips and tickets that search them.
    const QList<MaterialModel> materials = refs.materialList();
    const QList<FondModel> fonds = refs.fondList();
    const QList<HarvPlanModel> plans = refs.harvPlanList();

    SP8PdfModel m;
    // Code A, prefix B and number 12 give "A-B-12"; without a site the text starts with the dash.
    m.reestrNumber =
        (wp ? wp->jurpersonCode : QString()) + u'-' + dreestr->docPref + u'-' + QString::number(dreestr->docNum);
    m.reestrDate = dreestr->docDate;
    // The name belongs to the first trip's party, whereas the OKPO code on the next line belongs
    // to the agent of the current site.
    m.orgName = agent ? agent->agnFullname : QString();
    m.orgOkpo = wpAgent ? form::text(wpAgent->okpo) : QString();
    m.zskName = wp ? wp->zskName : QString();
    m.unitName = unit ? unit->dmcode : QString();
    m.driverName =
        driver ? driver->driverfio + (driver->signFired ? QStringLiteral(" (наёмный)") : QString()) : QString();
    m.carMark = vehicle ? vehicle->prodName + u' ' + vehicle->techModelName : QString();
    m.carNumber = vehicle ? vehicle->regnumb : QString();
    qint64 ordinal = 0;
    for (const HreestrReisModel &trip : trips) {
        ++ordinal;
        const auto material = firstById(materials, trip.materialId);
        const auto fond = firstById(fonds, trip.partyFondId);
        // Material name plus a word from the fund's name; the trip's row and its ticket rows all
        // share this text.
        const QString culture =
            (material ? material->matname : QString()) + (fond ? u' ' + form::lastWord(fond->fndName) : QString());
        // The trip's own row carries its ordinal negated: -1, -2 and so on. Ordinals start at 1,
        // so the number is below zero for each trip and above zero for each ticket.
        QList<SP8RowPdfModel> rows{{-ordinal,
                                    {},
                                    culture,
                                    {},
                                    trip.brutto.value_or(0),
                                    trip.tara.value_or(0),
                                    trip.netto.value_or(0),
                                    trip.signNight}};
        // Ticket numbering starts again at 1 in every trip.
        qint64 ticketOrdinal = 0;
        for (const HreestrTicketModel &t : data.documents->getDocHreestrTicketListFromReis(trip.id)) {
            // Either of the two numbers is enough, but the calculated weight is required. One
            // incomplete ticket stops the whole print.
            if ((!t.talonNumb && !t.talonNumbNew) || !t.culcWeight)
                throw PrintError(QStringLiteral("У талона рейса нет номера или расчётного веса"));
            const auto plan = t.fieldId
                                  ? firstWhere(plans, [&](const HarvPlanModel &p) { return p.fieldId == *t.fieldId; })
                                  : std::nullopt;
            // The numeric ticket number has priority over the textual one. Gross and tare are
            // zeros only to fill the fields, as rowTable leaves them blank for tickets.
            rows.append({++ticketOrdinal, t.talonNumb ? QString::number(*t.talonNumb) : *t.talonNumbNew, culture,
                         plan ? plan->fieldNum : QString(), 0, 0, *t.culcWeight, trip.signNight});
        }
        m.rows.append(rows);
        // Only the trip's weights are summed. Adding its tickets as well would count the grain
        // twice: a net of 100 with tickets of 60 and 40 adds 100, not 200.
        m.bruttoTotal += trip.brutto.value_or(0);
        m.taraTotal += trip.tara.value_or(0);
        m.nettoTotal += trip.netto.value_or(0);
    }
    return m;
}

// The keys of a list in order of first appearance.
template <typename T>
QList<T> distinctInOrder(const QList<T> &values)
{
    // Needs nothing but equality, so it also works for the optional department. Each value is
    // compared with all those kept so far, which suits short lists.
    QList<T> out;
    for (const T &v : values)
        if (!out.contains(v))
            out.append(v);
    return out;
}

} // namespace

// Without `all` the selection becomes one model. With it, trips are grouped by department (if that
// setting is on), agent, vehicle, fund and crop, with one model per group.
QList<SP8PdfModel> prepareSP8Models(PrintDataSource &data, const QList<HreestrReisModel> &trips, bool all)
{
    // The trips as selected, flagged deleted or not, each with every ticket.
    if (trips.isEmpty())
        throw PrintError(QStringLiteral("Нет данных для печати"));
    // This path skips the grouping keys, so a trip without an agent, vehicle or fund is accepted
    // here and rejected below.
    if (!all)
        return {prepareOne(data, trips)};

    const QList<MaterialModel> materials = data.references->materialList();
    const bool byDept = data.references->hreestrPrintByDept();
    struct Keys {
        std::optional<qint64> dept;
        qint64 agent, vehicle, fond, crop;
    };
    // keys[i] belongs to trips[i]. An incomplete trip throws instead of being skipped, which keeps
    // the two lists in step for the grouping below.
    QList<Keys> keys;
    for (const HreestrReisModel &t : trips) {
        const auto material = firstById(materials, t.materialId);
        if (!t.partyAgnId || !t.transportId || !t.partyFondId || !material)
            throw PrintError(QStringLiteral("У рейса нет контрагента, транспорта, фонда или известного материала"));
        // With the department setting off, every key has an absent department, so the outermost
        // loop below runs just once.
        keys.append({byDept ? fieldDeptIdOf(data, t) : std::nullopt, *t.partyAgnId, *t.transportId, *t.partyFondId,
                     material->cropId});
    }
    // Takes a pointer to a member of Keys and returns that member's distinct values; decay_t
    // strips the reference to get the element type.
    const auto collect = [&](auto member) {
        QList<std::decay_t<decltype(keys.first().*member)>> values;
        for (const Keys &k : keys)
            values.append(k.*member);
        return distinctInOrder(values);
    };
    QList<SP8PdfModel> models;
    // Walks through every combination of the distinct values. A trip matches exactly one, so it
    // lands in a single model. Two agents and three vehicles give six combinations, and those
    // without trips are dropped. The models come out in order of first appearance, department
    // first and crop last.
    for (const auto &dept : collect(&Keys::dept))
        for (qint64 agent : collect(&Keys::agent))
            for (qint64 vehicle : collect(&Keys::vehicle))
                for (qint64 fond : collect(&Keys::fond))
                    for (qint64 crop : collect(&Keys::crop)) {
                        // Trips keep their selection order within a group, so the first selected
                        // one supplies the header in prepareOne.
                        QList<HreestrReisModel> group;
                        for (qsizetype i = 0; i < trips.size(); ++i) {
                            const Keys &k = keys[i];
                            if (k.dept == dept && k.agent == agent && k.vehicle == vehicle && k.fond == fond
                                && k.crop == crop)
                                group.append(trips[i]);
                        }
                        if (!group.isEmpty())
                            models.append(prepareOne(data, group));
                    }
    return models;
}

// ---- SP-8 pages ----

SP8PdfView::SP8PdfView(std::shared_ptr<const AssetStore> assets, SP8PdfModel model)
    : PdfView(std::move(assets), PdfViewProfile::sp8), m_model(std::move(model))
{
}

// The parts of both lines add up to 41: 31+10 for the note and 34+7 for the body. The title's 7+27
// fills the left 34.
NodePtr SP8PdfView::header() const
{
    const SP8PdfModel &m = m_model;
    const auto cap = [&](const QString &t, HAlign a = HAlign::left) { return textBuild(t, {.textAlign = a}); };
    const auto large = [&](const QString &t, HAlign a = HAlign::center) { return textLargeBuild(t, {.textAlign = a}); };
    const auto heading = [&](const QString &t) {
        return textBuildFromStyle(t, textVeryLargeStyle(), {.textAlign = HAlign::left});
    };

    const NodePtr note =
        line({space(31), part(10, stacked({cap(QStringLiteral("Типовая межотраслевая форма № СП-8")),
                                           cap(QStringLiteral("Утверждена постановлением Госкомстата России")),
                                           cap(QStringLiteral("от 29.09.1997 №68"))}))});
    const NodePtr title = line({space(7), part(27, stacked({heading(QStringLiteral("РЕЕСТР № ") + m.reestrNumber),
                                                            heading(QStringLiteral("приема зерна от водителя"))}))});
    // The name takes whatever width the vehicle caption, its value and the gaps leave, all inside
    // one value cell of the table.
    const NodePtr driverLine = row({.children = {expanded(1, large(m.driverName, HAlign::left)),
                                                 cap(QStringLiteral("Марка автомашины (трактора)"), HAlign::center),
                                                 form::hgap(10), large(m.carMark), form::hgap(20)}});
    std::vector<TableRow> particulars;
    const std::vector<std::pair<QString, NodePtr>> lines{
        {QStringLiteral("Организация"), large(m.orgName, HAlign::left)},
        {QStringLiteral("Отделение (участок)"), large(QString())},
        {QStringLiteral("Ток"), large(m.zskName, HAlign::left)},
        {QStringLiteral("Единица измерения"), large(m.unitName, HAlign::left)},
        {QStringLiteral("Водитель (тракторист)"), driverLine},
    };
    for (const auto &[caption, value] : lines)
        particulars.push_back({{cap(caption), value}, VAlign::middle});
    const NodePtr left = stacked(
        {title, vgap(20), table({.columns = {ColumnWidth::weight(5), ColumnWidth::weight(29)}, .rows = particulars})});

    std::vector<TableRow> captions, codes;
    // Captions and codes are two tables side by side, the first without borders. Rows with no
    // caption are kept so that each code stays beside its own caption.
    const std::vector<std::pair<QString, NodePtr>> codeRows{
        {QString(), cap(QStringLiteral("Коды"), HAlign::center)},
        {QStringLiteral("Форма по ОКУД"), cap(QStringLiteral("0325008"), HAlign::center)},
        {QStringLiteral("Дата составления"), large(kDateFormatter.format(m.reestrDate))},
        {QStringLiteral("по ОКПО"), large(m.orgOkpo)},
        {QString(), large(QString())},
        {QString(), large(QString())},
        {QStringLiteral("по СОЕИ"), large(QString())},
        {QStringLiteral("Гаражный номер"), large(m.carNumber)},
    };
    for (const auto &[caption, code] : codeRows) {
        captions.push_back({{cap(caption)}});
        codes.push_back({{code}});
    }
    const NodePtr right = stacked({vgap(24), line({part(4, table({.rows = captions})),
                                                   part(3, table({.rows = codes, .border = TableBorder::all()}))},
                                                  CrossAlign::start)});
    return stacked({note, line({part(34, left), part(7, right)}, CrossAlign::start), vgap(10)});
}

// Fills three blocks from the same rows, so every row has to go into all of them to stay level.
// Trip rows are bold, ticket rows are not.
NodePtr SP8PdfView::rowTable(const std::vector<const SP8RowPdfModel *> &rows, bool last) const
{
    // Three lines are the height of the longest heading, split by its own line breaks, and they
    // keep the heading rows of the blocks equal.
    const auto heading = [&](const QString &t) { return textBuild(t, {.height = 3}); };
    const auto cell = [&](const QString &t, bool bold, HAlign a) {
        return textBuildFromStyle(t, textLargeStyle(), {.bold = bold, .textAlign = a});
    };
    std::vector<TableRow> b1{
        {{heading(QStringLiteral("Номер по\r\nпорядку")),
          heading(QStringLiteral("Номера талонов\r\nкомбайнера,\r\nпереданных весовщику")),
          heading(QStringLiteral("Наименование культуры")), heading(QStringLiteral("Номер\r\nполя"))},
         VAlign::middle}};
    std::vector<TableRow> b2{{{heading(QStringLiteral("Брутто, кг")), heading(QStringLiteral("Тара, кг")),
                               heading(QStringLiteral("Всего принято\r\nзерна (нетто), кг"))},
                              VAlign::middle}};
    std::vector<TableRow> b3{{{heading(QStringLiteral("Ночь"))}, VAlign::middle}};
    for (const SP8RowPdfModel *r : rows) {
        // The minus is only a marker and is not printed: -2 appears as a bold 2 on the left, while
        // ticket 2 appears as a plain 2 on the right.
        const bool trip = r->number < 0;
        b1.push_back({{cell(QString::number(trip ? -r->number : r->number), trip, trip ? HAlign::left : HAlign::right),
                       cell(r->talonNumb, trip, HAlign::left), cell(r->cultureName, trip, HAlign::left),
                       cell(r->fieldNum, trip, HAlign::left)}});
        // Tickets show only their net weight, so the zeros stored as their gross and tare do not
        // look like real weighings.
        b2.push_back({{cell(trip ? form::twoDecimals(r->brutto) : QString(), trip, HAlign::right),
                       cell(trip ? form::twoDecimals(r->tara) : QString(), trip, HAlign::right),
                       cell(form::twoDecimals(r->netto), trip, HAlign::right)}});
        b3.push_back({{cell(r->signNight ? QStringLiteral("Ночь") : QString(), trip, HAlign::center)}});
    }
    // The totals come from the model and cover the whole registry, so they appear only with the
    // last rows.
    if (last) {
        b2.push_back({{cell(form::twoDecimals(m_model.bruttoTotal), false, HAlign::right),
                       cell(form::twoDecimals(m_model.taraTotal), false, HAlign::right),
                       cell(form::twoDecimals(m_model.nettoTotal), false, HAlign::right)}});
    }
    // Block 1 has no right edge and blocks 2 and 3 have no left one; the outer table's inner
    // verticals separate the blocks.
    NodePtr block1 =
        table({.rows = b1, .border = {.left = 1, .top = 1, .bottom = 1, .horizontalInside = 1, .verticalInside = 1}});
    if (last)
        block1 = stacked({block1, textLargeBuild(QStringLiteral("Итого по реестру:"))});
    const NodePtr block2 =
        table({.rows = b2, .border = {.top = 1, .right = 1, .bottom = 1, .horizontalInside = 1, .verticalInside = 1}});
    const NodePtr block3 = table({.rows = b3, .border = {.top = 1, .right = 1, .bottom = 1, .horizontalInside = 1}});
    return table({.rows = {{{block1, block2, block3}}}, .border = {.verticalInside = 1}});
}

// The page limits count trip and ticket rows alike, so a trip's tickets may continue on the next
// page. The pointers refer to rows inside m_model, which must not change while the pages are
// built.
std::vector<PdfPage> SP8PdfView::buildPages() const
{
    std::vector<const SP8RowPdfModel *> all;
    for (const auto &trip : m_model.rows)
        for (const SP8RowPdfModel &r : trip)
            all.push_back(&r);
    return form::registryPages(
        qsizetype(all.size()), firstPageRowLimit, anotherPageRowLimit, kA4Landscape, [&] { return header(); },
        [&](qsizetype begin, qsizetype end, bool last) {
            // Copies the half-open range of pointers for one page, not the rows themselves.
            return rowTable({all.begin() + begin, all.begin() + end}, last);
        });
}

} // namespace vm
