/*
 * Decides which statuses a shipment may take, from a table of checks plus a separate certificate
 * rule. validateFor runs the table for one target status and passes the verdict through
 * certificateAllows, which can turn a pass into a refusal but never the reverse. saveValidation
 * calls it once per status to build the panel's state. offeredStatuses is independent of the
 * checks: it picks what the panel lists, not what is enabled.
 */
#include "ui/page/docs_concrete_outcome/outcome_checks.h"

using namespace Qt::StringLiterals;

namespace vm::outcome {

namespace {

using S = DocStatuses;

// The lists narrow step by step: kFromWork leaves out Draft, and kFromLab also leaves out In work.
// All three hold Closed, which saveValidation relies on to collect its rows. They must stay above
// kChecks, which copies them during initialization in order of definition.
const QList<DocStatuses> kEvery = {S::draft, S::inWork, S::laboratory, S::closed, S::receivingVSD};
const QList<DocStatuses> kFromWork = {S::inWork, S::laboratory, S::closed, S::receivingVSD};
const QList<DocStatuses> kFromLab = {S::laboratory, S::closed, S::receivingVSD};

// The site's own shipment needs its goods and parties for In work; a
// receiving copy gets them filled by the sender and needs them from Laboratory.
QList<DocStatuses> goodsTargets(const CheckDoc &d)
{
    return d.incoming ? kFromLab : kFromWork;
}

// Each predicate returns true when the check fails. A weight of 0 fails the first weight rows even
// for Draft, while an absent weight passes them and is caught only by the kFromLab rows further
// down. Rows with an empty status list name goodsTargets instead, because their statuses depend on
// whether the document is incoming. Conditional entries test their condition first: a cell is
// demanded only once a store that keeps cells is chosen.
const DocCheck<CheckDoc> kChecks[] = {
    {kEvery, [](const CheckDoc &d) { return d.number.isEmpty(); }, u"Document number ", u"Номер документа ",
     u"NOT FOUND!", u"НЕ НАЙДЕН!", 0},
    {kEvery, [](const CheckDoc &d) { return d.brutto && *d.brutto <= 0; }, u"Gross weight ", u"Вес брутто ",
     u"MUST BE GREATER THAN 0!", u"ДОЛЖЕН БЫТЬ БОЛЬШЕ 0!", 1},
    {kEvery, [](const CheckDoc &d) { return d.tara && *d.tara <= 0; }, u"Tare weight ", u"Вес тары ",
     u"MUST BE GREATER THAN 0!", u"ДОЛЖЕН БЫТЬ БОЛЬШЕ 0!", 1},
    {kEvery, [](const CheckDoc &d) { return d.netto && *d.netto <= 0; }, u"Net weight ", u"Вес нетто ",
     u"MUST BE GREATER THAN 0!", u"ДОЛЖЕН БЫТЬ БОЛЬШЕ 0!", 1},
    {kFromWork, [](const CheckDoc &d) { return !d.vehicle; }, u"Transport is ", u"Транспорт ", u"NOT FILLED!",
     u"НЕ ЗАПОЛНЕН!", 1},
    {kFromWork, [](const CheckDoc &d) { return d.vehicle && d.overloadOn && !d.vehicleAxes; },
     u"The number of transport axles is ", u"Число осей транспорта ", u"NOT FILLED!", u"НЕ ЗАПОЛНЕНО!", 1},
    {kFromWork, [](const CheckDoc &d) { return d.trailer && d.overloadOn && !d.trailerAxes; },
     u"Number of trailer axles is ", u"Число осей прицепа ", u"NOT FILLED!", u"НЕ ЗАПОЛНЕНО!", 1},
    {kFromWork, [](const CheckDoc &d) { return !d.driver; }, u"The driver is ", u"Водитель ", u"NOT FILLED!",
     u"НЕ ЗАПОЛНЕН!", 1},
    {{}, [](const CheckDoc &d) { return !d.materialName; }, u"The nomenclature is ", u"Номенклатура ",
     u"NOT FILLED!", u"НЕ ЗАПОЛНЕНА!", 1, goodsTargets},
    {{}, [](const CheckDoc &d) { return !d.store; }, u"The warehouse is ", u"Склад ", u"NOT FILLED!",
     u"НЕ ЗАПОЛНЕН!", 1, goodsTargets},
    {{}, [](const CheckDoc &d) { return d.store && d.storeKeepsCells && !d.cell; }, u"The storage cell is ",
     u"Складская ячейка ", u"NOT FILLED!", u"НЕ ЗАПОЛНЕНА!", 1, goodsTargets},
    {{}, [](const CheckDoc &d) { return !d.fond; }, u"The party fund is ", u"Фонд партии ", u"NOT FILLED!",
     u"НЕ ЗАПОЛНЕН!", 1, goodsTargets},
    {{}, [](const CheckDoc &d) { return !d.partyAgn; }, u"Party affiliation is ", u"Принадлежность партии ",
     u"NOT FILLED!", u"НЕ ЗАПОЛНЕНА!", 1, goodsTargets},
    {{}, [](const CheckDoc &d) { return !d.agnTo; }, u"The recipient counterparty is ", u"Контрагент получатель ",
     u"NOT FILLED!", u"НЕ ЗАПОЛНЕН!", 1, goodsTargets},
    {{}, [](const CheckDoc &d) { return !d.stoper; }, u"Warehouse operation account is ", u"Складская операция ",
     u"NOT FILLED!", u"НЕ ЗАПОЛНЕНА!", 1, goodsTargets},
    {{}, [](const CheckDoc &d) { return !d.faceacc; }, u"The personal account is ", u"Лицевой счёт ",
     u"NOT FILLED!", u"НЕ ЗАПОЛНЕН!", 1, goodsTargets},
    {{}, [](const CheckDoc &d) { return !d.cargoPointFrom; }, u"Shipper is ", u"Грузоотправитель ",
     u"NOT FILLED!", u"НЕ ЗАПОЛНЕН!", 1, goodsTargets},
    {{}, [](const CheckDoc &d) { return !d.cargoPointTo; }, u"Consignee is ", u"Грузополучатель ",
     u"NOT FILLED!", u"НЕ ЗАПОЛНЕН!", 1, goodsTargets},
    {kFromLab, [](const CheckDoc &d) { return d.weightCommentRequired && !d.weightComment; },
     u"Manual weight entry comment ", u"Комментарий ручного ввода веса ", u"NOT FILLED!", u"НЕ ЗАПОЛНЕН!", 1},
    {kFromLab, [](const CheckDoc &d) { return d.prodOrderListPresent && !d.prodOrder; }, u"The production order ",
     u"Производственный заказ ", u"NOT FILLED!", u"НЕ ЗАПОЛНЕН!", 3},
    {kFromLab, [](const CheckDoc &d) { return !d.brutto; }, u"Gross weight ", u"Вес брутто ", u"NOT FILLED!",
     u"НЕ ЗАПОЛНЕН!", 3},
    {kFromLab, [](const CheckDoc &d) { return !d.tara; }, u"Tare weight ", u"Вес тары ", u"NOT FILLED!",
     u"НЕ ЗАПОЛНЕН!", 3},
    {kFromLab, [](const CheckDoc &d) { return !d.netto; }, u"Net weight ", u"Вес нетто ", u"NOT FILLED!",
     u"НЕ ЗАПОЛНЕН!", 3},
};

// Leaving Getting VSD for a shipment of certified goods waits for the
// issued certificate. An unreachable server lets the weigher go on without
// it, but never past a check that failed on its own.
bool certificateAllows(const CheckDoc &d, DocStatuses target, bool result)
{
    if (target != S::laboratory && target != S::closed)
        return result;
    // The certificate matters only while the document stands in Getting VSD; from another status
    // the table's verdict is final.
    if (d.status != S::receivingVSD || !d.mercury)
        return result;
    const bool certifiedGoods = d.materialName && d.materialName->startsWith(u"ГП"_s);
    // Incoming, external or uncertified shipments need no certificate, but once a record exists it
    // has to be an issued one for them too.
    if ((!certifiedGoods || d.incoming || d.externalIncome) && !d.certificateRecord)
        return result;
    // A record counts as issued only with a uuid and a regionalization of 1 or 2. An absent value
    // becomes 3, so a record with a uuid but no regionalization still holds the shipment back.
    const int regionalization = d.regionalization.value_or(3);
    const bool issued = d.certificateRecord && d.certificateUuid && (regionalization == 1 || regionalization == 2);
    if (issued)
        return result;
    return result && d.vsdServerUnavailable;
}

} // namespace

// The rows come from the table alone. A refusal by the certificate rule adds none, so the result
// can be false while no row explains it.
bool validateFor(const CheckDoc &doc, DocStatuses target, StatusTooltips *rows)
{
    const bool result = runChecks(std::span<const DocCheck<CheckDoc>>(kChecks), doc, target, rows);
    return certificateAllows(doc, target, result);
}

DocValidation saveValidation(const CheckDoc &doc, bool locked)
{
    DocValidation out;
    if (!validateFor(doc, S::draft))
        out.disabled.append(S::draft);
    if (!validateFor(doc, S::inWork))
        out.disabled.append(S::inWork);
    // The lock disables only Getting VSD and Closed, and statusValid below ignores it.
    if (!validateFor(doc, S::receivingVSD) || locked)
        out.disabled.append(S::receivingVSD);
    if (!validateFor(doc, S::closed) || locked)
        out.disabled.append(S::closed);
    out.statusValid = validateFor(doc, doc.status);
    // Called for its rows, not its result: every check applies to Closed, so this one run collects
    // all the failures the table can report.
    validateFor(doc, S::closed, &out.rows);
    return out;
}

// The order of appending is the order of the returned list. An own shipment whose material name
// starts with the certified prefix gives Draft, In work, Getting VSD, Closed while certificates
// are in use; a receiving copy of the same goods gives In work, Closed.
QList<DocStatuses> offeredStatuses(DocStatuses status, bool incoming, bool externalIncome, bool mercury,
                                   const std::optional<QString> &materialName)
{
    if (status == S::closed)
        return {S::closed};
    QList<DocStatuses> out;
    if (!incoming)
        out.append(S::draft);
    out.append(S::inWork);
    const bool certifiedGoods = mercury && materialName && materialName->startsWith(u"ГП"_s);
    if (!incoming && !externalIncome && certifiedGoods)
        out.append(S::receivingVSD);
    out.append(S::closed);
    return out;
}

// Without a vehicle, or with axle counts not in use, a missing count is acceptable and the result
// is true.
bool transportAxlesKnown(bool overloadOn, bool vehicle, std::optional<qint64> axes)
{
    return !(overloadOn && vehicle && !axes);
}

} // namespace vm::outcome
