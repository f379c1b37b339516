/*
 * Works out what a shipment's documents should hold purely from the values handed in, and keeps
 * nothing between calls. For an overload, overloadVerdict() decides whether a split is possible,
 * and its maximum is what splitMain() and differenceDoc() divide the page's unsplit document by.
 * On the receiving side incomingShares() gives the ratios, incomingSplit() applies them to the
 * weighed receipt, and incomingDifference() puts the second part into the difference copy. Further
 * functions narrow the choices a page offers or carry a correction over to paired documents.
 */
#include "ui/page/docs_concrete_outcome/outcome_rules.h"

#include <algorithm>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vm::outcome {

namespace {

constexpr double kRepaymentTolerance = 0.05;

// Halves away from zero, as the sending site rounds its shares.
double roundWhole(double value)
{
    return std::round(value);
}

// An unset time stays unset. The shift of 10800 seconds moves 22:30 to 01:30 on the next day.
std::optional<DateTime> shifted(const std::optional<DateTime> &at)
{
    if (!at)
        return std::nullopt;
    return at->addSeconds(kSplitShiftSeconds);
}

} // namespace

QString realText(double value)
{
    // The shortest text that reads back as the same double. The suffix goes only to a finite value
    // written without a point or an exponent: 39800 becomes "39800.0", while 39800.5 stays as it
    // is.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_s;
    return text;
}

OverloadVerdict overloadVerdict(const OverloadInput &input)
{
    OverloadVerdict verdict;
    const bool leaving = input.target == DocStatuses::closed || input.target == DocStatuses::receivingVSD;
    // The verdict still has its default kind here, none, so another target status, a receiving
    // document or the setting being off lets the status change go on without a question.
    if (!leaving || !input.overloadOn || input.incoming)
        return verdict;
    // Trailer axes count only when there is a trailer, and an unknown count adds 0. The limit must
    // match both the total and the trailer flag: 3 vehicle axes and 2 trailer axes need an entry
    // for 5 axes marked as with trailer.
    const qint64 axes = input.vehicleAxes.value_or(0) + (input.hasTrailer ? input.trailerAxes.value_or(0) : 0);
    const MaxVehileWeightModel *limit = nullptr;
    for (const MaxVehileWeightModel &entry : input.limits) {
        if (entry.axesCount == axes && entry.signTrailer == input.hasTrailer) {
            limit = &entry;
            break;
        }
    }
    // This stands before the look at the weight, so a shipment with no matching limit is refused
    // even when its gross is unset.
    if (!limit) {
        verdict.kind = OverloadVerdict::Kind::refused;
        verdict.message = {u"Ошибка!"_s, u"Нет значений максимальной загрузки для указанного количества осей!"_s,
                           std::nullopt, PageMessage::Tone::error};
        return verdict;
    }
    const double maximum = limit->value;
    const double brutto = input.brutto.value_or(0);
    // A gross exactly at the maximum still passes, and an unset one is not checked.
    if (!input.brutto || brutto <= maximum)
        return verdict;
    const double tara = input.tara.value_or(0);
    // The part above the maximum goes into a second document on the same tare. With tare 15000,
    // gross 50000 and maximum 40000 its gross is 15000 + 50000 - 40000 = 25000, which fits, so the
    // weigher is asked.
    const double secondBrutto = tara + brutto - maximum;
    if (secondBrutto <= maximum) {
        QString description = u"Будет создан дополнительный документ."_s;
        if (input.mercury)
            description += u"\r\nПо причине исопльзования ФГИС, новый документ будет создан на статусе «В работе»."_s;
        verdict.kind = OverloadVerdict::Kind::ask;
        verdict.maximum = maximum;
        verdict.message = {u"Внимание!"_s,
                           u"Указанный вес превышает допустимую норму при транспортировке. Продолжить?"_s, description,
                           PageMessage::Tone::attention};
        return verdict;
    }
    // Two documents are not enough here. The gross named in the text comes from solving tara +
    // brutto - maximum <= maximum for brutto: 2 * 40000 - 15000 = 65000 is the most that two
    // documents can carry.
    verdict.kind = OverloadVerdict::Kind::refused;
    verdict.message = {u"Ошибка!"_s, u"Указанный вес требует создания более двух документов!"_s,
                       QString(u"Для продолжения укажите брутто не более "_s + realText(2 * maximum - tara) + u"!"_s),
                       PageMessage::Tone::error};
    return verdict;
}

DifferenceDoc differenceDoc(const DifferenceSource &s)
{
    // The checks run before anything is built, because the waybill number, gross and tare are
    // dereferenced further down without another test. The first thing found lacking decides the
    // text, and no document is returned with it.
    const OutcomeModel &page = s.page;
    if (s.docNum <= 0)
        return {std::nullopt, u"Нет номера для документа разницы"_s};
    if (!page.ttnNumber || page.ttnNumber->isEmpty())
        return {std::nullopt, u"Не указан номер ТТН"_s};
    if (!page.bruttoDate || !page.taraDate)
        return {std::nullopt, u"Не указано время взвешивания"_s};
    if (!page.brutto || !page.tara)
        return {std::nullopt, u"Не указан вес"_s};
    if (s.barcode.isEmpty() || s.barcode == page.barcode)
        return {std::nullopt, u"Нет собственного идентификатора документа разницы"_s};

    OutcomeModel doc;
    doc.id = -1;
    // With certificates in use the new document stays in work, as the question in
    // overloadVerdict() tells the weigher.
    doc.status = s.mercury ? DocStatuses::inWork : DocStatuses::closed;
    doc.barcode = s.barcode;
    doc.docType = s.docType;
    doc.docPref = s.docPref;
    doc.docNum = s.docNum;
    doc.docDate = page.docDate.addSeconds(kSplitShiftSeconds);
    doc.ttnNumber = QString(*page.ttnNumber + u"-П"_s);
    doc.materialId = page.materialId;
    doc.materialIsGOST = page.materialIsGOST;
    doc.dicmountId = page.dicmountId;
    doc.jurpersonFromId = page.jurpersonFromId;
    doc.stFromId = page.stFromId;
    doc.cellFromId = page.cellFromId;
    doc.stoperId = page.stoperId;
    doc.agnFromId = page.agnFromId;
    doc.agnToId = page.agnToId;
    doc.zskToId = page.zskToId;
    doc.cargoPointFromId = page.cargoPointFromId;
    doc.cargoPointToId = page.cargoPointToId;
    doc.zskFromId = s.zskFromId;
    doc.transportId = page.transportId;
    doc.transportInputType = page.transportInputType;
    doc.trailerId = page.trailerId;
    doc.trailerInputType = page.trailerInputType;
    doc.driverInputType = page.driverInputType;
    // The server id wins over the local one when the page has both. The result goes into just one
    // of the two fields, chosen by whether the server knows the driver.
    const std::optional<qint64> driver = page.driverId ? page.driverId : page.driverLocalId;
    if (s.driverKnownToServer)
        doc.driverId = driver;
    else
        doc.driverLocalId = driver;
    const double brutto = *page.brutto;
    // The gross is the part above the maximum plus the full tare, and the net further down is that
    // part alone. For gross 50000, maximum 40000 and tare 15000 this gives 25000 and 10000.
    // splitMain() leaves 40000 and 25000 on the main document, so the two nets add up to the
    // original 35000.
    doc.brutto = brutto - s.maximum + *page.tara;
    // The gross counts as automatic only while the page's value equals the automatic reading
    // exactly; an edited value or no reading makes it manual.
    doc.bruttoInputType = (s.bruttoAuto && *s.bruttoAuto == brutto) ? InputType::automatic : InputType::manual;
    doc.tara = page.tara;
    doc.taraInputType = page.taraInputType;
    doc.taraId = page.taraId;
    doc.taraLocalId = page.taraLocalId;
    doc.netto = brutto - s.maximum;
    doc.bruttoDate = shifted(page.bruttoDate);
    doc.taraDate = shifted(page.taraDate);
    doc.partyFondId = page.partyFondId;
    doc.partyAgnId = page.partyAgnId;
    doc.faceaccId = page.faceaccId;
    doc.payerId = page.payerId;
    doc.personalStorageFaceaccId = page.personalStorageFaceaccId;
    doc.prodOrderId = page.prodOrderId;
    doc.partyId = page.partyId;
    doc.wshiftId = s.wshiftId;
    doc.taskLocalId = page.taskLocalId;
    doc.weightUserId = s.userId;
    // An empty declaration number is left unset instead of being stored as an empty text.
    if (page.declarationNumb && !page.declarationNumb->isEmpty())
        doc.declarationNumb = page.declarationNumb;
    doc.overloadLocalId = s.mainLocalId;
    doc.weightComment = page.weightComment;
    doc.chUserWeightCommentId = page.chUserWeightCommentId;
    return {doc, {}};
}

OutcomeModel splitMain(const OutcomeModel &page, double maximum)
{
    OutcomeModel main = page;
    main.brutto = maximum;
    // An unset tare counts as 0, which makes the net equal to the maximum.
    main.netto = maximum - page.tara.value_or(0);
    main.isOverloaded = true;
    return main;
}

std::optional<IncomingShares> incomingShares(const std::optional<OutcomeModel> &senderMain,
                                             const std::optional<OutcomeModel> &senderDifference,
                                             const std::optional<OutcomeModel> &receivingMain,
                                             const std::optional<OutcomeModel> &receivingDifference)
{
    // Only the sender's pair enters the arithmetic; the receiving pair merely has to exist.
    if (!senderMain || !senderDifference || !receivingMain || !receivingDifference)
        return std::nullopt;
    const double mainBrutto = senderMain->brutto.value_or(0);
    const double mainNetto = senderMain->netto.value_or(0);
    const double bruttoSum = mainBrutto + senderDifference->brutto.value_or(0);
    const double nettoSum = mainNetto + senderDifference->netto.value_or(0);
    // Written as a negated comparison so that NaN is turned away together with zero and negative
    // sums, before either is used as a divisor.
    if (!(bruttoSum > 0) || !(nettoSum > 0))
        return std::nullopt;
    // Sender documents with gross 40000 and 25000 and net 25000 and 10000 give a gross share of
    // 40000 / 65000, about 0.615, and a net share of 25000 / 35000, about 0.714.
    return IncomingShares{mainBrutto / bruttoSum, mainNetto / nettoSum};
}

IncomingSplit incomingSplit(std::optional<double> brutto, std::optional<double> tara, std::optional<double> netto,
                            IncomingShares shares)
{
    IncomingSplit split;
    // Only the main part is rounded; the difference takes the remainder, so the two add up to the
    // weighed net. A net of 34990 at a share of 25000 / 35000 gives 24993 and 9997.
    if (netto) {
        split.mainNetto = roundWhole(*netto * shares.netto);
        split.differenceNetto = *netto - *split.mainNetto;
    }
    // With a net known, each gross is rebuilt as its net plus the whole tare, so the tare is
    // counted in both: 24993 and 9997 over a tare of 15000 give 39993 and 24997. The gross share
    // is used only when there is no net. With neither weight, all four values stay unset.
    if (split.mainNetto)
        split.mainBrutto = *split.mainNetto + tara.value_or(0);
    else if (brutto)
        split.mainBrutto = roundWhole(*brutto * shares.brutto);
    if (split.differenceNetto)
        split.differenceBrutto = *split.differenceNetto + tara.value_or(0);
    else if (brutto && split.mainBrutto)
        split.differenceBrutto = *brutto - *split.mainBrutto;
    return split;
}

bool repaymentWeightAllowed(bool mercury, std::optional<double> declaredNetto, std::optional<double> netto)
{
    // Without certificates, or with either weight unknown, there is nothing to compare and the
    // weight is accepted.
    if (!mercury || !declaredNetto || !netto)
        return true;
    const double difference = std::abs(*declaredNetto - *netto);
    // Equal weights pass before the division, which for two zeros would be 0 / 0.
    if (difference == 0)
        return true;
    // The tolerance is relative to the declared net, and its edge is allowed: 10000 declared
    // accepts 9500 to 10500. A declared net of 0 with a different actual net divides to infinity
    // and is refused.
    return !(difference / *declaredNetto > kRepaymentTolerance);
}

std::optional<DriverModel> documentDriver(std::optional<qint64> driverId, std::optional<qint64> driverLocalId,
                                          const QList<DriverModel> &serverDrivers,
                                          const QList<DriverModel> &unsentDrivers)
{
    // Gives nothing both for an unset id and for an id that is not on the list, so the search goes
    // on to the local drivers in either case.
    const auto find = [](const QList<DriverModel> &list, std::optional<qint64> id) -> std::optional<DriverModel> {
        if (!id)
            return std::nullopt;
        for (const DriverModel &d : list) {
            if (d.id == *id)
                return d;
        }
        return std::nullopt;
    };
    if (std::optional<DriverModel> server = find(serverDrivers, driverId))
        return server;
    return find(unsentDrivers, driverLocalId);
}

PrintRequest waybillPrint(std::optional<bool> workPointUsesLots, qint64 outcomeLocalId)
{
    return {workPointUsesLots.value_or(false) ? PrintForm::sp340 : PrintForm::sp311, {outcomeLocalId}, {}, false};
}

std::optional<std::vector<ProdOrderModel>> offeredProdOrders(const std::vector<ProdOrderModel> &orders,
                                                             bool receiving, std::optional<qint64> storeType,
                                                             bool storedClosed, std::optional<qint64> partyAgnId,
                                                             std::optional<qint64> fondId)
{
    static constexpr qint64 kProductionStoreTypes[] = {757, 117371, 9432675, 729674917};
    // An unset or unlisted store type gives no value at all. That differs from an empty list,
    // which means the field is offered but no order fits.
    if (!receiving || !storeType
        || std::find(std::begin(kProductionStoreTypes), std::end(kProductionStoreTypes), *storeType)
               == std::end(kProductionStoreTypes))
        return std::nullopt;
    std::vector<ProdOrderModel> offered;
    for (const ProdOrderModel &o : orders) {
        // An owner or fund not chosen matches only an order that names none.
        if (o.agnId == partyAgnId && o.fondId == fondId && (storedClosed || o.orderStatus == 1))
            offered.push_back(o);
    }
    return offered;
}

PersonalStorageChoice personalStorageChoice(const std::vector<PersonalStorageFaceaccModel> &accounts,
                                            const std::optional<FondModel> &fond, std::optional<qint64> agnFromId,
                                            std::optional<qint64> materialId,
                                            const std::optional<PersonalStorageFaceaccModel> &current)
{
    PersonalStorageChoice out;
    for (const PersonalStorageFaceaccModel &a : accounts) {
        // A choice left empty matches only an empty value; an account always
        // names its fund, agent and material.
        const std::optional<qint64> fondId = fond ? std::optional(fond->id) : std::nullopt;
        // An account without a department is left out whatever else matches.
        if (a.deptId && std::optional(a.fondId) == fondId && std::optional(a.agnId) == agnFromId
            && std::optional(a.materialId) == materialId)
            out.list.push_back(a);
    }
    const std::optional<qint64> type = fond && fond->type ? std::optional<qint64>(fond->type->value()) : std::nullopt;
    // A fund without a type compares unequal to both numbers, so it disables the choice too. The
    // list stays filled in that case, but nothing is chosen, even if there was a current account.
    out.enabled = !out.list.empty() && (type == 1 || type == 3);
    if (!out.enabled)
        return out;
    // A single fitting account is chosen outright, replacing whatever was current.
    if (out.list.size() == 1) {
        out.chosen = out.list.front();
        return out;
    }
    // Among several accounts the current one survives only if its id is still listed; otherwise
    // the choice is emptied rather than falling to the first entry.
    const bool listed = current && std::any_of(out.list.begin(), out.list.end(),
                                               [&](const PersonalStorageFaceaccModel &a) { return a.id == current->id; });
    out.chosen = listed ? current : std::nullopt;
    return out;
}

ProdIncomeModel receiptInStep(ProdIncomeModel receipt, const OutcomeModel &corrected)
{
    receipt.docDate = corrected.docDate;
    receipt.transportId = corrected.transportId;
    receipt.transportInputType = corrected.transportInputType;
    receipt.trailerId = corrected.trailerId;
    receipt.trailerInputType = corrected.trailerInputType;
    receipt.driverId = corrected.driverId;
    receipt.driverInputType = corrected.driverInputType;
    // The receipt follows the corrected server driver id alone; a local id kept from before the
    // correction could name a different driver.
    receipt.driverLocalId.reset();
    receipt.brutto = corrected.brutto;
    // An input type goes with a weight, so a correction that clears the gross clears its type as
    // well. The tare is treated the same way below.
    receipt.bruttoInputType = corrected.brutto ? corrected.bruttoInputType : std::nullopt;
    receipt.bruttoDate = corrected.bruttoDate;
    receipt.tara = corrected.tara;
    receipt.taraInputType = corrected.tara ? corrected.taraInputType : std::nullopt;
    receipt.taraId = corrected.taraId;
    receipt.taraLocalId = corrected.taraLocalId;
    receipt.taraDate = corrected.taraDate;
    receipt.netto = corrected.netto;
    receipt.weightComment = corrected.weightComment;
    receipt.chUserWeightCommentId = corrected.chUserWeightCommentId;
    return receipt;
}

OutcomeModel differenceInStep(OutcomeModel difference, const OutcomeModel &corrected)
{
    // Status, numbering and document date are not among the fields copied, so the difference
    // document keeps its own.
    const OutcomeModel &m = corrected;
    OutcomeModel &d = difference;
    d.materialId = m.materialId;
    d.dicmountId = m.dicmountId;
    d.stFromId = m.stFromId;
    d.stoperId = m.stoperId;
    d.agnFromId = m.agnFromId;
    d.agnToId = m.agnToId;
    d.jurpersonFromId = m.jurpersonFromId;
    d.zskFromId = m.zskFromId;
    d.zskToId = m.zskToId;
    d.cargoPointFromId = m.cargoPointFromId;
    d.cargoPointToId = m.cargoPointToId;
    d.cellFromId = m.cellFromId;
    d.transportId = m.transportId;
    d.transportInputType = m.transportInputType;
    d.trailerId = m.trailerId;
    d.trailerInputType = m.trailerInputType;
    d.driverId = m.driverId;
    d.driverInputType = m.driverInputType;
    d.driverLocalId = m.driverLocalId;
    d.bruttoInputType = m.bruttoInputType;
    d.tara = m.tara;
    d.taraInputType = m.taraInputType;
    d.taraId = m.taraId;
    d.taraLocalId = m.taraLocalId;
    d.partyAgnId = m.partyAgnId;
    d.partyFondId = m.partyFondId;
    d.partyId = m.partyId;
    d.partyLocalId = m.partyLocalId;
    d.faceaccId = m.faceaccId;
    d.taskLocalId = m.taskLocalId;
    d.declarationNumb = m.declarationNumb;
    d.weightComment = m.weightComment;
    d.chUserWeightCommentId = m.chUserWeightCommentId;
    // The net was left untouched above, so the gross follows the corrected tare: a net of 10000
    // over a tare corrected to 15500 gives 25500.
    d.brutto = d.netto.value_or(0) + m.tara.value_or(0);
    d.bruttoDate = shifted(m.bruttoDate);
    d.taraDate = shifted(m.taraDate);
    return difference;
}

OutcomeModel incomingDifference(OutcomeModel difference, const OutcomeModel &main, std::optional<double> brutto,
                                std::optional<double> netto)
{
    using M = OutcomeModel;
    // Copies each field named by a member pointer from the main document. A field that is not
    // named keeps the difference document's value, so a new field shared by both copies has to be
    // added to one of these lists.
    const auto take = [&](auto... fields) { ((difference.*fields = main.*fields), ...); };
    take(&M::status, &M::materialId, &M::materialIsGOST, &M::stFromId, &M::stoperId, &M::agnFromId, &M::agnToId,
         &M::zskToId, &M::cargoPointFromId, &M::cargoPointToId, &M::cellFromId, &M::transportId,
         &M::transportInputType, &M::trailerId, &M::trailerInputType, &M::driverId, &M::driverInputType);
    // The weighing times are taken over unchanged here, whereas differenceInStep() shifts them.
    take(&M::tara, &M::taraInputType, &M::taraId, &M::taraLocalId, &M::bruttoDate, &M::taraDate, &M::bruttoInputType,
         &M::partyAgnId, &M::partyFondId, &M::faceaccId, &M::payerId, &M::personalStorageFaceaccId, &M::prodOrderId,
         &M::weightComment, &M::chUserWeightCommentId, &M::declarationNumb, &M::weightUserId);
    difference.brutto = brutto;
    difference.netto = netto;
    // The copy is marked as not posted whatever it held before; OutcomePosting::carryTo() is what
    // gives a difference copy the page's posting.
    difference.introduceStatus = false;
    difference.introduceTimestamp.reset();
    return difference;
}

} // namespace vm::outcome
