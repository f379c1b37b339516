/*
 * Prints the registry of a shipping task's weighed shipments, titled as a receipt or a dispatch
 * according to which end of the task the current site is. The prepare function picks the shipments
 * that concern this site, orders them by gross weighing time and resolves names and waybill
 * numbers into a plain model. The view deals the model's rows to landscape pages, with the header
 * on the first and the totals and signatures on the last. Header, table and totals row all divide
 * the page width into 41 weight units, which keeps their columns aligned.
 */
#include "print/forms/outcome_reestr_pdf_view.h"

#include "print/forms/form_parts.h"
#include "print/forms/form_text.h"
#include "print/layout/pdf_document.h"
#include "print/print_error.h"
#include "utils/duration_format.h"

#include <QHash>

namespace vm {

using namespace pdf;
using namespace form;

// The caller passes the moment of printing, which becomes the date of making on the form. The
// agent found by agentId fills the organisation and sender lines; when none is found, the
// organisation stays blank and the sender holds no text.
OutcomeReestrPdfModel prepareOutcomeReestrModel(PrintDataSource &data, qint64 outcomeTaskId,
                                                std::optional<qint64> agentId, DateTime now)
{
    PrintDocuments &docs = *data.documents;
    PrintReferences &refs = *data.references;
    const auto task = docs.getDocOutcomeTask(outcomeTaskId);
    if (!task)
        throw PrintError(QStringLiteral("Задание на отгрузку не найдено: ") + QString::number(outcomeTaskId));
    const qint64 site = refs.zskId();
    // At the sending site the dispatched shipments themselves; at the
    // receiving site those split off by an overload and those arriving
    // without a sending site. Every shipment of the task counts, whatever
    // its status or deletion flag.
    QList<OutcomeModel> shipments;
    for (const OutcomeModel &o : docs.getDocOutcomeListFromRno(task->id)) {
        // With current site 5, a shipment from 5 without a parent is sent, and one to 5 with a
        // parent is received. One from 8 to 5 without a parent is neither and is left out.
        const bool sent = o.zskFromId == site && !o.parentId;
        const bool received = o.zskToId == site && (o.parentId || !o.zskFromId);
        if (sent || received)
            shipments.append(o);
    }
    // The calls of first() and last() below need at least one shipment.
    if (shipments.isEmpty())
        throw PrintError(QStringLiteral("Нет данных для печати"));
    // Must come before the sort, whose comparison dereferences the gross date.
    for (const OutcomeModel &o : shipments)
        if (!o.bruttoDate)
            throw PrintError(QStringLiteral("Отгрузка %1 ещё не взвешена").arg(o.docNum));
    // After this the first and last shipments bound the period shown in the header, and row
    // numbers follow weighing time. Shipments weighed at the same moment keep their stored order.
    std::stable_sort(shipments.begin(), shipments.end(),
                     [](const auto &a, const auto &b) { return *a.bruttoDate < *b.bruttoDate; });

    const QList<AgnlistModel> agents = refs.agnList();
    const QList<WeightZoneModel> wps = refs.wpList();
    const auto chosen = firstById(agents, agentId);
    const auto receiving = firstById(agents, task->agnToId);
    const auto material = firstById(refs.materialList(), task->materialId);
    const auto partyWp = firstWhere(wps, [&](const WeightZoneModel &w) { return w.agnId == task->partyAgnId; });
    const auto fond = firstById(refs.fondList(), task->partyFondId);
    // The work point whose legal person code opens the registry and waybill numbers. First choice
    // is a point of the task's sending site with the legal person of the earliest shipment;
    // failing that, the first point of the receiving site. If neither is found the code is empty.
    std::optional<WeightZoneModel> codeWp;
    if (task->zskFromId) {
        const qint64 jurperson = shipments.first().jurpersonFromId;
        codeWp = firstWhere(
            wps, [&](const WeightZoneModel &w) { return w.jurpersonId == jurperson && w.zskId == *task->zskFromId; });
    }
    if (!codeWp && task->zskToId)
        codeWp = firstWhere(wps, [&](const WeightZoneModel &w) { return w.zskId == *task->zskToId; });
    const QString code = codeWp ? codeWp->jurpersonCode : QString();
    const auto currentSite = firstById(refs.zskList(), site);

    OutcomeReestrPdfModel m;
    // Decided by the task's receiving site, whereas the filter above looks at each shipment's own
    // sites.
    m.isReceipt = task->zskToId == site;
    // Code 001, prefix РУ and number 17 give "001-РУ-17"; missing parts become empty text between
    // the hyphens.
    m.reestrNumber =
        code + u'-' + form::text(task->docPref) + u'-' + (task->docNum ? QString::number(*task->docNum) : QString());
    m.printDate = now;
    m.startDate = *shipments.first().bruttoDate;
    m.startTime = DateTimeOperations::toDurationTime(m.startDate);
    m.endDate = *shipments.last().bruttoDate;
    m.endTime = DateTimeOperations::toDurationTime(m.endDate);
    m.orgName = chosen ? chosen->agnFullname : QString();
    m.zskName = currentSite ? currentSite->name : QString();
    m.sender = (chosen ? chosen->agnName : QString()) + u' ' + (chosen ? form::text(chosen->address) : QString());
    m.receiver =
        (receiving ? receiving->agnName : QString()) + u' ' + (receiving ? form::text(receiving->address) : QString());
    // Each optional part brings its own leading blank, so a missing one leaves no double space.
    // Material "Пшеница", fund "Фонд 2019" and code 001 give "Пшеница 2019 001".
    m.culture = (material ? material->matname : QString()) + (fond ? u' ' + form::lastWord(fond->fndName) : QString())
                + (partyWp ? u' ' + partyWp->jurpersonCode : QString());

    const QList<DriverModel> drivers = refs.driverList();
    const QList<DriverModel> newDrivers = refs.unsentNewDriverList();
    const QList<TechModel> techs = refs.allTechList();
    const QList<StoreplaceModel> cells = refs.storeplaceList();
    QHash<qint64, QString> numbers;   // waybill numbers, made once per shipment
    qint64 ordinal = 0;
    for (const OutcomeModel &o : shipments) {
        if (!numbers.contains(o.id)) {
            // The record to number by: the parent for a split-off shipment, else the shipment
            // itself. The shipment's own waybill number wins, then the source's, then one built
            // from the source. With no own number and no parent found, the text stays empty.
            std::optional<OutcomeModel> source = o;
            if (o.parentId)
                source = docs.getDocOutcomeFromServerId(*o.parentId);
            QString ttn;
            if (o.ttnNumber)
                ttn = *o.ttnNumber;
            else if (source && source->ttnNumber)
                ttn = *source->ttnNumber;
            else if (source) {
                // Code 001, prefix РУ and document number 25 give "001-РУ-25". If the source was
                // overloaded, the overload's number and a suffix replace the tail: overload 31
                // gives "001-РУ-31-П".
                QString tail = QString::number(source->docNum);
                if (source->overloadLocalId) {
                    const auto overload = docs.getDocOutcome(*source->overloadLocalId);
                    tail = (overload ? QString::number(overload->docNum) : QString()) + QStringLiteral("-П");
                }
                ttn = code + u'-' + source->docPref + u'-' + tail;
            }
            numbers.insert(o.id, ttn);
        }
        // A set driverId is looked up in the reference list alone; the drivers not yet sent are
        // tried by local id just for shipments without one.
        const auto driver = o.driverId ? firstById(drivers, o.driverId) : firstById(newDrivers, o.driverLocalId);
        const auto vehicle = firstById(techs, o.transportId);
        const auto cell = firstById(cells, o.cellFromId);
        // A missing weight is stored as 0, so it prints as "0" and adds nothing to the totals.
        m.rows.append({QString::number(++ordinal), numbers.value(o.id), driver ? driver->driverfio : QString(),
                       vehicle ? vehicle->techModelName : QString(), vehicle ? vehicle->regnumb : QString(),
                       o.brutto.value_or(0), o.tara.value_or(0), o.netto.value_or(0),
                       cell ? QString::number(cell->num) : QString()});
    }
    const QList<PersonModel> persons = refs.personList();
    // The post must match exactly, and the first such person is taken. If there is none, the
    // signature line prints without a name.
    const auto byPost = [&](const QString &post) {
        const auto p = firstWhere(persons, [&](const PersonModel &x) { return x.post == post; });
        return p ? p->name : QString();
    };
    m.storekeeperName = byPost(QStringLiteral("Заведующий складом"));
    m.accountantName = byPost(QStringLiteral("Бухгалтер"));
    return m;
}

OutcomeReestrPdfView::OutcomeReestrPdfView(std::shared_ptr<const AssetStore> assets, OutcomeReestrPdfModel model)
    : PdfView(std::move(assets)), m_model(std::move(model))
{
}

NodePtr OutcomeReestrPdfView::headerBuild() const
{
    const OutcomeReestrPdfModel &m = m_model;
    const auto large = [&](const QString &t, HAlign a = HAlign::center) { return textLargeBuild(t, {.textAlign = a}); };
    const NodePtr titleText = textBuildFromStyle(
        m.isReceipt ? QStringLiteral("РЕЕСТР ПРИЕМКИ") : QStringLiteral("РЕЕСТР ОТПРАВКИ"), textVeryLargeStyle(), {});
    const NodePtr number = sized(150, std::nullopt,
                                 underlined(textBuildFromStyle(m.reestrNumber, textVeryLargeStyle(),
                                                               {.bold = true, .textAlign = HAlign::left})));
    // The weights 8, 15 and 18 add up to 41, the same scale as the 28 and 13 of the row below.
    const NodePtr title =
        line({space(8), part(15, row({.children = {titleText, number}, .main = MainAlign::center})), space(18)});

    // Caption and value share 27 units, so a caption of weight 3 leaves 24 for the underlined
    // value.
    const auto field = [&](const QString &caption, double captionWeight, const QString &value) {
        return line({part(captionWeight, large(caption, HAlign::left)),
                     part(27 - captionWeight, underlined(large(value, HAlign::left)))});
    };
    const NodePtr empty = large(QString());
    // Two empty lines and five fields make seven items, one for each row of the codes column
    // beside them.
    const NodePtr fields =
        stacked({empty, empty, field(QStringLiteral("Организация"), 3, m.orgName),
                 field(QStringLiteral("ЗСК"), 4, m.zskName), field(QStringLiteral("Отправитель"), 4, m.sender),
                 field(QStringLiteral("Получатель"), 4, m.receiver), field(QStringLiteral("Культура"), 4, m.culture)});
    const auto codes =
        form::periodCodes(QStringLiteral("41857213"), m.printDate, m.startDate, m.startTime, m.endDate, m.endTime);
    std::vector<std::pair<NodePtr, NodePtr>> lines;
    for (const auto &[label, value] : codes)
        lines.emplace_back(large(label, HAlign::right), large(value));
    // The weights 5, 4 and 4 make up the 13 units this block gets in the header row; the last 4
    // are empty space on the right.
    const NodePtr dates = form::labelledCodes(lines, 5, 4, 4);
    return stacked({title, line({part(28, fields), part(13, dates)}, CrossAlign::start), textLargeBuild(QString())});
}

namespace {

// The weights add up to 41, and summRowBuild depends on them: its label spans the first four
// columns (2 + 5 + 10 + 8 = 25), its sums the weight column (9), its blank the last two (3 + 4 =
// 7). Change both together.
std::vector<ColumnWidth> reestrColumns()
{
    std::vector<ColumnWidth> out;
    for (double w : {2.0, 5.0, 10.0, 8.0, 9.0, 3.0, 4.0})
        out.push_back(ColumnWidth::weight(w));
    return out;
}

} // namespace

// The column headings are built anew for each page, above rows [begin, end) of the model; the
// range must lie within the rows.
NodePtr OutcomeReestrPdfView::dataTableBuild(qsizetype begin, qsizetype end) const
{
    const auto cell = [&](const QString &t) { return textLargeBuild(t); };
    const auto twoHigh = [&](const QString &t) { return textLargeBuild(t, {.height = 2}); };
    // Splits one cell into equal columns with inner rules alone, since the outer table draws the
    // frame.
    const auto inner = [&](Nodes cells, TableBorder border = {.verticalInside = 1}) {
        std::vector<ColumnWidth> columns(cells.size(), ColumnWidth::weight(1));
        return table({.columns = std::move(columns), .rows = {{std::move(cells)}}, .border = border});
    };
    // One caption line over one line of subheadings, as high as the two-line headings beside it.
    const auto group = [&](const QString &caption, Nodes subheadings) {
        return stacked({cell(caption), inner(std::move(subheadings), {.top = 1, .verticalInside = 1})});
    };
    std::vector<TableRow> rows{
        {{twoHigh(QStringLiteral("№")), twoHigh(QStringLiteral("№ СП-31 (ТТН)")),
          twoHigh(QStringLiteral("ФИО водителя")),
          group(QStringLiteral("Автомашина"), {cell(QStringLiteral("Марка")), cell(QStringLiteral("Номер"))}),
          group(QStringLiteral("Масса, кг"),
                {cell(QStringLiteral("Брутто")), cell(QStringLiteral("Тара")), cell(QStringLiteral("Нетто"))}),
          twoHigh(QStringLiteral("Ячейка")), twoHigh(QStringLiteral("ТТН для печати"))},
         VAlign::middle}};
    // The last cell is left blank in each row. Weights are rounded for display here, while the
    // model keeps them unrounded.
    for (qsizetype i = begin; i < end; ++i) {
        const OutcomeReestrRowPdfModel &r = m_model.rows[i];
        rows.push_back(
            {{cell(r.number), cell(r.ttnNumber), cell(form::shortName(r.driverName)),
              inner({cell(r.techModel), cell(r.carNumber)}),
              inner({cell(form::wholeKg(r.brutto)), cell(form::wholeKg(r.tara)), cell(form::wholeKg(r.netto))}),
              cell(r.cellNumber), cell(QString())},
             VAlign::middle});
    }
    return table({.columns = reestrColumns(), .rows = rows, .border = TableBorder::all()});
}

// Sums the rows of the whole registry, not just the last page, and rounds once at the end. Two
// rows of 100.4 print as 100 each but total 200.8, printed as 201.
NodePtr OutcomeReestrPdfView::summRowBuild() const
{
    double brutto = 0, tara = 0, netto = 0;
    for (const OutcomeReestrRowPdfModel &r : m_model.rows)
        brutto += r.brutto, tara += r.tara, netto += r.netto;
    const auto cell = [&](double v) { return textLargeBuild(form::wholeKg(v)); };
    // There is no top rule because this row sits directly under the data table, whose bottom rule
    // closes it.
    const NodePtr sums = table({.columns = {ColumnWidth::weight(1), ColumnWidth::weight(1), ColumnWidth::weight(1)},
                                .rows = {{{cell(brutto), cell(tara), cell(netto)}}},
                                .border = {.left = 1, .right = 1, .bottom = 1, .verticalInside = 1}});
    return line(
        {part(25, textLargeBuild(QStringLiteral("Итого    "), {.textAlign = HAlign::right})), part(9, sums), space(7)});
}

NodePtr OutcomeReestrPdfView::bylineBuild() const
{
    const auto large = [&](const QString &t) { return textLargeBuild(t); };
    // An empty first text still takes up a line, so the three signature lines stay level. The
    // indent moves the small caption under the signature rule and grows with the length of the
    // role before it.
    const auto group = [&](const QString &first, const QString &role, const QString &name, double indent) {
        const NodePtr sign =
            row({.children = {large(role), form::hgap(5), sized(70, std::nullopt, underlined(large(QString()))),
                              form::hgap(5), large(name)},
                 .main = MainAlign::center});
        return stacked(
            {first.isEmpty() ? textBuild(QString()) : textBuild(first, {.textAlign = HAlign::left}), sign,
             row({.children = {form::hgap(indent), textBuild(QStringLiteral("расшифровка подписи"),
                                                             {.italic = true, .textAlign = HAlign::left})}})});
    };
    // The weigher's name is passed empty, so that block offers just the role and a line to sign
    // on.
    return line({part(1, group(QString(), QStringLiteral("Весовщик"), QString(), 80)),
                 part(1, group(QStringLiteral("Принял (отпустил)"), QStringLiteral("Зав.складом"),
                               m_model.storekeeperName, 90)),
                 part(1, group(QString(), QStringLiteral("Бухгалтер по зерну"), m_model.accountantName, 115))},
                CrossAlign::start);
}

// The page dealing is left to registryPages. With limits of, say, 10 and 15, 30 rows would give
// pages of rows 0-10, 10-25 and 25-30. The table ignores the last-page flag because the totals
// come from the closing parts, not from a table row.
std::vector<PdfPage> OutcomeReestrPdfView::build() const
{
    return form::registryPages(
        m_model.rows.size(), firstPageRowLimit, anotherPageRowLimit, kA4Landscape, [&] { return headerBuild(); },
        [&](qsizetype begin, qsizetype end, bool) { return dataTableBuild(begin, end); },
        [&] {
            return Nodes{summRowBuild(), bylineBuild()};
        });
}

} // namespace vm
