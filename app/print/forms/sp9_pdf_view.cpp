/*
 * Collects the trips of one harvest registry for a given party agent and material into a model,
 * then lays that model out as the SP-9 form on landscape A4 pages. prepareSP9Model does all the
 * lookups and checks and throws PrintError when required data is missing, so the view only formats
 * what it was given. The view's build hands the heading, the table of a row range and the
 * signatures to form::registryPages as callbacks. Model and table share one convention: a row's
 * combinerWeights stand in the same order as combinerNames, and the columns and totals are matched
 * by that index alone.
 */
#include "print/forms/sp9_pdf_view.h"

#include "print/forms/form_parts.h"
#include "print/forms/form_text.h"
#include "print/forms/sp8_pdf_view.h"
#include "print/layout/pdf_document.h"
#include "print/print_error.h"
#include "utils/duration_format.h"

namespace vm {

using namespace pdf;
using namespace form;

// Narrows the registry's trips first, then derives the departments, operators and rows from the
// tickets of the kept trips. A missing registry or shift, an empty selection, a trip without a
// weight, a ticket without a number or an operator's ticket without a calculated weight throws
// PrintError. Other failed lookups, such as agent, material, driver or vehicle, leave their text
// blank.
SP9PdfModel prepareSP9Model(PrintDataSource &data, qint64 hreestrId, qint64 partyAgnId, qint64 materialId,
                            qint64 deptId, DateTime now)
{
    PrintDocuments &docs = *data.documents;
    PrintReferences &refs = *data.references;
    const auto hreestr = docs.getDocHreestr(hreestrId);
    if (!hreestr)
        throw PrintError(QStringLiteral("Реестр не найден: ") + QString::number(hreestrId));
    const QList<DreestrModel> dreestrs = docs.getDocDreestrList();
    const auto shift = firstById(refs.workShiftList(), hreestr->wshiftId);
    // The shift is required because the start and end times, and the end date, are all taken from
    // it.
    if (!shift)
        throw PrintError(QStringLiteral("Смена реестра не найдена: ") + QString::number(hreestr->wshiftId));

    // Trips flagged deleted stay: the form lists every trip of the registry.
    const bool byDept = refs.hreestrPrintByDept();
    QList<HreestrReisModel> trips;
    for (const HreestrReisModel &t : docs.getDocHreestrReisListFromReestrAsMod(hreestrId)) {
        // deptId counts only when the setting is on. A trip with no known department gives an
        // empty optional, which differs from any id, so it is then left out.
        if (byDept && fieldDeptIdOf(data, t) != deptId)
            continue;
        if (t.materialId == materialId && t.partyAgnId == partyAgnId)
            trips.append(t);
    }
    // This check must stay ahead of the trips.first() calls below, which need a non-empty list.
    if (trips.isEmpty())
        throw PrintError(QStringLiteral("Нет данных для печати"));
    const auto material = firstById(refs.materialList(), materialId);
    QList<HreestrTicketModel> tickets;
    // Tickets of the kept trips only, so departments and operators met solely on filtered-out
    // trips do not reach the form.
    for (const HreestrReisModel &t : trips)
        tickets += docs.getDocHreestrTicketListFromReis(t.id);

    const QList<HarvPlanModel> plans = refs.harvPlanList();
    // Distinct field ids in the order the tickets bring them, which also sets the order of the
    // sender's departments. Tickets without a field share one empty entry, and that entry finds no
    // plan row.
    QList<std::optional<qint64>> fields;
    for (const HreestrTicketModel &t : tickets)
        if (!fields.contains(t.fieldId))
            fields.append(t.fieldId);
    QStringList depts;
    for (const auto &field : fields) {
        const auto plan =
            field ? firstWhere(plans, [&](const HarvPlanModel &p) { return p.fieldId == *field; }) : std::nullopt;
        // A plan row without a department name adds nothing.
        if (plan && plan->deptName && !depts.contains(*plan->deptName))
            depts.append(*plan->deptName);
    }
    // Drivers with at least one ticket on the kept trips, in the order of the driver list. This
    // order fixes the operator columns: names, row weights and totals all follow it.
    QList<DriverModel> combiners;
    for (const DriverModel &d : refs.driverList())
        if (std::any_of(tickets.begin(), tickets.end(),
                        [&](const HreestrTicketModel &t) { return t.driverId == d.id; }))
            combiners.append(d);
    const auto wp = firstById(refs.wpList(), refs.wpId());
    // Every kept trip has the requested partyAgnId, so the first one can stand for all of them
    // here.
    const auto agent = firstById(refs.agnList(), trips.first().partyAgnId);
    const auto fond = firstById(refs.fondList(), trips.first().partyFondId);

    SP9PdfModel m;
    m.reestrNumber = form::harvestRegistryNumber(wp ? wp->jurpersonCode : QString(), hreestr->docPref, hreestr->docNum);
    m.printDate = now;
    m.startDate = hreestr->whiftDate;
    m.startTime = shift->timefrom;
    // A shift that ends at an earlier clock time than it starts runs past midnight, so its end
    // date is one day on. From 20:00 to 08:00 starting on the 5th, the end date is the 6th; from
    // 08:00 to 20:00 it stays the 5th. Equal times also keep the start date.
    m.endDate = shift->timeto < shift->timefrom ? hreestr->whiftDate.addSeconds(86400) : hreestr->whiftDate;
    m.endTime = shift->timeto;
    m.orgName = agent ? agent->agnFullname : QString();
    m.orgOkpo = agent ? form::text(agent->okpo) : QString();
    m.sender = depts.join(QStringLiteral(", "));
    m.receiver = wp ? wp->zskName : QString();
    m.culture = (material ? material->matname : QString()) + (fond ? u' ' + form::lastWord(fond->fndName) : QString());
    for (const DriverModel &c : combiners)
        m.combinerNames.append(c.driverfio);
    const QList<DriverModel> drivers = refs.driverList();
    const QList<DriverModel> newDrivers = refs.unsentNewDriverList();
    const QList<TechModel> techs = refs.allTechList();
    for (const HreestrReisModel &trip : trips) {
        // Tests that the weights are present, not their size, before they are dereferenced for the
        // row below.
        if (!trip.brutto || !trip.tara || !trip.netto)
            throw PrintError(QStringLiteral("У рейса нет веса брутто, тары или нетто"));
        const QList<HreestrTicketModel> own = docs.getDocHreestrTicketListFromReis(trip.id);
        SP9RowPdfModel r;
        const auto dreestr = firstById(dreestrs, trip.dreestrLocalId);
        r.dreestrNumber = dreestr ? QString::number(dreestr->docNum) : QString();
        QList<qint64> ownFields;
        for (const HreestrTicketModel &t : own) {
            if (!t.talonNumb && !t.talonNumbNew)
                throw PrintError(QStringLiteral("У талона рейса нет номера"));
            // talonNumb takes precedence; talonNumbNew is used only when it is absent. The check
            // above ensures that one of them is there to dereference.
            r.talonNumbers.append(t.talonNumb ? QString::number(*t.talonNumb) : *t.talonNumbNew);
            if (t.fieldId)
                ownFields.append(*t.fieldId);
        }
        // Walking the plans instead of the tickets prints a field shared by several tickets once
        // per matching plan row, and puts the numbers in plan order.
        for (const HarvPlanModel &p : plans)
            if (ownFields.contains(p.fieldId))
                r.fieldNumbers.append(p.fieldNum);
        // A trip without a driverId has its driver looked up by local id among the unsent new
        // drivers. A driverId that is set but not found does not fall back to that list.
        const auto driver =
            trip.driverId ? firstById(drivers, trip.driverId) : firstById(newDrivers, trip.driverLocalId);
        const auto vehicle = firstById(techs, trip.transportId);
        r.driverName = driver ? driver->driverfio : QString();
        r.techModel = vehicle ? vehicle->techModelName : QString();
        r.garageNumber = vehicle ? vehicle->regnumb : QString();
        r.brutto = *trip.brutto;
        r.tara = *trip.tara;
        r.netto = *trip.netto;
        // Adds one sum per operator even when the operator has no ticket on this trip, so every
        // row has as many weights as there are operator columns. With operators A and B and two
        // tickets of A weighing 3000 and 2000, the row gets 5000 and 0.
        for (const DriverModel &c : combiners) {
            double sum = 0;
            for (const HreestrTicketModel &t : own) {
                if (t.driverId != c.id)
                    continue;
                if (!t.culcWeight)
                    throw PrintError(QStringLiteral("У талона комбайнера нет расчётного веса"));
                sum += *t.culcWeight;
            }
            r.combinerWeights.append(sum);
        }
        m.rows.append(r);
    }
    const QList<PersonModel> persons = refs.personList();
    // Takes the first person whose post matches the text exactly, or an empty name when nobody
    // holds it.
    const auto byPost = [&](const QString &post) {
        const auto p = firstWhere(persons, [&](const PersonModel &x) { return x.post == post; });
        return p ? p->name : QString();
    };
    // The weigher is found through the user recorded on the registry, unlike the other two
    // signers, who are found by post.
    const auto weigher = firstWhere(persons, [&](const PersonModel &p) { return p.userId == hreestr->weightUserId; });
    m.weigherName = weigher ? weigher->name : QString();
    m.storekeeperName = byPost(QStringLiteral("Заведующий складом"));
    m.accountantName = byPost(QStringLiteral("Бухгалтер"));
    return m;
}

SP9PdfView::SP9PdfView(std::shared_ptr<const AssetStore> assets, SP9PdfModel model)
    : PdfView(std::move(assets), PdfViewProfile::sp9), m_model(std::move(model))
{
}

// The lines share a grid of 41 parts: 30 + 11 in the top block, 7 + 26 + 8 for the receiver and 7
// + 34 for the crop. Captions take 7 parts throughout and the code boxes 8, so both keep their
// edges from line to line. Changing one share means changing the others with it.
NodePtr SP9PdfView::headingBlock() const
{
    const SP9PdfModel &m = m_model;
    // Height of one line of large text together with its cell padding, used to match labels to the
    // values beside them.
    const double largeLine = textLargeStyle().lineHeight() + cellPadding.vertical();
    const auto cap = [&](const QString &t, HAlign a = HAlign::left) { return textBuild(t, {.textAlign = a}); };
    // A normal-style label as high as a large line, so that it stands level with the values.
    const auto label = [&](const QString &t) { return row({.children = {sized(0, largeLine), expanded(1, cap(t))}}); };
    const auto large = [&](const QString &t) { return textLargeBuild(t); };
    const auto value = [&](const QString &t) { return underlined(large(t)); };
    // Splits one code box into three equal cells with vertical rules, for day, month and year or
    // for hours, minutes and seconds.
    const auto three = [&](const QString &a, const QString &b, const QString &c) {
        return table({.columns = {ColumnWidth::weight(1), ColumnWidth::weight(1), ColumnWidth::weight(1)},
                      .rows = {{{large(a), large(b), large(c)}}},
                      .border = {.verticalInside = 1}});
    };
    const auto dayMonthYear = [&](const DateTime &d) {
        return three(kDateDayStringFormatter.format(d), kDateMonthStringFormatter.format(d), QString::number(d.year()));
    };
    const auto hms = [&](Duration d) {
        return three(DurationFormat::formatHH(d), DurationFormat::formatMM(d), DurationFormat::formatSS(d));
    };

    const NodePtr number = row({.children = {cap(QStringLiteral("№")), expanded(1, value(m.reestrNumber))}});
    // 18 + 6 + 6 makes the same 30 parts as the 7 + 23 of the lines below. The empty text on top
    // moves the title down one line.
    const NodePtr title =
        line({space(18),
              part(6, stacked({cap(QString()), cap(QStringLiteral("РЕЕСТР"), HAlign::center),
                               cap(QStringLiteral("приема зерна весовщиком"), HAlign::center), number})),
              space(6)});
    Nodes left{title};
    const std::vector<std::pair<QString, QString>> lines{{QStringLiteral("Организация"), m.orgName},
                                                         {QStringLiteral("Отделение (участок)"), QString()},
                                                         {QStringLiteral("Ток"), QString()},
                                                         {QStringLiteral("Склад"), QString()},
                                                         {QStringLiteral("Отправитель"), m.sender}};
    for (const auto &[caption, text] : lines)
        left.push_back(line({part(7, label(caption)), part(23, value(text))}));

    // Labels and boxes are two separate tables, the first without borders, so nothing but equal
    // row heights keeps them paired. Each starts with one normal line, and the loop below adds one
    // row to both for each code.
    std::vector<TableRow> labels{{{cap(QStringLiteral("от 29.09.1997 №68"))}}},
        boxes{{{cap(QStringLiteral("Коды"), HAlign::center)}}};
    const std::vector<std::pair<QString, NodePtr>> codes{
        {QStringLiteral("Форма по ОКУД"), large(QStringLiteral("0325009"))},
        {QStringLiteral("Дата составления"), dayMonthYear(m.printDate)},
        {QStringLiteral("код по ОКПО"), large(m.orgOkpo)},
        {QStringLiteral("Дата начала"), dayMonthYear(m.startDate)},
        {QStringLiteral("Время начала"), hms(m.startTime)},
        {QStringLiteral("Дата окончания"), dayMonthYear(m.endDate)},
        {QStringLiteral("Время окончания"), hms(m.endTime)},
    };
    for (const auto &[caption, box] : codes) {
        labels.push_back({{label(caption)}});
        boxes.push_back({{box}});
    }
    const NodePtr right = stacked({cap(QStringLiteral("Типовая межотраслевая форма № СП-9")),
                                   cap(QStringLiteral("Утверждена постановлением Госкомстата России")),
                                   line({part(3, table({.rows = labels, .clip = false})),
                                         part(8, table({.rows = boxes, .border = TableBorder::all()}))},
                                        CrossAlign::start)});
    return stacked({line({part(30, stacked(left)), part(11, right)}, CrossAlign::start),
                    line({part(7, label(QStringLiteral("Получатель"))), part(26, value(m.receiver)),
                          part(8, form::ruledRow({large(QString())}))}),
                    line({part(7, label(QStringLiteral("Культура, сорт"))), part(34, value(m.culture))}), vgap(10)});
}

// Draws rows begin up to but not including end. The numbers, drivers, vehicles and masses are
// separate tables side by side, so each must get one row per trip and matching heights, or the
// trips would no longer read straight across.
NodePtr SP9PdfView::dataTable(qsizetype begin, qsizetype end, bool last) const
{
    const SP9PdfModel &m = m_model;
    const auto head = [&](const QString &t, int lines) { return textBuild(t, {.height = lines}); };
    // Data cells all ask for the same height of 2, whatever their text, which keeps the
    // side-by-side tables level.
    const auto cell = [&](const QString &t) { return textLargeBuild(t, {.height = 2}); };
    const TableBorder grid{.horizontalInside = 1, .verticalInside = 1};
    // A group: its heading over a table of its columns.
    const auto group = [&](const QString &heading, std::vector<ColumnWidth> columns, std::vector<TableRow> rows) {
        return table({.columns = {ColumnWidth::weight(1)},
                      .rows = {{{head(heading, 3)}},
                               {{table({.columns = std::move(columns), .rows = std::move(rows), .border = grid})}}},
                      .border = TableBorder::all()});
    };
    const auto gapAbove = [&](double gap, NodePtr content) { return stacked({vgap(gap), std::move(content)}); };

    std::vector<TableRow> numbers{{{head(QStringLiteral("реестра водителя"), 4),
                                    head(QStringLiteral("талона комбайнера"), 4), head(QStringLiteral("поля"), 4)}}};
    // The driver column has no group heading, so its head takes 7 lines to match the 3 of a group
    // heading plus the 4 of its column heads.
    std::vector<TableRow> drivers{
        {{gapAbove(1, head(QStringLiteral("Фамилия, имя,\r\nотчество водителя\r\n(тракториста)"), 7))}}};
    // The horizontal gap stacked under the heading reserves width for the vehicle model, as the
    // left-hand table does not stretch to fill the page.
    std::vector<TableRow> vehicles{
        {{stacked({head(QStringLiteral("Марка"), 4), form::hgap(55)}), head(QStringLiteral("Гаражный номер"), 4)}}};
    std::vector<TableRow> masses;
    Nodes massHeads{head(QStringLiteral("Брутто"), 4), head(QStringLiteral("Тара"), 4),
                    head(QStringLiteral("Нетто"), 4)};
    for (const QString &name : m.combinerNames)
        massHeads.push_back(gapAbove(7, head(form::shortName(name), 3)));
    masses.push_back({massHeads});
    for (qsizetype i = begin; i < end; ++i) {
        const SP9RowPdfModel &r = m.rows[i];
        numbers.push_back({{cell(r.dreestrNumber), cell(r.talonNumbers.join(u',')), cell(r.fieldNumbers.join(u','))}});
        drivers.push_back({{cell(form::shortName(r.driverName))}});
        vehicles.push_back({{cell(r.techModel), cell(r.garageNumber)}});
        Nodes weights{cell(form::wholeKg(r.brutto)), cell(form::wholeKg(r.tara)), cell(form::wholeKg(r.netto))};
        // Adds one cell per operator after the three weights, matching the heads above and the
        // column list below.
        for (double w : r.combinerWeights)
            weights.push_back(cell(form::wholeKg(w)));
        masses.push_back({weights});
    }
    // Totals run over all rows of the model, not just begin to end, so the last page carries the
    // sums of the whole registry.
    if (last) {
        double brutto = 0, tara = 0, netto = 0;
        // Has one slot per operator name and is indexed by the position of the row's weights, so a
        // row must not hold more weights than there are names. prepareSP9Model keeps the two
        // equal.
        QList<double> combined(m.combinerNames.size(), 0.0);
        for (const SP9RowPdfModel &r : m.rows) {
            brutto += r.brutto, tara += r.tara, netto += r.netto;
            for (qsizetype c = 0; c < r.combinerWeights.size(); ++c)
                combined[c] += r.combinerWeights[c];
        }
        Nodes totals{cell(form::wholeKg(brutto)), cell(form::wholeKg(tara)), cell(form::wholeKg(netto))};
        for (double w : combined)
            totals.push_back(cell(form::wholeKg(w)));
        masses.push_back({totals});
    }
    // Brutto and tara take a share each; net weight and the operators share
    // a block of n + 1, the net weight 1 of n + 2 of it.
    const double n = double(m.combinerNames.size());
    // With n = 2, net weight gets 3/4 and each operator 9/8, which adds up to 3 = n + 1, a quarter
    // of it for net weight. Without operators net weight takes a full share, and the loop that
    // divides by n does not run.
    std::vector<ColumnWidth> massColumns{ColumnWidth::weight(1), ColumnWidth::weight(1),
                                         ColumnWidth::weight(n > 0 ? (n + 1) / (n + 2) : 1)};
    for (qsizetype c = 0; c < m.combinerNames.size(); ++c)
        massColumns.push_back(ColumnWidth::weight((n + 1) * (n + 1) / ((n + 2) * n)));

    const NodePtr numberGroup = group(
        QStringLiteral("Номер"), {ColumnWidth::content(), ColumnWidth::fixed(100), ColumnWidth::fixed(70)}, numbers);
    const NodePtr driverColumn = table({.rows = drivers, .border = TableBorder::all()});
    const NodePtr vehicleGroup = group(QStringLiteral("Автомашина (трактор)"), {}, vehicles);
    const NodePtr massGroup = group(QStringLiteral("Масса, кг"), massColumns, masses);
    NodePtr left = table({.rows = {{{numberGroup, driverColumn, vehicleGroup}}}, .fillWidth = false});
    // The totals row exists only in the mass table, so its caption is set under the left-hand
    // tables at the same height of 2 to stand level with it.
    if (last)
        left = column(
            {.children = {left, textLargeBuild(QStringLiteral("Итого"), {.height = 2})}, .cross = CrossAlign::stretch});
    // The mass group takes the width left over by the tables on the left, and both start at the
    // top so that their rows line up.
    return line({part(0, left), part(1, massGroup)}, CrossAlign::start);
}

// Each group is a caption line, a signature line and a small note below it. The indent moves that
// note under the printed name, and grows with the length of the role text before it.
NodePtr SP9PdfView::signatures() const
{
    const auto large = [&](const QString &t) { return textLargeBuild(t); };
    const auto group = [&](const QString &first, const QString &role, const QString &name, double indent) {
        const NodePtr sign =
            row({.children = {large(role), form::hgap(5), sized(70, std::nullopt, underlined(large(QString()))),
                              form::hgap(5), large(name)}});
        // An empty caption is still built as a line of text; without it the signature lines of the
        // three groups would stand at different heights.
        return column(
            {.children = {first.isEmpty() ? textBuild(QString()) : textBuild(first, {.textAlign = HAlign::left}), sign,
                          row({.children = {form::hgap(indent),
                                            textBuild(QStringLiteral("расшифровка подписи"),
                                                      {.italic = true, .textAlign = HAlign::left})}})},
             .cross = CrossAlign::start});
    };
    return row({.children = {group(QString(), QStringLiteral("Весовщик"), m_model.weigherName, 80),
                             group(QStringLiteral("Принял (отпустил)"), QStringLiteral("Зав.складом"),
                                   m_model.storekeeperName, 90),
                             group(QString(), QStringLiteral("Бухгалтер по зерну"), m_model.accountantName, 115)},
                .main = MainAlign::spaceEvenly,
                .cross = CrossAlign::start});
}

// The last flag passed on to dataTable decides where the totals row goes, while signatures are
// supplied as a separate block after the table.
std::vector<PdfPage> SP9PdfView::build() const
{
    return form::registryPages(
        m_model.rows.size(), firstPageRowLimit, anotherPageRowLimit, kA4Landscape, [&] { return headingBlock(); },
        [&](qsizetype begin, qsizetype end, bool last) { return dataTable(begin, end, last); },
        [&] { return Nodes{signatures()}; });
}

} // namespace vm
