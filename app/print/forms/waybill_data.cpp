// What the waybills read: the SP-31 model of a harvest trip and the
// SP-31.1 / SP-34 model of a shipment.
#include "print/forms/form_lookups.h"
#include "print/forms/form_text.h"
#include "print/forms/waybill_pdf_view.h"
#include "print/layout/barcode.h"
#include "print/print_error.h"

namespace vm {

namespace {

using form::text;

// A version-4 QR code at level L holds 78 bytes; a longer barcode stops the
// print before anything is written.
void checkWaybillBarcode(const QString &barcode)
{
    // The size is taken in UTF-8 bytes, not characters, because the front page encodes the same
    // toUtf8() bytes as a version 4 QR code. A Cyrillic letter takes two bytes, so 40 such letters
    // count as 80 and stop the print, while 78 Latin letters or digits still pass.
    const qsizetype bytes = barcode.toUtf8().size();
    if (bytes > pdf::qrByteCapacityL(4))
        throw PrintError(
            QStringLiteral("Штрихкод документа длиннее %1 байт: %2").arg(pdf::qrByteCapacityL(4)).arg(bytes));
}

} // namespace

// Builds the SP-31 model by walking from the trip to its registry and then through the reference
// lists. A missing trip, parent registry or gross weighing date, or an overlong barcode, throws
// PrintError; the other lookups made here may come back empty, and their fields then print as
// empty text.
SP310PdfModel prepareSP310Model(PrintDataSource &data, qint64 reisId, DateTime now)
{
    PrintDocuments &docs = *data.documents;
    PrintReferences &refs = *data.references;
    const auto reis = docs.getDocHreestrReis(reisId);
    if (!reis)
        throw PrintError(QStringLiteral("Рейс не найден: ") + QString::number(reisId));
    // This check must stay ahead of the registry lookup, which dereferences parentLocalId.
    if (!reis->parentLocalId)
        throw PrintError(QStringLiteral("Рейс не входит в реестр"));
    const auto hreestr = docs.getDocHreestr(*reis->parentLocalId);
    if (!hreestr)
        throw PrintError(QStringLiteral("Реестр рейса не найден: ") + QString::number(*reis->parentLocalId));
    const auto dreestr = docs.getDocDreestr(form::tripDreestrId(docs, *reis));
    const QList<HreestrTicketModel> tickets = docs.getDocHreestrTicketListFromReis(reisId);
    // The gross weighing date is both the document date and the last part of the waybill number,
    // and both uses dereference it below, so a trip without it stops here.
    if (!reis->bruttoDate)
        throw PrintError(QStringLiteral("У рейса нет даты взвешивания брутто"));
    checkWaybillBarcode(reis->barcode);

    // The weight zone is the one currently set in the references, not one stored on the trip. It
    // supplies the first part of the waybill number, the consignee, the OKPO code and the
    // unloading point.
    const auto wp = firstById(refs.wpList(), refs.wpId());
    const QList<AgnlistModel> agents = refs.agnList();
    const auto wpAgent = wp ? firstById(agents, wp->agnId) : std::nullopt;
    const auto vehicle = firstById(refs.transportList(), reis->transportId);
    const auto trailer = firstById(refs.trailerList(), reis->trailerId);
    const auto driver = form::findDriver(refs, reis->driverId, reis->driverLocalId);
    const auto partyAgent = firstById(agents, reis->partyAgnId);
    const auto driverAgent = driver ? firstById(agents, driver->agnId) : std::nullopt;
    const auto material = firstById(refs.materialList(), reis->materialId);
    const QList<PersonModel> persons = refs.personList();
    const auto weigher = firstWhere(persons, [&](const PersonModel &p) { return p.userId == hreestr->weightUserId; });
    // The post must equal this text exactly, and the first match in the list wins. With no match
    // the storekeeper's name stays empty.
    const auto storekeeper =
        firstWhere(persons, [](const PersonModel &p) { return p.post == QStringLiteral("Заведующий складом"); });

    // Fields in order of first appearance, each by its plan's field number.
    QStringList fields;
    // Remembers the field ids already handled, so several tickets from one field give one entry.
    // An absent id counts as a value of its own. Tickets with fields 7, 7 and 9 whose plans are
    // numbered 12 and 3 give the loading point "12, 3".
    QList<std::optional<qint64>> seen;
    const QList<HarvPlanModel> plans = refs.harvPlanList();
    for (const HreestrTicketModel &t : tickets) {
        if (seen.contains(t.fieldId))
            continue;
        seen.append(t.fieldId);
        const auto plan = t.fieldId ? firstWhere(plans, [&](const HarvPlanModel &p) { return p.fieldId == *t.fieldId; })
                                    : std::nullopt;
        fields.append(plan ? plan->fieldNum : QString());
    }

    SP310PdfModel m;
    // The number joins four parts with hyphens: code "A", prefix "B", document 15 and a seconds
    // value of 3600 give "A-B-15-3600". Missing parts stay as empty strings, so the hyphens keep
    // their places.
    const qint64 seconds = form::secondsOfDay(*reis->bruttoDate);
    m.ttnNumber = QStringList{wp ? wp->jurpersonCode : QString(), dreestr ? dreestr->docPref : QString(),
                              dreestr ? QString::number(dreestr->docNum) : QString(), QString::number(seconds)}
                      .join(u'-');
    m.docDate = *reis->bruttoDate;
    m.printDate = now;
    m.orgName = partyAgent ? partyAgent->agnName : QString();
    m.orgOkpo = wpAgent ? text(wpAgent->okpo) : QString();
    m.carMark = vehicle ? vehicle->prodName : QString();
    m.carNumber = vehicle ? vehicle->regnumb : QString();
    m.carOwner = driverAgent ? driverAgent->agnName : QString();
    m.driverName = driver ? driver->driverfio : QString();
    // Payer and shipper copy the organization name, so orgName has to be filled before these two
    // lines; the unloading point below depends on consignee in the same way.
    m.payer = m.orgName;
    m.shipper = m.orgName;
    m.loadingPoint = fields.join(QStringLiteral(", "));
    m.consignee = wpAgent ? wpAgent->agnName : QString();
    m.unloadingPoint = m.consignee + u' ' + (wp ? wp->zskName : QString());
    m.trailerNumber = trailer ? trailer->regnumb : QString();
    m.cargoName = material ? material->matname : QString();
    // Absent weights become 0 here, because the model's dispatch weights are plain numbers.
    m.brutto = reis->brutto.value_or(0);
    m.tara = reis->tara.value_or(0);
    m.netto = reis->netto.value_or(0);
    m.weigherName = weigher ? weigher->name : QString();
    m.storekeeperName = storekeeper ? storekeeper->name : QString();
    m.barcode = reis->barcode;
    return m;
}

// Builds the model for SP-31.1 and SP-34 from up to two linked shipments. The printed document p
// gives the barcode, material, fond and weigher; the source document s, its parent when there is
// one, gives the number, date, route, vehicle and main weights.
SP311PdfModel prepareSP311Model(PrintDataSource &data, qint64 outcomeId, DateTime now)
{
    PrintDocuments &docs = *data.documents;
    PrintReferences &refs = *data.references;
    const auto printed = docs.getDocOutcome(outcomeId);
    if (!printed)
        throw PrintError(QStringLiteral("Отгрузка не найдена: ") + QString::number(outcomeId));
    const OutcomeModel &p = *printed;
    std::optional<OutcomeModel> parent;
    // The link goes from parentId to the parent's server id, not its local id. If the list has no
    // such document, parent stays empty and the printed shipment is treated as the source itself.
    if (p.parentId)
        parent = firstWhere(docs.getDocOutcomeList(), [&](const OutcomeModel &o) { return o.serverId == p.parentId; });
    // s refers to either parent or printed, both locals of this function, so neither may be reset
    // or reassigned while s is in use.
    const OutcomeModel &s = parent ? *parent : p;
    // The child is used for choosing the payer. It is the printed document when that has a parent;
    // otherwise the first shipment in the list that names the printed one as its parent.
    std::optional<OutcomeModel> child;
    if (parent)
        child = p;
    else if (p.serverId)
        child = firstWhere(docs.getDocOutcomeList(), [&](const OutcomeModel &o) { return o.parentId == p.serverId; });
    checkWaybillBarcode(p.barcode);

    const QList<WeightZoneModel> wps = refs.wpList();
    const QList<AgnlistModel> agents = refs.agnList();
    // An empty id returns no weight zone at once, without searching the list.
    const auto wpOfZsk = [&](std::optional<qint64> zskId) {
        return zskId ? firstWhere(wps, [&](const WeightZoneModel &w) { return w.zskId == *zskId; }) : std::nullopt;
    };
    const auto sendingWp = wpOfZsk(s.zskFromId);
    // The agent named in the shipment comes first; the owner of the sending weight zone is the
    // fallback when that agent is absent or not in the list.
    auto sendingAgent = firstById(agents, s.agnFromId);
    if (!sendingAgent && sendingWp)
        sendingAgent = firstById(agents, sendingWp->agnId);
    const auto receivingWp = wpOfZsk(s.zskToId);
    const auto consignee = firstById(agents, s.agnToId);
    // The payer is taken in order from the source document, the child's party agent and the
    // printed document's party agent. The first id that is set wins, even if no agent is then
    // found for it.
    std::optional<qint64> payerId = s.payerId;
    if (!payerId)
        payerId = child && child->partyAgnId ? child->partyAgnId : p.partyAgnId;
    const auto payer = firstById(agents, payerId);
    const auto vehicle = firstById(refs.transportList(), s.transportId);
    const auto trailer = firstById(refs.trailerList(), s.trailerId);
    const auto driver = form::findDriver(refs, s.driverId, s.driverLocalId);
    const auto carrier = driver ? firstById(agents, driver->agnId) : std::nullopt;
    const auto material = firstById(refs.materialList(), p.materialId);
    const auto fond = firstById(refs.fondList(), p.partyFondId);
    const auto partyWp = p.partyAgnId
                             ? firstWhere(wps, [&](const WeightZoneModel &w) { return w.agnId == *p.partyAgnId; })
                             : std::nullopt;
    const auto faceacc = firstById(refs.faceaccList(), s.faceaccId);
    // The name is upper-cased before the search, so the mark is found in any letter case and
    // anywhere in the fond's name. It switches on the account and owner parts of the shipper text
    // below.
    const bool storageForOthers = fond && fond->fndName.toUpper().contains(QStringLiteral("ОТВЕТХРАНЕНИЕ"));
    const auto owner = storageForOthers ? firstById(agents, p.partyAgnId) : std::nullopt;
    // The printed document's own storage department takes precedence; the parent's is used when
    // that is empty.
    std::optional<qint64> storageDept = p.personalStorageFaceaccDeptId;
    if (!storageDept && parent)
        storageDept = parent->personalStorageFaceaccDeptId;
    const auto storage = storageDept
                             ? firstWhere(refs.personalStorageFaceaccList(),
                                          [&](const PersonalStorageFaceaccModel &a) { return a.deptId == storageDept; })
                             : std::nullopt;
    const QList<PersonModel> persons = refs.personList();
    const auto weigher = p.weightUserId
                             ? firstWhere(persons, [&](const PersonModel &x) { return x.userId == p.weightUserId; })
                             : std::nullopt;
    const QList<CargoPointModel> cargoPoints = refs.cargoPointList();

    SP311PdfModel m;
    // The waybill number.
    if (s.ttnNumber) {
        m.ttnNumber = *s.ttnNumber;
    } else {
        // Without a stored number one is assembled: code "A", prefix "B" and document 15 give
        // "A-B-15". If the shipment refers to an overload document numbered 9, that number
        // replaces its own and the result is "A-B-9-П".
        const auto codeWp = sendingWp ? sendingWp : receivingWp;
        QString tail = QString::number(s.docNum);
        if (s.overloadLocalId) {
            const auto overload = docs.getDocOutcome(*s.overloadLocalId);
            tail = (overload ? QString::number(overload->docNum) : QString()) + QStringLiteral("-П");
        }
        m.ttnNumber = (codeWp ? codeWp->jurpersonCode : QString()) + u'-' + s.docPref + u'-' + tail;
    }
    m.docDate = s.docDate;
    m.printDate = now;
    m.orgName = sendingAgent ? sendingAgent->agnName : QString();
    m.orgOkpo = sendingAgent ? text(sendingAgent->okpo) : QString();
    m.carMark = vehicle ? vehicle->prodName : QString();
    m.carNumber = vehicle ? vehicle->regnumb : QString();
    m.carOwner = (carrier ? carrier->agnName : QString()) + u' ' + (carrier ? text(carrier->address) : QString());
    m.driverName = driver ? driver->driverfio : QString();
    m.payer = (payer ? payer->agnName : QString()) + u' ' + (payer ? text(payer->address) : QString());
    // The shipper; goods kept for others name their owner's account.
    m.shipper = sendingAgent ? sendingAgent->agnName : QString();
    // The parts are appended in print order: agent, account number, address, then the owner with
    // an address if one is set. For goods stored for others this reads "Agent, 123, Address, с
    // л/сч Owner, Owner address".
    if (storageForOthers && faceacc)
        m.shipper += QStringLiteral(", ") + QString::number(faceacc->facNum);
    m.shipper += QStringLiteral(", ") + (sendingAgent ? text(sendingAgent->address) : QString());
    if (storageForOthers && owner) {
        m.shipper += QStringLiteral(", с л/сч ") + owner->agnName;
        if (owner->address)
            m.shipper += QStringLiteral(", ") + *owner->address;
    }
    // Loading and unloading points.
    const auto pointById = [&](std::optional<qint64> id) { return firstById(cargoPoints, id); };
    const auto pointOfZsk = [&](std::optional<qint64> zskId) {
        // The test that c.zskId is set matters because two empty optionals compare equal: without
        // it, an empty id would pick the first cargo point that has none.
        return firstWhere(cargoPoints, [&](const CargoPointModel &c) { return c.zskId && c.zskId == zskId; });
    };
    const auto addressAndCode = [](const std::optional<CargoPointModel> &c) -> QString {
        return (c ? c->address : QString()) + QStringLiteral(", ") + (c ? c->code : QString());
    };
    // With a sending weight zone, the point chosen in the document wins over the one tied to the
    // zone's zskId, and the zone's zskName follows the address. With just an agent, the point's
    // address and code are printed; with neither, the text stays empty.
    if (sendingWp) {
        auto point = pointById(s.cargoPointFromId);
        if (!point)
            point = pointOfZsk(s.zskFromId);
        m.loadingPoint = (point ? point->address : QString()) + QStringLiteral(", ") + sendingWp->zskName;
    } else if (sendingAgent) {
        m.loadingPoint = addressAndCode(pointById(s.cargoPointFromId));
    }
    if (receivingWp) {
        auto point = pointById(s.cargoPointToId);
        if (!point)
            point = pointOfZsk(s.zskToId);
        m.unloadingPoint = (point ? point->address : QString()) + QStringLiteral(", ") + receivingWp->zskName;
    } else {
        m.unloadingPoint = addressAndCode(pointById(s.cargoPointToId));
    }
    m.consignee = (consignee ? consignee->agnName : QString()) + QStringLiteral(", ")
                  + (consignee ? text(consignee->address) : QString());
    m.trailerNumber = trailer ? trailer->regnumb : QString();
    // The product: material, the fond's class word, the party's code and the
    // personal storage account.
    m.cargoName = material ? material->matname : QString();
    if (fond)
        m.cargoName += u' ' + form::lastWord(fond->fndName);
    // The party's code is added when a sending weight zone is known, and comes from the first
    // weight zone that belongs to the party's agent.
    if (sendingWp)
        m.cargoName += u' ' + (partyWp ? partyWp->jurpersonCode : QString());
    if (storage)
        m.cargoName += QStringLiteral(" (") + text(storage->deptCode) + u')';
    m.isGost = s.materialIsGOST;
    m.brutto = s.brutto.value_or(0);
    m.tara = s.tara.value_or(0);
    m.netto = s.netto.value_or(0);
    // With a parent, s holds the dispatch weights and p the received ones. These stay optional,
    // not defaulted to 0, so a weight that was not recorded differs from a zero weight.
    if (parent) {
        m.receivedBrutto = p.brutto;
        m.receivedTara = p.tara;
        m.receivedNetto = p.netto;
    }
    m.weigherName = weigher ? weigher->name : QString();
    m.declarationNumb = s.declarationNumb;
    m.hasParentDoc = parent.has_value();
    // The front page uses this flag to choose the cargo row for the weights and, with
    // hasParentDoc, whether the weigher is shown as receiving or handing over.
    m.noZskFrom = !s.zskFromId;
    m.barcode = p.barcode;
    return m;
}

} // namespace vm
